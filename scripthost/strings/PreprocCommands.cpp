// The command group "PreprocCmd": "preprocFile" runs the preprocessor on the texts a
// control script supplies, "preprocError" describes its last failure, "preprocCurLevel"
// tells a control script how deep it is, and "readTextFile" reads a whole file.

#include "scripthost/strings/PreprocLibrary.hpp"

#include "scripthost/strings/ScriptPreproc.hpp"
#include "scripthost/strings/TextFile.hpp"

#include "El/Evaluator/GameDataBasic.hpp"
#include "El/Evaluator/GameState.hpp"
#include "El/QStream/QOStream.hpp"

namespace
{
// The last failure of "preprocFile" in this program; a success leaves it as it is.
struct LastPreprocError
{
  // Zeros and empty strings stand until the first failure, so preprocError then gives [0,0,"",""],
  // with an empty message and not "No error".
  int code = 0;
  int line = 0;
  RString file;
  RString message;
};

// The static local is built on the first call and then shared by all scripts; PreprocFile writes
// it and PreprocError reads it.
LastPreprocError &LastError()
{
  static LastPreprocError last;
  return last;
}

static_assert(PreprocMaxNesting == 256, "the message of PreprocNestingTooDeep names the limit");

// The code is the index into the table, so the order of the texts must follow the preprocessor's
// error codes: 1 gives "Unable to read specified file", 19 the last text, and 20 or -1 the
// fallback.
const char *ErrorMessageOf(int code)
{
  static const char *const messages[] = {
    "No error",
    "Unable to read specified file",
    "#include syntax error ",
    "Include - max recursions reached",
    "#define syntax error",
    "#define syntax parameters error",
    "Unexcepted exit",
    "Invalid preprocessor command",
    "Unexcepted end of file",
    "Too many parameters",
    "Too few parameters",
    "Symbol is not excepted",
    "Missing EndIF",
    "Conditional blocks and macro calls nested deeper than 256",
    "Preprocessed text too large",
    "Too many macro expansions",
    "Too many tokens",
    "Too many argument lookups",
    "Too much included text",
    "Too many included files",
  };
  if (code < 0 || code >= int(sizeof(messages) / sizeof(messages[0])))
    return "Error has no description (undetermined error)";
  return messages[code];
}
} // namespace

// The caller's local variables become the parent space. Only the address of the code is kept, so
// the value must outlive this object.
ScriptPreproc::ScriptPreproc(GameState *state, const GameValue *code)
  : GameVarSpace(state->GetLocalVariables(), false), _state(state), _code(code)
{
}

QIStream *ScriptPreproc::OpenInclude(const char *name)
{
  // An enclosing _this receives the name; else it is made here.
  Set("_this", GameValue(name), false);
  // Makes this object the local variable space while the control code runs, which is how
  // PreprocCurLevel finds it. Both ways out below must end the context.
  _state->BeginContext(this);
  GameValue text = _state->EvaluateCode(*_code);
  if (text.IsNil())
  {
    _state->EndContext();
    return nullptr;
  }
  // Raised only after the code has run and given a text: the main name is evaluated at level 0, an
  // include in it at 1. A nil result leaves the level alone, as no stream is opened that
  // CloseInclude could count down.
  _level++;
  _state->EndContext();
  return new StrStream(text.GetString());
}

void ScriptPreproc::CloseInclude(QIStream *stream)
{
  // Pairs with the increment in OpenInclude, so includes that follow one another in the same file
  // see the same level. The stream made there is owned here and freed.
  _level--;
  delete stream;
}

namespace PreprocHandlers
{

GameValue PreprocFile(GameState *state, const GameValue &name, const GameValue &code)
{
  ScriptPreproc preproc(state, &code);
  QOStrStream output;
  if (preproc.ProcessFile(output, name.GetString()))
  {
    // The text is read back as a C string, so it needs this closing zero.
    output.Put(0);
    return GameValue(RString(output.Str()));
  }
  LastPreprocError &last = LastError();
  last.code = preproc.GetError();
  last.line = preproc.GetLine();
  last.file = preproc.GetFileName();
  last.message = ErrorMessageOf(last.code);
  return GameValue();
}

GameValue ReadTextFile(GameState *, const GameValue &name)
{
  RString text;
  // The "::" picks the global function; without it the name would find this handler first.
  if (!::ReadTextFile(name.GetString(), text)) return GameValue();
  return GameValue(text);
}

GameValue PreprocError(GameState *)
{
  const LastPreprocError &last = LastError();
  GameValue result(new GameDataArray);
  GameArrayType &items = result.GetData()->GetArrayWritable();
  items.Realloc(4);
  items.Add(GameValue(float(last.code)));
  items.Add(GameValue(float(last.line)));
  items.Add(GameValue(last.file));
  items.Add(GameValue(last.message));
  return result;
}

GameValue PreprocCurLevel(GameState *state)
{
  // Looks at the current local space alone, not at its parents.
  const ScriptPreproc *preproc = dynamic_cast<const ScriptPreproc *>(state->GetLocalVariables());
  if (!preproc)
  {
    state->SetEvalError(EvalForeign, "Function 'preprocCurLevel' is useful only inside control script");
    return GameValue();
  }
  return GameValue(float(preproc->GetLevel()));
}

} // namespace PreprocHandlers
