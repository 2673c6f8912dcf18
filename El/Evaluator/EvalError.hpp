#pragma once
// Evaluation error codes. The text of a code is the localised text of "STR_EVAL_" plus
// its name (GetEvalErrorName).

#include "support/base/RString.hpp"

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

/// One argument of an error text, held as its text: a text, or a number written as
/// "%d" or "%g" would write it. A localised error text takes the arguments in order at
/// its conversions ("%s", "%d", any printf conversion; "%2$s" takes the second); flags,
/// widths and precisions are read over, a conversion without an argument gives nothing,
/// so a text can never read past the arguments given.
class EvalErrorArg
{
  RString _text;

public:
  EvalErrorArg(const char *text) : _text(text) {}
  EvalErrorArg(const RString &text) : _text(text) {}
  EvalErrorArg(int value);
  EvalErrorArg(double value);
  const char *Text() const { return _text; }
};

/// The localised text of an error code given count arguments: the text of the key
/// "STR_EVAL_<name>/<count>" when the localisation has one (so that a code raised with
/// and without arguments can read well both ways), else that of "STR_EVAL_<name>".
RString LocalizedEvalErrorFormat(int code, int count);
/// The format with the arguments put in (see EvalErrorArg).
RString FormatEvalError(const char *format, const EvalErrorArg *args, int count);
