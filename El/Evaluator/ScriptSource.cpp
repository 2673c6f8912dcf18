/*
 * Turns offsets in a script's text into file, line and column. Construction indexes the line
 * starts, AddLine appends one origin per line in text order, and Locate pairs them by line index.
 * Without origins Locate fails.
 */
#include "El/Evaluator/ScriptSource.hpp"

#include <algorithm>

namespace
{
std::vector<int> LineStarts(const char *text)
{
  std::vector<int> starts{0};
  for (int i = 0; text[i]; i++)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}
} // namespace

// The scan reads the member, so _text must stay declared before _lineStarts.
ScriptSource::ScriptSource(const RString &file, const RString &text) : _text(text), _lineStarts(LineStarts(_text))
{
  _files.push_back(file);
  _origins.push_back({0, 0, 0});
}

ScriptSource::ScriptSource(const RString &text) : _text(text), _lineStarts(LineStarts(_text)) {}

void ScriptSource::AddLine(const RString &file, int line, int removed)
{
  if (_files.empty() || _files.back() != file) _files.push_back(file);
  _origins.push_back({int(_files.size()) - 1, line, removed});
}

bool ScriptSource::Locate(int offset, Place &place) const
{
  if (offset < 0 || offset > GetLength() || _origins.empty()) return false;
  // the last line that starts at or before offset
  int line = int(std::upper_bound(_lineStarts.begin(), _lineStarts.end(), offset) - _lineStarts.begin()) - 1;
  // With two lines told, line index 4 uses origin 1; if its line is 9, the place is 9 + 3 + 1 =
  // 13.
  int told = std::min(line, int(_origins.size()) - 1);
  const LineOrigin &origin = _origins[told];
  place.file = _files[origin.file];
  place.line = origin.line + (line - told) + 1;
  place.column = offset - _lineStarts[line] + 1 + (line == told ? origin.removed : 0);
  return true;
}

void ScriptSource::LineAndColumn(const char *text, int offset, int &line, int &column)
{
  line = 1;
  int start = 0;
  int i = 0;
  // A negative offset gives 1:1; one past the terminator gives the text's end.
  for (; i < offset && text[i]; i++)
  {
    if (text[i] == '\n')
    {
      line++;
      start = i + 1;
    }
  }
  column = i - start + 1;
}
