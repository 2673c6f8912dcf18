// The Markdown of the command reference: escaping, code spans and blocks, and the anchors
// of the headings that the links of the file must lead to.

#include "CommandRefMarkdown.hpp"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace CommandRef
{

// The texts of the tables hold a few HTML entities (&lt;, &gt;, &amp;, &quot;, &apos;):
// the reference writes the characters.
std::string Decoded(const char *text)
{
  static const struct
  {
    const char *entity;
    char character;
  } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (const char *c = text; *c;)
  {
    bool replaced = false;
    for (const auto &e : entities)
    {
      size_t length = strlen(e.entity);
      if (strncmp(c, e.entity, length) == 0)
      {
        out += e.character;
        c += length;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += *c++;
  }
  return out;
}

// Text of the tables as Markdown text: the characters Markdown would read as markup are
// escaped with a backslash, and line ends become blanks.
std::string Plain(const char *text)
{
  std::string out;
  for (char c : Decoded(text))
  {
    switch (c)
    {
    case '\r': break;
    case '\n': out += ' '; break;
    case '<': case '>': case '&': case '\\': case '`': case '*': case '_': case '[': case ']': case '|': case '#':
      out += '\\';
      out += c;
      break;
    default: out += c;
    }
  }
  return out;
}

// Text as a code span, fenced by more backticks than it holds in a row.
std::string Code(const std::string &text)
{
  int run = 0, longest = 0;
  std::string body;
  for (char c : text)
  {
    run = c == '`' ? run + 1 : 0;
    if (run > longest) longest = run;
    body += c == '\n' || c == '\r' ? ' ' : c;
  }
  std::string fence(longest + 1, '`');
  bool pad = body.empty() || body.front() == '`' || body.back() == '`';
  return pad ? fence + " " + body + " " + fence : fence + body + fence;
}
std::string Code(const char *text) { return Code(Decoded(text)); }

// Code as a Markdown code block: each line indented by four blanks.
std::string Indented(const char *code)
{
  std::string out;
  for (const char *line = code; *line;)
  {
    const char *end = strchr(line, '\n');
    size_t length = end ? size_t(end - line) : strlen(line);
    out += "    " + std::string(line, length) + "\n";
    line += length + (end ? 1 : 0);
  }
  return out;
}

// printf into a string of any length. The buffer grows until the text fits: a C run-time
// that cuts a text may return a negative count instead of the length it needed.
std::string Format(const char *format, ...)
{
  std::vector<char> buffer(4096);
  for (;;)
  {
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (length >= 0 && size_t(length) < buffer.size()) return std::string(buffer.data(), size_t(length));
    buffer.resize(length >= 0 ? size_t(length) + 1 : buffer.size() * 2);
  }
}

// GitHub's anchor of a heading's text: lower case; letters, digits, "-" and "_" kept,
// blanks made hyphens, everything else (backticks, "+", ":", ".") dropped.
std::string Slug(const std::string &text)
{
  std::string slug;
  for (char c : text)
  {
    if (isalnum((unsigned char)c) || c == '-' || c == '_') slug += char(tolower((unsigned char)c));
    else if (c == ' ') slug += '-';
  }
  return slug;
}

namespace
{
// The headings of a Markdown text (indented code left out): each heading's text without
// backticks leads to the anchor of its first occurrence; a repeated heading's anchor
// gets "-1", "-2" ... as GitHub gives it.
struct Anchors
{
  std::map<std::string, std::string> byHeading;
  std::set<std::string> all;
};
Anchors AnchorsOf(const std::string &text)
{
  Anchors anchors;
  std::map<std::string, int> seen;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string heading;
    for (char c : line.substr(hashes + 1))
      if (c != '`') heading += c;
    std::string anchor = Slug(line.substr(hashes + 1));
    int n = seen[anchor]++;
    if (n > 0) anchor += "-" + std::to_string(n);
    anchors.all.insert(anchor);
    anchors.byHeading.emplace(heading, anchor);
  }
  return anchors;
}
} // namespace

// A link to an entry or a section by its heading, made an anchor when the whole text is
// there (Resolve).
std::string LinkTo(const char *heading)
{
  bool section = heading[0] == '#';
  std::string text = section ? heading + 1 : heading;
  return "[" + (section ? text : Code(text)) + "](#\x01" + text + "\x02)";
}

// The text with the links of LinkTo made anchors; then every link to an anchor of the
// text must lead to a heading. False, with messages, when one does not.
bool Resolve(std::string &text)
{
  Anchors anchors = AnchorsOf(text);
  bool ok = true;
  for (size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at))
  {
    size_t end = text.find('\x02', at);
    std::string heading = text.substr(at + 1, end - at - 1);
    auto found = anchors.byHeading.find(heading);
    if (found == anchors.byHeading.end())
    {
      fprintf(stderr, "the index names \"%s\", which no heading has\n", heading.c_str());
      ok = false;
    }
    text.replace(at, end - at + 1, found == anchors.byHeading.end() ? Slug(heading) : found->second);
  }
  for (size_t at = text.find("](#"); at != std::string::npos; at = text.find("](#", at + 1))
  {
    size_t end = text.find(')', at);
    std::string anchor = text.substr(at + 3, end - at - 3);
    if (!anchors.all.count(anchor))
    {
      fprintf(stderr, "the link to #%s leads to no heading\n", anchor.c_str());
      ok = false;
    }
  }
  return ok;
}

} // namespace CommandRef
