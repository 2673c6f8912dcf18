// A driver for fuzz harnesses where libFuzzer is not at hand (g++ builds): runs the
// harness once on each file named on the command line, or on every file of a named
// folder, and reports how many ran. A crash or a sanitizer report ends it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static void RunFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

int main(int argc, char **argv)
{
  int runs = 0;
  for (int i = 1; i < argc; ++i)
  {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path))
    {
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
        {
          RunFile(entry.path());
          ++runs;
        }
    }
    else
    {
      RunFile(path);
      ++runs;
    }
  }
  std::printf("%d inputs ran\n", runs);
  return 0;
}
