#pragma once
// Expression evaluation in config files.
//
// Config files may hold expressions ("@" values, __EVAL, __EXEC, enum items). The library
// evaluates nothing itself: the current EvaluatorFunctions object makes one Evaluator for
// every parsed file, and the file owns it. The default evaluator knows no expressions:
// numbers evaluate to 0, texts to themselves, statements and variables do nothing.

#include "support/base/RString.hpp"

#include <cstdint>

class SerializeBinStream;

class Evaluator
{
public:
  Evaluator() = default;
  Evaluator(const Evaluator &) = delete;
  Evaluator &operator=(const Evaluator &) = delete;
  virtual ~Evaluator() {}

  /// Called before a file is parsed and before an expression value is read as text.
  virtual void BeginContext() {}
  /// Called after a file is parsed and after an expression value is read as text.
  virtual void EndContext() {}
  /// Transfers a 4-byte value through the stream in its direction (a value read is
  /// dropped).
  virtual void WriteBinaryValue(SerializeBinStream &f, int32_t value);
  /// Transfers a 4-byte zero (a value read is dropped).
  virtual void WriteBinaryZero(SerializeBinStream &f);
  virtual void Reset() {}
  /// Value of an expression read as a number. Default: 0.
  virtual float EvaluateFloat(const char *expression) { return 0.0f; }
  /// Value of an enum item. Default: 0.
  virtual float EvaluateConstant(const char *expression) { return 0.0f; }
  /// Value of an expression read as text. Default: the expression text itself.
  virtual void EvaluateString(RString &result, const char *expression) { result = expression; }
  /// Runs a statement (__EXEC). Default: nothing.
  virtual void Execute(const char *text) {}
  /// Sets a variable (enum items). Default: nothing.
  virtual void SetVariable(const char *name, float value, bool flagA, bool flagB) {}
};

class EvaluatorFunctions
{
public:
  constexpr EvaluatorFunctions() = default;
  virtual ~EvaluatorFunctions() {}
  /// A new evaluator for one file, owned by the caller. The two opaque arguments come
  /// from the caller of the parse; the flag is true when the parser asks. Default: a new
  /// default Evaluator, arguments ignored.
  virtual Evaluator *CreateEvaluator(void *argA, void *argB, bool flag);
};

/// The current evaluator factory; points at the default object from the start.
extern EvaluatorFunctions *CurrentEvaluatorFunctions;
