// The level's sharp-edge list: pairs of point indices, the smaller first, ordered by the
// first index and then the second, without duplicates.
#include "modellib/ObjectData.hpp"

#include <algorithm>

namespace KorvaneLib
{

// Puts the smaller index first, so (7, 3) and (3, 7) both become the pair 3, 7 and an edge matches
// whichever way round it is given.
static SharpEdge Ordered(int a, int b)
{
  SharpEdge e;
  e.first = a < b ? a : b;
  e.second = a < b ? b : a;
  return e;
}

bool ObjectData::EnumSharpEdges(int &pos, int &a, int &b) const
{
  if (pos < 0 || pos >= _sharpEdges.Size()) return false;
  a = _sharpEdges[pos].first;
  b = _sharpEdges[pos].second;
  ++pos;
  return true;
}

// Restores the order and uniqueness that the binary searches below depend on. The sort has to come
// first, because std::unique drops only equal neighbours.
void ObjectData::SortSharpEdges()
{
  std::sort(_sharpEdges.begin(), _sharpEdges.end());
  SharpEdge *end = std::unique(_sharpEdges.begin(), _sharpEdges.end());
  _sharpEdges.Resize(int(end - _sharpEdges.begin()));
}

int ObjectData::FindSharpEdge(int a, int b) const
{
  SharpEdge e = Ordered(a, b);
  const SharpEdge *at = std::lower_bound(_sharpEdges.begin(), _sharpEdges.end(), e);
  // lower_bound gives the first pair not less than e, which may be a different pair or the end, so
  // both are ruled out.
  return at != _sharpEdges.end() && *at == e ? int(at - _sharpEdges.begin()) : -1;
}

void ObjectData::AddSharpEdge(int a, int b)
{
  SharpEdge e = Ordered(a, b);
  const SharpEdge *at = std::lower_bound(_sharpEdges.begin(), _sharpEdges.end(), e);
  if (at != _sharpEdges.end() && *at == e) return;
  // Inserting at the lower bound keeps the list sorted without another sort.
  _sharpEdges.Insert(int(at - _sharpEdges.begin()), e);
}

void ObjectData::RemoveSharpEdge(int a, int b)
{
  int at = FindSharpEdge(a, b);
  if (at >= 0) _sharpEdges.Delete(at);
}

void ObjectData::DeleteSharpEdgeAt(int pos)
{
  _sharpEdges.Delete(pos);
}

void ObjectData::ClearSharpEdges()
{
  if (_sharpEdges.Size() > 0) _sharpEdges.Clear();
}

} // namespace KorvaneLib
