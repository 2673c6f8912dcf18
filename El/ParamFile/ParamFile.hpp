#pragma once
// A config file: the root class of an entry tree, named after its file, with what the
// tree needs as a whole: the file's expression evaluator and the unload list of its
// streamed classes (oldest first).

#include "El/ParamFile/ParamClass.hpp"
#include "El/ParamFile/ParamEvaluator.hpp"

class ParamFile : public ParamClass
{
  Evaluator *_evaluator = nullptr;
  TListBidir<ParamClass> _unloadList; ///< oldest first
  int _unloadCount = 0;

public:
  ParamFile() : ParamClass(nullptr) {}
  ~ParamFile() override;

  ParamFile *AsParamFile() override { return this; }
  int GetObjectSize() const override { return int(sizeof(*this)); }

  /// The file's evaluator, or null.
  Evaluator *GetEvaluator() const { return _evaluator; }
  /// Replaces the evaluator; the file owns the new one.
  void SetEvaluator(Evaluator *evaluator);
  /// The evaluator's text of the expression; empty without an evaluator.
  RString EvaluateString(const char *expression) const;

  /// Members only, at the same depth: a file has no header.
  void SaveText(QOStream &f, int indent, const char *eol) const override;
  /// The file name part of the name.
  RString GetDebugText() const override;

  // unload list
  void AddToUnloadList(ParamClass *cls);
  void RemoveFromUnloadList(ParamClass *cls);
  int GetUnloadCount() const { return _unloadCount; }
  ParamClass *GetFirstUnloadable() { return _unloadList.First(); }
};
