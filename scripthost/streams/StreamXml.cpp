// Stream commands on XML tags: a test of a tag by name and the reading of one tag with
// its attributes.

#include "scripthost/streams/StreamLibrary.hpp"

#include "scripthost/streams/GdIOStream.hpp"

#include "El/Evaluator/EvalError.hpp"
#include "El/Evaluator/GameState.hpp"

#include <string>

namespace StreamHandlers
{

namespace
{

// The characters 1 to 33: the control characters, the blank and "!".
#define XML_BLANK "[\x01-!]"
const char Opening[] = "<" XML_BLANK "*";
const char ClosingEnd[] = XML_BLANK "*>";
// Attributes: each after white space, a name of two characters or more, "=" and a value
// in double quotes.
const char Attributes[] = "(" XML_BLANK "+[_a-zA-Z][-_a-zA-Z0-9:]+=\"[^\"]*\"" XML_BLANK "*)*";
const char SingleEnd[] = XML_BLANK "*/>";
const char OpenEnd[] = XML_BLANK "*>";
#undef XML_BLANK

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool Matches(GdIOStream &s, const RString &name, const char *end)
{
  std::string pattern = std::string(Opening) + name.Data() + end;
  return s.MatchPattern(pattern.c_str());
}

} // namespace

// 2 for a single tag of that name ("<name .../>"), 1 for an open tag, 0 for none; a name
// that begins with "/" tests for the closing tag (1 or 0). The name goes into the
// patterns as it stands.
GameValue TestXMLTag(GameState *, const GameValue &stream, const GameValue &name)
{
  GdIOStream *s = GetIOStream(stream);
  RString tag = name.GetString();
  if (!s || tag.IsEmpty()) return GameValue(0.0f);
  if (tag[0] == '/') return GameValue(Matches(*s, tag, ClosingEnd) ? 1.0f : 0.0f);
  if (Matches(*s, tag, (std::string(Attributes) + SingleEnd).c_str())) return GameValue(2.0f);
  if (Matches(*s, tag, (std::string(Attributes) + OpenEnd).c_str())) return GameValue(1.0f);
  return GameValue(0.0f);
}

// Reads the tag at the read position into [name, attribute, value, ...] and consumes it
// through its ">". A closing tag gives a name that begins with "/". Anything that is not
// a whole tag consumes nothing and sets the error "XMLTag was not tested".
GameValue GetXMLTag(GameState *state, const GameValue &stream)
{
  GdIOStream *s = GetIOStream(stream);
  auto fail = [state]() {
    state->SetEvalError(EvalForeign, "XMLTag was not tested");
    return GameValue();
  };
  if (!s) return fail();
  // Only the tag is consumed, whatever an earlier test examined beyond it.
  s->_tested = 0;
  if (s->Peek(0) != '<') return fail();
  int i = 1;
  while (IsWhiteSpace(s->Peek(i))) i++;
  GameArrayType items;
  std::string text;
  for (char c; (c = s->Peek(i)) != 0 && !IsWhiteSpace(c) && c != '>'; i++) text += c;
  items.Add(GameValue(text.c_str()));
  for (;;)
  {
    char c = s->Peek(i);
    if (c == 0 || c == '>') break;
    if (IsWhiteSpace(c) || c == '/')
    {
      i++;
      continue;
    }
    if (!IsLetter(c) && c != '_' && c != '-' && c != ':') return fail();
    text.clear();
    for (; (c = s->Peek(i)) != 0 && c != '='; i++) text += c;
    if (c == 0 || s->Peek(i + 1) != '"') return fail();
    items.Add(GameValue(text.c_str()));
    text.clear();
    for (i += 2; (c = s->Peek(i)) != 0 && c != '"'; i++) text += c;
    if (c == 0) return fail();
    items.Add(GameValue(text.c_str()));
    i++;
  }
  if (s->Peek(i) != '>') return fail();
  s->Take(0, nullptr);
  return GameValue(items);
}

} // namespace StreamHandlers
