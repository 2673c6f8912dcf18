// The file list and the queue of files to copy: folder scans and CRC assignment.

#include "Es/Containers/NameHash.hpp"
#include "setup/FileList.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupPaths.hpp"
#include "setup/WideText.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Folders.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool EqualNoCase(const std::string &a, const std::string &b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// An empty prefix matches every text, so an empty source folder in ScanFiles takes the whole file
// list.
bool StartsWithNoCase(const std::string &text, const std::string &prefix)
{
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

/// The key under which the CRC lines find their files: the name without a final ".gz",
/// A-Z as a-z (names equal so exactly when EqualNoCase holds for them without ".gz"), its
/// UTF-16 units as bytes.
std::string CrcNameKey(const WString &name)
{
  const WString folded = FoldCase(StripGzExtension(name));
  return std::string(reinterpret_cast<const char *>(folded.data()), folded.size() * sizeof(char16_t));
}

/// Puts an item of a scan into the queue at the position and moves the position on.
void Enqueue(std::vector<std::unique_ptr<CSetupFileItem>> &queue, std::unique_ptr<CSetupFileItem> item, CCdRom *disc,
             int &position)
{
  item->_disc = disc;
  // Inserting moves later items back by one, and the caller's position follows, so a scan keeps
  // its order: from position 2, two files land at 2 and 3 and the position ends at 4.
  queue.insert(queue.begin() + position, std::move(item));
  position++;
}

} // namespace

void CSetupObject::LoadFileList()
{
  if (_fileListLoaded) return;
  ResourceData list = LoadResourceData("SETUP_FILE_LIST", *this);
  // Without the resource the flag stays false and the next call looks again. A damaged list does
  // count as loaded: it is reported once and stays empty, so ScanFiles turns to the folders.
  if (!list) return;
  DecodeFileList(list.data, list.size, _fileList);
  _fileListLoaded = true;
}

int CSetupObject::FindFileVolume(const WString &name)
{
  LoadFileList();
  if (!_fileListLoaded) return -1;
  std::string ansi = WideToAnsi(name);
  // The first entry with the name wins; -1 stands both for a name that is not listed and for
  // having no list.
  for (const FileListEntry &entry : _fileList)
    if (EqualNoCase(entry._name, ansi)) return entry._volume;
  return -1;
}

bool CSetupObject::HasExternalVolumes()
{
  LoadFileList();
  if (!_fileListLoaded) return false;
  for (const FileListEntry &entry : _fileList)
    if (entry._volume > 0) return true;
  return false;
}

void CSetupObject::ScanFiles(const WStringList *logs, const WString &root, const WString &sourceFolder,
                             const WString &destinationFolder, CCdRom *disc, int &position)
{
  LoadFileList();
  // With a file list the queue is filled from its entries alone: no folder is read and root plays
  // no part.
  if (!_fileList.empty())
  {
    std::string source = WideToAnsi(sourceFolder);
    for (const FileListEntry &entry : _fileList)
    {
      if (!StartsWithNoCase(entry._name, source)) continue;
      auto item = std::make_unique<CSetupFileItem>(logs);
      item->_sourceName = AnsiToWide(entry._name);
      // The prefix is cut in ANSI bytes, the form in which it was compared. With source "Data" and
      // destination "Game", the entry "Data\\a.txt.gz" is copied to "Game\\a.txt", while its
      // source name keeps the ".gz".
      item->_destinationName = StripGzExtension(destinationFolder + AnsiToWide(entry._name.substr(source.size())));
      item->_volume = entry._volume;
      item->_size = entry._size;
      Enqueue(_fileItems, std::move(item), disc, position);
    }
    return;
  }
  ScanFolder(logs, root, sourceFolder, destinationFolder, disc, position, 0);
}

void CSetupObject::ScanFolder(const WStringList *logs, const WString &root, const WString &sourceFolder,
                              const WString &destinationFolder, CCdRom *disc, int &position, int depth)
{
  // Bounds the recursion. ScanFiles starts at depth 0, so folders exactly MaxScanFolderDepth
  // levels down are still read.
  if (depth > MaxScanFolderDepth)
  {
    ErrorMessage("Folder %s is nested more than %d deep: its files are left out",
                 WideToUtf8(root + sourceFolder).c_str(), MaxScanFolderDepth);
    return;
  }
  std::vector<Platform::FolderItem> found;
  // Root serves only to find the folder on disk; the names stored in the items are relative to it.
  Platform::ListFolder(WideToAnsi(root + sourceFolder).c_str(), found);
  for (const Platform::FolderItem &entry : found)
  {
    WString name = AnsiToWide(entry.name);
    if (entry.isFolder)
    {
      // Leaves out "." and "..", which would send the scan round in circles or upwards, and with
      // them each folder whose name begins with a dot. Files with such names are queued.
      if (name[0] != u'.')
        ScanFolder(logs, root, sourceFolder + u"\\" + name, destinationFolder + u"\\" + name, disc, position,
                   depth + 1);
      continue;
    }
    auto item = std::make_unique<CSetupFileItem>(logs);
    item->_sourceName = sourceFolder + u"\\" + name;
    item->_destinationName = destinationFolder + u"\\" + StripGzExtension(name);
    Enqueue(_fileItems, std::move(item), disc, position);
  }
}

void CSetupObject::AssignCrcs(int from, int to)
{
  const int begin = std::max(from, 0), end = std::min<int>(to, int(_fileItems.size()));
  // The first item of each name, as the walk over the items would meet it first.
  std::unordered_map<std::string, CSetupFileItem *, NameHasher> firstOfName;
  for (int i = begin; i < end; i++)
  {
    CSetupFileItem *item = _fileItems[size_t(i)].get();
    // emplace keeps the entry already there, so of several items with one name only the first in
    // the range gets the CRC. The plain pointers hold because the queue does not change here.
    if (item && !item->_folderToScan) firstOfName.emplace(CrcNameKey(item->_sourceName), item);
  }
  for (const std::unique_ptr<CCrcFile> &crc : _crcList)
  {
    auto found = firstOfName.find(CrcNameKey(crc->_fileName));
    if (found == firstOfName.end()) continue;
    // When two CRC lines carry the same name, the later one overwrites the earlier.
    found->second->_expectedCrc = crc->_crc;
    found->second->_hasCrc = true;
  }
}

// Does the work of AssignCrcs by direct search, walking the range again for each CRC line instead
// of building a map.
void CSetupObject::AssignCrcsPlain(int from, int to)
{
  int end = std::min<int>(to, int(_fileItems.size()));
  for (const std::unique_ptr<CCrcFile> &crc : _crcList)
  {
    WString name = StripGzExtension(crc->_fileName);
    for (int i = std::max(from, 0); i < end; i++)
    {
      CSetupFileItem *item = _fileItems[size_t(i)].get();
      if (!item || item->_folderToScan) continue;
      if (!::EqualNoCase(StripGzExtension(item->_sourceName), name)) continue;
      item->_expectedCrc = crc->_crc;
      item->_hasCrc = true;
      // Stops at the first match, as the map in AssignCrcs keeps only the first item of a name.
      break;
    }
  }
}
