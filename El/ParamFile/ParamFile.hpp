#pragma once
// A config file: the root class of an entry tree, named after its file, with what the
// tree needs as a whole: the file's expression evaluator and the unload list of its
// streamed classes (oldest first).

#include "El/ParamFile/ParamClass.hpp"
#include "El/ParamFile/ParamEvaluator.hpp"
#include "Es/Memory/FreeOnDemand.hpp"

class QIStream;

/// A file whose classes may unload registers as a holder of memory that can be given back:
/// releasing unloads the class that waited longest on its unload list.
class ParamFile : public ParamClass, public MemoryFreeOnDemandHelper
{
  Evaluator *_evaluator = nullptr;
  TListBidir<ParamClass> _unloadList; ///< oldest first
  int _unloadCount = 0;

public:
  // the class's own links (its unload list and its tree) keep the plain names
  using TLinkBidir<0>::IsInList;
  using ParamClass::Unlink;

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
  /// A tree nested deeper than the parser reads (ConfigMaxNesting) is refused with
  /// LSStructure, the old file untouched. A failure is said in words: into why when
  /// given ("it is a folder", "its folder does not exist", the words of FileProblem),
  /// else as an error message.
  int Save(const char *name, RString *why = nullptr) const;
  /// Deletes all members, the name and the evaluator.
  void Clear() override;
  /// Makes source the file's source (deep); the file is registered as a holder of
  /// memory only when the source can unload classes.
  void SetSourceAndRegister(IParamClassSource *source);

  // the memory-release part
  float GetPriority() const override { return 0.2f; }
  RString GetDebugName() const override { return GetDebugText(); }
  size_t GetMemoryControlled() const override { return size_t(200) * size_t(_unloadCount); }
  /// Unloads the class that waited longest on the unload list; 200 for every class
  /// that left the list (at least 1), 0 when the list is empty.
  size_t FreeOneItem() override;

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
