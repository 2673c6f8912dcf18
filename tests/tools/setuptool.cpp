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
//   setuptool script [-debug] <source folder>
//       loads the setup script and CRC list of the folder and prints the setup object
//       as text (boxes go to standard error); exits 1 when loading fails.
// Memory that runs out ends every command as it ends the installer: "Out of memory" on
// the error output and exit code 8 (SetupExitCode::OutOfMemory).

#include "El/QStream/FileBuffer.hpp"
#include "El/Stringtable/Stringtable.hpp"
#include "common/SetupFixtures.hpp"
#include "setup/Crc32.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/GzStream.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupStart.hpp"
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
                  " [volume [crc] [carrier]]\n"
                  "       setuptool script [-debug] <source folder>\n");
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

std::string Text(const WString &text) { return WideToUtf8(text); }

std::string List(const WStringList &list)
{
  std::string text;
  for (const WString &item : list) text += (text.empty() ? "" : ",") + Text(item);
  return "[" + text + "]";
}

void PrintItems(const char *title, const std::vector<std::unique_ptr<CSetupFileItem>> &items, CSetupObject &setup)
{
  for (const std::unique_ptr<CSetupFileItem> &item : items)
  {
    int disc = -1;
    for (size_t i = 0; i < setup._discs.size(); i++)
      if (setup._discs[i].get() == item->_disc) disc = int(i);
    printf("%s %s -> %s args=%s logs=%s disc=%d volume=%d%s", title, Text(item->_sourceName).c_str(),
           Text(item->_destinationName).c_str(), Text(item->_extraText).c_str(), List(item->_logs).c_str(), disc,
           item->_volume, item->_folderToScan ? " scan" : "");
    if (item->_hasCrc) printf(" crc=%08x", unsigned(item->_expectedCrc));
    printf("\n");
  }
}

int ScriptCommand(int argc, char **argv)
{
  CSetupObject setup;
  setup._debug = argc == 4;
  GAppTitle = u"%0 Setup";
  bool loaded = setup.LoadSetupFrom(AnsiToWide(argv[argc - 1]));
  printf("loaded=%d result=%d\n", loaded, setup._resultCode);
  printf("title=%s product=%s\n", Text(GAppTitle).c_str(), Text(GProductName).c_str());
  printf("install=%s subfolder=%s group=%s key=%s\n", Text(setup._installFolder).c_str(),
         Text(setup._productSubFolder).c_str(), Text(setup._programGroup).c_str(), Text(setup._productKey).c_str());
  printf("total=%lld directx=%d/%08x.%08x openal=%d volumelabel=%d\n", (long long)setup._totalSize,
         setup._directXMode, unsigned(setup._directXVersion), unsigned(setup._directXRevision), setup._openAL,
         GTestVolumeLabel);
  printf("pages: welcome=%d licence=%d info=%d fixed=%d allusers=%d force=%d showresult=%d\n",
         setup._welcomePageWanted, setup._licencePageWanted, setup._infoPageWanted, setup._fixedDestination,
         setup._allUsersOffered, setup._forceInstall, setup._showResult);
  printf("mainlogs=%s activelogs=%s\n", List(setup._mainLogs).c_str(), List(setup._activeLogs).c_str());
  for (const std::unique_ptr<CCdRom> &disc : setup._discs)
    printf("disc %s|%s|%s\n", Text(disc->_volumeLabel).c_str(), Text(disc->_markerFile).c_str(),
           Text(disc->_dataFolder).c_str());
  PrintItems("file", setup._fileItems, setup);
  PrintItems("startmenu", setup._startMenuShortcuts, setup);
  PrintItems("desktop", setup._desktopShortcuts, setup);
  PrintItems("sendto", setup._sendToShortcuts, setup);
  for (const std::unique_ptr<CPictureItem> &picture : setup._pictures)
    printf("picture %s share=%g threshold=%lld\n", Text(picture->_fileName).c_str(), picture->_share,
           (long long)picture->_threshold);
  for (const std::unique_ptr<WString> &action : setup._resultActions) printf("action %s\n", Text(*action).c_str());
  for (const std::unique_ptr<CSetupLogFileItem> &log : setup._logs)
    printf("log %s parents=%s inside=%d uninstaller=%s key=%s display=%s lines=%s\n", Text(log->_logFileName).c_str(),
           List(log->_parentLogs).c_str(), log->_uninstallerInInstallFolder, Text(log->_uninstaller).c_str(),
           Text(log->_keyName).c_str(), Text(log->_displayName).c_str(), List(log->_lines).c_str());
  printf("remove files=%s folders=%s\n", List(setup._filesToRemove).c_str(), List(setup._foldersToRemove).c_str());
  printf("gameexplorer=%s play=%s support=%s\n", Text(setup._gameDefinition).c_str(), List(setup._playTasks).c_str(),
         List(setup._supportTasks).c_str());
  printf("filetypes=%s firewall=%s\n", List(setup._fileTypes).c_str(), List(setup._firewallEntries).c_str());
  for (const RegistryValueItem &value : setup._registryValues)
    printf("registry %08x|%s|%s|%d|%s\n", unsigned(value._rootKey), Text(value._keyPath).c_str(),
           Text(value._valueName).c_str(), value._type, Text(value._data).c_str());
  for (const ProgramToRun &program : setup._programsToRun)
    printf("run %s|%s\n", Text(program._program).c_str(), Text(program._arguments).c_str());
  for (const std::unique_ptr<CCrcFile> &crc : setup._crcList)
    printf("crcline %s %08x\n", Text(crc->_fileName).c_str(), unsigned(crc->_crc));
  return loaded ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
  EndSetupWhenMemoryRunsOut();
  if (argc == 5 && strcmp(argv[1], "strtab") == 0) return StringtableCommand(argv[2], argv[3], argv[4]);
  if (argc == 3 && strcmp(argv[1], "fixtures") == 0) return FixturesCommand(argv[2]);
  if (argc == 3 && strcmp(argv[1], "volumes") == 0) return VolumesCommand(argv[2]);
  if (argc == 3 && strcmp(argv[1], "crc") == 0) return CrcCommand(argv[2]);
  if (argc == 4 && strcmp(argv[1], "gunzip") == 0) return GunzipCommand(argv[2], argv[3]);
  if (argc >= 6 && argc <= 9 && strcmp(argv[1], "copy") == 0) return CopyCommand(argc, argv);
  if ((argc == 3 || (argc == 4 && strcmp(argv[2], "-debug") == 0)) && strcmp(argv[1], "script") == 0)
    return ScriptCommand(argc, argv);
  return Usage();
}
