#pragma once
// What the result dialog reads of a result-action line of the setup script: whether the
// action is ticked by default ("+" at position 2) and the caption of its check box (the
// text after the first "|" at position 6 or later).

#include "setup/WideText.hpp"

/// False when the line gets no visible box (6 characters or fewer, or no such "|").
bool ReadResultActionCaption(const WString &line, WString &caption, bool &ticked);

/// A result action as the result step reads it.
struct ResultAction
{
  char16_t kind = 0;   ///< 'E', 'O' or 'W' (upper case); 0 for any other
  char16_t folder = 0; ///< 'D', 'S', 'A' (upper case) or 0 for no folder
  WString name;        ///< from position 6 up to the first "|" at 6 or later
};
ResultAction ParseResultAction(const WString &line);

/// The command of an "E" action: with a blank in the name, the program is the name up
/// to it and the command line is the quoted folder + program, a blank and the rest;
/// without one the command line is empty.
void ProgramCommand(const WString &folder, const WString &name, WString &program, WString &commandLine);

/// Where "%L" in a file name points: the name with the language suffix when that file
/// exists, else without "%L" when that one exists, else the first form.
template <class Exists>
WString LocalizedFileName(const WString &file, const WString &suffix, Exists exists)
{
  if (file.find(u"%L") == WString::npos) return file;
  WString withSuffix = ReplaceAll(file, u"%L", suffix);
  if (exists(withSuffix)) return withSuffix;
  WString without = ReplaceAll(file, u"%L", u"");
  return exists(without) ? without : withSuffix;
}
