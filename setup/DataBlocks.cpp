// The installer's own resources: lookup in the program or the data module, the data
// blocks (banks) unpacked into the temporary installer folder, and named texts.

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/FileServer.hpp"
#include "El/QStream/QFBank.hpp"
#include "El/QStream/QOStream.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

#include <cstring>

namespace
{

/// Characters a Windows file name cannot hold.
bool AllowedInFileName(char16_t c)
{
  // Units from 128 up are tested as 'a', which is not in the list, so they pass. Cut down to a
  // char, 0x013A would turn into ':' and be refused.
  return c >= 32 && !std::strchr("<>:\"/\\|?*", c < 128 ? char(c) : 'a');
}

// Adapter for ForEachFile, which hands the context on untyped: it has to be the ExtractTarget that
// ExtractDataBlock passes in.
void ExtractEntry(const RString &name, const BankFileInfo &, QFBank &bank, void *context)
{
  ExtractBankEntry(name, bank, *static_cast<const ExtractTarget *>(context));
}

} // namespace

ResourceData LoadResourceData(const char *name, CSetupObject &setup)
{
  WString wide = Utf8ToWide(name ? name : "");
  for (char16_t &c : wide)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  void *module = nullptr;
  if (!setup._dataModulePath.empty())
  {
    // The module is loaded at the first lookup and kept in GDataModule for later ones. When
    // loading fails the result is empty, without a search in the program itself, and the next call
    // tries again.
    if (!GDataModule) GDataModule = GInstallerServices->LoadDataModule(setup._dataModulePath);
    if (!GDataModule) return ResourceData();
    module = GDataModule;
  }
  ResourceData found;
  if (!GInstallerServices->FindResourceData(module, wide, found.data, found.size)) return ResourceData();
  return found;
}

WString InstallerTempFolder(const WString &productName)
{
  WString temp;
  if (!GInstallerServices->TempPath(temp)) return WString();
  WString product = productName;
  // Each forbidden character becomes one space, so the product "A:B" gives the folder "A B -
  // Installer".
  for (char16_t &c : product)
    if (!AllowedInFileName(c)) c = u' ';
  return temp + product + u" - Installer";
}

void CreateFolders(const std::string &path)
{
  // Makes parents before children and leaves out the part after the last backslash, which is the
  // file: "C:\\a\\b\\c.txt" makes "C:\\a" and "C:\\a\\b". The drive "C:" is skipped.
  for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
    if (at > 0 && path[at - 1] != ':') Platform::MakeFolder(path.substr(0, at).c_str());
}

void ExtractBankEntry(const RString &entryName, QFBank &bank, const ExtractTarget &target)
{
  std::string file = target.fileName;
  // A set fileName is the whole path. Otherwise the path is built from the entry's own name, which
  // has to pass StaysInside first; a refused entry is reported and the remaining ones are still
  // unpacked.
  if (file.empty())
  {
    if (!StaysInside(AnsiToWide(entryName.Data())))
    {
      ErrorMessage("Bank entry %s would land outside %s: not unpacked", entryName.Data(), target.folder.c_str());
      return;
    }
    file = target.folder + "\\" + entryName.Data();
  }
  QIFStreamB in;
  in.OpenFromBank(&bank, entryName);
  // Opening a file for writing does not make its folders, so they have to exist before the stream
  // is opened.
  CreateFolders(file);
  QOFStream out(file.c_str());
  CopyStream(in, out);
  out.Close();
}

void CSetupObject::ExtractDataBlock(const char *resourceName)
{
  ExtractTarget target;
  target.folder = WideToAnsi(InstallerTempFolder(GProductName));
  ResourceData bytes = LoadResourceData(resourceName, *this);
  if (!bytes) return;
  QFBank bank;
  if (bank.OpenFromBuffer(new FileBufferFromMemory(bytes.data, int32_t(bytes.size))))
    bank.ForEachFile(ExtractEntry, &target);
  bank.Close();
}

void CSetupObject::ExtractDataBlocks()
{
  if (_dataExtracted) return;
  ExtractDataBlock("SETUP_3RD_PARTY_AND_DATA");
  // Set even when the resource was not found, so LoadNamedText can call this at each miss and the
  // block is tried once.
  _dataExtracted = true;
}

void CSetupObject::ExtractDirectXInstaller()
{
  ExtractDataBlock("DIRECTX_INSTALLER");
}

bool ReadWholeFile(const std::string &path, FileBytes &bytes)
{
  // Emptied first and filled only after a complete read, so a false result leaves no bytes behind.
  // An empty file gives true with no data.
  bytes = FileBytes();
  if (!CanOpenFile(path.c_str())) return false;
  QIFStream in(path.c_str());
  if (in.Fail()) return false;
  int64_t size = in.GetDataSize();
  if (size < 0 || size > MaxSetupTextBytes)
  {
    ErrorMessage("%s holds %lld bytes, more than the %lld that the installer reads: not read", path.c_str(),
                 (long long)size, (long long)MaxSetupTextBytes);
    return false;
  }
  if (size == 0) return true;
  // (value-initialised by the checked allocation; the size fits an int32_t by the limit)
  std::unique_ptr<char[]> data(AllocateBufferElements<char>(int32_t(size)));
  if (in.Read(data.get(), int32_t(size)) != int32_t(size)) return false;
  bytes.data = std::move(data);
  bytes.size = size_t(size);
  return true;
}

std::string ReadTextFile(const std::string &path)
{
  FileBytes bytes;
  if (!ReadWholeFile(path, bytes)) return std::string();
  std::string_view text = bytes.View();
  // The text ends before the first zero byte, if there is one: "ab\\0cd" gives "ab".
  return std::string(text.substr(0, text.find('\0')));
}

// Tries three places and takes the first hit: a resource of that name, the file unpacked into the
// temporary folder, then the file under the name as given. The data block is unpacked only once
// the resource lookup has missed.
std::string CSetupObject::LoadNamedText(const WString &name, bool reportMissing)
{
  std::string ansi = WideToAnsi(name);
  if (ResourceData resource = LoadResourceData(ansi.c_str(), *this))
  {
    std::string bytes(static_cast<const char *>(resource.data), resource.size);
    bytes.erase(0, size_t(BomLength(bytes)));
    return bytes.substr(0, bytes.find('\0'));
  }
  ExtractDataBlocks();
  std::string unpacked = WideToAnsi(InstallerTempFolder(GProductName)) + "\\" + ansi;
  if (CanOpenFile(unpacked.c_str())) return ReadTextFile(unpacked);
  if (CheckFileExists(name, reportMissing)) return ReadTextFile(ansi);
  return std::string();
}
