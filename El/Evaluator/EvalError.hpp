#pragma once
// Evaluation error codes. The text of a code is the localised text of "STR_EVAL_" plus
// its name (GetEvalErrorName).

enum EvalError
{
  EvalOK = 0,
  EvalGen = 1,
  EvalExpo = 2,
  EvalNum = 3,
  EvalVar = 4,
  EvalBadVar = 5,
  EvalDivZero = 6,
  EvalTg90 = 7,
  EvalOpenB = 8,
  EvalCloseB = 9,
  EvalOpenBrackets = 10,
  EvalCloseBrackets = 11,
  EvalOpenBraces = 12,
  EvalCloseBraces = 13,
  EvalEqu = 14,
  EvalSemicolon = 15,
  EvalQuote = 16,
  EvalSingleQuote = 17,
  EvalOper = 18,
  EvalLineLong = 19,
  EvalType = 20,
  EvalNamespace = 21,
  EvalDim = 22,
  EvalUnexpectedCloseB = 23,
  EvalAssertationFailed = 24,
  EvalHaltFunction = 25,
  EvalForeign = 26,
  EvalScopeNameDefinedTwice = 27,
  EvalScopeNotFound = 28,
  EvalInvalidTryBlock = 29,
  EvalUnhandledException = 30,
  EvalStackOverflow = 31,
  EvalHandled = 32,
};

/// The name of a code ("STACK OVERFLOW" for 31); the empty text for a code that has none.
const char *GetEvalErrorName(int code);
