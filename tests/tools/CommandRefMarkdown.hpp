#pragma once
// The Markdown of the command reference: the tables' texts as Markdown text and code,
// code blocks, printf into a string, and the links of the file, made anchors and checked
// to lead to a heading.

#include <string>

namespace CommandRef
{

// The texts of the tables with their HTML entities (&lt;, &gt;, &amp;, &quot;, &apos;)
// written as the characters.
std::string Decoded(const char *text);

// Text of the tables as Markdown text (markup characters escaped, line ends as blanks).
std::string Plain(const char *text);

// Text as a code span; the form that takes a table's text decodes it first.
std::string Code(const std::string &text);
std::string Code(const char *text);

// Code as a Markdown code block: each line indented by four blanks.
std::string Indented(const char *code);

// printf into a string of any length.
std::string Format(const char *format, ...);

// GitHub's anchor of a heading's text.
std::string Slug(const std::string &text);

// A link to an entry or a section ("#" in front) by its heading, made an anchor by Resolve.
std::string LinkTo(const char *heading);

// The text with the links of LinkTo made anchors; false, with messages on the error
// output, when a link of the text leads to no heading.
bool Resolve(std::string &text);

} // namespace CommandRef
