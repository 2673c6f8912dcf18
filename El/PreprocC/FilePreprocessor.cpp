#include "El/PreprocC/FilePreprocessor.hpp"

#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QFBank.hpp"
#include "support/base/AppFrame.hpp"
#include "support/base/EarlyInit.hpp"

#include <cstring>

FilePreprocessor::~FilePreprocessor() = default;

RString FilePreprocessor::ResolveName(const char *name) const
{
  if (!name || !name[0])
  {
    FailureMessage("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "filename.GetLength() > 0");
    return RString();
  }
  if (name[0] == '\\' && name[1] == '\\') return RString(name);
  if (name[0] == '\\' || name[0] == '/') return RString(name + 1);
  RString folder;
  if (const OpenFile *top = Current())
  {
    const char *path = top->path;
    const char *cut = strrchr(path, '\\');
    if (!cut) cut = strrchr(path, '/');
    if (cut) folder = RString(path, int(cut - path + 1));
  }
  return folder + name;
}

void FilePreprocessor::WriteLine(int line, const RString &path)
{
  if (!_output) return;
  char number[256];
  StrFormat255(number, "#line %d \"", line);
  *_output << number << path.Data() << "\"\n";
}

QIStream *FilePreprocessor::OpenInclude(const char *name)
{
  // The top file is the caller's path as the system reads it: "/home/x.csv" on POSIX is
  // absolute, not a name below the working folder.
  RString path = _stack.Size() == 0 && name && name[0] ? RString(name) : ResolveName(name);
  if (!FileExist(path))
  {
    ErrorMessage("Include file %s not found.", path.Data());
    return nullptr;
  }
  _stack.Add(OpenFile{path, 0});
  auto *in = new QIFStreamB;
  in->Open(path);
  if (_lineDirectives) WriteLine(1, path);
  return in;
}

void FilePreprocessor::CloseInclude(QIStream *stream)
{
  delete stream;
  int n = _stack.Size();
  if (n == 0) return;
  // Files are closed on the way out of a failed run too: keep the one it failed in.
  if (GetError() != PreprocOk && _failed.path.IsEmpty()) _failed = _stack[n - 1];
  if (_lineDirectives && n >= 2) WriteLine(_stack[n - 2].lines, _stack[n - 2].path);
  _stack.Delete(n - 1);
}

const FilePreprocessor::OpenFile *FilePreprocessor::Current() const
{
  if (_stack.Size() > 0) return &_stack[_stack.Size() - 1];
  return _failed.path.IsEmpty() ? nullptr : &_failed;
}

void FilePreprocessor::PreprocHook(QOStream *)
{
  if (_stack.Size() > 0) _stack[_stack.Size() - 1].lines++;
}

bool CPreprocessorFunctions::ReadFile(QOStream &out, const char *name, void *context)
{
  const auto *options = static_cast<const PreprocessorOptions *>(context);
  FilePreprocessor preprocessor(options && options->lineDirectives);
  if (options && options->definitions)
    for (const PreprocessorDefinition *d = options->definitions; d->name; d++) preprocessor.Define(d->name, d->value);
  if (preprocessor.ProcessFile(out, name)) return true;
  const FilePreprocessor::OpenFile *current = preprocessor.Current();
  if (current && !current->path.IsEmpty())
    ErrorMessage("Preprocessor failed on file %s - error %d (source %s, line %d).", name, int(preprocessor.GetError()),
                 current->path.Data(), current->lines);
  else
    ErrorMessage("Preprocessor failed on file %s - error %d.", name, int(preprocessor.GetError()));
  return false;
}

namespace
{
constinit NeverDestroyed<CPreprocessorFunctions> TheFilePreprocessorFunctions;
}

// The programs built with this library read files through the preprocessor from the
// start: the current object is this one, not the library's plain copy.
constinit PreprocessorFunctions *GPreprocessorFunctions = &TheFilePreprocessorFunctions.value;
