// "squarizesel": selected triangle pairs become quads where that gives a flat convex
// quad with continuous normals and mapping.
#include "modellib/FaceT.hpp"
#include "modellib/PointFaces.hpp"
#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/TriangleCrowds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <queue>
#include <span>
#include <tuple>
#include <vector>

namespace KorvaneLib
{

namespace
{

// Rotates the triangle until vertex first is vertex 0; follow moves along.
void RotateToFront(FaceT &face, int &first, int &follow)
{
  while (first != 0)
  {
    face.ShiftVertices();
    first = (first + 2) % 3;
    follow = (follow + 2) % 3;
  }
}

// Whether each corner of the quad lies within the distance of the plane through the
// other three (in double precision).
bool FlatWithin(const FaceT &quad, double distance)
{
  using namespace DoubleVector;
  Vec c[4];
  for (int i = 0; i < 4; ++i) c[i] = ToVec(quad.Position(i));
  for (int i = 0; i < 4; ++i)
  {
    const Vec &a = c[(i + 1) % 4], &b = c[(i + 2) % 4], &d = c[(i + 3) % 4];
    const Vec n = Cross(Sub(b, a), Sub(d, a));
    const double length = Length(n);
    if (!(length > 0) || !(std::fabs(Dot(n, Sub(c[i], a))) <= distance * length)) return false;
  }
  return true;
}

// Tries to join triangle a into triangle p; true when p took a in (a is left to delete).
bool TryJoin(ObjectData &level, int a, int p, double flatWithin)
{
  FaceT fa(level, a), fp(level, p);
  if (fa.N() != 3 || fp.N() != 3) return false;
  int qa[2], qp[2], found = 0;
  for (int j = 0; j < 3 && found < 2; ++j)
  {
    int k = fp.FindPoint(fa.GetPoint(j));
    if (k < 0) continue;
    qa[found] = j;
    qp[found] = k;
    ++found;
  }
  if (found < 2) return false;
  if (!(fa.CalculateNormal().DotProduct(fp.CalculateNormal()) >= 0.999f)) return false;
  if (qp[0] == qp[1]) return false;
  if (fa.GetNormal(qa[0]) != fp.GetNormal(qp[0]) || fa.GetNormal(qa[1]) != fp.GetNormal(qp[1])) return false;
  if (!(std::fabs(fa.GetU(qa[0]) - fp.GetU(qp[0])) <= 0.001f)) return false;
  if (!(std::fabs(fa.GetV(qa[1]) - fp.GetV(qp[1])) <= 0.001f)) return false;
  RotateToFront(fa, qa[0], qa[1]);
  RotateToFront(fp, qp[0], qp[1]);
  if (qa[1] == qp[1]) return false; // the shared edge runs the same way in both
  int x = qp[1] == 1 ? 2 : 1;
  FaceT quad(fa);
  quad.SetN(4);
  if (qa[1] == 1)
  {
    quad.CopyVertex(3, 2);
    quad.CopyVertex(2, 1);
    fp.CopyVertexTo(quad, 1, x);
  }
  else
    fp.CopyVertexTo(quad, 3, x);
  if (!quad.IsConvexPlanar() || (flatWithin >= 0 && !FlatWithin(quad, flatWithin))) return false;
  quad.CopyTo(fp);
  return true;
}

// The faces that triangle a tries, from the highest below a down: those that hold two of
// its points, from the faces of each point (the selected ones from the first face on), and
// with crowds, those of the crowded edges that may take it or change (TriangleCrowds.hpp).
class TriedFaces
{
public:
  TriedFaces(ObjectData &level, const PointFaces &selected, TriangleCrowds *crowds)
    : _level(level), _selected(selected), _crowds(crowds)
  {
  }
  /// Starts over for triangle a as it stands, with the faces below below; false when no
  /// try can change anything.
  bool Start(int a, int below);
  /// The next face, or -1 when there is none.
  int Next();
  /// Without crowds, all the faces to try, descending.
  const std::vector<int> &Plain() const { return _plain; }

private:
  ObjectData &_level;
  const PointFaces &_selected;
  TriangleCrowds *_crowds;
  std::vector<int> _plain; // the faces of the edges not crowded, descending
  size_t _plainAt = 0;
  std::priority_queue<std::pair<int, int>> _next; // (face, its set of crowds or -1)
  int _last = -1;
  std::array<int, 3> _own{}; // the triangle's points
};

bool TriedFaces::Start(int a, int below)
{
  _plain.clear();
  _next = {};
  _last = -1;
  const ObjFace &face = _level.Face(a);
  _own = {face.vs[0].point, face.vs[1].point, face.vs[2].point};
  bool crowds = _crowds && (_crowds->Crowded(_own[0], _own[1]) || _crowds->Crowded(_own[1], _own[2]) ||
                            _crowds->Crowded(_own[2], _own[0]));
  Vector3P normal;
  if (crowds)
  {
    normal = FaceT(_level, a).CalculateNormal();
    const TriangleCrowds::Reach reach = TriangleCrowds::ReachOf(normal);
    if (reach == TriangleCrowds::Reach::Nothing) return false;
    crowds = reach != TriangleCrowds::Reach::Anything;
  }
  // Only a face that holds two of the triangle's points can join it, or turn; for each
  // two points the shorter of their lists is walked (the centre of a fan holds every
  // face of it).
  for (int i = 0; i < 3; ++i)
  {
    const int pi = face.vs[i].point, pj = face.vs[(i + 1) % 3].point;
    if (pi == pj || (crowds && _crowds->Crowded(pi, pj))) continue;
    const std::span<const int> li = _selected.Of(pi), lj = _selected.Of(pj);
    const bool iShorter = li.size() <= lj.size();
    const std::span<const int> list = iShorter ? li : lj;
    const int other = iShorter ? pj : pi;
    for (auto at = list.begin(), end = std::lower_bound(list.begin(), list.end(), below); at != end; ++at)
    {
      const ObjFace &f = _level.Face(*at);
      for (int k = 0; k < f.n && k < MaxFaceVertices; ++k)
        if (f.vs[k].point == other)
        {
          _plain.push_back(*at);
          break;
        }
    }
  }
  std::sort(_plain.begin(), _plain.end(), std::greater<int>());
  _plain.erase(std::unique(_plain.begin(), _plain.end()), _plain.end());
  _plainAt = 0;
  if (crowds)
    _crowds->Candidates(a, normal, [&](int set) {
      const TriangleCrowds::Faces &faces = _crowds->FacesOf(set);
      auto at = faces.lower_bound(below);
      if (at != faces.begin()) _next.push({*--at, set});
    });
  return true;
}

int TriedFaces::Next()
{
  for (;;)
  {
    // the higher of the next face of the plain list and that of the crowds' sets
    int f = -1, from = -1;
    if (_plainAt < _plain.size()) f = _plain[_plainAt];
    if (!_next.empty() && _next.top().first >= f)
    {
      std::tie(f, from) = _next.top();
      _next.pop();
      const TriangleCrowds::Faces &faces = _crowds->FacesOf(from);
      auto at = faces.lower_bound(f);
      if (at != faces.begin()) _next.push({*--at, from});
    }
    else if (f >= 0)
      ++_plainAt;
    else
      return -1;
    if (f == _last) continue;
    _last = f;
    // the triangle's own copies change nothing
    const ObjFace &face = _level.Face(f);
    if (from >= 0 && face.n == 3 && face.vs[0].point == _own[0] && face.vs[1].point == _own[1] &&
        face.vs[2].point == _own[2])
      continue;
    return f;
  }
}

} // namespace

void SquarizeSelection(ObjectData &level, int firstFace, const SquarizeOptions &options)
{
  const Selection &selection = level.GetSelection();
  if (options.everyLowerFace)
  {
    // each pair in turn, as the steps read
    for (int a = level.NFaces() - 1; a >= firstFace; --a)
      if (selection.FaceSelected(a))
        for (int p = a - 1; p >= firstFace; --p)
          if (selection.FaceSelected(p) && TryJoin(level, a, p, options.flatWithin))
          {
            level.DeleteFace(a);
            break;
          }
    if (level.NNormals() == 0) level.NewNormal();
    return;
  }
  // The table of each point's faces stays right for every face below a: a face that
  // takes a triangle in becomes a quad, which joins nothing, and a face turned keeps its
  // points. The triangles taken in are deleted together at the end, which leaves what
  // deleting each at once from the highest down would: the faces below a, all that the
  // rest of the walk reads, are the same either way.
  std::vector<int> joined;
  PointFaces selected;
  selected.BuildWhere(level, [&](int f) { return f >= firstFace && selection.FaceSelected(f); });
  std::optional<TriangleCrowds> crowds;
  if (options.crowdedAbove >= 0) crowds.emplace(level, selected, size_t(options.crowdedAbove));
  if (crowds && crowds->Empty()) crowds.reset();
  TriedFaces tried(level, selected, crowds ? &*crowds : nullptr);
  for (int a = level.NFaces() - 1; a >= firstFace; --a)
  {
    if (!selection.FaceSelected(a) || level.Face(a).n != 3) continue;
    if (!tried.Start(a, a)) continue;
    if (!crowds)
    {
      for (int p : tried.Plain())
        if (selection.FaceSelected(p) && TryJoin(level, a, p, options.flatWithin))
        {
          joined.push_back(a);
          break;
        }
      continue;
    }
    for (int p = tried.Next(); p >= 0; p = tried.Next())
    {
      if (!selection.FaceSelected(p)) continue;
      const ObjFace &fp = level.Face(p);
      const TriangleCrowds::Order aBefore = crowds->OrderOf(a), pBefore = crowds->OrderOf(p);
      const bool triangle = fp.n == 3;
      const bool took = TryJoin(level, a, p, options.flatWithin);
      const bool aTurned = crowds->OrderOf(a) != aBefore;
      // the crowds keep the faces by their vertex order
      if (triangle && (fp.n != 3 || crowds->OrderOf(p) != pBefore)) crowds->Changed(p, pBefore);
      if (aTurned) crowds->Changed(a, aBefore);
      if (took)
      {
        joined.push_back(a);
        break;
      }
      // a turned meets the faces below otherwise
      if (aTurned && !tried.Start(a, p)) break;
    }
  }
  level.DeleteFaces(joined);
  if (level.NNormals() == 0) level.NewNormal();
}

} // namespace KorvaneLib
