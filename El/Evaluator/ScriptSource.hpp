#pragma once
// Where the text of a script came from, so that an error can name its file, line and
// column the way compilers do ("t.zqkvs:2:6").
//
// A source holds the whole text as it is evaluated and, for each of its lines, the file
// and the line there that it came from: a preprocessed script joins the lines of its
// included files, and the preprocessor drops the blanks that begin a line, which the
// column puts back. Code blocks written in the script carry their source and the
// offset of their first character (GameDataCode), so an error inside a block that
// call, if or a loop runs is placed in the file as well.

#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

#include <vector>

class ScriptSource : public RefCount
{
public:
  /// The text of one file, line for line. The source holds the text's block, shared
  /// with whoever else holds it (a plain text is copied).
  ScriptSource(const RString &file, const RString &text);
  /// A text whose lines come from files as AddLine tells, line by line in order; lines
  /// not told of count on from the last one told.
  explicit ScriptSource(const RString &text);
  ScriptSource(const ScriptSource &) = delete;
  ScriptSource &operator=(const ScriptSource &) = delete;

  /// The next line of the text is line `line` (0 the first) of file, of which the first
  /// `removed` characters are not in the text.
  void AddLine(const RString &file, int line, int removed);

  /// A place in a file: line and column count from 1.
  struct Place
  {
    RString file;
    int line = 0;
    int column = 0;
  };
  /// The place of the character at offset (the end of the text included); false for an
  /// offset outside the text.
  bool Locate(int offset, Place &place) const;

  const char *GetText() const { return _text; }
  const RString &GetRString() const { return _text; }
  int GetLength() const { return _text.GetLength(); }

  /// Line and column (from 1) of the character at offset of text, counted in the text
  /// itself; the offset is kept within the text.
  static void LineAndColumn(const char *text, int offset, int &line, int &column);

private:
  struct LineOrigin
  {
    int file;    ///< index into _files
    int line;    ///< 0 the first
    int removed; ///< characters of the file's line missing from the text's
  };
  RString _text;
  std::vector<int> _lineStarts; ///< offset of each line of the text
  std::vector<RString> _files;
  std::vector<LineOrigin> _origins; ///< one for each line told of
};
