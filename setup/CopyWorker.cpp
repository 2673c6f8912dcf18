// The copy of one file item on the worker thread: from a plain file (through zlib's
// gzip reader), a resource of the installer or an entry of a data volume (through the
// gzip stream when its name ends in ".gz"), with the CRC of the written bytes compared
// to the listed one. Destinations are written beside the target and renamed over it,
// so a copy that fails leaves an earlier file whole.

#include "El/QStream/QFBank.hpp"
#include "setup/Crc32.hpp"
#include "setup/GzFile.hpp"
#include "setup/GzStream.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace
{

/// Whether the extension of a name (from its last "." after the last backslash or
/// drive colon) is ".gz" in any case.
bool IsGzName(const WString &name)
{
  size_t start = name.find_last_of(u"\\:");
  size_t dot = name.rfind(u'.');
  if (dot == WString::npos || (start != WString::npos && dot < start)) return false;
  return EqualNoCase(name.substr(dot), u".gz");
}

/// Opens a destination for writing, read-only or not; invalid when it cannot be.
Platform::FileHandle OpenDestination(const std::string &path)
{
  uint32_t attributes = Platform::FileAttributes(path.c_str());
  if (attributes != Platform::InvalidAttributes && (attributes & Platform::AttributeReadOnly) &&
      !Platform::SetFileReadOnly(path.c_str(), false))
    return Platform::InvalidFileHandle;
  return Platform::OpenFileReplace(path.c_str());
}

/// How a copy of blocks ended.
enum class BlockCopy
{
  Ended,
  Stopped,
  ReadFailed,
  WriteFailed
};

/// The copy loop of every source: the blocks that read gives (it returns their byte
/// count, 0 at the end and a negative count on a read error) go to out, into the CRC and
/// the count, and into the setup's copied bytes; a stop asked for by then ends the loop.
/// stopped: one was asked for before the first block.
template <class Read>
BlockCopy CopyBlocks(CSetupObject &setup, Read &&read, Platform::FileHandle out, Crc32 &crc, int64_t &count,
                     bool stopped)
{
  std::vector<char> block(CopyBlockSize);
  while (!stopped)
  {
    const int32_t n = read(block.data(), int32_t(block.size()));
    if (n == 0) return BlockCopy::Ended;
    if (n < 0) return BlockCopy::ReadFailed;
    crc.Add(block.data(), size_t(n));
    count += n;
    if (!Platform::WriteFileData(out, block.data(), n)) return BlockCopy::WriteFailed;
    std::lock_guard<std::recursive_mutex> lock(setup._copyLock);
    setup._bytesCopied += n;
    stopped = setup._stopRequested != 0;
  }
  return BlockCopy::Stopped;
}

} // namespace

void CopyWorkerThread(CSetupObject *setup) { setup->CopyWorker(); }

bool CSetupObject::StartCopyThread()
{
  try
  {
    _copyThread = std::thread(CopyWorkerThread, this);
    return true;
  }
  catch (const std::system_error &)
  {
    return false;
  }
}

bool CSetupObject::StartCopy(const WStringList &itemLogs, const WString &destinationPath, const WString &sourceName,
                             uint32_t crc, bool checkCrc, const CSetupFileItem *item)
{
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    if (_copying) return false;
  }
  // Names come from the script and the file list: none may lead out of the install
  // folder.
  WString inside;
  bool below = destinationPath.compare(0, _installFolder.size(), _installFolder) == 0;
  if (below)
  {
    inside = destinationPath.substr(_installFolder.size());
    while (!inside.empty() && (inside[0] == u'\\' || inside[0] == u'/')) inside.erase(0, 1);
  }
  if (!below || !StaysInside(inside))
  {
    ShowMessage(FormatErrorText(LocalizeText(u"SETUP_STR_ERR_CREATE_FILE"), destinationPath), MessageBoxFlags::IconError);
    _resultCode = ResultError;
    return false;
  }

  WString sourcePath =
    (_currentDisc ? _discDriveRoot + _currentDisc->_dataFolder : _sourceFolder) + sourceName;
  int8_t volume = item ? item->_volume : int8_t(-1);
  if (volume >= 0)
  {
    // The progress page and the error texts name where the file really comes from.
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    LoadVolumes();
    sourcePath = VolumeEntryPlace(volume, sourceName);
  }
  else
  {
    WString unpacked = InstallerTempFolder(GProductName) + u"\\" + sourceName;
    // By the wide path, as the worker opens it: folders outside the ANSI code page work.
    if (GzReadable(unpacked)) sourcePath = unpacked;
    else if (!GzReadable(sourcePath))
    {
      ReportFileNotFound(sourcePath, true);
      return false;
    }
  }
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    _destinationPath = destinationPath;
    _sourcePath = sourcePath;
    _expectedCrc = crc;
    _checkCrc = checkCrc;
    _stopRequested = 0;
    _copyError.clear();
    _volume = volume;
    _sourceName = sourceName;
  }

  bool made = true;
  if (itemLogs.empty()) made = CreatePathFor(WString(), destinationPath, true);
  for (const WString &log : itemLogs) made = made && CreatePathFor(log, destinationPath, true);
  if (!made)
  {
    ShowMessage(FormatErrorText(LocalizeText(u"SETUP_STR_UNABLE_CREATE_PATH"), destinationPath),
                MessageBoxFlags::IconError);
    return false;
  }

  if (_copyThread.joinable()) _copyThread.join(); // the last worker has ended: copying is 0
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    _copying = 1;
  }
  if (!StartCopyThread())
  {
    ShowMessage("Cannot create Thread.", MessageBoxFlags::IconError);
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    _copying = 0;
    _resultCode = ResultError;
    return false;
  }
  for (const WString &log : itemLogs) RecordUninstall(log, u'F', destinationPath);
  return true;
}

bool CSetupObject::IsCopying()
{
  std::lock_guard<std::recursive_mutex> lock(_copyLock);
  return _copying != 0;
}

void CSetupObject::WaitForWorkers(int timeoutMs)
{
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  {
    std::unique_lock<std::recursive_mutex> lock(_copyLock);
    _copyEnded.wait_until(lock, until, [this] { return _copying == 0; });
  }
  std::unique_lock<std::recursive_mutex> lock(_runnerLock);
  _runnerEnded.wait_until(lock, until, [this] { return !_runnerBusy || !_runnerThread.joinable(); });
}

bool CSetupObject::TakeCopyError(WString &text)
{
  std::lock_guard<std::recursive_mutex> lock(_copyLock);
  if (_copying) return false;
  text = _copyError;
  return !text.empty();
}

bool CSetupObject::StopCopy()
{
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    if (_copying) _stopRequested = 1;
  }
  if (!_copyThread.joinable()) return false;
  _copyThread.join();
  return true;
}

WString CSetupObject::DataFolder()
{
  std::lock_guard<std::recursive_mutex> lock(_copyLock);
  return _dataFolder.empty() ? _sourceFolder : _dataFolder;
}

WString CSetupObject::CarrierPath() const
{
  if (!_dataModulePath.empty()) return _dataModulePath;
  char buffer[1024];
  uint32_t n = Platform::ModuleFileName(nullptr, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? AnsiToWide(std::string(buffer, n)) : WString();
}

void CSetupObject::LoadVolumes()
{
  if (_volumeTable.IsLoaded()) return;
  WString carrier = CarrierPath();
  _volumeTable.Read(WideToAnsi(carrier).c_str());
  if (!_volumeTable.Entries().empty() || !HasExternalVolumes()) return;
  size_t cut = carrier.rfind(u'\\');
  if (cut == WString::npos) cut = carrier.find(u':');
  WString carrierFolder = cut == WString::npos ? WString() : carrier.substr(0, cut + 1);
  WString first = Widen(VolumeFileName(1).c_str());
  if (FileReadable(_sourceFolder + first)) _dataFolder = _sourceFolder;
  else if (FileReadable(carrierFolder + first)) _dataFolder = carrierFolder;
  else _volumesMissing = true;
}

WString CSetupObject::VolumeEntryPlace(int volume, const WString &sourceName)
{
  if (volume == 0) return CarrierPath() + u"\\" + sourceName;
  VolumeTable selected = _volumeTable;
  selected.Select(volume);
  WString volumeName = Widen(VolumeFileName(volume).c_str());
  WString bank = selected.CurrentSize() == 0 ? DataFolder() + volumeName : CarrierPath() + u"\\" + volumeName;
  return bank + u"\\" + sourceName;
}

void CSetupObject::SetCopyError(const char16_t *key, const WString &argument)
{
  WString text = FormatErrorText(LocalizeText(key), argument);
  std::lock_guard<std::recursive_mutex> lock(_copyLock);
  _copyError = text;
}

void CSetupObject::CopyWorker()
{
  WString source, destination, carrier = CarrierPath();
  int volume = -1;
  bool checkCrc = false, volumesMissing = false;
  uint32_t expectedCrc = 0;
  VolumeTable volumes;
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    source = _sourcePath;
    destination = _destinationPath;
    volume = _volume;
    checkCrc = _checkCrc;
    expectedCrc = _expectedCrc;
    if (volume >= 0) LoadVolumes();
    volumesMissing = _volumesMissing;
    volumes = _volumeTable;
  }
  if (volume < 0) CopyPlainFile(source, destination, checkCrc, expectedCrc);
  else if (volumesMissing) SetCopyError(u"SETUP_STR_BIN_FILE_NOT_FOUND", WString());
  else CopyVolumeFile(volumes, carrier, source, destination, volume, checkCrc, expectedCrc);
  std::lock_guard<std::recursive_mutex> lock(_copyLock);
  _copying = 0;
  _copyEnded.notify_all();
}

void CSetupObject::CopyPlainFile(const WString &source, const WString &destination, bool checkCrc,
                                 uint32_t expectedCrc)
{
  Crc32 crc;
  std::string target = WideToAnsi(destination);
  for (int attempt = 0; attempt < MaxCopyAttempts; attempt++)
  {
    gzFile in = OpenGzRead(source);
    if (!in)
    {
      SetCopyError(u"SETUP_STR_ERR_FILE_READ", source);
      return;
    }
    Platform::FileHandle out = OpenDestination(target);
    if (!Platform::IsValidFileHandle(out))
    {
      gzclose(in);
      SetCopyError(u"SETUP_STR_ERR_CREATE_FILE", destination);
      return;
    }
    crc.Reset();
    int64_t count = 0;
    bool stopped;
    {
      std::lock_guard<std::recursive_mutex> lock(_copyLock);
      stopped = _stopRequested != 0;
    }
    auto read = [in](char *data, int32_t size) {
      int n = gzread(in, data, unsigned(size));
      if (n > 0) return n;
      // A gzip file cut short reads as ending; only gzerror tells.
      int error = Z_OK;
      gzerror(in, &error);
      return n == 0 && error == Z_OK ? 0 : -1;
    };
    const BlockCopy end = CopyBlocks(*this, read, out, crc, count, stopped);
    gzclose(in);
    if (end == BlockCopy::ReadFailed || end == BlockCopy::WriteFailed)
    {
      Platform::DiscardFile(out);
      if (end == BlockCopy::ReadFailed) SetCopyError(u"SETUP_STR_ERR_FILE_READ", source);
      else SetCopyError(u"SETUP_STR_ERR_FILE_WRITE", destination);
      return;
    }
    if (end == BlockCopy::Stopped) Platform::DiscardFile(out);
    else if (!Platform::CloseFile(out))
    {
      SetCopyError(u"SETUP_STR_ERR_FILE_WRITE", destination);
      return;
    }
    if (!checkCrc || crc.Result() == expectedCrc) return;
    LogMessage("CRC %08x of %s is not the listed %08x (attempt %d of %d)", unsigned(crc.Result()),
               WideToUtf8(source).c_str(), unsigned(expectedCrc), attempt + 1, MaxCopyAttempts);
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    _bytesCopied -= count;
  }
  SetCopyError(u"SETUP_STR_ERR_FILE_CRC", destination);
}

void CSetupObject::CopyVolumeFile(const VolumeTable &volumes, const WString &carrier, const WString &sourcePath,
                                  const WString &destination, int volume, bool checkCrc, uint32_t expectedCrc)
{
  WString sourceName;
  {
    std::lock_guard<std::recursive_mutex> lock(_copyLock);
    sourceName = _sourceName;
  }
  std::string name = WideToAnsi(sourceName);
  std::unique_ptr<QIStream> stream;
  QFBank bank;
  bool cutShort = false;
  if (volume == 0)
  {
    if (ResourceData resource = LoadResourceData(name.c_str(), *this))
      stream = std::make_unique<QIStrStream>(resource.data, int32_t(resource.size));
  }
  else
  {
    VolumeTable selected = volumes;
    selected.Select(volume);
    std::string bankFile =
      selected.CurrentSize() == 0 ? WideToAnsi(DataFolder()) + VolumeFileName(volume) : WideToAnsi(carrier);
    if (bank.Open(bankFile.c_str(), 0, 0, selected.CurrentStart(), selected.CurrentSize()) && bank.Load())
      if (const BankFileInfo *info = bank.FindEntry(name.c_str()))
      {
        int64_t listed = info->uncompressedSize;
        auto entry = std::make_unique<QIFStreamB>();
        entry->OpenFromBank(&bank, name.c_str());
        if (!entry->Fail())
        {
          // A volume cut short by damage holds less of the entry than its record says.
          cutShort = entry->GetDataSize() < listed;
          stream = std::move(entry);
        }
      }
  }

  Crc32 crc;
  crc.Reset();
  int64_t count = 0;
  // An error of the job is truer than the CRC of what it wrote: a destination that
  // cannot be created must not read as damaged data.
  bool failed = !stream || cutShort;
  if (failed) SetCopyError(u"SETUP_STR_ERR_FILE_READ", sourcePath);
  else
  {
    std::unique_ptr<QIGzStream> gzip;
    QIStream *reader = stream.get();
    if (IsGzName(sourceName))
    {
      gzip = std::make_unique<QIGzStream>(stream.release());
      reader = gzip.get();
    }
    std::string target = WideToAnsi(destination);
    Platform::FileHandle out = OpenDestination(target);
    failed = !Platform::IsValidFileHandle(out);
    if (failed) SetCopyError(u"SETUP_STR_ERR_CREATE_FILE", destination);
    else
    {
      // A stream tells no read error apart from its end; the gzip stream tells it after.
      auto read = [reader](char *data, int32_t size) { return std::max(reader->Read(data, size), int32_t(0)); };
      const BlockCopy end = CopyBlocks(*this, read, out, crc, count, false);
      const bool stopped = end == BlockCopy::Stopped;
      failed = end == BlockCopy::WriteFailed;
      if (failed) SetCopyError(u"SETUP_STR_ERR_FILE_WRITE", destination);
      if (!failed && gzip && gzip->Damaged())
      {
        SetCopyError(u"SETUP_STR_ERR_FILE_READ", sourcePath);
        failed = true;
      }
      if (failed || stopped) Platform::DiscardFile(out);
      else if (!Platform::CloseFile(out))
      {
        SetCopyError(u"SETUP_STR_ERR_FILE_WRITE", destination);
        failed = true;
      }
    }
  }
  stream.reset();
  bank.Close();
  if (!failed && checkCrc && crc.Result() != expectedCrc)
  {
    {
      std::lock_guard<std::recursive_mutex> lock(_copyLock);
      _bytesCopied -= count;
    }
    SetCopyError(u"SETUP_STR_ERR_FILE_CRC", destination);
  }
}
