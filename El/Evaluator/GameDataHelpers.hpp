#pragma once
// The helper values of the control-flow constructs: the first operator of a construct
// (if, while, for, switch, try, with) returns one, and the second (then, do, catch, the
// case labels) consumes it within the same statement.

#include "El/Evaluator/GameDataBasic.hpp"

class GameVarSpace;

/// The condition of if ... then.
class GameDataIf : public GameDataBool
{
public:
  explicit GameDataIf(bool value = false) : GameDataBool(value) {}

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GameDataIf(_value); }
  /// (compared by the truth value, as a truth value is)
  EqualityKind GetEqualityKey(std::string &key) const override
  {
    key = _value ? "1" : "0";
    return EqualityKeyOf(this, EqualityKind::Keyed);
  }
  const char *GetTypeName() const override { return "if"; }
};

/// The condition code of while ... do.
class GameDataWhile : public GameData
{
public:
  Ref<GameData> _code;

  GameDataWhile() {}
  explicit GameDataWhile(GameData *code) : _code(code) {}

  const GameType &GetType() const override;
  RString GetString() const override { return _code ? _code->GetString() : RString(); }
  GameData *Clone() const override { return new GameDataWhile(_code.GetRef()); }
  RString GetText() const override { return _code ? _code->GetText() : RString(); }
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "while"; }
  int Serialize(ParamArchive &ar) override;
};

/// The namespace of with ... do.
class GameDataWith : public GameData
{
public:
  Ref<GameDataNamespace> _namespace;

  GameDataWith() {}
  explicit GameDataWith(GameDataNamespace *ns);

  const GameType &GetType() const override;
  RString GetString() const override { return RString("namespace"); }
  GameData *Clone() const override { return new GameDataWith(_namespace.GetRef()); }
  RString GetText() const override { return RString("namespace"); }
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "with"; }
  int Serialize(ParamArchive &ar) override;
};

/// A for loop being built: a variable with from, to and step, or three code texts.
class GameDataForClass : public GameData
{
public:
  RString _varName;
  float _from = 0.0f;
  float _to = 0.0f;
  float _step = 1.0f;
  GameValue _initCode;
  GameValue _updateCode;
  GameValue _conditionCode;

  GameDataForClass() {}
  explicit GameDataForClass(const RString &varName) : _varName(varName) {}

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GameDataForClass(*this); }
  RString GetText() const override { return RString("ForType <invisible>"); }
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "ForType"; }
};

/// A switch block being run.
class GameDataSwitch : public GameData
{
public:
  enum MatchState
  {
    NoMatch = 0,   ///< no case label has matched yet
    Matched = 1,   ///< the last case label matched; the next ":" takes its block
    BlockChosen = 2, ///< later labels change nothing
  };

  int _state = NoMatch;
  GameValue _value;
  GameValue _code;
  GameValue _defaultCode;

  GameDataSwitch() {}
  explicit GameDataSwitch(const GameValue &value) : _value(value) {}

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GameDataSwitch(*this); }
  RString GetText() const override { return _value.GetText(); }
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "Switch <invisible>"; }
};

/// A try block: the scope it ran in (not owned), what was thrown and its code.
class GameDataException : public GameData
{
public:
  GameVarSpace *_scope = nullptr;
  GameValue _value;
  bool _thrown = false;
  GameValue _code;

  GameDataException() {}
  GameDataException(GameVarSpace *scope, const GameValue &code) : _scope(scope), _code(code) {}

  const GameType &GetType() const override;
  /// The thrown value is not copied.
  GameData *Clone() const override;
  RString GetText() const override { return RString("ExceptionType <invisible>"); }
  bool IsEqualTo(const GameData *other) const override { return false; }
  EqualityKind GetEqualityKey(std::string &) const override
  {
    return EqualityKeyOf(this, EqualityKind::EqualsNothing);
  }
  const char *GetTypeName() const override { return "GameExceptionHelpType"; }
};
