#pragma once
// Registration records: every script type is made known by one static GameTypeType and
// every command overload by one record in a static array of its library. A GameState
// copies the records into its registries; copies share the handler object. The texts of
// a record (its name and documentation) are constant texts that the record points to:
// they must outlive every registry the record is copied into (string literals do).

#include "El/Evaluator/GameValue.hpp"
#include "support/text/StringBank.hpp"

#include <span>

class GameState;
class ParamArchive;

typedef GameValue (*NularFunction)(GameState *state);
typedef GameValue (*UnaryFunction)(GameState *state, const GameValue &arg);
typedef GameValue (*BinaryFunction)(GameState *state, const GameValue &left, const GameValue &right);
/// Makes a new value of a type (count 0), to be loaded from the archive when one is given.
typedef GameData *(*CreateGameDataFunction)(ParamArchive *ar);

/// The type-definition record. A type is its record: types compare by the record's
/// address, so each record is one static object that lives from start-up to exit.
class GameTypeType
{
public:
  RStringB _name; ///< SCALAR, BOOL, ARRAY ..., interned
  CreateGameDataFunction _createFunction;
  // Constant texts, as those of the command records.
  const char *_typeName; ///< shown in messages; "@KEY" is localised through KEY
  const char *_readableName;
  const char *_description;
  const char *_category;

  GameTypeType(const char *name, CreateGameDataFunction createFunction, const char *typeName,
               const char *readableName, const char *description, const char *category);
  ~GameTypeType();
  GameTypeType(const GameTypeType &) = delete;
  GameTypeType &operator=(const GameTypeType &) = delete;

  /// The display name: _typeName, localised when it begins with "@".
  RString GetDisplayName() const;
};

// Handler objects: the function with the result and operand types it was declared with.
// Call checks nothing: the interpreter has chosen the overload by the operand types.

class NularOperator : public RefCount
{
public:
  NularFunction _function;
  GameType _retType;

  NularOperator(NularFunction function, const GameType &retType) : _function(function), _retType(retType) {}
  GameValue Call(GameState *state) const { return _function(state); }
};

class UnaryOperator : public RefCount
{
public:
  UnaryFunction _function;
  GameType _retType;
  GameType _argType;

  UnaryOperator(UnaryFunction function, const GameType &retType, const GameType &argType)
    : _function(function), _retType(retType), _argType(argType)
  {
  }
  GameValue Call(GameState *state, const GameValue &arg) const { return _function(state, arg); }
};

class BinaryOperator : public RefCount
{
public:
  BinaryFunction _function;
  GameType _retType;
  GameType _leftType;
  GameType _rightType;

  BinaryOperator(BinaryFunction function, const GameType &retType, const GameType &leftType,
                 const GameType &rightType)
    : _function(function), _retType(retType), _leftType(leftType), _rightType(rightType)
  {
  }
  GameValue Call(GameState *state, const GameValue &left, const GameValue &right) const
  {
    return _function(state, left, right);
  }
};

/// The documentation of a command record and the category it is listed under.
struct CommandRecordTexts
{
  const char *_description = "";
  const char *_example = "";
  const char *_exampleResult = "";
  const char *_since = "";
  const char *_changed = "";
  const char *_category = "";
};

class BinaryOperatorRecord : public CommandRecordTexts
{
public:
  const char *_name = ""; ///< as registered ("setVariable")
  /// The registries' key ("setvariable"), interned: empty in a library's table, set in
  /// the copy a registry keeps.
  RString _lowerName;
  int _priority = 0;
  Ref<BinaryOperator> _operator;
  const char *_leftArgName = "";
  const char *_rightArgName = "";

  BinaryOperatorRecord(const GameType &retType, const char *name, int priority, BinaryFunction function,
                       const GameType &leftType, const GameType &rightType, const char *leftArgName,
                       const char *rightArgName, const char *description, const char *example,
                       const char *exampleResult, const char *since, const char *changed, const char *category);
  /// An empty record (registry slots and the not-found entry).
  BinaryOperatorRecord() = default;
  BinaryOperatorRecord(const BinaryOperatorRecord &src) = default;
  BinaryOperatorRecord &operator=(const BinaryOperatorRecord &src) = default;
};

class UnaryFunctionRecord : public CommandRecordTexts
{
public:
  const char *_name = "";
  RString _lowerName; ///< as in BinaryOperatorRecord
  Ref<UnaryOperator> _operator;
  const char *_argName = ""; ///< the argument stands to the right of the name

  UnaryFunctionRecord(const GameType &retType, const char *name, UnaryFunction function, const GameType &argType,
                      const char *argName, const char *description, const char *example,
                      const char *exampleResult, const char *since, const char *changed, const char *category);
  /// An empty record (registry slots and the not-found entry).
  UnaryFunctionRecord() = default;
  UnaryFunctionRecord(const UnaryFunctionRecord &src) = default;
  UnaryFunctionRecord &operator=(const UnaryFunctionRecord &src) = default;
};

class NularOperatorRecord : public CommandRecordTexts
{
public:
  const char *_name = "";
  RString _lowerName; ///< as in BinaryOperatorRecord
  Ref<NularOperator> _operator;

  NularOperatorRecord(const GameType &retType, const char *name, NularFunction function, const char *description,
                      const char *example, const char *exampleResult, const char *since, const char *changed,
                      const char *category);
  /// An empty record (registry slots and the not-found entry).
  NularOperatorRecord() = default;
  NularOperatorRecord(const NularOperatorRecord &src) = default;
  NularOperatorRecord &operator=(const NularOperatorRecord &src) = default;
};

/// Builds the records of one command library: every record carries the library's
/// category, and a binary operator binds with the library's priority unless the record
/// gives one of its own. A library keeps one constant builder and its tables of records.
class CommandRecordBuilder
{
public:
  const char *_category;
  int _priority;

  constexpr explicit CommandRecordBuilder(const char *category, int priority = 4)
    : _category(category), _priority(priority)
  {
  }

  /// A binary operator with a priority of its own.
  BinaryOperatorRecord Binary(const GameType &ret, const char *name, int priority, BinaryFunction function,
                              const GameType &left, const GameType &right, const char *leftName,
                              const char *rightName, const char *description, const char *example = "",
                              const char *exampleResult = "", const char *since = "") const;
  /// A binary operator with the library's priority.
  BinaryOperatorRecord Binary(const GameType &ret, const char *name, BinaryFunction function, const GameType &left,
                              const GameType &right, const char *leftName, const char *rightName,
                              const char *description, const char *example = "", const char *exampleResult = "",
                              const char *since = "") const;
  UnaryFunctionRecord Unary(const GameType &ret, const char *name, UnaryFunction function, const GameType &arg,
                            const char *argName, const char *description, const char *example = "",
                            const char *exampleResult = "", const char *since = "") const;
  NularOperatorRecord Nular(const GameType &ret, const char *name, NularFunction function,
                            const char *description, const char *example = "", const char *exampleResult = "",
                            const char *since = "") const;
};

/// What a type error adds where a command wants a value of one type and is given one of
/// another that scripts often mistake for it: "String given where IOStream is expected
/// (a file's name: ...)". The types are single registered types.
struct OperandHint
{
  const GameTypeType *expected;
  const GameTypeType *given;
  const char *text; ///< what the command wants and how to get it
};

/// A command library as a program registers it: its name (in lists of libraries), the
/// builder of its records (the category and the priority they take unless they give
/// their own), its types and its three tables, each in registration order. A library is
/// one constant value beside its tables; GameState::RegisterLibrary adds the types first,
/// then the binary, unary and nullary records, and its operand hints.
struct CommandLibrary
{
  const char *name;
  CommandRecordBuilder records;
  std::span<const GameTypeType *const> types = {};
  std::span<const BinaryOperatorRecord> binary = {};
  std::span<const UnaryFunctionRecord> unary = {};
  std::span<const NularOperatorRecord> nular = {};
  std::span<const OperandHint> hints = {};
};

// --- Operand adapters ---------------------------------------------------------------
// A handler that works on what an operand holds (the level behind a model value, say)
// leaves the unpacking to an adapter, which stands in the record in its place.
// Unpack(state, value) returns a pointer to the object, or null after reporting why
// there is none; then the command gives Failure's result and the handler is not called.
// The handler receives each unpacked operand followed by its object:
//   unary:  Handler(state, value, object)
//   binary: Handler(state, left, object, right)
//   both operands unpacked (UnpackedOperands): Handler(state, left, leftObject, right,
//   rightObject), the left one unpacked first.

/// Failure results: nil, false, or the right operand itself.
struct GivesNil
{
  GameValue operator()(const auto &...) const { return GameValue(); }
};
struct GivesFalse
{
  GameValue operator()(const auto &...) const { return GameValue(false); }
};
struct GivesRight
{
  GameValue operator()(const GameValue &, const GameValue &right) const { return right; }
};

/// A handler whose first operand is unpacked; the record it stands in chooses the form.
template <auto Unpack, auto Handler, class Failure = GivesNil>
struct UnpackedOperand
{
  static GameValue Unary(GameState *state, const GameValue &value)
  {
    auto *object = Unpack(state, value);
    if (!object) return Failure()(value);
    return Handler(state, value, *object);
  }
  static GameValue Binary(GameState *state, const GameValue &left, const GameValue &right)
  {
    auto *object = Unpack(state, left);
    if (!object) return Failure()(left, right);
    return Handler(state, left, *object, right);
  }
  constexpr operator UnaryFunction() const { return &Unary; }
  constexpr operator BinaryFunction() const { return &Binary; }
};

/// A binary handler whose two operands are unpacked, the left one first.
template <auto UnpackLeft, auto UnpackRight, auto Handler, class Failure = GivesNil>
struct UnpackedOperands
{
  static GameValue Binary(GameState *state, const GameValue &left, const GameValue &right)
  {
    auto *leftObject = UnpackLeft(state, left);
    if (!leftObject) return Failure()(left, right);
    auto *rightObject = UnpackRight(state, right);
    if (!rightObject) return Failure()(left, right);
    return Handler(state, left, *leftObject, right, *rightObject);
  }
  constexpr operator BinaryFunction() const { return &Binary; }
};

// Texts and handler references: arrays may move records bytewise.
LIB_RELOCATABLE(BinaryOperatorRecord);
LIB_RELOCATABLE(UnaryFunctionRecord);
LIB_RELOCATABLE(NularOperatorRecord);
