#pragma once
// Data banks: one file (".vbk") that holds many files.
//
// A bank is a directory of named entries followed by their data, each entry stored
// plain, packed with the LZSS code of SSCompress, or encoded by a handler named in the
// bank's header. Open banks form a global list in which each bank answers for the paths
// that begin with its prefix; bank-aware file opening (QIFStreamB, FileExist) looks
// there first while GFileBanksInUse is on, and falls back to the disk. A plain file on
// disk below a bank's prefix can take the place of an entry.
//
// File format (integers 32-bit little-endian):
//   [header]    an entry with an empty name and the method HeaderMagic, then properties:
//               pairs of zero-terminated texts (key, value) ended by an empty key;
//   directory   entries: zero-terminated name, method, unpacked size, reserved, time
//               stamp, data size; ended by an entry with an empty name or by the end of
//               the file. With a non-empty "encryption" property the directory is
//               stored as decoded size, stored size and stored bytes, which the named
//               handler turns into the plain directory;
//   data        the entries' data back to back in directory order.
//
// Registering banks (name, prefix, lock and error flags, adding them to GFileBanks) and
// switching GFileBanksInUse on belong to the programs that use banks. A bank can also be
// opened on its own, on a byte range of a file (Open) or on content in memory
// (OpenFromBuffer), and its entries walked with ForEachFile.
//
// The header property "prefix" is kept as an ordinary property, except in the builds
// that define QFBANK_PREFIX_FROM_HEADER (the installer's): there the first "prefix"
// becomes the bank's prefix (with a trailing "\") unless the bank already has one, and
// it is not listed among the properties.

#include "El/QStream/FileBuffer.hpp"
#include "Es/Containers/Array.hpp"
#include "Es/Containers/MapStringToClass.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

#include <cstdint>
#include <vector>

class QOStream;

/// One entry of a bank's file table.
struct BankFileInfo
{
  RString name; ///< lower case, '\' separators
  int32_t compressedMagic = 0;
  int32_t uncompressedSize = 0;
  int64_t startOffset = 0; ///< absolute position of the data in the bank file
  int32_t time = 0;
  int32_t length = 0; ///< bytes the data occupies in the bank
  int32_t order = 0; ///< place of the name's first entry among the names, from 0
  uint32_t listingHash = 0; ///< h = h * 33 + byte of the name, for the listing's order
  bool loadFromPlain = false; ///< a plain file on disk replaces this entry

  const char *GetKey() const { return name; }
};

struct BankProperty
{
  RString name;
  RString value;
};

/// Told the name of every file opened from a bank.
class IBankLog : public RefCount
{
public:
  virtual void FileOpened(const char *name) = 0;
};

/// Decodes data of a bank whose header names it in its "encryption" property.
class IBankEncryption : public RefCount
{
public:
  /// Fills `destination` with `size` bytes decoded from `in`; true on success.
  virtual bool Decode(char *destination, int32_t size, QIStream &in) = 0;
};

using BankEncryptionFactory = IBankEncryption *(*)(int argument);

/// A registered handler: name (matched ignoring case) and factory.
struct BankEncryptionEntry
{
  RString name;
  BankEncryptionFactory create = nullptr;
};

/// The registry of handlers; the library registers none.
extern AutoArray<BankEncryptionEntry> GBankEncryptions;

/// The handler of a name, made by its factory (null and the report "Unknown
/// encryption %s" for an unknown name).
Ref<IBankEncryption> GetEncryptionHandler(const char *name, int argument);

class QFBank;
/// Told each entry of a bank: its name as the table holds it, its record and the
/// caller's context.
using BankEntryFunction = void (*)(const RString &name, const BankFileInfo &info, QFBank &bank, void *context);
/// Decides whether a freshly read directory may be used (false: the bank fails).
using BankDirectoryCheck = bool (*)(QFBank &bank, RefCount *context);

class QFBank
{
public:
  static constexpr int32_t StoredMagic = 0;
  static constexpr int32_t CompressedMagic = 0x43707273;
  static constexpr int32_t EncryptedMagic = 0x456e6372;
  static constexpr int32_t HeaderMagic = 0x56657273;
  /// Names and property texts keep at most this many characters.
  static constexpr int MaxNameLength = 1023;
  /// LZSS never gives more than 9 bytes for every byte it reads.
  static constexpr int MaxPackedExpansion = 9;
  /// What an encryption handler may make of one stored byte, at most.
  static constexpr int MaxEncodedExpansion = 64;
  /// Folders below the prefix searched for plain files, at most this deep.
  static constexpr int MaxPlainFileDepth = 32;

  QFBank();
  ~QFBank();
  QFBank(const QFBank &) = delete;
  QFBank &operator=(const QFBank &) = delete;

  // Set-up by the owner: a bank is unusable until it has a name and a prefix and its
  // error flag is clear; it loads only while locked.
  void SetName(const RString &name) { _name = name; }
  void SetPrefix(const RString &prefix) { _prefix = prefix; }
  void SetLocked(bool locked) { _locked = locked; }
  void SetError(bool error) { _error = error; }
  void SetBankLog(IBankLog *log) { _bankLog = log; }
  void SetDirectoryCheck(BankDirectoryCheck check, RefCount *context)
  {
    _checkFunc = check;
    _checkContext = context;
  }

  const RString &GetName() const { return _name; }
  const RString &GetPrefix() const { return _prefix; }
  bool IsLocked() const { return _locked; }
  bool IsError() const { return _error; }
  bool IsLoaded() const { return _loaded; }
  bool IsBusy() const { return _busy; }
  bool PlainFilesUsed() const { return _plainFilesUsed; }
  /// Where the data area starts (after the directory); 0 until loaded.
  int64_t GetDataStart() const { return _dataStart; }
  /// The value of a header property, empty when there is none.
  RString GetProperty(const char *name) const;
  const AutoArray<BankProperty> &GetProperties() const { return _properties; }
  int GetEntryCount() const { return _files.NItems(); }
  /// The table entry of a name (looked up as FileExists does), null when absent.
  const BankFileInfo *FindEntry(const char *name);

  /// Makes the bank the byte range [start, start + size) of a file (the whole file for
  /// size 0), named by the file, logging "Load bank %s", and reads its header
  /// properties. False with "Cannot open file '%s'" when the file cannot be opened, and
  /// with "Error opening bank %s" when the range is not inside it. The two arguments in
  /// between are unused (0).
  bool Open(const char *fileName, int unused1, int unused2, int64_t start, int64_t size);
  /// Opens a bank on content already at hand (no name, no prefix) and reads its header
  /// properties; false for missing or failed content.
  bool OpenFromBuffer(IFileBuffer *content);
  /// Calls the function once per entry (loading the table first), in the order of a
  /// table of the entries hashed with h = h * 33 + byte of the name: by that hash modulo
  /// the table's bucket count, equal ones in directory order. The table itself hashes
  /// the names with the keyed hash, since they come from the bank's file.
  void ForEachFile(BankEntryFunction function, void *context);

  /// The file table: entry names are the bank file's, so it keeps the keyed hash.
  using FileTable = MapStringToClass<BankFileInfo, AutoArray<BankFileInfo>>;

  /// Reads the directory once; true when the bank is loaded.
  bool Load();
  /// Whether the bank holds a name (lower-cased, at most MaxNameLength characters;
  /// separators must be '\').
  bool FileExists(const char *name);
  /// The content of an entry, or of a window (start, size) on it; null when the entry
  /// is missing or cannot be decoded.
  Ref<IFileBuffer> OpenEntry(const char *name, uint32_t start = 0, uint32_t size = QFileRest);
  /// Reads size bytes of the bank file at an offset; returns the count read and
  /// reports "Data file read error (%s, %s)." when it is short.
  int32_t ReadData(int64_t offset, void *destination, int32_t size, const char *entryName);
  /// Empties the file table and releases the content.
  void Close();

private:
  /// Takes content for a bank opened on its own: usable, locked, not loaded yet.
  void Attach(IFileBuffer *content);
  /// Reads the header's properties (the stream stands after the header entry).
  void ReadProperties(QIStream &in);
  /// Reads entries into the table; true when an entry with an empty name (left in
  /// `last`) ended them, false at the end of the data.
  bool ReadDirectory(QIStream &in, int64_t &sum, BankFileInfo &last);
  void ReadEncodedDirectory(QIStream &in, int64_t &sum);
  bool RunDirectoryCheck();
  /// Marks the entries that plain files below the prefix replace. `folder` is the
  /// lower-case table form of `diskFolder`, both relative to the prefix.
  void ScanPlainFiles(const RString &folder, const RString &diskFolder, int depth);
  Ref<IFileBuffer> Decoded(const BankFileInfo &info, const char *name, uint32_t start, uint32_t size);
  /// The table's entries in the order ForEachFile calls them.
  std::vector<const BankFileInfo *> ListingOrder() const;

  bool _busy = false;
  Ref<IBankLog> _bankLog;
  RString _name;
  BankDirectoryCheck _checkFunc = nullptr;
  Ref<RefCount> _checkContext;
  bool _locked = true;
  bool _flagA = false;
  bool _flagB = false;
  bool _plainFilesUsed = false;
  RString _prefix;
  FileTable _files;
  AutoArray<BankProperty> _properties;
  Ref<IFileBuffer> _content;
  bool _loaded = false;
  bool _error = true;
  int64_t _dataStart = 0;
};

LIB_RELOCATABLE(BankFileInfo);
LIB_RELOCATABLE(BankProperty);
LIB_RELOCATABLE(BankEncryptionEntry);
LIB_RELOCATABLE(QFBank);

/// The open banks, emptied at exit. A bank is found by the longest prefix of a path.
/// (Adding a bank may move the others: keep no pointer to a bank across additions.)
extern AutoArray<QFBank> GFileBanks;
/// When false, QIFStreamB and FileExist read from disk only.
extern bool GFileBanksInUse;
/// Plain files may take the place of bank entries, and paths a bank does not hold are
/// looked for on disk.
extern bool GPlainFilesOverride;

/// The bank whose prefix is the longest prefix of the path (ASCII case-insensitive;
/// the first of equally long ones; never one with an empty prefix); null for an empty
/// path or one with a drive letter.
QFBank *FindBankByPrefix(const char *path);

/// A file input stream that looks into the banks first.
class QIFStreamB : public QIFStream
{
  QFBank *_bank = nullptr;

public:
  QIFStreamB() = default;

  /// Opens a path (whole files: start 0, size QFileRest): from the bank of its prefix
  /// while banks are in use, else (or when the bank does not have it and plain files may
  /// override) from disk.
  void Open(const char *path, uint32_t start = 0, uint32_t size = QFileRest);
  /// Opens an entry of a given bank; a failed open fails the stream.
  void OpenFromBank(QFBank *bank, const char *name, uint32_t start = 0, uint32_t size = QFileRest);
  QFBank *GetBank() const { return _bank; }
};

/// Refuses or allows reading from a bank.
using BankAccessCheck = bool (*)(const QFBank &bank);

/// Whether a file exists in its bank or on disk.
bool FileExist(const char *path, BankAccessCheck check = nullptr);
