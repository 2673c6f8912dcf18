#pragma once
// The steps of the text interpreter (Interpreter.cpp), private to the engine: the users
// of GameState see its entry points only (EvaluateText and the others).
//
// Every step works on the current context of the GameState it is given, which it takes
// as its first argument as a member function takes its object, at no further cost: the
// interpreter is the engine's hot path.

#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/ScriptBlock.hpp"

class ScriptInterpreter
{
public:
  ScriptInterpreter() = delete;

  /// Runs the statements of the block's text (GameState::EvaluateBlock).
  static GameValue RunBlock(GameState &state, ScriptBlock &block, const ScriptSource *source, int offset,
                            const GameEvaluationOptions *options, GameDataNamespace *ns);
  /// The first expression of text, with no assignment (GameState::Evaluate).
  static GameValue RunExpression(GameState &state, const char *text, GameDataNamespace *ns);

private:
  static bool BeginText(GameState &state, const char *text, const ScriptSource *source = nullptr, int sourceOffset = 0);
  static void EndText(GameState &state);
  /// LINE_LONG for a text longer than EvalLimits::MaxCodeLength, at its start.
  static void RefuseLongText(GameState &state, int length);
  /// One expression statement with ns current; the value stack is emptied afterwards.
  static GameValue EvaluateInNamespace(GameState &state, GameDataNamespace *ns);
  /// The assignment statement read as statement, from its "=" on.
  static bool ParseAssignment(GameState &state, const ScriptToken &statement, bool local);
  /// One expression from the cursor: the operand and operator states by turns until the
  /// expression ends; the value, or after an error what the failing state left.
  static GameValue EvaluateExpression(GameState &state);
  /// Operand state: opening parentheses and brackets and unary functions, up to an
  /// operand pushed on the stack. False on an error.
  static bool OperandState(GameState &state);
  /// Operator state: closing parentheses and brackets, list separators, the end of the
  /// expression or a binary operator. True when an operand is to follow; false when the
  /// expression ended, result then holding its value (or the value of a failure).
  static bool OperatorState(GameState &state, GameValue &result);
  /// The binary operator of token, applied as far as priorities allow and left on the
  /// stack for its right operand; false on an error.
  static bool BinaryOperatorState(GameState &state, ScriptToken &token, int nesting);
  /// The error of a token in an operator's place that names no binary command: an
  /// unknown command (by its name) or a missing operator.
  static void ReportNoOperator(GameState &state, const ScriptToken &token);
  /// The error code of a "(", "[", "{" or string left open (CLOSEB, CLOSE_BRACKETS,
  /// CLOSE_BRACES, QUOTE, SINGLE_QUOTE), found where the cursor stands, with the place
  /// where it was opened: the text from position `from` (the statement's start, or the
  /// "{" or quote) up to the cursor is read again for it.
  static void ReportUnclosed(GameState &state, int code, int from);
  /// The operator a token names in the current tables, null for none.
  /// (token: one read where an operand or an operator is due, other than "(" and "[")
  static const UnaryFunctionGroup *UnaryAt(GameState &state, ScriptToken &read)
  {
    ScriptOperandToken &token = read.AsOperand();
    if (token._version != state._operatorTablesVersion) FindUnaryAt(state, token);
    return token._unaryGroup;
  }
  static const BinaryOperatorGroup *BinaryAt(GameState &state, ScriptToken &read)
  {
    ScriptOperandToken &token = read.AsOperand();
    if (token._version != state._operatorTablesVersion) FindBinaryAt(state, token);
    return token._binaryGroup;
  }
  /// Looks up and keeps in the token what UnaryAt and BinaryAt give.
  static void FindUnaryAt(GameState &state, ScriptOperandToken &token);
  static void FindBinaryAt(GameState &state, ScriptOperandToken &token);
  /// The group of the symbol operator at token, looked up by find: its first two
  /// characters, else its first one.
  template <class Find>
  static auto *SymbolGroup(const GameState &state, const ScriptToken &token, Find find);
  /// The first overload of the group that takes the operands, null for none; remembered
  /// at site (for a unary function, when there is one) for operands of the same single
  /// types.
  static const BinaryOperator *ChooseBinary(GameState &state, const BinaryOperatorGroup &group, const GameValue &left,
                                            const GameValue &right, ScriptSiteToken &site);
  static const UnaryOperator *ChooseUnary(GameState &state, const UnaryFunctionGroup &group, const GameValue &argument,
                                          ScriptSiteToken *site);
  /// The part of ChooseBinary and ChooseUnary that searches the group, with the single
  /// types of the operands (null for one that has none) that they found.
  static const BinaryOperator *SearchBinary(GameState &state, const BinaryOperatorGroup &group, const GameValue &left,
                                            const GameValue &right, const GameTypeType *leftSingle,
                                            const GameTypeType *rightSingle, ScriptSiteToken &site);
  static const UnaryOperator *SearchUnary(GameState &state, const UnaryFunctionGroup &group, const GameValue &argument,
                                          const GameTypeType *single, ScriptSiteToken *site);
  /// Applies the operators on the stack whose priority is at least minPriority, as long
  /// as an operand stands above them.
  static void ReduceOperators(GameState &state, int minPriority)
  {
    if (HasOperatorToApply(state, minPriority)) ApplyOperators(state, minPriority);
  }
  static bool HasOperatorToApply(const GameState &state, int minPriority)
  {
    const GameEvaluator *context = state._context;
    int count = context->_stackCount;
    if (count < 2 || context->_stack._kinds[count - 1] != GameEvaluator::OperNone) return false;
    int kind = context->_stack._kinds[count - 2];
    if (kind == GameEvaluator::OperNone || kind == GameEvaluator::OperList) return false;
    return context->_stack._priorities[count - 2] >= minPriority;
  }
  static void ApplyOperators(GameState &state, int minPriority);
  /// Applies what the element before "," or "]" holds and marks it as an array element;
  /// false on an error.
  static bool EndListElement(GameState &state, int nesting);
  /// The value of the operand token (ns and variable: a global name's namespace and
  /// whether it holds the name); the cursor goes past it. Not for the operands that
  /// OperandState reads itself: a local variable that is there and a number.
  static GameValue ReadOperand(GameState &state, ScriptToken &token, GameDataNamespace *ns, bool variable);
  static void SkipBlanks(GameState &state)
  {
    const char *&cursor = state._context->_cursor;
    while (IsScriptBlank(*cursor)) cursor++;
  }
  static void ClearValueStack(GameState &state)
  {
    if (state._context->_stackCount) ClearValues(state);
  }
  static void ClearValues(GameState &state);
  /// Pushes an entry on the expression stack; LINE_LONG and false when it is full.
  static bool PushEntry(GameState &state, GameValue &&value, int kind, int priority)
  {
    GameEvaluator *context = state._context;
    if (context->_stackCount >= GameEvaluator::StackSize) return StackFull(state);
    int i = context->_stackCount++;
    if (context->_stackCount > context->_stackUsed) context->_stackUsed = context->_stackCount;
    context->_stack._values[i] = std::move(value);
    context->_stack._kinds[i] = kind;
    context->_stack._priorities[i] = priority;
    return true;
  }
  /// LINE_LONG; false.
  static bool StackFull(GameState &state);
  /// Makes stack entry index the operator of group, read at site.
  static void SetOperator(GameState &state, int index, const UnaryFunctionGroup &group, ScriptToken &site);
  static void SetOperator(GameState &state, int index, const BinaryOperatorGroup &group, ScriptSiteToken &site);
  /// What both give the entry: the group's key, the tables' version, the site.
  static void SetOperatorKey(GameState &state, int index, const RString &key, uint32_t hash, ScriptSiteToken *site);
  /// Applies the operator of stack entry index to the entry above it (the argument or
  /// right operand); the result goes to entry index.
  static void ApplyOperator(GameState &state, int index);
  /// The namespace that statements see: the current one, else "default".
  static GameDataNamespace *StatementNamespace(const GameState &state)
  {
    GameDataNamespace *ns = state._currentNamespace.GetRef();
    return ns ? ns : &GlobalNamespace();
  }
};
