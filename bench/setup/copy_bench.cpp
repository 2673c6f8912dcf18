// Extraction speed of the installer: a 256 MB file stored gzip-compressed in a data
// volume appended to a carrier, extracted by the copy worker beside "gzip -dc" of the
// same gzip data; and the installer's CRC-32 (eight-byte steps and byte-wise) beside
// zlib's crc32. Throughput in bytes per second of uncompressed data.

#include "common/BankWriter.hpp"
#include "common/GzipWriter.hpp"
#include "common/VolumeWriter.hpp"
#include "setup/Crc32.hpp"
#include "setup/SetupObject.hpp"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

namespace
{

constexpr size_t VolumeBytes = size_t(256) << 20;
constexpr size_t CrcBytes = size_t(64) << 20;

/// Text-like data that compresses about as game data do (neither all zeros nor noise).
std::string Sample(size_t n)
{
  std::string out(n, '\0');
  std::mt19937 random(1);
  for (size_t i = 0; i < n; i++) out[i] = char(i % 61 < 40 ? 'a' + random() % 26 : out[i / 2]);
  return out;
}

struct Fixture
{
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "vexa_copy_bench";
  std::string gzipData;
  Fixture()
  {
    std::filesystem::create_directories(folder);
    gzipData = TestGzip::Build(Sample(VolumeBytes));
    TestBank::Writer bank;
    bank.Add("big.bin.gz", gzipData);
    TestVolumes::Carrier carrier;
    carrier.own = "carrier";
    carrier.volumes = {bank.Build()};
    TestBank::Writer::WriteBytes((folder / "carrier.bin").string(), carrier.Build());
    TestBank::Writer::WriteBytes((folder / "big.bin.gz").string(), gzipData);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture &Files()
{
  static Fixture fixture;
  return fixture;
}

void ExtractFromVolume(benchmark::State &state)
{
  Fixture &f = Files();
  for (auto _ : state)
  {
    CSetupObject setup;
    setup._dataModulePath = AnsiToWide((f.folder / "carrier.bin").string());
    setup._installFolder = AnsiToWide(f.folder.string());
    CSetupFileItem item;
    item._volume = 1;
    setup.StartCopy({}, setup._installFolder + u"/big.bin", u"big.bin.gz", 0, false, &item);
    while (setup.IsCopying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    setup.StopCopy();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(VolumeBytes));
}

void GzipCommand(benchmark::State &state)
{
  std::string command = "gzip -dc '" + (Files().folder / "big.bin.gz").string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("gzip -dc failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(VolumeBytes));
}

const std::string &CrcData()
{
  static const std::string data = Sample(CrcBytes);
  return data;
}

void Crc32Sliced(benchmark::State &state)
{
  CrcData(); // the sample is made before the clock starts
  Crc32 crc;
  for (auto _ : state) benchmark::DoNotOptimize(crc.Compute(CrcData().data(), CrcData().size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CrcBytes));
}

void Crc32Bytewise(benchmark::State &state)
{
  CrcData(); // the sample is made before the clock starts
  Crc32 crc;
  for (auto _ : state)
  {
    crc.Reset();
    crc.AddBytewise(CrcData().data(), CrcData().size());
    benchmark::DoNotOptimize(crc.Result());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CrcBytes));
}

void ZlibCrc32(benchmark::State &state)
{
  CrcData(); // the sample is made before the clock starts
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef *>(CrcData().data()), uInt(CrcData().size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CrcBytes));
}

} // namespace

BENCHMARK(ExtractFromVolume)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GzipCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Crc32Sliced)->Unit(benchmark::kMillisecond);
BENCHMARK(Crc32Bytewise)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCrc32)->Unit(benchmark::kMillisecond);
