#pragma once
// A selection of one level: a weight per point (0 not selected, 255 fully selected,
// values between soft selection) and a flag byte per face (non-zero = selected).
//
// Levels change their point and face counts without touching every selection, so the
// arrays may be shorter or longer than the owner's counts; Validate brings them to the
// counts (new entries 0, extra ones dropped) and the operations below say when they do.
// Reads beyond an array give 0.

#include "Es/Containers/Array.hpp"
#include "support/math/Math3D.hpp"

#include <cstdint>
#include <iosfwd>

namespace KorvaneLib
{

class ObjectData;

class Selection
{
protected:
  ObjectData *_owner;
  AutoArray<uint8_t> _weights;
  AutoArray<uint8_t> _faceFlags;

public:
  /// Everything unselected at the owner's counts (an owner of null has no points).
  explicit Selection(ObjectData *owner);
  /// Same owner, both arrays copied.
  Selection(const Selection &src) = default;
  /// Another owner; both arrays copied as they are (not validated).
  Selection(const Selection &src, ObjectData *owner);
  /// Copies the owner pointer and both arrays.
  Selection &operator=(const Selection &src) = default;

  ObjectData *GetOwner() const { return _owner; }
  void SetOwner(ObjectData *owner) { _owner = owner; }

  /// The raw arrays, for readers and writers of files and for tools that fill them.
  AutoArray<uint8_t> &Weights() { return _weights; }
  const AutoArray<uint8_t> &Weights() const { return _weights; }
  AutoArray<uint8_t> &FaceFlagArray() { return _faceFlags; }
  const AutoArray<uint8_t> &FaceFlagArray() const { return _faceFlags; }

  /// Weight of point i; 0 outside the array.
  int PointWeight(int i) const { return i >= 0 && i < _weights.Size() ? _weights[i] : 0; }
  bool PointSelected(int i) const { return PointWeight(i) != 0; }
  /// Flag byte of face i; 0 outside the array.
  int FaceFlag(int i) const { return i >= 0 && i < _faceFlags.Size() ? _faceFlags[i] : 0; }
  bool FaceSelected(int i) const { return FaceFlag(i) != 0; }

  /// Weights sized to max(owner's point count, atLeast); new weights 0.
  void ValidatePoints(int atLeast = -1);
  /// Face flags sized to max(owner's face count, atLeast); new flags 0.
  void ValidateFaces(int atLeast = -1);
  void Validate()
  {
    ValidatePoints(-1);
    ValidateFaces(-1);
  }
  /// Drops the entries beyond the owner's counts; shorter arrays stay as they are.
  void Trim();
  /// Brings shorter arrays to the owner's counts (new entries 0); longer ones stay.
  void Extend();
  /// Everything unselected at the owner's counts.
  void Clear();

  /// Stores round(w x 255), ties to even, clamped to 0..255. An index beyond the array
  /// first validates the selection; an index still outside it (or negative) is ignored.
  void SetPointWeight(int i, float w);
  /// Stores the weight byte itself, with the same index rule.
  void SetPointWeightByte(int i, int weight);
  /// Validates, then stores the byte (an index outside the face count is ignored).
  void SetFaceSelected(int i, int flag = 1);

  /// Validate, then remove one entry (later ones move down); an index outside the array
  /// reports "Array index out of range" and changes nothing.
  void DeletePoint(int i);
  void DeleteFace(int i);

  /// Numbers of non-zero weights and of non-zero face flags.
  int NPoints() const;
  int NFaces() const;
  bool IsEmpty() const { return NPoints() == 0 && NFaces() == 0; }

  /// Validate, then weight[map[i]] = old weight[i] (map: old index to new, a
  /// permutation of the owner's points; entries outside the array are passed over).
  void PermutePoints(const int *map);
  void PermuteFaces(const int *map);

  /// Every vertex of every selected face gets weight 255.
  void SelectPointsFromFaces();
  /// Every unselected face whose vertices all have a non-zero weight becomes selected
  /// (a face without vertices too); selected faces stay selected.
  void SelectFacesFromPoints();
  /// Every face flag 1, every weight 255.
  void SelectAll();
  /// Face flags negated (0 <-> 1), weights 255 - w.
  void Invert();
  /// Sum over the points of non-zero weight w of position x w/255, divided by the number
  /// of such points (not by the sum of the weights); (0, 0, 0) when there is none.
  Vector3P GetCenter() const;

  /// Set operations with another selection of the same level, over the other's array
  /// counts (and never beyond this one's after validation): weights added (at most
  /// 255) / subtracted (at least 0) / minimum / maximum; a face ends selected (1) when
  /// selected in either / only in this / in both / in either. Entries beyond the
  /// other's counts stay as they are.
  Selection &operator+=(const Selection &other);
  Selection &operator-=(const Selection &other);
  Selection &operator&=(const Selection &other);
  Selection &operator|=(const Selection &other);

  /// One byte (256 - w) mod 256 per point of the owner, then a flag byte per face of
  /// the owner, as after Validate (the selection itself is left as it is).
  void Save(std::ostream &out) const;
  /// Reads np point bytes, sizes the face flags to at least nf and the weights to at
  /// least np, reads nf face bytes, sets weight i = (256 - byte i) mod 256 and moves the
  /// stream forward by skip bytes. Point bytes the stream does not deliver give weight
  /// 0; face flags it does not deliver keep their value. The caller tests the stream.
  void Load(int np, std::istream &in, int nf, int skip);
};

/// A selection with a name, held in one of the level's named-selection slots.
class NamedSelection : public Selection
{
  RString _name;

public:
  NamedSelection(ObjectData *owner, const char *name) : Selection(owner), _name(name) {}
  NamedSelection(const Selection &src, const char *name) : Selection(src), _name(name) {}

  /// The name stays as the selection was made with it: the level finds its slots by it.
  const RString &Name() const { return _name; }
};

} // namespace KorvaneLib
