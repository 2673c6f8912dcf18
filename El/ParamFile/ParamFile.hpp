#pragma once
// A config file: the root class of an entry tree, named after its file, with what the
// tree needs as a whole: the file's expression evaluator and the unload list of its
// streamed classes (oldest first).

#include "El/ParamFile/ParamClass.hpp"
#include "El/ParamFile/ParamEvaluator.hpp"

class QIStream;

class ParamFile : public ParamClass
{
  Evaluator *_evaluator = nullptr;
  TListBidir<ParamClass> _unloadList; ///< oldest first
  int _unloadCount = 0;

public:
  ParamFile() : ParamClass(nullptr) {}
  ~ParamFile() override;

  /// Loads the file from its text (through the current PreprocessorFunctions object).
  /// A file that does not exist loads as empty: 0, the file unchanged but for its name.
  /// Otherwise an LSError code: 0, 2 for a failed stream, 3 for text that could not be
  /// had or a syntax error (reported with file and line).
  int Parse(const char *name, IParamClassSource *source = nullptr, void *evalArgA = nullptr,
            void *evalArgB = nullptr);
  /// Parses a whole file from any stream into the cleared file; the name stays.
  int ParseStream(QIStream &in, IParamClassSource *source = nullptr, void *evalArgA = nullptr,
                  void *evalArgB = nullptr);
  /// Writes the whole file as config text ("\r\n" line ends); the stream's error code.
  int Save(const char *name) const;
  /// Deletes all members, the name and the evaluator.
  void Clear() override;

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
