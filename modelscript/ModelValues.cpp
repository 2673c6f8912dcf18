// The four model value classes and their type records.
#include "modelscript/ModelValues.hpp"

#include "El/Evaluator/GameState.hpp"
#include "support/base/NumberText.hpp"

using namespace KorvaneLib;

namespace
{
GameData *CreateLODObject(ParamArchive *)
{
  return new GdLODObject;
}
GameData *CreateObjectData(ParamArchive *)
{
  return new GdObjectData;
}
// The face made here has no holder and index -1, so GetLevel gives null and commands on it report
// a missing level.
GameData *CreateFaceT(ParamArchive *)
{
  return new GdFaceT;
}
GameData *CreateSelection(ParamArchive *)
{
  return new GdSelection;
}

/// The file part of a name: after its last backslash.
const char *FilePart(const char *name)
{
  // A null name is read as an empty one, so callers may pass a face's texture or material
  // unchecked.
  return GetFilenameExt(name ? name : "");
}
} // namespace

const GameTypeType GTypeLODObject("LODObject", CreateLODObject, "@LODObject", "LODObject",
                                  "This type represents whole Q3M object. It is set of levels which is organised "
                                  "same way like in Korvane2",
                                  "Korvane");
const GameTypeType GTypeObjectData("ObjectData", CreateObjectData, "@ObjectData", "ObjectData",
                                   "This type represents one level of Q3M.", "KvScriptLib::ObjectData");
const GameTypeType GTypeFaceT("FaceT", CreateFaceT, "@FaceT", "FaceT", "This type represents one face in object.",
                              "KvScriptLib::ObjectData");
const GameTypeType GTypeSelection("Selection", CreateSelection, "@Selection", "Selection",
                                  "This object represents general selection on mesh", "KvScriptLib::Selection");

void ReportNoLevel(GameState *state)
{
  state->SetEvalError(EvalForeign, NoLevelError);
}

// --- LODObject -------------------------------------------------------------------------

GdLODObject::GdLODObject() : _ref(new LODObjectRef), _name(nullptr) {}

// Shares the given holder instead of copying its model, so values built on one holder see each
// other's changes.
GdLODObject::GdLODObject(LODObjectRef *ref) : _ref(ref), _name(nullptr) {}

const GameType &GdLODObject::GetType() const
{
  return GameLODObject;
}

float GdLODObject::GetScalar() const
{
  return float(GetObject().NLevels());
}

RString GdLODObject::GetString() const
{
  return RString(HasName() ? _name.GetFullPath() : "");
}

RString GdLODObject::GetText() const
{
  // The resolution is read only when there is a level; a model without levels prints 0 for it.
  const LODObject &model = GetObject();
  int active = model.ActiveLevel();
  double resolution = model.NLevels() > 0 ? double(model.Resolution(active)) : 0.0;
  const char *name = HasName() ? FilePart(_name.GetFullPath()) : "<unnamed>";
  // The name part may be long; the rest of the text is short.
  std::string text(std::string(name).size() + 64, '\0');
  // Apart from the name, the text needs at most 46 characters: two quotes, three labels of three,
  // two integers of up to 11 and a %g number of up to 13. The 64 spare bytes hold that and the
  // terminator, whatever the name's length.
  int n = NumText::Format(text.data(), text.size(), "\"%s\" c:%d r:%g n:%d", name, active, resolution,
                          model.NLevels());
  if (n < 0) return RString();
  text.resize(size_t(n));
  return RString(text.c_str());
}

bool GdLODObject::IsEqualTo(const GameData *other) const
{
  // The cast gives null for a null pointer or another type, and both count as unequal. Equality
  // means the same holder, not the same content: a copy of a model differs from its source.
  const GdLODObject *o = dynamic_cast<const GdLODObject *>(other);
  return o && o->_ref == _ref;
}

GameData::EqualityKind GdLODObject::GetEqualityKey(std::string &key) const
{
  // The key must be built from exactly what IsEqualTo compares, here the holder's address;
  // otherwise equal values could get different keys.
  AppendKeyBytes(key, _ref.GetRef());
  return EqualityKeyOf(this, EqualityKind::Keyed);
}

// --- ObjectData ------------------------------------------------------------------------

GdObjectData::GdObjectData() : _object(nullptr), _ref(new LODObjectRef)
{
  // The level comes from the holder just made, so it is fetched in the body. The value starts on a
  // model of its own with one empty level and prints 0/0/0.
  _object = _ref->GetObject().Active();
  _token = _ref->TokenOf(_object);
}

GdObjectData::GdObjectData(ObjectData *level, LODObjectRef *ref) : _object(level), _ref(ref)
{
  // TokenOf gives null for a level the holder does not have; such a value has no live level from
  // the start.
  if (_ref) _token = _ref->TokenOf(level);
}

ObjectData *GdObjectData::GetLevel() const
{
  // Goes through the token and not through _object, whose address may be freed or taken by a newer
  // level.
  return _ref ? _ref->LiveLevel(_token.GetRef()) : nullptr;
}

const GameType &GdObjectData::GetType() const
{
  return GameObjectData;
}

RString GdObjectData::GetText() const
{
  const ObjectData *level = GetLevel();
  if (!level) return RString(NoLevelText);
  // Three integers of up to 11 characters, two slashes and the terminator need 36 bytes at most.
  char text[64];
  NumText::Format(text, sizeof(text), "%d/%d/%d", level->NPoints(), level->NFaces(), level->NAnimations());
  return RString(text);
}

bool GdObjectData::IsEqualTo(const GameData *other) const
{
  // The same level is the same token: a level that has gone is equal to nothing but the
  // values that referred to it.
  const GdObjectData *o = dynamic_cast<const GdObjectData *>(other);
  // _object still matters when both tokens are null: it keeps apart two values made for different
  // levels that their holders did not have.
  return o && o->_token == _token && o->_object == _object;
}

GameData::EqualityKind GdObjectData::GetEqualityKey(std::string &key) const
{
  AppendKeyBytes(key, _token.GetRef());
  AppendKeyBytes(key, _object);
  return EqualityKeyOf(this, EqualityKind::Keyed);
}

// --- FaceT -------------------------------------------------------------------------------

GdFaceT::GdFaceT() : _object(nullptr), _index(-1) {}

// The index is stored unchecked. HasFace tests it at each use, because the level's face count can
// change while the value lives.
GdFaceT::GdFaceT(ObjectData *level, LODObjectRef *ref, int index) : _object(level), _ref(ref), _index(index)
{
  if (_ref) _token = _ref->TokenOf(level);
}

ObjectData *GdFaceT::GetLevel() const
{
  return _ref ? _ref->LiveLevel(_token.GetRef()) : nullptr;
}

bool GdFaceT::HasFace() const
{
  const ObjectData *level = GetLevel();
  return level && _index >= 0 && _index < level->NFaces();
}

const GameType &GdFaceT::GetType() const
{
  return GameFaceT;
}

RString GdFaceT::GetText() const
{
  const ObjectData *level = GetLevel();
  if (!level) return RString(NoLevelText);
  const char *texture = "";
  const char *material = "";
  // A bad index leaves both parts empty, so the text is a lone comma. A face with texture
  // "data\wall.tga" and no material prints "wall.tga,".
  if (_index >= 0 && _index < level->NFaces())
  {
    texture = FilePart(level->Face(_index).texture);
    material = FilePart(level->Face(_index).material);
  }
  char text[256];
  // A longer text is cut to the buffer.
  if (NumText::Format(text, sizeof(text) - 1, "%s,%s", texture, material) < 0) text[sizeof(text) - 1] = 0;
  return RString(text);
}

bool GdFaceT::IsEqualTo(const GameData *other) const
{
  const GdFaceT *o = dynamic_cast<const GdFaceT *>(other);
  return o && o->_token == _token && o->_object == _object && o->_index == _index;
}

GameData::EqualityKind GdFaceT::GetEqualityKey(std::string &key) const
{
  AppendKeyBytes(key, _token.GetRef());
  AppendKeyBytes(key, _object);
  // Without the index, all faces of one level would share a key although IsEqualTo tells them
  // apart.
  AppendKeyBytes(key, _index);
  return EqualityKeyOf(this, EqualityKind::Keyed);
}

// --- Selection ---------------------------------------------------------------------------

GdSelection::GdSelection() {}

// Takes its own copy of the selection, so later changes to the source do not reach this value. The
// token is that of the selection's owner level.
GdSelection::GdSelection(const Selection &selection, LODObjectRef *ref) : _sel(new SelectionRef(selection)), _ref(ref)
{
  if (_ref) _token = _ref->TokenOf(selection.GetOwner());
}

// Shares the SelectionRef instead of copying it: both values compare equal, and a change to the
// selection through one shows in the other.
GdSelection::GdSelection(const GdSelection &src) : GameData(src), _sel(src._sel), _ref(src._ref), _token(src._token)
{
}

ObjectData *GdSelection::GetLevel() const
{
  return _ref && _sel ? _ref->LiveLevel(_token.GetRef()) : nullptr;
}

Selection *GdSelection::GetSelection() const
{
  // The selection is handed out only while its owner level is live, so callers do not work with
  // one whose level has been freed.
  return GetLevel() ? _sel.GetRef() : nullptr;
}

const GameType &GdSelection::GetType() const
{
  return GameSelection;
}

RString GdSelection::GetText() const
{
  if (!GetLevel()) return RString(NoLevelText);
  return _name;
}

bool GdSelection::IsEqualTo(const GameData *other) const
{
  const GdSelection *o = dynamic_cast<const GdSelection *>(other);
  // Compares the shared selection object, not its contents: two values built separately from the
  // same Selection hold different copies and are unequal.
  return o && o->_sel == _sel;
}

GameData::EqualityKind GdSelection::GetEqualityKey(std::string &key) const
{
  AppendKeyBytes(key, _sel.GetRef());
  return EqualityKeyOf(this, EqualityKind::Keyed);
}
