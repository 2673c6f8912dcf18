#include "scripthost/program/KvScriptClass.hpp"

#include "scripthost/program/CrashGuard.hpp"
#include "support/base/NumberText.hpp"
#include "support/platform/Files.hpp"

#include <cstdint>
#include <cstring>

namespace
{

/// Longest module or folder name read from the system.
constexpr int MaxSystemPath = 1040;

/// Opens a script stream on a file; null (and the stream deleted) when it does not open.
KvScriptStream *OpenScriptStream(const char *path)
{
  KvScriptStream *stream = new KvScriptStream;
  stream->Open(path);
  if (!stream->Fail()) return stream;
  delete stream;
  return nullptr;
}

/// The name with "\\" for every "/": the system accepts both, path resolution splits at
/// "\\" only (absolute POSIX paths come with "/").
RString WithBackslashes(const char *name)
{
  RString path(name);
  if (!strchr(path, '/')) return path;
  char *out = path.CreateBuffer(path.GetLength());
  for (int i = 0; name[i]; i++) out[i] = name[i] == '/' ? '\\' : name[i];
  return path;
}

} // namespace

KvScriptClass::KvScriptClass() : GameVarSpace(false), _currentPath() {}

KvScriptClass::~KvScriptClass() { _includeFolders.Clear(); }

void KvScriptClass::SetIncludeFolders(const char *list)
{
  _includeFolders.Clear();
  const char *piece = list ? list : "";
  for (;;)
  {
    const char *end = strchr(piece, ';');
    int length = end ? int(end - piece) : int(strlen(piece));
    if (length > 0) _includeFolders.Add(RString(piece, length));
    if (!end) break;
    piece = end + 1;
  }
  // The program's folder, without its closing backslash.
  char module[MaxSystemPath];
  uint32_t n = Platform::ModuleFileName(nullptr, module, sizeof(module));
  if (n > 0 && n < sizeof(module))
  {
    const char *name = GetFilenameExt(module);
    _includeFolders.Add(RString(module, int(name - module) > 0 ? int(name - module) - 1 : 0));
  }
  // The current folder.
  char current[MaxSystemPath];
  n = Platform::FullPathName(".", current, sizeof(current));
  if (n > 0 && n < sizeof(current)) _includeFolders.Add(RString(current));
}

bool KvScriptClass::LoadScript(const char *fileName)
{
  _text.Reset();
  if (!ProcessFile(_text, fileName)) return false;
  _text.Put(0);
  return true;
}

void KvScriptClass::LoadScriptText(const char *text, int length)
{
  _text.Reset();
  if (length > 0) _text.Write(text, length);
  _text.Put(0);
}

RString KvScriptClass::GetPreprocessError() const
{
  RString code = ErrorText(GetError());
  const char *format = "Preprocess error: %s at %s line %d";
  int64_t size = int64_t(strlen(format)) + code.GetLength() + GetFileName().GetLength() + 50;
  RString message;
  char *buffer = message.CreateBuffer(size);
  NumText::Format(buffer, size_t(size) + 1, format, code.Data(), GetFileName().Data(), int(GetLine()));
  return message;
}

QIStream *KvScriptClass::OpenInclude(const char *fileName)
{
  RString name = WithBackslashes(fileName);
  KvScriptStream *stream = new KvScriptStream;
  stream->_savedPath = _currentPath;
  Pathname resolved(name, _currentPath);
  if (resolved.IsNull()) resolved.SetPathName(name);
  _currentPath = resolved;
  stream->Open(_currentPath.GetFullPath());
  if (!stream->Fail()) return stream;
  _currentPath = stream->_savedPath;
  delete stream;
  return FindInIncludeFolders(name);
}

KvScriptStream *KvScriptClass::FindInIncludeFolders(const char *name)
{
  for (int i = 0; i < _includeFolders.Size(); i++)
  {
    Pathname base;
    base.SetDirectory(_includeFolders[i]);
    Pathname resolved(name, base);
    if (resolved.IsNull()) continue;
    if (KvScriptStream *stream = OpenScriptStream(resolved.GetFullPath()))
    {
      stream->_savedPath = _currentPath;
      _currentPath = resolved;
      return stream;
    }
  }
  return nullptr;
}

void KvScriptClass::CloseInclude(QIStream *stream)
{
  KvScriptStream *script = static_cast<KvScriptStream *>(stream);
  if (!script) return;
  _currentPath = script->_savedPath;
  delete script;
}

GameValue KvScriptClass::Run(GameState &state)
{
  state.BeginContext(this);
  GameValue result;
  {
    CrashGuardScope guard(state, _currentPath);
    GameEvaluationOptions options; // no local assignments, the default namespace allowed
    result = state.EvaluateText(GetText(), &options, nullptr);
  }
  state.EndContext();
  return result;
}
