#pragma once
// The binary fixtures of the installer's test data module (tests/data/setup, built into
// a resource DLL by the Windows builds): a small bitmap, the data bank that carries it,
// the DirectX bank and the file list. setuptool writes them; a test rebuilds them and
// compares them with the files kept in the tree.

#include "common/BankWriter.hpp"
#include "common/FileListWriter.hpp"
#include "common/GzipWriter.hpp"
#include "common/VolumeWriter.hpp"

#include <string>
#include <vector>

namespace SetupFixtures
{

struct File
{
  const char *name;
  std::string bytes;
};

/// A 24-bit BMP of 8 x 8 pixels in a fixed pattern (rows padded to 4 bytes: none here).
inline std::string WelcomeBitmap()
{
  const int width = 8, height = 8;
  const uint32_t pixels = width * height * 3;
  std::string bmp = "BM";
  auto add32 = [&](uint32_t v) { TestBank::Writer::AddInt(bmp, v); };
  auto add16 = [&](uint16_t v) {
    bmp += char(v & 0xFF);
    bmp += char(v >> 8);
  };
  add32(54 + pixels); // file size
  add32(0);           // reserved
  add32(54);          // pixel data offset
  add32(40);          // info header size
  add32(width);
  add32(height);
  add16(1);  // planes
  add16(24); // bits per pixel
  add32(0);  // no compression
  add32(pixels);
  add32(2835); // 72 dpi
  add32(2835);
  add32(0);
  add32(0);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
    {
      bmp += char(x * 32);
      bmp += char(y * 32);
      bmp += char((x ^ y) * 16);
    }
  return bmp;
}

/// The demo installation's game data: 3000 bytes in a fixed pattern.
inline std::string DemoLevel()
{
  std::string level;
  for (int i = 0; i < 3000; i++) level += char((i * 7 + i / 256) & 0xFF);
  return level;
}

inline std::vector<File> All()
{
  std::string bitmap = WelcomeBitmap();
  TestBank::Writer data;
  data.Add("data\\setupWelcome.bmp", bitmap).Add("eula.txt", "\xEF\xBB\xBFThe licence of %0.\r\n");
  TestBank::Writer directx;
  directx.Add("dxsetup.exe", "not a program: the DirectX installer's place holder");
  std::string list = TestFileList::Build({{"data\\setupWelcome.bmp", int32_t(bitmap.size()), 0},
                                          {"addons\\a.pbo", 1000, 1},
                                          {"addons\\b.pbo.gz", 2000, 2}});
  // A carrier with three volumes of 100, 200 and 300 bytes ending at 10000.
  TestVolumes::Carrier carrier;
  carrier.own = std::string(9400, 'c');
  for (size_t size : {100, 200, 300}) carrier.volumes.push_back(std::string(size, char('0' + size / 100)));
  std::string gzip = TestGzip::Build(std::string(5000, 'z') + "end of the text");
  // The demo installer's file list and its one data volume, appended to setup_demo.exe
  // (the volume's start follows from the sizes in the index at the end).
  std::string level = DemoLevel();
  TestBank::Writer demoBank;
  demoBank.Add("data\\level.bin", level);
  std::string demoList = TestFileList::Build({{"data\\level.bin", int32_t(level.size()), 1}});
  TestVolumes::Carrier demo;
  demo.volumes.push_back(demoBank.Build());
  return {
    {"carrier.bin", carrier.Build()},
    {"check.txt", "123456789"},
    {"empty.txt", ""},
    {"cut.gz", gzip.substr(0, 12)},
    {"setupWelcome.bmp", bitmap},
    {"data.vbk", data.Build()},
    {"directx.vbk", directx.Build()},
    {"filelist.bin", list},
    {"demolist.bin", demoList},
    {"demo.vol", demo.Build()},
  };
}

} // namespace SetupFixtures
