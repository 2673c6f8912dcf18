#include "scripthost/program/KvScriptClass.hpp"

#include "El/Evaluator/EvalLimits.hpp"
#include "scripthost/program/CrashGuard.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Files.hpp"

#include <cstdint>
#include <cstring>

// A text made at run time and run as code is held to what a script file may expand to.
static_assert(EvalLimits::MaxCodeLength == PreprocMaxOutput);

namespace
{

/// Longest module or folder name read from the system.
constexpr int MaxSystemPath = 1040;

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

/// The UTF-8 byte-order mark, skipped where a file begins.
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool IsAbsoluteName(const char *name)
{
  return name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':');
}

/// The folder part of a path as written, with its closing separator ("" for none).
RString FolderOf(const RString &path)
{
  const char *text = path;
  const char *last = nullptr;
  for (const char *p = text; *p; p++)
    if (*p == '\\' || *p == '/') last = p;
  return last ? RString(text, int(last - text) + 1) : RString();
}

int CountLineEnds(const char *from, const char *to)
{
  int count = 0;
  for (; from < to; from++)
    if (*from == '\n') count++;
  return count;
}

} // namespace

void LineBlanks::Set(int line, int count)
{
  if (line < 0) return;
  if (size_t(line) >= _counts.size()) _counts.resize(size_t(line) + 1);
  _counts[size_t(line)] = uint8_t(count < 255 ? count : 255);
  if (count >= 255) _large[line] = count;
}

int LineBlanks::At(int line) const
{
  if (line < 0 || size_t(line) >= _counts.size()) return 0;
  int count = _counts[size_t(line)];
  if (count < 255) return count;
  auto large = _large.find(line);
  return large != _large.end() ? large->second : count;
}

int ScriptLineMap::LineAt(const char *text, int end) const
{
  if (runs.empty()) return 0;
  const Run &run = runs.back();
  return run.line + CountLineEnds(text + run.offset, text + end);
}

Ref<ScriptSource> ScriptLineMap::MakeSource(const RString &whole) const
{
  Ref<ScriptSource> source(new ScriptSource(whole));
  const char *text = whole;
  if (runs.empty()) return source;
  size_t r = 0;
  int line = runs[0].line;
  for (int start = 0;;)
  {
    // the run in force where the line starts
    bool moved = false;
    while (r + 1 < runs.size() && runs[r + 1].offset <= start)
    {
      r++;
      moved = true;
    }
    if (moved) line = runs[r].line + CountLineEnds(text + runs[r].offset, text + start);
    const Run &run = runs[r];
    int removed = run.removed ? run.removed->At(line) : 0;
    source->AddLine(run.file, line, removed);
    const char *end = strchr(text + start, '\n');
    if (!end) break;
    start = int(end - text) + 1;
    line++;
  }
  return source;
}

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
  _text = RString();
  _source.Free();
  _open.clear();
  _removedByPath.clear();
  _lines.runs.clear();
  _allRead = false;
  _loadError = RString();
  _scriptMissing = false;
  // The output grows by doubling while the files are read; the text keeps its exact
  // size, and the output goes when the load ends.
  QOStrStream output;
  _output = &output;
  bool done = ProcessFile(output, fileName);
  _output = nullptr;
  _removedByPath.clear();
  if (!done) return false;
  _text = RString(output.Str(), output.GetLength());
  _source = _lines.MakeSource(_text);
  return true;
}

void KvScriptClass::LoadScriptText(const char *text, int length, const char *name)
{
  _allRead = true;
  _text = length > 0 ? RString(text, length) : RString();
  _source = new ScriptSource(RString(name), _text);
}

int KvScriptClass::Written() const
{
  return _output ? _output->TellP() : 0;
}

int KvScriptClass::LineNow() const
{
  return _output ? _lines.LineAt(_output->Str(), _output->TellP()) : 0;
}

bool KvScriptClass::WriteLoadPlace(char *buffer, size_t size, const char *name) const
{
  if (size == 0) return false;
  int n = 0;
  if (!_open.empty())
    n = NumText::Format(buffer, size, "%s:%d: error: ", _open.back().shown.Data(), LineNow() + 1);
  else if (_allRead)
    n = NumText::Format(buffer, size, "%s: error: in the load of the script, after its last line: ", name);
  else
    n = NumText::Format(buffer, size, "%s:1: error: ", name);
  if (n < 0) buffer[size - 1] = 0;
  return true;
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

KvScriptStream *KvScriptClass::OpenScriptStream(const char *path)
{
  KvScriptStream *stream = new KvScriptStream;
  stream->OpenRegularFile(path);
  if (!stream->Fail()) return stream;
  NoteOpenFailure(path);
  delete stream;
  return nullptr;
}

void KvScriptClass::NoteOpenFailure(const char *path)
{
  // The error first: the question whether it is a folder may change it.
  const uint32_t error = Platform::LastFileError();
  const char *folder = FolderProblem(path);
  const bool missing = !folder && (error == Platform::ErrorFileNotFound || error == Platform::ErrorPathNotFound);
  if (_openProblem && !(_openProblemMissing && !missing)) return;
  _openProblem = folder ? folder : missing ? "there is no such file" : FileProblem(error, false);
  _openProblemMissing = missing;
}

QIStream *KvScriptClass::OpenInclude(const char *fileName)
{
  _openProblem = nullptr;
  _openProblemMissing = false;
  RString name = WithBackslashes(fileName);
  Pathname resolved(name, _currentPath);
  if (resolved.IsNull()) resolved.SetPathName(name);
  Pathname saved = _currentPath;
  KvScriptStream *stream = OpenScriptStream(resolved.GetFullPath());
  // Shown as written: the script as on the command line, an include found beside the
  // file that names it within that file's folder as written there.
  RString shown(fileName);
  if (!_open.empty() && !IsAbsoluteName(fileName)) shown = FolderOf(_open.back().shown) + fileName;
  if (stream)
  {
    stream->_savedPath = saved;
    _currentPath = resolved;
    return Opened(stream, shown);
  }
  // found in an include folder: its whole path
  if (KvScriptStream *found = FindInIncludeFolders(name))
    return Opened(found, _open.empty() ? RString(fileName) : RString(_currentPath.GetFullPath()));
  if (_open.empty())
    _scriptMissing = true;
  else if (_loadError.IsEmpty())
  {
    char line[24];
    NumText::Format(line, sizeof(line), ":%d: error: ", LineNow() + 1);
    _loadError = _open.back().shown + line + "Cannot open the #include file \"" + fileName + "\": " + _openProblem;
  }
  return nullptr;
}

void KvScriptClass::ReportNotOpened(const char *)
{
  // Nothing here: the host words a script that did not open (GetScriptProblem), and the
  // load error an #include that did not (the file and line of the #include, and why).
}

void KvScriptClass::LineBlanksDropped(int32_t line, int32_t count)
{
  if (!_open.empty()) _open.back().removed->Set(line, count);
}

KvScriptStream *KvScriptClass::Opened(KvScriptStream *stream, const RString &shown)
{
  char start[3] = {};
  bool mark = stream->Read(start, 3) == 3 && memcmp(start, ByteOrderMark, 3) == 0;
  stream->SeekG(mark ? 3 : 0);
  std::shared_ptr<LineBlanks> &removed = _removedByPath[_currentPath.GetFullPath()];
  if (!removed) removed = std::make_shared<LineBlanks>();
  int parentLine = _open.empty() ? 0 : LineNow();
  OpenFile file{shown, removed, parentLine};
  _lines.runs.push_back({Written(), file.shown, 0, file.removed});
  _open.push_back(file);
  return stream;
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
  if (_open.empty()) return;
  // The first file to close with an error is where the preprocessor stopped.
  if (GetError() != PreprocOk && _loadError.IsEmpty())
  {
    RString text = ErrorText(GetError());
    const char *reason = strchr(text, ' ');
    char where[32], code[40];
    NumText::Format(where, sizeof(where), ":%d: error: ", int(GetLine()) + 1);
    NumText::Format(code, sizeof(code), " (preprocess error %d)", int(GetError()));
    _loadError = _open.back().shown + where + (reason ? reason + 1 : text.Data()) + code;
  }
  // the including file goes on after the #include's line
  int parentLine = _open.back().parentLine;
  _open.pop_back();
  if (!_open.empty()) _lines.runs.push_back({Written(), _open.back().shown, parentLine, _open.back().removed});
  else _allRead = true;
}

GameValue KvScriptClass::Run(GameState &state)
{
  state.BeginContext(this);
  GameValue result;
  {
    CrashGuardScope guard(state, _currentPath);
    GameEvaluationOptions options; // no local assignments, the default namespace allowed
    result = state.EvaluateSourceText(GetText(), _source.GetRef(), 0, &options, nullptr);
  }
  state.EndContext();
  return result;
}
