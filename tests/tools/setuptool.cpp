// The installer's portable parts from the command line (a test tool):
//   setuptool strtab <file.csv> <language> <identifier>
//       loads the file as the table "global" for the language and prints the text of
//       the identifier (messages go to the debugger output: standard error natively).
//   setuptool fixtures <folder>
//       writes the binary fixtures of the data module (tests/data/setup) into the folder:
//       the file list, the two data banks and the bitmap they hold.
//   setuptool volumes <carrier>
//       prints the volume index at the end of the carrier, one "setup%02d.bin start=%u
//       size=%u" line per volume (nothing without an index).
//   setuptool crc <file>
//       prints the installer's CRC-32 of the file's bytes as 8 hex digits.
//   setuptool gunzip <file.gz> <output>
//       decompresses the file (other data are copied as they are); damaged data are
//       reported and exit 1, leaving the output as it was.
//   setuptool copy <source folder> <source name> <install folder> <destination name>
//                  [volume [crc] [carrier]]
//       copies one item as the installer does (volume -1 a plain file, 1 and up an
//       entry of a data volume, from the carrier's index or "setupNN.bin" in the source
//       folder; a crc in hex is checked); prints the error text and exits 1 on failure.

#include "El/QStream/FileBuffer.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "common/SetupFixtures.hpp"
#include "setup/Crc32.hpp"
#include "setup/GzStream.hpp"
#include "setup/SetupObject.hpp"
#include "setup/VolumeTable.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{

int Usage()
{
  fprintf(stderr, "usage: setuptool strtab <file.csv> <language> <identifier>\n"
                  "       setuptool fixtures <folder>\n"
                  "       setuptool volumes <carrier>\n"
                  "       setuptool crc <file>\n"
                  "       setuptool gunzip <file.gz> <output>\n"
                  "       setuptool copy <source folder> <source name> <install folder> <destination name>"
                  " [volume [crc] [carrier]]\n");
  return 2;
}

int StringtableCommand(const char *file, const char *language, const char *identifier)
{
  GLanguage = language;
  if (!LoadStringtable("global", file, 0, true))
  {
    fprintf(stderr, "cannot load %s\n", file);
    return 1;
  }
  printf("%s\n", LookupString(identifier).Data());
  return 0;
}

int FixturesCommand(const std::string &folder)
{
  for (const SetupFixtures::File &file : SetupFixtures::All())
    if (!TestBank::Writer::WriteBytes(folder + "/" + file.name, file.bytes))
    {
      fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), file.name);
      return 1;
    }
  return 0;
}

int VolumesCommand(const char *carrier)
{
  VolumeTable table;
  table.Read(carrier);
  for (size_t i = 0; i < table.Entries().size(); i++)
    printf("setup%02d.bin start=%u size=%u\n", int(i + 1), table.Entries()[i].start, table.Entries()[i].size);
  return 0;
}

int CrcCommand(const char *file)
{
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    fprintf(stderr, "cannot read %s\n", file);
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  printf("%08x\n", unsigned(Crc32().Compute(bytes.data(), bytes.size())));
  return 0;
}

int GunzipCommand(const char *file, const char *output)
{
  QIFStream in(file);
  if (in.Fail())
  {
    fprintf(stderr, "cannot read %s\n", file);
    return 1;
  }
  bool intact = false;
  int64_t written = GunzipStreamToFile(in, output, &intact);
  if (!intact)
  {
    fprintf(stderr, "%s: damaged gzip data, %s not written\n", file, output);
    return 1;
  }
  printf("%lld bytes\n", (long long)written);
  return 0;
}

int CopyCommand(int argc, char **argv)
{
  // Error texts show their key and argument.
  std::string table = "LANGUAGE,English\n";
  for (const char *key : {"SETUP_STR_ERR_FILE_NOT_FOUND", "SETUP_STR_ERR_FILE_READ", "SETUP_STR_ERR_FILE_WRITE",
                          "SETUP_STR_ERR_FILE_CRC", "SETUP_STR_ERR_CREATE_FILE", "SETUP_STR_UNABLE_CREATE_PATH",
                          "SETUP_STR_BIN_FILE_NOT_FOUND"})
    table += std::string(key) + "," + key + " %1\n";
  GLanguage = "English";
  QIStrStream texts(table.data(), int32_t(table.size()));
  AddStringtable("global", texts, 0, true, false);
  CSetupObject setup;
  setup._sourceFolder = AnsiToWide(argv[2]);
  setup._installFolder = AnsiToWide(argv[4]);
  CSetupFileItem item;
  item._volume = int8_t(argc > 6 ? atoi(argv[6]) : -1);
  bool checkCrc = argc > 7 && strcmp(argv[7], "-") != 0;
  uint32_t crc = checkCrc ? uint32_t(strtoul(argv[7], nullptr, 16)) : 0;
  if (argc > 8) setup._dataModulePath = AnsiToWide(argv[8]);
  WString destination = setup._installFolder + u"\\" + AnsiToWide(argv[5]);
  if (!setup.StartCopy(WStringList(), destination, AnsiToWide(argv[3]), crc, checkCrc, &item)) return 1;
  while (setup.IsCopying()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  WString error;
  if (setup.TakeCopyError(error))
  {
    printf("%s\n", WideToUtf8(error).c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 5 && strcmp(argv[1], "strtab") == 0) return StringtableCommand(argv[2], argv[3], argv[4]);
  if (argc == 3 && strcmp(argv[1], "fixtures") == 0) return FixturesCommand(argv[2]);
  if (argc == 3 && strcmp(argv[1], "volumes") == 0) return VolumesCommand(argv[2]);
  if (argc == 3 && strcmp(argv[1], "crc") == 0) return CrcCommand(argv[2]);
  if (argc == 4 && strcmp(argv[1], "gunzip") == 0) return GunzipCommand(argv[2], argv[3]);
  if (argc >= 6 && argc <= 9 && strcmp(argv[1], "copy") == 0) return CopyCommand(argc, argv);
  return Usage();
}
