#pragma once
// The preprocessor over text files on disk, and the program's source of preprocessed
// files built on it.
//
// FilePreprocessor opens the top file and every #include through the file access of the
// stream library. The top file is opened by the path the caller gives, as the system
// reads it (absolute, or relative to the working folder). An include name is resolved
// against the folder of the including file:
// a name beginning with two backslashes is used as it is, one beginning with a single
// "\" or "/" loses that character (it names a path below the working folder), any other
// is appended to the includer's folder (up to its last "\", else its last "/"). A stack
// of the open files with their line counts names the place of an error and, when asked
// for, writes "#line" directives into the output at each change of file.
//
// CPreprocessorFunctions is the current PreprocessorFunctions object of the programs
// built with this library from the start (no start-up code installs it). Its ReadFile
// takes a PreprocessorOptions (or null) as the context.

#include "El/QStream/PreprocessorFunctions.hpp"
#include "Es/Containers/Array.hpp"
#include "support/preproc/Preproc.hpp"

#include <cstdint>

/// A predefined symbol; a list of them ends with a null name. A null value is "".
struct PreprocessorDefinition
{
  const char *name;
  const char *value;
};

/// What the caller of CPreprocessorFunctions::ReadFile passes as its context.
struct PreprocessorOptions
{
  const PreprocessorDefinition *definitions = nullptr; ///< may be null
  uint8_t lineDirectives = 0;                          ///< write "#line" directives
};

class FilePreprocessor : public Preproc
{
public:
  struct OpenFile
  {
    RString path;
    int lines = 0;
  };

  explicit FilePreprocessor(bool lineDirectives) : _lineDirectives(lineDirectives) {}
  ~FilePreprocessor() override;

  void PreprocHook(QOStream *output) override;
  QIStream *OpenInclude(const char *name) override;
  void CloseInclude(QIStream *stream) override;

  /// The path an include name stands for, inside the file on top of the stack (with an
  /// empty stack, against the working folder).
  RString ResolveName(const char *name) const;
  /// The file being read now, or after a failed run the file the failure occurred in
  /// (null when none).
  const OpenFile *Current() const;

private:
  bool _lineDirectives;
  AutoArray<OpenFile> _stack;
  OpenFile _failed; ///< the innermost file open when the run failed

  void WriteLine(int line, const RString &path);
};

LIB_RELOCATABLE(FilePreprocessor::OpenFile);

class CPreprocessorFunctions : public PreprocessorFunctions
{
public:
  constexpr CPreprocessorFunctions() = default;
  /// Preprocesses a file on disk into out; false, reported, when the run fails.
  bool ReadFile(QOStream &out, const char *name, void *context) override;
};
