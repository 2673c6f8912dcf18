#pragma once
// One set of texture coordinates of a level: four pairs per face, the pair of vertex j
// of face i at 4i + j, whether the vertex is used or not.

#include "Es/Containers/Array.hpp"
#include "modellib/ModelRecords.hpp"

namespace KorvaneLib
{

class ObjectData;
class Selection;

class ObjUVSet
{
  AutoArray<UVPair> _coords;
  int _id;
  ObjectData *_owner;

public:
  ObjUVSet(ObjectData *owner, int id) : _id(id), _owner(owner) {}
  /// Coordinates and id copied, for another owner.
  ObjUVSet(const ObjUVSet &src, ObjectData *owner) : _coords(src._coords), _id(src._id), _owner(owner) {}
  ObjUVSet(const ObjUVSet &) = delete;
  ObjUVSet &operator=(const ObjUVSet &) = delete;

  int GetId() const { return _id; }
  void SetId(int id) { _id = id; }
  ObjectData *GetOwner() const { return _owner; }
  /// For a set handed to another level with its coordinates.
  void SetOwner(ObjectData *owner) { _owner = owner; }
  AutoArray<UVPair> &Coords() { return _coords; }
  const AutoArray<UVPair> &Coords() const { return _coords; }

  /// Sizes the array to exactly four pairs per face of the owner (new pairs (0, 0)).
  void Resize();
  /// Room for the pairs of n faces; the size does not change.
  void ReserveFaceRoom(int n);
  /// The pair of vertex j of face i; (0, 0) beyond the array (or for a negative index).
  UVPair Get(int j, int i) const;
  /// Stores the pair; a place beyond the array first sizes it to the owner; a place
  /// still outside (a face index not below the owner's face count, or negative) is
  /// ignored.
  void Set(int j, int i, const UVPair &uv);
  /// Resizes, then keeps the four pairs of every face not selected in sel, in face
  /// order, and drops the others.
  void RemoveFaces(const Selection &sel);
  /// Resizes, then removes the four pairs of face i; a face outside the array reports
  /// "Array index out of range" and changes nothing.
  void DeleteFace(int i);
};

} // namespace KorvaneLib
