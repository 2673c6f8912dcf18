// A driver for fuzz harnesses where libFuzzer is not at hand (g++ builds with the
// sanitizers). Runs the harness once on each file named on the command line, or on
// every file of a named folder; with -runs=N it then runs N inputs made from those by
// random mutations (byte flips, interesting bytes and 32-bit values, cuts, repeated and
// inserted pieces), each written first to "fuzz-last-input" beside the driver (in the
// build folder; -last_input=PATH names another file) so that the input of a crash or a
// sanitizer report is kept. -seed=S picks the random sequence. While it mutates it says
// on the error output, every two seconds, how many inputs have run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace
{

void Run(const std::string &bytes)
{
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

std::string ReadFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Mutate(std::string s, std::mt19937 &rng)
{
  static const int32_t Values[] = {0, 1, -1, 4, 5, 8, 27, 28, 64, 128, 256, 257, 2047, 2048, 0x7fffffff, int32_t(0x80000000), 0x10000000};
  int steps = 1 + int(rng() % 4);
  for (int i = 0; i < steps; ++i)
  {
    size_t at = s.empty() ? 0 : rng() % s.size();
    switch (rng() % 7)
    {
    case 0:
      if (!s.empty()) s[at] = char(s[at] ^ (1 << (rng() % 8)));
      break;
    case 1:
      if (!s.empty()) s[at] = char("\x00\x01\x7f\x80\xff"[rng() % 5]);
      break;
    case 2:
      if (s.size() >= 4)
      {
        int32_t v = Values[rng() % (sizeof(Values) / sizeof(Values[0]))];
        std::memcpy(&s[(at / 4) * 4 < s.size() - 3 ? (at / 4) * 4 : s.size() - 4], &v, 4);
      }
      break;
    case 3:
      s.resize(at);
      break;
    case 4:
      if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 32));
      break;
    case 5:
      s.insert(at, std::string(1 + rng() % 8, char(rng())));
      break;
    default:
      if (!s.empty()) s.erase(at, 1 + rng() % 16);
      break;
    }
  }
  return s;
}

} // namespace

int main(int argc, char **argv)
{
  long runs = 0;
  unsigned seed = 1;
  std::vector<std::string> seeds;
  std::filesystem::path lastInput = std::filesystem::path(argv[0]).parent_path() / "fuzz-last-input";
  for (int i = 1; i < argc; ++i)
  {
    if (std::strncmp(argv[i], "-last_input=", 12) == 0)
    {
      lastInput = argv[i] + 12;
      continue;
    }
    if (std::strncmp(argv[i], "-runs=", 6) == 0)
    {
      runs = std::atol(argv[i] + 6);
      continue;
    }
    if (std::strncmp(argv[i], "-seed=", 6) == 0)
    {
      seed = unsigned(std::atol(argv[i] + 6));
      continue;
    }
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path))
    {
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) seeds.push_back(ReadFile(entry.path()));
    }
    else
      seeds.push_back(ReadFile(path));
  }
  for (const std::string &s : seeds) Run(s);
  std::mt19937 rng(seed);
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now(), nextReport = start + std::chrono::seconds(2);
  for (long r = 0; r < runs && !seeds.empty(); ++r)
  {
    Clock::time_point now = Clock::now();
    if (now >= nextReport)
    {
      double seconds = std::chrono::duration<double>(now - start).count();
      std::fprintf(stderr, "%ld of %ld mutated inputs ran (%.0f a second)\n", r, runs, r / seconds);
      nextReport = now + std::chrono::seconds(2);
    }
    std::string input = Mutate(seeds[rng() % seeds.size()], rng);
    {
      std::ofstream last(lastInput, std::ios::binary | std::ios::trunc);
      last.write(input.data(), std::streamsize(input.size()));
    }
    Run(input);
  }
  std::printf("%zu seeds and %ld mutated inputs ran\n", seeds.size(), runs);
  return 0;
}
