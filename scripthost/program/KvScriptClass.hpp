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

/// The input stream of one script or include file; it remembers the path that was
/// current when it opened, put back when it closes.
class KvScriptStream : public QIFStream
{
public:
  Pathname _savedPath;

  KvScriptStream() : _savedPath(nullptr) {}
};

class KvScriptClass : public GameVarSpace, public Preproc
{
  QOStrStream _text;      ///< the loaded text and one zero byte
  Pathname _currentPath;  ///< the file being read; the current folder with "*.*" between loads
  AutoArray<RString> _includeFolders;

public:
  KvScriptClass();
  ~KvScriptClass() override;

  /// The include folders from a list separated by ";" (empty pieces are dropped, the
  /// others taken as written), followed by the program's folder and the current folder.
  void SetIncludeFolders(const char *list);
  const AutoArray<RString> &GetIncludeFolders() const { return _includeFolders; }

  /// Preprocesses a script file into the text; false when that fails (GetPreprocessError
  /// then tells why).
  bool LoadScript(const char *fileName);
  /// Takes a text as it is: no preprocessing, no file.
  void LoadScriptText(const char *text, int length);
  /// "Preprocess error: <code text> at <file> line <line>" of the last load.
  RString GetPreprocessError() const;
  /// The loaded text (zero-terminated).
  const char *GetText() const { return _text.GetLength() > 0 ? _text.Str() : ""; }
  /// The path that is current for include lookup and the crash dump.
  const Pathname &GetCurrentPath() const { return _currentPath; }

  /// Evaluates the text in a new top-level context whose local space is this object,
  /// with the crash guard on; returns the value of the last statement.
  GameValue Run(GameState &state);

  QIStream *OpenInclude(const char *name) override;
  void CloseInclude(QIStream *stream) override;

private:
  KvScriptStream *FindInIncludeFolders(const char *name);
};
