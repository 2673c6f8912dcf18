// The config text parser: statements of class bodies and array initialisers, read one
// byte at a time with the lexer's helpers and built straight into the entry tree.
//
//   class Name;                  a declaration only
//   class Name : Base { ... };   a class (the ";" is optional and may repeat)
//   delete Name;
//   enum [Name] { A, B = expr, C };        items go to the file's evaluator
//   __EXEC(statement);                     the evaluator runs the text
//   name[] = { 1, "text", @"expr", { nested }, };
//   name = value;   plain, "quoted", @"expression" or __EVAL(expression)
//
// A parse stops at the first error (result 3, 2 for a failed stream); members added
// before it stay. Warnings (a missing ";") and "Member already defined." do not stop it.

#include "El/ParamFile/ConfigLexer.hpp"
#include "El/ParamFile/ParamArray.hpp"
#include "El/ParamFile/ParamEntryIndex.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/QIStream.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/QStream/PreprocessorFunctions.hpp"
#include "El/QStream/QFBank.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Files.hpp"

#include <cstring>

using namespace ConfigLexer;

namespace
{

enum ParseResult
{
  ParseOk = 0,
  ParseReadError = 2,
  ParseSyntaxError = 3
};

/// A byte for a message; the end of the input shows as a space.
int Shown(int c) { return c >= 0 ? c : ' '; }

/// Skips white space and ";" after a closing brace or a statement and gives back the
/// first other byte.
void SkipSpaceAndSemicolons(QIStream &in)
{
  int c = in.Get();
  while (c >= 0 && (IsSpace(c) || c == ';')) c = in.Get();
  GiveBack(in, c);
}

class ConfigParser
{
  QIStream &_in;
  ParamFile *_root;
  ConfigText _word;
  ConfigText _value;

  Evaluator *GetEvaluator() const { return _root ? _root->GetEvaluator() : nullptr; }
  bool TooDeep(const ParamClass &cls, int depth);
  void AddMember(ParamClass &cls, ParamEntry *entry);
  /// The value text after the "__EVAL" rule.
  RString EvalRule(const char *text) const;
  /// Skips white space, takes an "@" (the result: an expression) and reads the value
  /// text into _value.
  bool ReadValueText(const char *terminators, bool &quoted);
  enum ValueClass
  {
    ClassText,
    ClassExpression,
    ClassInt,
    ClassFloat
  };
  struct Classified
  {
    ValueClass kind;
    RString text;
    int32_t i;
    float f;
  };
  /// What a value text stands for: "@" an expression, quoted a text, else (after the
  /// "__EVAL" rule) an int, a float or a text by the number rules.
  Classified Classify(const char *text, bool expression, bool quoted) const;
  ParamEntry *CreateValue(const char *name, const char *text, bool expression, bool quoted) const;
  IParamArrayValue *CreateItem(const char *text, bool expression, bool quoted) const;

  int ParseDelete(ParamClass &cls);
  int ParseClassStatement(ParamClass &cls, int depth);
  int ParseEnum(ParamClass &cls);
  int ParseExec(ParamClass &cls);
  int ParseArrayStatement(ParamClass &cls, const RString &name, int depth);
  int ParseValueStatement(ParamClass &cls, const RString &name);

public:
  ConfigParser(QIStream &in, ParamFile *root) : _in(in), _root(root) {}
  /// Statements up to the closing brace; at depth 0 (the root) up to the end of input.
  int ParseBody(ParamClass &cls, int depth);
  /// An array initialiser from "{" to "}".
  int ParseArray(ParamRawArray &array, int depth);
};

bool ConfigParser::TooDeep(const ParamClass &cls, int depth)
{
  if (depth < ConfigMaxNesting) return false;
  ReportError(_in, "%s: Classes and arrays nested deeper than %d levels", cls.GetContext().Data(), ConfigMaxNesting);
  return true;
}

void ConfigParser::AddMember(ParamClass &cls, ParamEntry *entry)
{
  if (cls.IndexOf(entry->GetName()) >= 0)
  {
    // the first definition stays
    ReportError(_in, "%s: Member already defined.", cls.GetContext(entry->GetName()).Data());
    if (ParamClass *member = entry->AsClass()) member->Unlink();
    ParamEntry::Dispose(entry);
    return;
  }
  if (strcmp(entry->GetName(), "access") == 0)
  {
    entry->SetContextClass(_root);
    cls.SetAccessMode(entry->GetInt());
  }
  cls.AddEntry(entry, true);
}

RString ConfigParser::EvalRule(const char *text) const
{
  if (strncmp(text, "__EVAL", 6) != 0) return RString(text);
  if (!_root) return RString();
  return _root->EvaluateString(text + 6);
}

bool ConfigParser::ReadValueText(const char *terminators, bool &quoted)
{
  int c = SkipSpace(_in);
  bool expression = c == '@';
  if (!expression) GiveBack(_in, c);
  ReadValue(_in, _value, terminators, &quoted);
  return expression;
}

ConfigParser::Classified ConfigParser::Classify(const char *text, bool expression, bool quoted) const
{
  Classified value{ClassExpression, RString(text), 0, 0.0f};
  if (expression) return value;
  value.kind = ClassText;
  if (quoted) return value;
  value.text = EvalRule(text);
  bool ok = false;
  value.i = ReadNumberInt(value.text, ok);
  if (ok)
  {
    value.kind = ClassInt;
    return value;
  }
  value.f = ReadNumberFloat(value.text, ok);
  if (ok) value.kind = ClassFloat;
  return value;
}

ParamEntry *ConfigParser::CreateValue(const char *name, const char *text, bool expression, bool quoted) const
{
  Classified value = Classify(text, expression, quoted);
  switch (value.kind)
  {
  case ClassExpression: return new ParamExpressionValue(name, value.text.Data());
  case ClassInt: return new ParamIntValue(name, value.i);
  case ClassFloat: return new ParamFloatValue(name, value.f);
  default: return new ParamTextValue(name, value.text.Data());
  }
}

IParamArrayValue *ConfigParser::CreateItem(const char *text, bool expression, bool quoted) const
{
  Classified value = Classify(text, expression, quoted);
  switch (value.kind)
  {
  case ClassExpression: return new ParamArrayExpressionItem(value.text.Data());
  case ClassInt: return new ParamArrayIntItem(value.i);
  case ClassFloat: return new ParamArrayFloatItem(value.f);
  default: return new ParamArrayTextItem(value.text.Data());
  }
}

int ConfigParser::ParseBody(ParamClass &cls, int depth)
{
  for (;;)
  {
    int c = SkipSpace(_in);
    if (_in.Fail())
    {
      ReportError(_in, "%s: File read error", cls.GetContext().Data());
      return ParseReadError;
    }
    if (c < 0)
    {
      if (depth == 0) return ParseOk;
      ReportError(_in, "%s: Missing '}'", cls.GetContext().Data());
      return ParseSyntaxError;
    }
    if (c == '#')
    {
      if (ReadDirective(_in)) continue;
      ReportError(_in, "%s: Wrong # directive", cls.GetContext().Data());
      return ParseSyntaxError;
    }
    if (c == '}')
    {
      SkipSpaceAndSemicolons(_in);
      cls.Compact();
      cls.InheritAccessMode();
      return ParseOk;
    }
    _in.UnGet();
    ReadWord(_in, _word);
    int result;
    if (strcmp(_word.Data(), "delete") == 0) result = ParseDelete(cls);
    else if (strcmp(_word.Data(), "class") == 0) result = ParseClassStatement(cls, depth);
    else if (strcmp(_word.Data(), "enum") == 0) result = ParseEnum(cls);
    else if (strcmp(_word.Data(), "__EXEC") == 0) result = ParseExec(cls);
    else
    {
      RString name(_word.Data());
      int next = _in.Get();
      if (next == '[') result = ParseArrayStatement(cls, name, depth);
      else
      {
        GiveBack(_in, next);
        result = ParseValueStatement(cls, name);
      }
    }
    if (result != ParseOk) return result;
  }
}

int ConfigParser::ParseDelete(ParamClass &cls)
{
  ReadWord(_in, _word);
  RString name(_word.Data());
  int c = SkipSpace(_in);
  if (c != ';')
  {
    ReportError(_in, "%s: '%c' encountered instead of ';'", cls.GetContext().Data(), Shown(c));
    return ParseSyntaxError;
  }
  auto *entry = new ParamClassDelete(name);
  entry->SetParent(&cls);
  AddMember(cls, entry);
  return ParseOk;
}

int ConfigParser::ParseClassStatement(ParamClass &cls, int depth)
{
  ReadWord(_in, _word);
  RString name(_word.Data());
  int c = SkipSpace(_in);
  if (c == ';')
  {
    auto *entry = new ParamClassDecl(name);
    entry->SetParent(&cls);
    AddMember(cls, entry);
    return ParseOk;
  }
  // the enclosing link comes first, so that lookups inside the body reach outward
  auto *member = new ParamClass(name);
  member->SetParent(&cls);
  auto discard = [member]() {
    member->Unlink();
    ParamEntry::Dispose(member);
  };
  if (c == ':')
  {
    ReadWord(_in, _word);
    // looked up from the enclosing class: members defined later are not visible
    ParamEntryRef base = cls.Lookup(_word.Data(), true, true, ParamEntryAllVisible::Instance());
    if (!base)
    {
      ReportError(_in, "%s: Undefined base class '%s'", cls.GetContext(name).Data(), _word.Data());
      discard();
      return ParseSyntaxError;
    }
    if (!base->IsClass() || !base->AsClass())
    {
      ReportError(_in, "%s: '%s' is not class", cls.GetContext(name).Data(), _word.Data());
      discard();
      return ParseSyntaxError;
    }
    member->SetBase(base->AsClass());
    c = SkipSpace(_in);
  }
  if (c != '{')
  {
    ReportError(_in, "%s: '%c' encountered instead of '{'", cls.GetContext().Data(), Shown(c));
    discard();
    return ParseSyntaxError;
  }
  if (TooDeep(cls, depth + 1))
  {
    discard();
    return ParseSyntaxError;
  }
  int result = ParseBody(*member, depth + 1);
  if (result != ParseOk)
  {
    discard();
    return result;
  }
  AddMember(cls, member);
  return ParseOk;
}

int ConfigParser::ParseEnum(ParamClass &cls)
{
  ReadWord(_in, _word); // the enum's own name means nothing
  int c = SkipSpace(_in);
  if (c != '{')
  {
    ReportError(_in, "%s: '%c' encountered instead of '{'", cls.GetContext().Data(), Shown(c));
    return ParseSyntaxError;
  }
  Evaluator *evaluator = GetEvaluator();
  int counter = 0;
  do
  {
    ReadWord(_in, _word);
    RString item(_word.Data());
    c = SkipSpace(_in);
    if (c == '=')
    {
      GiveBack(_in, SkipSpace(_in));
      ReadValue(_in, _value, ",}");
      c = _in.Get();
      counter = evaluator ? ParamRoundToInt(evaluator->EvaluateConstant(_value.Data())) : 0;
    }
    if (evaluator) evaluator->SetVariable(item, float(counter), true, true);
    counter++;
  } while (c == ',');
  if (c != '}')
  {
    ReportError(_in, "%s: '%c' encountered instead of '}'", cls.GetContext().Data(), Shown(c));
    return ParseSyntaxError;
  }
  SkipSpaceAndSemicolons(_in);
  return ParseOk;
}

int ConfigParser::ParseExec(ParamClass &cls)
{
  int c = SkipSpace(_in);
  if (c != '(')
  {
    ReportError(_in, "%s: '%c' encountered instead of '('", cls.GetContext().Data(), Shown(c));
    return ParseSyntaxError;
  }
  ReadValue(_in, _value, ")");
  c = _in.Get();
  if (c != ')')
  {
    ReportError(_in, "%s: '%c' encountered instead of ')'", cls.GetContext().Data(), Shown(c));
    return ParseSyntaxError;
  }
  if (Evaluator *evaluator = GetEvaluator()) evaluator->Execute(_value.Data());
  SkipSpaceAndSemicolons(_in);
  return ParseOk;
}

int ConfigParser::ParseArrayStatement(ParamClass &cls, const RString &name, int depth)
{
  int c = SkipSpace(_in);
  if (c != ']')
  {
    ReportError(_in, "Config: %s: '%c' encountered instead of ']'", cls.GetContext(name).Data(), Shown(c));
    return ParseSyntaxError;
  }
  c = SkipSpace(_in);
  if (c != '=')
  {
    ReportError(_in, "Config: %s: '%c' encountered instead of '='", cls.GetContext(name).Data(), Shown(c));
    return ParseSyntaxError;
  }
  auto *array = new ParamArray(name);
  int result = TooDeep(cls, depth + 1) ? ParseSyntaxError : ParseArray(*array, depth + 1);
  if (result == ParseOk)
  {
    c = SkipSpace(_in);
    if (c != ';')
    {
      ReportError(_in, "%s: '%c' encountered instead of ';'", cls.GetContext(name).Data(), Shown(c));
      result = ParseSyntaxError;
    }
  }
  if (result != ParseOk)
  {
    delete array;
    return result;
  }
  AddMember(cls, array);
  return ParseOk;
}

// The report of an integer that a 32-bit entry cannot keep, which is refused rather
// than kept saturated (decimal) or cut to its last eight digits (hexadecimal).
RString IntegerRangeText(const char *value)
{
  return RString::Format("the integer %.40s%s does not fit in 32 bits (an integer is -2147483648 to 2147483647, "
                         "or 0x and at most 8 hexadecimal digits; in quotes it stays a text)",
                         value, strlen(value) > 40 ? "..." : "");
}

int ConfigParser::ParseValueStatement(ParamClass &cls, const RString &name)
{
  int c = SkipSpace(_in);
  if (c != '=')
  {
    GiveBack(_in, c);
    ReadValue(_in, _value, "\n");
    ErrorMessage("Error context %s", _value.Data());
    ReportError(_in, "'%s': '%c' encountered instead of '='", cls.GetContext(name).Data(), Shown(c));
    return ParseSyntaxError;
  }
  bool quoted = false;
  bool expression = ReadValueText(";}\n\r", quoted);
  c = _in.Get();
  if (c == '}')
  {
    _in.UnGet();
    ReportMissing(_in, "'%s': Missing ';' prior '}'", cls.GetContext(name).Data());
  }
  else if (c == '\n' || c == '\r') ReportMissing(_in, "'%s': Missing ';' at the end of line", cls.GetContext(name).Data());
  else if (c != ';')
  {
    if (!quoted)
    {
      ReportError(_in, "'%s': '%c' encountered instead of ';'", cls.GetContext(name).Data(), Shown(c));
      return ParseSyntaxError;
    }
    GiveBack(_in, c);
    ReportMissing(_in, "'%s': Missing ';' at the end of line", cls.GetContext(name).Data());
  }
  if (!expression && !quoted && IntegerPastRange(_value.Data()))
  {
    ReportError(_in, "'%s': %s", cls.GetContext(name).Data(), IntegerRangeText(_value.Data()).Data());
    return ParseSyntaxError;
  }
  AddMember(cls, CreateValue(name, _value.Data(), expression, quoted));
  return ParseOk;
}

int ConfigParser::ParseArray(ParamRawArray &array, int depth)
{
  int c = SkipSpace(_in);
  if (c != '{')
  {
    ReportError(_in, "Config: '%c' encountered instead of '{'", Shown(c));
    return ParseSyntaxError;
  }
  for (;;)
  {
    c = SkipSpace(_in);
    GiveBack(_in, c);
    if (c == '{')
    {
      if (depth + 1 >= ConfigMaxNesting)
      {
        ReportError(_in, "Config: Classes and arrays nested deeper than %d levels", ConfigMaxNesting);
        return ParseSyntaxError;
      }
      Ref<IParamArrayValue> nested(new ParamArrayValueArray);
      int result = ParseArray(static_cast<ParamArrayValueArray &>(*nested), depth + 1);
      if (result != ParseOk) return result;
      array.AddItem(nested.GetRef());
      c = _in.Get();
    }
    else if (c == '#')
    {
      _in.Get();
      if (!ReadDirective(_in))
      {
        ReportError(_in, "Config: Wrong # directive");
        return ParseSyntaxError;
      }
      continue;
    }
    else
    {
      bool quoted = false;
      bool expression = ReadValueText(",;}", quoted);
      c = _in.Get();
      if (!expression && !quoted && IntegerPastRange(_value.Data()))
      {
        ReportError(_in, "Config: %s", IntegerRangeText(_value.Data()).Data());
        return ParseSyntaxError;
      }
      // "{}" is empty and a trailing "," adds nothing, while "{,}" holds one empty text
      if (c == ',' || c == ';' || quoted || !_value.IsEmpty()) array.AddItem(CreateItem(_value.Data(), expression, quoted));
    }
    if (IsSpace(c)) c = SkipSpace(_in);
    if (c < 0)
    {
      ReportError(_in, "EOF encountered.");
      return ParseSyntaxError;
    }
    if (c == ',' || c == ';') continue;
    if (c == '}')
    {
      GiveBack(_in, SkipSpace(_in));
      array.CompactItems();
      return ParseOk;
    }
    ReportError(_in, "Config: '%c' encountered instead of ','", c);
    return ParseSyntaxError;
  }
}

} // namespace

int ParamClass::Parse(QIStream &in, ParamFile *root)
{
  ConfigParser parser(in, root);
  return parser.ParseBody(*this, root == this ? 0 : 1);
}

int ParamRawArray::Parse(QIStream &in, ParamFile *root)
{
  ConfigParser parser(in, root);
  return parser.ParseArray(*this, 1);
}

// ---- the file ----------------------------------------------------------------------

int ParamFile::Parse(const char *name, IParamClassSource *source, void *evalArgA, void *evalArgB)
{
  RStringB fileName(name ? name : "");
  SetName(fileName);
  // a missing file is an empty configuration
  if (!FileExist(fileName)) return 0;
  QOStrStream text;
  // a file that exists but cannot be read whole is an error (reported by the reader),
  // never an empty configuration
  if (!GPreprocessorFunctions->ReadFile(text, fileName, this)) return ParseSyntaxError;
  QIPreprocessedStream in(new QIStrStream(text));
  // Messages name the file being parsed until a line directive names another.
  in.SetSourceLocation(RString(fileName), 1);
  int result = ParseStream(in, source, evalArgA, evalArgB);
  SetName(fileName);
  if (in.GetError() != LSNoError) return in.GetError();
  return result;
}

int ParamFile::ParseStream(QIStream &in, IParamClassSource *source, void *evalArgA, void *evalArgB)
{
  Ref<IParamClassSource> given(source);
  // Clearing takes the name too; the file keeps it for the parse, so that messages and
  // context paths name the file.
  RStringB fileName = GetName();
  Clear();
  SetName(fileName);
  SetEvaluator(CurrentEvaluatorFunctions->CreateEvaluator(evalArgA, evalArgB, true));
  if (Evaluator *evaluator = GetEvaluator()) evaluator->BeginContext();
  int result = ConfigParser(in, this).ParseBody(*this, 0);
  if (Evaluator *evaluator = GetEvaluator()) evaluator->EndContext();
  SetContextClass(this);
  if (given)
  {
    if (given->CanUnload())
    {
      LogMessage("Strange - source %s of .cpp file can unload", given->GetDebugName().Data());
      given = new ParamClassOwnerIndirectNoUnload(given.GetRef());
    }
    SetSourceAndRegister(given.GetRef());
  }
  if (in.Fail()) return ParseReadError;
  if (!in.Eof())
  {
    UserErrorMessage("Config %s: some input after EndOfFile.", GetName().Data());
    return ParseSyntaxError;
  }
  return result;
}

namespace
{

// The parser's nesting rule for what the writer writes: the root's members are at depth
// 1, each class and array one deeper than what holds it, and depth ConfigMaxNesting is
// refused. Stops at the limit, so it recurses no deeper than the parser would.
bool ItemTooDeep(const IParamArrayValue &item, int depth)
{
  if (!item.IsArray()) return false;
  if (depth >= ConfigMaxNesting) return true;
  for (int i = 0; i < item.GetItemCount(); i++)
    if (ItemTooDeep(*item.GetItem(i), depth + 1)) return true;
  return false;
}

bool MembersTooDeep(const ParamClass &cls, int depth)
{
  for (int i = 0; i < cls.GetEntryCount(); i++)
  {
    ParamEntryRef entry = cls.GetEntry(i);
    if (ParamClass *member = entry->GetClassInterface())
    {
      if (depth + 1 >= ConfigMaxNesting || MembersTooDeep(*member, depth + 1)) return true;
    }
    else if (entry->IsArray())
    {
      if (depth + 1 >= ConfigMaxNesting) return true;
      for (int k = 0; k < entry->Size(); k++)
        if (ItemTooDeep((*entry)[k], depth + 2)) return true;
    }
  }
  return false;
}

} // namespace

int ParamFile::Save(const char *name, RString *why) const
{
  RString problem;
  int error = LSNoError;
  // What the parser would refuse is not written, and the old file stays.
  if (MembersTooDeep(*this, 0))
  {
    problem = RString::Format("classes and arrays nested deeper than %d levels cannot be read back", ConfigMaxNesting);
    error = LSStructure;
  }
  else
  {
    QOFStream out(name);
    if (out.IsFailed()) problem = WriteProblem(name);
    else
    {
      SaveText(out, 0, "\r\n");
      // (the stream keeps only its own code of what went wrong)
      if (!out.Close())
        problem = FileProblem(out.GetError() == LSDiskFull       ? uint32_t(Platform::ErrorDiskFull)
                              : out.GetError() == LSAccessDenied ? uint32_t(Platform::ErrorAccessDenied)
                                                                 : 0u,
                              true);
    }
    error = out.GetError();
  }
  if (error == LSNoError) return LSNoError;
  if (why) *why = problem;
  else ErrorMessage("Config %s: %s; not saved", name, problem.Data());
  return error;
}

void ParamFile::Clear()
{
  ParamClass::Unlink();
  for (int i = 0; i < _entries.Size(); i++) Dispose(_entries[i]);
  _entries.Clear();
  delete _index;
  _index = nullptr;
  SetName(RStringB());
  SetEvaluator(nullptr);
  ParamClass::RemoveFromUnloadList();
  _source.Free();
}

void ParamFile::SetSourceAndRegister(IParamClassSource *source)
{
  if (IMemoryFreeOnDemand::IsInList()) IMemoryFreeOnDemand::Unlink();
  if (source && source->CanUnload()) RegisterFreeOnDemand(this);
  SetOwner(source, true);
}

size_t ParamFile::FreeOneItem()
{
  ParamClass *cls = _unloadList.First();
  if (!cls) return 0;
  ParamClass *parent = cls->GetParentClass();
  int position = -1;
  if (parent)
  {
    for (int i = 0; i < parent->_entries.Size(); i++)
    {
      if (parent->_entries[i] == cls)
      {
        position = i;
        break;
      }
    }
  }
  if (position < 0)
  {
    Fail("Class not found");
    cls->ReleaseUnusedClasses();
    return 1;
  }
  int before = _unloadCount;
  parent->UnloadEntry(position);
  int left = before - _unloadCount;
  return left > 0 ? size_t(200) * size_t(left) : 1;
}
