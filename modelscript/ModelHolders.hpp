#pragma once
// The holders through which script values share model objects.
//
// A model lives in exactly one LODObjectRef; every value that refers to the model or to
// anything in it (a level, a face, a selection of a level) holds one reference to that
// holder, so the model lives as long as any such value.
//
// A value that refers to a level keeps the model alive, not the level: levels leave a
// model when a command deletes one or replaces them all. Such values hold the level's
// LevelToken, which the holder ends as the level leaves, and ask the holder for their
// level before every use (LODObjectRef::LiveLevel). A value whose level has gone never
// reaches it again, even when a new level later takes the old one's address.
//
// Every command that takes a level out of a held model calls EndLevel (or ReplaceModel)
// first.

#include "modellib/LODObject.hpp"
#include "modellib/Selection.hpp"
#include "support/base/RefCount.hpp"

/// The identity of one level of a held model, shared by the values that refer to it.
class LevelToken : public RefCount
{
  friend class LODObjectRef;
  KorvaneLib::ObjectData *_level; ///< null once the level has left the model

public:
  explicit LevelToken(KorvaneLib::ObjectData *level) : _level(level) {}
  bool IsEnded() const { return _level == nullptr; }
};

class LODObjectRef : public RefCount
{
  KorvaneLib::LODObject *_object;
  bool _owns; ///< the model is deleted with the holder
  AutoArray<Ref<LevelToken>> _tokens; ///< one per level that values refer to

public:
  /// Owns a new model: one empty level of resolution 0, active.
  LODObjectRef();
  /// Owns a deep copy of the other holder's model (its dirty flag clear).
  explicit LODObjectRef(const LODObjectRef &src);
  LODObjectRef &operator=(const LODObjectRef &) = delete;
  ~LODObjectRef() override;

  KorvaneLib::LODObject &GetObject() const { return *_object; }

  /// The token of a level of the model, made on first use; null when the model does
  /// not hold the level.
  LevelToken *TokenOf(KorvaneLib::ObjectData *level);
  /// The token's level while the model still holds that very level; null (and the
  /// token ended) once it has left.
  KorvaneLib::ObjectData *LiveLevel(LevelToken *token);
  /// Position of a level in the model, or -1.
  int IndexOf(const KorvaneLib::ObjectData *level) const;

  /// Ends the token of a level that is about to leave the model.
  void EndLevel(const KorvaneLib::ObjectData *level);
  /// Ends every token.
  void EndAllLevels();
  /// Ends every token and holds the new model (owned) in place of the old one, which
  /// is deleted when owned.
  void ReplaceModel(KorvaneLib::LODObject *model);

private:
  /// Ends the tokens whose levels the model no longer holds.
  void DropGoneLevels();
};

/// A selection shared by script values: the reference count, then the selection.
class SelectionRef : public RefCount, public KorvaneLib::Selection
{
public:
  /// A copy of a selection, for the same owner level.
  explicit SelectionRef(const KorvaneLib::Selection &src) : Selection(src) {}
  /// A copy of another holder's selection.
  explicit SelectionRef(const SelectionRef &src) : RefCount(), Selection(src) {}
  /// An empty selection sized to the level's point and face counts.
  explicit SelectionRef(KorvaneLib::ObjectData *level) : Selection(level) {}
  SelectionRef &operator=(const SelectionRef &) = delete;
};
