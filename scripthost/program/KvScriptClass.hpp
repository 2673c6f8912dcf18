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

/// Where the lines of a preprocessed script come from, recorded while it loads: the
/// text is made of runs, each a piece of one file from one of its lines on.
struct ScriptLineMap
{
  struct Run
  {
    int offset; ///< in the text
    RString file;
    int line; ///< of the file, 0 the first, at offset
    /// blanks that the preprocessor dropped at the start of each of the file's lines
    std::shared_ptr<const std::vector<int>> removed;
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
    std::shared_ptr<const std::vector<int>> removed;
    int parentLine; ///< the line of the #include in the including file
  };
  std::vector<OpenFile> _open;
  /// While a script loads: the dropped blanks of each file read so far, by full path, so
  /// that a file included again and again is scanned once.
  std::map<std::string, std::shared_ptr<const std::vector<int>>> _removedByPath;
  ScriptLineMap _lines;
  /// Every line has been read: what is left of the load keeps the whole text.
  bool _allRead = false;
  RString _loadError;
  bool _scriptMissing = false;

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
  /// Whether the last load failed because the script file itself did not open.
  bool IsScriptMissing() const { return _scriptMissing; }
  /// The place and reason of the last load's failure in the form compilers use,
  /// "FILE:LINE: error: TEXT" (a missing #include: the file and line of the #include).
  const RString &GetLoadError() const { return _loadError; }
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

  QIStream *OpenInclude(const char *name) override;
  void CloseInclude(QIStream *stream) override;

private:
  /// While a script loads: the length of the text written so far, and the line (0 the
  /// first) of the file being read that it has reached, counted in that text.
  int Written() const;
  int LineNow() const;
  KvScriptStream *FindInIncludeFolders(const char *name);
  /// Records a file that opened (shown under that name) and skips its byte-order mark.
  KvScriptStream *Opened(KvScriptStream *stream, const RString &shown);
};
