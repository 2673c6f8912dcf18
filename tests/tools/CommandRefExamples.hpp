#pragma once
// How the command reference reads the examples and their stated results: what value an
// example gives (its last command's, or the variable its last statement assigns), what a
// stated result says, and the rows of the tables that belong to an example.

#include <cstring>
#include <string>

namespace CommandRef
{

// Whether the value of code is what its last statement's command gives.
bool EndsInCommand(const std::string &code);

// The variable that the last statement of code assigns to, or "".
std::string AssignedVariable(const std::string &code);

// Text with the blanks outside quoted strings left out.
std::string Compact(const std::string &text);

// What a stated example result says. It is the value's text as KvScript prints a result
// (strings in quotes, arrays in brackets; blanks outside strings do not count), optionally
// followed by a blank and a comment in parentheses: "12 (the faces of the level)". A
// comment that begins with "varies" marks a value that depends on the machine, the time
// or a peer: it is not compared. "nil" is any nil value (which KvScript prints as the name
// of its type, or as <null> for the empty value); "<null>" is the empty value itself. No
// result and "Nothing" state no value.
struct Stated
{
  bool compared = false;
  std::string value;
};
Stated StatedOf(const std::string &result);

// Whether an example of a command whose result has this type is expected to give a value.
bool GivesValue(const std::string &type);

// Whether a stated result says that the example gives nil ("nil" or "<null>"): such an
// example runs without giving a value that is not nil.
bool StatesNil(const std::string &result);

// The row of a table for an example; a row with an empty entry serves every entry.
template <class Table> auto *FindIn(const Table &table, const std::string &entry, const char *example)
{
  for (const auto &row : table)
    if ((!*row.entry || entry == row.entry) && strcmp(example, row.example) == 0) return &row;
  return static_cast<decltype(&table[0])>(nullptr);
}

} // namespace CommandRef
