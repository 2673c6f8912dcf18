#pragma once
// The script object of KvScript: the text of the script that runs, loaded from a file
// through the preprocessor or taken unprocessed from standard input, and the variable
// space of the top-level context of every run.
//
// Include lookup: a name is looked for relative to the folder of the file that names it
// (for the script file itself: the current folder), then in each include folder in
// order; the first that opens wins. The include folders are the listed ones, then the
// program's folder, then the current folder.

#include "El/Evaluator/GameState.hpp"
#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QOStream.hpp"
#include "Es/Containers/Array.hpp"
#include "support/files/Pathname.hpp"
#include "support/preproc/Preproc.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The input stream of one script or include file; it remembers the path that was
/// current when it opened, put back when it closes.
class KvScriptStream : public QIFStream
{
public:
  Pathname _savedPath;

  KvScriptStream() : _savedPath(nullptr) {}
};

/// The blanks that the preprocessor dropped at the start of the lines of one file, told
/// line by line in the pass that reads them (Preproc::LineBlanksDropped), so that they
/// cost nothing before the preprocessor's limits can stop a file: a byte a line up to the
/// last line told of, counts from 255 up kept aside.
class LineBlanks
{
public:
  void Set(int line, int count);
  /// 0 for a line not told of.
  int At(int line) const;

private:
  std::vector<uint8_t> _counts;
  std::map<int, int> _large;
};

/// Where the lines of a preprocessed script come from, recorded while it loads: the
/// text is made of runs, each a piece of one file from one of its lines on.
struct ScriptLineMap
{
  struct Run
  {
    int offset; ///< in the text
    RString file;
    int line; ///< of the file, 0 the first, at offset
    /// blanks that the preprocessor dropped at the start of the file's lines
    std::shared_ptr<const LineBlanks> removed;
  };
  std::vector<Run> runs;

  /// The line of the text at its offset `end`, counted from the last run.
  int LineAt(const char *text, int end) const;
  /// The source of text: each of its lines with its file, line and dropped blanks.
  Ref<ScriptSource> MakeSource(const RString &text) const;
};

class KvScriptClass : public GameVarSpace, public Preproc
{
  RString _text;          ///< the loaded text
  /// While a script loads, the preprocessor's output (the text so far).
  QOStrStream *_output = nullptr;
  Pathname _currentPath;  ///< the file being read; the current folder with "*.*" between loads
  AutoArray<RString> _includeFolders;
  /// Where the text's lines come from, for the places in error reports.
  Ref<ScriptSource> _source;

  /// While a script loads: the files open, innermost last (the name shown for each and
  /// the blanks the preprocessor drops at the start of its lines), the runs of the text
  /// so far, and the first failure's place ("FILE:LINE: error: TEXT").
  struct OpenFile
  {
    RString shown;
    std::shared_ptr<LineBlanks> removed;
    int parentLine; ///< the line of the #include in the including file
  };
  std::vector<OpenFile> _open;
  /// While a script loads: the dropped blanks of each file read so far, by full path (a
  /// file included again and again drops the same blanks each time).
  std::map<std::string, std::shared_ptr<LineBlanks>> _removedByPath;
  ScriptLineMap _lines;
  /// Every line has been read: what is left of the load keeps the whole text.
  bool _allRead = false;
  RString _loadError;
  bool _scriptMissing = false;
  /// While a name is looked for: the words of why it did not open so far (null: it did
  /// not fail yet), and whether they say that nothing of that name is there.
  const char *_openProblem = nullptr;
  bool _openProblemMissing = false;

public:
  KvScriptClass();
  ~KvScriptClass() override;

  /// The include folders from a list separated by ";" (empty pieces are dropped, the
  /// others taken as written), followed by the program's folder and the current folder.
  void SetIncludeFolders(const char *list);
  const AutoArray<RString> &GetIncludeFolders() const { return _includeFolders; }

  /// Preprocesses a script file into the text; false when that fails (GetPreprocessError
  /// then tells why). A UTF-8 byte-order mark that begins a file is skipped.
  bool LoadScript(const char *fileName);
  /// Takes a text as it is: no preprocessing, no file; errors name it as `name`.
  void LoadScriptText(const char *text, int length, const char *name = "<stdin>");
  /// "Preprocess error: <code text> at <file> line <line>" of the last load.
  RString GetPreprocessError() const;
  /// Whether the last load failed because the script file itself did not open, and then
  /// why, in words ("there is no such file", "it is a folder", "it is a pipe or a device,
  /// not a file" ...).
  bool IsScriptMissing() const { return _scriptMissing; }
  const char *GetScriptProblem() const { return _openProblem ? _openProblem : ""; }
  /// The place and reason of the last load's failure in the form compilers use,
  /// "FILE:LINE: error: TEXT" (a missing #include: the file and line of the #include).
  const RString &GetLoadError() const { return _loadError; }
  /// Whether the last load failed because an #include did not open: the load error says
  /// all there is (the preprocessor's own report would name the missing file at line 0).
  bool IsIncludeMissing() const { return GetError() == PreprocIncludeNotFound && !_loadError.IsEmpty(); }
  /// Where a load has got to, as a report of its failure begins ("FILE:LINE: error: "):
  /// the file being read and its line; `name` at line 1 before a file opens; once every
  /// line has been read, `name` and the step ("NAME: error: in the load of the script,
  /// after its last line: "). Written into buffer (size bytes, terminated) without
  /// taking any memory. False for an empty buffer.
  bool WriteLoadPlace(char *buffer, size_t size, const char *name) const;
  /// Where the lines of the loaded text come from.
  const ScriptSource *GetSource() const { return _source.GetRef(); }
  /// The loaded text (zero-terminated).
  const char *GetText() const { return _text; }
  /// The path that is current for include lookup and the crash dump.
  const Pathname &GetCurrentPath() const { return _currentPath; }

  /// Evaluates the text in a new top-level context whose local space is this object,
  /// with the crash guard on; returns the value of the last statement.
  GameValue Run(GameState &state);

  /// The script and its includes open only as regular files (QIFStream::OpenRegularFile):
  /// a folder, a pipe or a device of that name is passed over, and none makes the load
  /// wait.
  QIStream *OpenInclude(const char *name) override;
  void CloseInclude(QIStream *stream) override;
  /// Silent: the host words the script itself that did not open (GetScriptProblem), the
  /// load error an #include (GetLoadError).
  void ReportNotOpened(const char *name) override;
  /// Kept for the file being read, for the columns of its lines in error reports.
  void LineBlanksDropped(int32_t line, int32_t count) override;

private:
  /// While a script loads: the length of the text written so far, and the line (0 the
  /// first) of the file being read that it has reached, counted in that text.
  int Written() const;
  int LineNow() const;
  KvScriptStream *FindInIncludeFolders(const char *name);
  /// Opens a script stream on a file; null (and the reason noted) when it does not open.
  KvScriptStream *OpenScriptStream(const char *path);
  /// Notes why path, just looked at, did not open: the words of a place where something
  /// of the name stood win over those of a missing name.
  void NoteOpenFailure(const char *path);
  /// Records a file that opened (shown under that name) and skips its byte-order mark.
  KvScriptStream *Opened(KvScriptStream *stream, const RString &shown);
};
