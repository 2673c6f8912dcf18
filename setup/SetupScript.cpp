// Loading the setup script "setup.dat" and the CRC list "setup.crc": bytes, lines and
// fields, the CRC lines, the picture thresholds and the DirectX probe. The commands of
// the lines are interpreted in ScriptCommands.cpp.

#include "setup/SetupScript.hpp"

#include "setup/Localize.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"

namespace
{

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// One line of the CRC list: the name before the first blank, the hexadecimal CRC after
/// it ("0x" allowed, up to the first other character). False without a blank.
bool ParseCrcLine(std::string_view line, CCrcFile &entry)
{
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  size_t at = blank + 1;
  if (line.compare(at, 2, "0x") == 0 || line.compare(at, 2, "0X") == 0) at += 2;
  uint32_t crc = 0;
  for (; at < line.size() && HexDigit(line[at]) >= 0; at++) crc = crc * 16 + uint32_t(HexDigit(line[at]));
  entry._fileName = AnsiToWide(std::string(line.substr(0, blank)));
  entry._crc = crc;
  return true;
}

} // namespace

bool SplitAtColon(const WString &text, WString &head, WString &rest)
{
  size_t colon = text.find(u':');
  if (text.empty() || colon == WString::npos) return false;
  head = text.substr(0, colon);
  rest = text.substr(colon + 1);
  return true;
}

WString JoinFields(const WStringList &fields, size_t k)
{
  WString text;
  for (size_t i = k; i < fields.size(); i++)
  {
    if (i > k) text += u':';
    text += fields[i];
  }
  return text;
}

WString FieldAt(const WStringList &fields, size_t k)
{
  return k < fields.size() ? fields[k] : WString();
}

WString LanguageSuffixFor(uint16_t language)
{
  switch (language & 0x3FF)
  {
  case 0x05: return u".czech";
  case 0x07: return u".german";
  case 0x0A: return u".spanish";
  case 0x0C: return u".french";
  case 0x10: return u".italian";
  case 0x15: return u".polish";
  case 0x19: return u".russian";
  default: return WString();
  }
}

bool CSetupObject::LoadSetup()
{
  GLanguageSuffix = LanguageSuffixFor(GInstallerServices->UserLanguage());
  return LoadSetupFrom(GInstallerServices->CurrentFolder());
}

bool CSetupObject::LoadSetupFrom(const WString &sourceFolder)
{
  _sourceFolder = AddTrailingSlash(sourceFolder);
  _dataFolder = _sourceFolder;
  _scriptPath = _sourceFolder + u"setup.dat";
  if (!ReadSetupScript()) return false;
  // Two installers of one product would copy into one folder and write one uninstall
  // log; the second one ends before it unpacks anything into the shared temporary folder.
  if (!GInstallerServices->LockProduct(ScriptProductKey()))
  {
    _resultCode = ResultAlreadyRunning;
    return false;
  }
  if (!ParseSetupScript())
  {
    _resultCode = ResultError;
    return false;
  }
  // The DirectX page shows what the library on the disc installs; it is offered whatever
  // the probe finds.
  _directXInstall = 1;
  _directXVersion = _directXRevision = 0;
  uint32_t version = 0, revision = 0;
  if (GInstallerServices->ProbeDirectX(_sourceFolder + u"DirectX" + u"\\dsetup.dll", version, revision))
  {
    _directXVersion = version;
    _directXRevision = revision;
  }
  return true;
}

bool CSetupObject::ReadSetupScript()
{
  // The resource is read where it lies; a file is read whole after its size is checked.
  FileBytes file;
  std::string_view bytes;
  if (ResourceData resource = LoadResourceData("SETUP.DAT", *this))
    bytes = std::string_view(static_cast<const char *>(resource.data), resource.size);
  else if (ReadWholeFile(WideToAnsi(_scriptPath), file))
    bytes = file.View();
  else
  {
    ReportReadError(_scriptPath, true);
    return false;
  }
  // Lines end with CR LF; a lone CR or LF is part of its line. Lines of any length are
  // kept whole.
  for (size_t at = size_t(BomLength(bytes)); at < bytes.size();)
  {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > at) _scriptLines.push_back(Utf8ToWide(std::string(bytes.substr(at, end - at))));
    at = end + 2;
  }
  for (size_t i = 0; i < _scriptLines.size(); i++)
  {
    TokenizeLine(int(i));
    ExpandPlaceholders(_scriptLines[i], false);
  }
  return true;
}

void CSetupObject::TokenizeLine(int line)
{
  // The colons are found before the placeholders are expanded: an inserted text never
  // splits a field.
  const WString &text = _scriptLines[size_t(line)];
  WStringList fields;
  for (size_t at = 0;;)
  {
    size_t colon = text.find(u':', at);
    fields.push_back(text.substr(at, colon == WString::npos ? WString::npos : colon - at));
    if (colon == WString::npos) break;
    at = colon + 1;
  }
  for (WString &field : fields) ExpandPlaceholders(field, false);
  _fieldLists.push_back(std::move(fields));
}

void CSetupObject::ReadCrcList()
{
  ExtractDataBlocks();
  FileBytes file;
  if (!ReadWholeFile(WideToAnsi(InstallerTempFolder(GProductName) + u"\\setup.crc"), file) &&
      !ReadWholeFile(WideToAnsi(_sourceFolder + u"setup.crc"), file))
    return;
  std::string_view bytes = file.View();
  for (size_t at = 0; at < bytes.size();)
  {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto entry = std::make_unique<CCrcFile>();
    if (ParseCrcLine(line, *entry)) _crcList.push_back(std::move(entry));
    at = end + 1;
  }
}

void CSetupObject::SetPictureThresholds()
{
  // Each picture shows from the share of the total size that the pictures before it
  // take. Shares adding up to nothing show every picture from the start.
  double sum = 0;
  for (const std::unique_ptr<CPictureItem> &picture : _pictures) sum += picture->_share;
  double perShare = sum > 0 ? double(_totalSize) / sum : 0;
  double before = 0;
  for (const std::unique_ptr<CPictureItem> &picture : _pictures)
  {
    picture->_threshold = perShare > 0 ? int64_t(before * perShare + 0.5) : 0;
    before += picture->_share;
  }
}
