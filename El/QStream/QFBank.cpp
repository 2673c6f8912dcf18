#include "El/QStream/QFBank.hpp"

#include "El/QStream/FileServer.hpp"
#include "El/QStream/LittleEndian.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/SSCompress.hpp"
#include "Es/Memory/TempBuffer.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Folders.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

AutoArray<QFBank> GFileBanks;
bool GFileBanksInUse = false;
bool GPlainFilesOverride = true;
AutoArray<BankEncryptionEntry> GBankEncryptions;

namespace
{

/// A zero-terminated text of at most MaxNameLength characters. With `cut` the reading
/// stops after that many characters (directory names: the rest of a longer name is
/// read as what follows it); otherwise it goes on to the terminator (property texts).
/// False when the data ends before the terminator.
bool ReadText(QIStream &in, RString &text, bool cut)
{
  char buf[QFBank::MaxNameLength + 1];
  int n = 0;
  for (;;)
  {
    if (cut && n == QFBank::MaxNameLength) break;
    int c = in.Get();
    if (c < 0)
    {
      text = RString(buf, n);
      return false;
    }
    if (c == 0) break;
    if (n < QFBank::MaxNameLength) buf[n++] = char(c);
  }
  text = RString(buf, n);
  return true;
}

int32_t ReadInt(const unsigned char *b)
{
  return int32_t(LoadLittleEndian32(b));
}

/// One directory entry; false at the end of the data (an entry cut off by the end
/// counts as none).
bool ReadEntry(QIStream &in, BankFileInfo &info)
{
  if (!ReadText(in, info.name, true)) return false;
  unsigned char b[20];
  if (in.Read(b, 20) != 20) return false;
  info.compressedMagic = ReadInt(b);
  info.uncompressedSize = ReadInt(b + 4);
  // b + 8: reserved, the offset is computed below
  info.time = ReadInt(b + 12);
  info.length = ReadInt(b + 16);
  info.startOffset = 0;
  info.loadFromPlain = false;
  return true;
}

int CountEntries(QIStream &in)
{
  int64_t start = in.TellG();
  int count = 0;
  BankFileInfo info;
  while (ReadEntry(in, info) && !info.name.IsEmpty()) count++;
  in.SeekG(start);
  return count;
}

char LowerAscii(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

/// A copy of at most n characters of a name, lower case (A-Z only), with '/' turned
/// into '\' when asked.
RString NameCopy(const char *name, int n, bool backslashes)
{
  int length = int(strnlen(name, size_t(n)));
  RString result;
  char *p = result.CreateBuffer(length);
  for (int i = 0; i < length; i++)
  {
    char c = LowerAscii(name[i]);
    p[i] = c == '/' && backslashes ? '\\' : c;
  }
  return result;
}

/// Table names: lower case with '\' separators.
RString TableName(const RString &name)
{
  return NameCopy(name, name.GetLength(), true);
}

/// The key a caller's name is looked up by: at most MaxNameLength characters, lower
/// case, separators as given.
RString LookupName(const char *name)
{
  return NameCopy(name, QFBank::MaxNameLength, false);
}

bool EqualNoCase(const char *a, const char *b)
{
  for (; *a && LowerAscii(*a) == LowerAscii(*b); a++, b++) {}
  return LowerAscii(*a) == LowerAscii(*b);
}

bool IsHeader(const BankFileInfo &info)
{
  return info.compressedMagic == QFBank::HeaderMagic && info.time == 0 && info.length == 0;
}

bool PrefixMatches(const char *path, const RString &prefix)
{
  int n = prefix.GetLength();
  for (int i = 0; i < n; i++)
    if (path[i] == 0 || LowerAscii(path[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

/// A window on content when only a part of it is wanted.
IFileBuffer *Window(IFileBuffer *content, uint32_t start, uint32_t size)
{
  if (start > 0 || int64_t(size) < content->GetSize()) return new FileBufferSub(content, start, size);
  return content;
}

} // namespace

Ref<IBankEncryption> GetEncryptionHandler(const char *name, int argument)
{
  for (const BankEncryptionEntry &e : GBankEncryptions)
  {
    if (EqualNoCase(e.name, name) && e.create) return Ref<IBankEncryption>(e.create(argument));
  }
  FailureMessage("Unknown encryption %s", name);
  return Ref<IBankEncryption>();
}

QFBank::QFBank() = default;

QFBank::~QFBank()
{
  Close();
}

RString QFBank::GetProperty(const char *name) const
{
  for (const BankProperty &p : _properties)
    if (strcmp(p.name, name) == 0) return p.value;
  return RString();
}

const BankFileInfo *QFBank::FindEntry(const char *name)
{
  if (!Load()) return nullptr;
  const BankFileInfo &info = _files.Get(LookupName(name));
  return _files.IsNull(info) ? nullptr : &info;
}

bool QFBank::FileExists(const char *name)
{
  return FindEntry(name) != nullptr;
}

void QFBank::Close()
{
  _files.Clear(true);
  _content.Free();
  _loaded = false;
}

bool QFBank::RunDirectoryCheck()
{
  if (!_checkFunc || _checkFunc(*this, _checkContext.GetRef())) return true;
  _files.Clear(true);
  _error = true;
  return false;
}

bool QFBank::ReadDirectory(QIStream &in, int64_t &sum, BankFileInfo &last)
{
  // The count comes from entries actually read, so it never exceeds what the file holds.
  _files.Reserve(_files.NItems() + CountEntries(in));
  while (ReadEntry(in, last))
  {
    if (last.name.IsEmpty()) return true;
    last.name = TableName(last.name);
    last.startOffset = sum;
    sum += uint32_t(last.length);
    // A later entry of a name takes the first one's record and its place, so the orders
    // of the names run from 0 without a gap.
    last.listingHash = MapKeyHash(last.name);
    unsigned int hash = FileTable::KeyHash(last.name);
    BankFileInfo &first = _files.GetHashed(last.name, hash);
    if (_files.IsNull(first))
    {
      last.order = _files.NItems();
      _files.AddAbsent(last, hash);
    }
    else
    {
      last.order = first.order;
      first = last;
    }
  }
  return false;
}

void QFBank::ReadEncodedDirectory(QIStream &in, int64_t &sum)
{
  unsigned char b[8];
  if (in.Read(b, 8) != 8) return;
  int32_t decodedSize = ReadInt(b);
  int32_t storedSize = ReadInt(b + 4);
  // Sizes come from the file: the stored bytes must be there, and no handler makes a
  // directory of more than MaxEncodedExpansion times what it reads.
  int64_t available = std::max<int64_t>(0, in.GetDataSize() - in.TellG());
  if (storedSize < 0 || decodedSize < 0 || storedSize > available ||
      int64_t(decodedSize) > int64_t(storedSize) * MaxEncodedExpansion)
  {
    UserErrorMessage("Bad directory in bank %s", _name.Data());
    in.SeekG(in.GetDataSize());
    return;
  }
  TempBuffer stored(storedSize);
  int32_t got = in.Read(stored.Data(), storedSize);
  Ref<IBankEncryption> handler = GetEncryptionHandler(GetProperty("encryption"), 0);
  if (!handler) return;
  TempBuffer decoded(decodedSize);
  if (decodedSize > 0) memset(decoded.Data(), 0, size_t(decodedSize));
  QIStrStream source(stored.Data(), got);
  if (!handler->Decode(decoded.Data(), decodedSize, source))
  {
    UserErrorMessage("Bad directory in bank %s", _name.Data());
    return;
  }
  QIStrStream directory(decoded.Data(), decodedSize);
  BankFileInfo last;
  ReadDirectory(directory, sum, last);
}

void QFBank::ReadProperties(QIStream &in)
{
  _properties.Clear();
  for (;;)
  {
    BankProperty p;
    if (!ReadText(in, p.name, false) || p.name.IsEmpty()) break;
    bool complete = ReadText(in, p.value, false);
#ifdef QFBANK_PREFIX_FROM_HEADER
    if (EqualNoCase(p.name, "prefix"))
    {
      if (_prefix.IsEmpty()) _prefix = p.value + "\\";
      if (!complete) break;
      continue;
    }
#endif
    _properties.Add(p);
    if (!complete) break;
  }
}

void QFBank::Attach(IFileBuffer *content)
{
  Close();
  _content = content;
  _locked = true;
  _error = false;
  // The header is read as soon as the content is there: a prefix it names applies from
  // now on (the first entry of a bank without a header has a name, so nothing is read).
  QIStreamDataSource in;
  in.AttachBuffer(_content.GetRef());
  BankFileInfo first;
  if (ReadEntry(in, first) && first.name.IsEmpty() && IsHeader(first)) ReadProperties(in);
}

bool QFBank::Open(const char *fileName, int, int, int64_t start, int64_t size)
{
  Close();
  _name = fileName;
  LogMessage("Load bank %s", _name.Data());
  Ref<IFileBuffer> file = new FileBufferLoading(fileName);
  if (file->IsError())
  {
    ErrorMessage("Cannot open file '%s'", _name.Data());
    _error = true;
    return false;
  }
  int64_t fileSize = file->GetSize();
  if (size == 0) size = fileSize - start;
  if (start < 0 || size < 0 || start > fileSize || size > fileSize - start)
  {
    ErrorMessage("Error opening bank %s", _name.Data());
    _error = true;
    return false;
  }
  if (start == 0 && size == fileSize) Attach(file.GetRef());
  else Attach(new FileBufferSub(file.GetRef(), uint32_t(start), uint32_t(size)));
  return true;
}

bool QFBank::OpenFromBuffer(IFileBuffer *content)
{
  Close();
  _name = RString();
  _prefix = RString();
  if (!content || content->IsError())
  {
    Ref<IFileBuffer> release(content);
    _error = true;
    return false;
  }
  Attach(content);
  return true;
}

std::vector<const BankFileInfo *> QFBank::ListingOrder() const
{
  size_t n = size_t(_files.NItems());
  uint32_t buckets = uint32_t(_files.NTables());
  if (!_files.HasTable() || n == 0 || buckets == 0) return {};
  // The names in directory order, then spread over the buckets of the h * 33 table,
  // keeping that order in each (a counting sort).
  std::vector<const BankFileInfo *> byOrder(n);
  for (int b = 0; b < _files.NTables(); b++)
    for (const BankFileInfo &info : _files.GetTable(b)) byOrder[size_t(info.order)] = &info;
  std::vector<size_t> start(size_t(buckets) + 1);
  for (const BankFileInfo *info : byOrder) start[info->listingHash % buckets + 1]++;
  for (size_t b = 1; b <= buckets; b++) start[b] += start[b - 1];
  std::vector<const BankFileInfo *> listed(n);
  for (const BankFileInfo *info : byOrder) listed[start[info->listingHash % buckets]++] = info;
  return listed;
}

void QFBank::ForEachFile(BankEntryFunction function, void *context)
{
  if (!Load()) return;
  // The listing's order has stayed that of the h * 33 table the bank kept its entries in
  // (the installer unpacks a data block in it). The callback gets copies: it may use the
  // bank, and nothing it does moves what it is handed; a callback that closes the bank
  // ends the walk.
  std::vector<BankFileInfo> entries;
  entries.reserve(size_t(_files.NItems()));
  for (const BankFileInfo *info : ListingOrder()) entries.push_back(*info);
  for (const BankFileInfo &info : entries)
  {
    if (!_loaded) return;
    function(info.name, info, *this, context);
  }
}

bool QFBank::Load()
{
  if (!_locked)
  {
    ErrorMessage("Cannot open bank %s that is not locked", _prefix.Data());
    return false;
  }
  if (_error) return false;
  if (_loaded) return true;

  _files.Clear(true);
  if (!_content)
  {
    LogMessage("Load bank %s", _name.Data());
    _content = new FileBufferLoading(_name);
    if (_content->IsError())
    {
      UserErrorMessage("Error opening bank %s", _name.Data());
      _content.Free();
      _error = true;
      return false;
    }
  }

  QIStreamDataSource in;
  in.AttachBuffer(_content.GetRef());
  int64_t sum = 0;
  _properties.Clear();
  BankFileInfo last;
  bool terminated = ReadDirectory(in, sum, last);
  if (_files.NItems() == 0 && terminated && IsHeader(last))
  {
    ReadProperties(in);
    if (!RunDirectoryCheck()) return false;
    if (!GetProperty("encryption").IsEmpty()) ReadEncodedDirectory(in, sum);
    else ReadDirectory(in, sum, last);
  }
  else if (!RunDirectoryCheck()) return false;

  _dataStart = in.TellG();
  _busy = true;
  _files.ForEach([this](BankFileInfo &info, auto *, void *) { info.startOffset += _dataStart; });
  sum += _dataStart;
  in.SeekG(sum);
  if (in.TellG() != sum)
  {
    UserErrorMessage("Data file too short '%s'. Expected %lld B, got %lld B", _name.Data(), (long long)sum,
                     (long long)in.TellG());
  }
  if (GPlainFilesOverride) ScanPlainFiles(RString(), RString(), 0);
  for (int i = 0; i < _files.NTables() && _files.HasTable(); i++) _files.GetTable(i).Realloc(_files.GetTable(i).Size());
  _loaded = true;
  _busy = false;
  return true;
}

void QFBank::ScanPlainFiles(const RString &folder, const RString &diskFolder, int depth)
{
  if (_prefix.IsEmpty()) return;
  RString path = _prefix + diskFolder;
  if (depth > MaxPlainFileDepth)
  {
    WarningMessage("Folders below %s are nested too deeply", path.Data());
    return;
  }
  std::vector<Platform::FolderItem> items;
  if (!Platform::ListFolder(path, items)) return;
  for (const Platform::FolderItem &item : items)
  {
    // Table names are lower case; the disk is listed with the names it reports.
    RString name = NameCopy(item.name.c_str(), int(item.name.size()), false);
    if (item.isFolder)
    {
      ScanPlainFiles(folder + name + "\\", diskFolder + item.name.c_str() + "\\", depth + 1);
      continue;
    }
    RString relative = folder + name;
    const BankFileInfo &info = _files.Get(relative);
    if (_files.IsNull(info)) continue;
    LogMessage("Plain file version of %s used", relative.Data());
    BankFileInfo plain = info;
    plain.loadFromPlain = true;
    _files.Add(plain);
    _plainFilesUsed = true;
  }
}

int32_t QFBank::ReadData(int64_t offset, void *destination, int32_t size, const char *entryName)
{
  _busy = true;
  // Through the content, which is the bank's own range of its file (or memory).
  int32_t got = size > 0 && _content ? _content->Read(destination, offset, size) : 0;
  if (got < size) UserErrorMessage("Data file read error (%s, %s).", entryName, _name.Data());
  _busy = false;
  return got;
}

Ref<IFileBuffer> QFBank::Decoded(const BankFileInfo &info, const char *name, uint32_t start, uint32_t size)
{
  // Both sizes come from the directory: read only what the file holds, and never make
  // more of it than the coder can make of the bytes really there (a damaged directory
  // may claim gigabytes of data in a file of a few bytes).
  uint32_t length = uint32_t(info.length);
  int64_t there = std::clamp<int64_t>(_content->GetSize() - info.startOffset, 0, length);
  int64_t bound = there * (info.compressedMagic == CompressedMagic ? MaxPackedExpansion : MaxEncodedExpansion);
  if (there < length) UserErrorMessage("Data file read error (%s, %s).", name, _name.Data());
  if (info.uncompressedSize < 0 || info.uncompressedSize > bound)
  {
    ErrorMessage("Error decoding %s from %s", name, _prefix.Data());
    return Ref<IFileBuffer>();
  }
  TempBuffer data{int(there)};
  int32_t got = 0;
  if (there > 0) got = ReadData(info.startOffset, data.Data(), int32_t(there), name);

  Ref<FileBufferMemory> content = new FileBufferMemory(info.uncompressedSize);
  QIStrStream packed(data.Data(), got);
  bool ok = false;
  if (info.compressedMagic == CompressedMagic)
  {
    SSCompress decoder;
    ok = decoder.Decode(content->Data(), info.uncompressedSize, packed);
  }
  else
  {
    Ref<IBankEncryption> handler = GetEncryptionHandler(GetProperty("encryption"), 0);
    ok = handler && handler->Decode(content->Data(), info.uncompressedSize, packed);
  }
  if (!ok)
  {
    ErrorMessage("Error decoding %s from %s", name, _prefix.Data());
    return Ref<IFileBuffer>();
  }
  return Window(content.GetRef(), start, size);
}

Ref<IFileBuffer> QFBank::OpenEntry(const char *name, uint32_t start, uint32_t size)
{
  if (!Load()) return Ref<IFileBuffer>();
  if (_bankLog) _bankLog->FileOpened(name);
  const BankFileInfo &found = _files.Get(LookupName(name));
  if (_files.IsNull(found)) return Ref<IFileBuffer>();
  BankFileInfo info = found;

  if (info.loadFromPlain)
  {
    Ref<IFileBuffer> file = new FileBufferLoading(_prefix + name);
    if (!file->IsError()) return Window(file.GetRef(), start, size);
  }
  switch (info.compressedMagic)
  {
  case StoredMagic:
  {
    // A window on the bank's own content; FileBufferSub clips it to what the file holds.
    uint32_t length = uint32_t(info.length);
    uint32_t skip = std::min(start, length);
    int64_t offset = std::min<int64_t>(info.startOffset + skip, _content->GetSize());
    return Ref<IFileBuffer>(new FileBufferSub(_content.GetRef(), uint32_t(offset), std::min(length - skip, size)));
  }
  case CompressedMagic:
  case EncryptedMagic:
    return Decoded(info, name, start, size);
  default:
    ::Fail("Unknown compression manager");
    return Ref<IFileBuffer>();
  }
}

QFBank *FindBankByPrefix(const char *path)
{
  if (!path || !path[0] || path[1] == ':') return nullptr;
  QFBank *best = nullptr;
  int bestLength = 0;
  for (QFBank &bank : GFileBanks)
  {
    int length = bank.GetPrefix().GetLength();
    if (length > bestLength && PrefixMatches(path, bank.GetPrefix()))
    {
      best = &bank;
      bestLength = length;
    }
  }
  return best;
}

void QIFStreamB::OpenFromBank(QFBank *bank, const char *name, uint32_t start, uint32_t size)
{
  _error = LSUnknownError;
  DropPiece();
  Ref<IFileBuffer> content = bank ? bank->OpenEntry(name, start, size) : Ref<IFileBuffer>();
  if (content)
  {
    AttachBuffer(content.GetRef());
    _fail = false;
    _eof = false;
    _bank = bank;
  }
  else
  {
    AttachBuffer(new FileBufferError);
    _fail = true;
    _bank = nullptr;
  }
}

void QIFStreamB::Open(const char *path, uint32_t start, uint32_t size)
{
  _fail = true;
  if (GFileBanksInUse)
  {
    if (QFBank *bank = FindBankByPrefix(path))
    {
      OpenFromBank(bank, path + bank->GetPrefix().GetLength(), start, size);
      if (!_fail) return;
      _source.Free();
      if (!GPlainFilesOverride) return;
      LogMessage("File %s not in bank", path);
    }
  }
  _bank = nullptr;
  QIFStream::Open(path, start, size);
}

bool FileExist(const char *path, BankAccessCheck check)
{
  if (GFileBanksInUse)
  {
    if (QFBank *bank = FindBankByPrefix(path))
    {
      const char *inBank = path + bank->GetPrefix().GetLength();
      if (check && !check(*bank))
      {
        if (!bank->FileExists(inBank)) LogMessage("FileExist %s: access denied", path);
        return false;
      }
      if (bank->FileExists(inBank)) return true;
      if (!GPlainFilesOverride) return false;
    }
  }
  return CanOpenFile(path);
}
