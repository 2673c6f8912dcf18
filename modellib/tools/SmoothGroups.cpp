// Smoothing groups: faces that reach each other through shared normals and smooth edges
// form a group; each group gets the lowest bit that no touching group has.
#include "modellib/PointFaces.hpp"
#include "modellib/RegionMarks.hpp"
#include "modellib/tools/GeometryHelpers.hpp"
#include "modellib/tools/SharpRuns.hpp"
#include "modellib/tools/Topology.hpp"

#include "Es/Containers/NumberHash.hpp"

#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <span>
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

// What a face brings to the growth of a group: its points, its normals and its edges,
// each sorted (the order of its vertices plays no part: a face joins by whether it shares
// a marked normal, by the levels of its points and by the sharp edges among them, and it
// raises its points and marks its normals). Faces of one signature join the same groups
// in the same rounds, but for the copies of a group's first face.
struct FaceSignature
{
  int n = 0;
  std::array<int32_t, MaxFaceVertices> points{}, normals{};
  std::array<uint64_t, MaxFaceVertices> edges{};

  bool operator==(const FaceSignature &) const = default;
};

// Sorts the four values (a network of five exchanges).
template <class T>
void SortFour(std::array<T, MaxFaceVertices> &v)
{
  static_assert(MaxFaceVertices == 4);
  auto order = [&](size_t i, size_t j) {
    if (v[j] < v[i]) std::swap(v[i], v[j]);
  };
  order(0, 1), order(2, 3), order(0, 2), order(1, 3), order(1, 2);
}

FaceSignature SignatureOf(const ObjFace &face)
{
  FaceSignature s;
  s.n = UsedVertices(face);
  for (int k = 0; k < s.n; ++k)
  {
    const int a = face.vs[k].point, b = face.vs[(k + 1) % s.n].point;
    s.points[size_t(k)] = a;
    s.normals[size_t(k)] = face.vs[k].normal;
    s.edges[size_t(k)] = UndirectedEdgeKey(a, b);
  }
  // (the unused places hold 0 in every face of n vertices, sorted in with the rest)
  SortFour(s.points);
  SortFour(s.normals);
  SortFour(s.edges);
  return s;
}

// The faces of a level in sets of one signature, each known by its first face: a crowd
// of faces over a few points makes a few sets however many faces it has, and its groups
// grow over the sets. Only faces whose every point has more than CopiesAbove faces are
// looked at for copies (k copies of a face give each of its points k faces); the others,
// as on ordinary levels, are sets of their own at the cost of a count.
class FaceCopies
{
public:
  static constexpr int CopiesAbove = 16;

  /// together: faces of one signature in one set; else each face a set of its own.
  FaceCopies(const ObjectData &level, bool together)
  {
    const int nf = level.NFaces(), np = level.NPoints();
    _first.resize(size_t(nf));
    _size.assign(size_t(nf), 0);
    for (int f = 0; f < nf; ++f) _first[size_t(f)] = f;
    if (together) Gather(level, nf, np);
    for (int f = 0; f < nf; ++f) ++_size[size_t(_first[size_t(f)])];
  }
  /// The first face of the set of f.
  int First(int f) const { return _first[size_t(f)]; }
  /// Whether f is the first of its set.
  bool Stands(int f) const { return _first[size_t(f)] == f; }
  /// The faces of the set of its first face first.
  int Size(int first) const { return _size[size_t(first)]; }

private:
  std::vector<int> _first, _size;

  void Gather(const ObjectData &level, int nf, int np)
  {
    std::vector<int> faces(size_t(np), 0);
    for (int f = 0; f < nf; ++f)
      EachDistinct(level.Face(f), &FaceVertex::point, np, [&](int p) { ++faces[size_t(p)]; });
    auto crowded = [&](const ObjFace &face) {
      bool any = false, all = true;
      EachDistinct(face, &FaceVertex::point, np, [&](int p) {
        any = true;
        all = all && faces[size_t(p)] > CopiesAbove;
      });
      return any && all;
    };
    // the faces by a keyed hash of their signatures (no level can make them collide by
    // design), then each run of one hash split by the signatures themselves
    const KeyedMix mix;
    std::vector<std::pair<uint64_t, int>> order;
    for (int f = 0; f < nf; ++f)
    {
      if (!crowded(level.Face(f))) continue;
      const FaceSignature s = SignatureOf(level.Face(f));
      uint64_t h = mix(uint64_t(uint32_t(s.n)));
      for (size_t k = 0; k < MaxFaceVertices; ++k)
        h = mix(h ^ (uint64_t(uint32_t(s.points[k])) << 32 | uint32_t(s.normals[k])), s.edges[k]);
      order.push_back({h, f});
    }
    std::sort(order.begin(), order.end());
    std::vector<std::pair<FaceSignature, int>> firsts; // of the run, with their faces
    for (size_t i = 0; i < order.size();)
    {
      size_t end = i + 1;
      while (end < order.size() && order[end].first == order[i].first) ++end;
      if (end == i + 1)
      {
        i = end; // a face alone
        continue;
      }
      firsts.clear();
      for (; i < end; ++i)
      {
        const int f = order[i].second;
        const FaceSignature s = SignatureOf(level.Face(f));
        auto same = std::find_if(firsts.begin(), firsts.end(), [&](const auto &x) { return x.first == s; });
        if (same == firsts.end()) firsts.push_back({s, f}); // (faces rise within a run)
        else _first[size_t(f)] = same->second;
      }
    }
  }
};

// The growth of one group after another over a level (see SmoothGroups): the faces of
// each point, and the marks of the group that grows now.
class GroupGrowth
{
public:
  /// runsAbove: see SmoothGroupOptions. Only the faces that stand(f) holds take part (the
  /// first of each set of copies, FaceCopies); the others are never looked at.
  GroupGrowth(const ObjectData &level, const SharpEdgeSet &sharp, size_t runsAbove,
              const std::function<bool(int)> &stands);
  /// Grows the group of the seed; Group() holds it, in the order its faces joined.
  void Grow(int seed);
  const std::vector<int> &Group() const { return _group; }
  /// The lowest bit that no face touching the group (outside it) has in its mask, nor
  /// used; 31 when they have every bit.
  int FreeBit(const AutoArray<int> &masks, int used = 0);
  /// The group's faces take bit into their masks.
  void Take(int bit, AutoArray<int> &masks);
  /// Takes back the marks of the group, point by point.
  void Clear();

private:
  const ObjectData &_level;
  const SharpEdgeSet &_sharp;
  const int _nf, _np, _nn;
  PointFaces _faces, _normalFaces; // the faces of each point, and of each normal
  SharpRuns _runs;                  // the faces of points of many faces, by sharp edge
  std::vector<int> _pointMasks; // the masks of each point's faces, or-ed
  // For each point of more faces than _countsAbove: how many of its faces have each bit,
  // and how many faces of the group that FreeBit weighs; -1 for the others. Counted when
  // a group first holds a face of an earlier one (CountBits), kept from then on.
  const size_t _countsAbove;
  std::vector<int> _countsOf;
  std::vector<std::array<int, 32>> _bitFaces, _groupBitFaces;
  size_t _markedFaces = 0;      // the faces of the marked normals, counted per normal
  AutoArray<uint8_t> _pointLevel, _normalUsed, _faceLevel;
  RegionMarks _looked;       // the faces this look has taken
  RegionMarks _pointsLooked; // the points whose faces this round has looked at
  std::vector<int> _group, _points, _normals;
  std::vector<int> _levelOne; // the points of level 1 this round

  /// Calls use(p) for each point of face f in the level, once.
  template <class F>
  void EachPoint(int f, F &&use) const;
  /// What looking at the faces of point p (of level 1) costs, the runs that cannot join a
  /// step each; counted up to limit.
  size_t AroundCost(int p, size_t limit) const;
  /// Calls use(g) for each face g of point p that this look has not taken yet, less the
  /// runs that cannot join.
  template <class F>
  void Around(int p, F &&use);
  /// The faces of the run cannot join: its sharp edge joins two points of level 1.
  bool Blocked(const SharpRuns::Run &run) const
  {
    return run.a >= 0 && _pointLevel[run.a] == 1 && _pointLevel[run.b] == 1;
  }
  bool Joins(int f) const;
  /// Counts the bits of the faces of the points of many faces.
  void CountBits(const AutoArray<int> &masks);
  /// Raises the levels of the points of the faces _group[from, end) and marks their
  /// normals.
  void RaiseLevels(size_t from, size_t end);
};

GroupGrowth::GroupGrowth(const ObjectData &level, const SharpEdgeSet &sharp, size_t runsAbove,
                         const std::function<bool(int)> &stands)
  : _level(level), _sharp(sharp), _nf(level.NFaces()), _np(level.NPoints()), _nn(level.NNormals()),
    _countsAbove(runsAbove)
{
  _faces.BuildWhere(level, stands);
  _runs.Build(level, sharp, _faces, runsAbove);
  _normalFaces.BuildWhere(level, stands, &FaceVertex::normal);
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

size_t GroupGrowth::AroundCost(int p, size_t limit) const
{
  if (!_runs.Has(p)) return _faces.Of(p).size();
  size_t cost = 0;
  for (const SharpRuns::Run &run : _runs.Of(p))
  {
    cost += Blocked(run) ? 1 : size_t(run.end - run.begin);
    if (cost > limit) break;
  }
  return cost;
}

template <class F>
void GroupGrowth::Around(int p, F &&use)
{
  auto take = [&](std::span<const int> faces) {
    for (const int g : faces)
    {
      if (_looked.Marked(g)) continue;
      _looked.Mark(g);
      use(g);
    }
  };
  if (!_runs.Has(p)) return take(_faces.Of(p));
  for (const SharpRuns::Run &run : _runs.Of(p))
    if (!Blocked(run)) take(_runs.Faces(run));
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
        _sharp.Has(a, b))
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
    _levelOne.clear();
    _pointsLooked.Start(_np);
    for (size_t i = levelOne; i < end; ++i)
      EachPoint(_group[i], [&](int p) {
        if (_pointLevel[p] != 1 || _pointsLooked.Marked(p)) return;
        _pointsLooked.Mark(p);
        _levelOne.push_back(p);
      });
    // Which faces join a round does not depend on the order they are looked at in.
    auto join = [&](int g) {
      if (_faceLevel[g] != 0 || !Joins(g)) return;
      _faceLevel[g] = 1;
      _group.push_back(g);
      joined = true;
    };
    // A face that joins holds a point of level 1 and a marked normal: it is found around
    // those points, or among the faces of the marked normals where they are fewer.
    size_t around = 0;
    for (size_t i = 0; i < _levelOne.size() && around <= _markedFaces; ++i)
      around += AroundCost(_levelOne[i], _markedFaces - around);
    _looked.Start(_nf);
    if (around <= _markedFaces)
      for (int p : _levelOne) Around(p, join);
    else
      for (int n : _normals)
        for (const int g : _normalFaces.Of(n))
        {
          if (_looked.Marked(g)) continue;
          _looked.Mark(g);
          join(g);
        }
    levelTwo = levelOne;
    levelOne = end;
  }
}

int GroupGrowth::FreeBit(const AutoArray<int> &masks, int used)
{
  // The group's points are those of its faces; while none of its faces has a mask yet,
  // the masks of each point's faces are those of the faces outside the group.
  bool unmasked = true;
  for (int f : _group) unmasked = unmasked && masks[f] == 0;
  if (unmasked)
    for (int p : _points) used |= _pointMasks[size_t(p)];
  else
  {
    // A point of many faces has a bit outside the group when more of its faces have it
    // than faces of the group do.
    if (_countsOf.empty()) CountBits(masks);
    auto counts = [&](int p) { return _countsOf.empty() ? -1 : _countsOf[size_t(p)]; };
    for (int f : _group)
      if (masks[f] != 0)
        EachPoint(f, [&](int p) {
          if (counts(p) < 0) return;
          for (uint32_t bits = uint32_t(masks[f]); bits; bits &= bits - 1)
            ++_groupBitFaces[size_t(counts(p))][size_t(std::countr_zero(bits))];
        });
    for (int p : _points)
    {
      const int c = counts(p);
      if (c < 0)
      {
        for (const int g : _faces.Of(p))
          if (_faceLevel[g] == 0) used |= masks[g];
        continue;
      }
      for (int b = 0; b < 32; ++b)
        if (_bitFaces[size_t(c)][size_t(b)] > _groupBitFaces[size_t(c)][size_t(b)]) used |= int(1u << b);
      _groupBitFaces[size_t(c)] = {};
    }
  }
  for (int b = 0; b < 32; ++b)
    if (!(used & (1 << b))) return b;
  return 31;
}

void GroupGrowth::CountBits(const AutoArray<int> &masks)
{
  _countsOf.assign(size_t(_np), -1);
  for (int p = 0; p < _np; ++p)
  {
    if (_faces.Of(p).size() <= _countsAbove) continue;
    _countsOf[size_t(p)] = int(_bitFaces.size());
    std::array<int, 32> &counts = _bitFaces.emplace_back();
    counts.fill(0);
    for (const int g : _faces.Of(p))
      for (uint32_t bits = uint32_t(masks[g]); bits; bits &= bits - 1) ++counts[size_t(std::countr_zero(bits))];
  }
  _groupBitFaces.assign(_bitFaces.size(), {});
}

void GroupGrowth::Take(int bit, AutoArray<int> &masks)
{
  const int taken = int(1u << bit);
  for (int f : _group)
  {
    if (masks[f] & taken) continue;
    masks[f] |= taken;
    EachPoint(f, [&](int p) {
      _pointMasks[size_t(p)] |= taken;
      if (!_countsOf.empty() && _countsOf[size_t(p)] >= 0) ++_bitFaces[size_t(_countsOf[size_t(p)])][size_t(bit)];
    });
  }
}

void GroupGrowth::Clear()
{
  _markedFaces = 0;
  for (int f : _group) _faceLevel[f] = 0;
  for (int p : _points) _pointLevel[p] = 0;
  for (int n : _normals) _normalUsed[n] = 0;
}

// The groups as their steps read: each pass clears every level, and each round raises
// the points of every face of level 1 or 2 and then tests every face of level 0 in turn.
// A pass costs the level's size times its rounds; GroupGrowth gives the same masks.
void SweptGroups(const ObjectData &level, const SharpEdgeSet &sharp, AutoArray<int> &masks)
{
  const int nf = level.NFaces(), np = level.NPoints(), nn = level.NNormals();
  std::vector<uint8_t> pointLevel, used, faceLevel;
  ProgressBar<int> progress(nf);
  for (int seed = 0;; ++seed)
  {
    while (seed < nf && masks[seed] != 0) ++seed;
    if (seed >= nf) return;
    progress.SetPos(seed);
    pointLevel.assign(size_t(np), 0);
    used.assign(size_t(nn), 0);
    faceLevel.assign(size_t(nf), 0);
    faceLevel[size_t(seed)] = 1;
    for (bool joined = true; joined;)
    {
      for (int f = 0; f < nf; ++f)
      {
        uint8_t &own = faceLevel[size_t(f)];
        if (own != 1 && own != 2) continue;
        const ObjFace &face = level.Face(f);
        for (int k = 0; k < UsedVertices(face); ++k)
        {
          const int p = face.vs[k].point, n = face.vs[k].normal;
          if (p >= 0 && p < np) pointLevel[size_t(p)] = std::max(pointLevel[size_t(p)], own);
          if (n >= 0 && n < nn) used[size_t(n)] = 1;
        }
        ++own;
      }
      joined = false;
      for (int f = 0; f < nf; ++f)
      {
        if (faceLevel[size_t(f)] != 0) continue;
        const ObjFace &face = level.Face(f);
        const int n = UsedVertices(face);
        bool shares = false;
        int highest = 0;
        for (int k = 0; k < n; ++k)
        {
          const int ni = face.vs[k].normal, p = face.vs[k].point;
          shares = shares || (ni >= 0 && ni < nn && used[size_t(ni)]);
          if (p >= 0 && p < np) highest = std::max<int>(highest, pointLevel[size_t(p)]);
        }
        bool smooth = shares && highest == 1;
        for (int k = 0; k < n && smooth; ++k)
        {
          const int a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
          smooth = !(a >= 0 && a < np && b >= 0 && b < np && pointLevel[size_t(a)] == 1 &&
                     pointLevel[size_t(b)] == 1 && sharp.Has(a, b));
        }
        if (!smooth) continue;
        faceLevel[size_t(f)] = 1;
        joined = true;
      }
    }
    int taken = 0;
    for (int f = 0; f < nf; ++f)
    {
      if (faceLevel[size_t(f)] != 0 || masks[f] == 0) continue;
      const ObjFace &face = level.Face(f);
      for (int k = 0; k < UsedVertices(face); ++k)
      {
        const int p = face.vs[k].point;
        if (p >= 0 && p < np && pointLevel[size_t(p)] != 0)
        {
          taken |= masks[f];
          break;
        }
      }
    }
    int bit = 0;
    while (bit < 31 && (uint32_t(taken) >> bit & 1u)) ++bit;
    for (int f = 0; f < nf; ++f)
      if (faceLevel[size_t(f)] != 0) masks[f] |= int(1u << bit);
  }
}

// Whether the copies of a group's seed join its group in the first round: they share its
// marked normals, all their points are of level 1, and none of their edges is sharp.
bool CopiesJoinTheirSeed(const ObjFace &face, int np, int nn, const SharpEdgeSet &sharp)
{
  const int n = UsedVertices(face);
  bool normal = false, point = false;
  for (int k = 0; k < n; ++k)
  {
    const int ni = face.vs[k].normal, a = face.vs[k].point, b = face.vs[(k + 1) % n].point;
    normal = normal || (ni >= 0 && ni < nn);
    point = point || (a >= 0 && a < np);
    if (a >= 0 && a < np && b >= 0 && b < np && sharp.Has(a, b)) return false;
  }
  return normal && point;
}

// Whether a face has a point of the level (a face of the group that has one touches it).
bool HasPointIn(const ObjFace &face, int np)
{
  for (int k = 0; k < UsedVertices(face); ++k)
    if (face.vs[k].point >= 0 && face.vs[k].point < np) return true;
  return false;
}

} // namespace

// A group grows from its seed in rounds: each round the faces that joined last (level
// 1) and those that joined the round before (level 2) raise the levels of their points
// and mark their normals; then a face joins when it shares a marked normal, touches a
// point of level 1 and none of level 2, and crosses no sharp edge between two points of
// level 1. A face can only join through a point of level 1, so each round looks at the
// faces around the points of the last faces to join (from a table of each point's
// faces), or at those of the marked normals where they are fewer; around a point of many
// faces, those that share a sharp edge between two points of level 1 are passed over
// together (SharpRuns). The marks are taken back point by point: a group costs time in
// proportion to the faces around it, not to the level, also where copies of a face or
// faces folded over one sharp edge make every face a group of its own.
bool SmoothGroups(ObjectData &level, AutoArray<int> &masks, const SmoothGroupOptions &options)
{
  level.RecalcNormals();
  const SharpEdgeSet sharp(level);
  const int nf = level.NFaces();
  Fill(masks, nf, 0);
  if (options.sweep)
  {
    SweptGroups(level, sharp, masks);
    return true;
  }
  // The groups grow over the first faces of the sets of copies (FaceCopies). A set's
  // faces share every bit of a group that another face seeds; a group seeded by a face of
  // the set holds the whole set where its copies join in the first round, else that face
  // alone (and the other faces of the set lie around it). masks holds the bits of each
  // face's own group, setBits those of the groups that take whole sets, setMasks (by
  // first face) the bits of any face of the set, which the growth weighs.
  const FaceCopies copies(level, options.copiesTogether);
  GroupGrowth growth(level, sharp, options.runsAbove, [&](int f) { return copies.Stands(f); });
  std::vector<int> setBits(size_t(nf), 0);
  AutoArray<int> setMasks;
  Fill(setMasks, nf, 0);
  ProgressBar<int> progress(nf);
  for (int seed = 0; seed < nf; ++seed)
  {
    const int first = copies.First(seed);
    if ((masks[seed] | setBits[size_t(first)]) != 0) continue;
    progress.SetPos(seed);
    growth.Grow(first);
    const ObjFace &face = level.Face(seed);
    const bool whole = CopiesJoinTheirSeed(face, level.NPoints(), level.NNormals(), sharp);
    const bool around = !whole && copies.Size(first) > 1 && HasPointIn(face, level.NPoints());
    const int bit = growth.FreeBit(setMasks, around ? setMasks[first] : 0);
    growth.Take(bit, setMasks);
    for (const int g : growth.Group())
    {
      if (g == first && !whole) masks[seed] |= int(1u << bit);
      else setBits[size_t(g)] |= int(1u << bit);
    }
    growth.Clear();
  }
  for (int f = 0; f < nf; ++f) masks[f] |= setBits[size_t(copies.First(f))];
  return true;
}

} // namespace KorvaneLib
