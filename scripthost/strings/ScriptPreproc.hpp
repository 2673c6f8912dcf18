#pragma once
// The preprocessor of "preprocFile": every file it opens, the main one and each
// #include, is the text that a control script returns for the name. The control script
// runs in the object's own variable space (its parent: the caller's local space), where
// _this holds the name, and may ask "preprocCurLevel" how many texts are open.

#include "El/Evaluator/GameVariables.hpp"
#include "El/QStream/QIStream.hpp"
#include "support/preproc/Preproc.hpp"

class GameState;

class ScriptPreproc : public Preproc, public GameVarSpace
{
  GameState *_state;       ///< runs the control script; not owned
  const GameValue *_code;  ///< the control script's text, read anew at every open; not owned
  int _level = 0;          ///< texts open now

public:
  /// An input stream over one text, which it holds while it lives.
  class StrStream : public QIStrStream
  {
    RString _text;

  public:
    explicit StrStream(const RString &text) : _text(text) { Init(_text.Data(), _text.GetLength()); }
  };

  ScriptPreproc(GameState *state, const GameValue *code);

  /// The text the control script returns for the name; null when it returns nil or
  /// nothing.
  QIStream *OpenInclude(const char *name) override;
  void CloseInclude(QIStream *stream) override;
  int GetLevel() const { return _level; }
};
