#pragma once
// The steps of the text interpreter (Interpreter.cpp), private to the engine: the users
// of GameState see its entry points only (EvaluateText and the others).
//
// A ScriptInterpreter lives for one run of a text, on the stack of the entry point that
// runs it, and works on its GameState's current context: a command handler that runs a
// block pushes a context of its own and makes an interpreter of its own for it.

#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/ScriptBlock.hpp"

class ScriptInterpreter
{
public:
  explicit ScriptInterpreter(GameState &state) : _state(state) {}
  ScriptInterpreter(const ScriptInterpreter &) = delete;
  ScriptInterpreter &operator=(const ScriptInterpreter &) = delete;

  /// Runs the statements of the block's text (GameState::EvaluateBlock).
  GameValue RunBlock(ScriptBlock &block, const ScriptSource *source, int offset,
                     const GameEvaluationOptions *options, GameDataNamespace *ns);
  /// The first expression of text, with no assignment (GameState::Evaluate).
  GameValue RunExpression(const char *text, GameDataNamespace *ns);

private:
  GameState &_state;

  bool BeginText(const char *text, const ScriptSource *source = nullptr, int sourceOffset = 0);
  void EndText();
  /// One expression statement with ns current; the value stack is emptied afterwards.
  GameValue EvaluateInNamespace(GameDataNamespace *ns);
  /// The assignment statement read as statement, from its "=" on.
  bool ParseAssignment(const ScriptToken &statement, bool local);
  /// One expression from the cursor: the operand and operator states by turns until the
  /// expression ends; the value, or after an error what the failing state left.
  GameValue EvaluateExpression();
  /// Operand state: opening parentheses and brackets and unary functions, up to an
  /// operand pushed on the stack. False on an error.
  bool OperandState();
  /// Operator state: closing parentheses and brackets, list separators, the end of the
  /// expression or a binary operator. True when an operand is to follow; false when the
  /// expression ended, result then holding its value (or the value of a failure).
  bool OperatorState(GameValue &result);
  /// The binary operator of token, applied as far as priorities allow and left on the
  /// stack for its right operand; false on an error.
  bool BinaryOperatorState(ScriptToken &token, int nesting);
  /// The operator a token names in the current tables, null for none.
  const UnaryFunctionGroup *UnaryAt(ScriptToken &token)
  {
    if (token._version != _state._operatorTablesVersion) FindUnaryAt(token);
    return token._unaryGroup;
  }
  const BinaryOperatorGroup *BinaryAt(ScriptToken &token)
  {
    if (token._version != _state._operatorTablesVersion) FindBinaryAt(token);
    return token._binaryGroup;
  }
  /// Looks up and keeps in the token what UnaryAt and BinaryAt give.
  void FindUnaryAt(ScriptToken &token);
  void FindBinaryAt(ScriptToken &token);
  /// The group of the symbol operator at token, looked up by find: its first two
  /// characters, else its first one.
  template <class Find>
  auto *SymbolGroup(const ScriptToken &token, Find find) const;
  /// The first overload of the group that takes the operands, null for none; remembered
  /// at site for operands of the same single types.
  const BinaryOperator *ChooseBinary(const BinaryOperatorGroup &group, const GameValue &left, const GameValue &right,
                                     ScriptToken &site);
  const UnaryOperator *ChooseUnary(const UnaryFunctionGroup &group, const GameValue &argument, ScriptToken &site);
  /// The part of ChooseBinary and ChooseUnary that searches the group, with the single
  /// types of the operands (null for one that has none) that they found.
  const BinaryOperator *SearchBinary(const BinaryOperatorGroup &group, const GameValue &left, const GameValue &right,
                                     const GameTypeType *leftSingle, const GameTypeType *rightSingle,
                                     ScriptToken &site);
  const UnaryOperator *SearchUnary(const UnaryFunctionGroup &group, const GameValue &argument,
                                   const GameTypeType *single, ScriptToken &site);
  /// Applies the operators on the stack whose priority is at least minPriority, as long
  /// as an operand stands above them.
  void ReduceOperators(int minPriority)
  {
    if (HasOperatorToApply(minPriority)) ApplyOperators(minPriority);
  }
  bool HasOperatorToApply(int minPriority) const
  {
    const GameEvaluator *context = _state._context;
    int count = context->_stackCount;
    if (count < 2 || context->_stack._kinds[count - 1] != GameEvaluator::OperNone) return false;
    int kind = context->_stack._kinds[count - 2];
    if (kind == GameEvaluator::OperNone || kind == GameEvaluator::OperList) return false;
    return context->_stack._priorities[count - 2] >= minPriority;
  }
  void ApplyOperators(int minPriority);
  /// Applies what the element before "," or "]" holds and marks it as an array element;
  /// false on an error.
  bool EndListElement(int nesting);
  /// The value of the operand token (ns and variable: a global name's namespace and
  /// whether it holds the name); the cursor goes past it.
  GameValue ReadOperand(ScriptToken &token, GameDataNamespace *ns, bool variable);
  void SkipBlanks()
  {
    const char *&cursor = _state._context->_cursor;
    while (IsScriptBlank(*cursor)) cursor++;
  }
  void ClearValueStack()
  {
    if (_state._context->_stackCount) ClearValues();
  }
  void ClearValues();
  /// Pushes an entry on the expression stack; LINE_LONG and false when it is full.
  bool PushEntry(GameValue &&value, int kind, int priority)
  {
    GameEvaluator *context = _state._context;
    if (context->_stackCount >= GameEvaluator::StackSize) return StackFull();
    int i = context->_stackCount++;
    if (context->_stackCount > context->_stackUsed) context->_stackUsed = context->_stackCount;
    context->_stack._values[i] = std::move(value);
    context->_stack._kinds[i] = kind;
    context->_stack._priorities[i] = priority;
    return true;
  }
  /// LINE_LONG; false.
  bool StackFull();
  /// Makes stack entry index the operator of group, read at site.
  void SetOperator(int index, const UnaryFunctionGroup &group, ScriptToken &site);
  void SetOperator(int index, const BinaryOperatorGroup &group, ScriptToken &site);
  /// What both give the entry: the group's key, the tables' version, the site.
  void SetOperatorKey(int index, const RString &key, uint32_t hash, ScriptToken &site);
  /// Applies the operator of stack entry index to the entry above it (the argument or
  /// right operand); the result goes to entry index.
  void ApplyOperator(int index);
  /// The namespace that statements see: the current one, else "default".
  GameDataNamespace *StatementNamespace() const
  {
    GameDataNamespace *ns = _state._currentNamespace.GetRef();
    return ns ? ns : &GlobalNamespace();
  }
};
