// Smoothing groups: faces that reach each other through shared normals and smooth edges
// form a group; each group gets the lowest bit that no touching group has.
#include "modellib/PointFaces.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/Topology.hpp"

#include "support/base/ProgressBar.hpp"

#include <vector>

namespace KorvaneLib
{

namespace
{

template <class T>
void Fill(AutoArray<T> &array, int n, T value)
{
  array.Resize(n);
  for (T &x : array) x = value;
}

// Calls use(x) for each distinct x = vs[k].*field of the face in 0..count-1, in the
// order of its vertices.
template <class F>
void EachDistinct(const ObjFace &face, int32_t FaceVertex::*field, int count, F &&use)
{
  for (int k = 0; k < UsedVertices(face); ++k)
  {
    int x = face.vs[k].*field;
    if (x < 0 || x >= count) continue;
    bool again = false;
    for (int l = 0; l < k && !again; ++l) again = face.vs[l].*field == x;
    if (!again) use(x);
  }
}

bool IsSharp(const CEdges &sharp, int a, int b)
{
  return sharp.IsEdge(b, a) || sharp.IsEdge(a, b);
}

// The growth of one group after another over a level (see SmoothGroups): the faces of
// each point, and the marks of the group that grows now.
class GroupGrowth
{
public:
  GroupGrowth(const ObjectData &level, const CEdges &sharp);
  /// Grows the group of the seed; Group() holds it, in the order its faces joined.
  void Grow(int seed);
  const std::vector<int> &Group() const { return _group; }
  /// The lowest bit that no face touching the group (outside it) has in its mask; 31
  /// when they have every bit.
  int FreeBit(const AutoArray<int> &masks);
  /// The group's faces took bit into their masks.
  void Took(int bit);
  /// Takes back the marks of the group, point by point.
  void Clear();

private:
  const ObjectData &_level;
  const CEdges &_sharp;
  const int _nf, _np, _nn;
  PointFaces _faces, _normalFaces; // the faces of each point, and of each normal
  std::vector<int> _pointMasks; // the masks of each point's faces, or-ed
  size_t _markedFaces = 0;      // the faces of the marked normals, counted per normal
  AutoArray<uint8_t> _pointLevel, _normalUsed, _faceLevel;
  RegionMarks _looked; // the faces this look has taken
  std::vector<int> _group, _points, _normals;

  /// Calls use(p) for each point of face f in the level, once.
  template <class F>
  void EachPoint(int f, F &&use) const;
  /// Calls use(g) for each face g of point p that this look has not taken yet.
  template <class F>
  void Around(int p, F &&use);
  /// The same for the faces of point p that share a marked normal (the only ones that
  /// can join), found through the marked normals: for a point of more faces than theirs.
  template <class F>
  void AroundMarked(int p, F &&use);
  bool Joins(int f) const;
  /// Raises the levels of the points of the faces _group[from, end) and marks their
  /// normals.
  void RaiseLevels(size_t from, size_t end);
};

GroupGrowth::GroupGrowth(const ObjectData &level, const CEdges &sharp)
  : _level(level), _sharp(sharp), _nf(level.NFaces()), _np(level.NPoints()), _nn(level.NNormals())
{
  auto every = [](int) { return true; };
  _faces.BuildWhere(level, every);
  _normalFaces.BuildWhere(level, every, &FaceVertex::normal);
  _pointMasks.assign(size_t(_np), 0);
  Fill<uint8_t>(_pointLevel, _np, 0);
  Fill<uint8_t>(_normalUsed, _nn, 0);
  Fill<uint8_t>(_faceLevel, _nf, 0);
}

template <class F>
void GroupGrowth::EachPoint(int f, F &&use) const
{
  EachDistinct(_level.Face(f), &FaceVertex::point, _np, use);
}

template <class F>
void GroupGrowth::Around(int p, F &&use)
{
  for (const int g : _faces.Of(p))
  {
    if (_looked.Marked(g)) continue;
    _looked.Mark(g);
    use(g);
  }
}

template <class F>
void GroupGrowth::AroundMarked(int p, F &&use)
{
  for (int n : _normals)
    for (const int g : _normalFaces.Of(n))
    {
      if (_looked.Marked(g)) continue;
      bool around = false;
      EachPoint(g, [&](int q) { around = around || q == p; });
      if (!around) continue;
      _looked.Mark(g);
      use(g);
    }
}

bool GroupGrowth::Joins(int f) const
{
  const ObjFace &face = _level.Face(f);
  int n = UsedVertices(face);
  bool shares = false;
  int highest = 0;
  for (int k = 0; k < n; ++k)
  {
    int ni = face.vs[k].normal, p = face.vs[k].point;
    shares |= ni >= 0 && ni < _nn && _normalUsed[ni];
    if (p >= 0 && p < _np && _pointLevel[p] > highest) highest = _pointLevel[p];
  }
  if (!shares || highest != 1) return false;
  for (int k = 0; k < n; ++k)
  {
    int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
    if (a >= 0 && a < _np && b >= 0 && b < _np && _pointLevel[a] == 1 && _pointLevel[b] == 1 &&
        IsSharp(_sharp, a, b))
      return false;
  }
  return true;
}

void GroupGrowth::RaiseLevels(size_t from, size_t end)
{
  for (size_t i = from; i < end; ++i)
  {
    const int f = _group[i];
    const ObjFace &face = _level.Face(f);
    for (int k = 0; k < UsedVertices(face); ++k)
    {
      int p = face.vs[k].point, n = face.vs[k].normal;
      if (p >= 0 && p < _np && _pointLevel[p] < _faceLevel[f])
      {
        if (_pointLevel[p] == 0) _points.push_back(p);
        _pointLevel[p] = _faceLevel[f];
      }
      if (n >= 0 && n < _nn && !_normalUsed[n])
      {
        _normalUsed[n] = 1;
        _normals.push_back(n);
        _markedFaces += _normalFaces.Of(n).size();
      }
    }
    ++_faceLevel[f];
  }
}

void GroupGrowth::Grow(int seed)
{
  _group.assign(1, seed);
  _points.clear();
  _normals.clear();
  _faceLevel[seed] = 1;
  // _group[levelTwo, levelOne) joined the round before the last, _group[levelOne, end)
  // in the last round
  size_t levelTwo = 0, levelOne = 0;
  for (bool joined = true; joined;)
  {
    joined = false;
    const size_t end = _group.size();
    RaiseLevels(levelTwo, end);
    _looked.Start(_nf);
    for (size_t i = levelOne; i < end; ++i)
      EachPoint(_group[i], [&](int p) {
        if (_pointLevel[p] != 1) return;
        // Which faces join a round does not depend on the order they are looked at in.
        auto join = [&](int g) {
          if (_faceLevel[g] != 0 || !Joins(g)) return;
          _faceLevel[g] = 1;
          _group.push_back(g);
          joined = true;
        };
        if (_faces.Of(p).size() > _markedFaces) AroundMarked(p, join);
        else Around(p, join);
      });
    levelTwo = levelOne;
    levelOne = end;
  }
}

int GroupGrowth::FreeBit(const AutoArray<int> &masks)
{
  int used = 0;
  // The group's points are those of its faces; while none of its faces has a mask yet,
  // the masks of each point's faces are those of the faces outside the group.
  bool unmasked = true;
  for (int f : _group) unmasked = unmasked && masks[f] == 0;
  if (unmasked)
    for (int p : _points) used |= _pointMasks[size_t(p)];
  else
  {
    _looked.Start(_nf);
    for (int p : _points)
      Around(p, [&](int g) {
        if (_faceLevel[g] == 0 && masks[g] != 0) used |= masks[g];
      });
  }
  for (int b = 0; b < 32; ++b)
    if (!(used & (1 << b))) return b;
  return 31;
}

void GroupGrowth::Took(int bit)
{
  for (int f : _group) EachPoint(f, [&](int p) { _pointMasks[size_t(p)] |= int(1u << bit); });
}

void GroupGrowth::Clear()
{
  _markedFaces = 0;
  for (int f : _group) _faceLevel[f] = 0;
  for (int p : _points) _pointLevel[p] = 0;
  for (int n : _normals) _normalUsed[n] = 0;
}

} // namespace

// A group grows from its seed in rounds: each round the faces that joined last (level
// 1) and those that joined the round before (level 2) raise the levels of their points
// and mark their normals; then a face joins when it shares a marked normal, touches a
// point of level 1 and none of level 2, and crosses no sharp edge between two points of
// level 1. A face can only join through a point of level 1, so each round looks at the
// faces around the points of the last faces to join (from a table of each point's
// faces), and the marks are taken back point by point: a group costs time in proportion
// to the faces around it, not to the level.
bool SmoothGroups(ObjectData &level, AutoArray<int> &masks)
{
  level.RecalcNormals();
  CEdges sharp;
  level.BuildSharpEdgeTable(sharp);
  const int nf = level.NFaces();
  Fill(masks, nf, 0);
  GroupGrowth growth(level, sharp);
  ProgressBar<int> progress(nf);
  for (int seed = 0;; ++seed)
  {
    while (seed < nf && masks[seed] != 0) ++seed;
    if (seed >= nf) return true;
    progress.SetPos(seed);
    growth.Grow(seed);
    int bit = growth.FreeBit(masks);
    for (int f : growth.Group()) masks[f] |= int(1u << bit);
    growth.Took(bit);
    growth.Clear();
  }
}

} // namespace KorvaneLib
