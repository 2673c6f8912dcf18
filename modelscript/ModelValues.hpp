#pragma once
// The script values of the model types: LODObject (a whole model), ObjectData (one
// level), FaceT (one face of a level) and Selection (a selection of a level), with their
// type records.
//
// Equality is identity: the same holder, the same level, the same level and face index,
// the same selection holder. Storing a value in a variable stores a clone that refers to
// the same objects (a Selection loses its name).
//
// Level values (ObjectData, FaceT, Selection) reach their level only through
// GetLevel(), which is null once the level has left the model (ModelHolders.hpp) and for
// the FaceT and Selection values that the types' create functions make, which have no
// level. Their text form is then "<no level>"; the commands fail on them with FOREIGN
// "Level does not exist" (ReportNoLevel).

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "modelscript/ModelHolders.hpp"
#include "support/files/Pathname.hpp"

class GameState;

extern const GameTypeType GTypeLODObject;
extern const GameTypeType GTypeObjectData;
extern const GameTypeType GTypeFaceT;
extern const GameTypeType GTypeSelection;

inline constinit const GameType GameLODObject(&GTypeLODObject);
inline constinit const GameType GameObjectData(&GTypeObjectData);
inline constinit const GameType GameFaceT(&GTypeFaceT);
inline constinit const GameType GameSelection(&GTypeSelection);

/// The text form of a level value whose level has gone.
constexpr const char NoLevelText[] = "<no level>";
/// The FOREIGN text of a command on such a value.
constexpr const char NoLevelError[] = "Level does not exist";

/// Reports FOREIGN "Level does not exist".
void ReportNoLevel(GameState *state);

class GdLODObject : public GameData
{
  Ref<LODObjectRef> _ref;
  Pathname _name; ///< the value's file name, empty when none

public:
  /// A new model of one empty level, no file name.
  GdLODObject();
  /// Shares a holder; no file name.
  explicit GdLODObject(LODObjectRef *ref);
  GdLODObject(const GdLODObject &src) : GameData(src), _ref(src._ref), _name(src._name) {}

  /// The holder with one more reference, for the length of a command.
  Ref<LODObjectRef> GetObjectRef() const { return _ref; }
  KorvaneLib::LODObject &GetObject() const { return _ref->GetObject(); }
  const Pathname &GetName() const { return _name; }
  void SetName(const Pathname &name) { _name = name; }
  bool HasName() const { return !_name.IsNull(); }

  const GameType &GetType() const override;
  /// True when the value has no file name.
  bool GetBool() const override { return !HasName(); }
  /// The number of levels.
  float GetScalar() const override;
  RString GetString() const override;
  GameData *Clone() const override { return new GdLODObject(*this); }
  /// "\"name\" c:active r:resolution n:levels"; the name is the file part of the file
  /// name, "<unnamed>" without one.
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "LODObject"; }
};

class GdObjectData : public GameData
{
  KorvaneLib::ObjectData *_object; ///< not owned; reached only through GetLevel
  Ref<LODObjectRef> _ref;
  Ref<LevelToken> _token;

public:
  /// A new model of one empty level, referring to that level.
  GdObjectData();
  /// A level of the holder's model.
  GdObjectData(KorvaneLib::ObjectData *level, LODObjectRef *ref);
  GdObjectData(const GdObjectData &src) = default;

  /// The level, or null once it has left the model.
  KorvaneLib::ObjectData *GetLevel() const;
  LODObjectRef *GetHolder() const { return _ref.GetRef(); }

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GdObjectData(*this); }
  /// "points/faces/phases".
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "ObjectData"; }
};

class GdFaceT : public GameData
{
  KorvaneLib::ObjectData *_object; ///< not owned; reached only through GetLevel
  Ref<LODObjectRef> _ref;
  Ref<LevelToken> _token;
  int _index;

public:
  /// No level, no holder, face -1.
  GdFaceT();
  /// Face `index` of a level of the holder's model (without a holder: no level).
  GdFaceT(KorvaneLib::ObjectData *level, LODObjectRef *ref, int index);
  GdFaceT(const GdFaceT &src) = default;

  KorvaneLib::ObjectData *GetLevel() const;
  LODObjectRef *GetHolder() const { return _ref.GetRef(); }
  int GetIndex() const { return _index; }
  /// True when the level is there and holds the face.
  bool HasFace() const;

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GdFaceT(*this); }
  /// "texture,material", the file parts of the names (at most 255 characters).
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "FaceT"; }
};

class GdSelection : public GameData
{
  Ref<SelectionRef> _sel;
  Ref<LODObjectRef> _ref;
  Ref<LevelToken> _token; ///< the owner level of the selection
  RString _name;

public:
  /// No selection, no holder, no name.
  GdSelection();
  /// A new holder with a copy of the selection (same owner level); no name.
  GdSelection(const KorvaneLib::Selection &selection, LODObjectRef *ref);
  /// Shares the selection holder and the model holder; no name.
  GdSelection(const GdSelection &src);

  /// The selection, or null when the value has none or its level has gone.
  KorvaneLib::Selection *GetSelection() const;
  KorvaneLib::ObjectData *GetLevel() const;
  LODObjectRef *GetHolder() const { return _ref.GetRef(); }
  const RString &GetName() const { return _name; }
  void SetName(const RString &name) { _name = name; }

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GdSelection(*this); }
  /// A stored selection loses its name.
  bool ClonedWhenStored() const override { return !_name.IsEmpty(); }
  /// The name.
  RString GetText() const override;
  bool IsEqualTo(const GameData *other) const override;
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "Selection"; }
};
