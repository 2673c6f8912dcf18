#pragma once
// The search in a k-d tree. From the point tested, the directions to the points of a box
// lie in a cone around the direction to the box's centre, of half angle asin(r / d) (r
// the box's half diagonal, d the distance of its centre); two boxes hold no pair when the
// widest angle between their cones stays below the straight angle, with a margin far
// beyond the error of the single-precision cosine. A box that comes closer to the point
// than MinReach has no cone: it is opened down to its points, which are tested as the
// plain search tests them (there the squares of single precision lose their bits).

#include "modellib/tools/DoubleVector.hpp"
#include "modellib/tools/hull/HullThinningSearch.hpp"

#include <utility>
#include <vector>

namespace KorvaneLib
{
namespace HullThinningSearch
{

class TreeSearch
{
  struct Node
  {
    Vec lo, hi;
    int first = 0, count = 0, left = -1, right = -1;
  };
  struct Cone
  {
    Vec axis;
    double sine, cosine; ///< of the half angle; a negative cosine: no cone
    double rise;         ///< the largest n . u over its directions u (4 for no cone)
    /// cos of the limit less the half angle (2 for no cone, which every cone's cosine
    /// stays below); its sine is made where Apart needs it, from sine and cosine
    double cosRest = 2;
    int search = 0; ///< the search it was made for (0: none yet)
  };
  static constexpr int LeafSize = 1;
  static constexpr double MinReach = 1e-6;
  const std::vector<Vector3P> &_at;
  const std::vector<char> &_alive;
  struct Item
  {
    Vec p;
    int index;
  };
  std::vector<Item> _order; // the points in the order of the leaves, with their positions
  std::vector<int> _leafOf;
  std::vector<Node> _nodes;
  // What an anchor's walk reads of a box, in one record: its centre, (radius +
  // MinReach)^2, sin(limit) radius and radius^2 (AnchorApart's terms), its halves, and
  // for a leaf its point (left -1); and the radius, which with the centre makes the
  // box's cone. A cache line each, which also makes a record's address from its index
  // in one shift.
  struct alignas(64) WalkBox
  {
    Vec centre;
    double reach2, sinRadius, radius2;
    int left, right; ///< for a leaf: -1 and its point
    double radius;
  };
  static_assert(sizeof(WalkBox) == 64);
  std::vector<WalkBox> _walk;
  std::vector<int> _parent, _living; // of each node: its parent, its living points
  std::vector<Cone> _cone; // of each node, kept while its search lasts
  int _query = -1, _search = 0; // the point tested; the search (cones are kept for it)
  Vec _from{};
  double _cosLimit, _sinLimit;
  // For any unit n, n . (u_p + u_k) >= -|u_p + u_k|, and for the unit directions of a
  // straight pair |u_p + u_k| is at most -_sumLimit: two boxes whose directions both fall
  // far enough below a plane hold no pair. With the plane of the hull face nearest to the
  // point, that passes over all but the boxes along the point's tangent plane.
  bool _planeSet = false;
  Vec _normal{};
  double _sumLimit;
  // The pair the last search found; the anchor of Opposite and its direction as a cone
  // without width.
  std::pair<int, int> _pair{-1, -1};
  int _anchor = -1, _boxesLeft = 0;
  Cone _anchorCone{};
  // Of each point, the partner the last OppositeOf from it as the anchor found (-1
  // none). Where one anchor serves many points in a row (a corner of a building and the
  // points of its floors), each point's partner lies far along the ray from the anchor
  // through it, near the last point's partner: a walk up from the last partner's leaf,
  // which looks at every box the walk from the point's leaf looks at, in another order,
  // mostly reaches it within a few boxes. Elsewhere the partner it finds, far from the
  // point, makes a poorer anchor for the next points than the one near it that the walk
  // from the point finds, and their searches cost more. So each walk that may start at
  // the last partner takes the start whose record is the lower, the other on one walk
  // in WalkRetryEvery: the work of the searches (boxes of OppositeOf, pairs of boxes of
  // Between) from one such choice to the next counts to the start chosen, its record
  // halved every WalkRecent walks.
  std::vector<int> _partnerOf;
  struct WalkRecord
  {
    long long walks = 0, work = 0;
  };
  static constexpr int WalkRetryEvery = 32, WalkRecent = 1024;
  WalkRecord _walks[2]; // the walk from the point's leaf, from the last partner's
  int _walksChosen = 0, _lastWalk = -1; // the start the last choice took
  long long _walkBoxes = 0, _lastWork = 0; // the boxes of every OppositeOf; the work then
  // BetweenAlongPlane's points (those along the plane paired as they come, with their
  // positions, then the places in the leaves' order of those after the first EarlyAlong
  // once every point is in) and the chains of their directions; the largest coordinate.
  static constexpr int EarlyAlong = 256, MaxClose = 32, MaxAlong = 4096;
  std::vector<int> _close, _along, _later;
  std::vector<Vector3P> _alongAt;
  DirectionChains _chains{MaxAlong + 1};
  double _scale = 0;
  // The points whose thinning is not decided yet (none unless given): a pair with one
  // of them below the point tested is no answer either way; the searches note it and go
  // on.
  const std::vector<char> *_undecided = nullptr;
  bool _unsure = false;
  int _pairsLeft = -1;     // of the pairs of boxes Between may look at, -1 for no bound
  long long _pairsLooked = 0; // by Between, in all
  std::vector<int> _unsurePoints;

  // Whether x is a leaf whose living points all lie where the point tested lies, to the
  // last bit of single precision: their directions have no length, so they make no pair.
  bool Directionless(int x) const;
  // Starts a search for point i, pruned along the plane across normal when given.
  void Start(int i, const Vec *normal);
  // Whether the pair holds a point not decided below the point tested (then noted).
  bool Unsure(int p, int k);

  // Splits at the median of the longest side of a box around the points (the parent's
  // box cut at its median); each node's own box is made from its children's.
  int Build(int first, int count, int parent, Vec lo, Vec hi);

  // The cone of box x seen from the point tested, made once for each search (the lookup
  // inlined where the search looks at a pair of boxes, the making not).
  const Cone &ConeOf(int x)
  {
    const Cone &cone = _cone[size_t(x)];
    return cone.search == _search ? cone : MakeCone(x);
  }
  const Cone &MakeCone(int x);

  // Whether the widest angle between directions of the two cones (their axes' angle
  // plus both half angles) stays below the limit; false when either has no cone. With
  // a and b the half angles: b < limit - a, and the axes' angle below (limit - a) - b,
  // by cosines (both in [0, pi]) from a's rest (limit - a), its cosine made with its
  // cone.
  bool Apart(const Cone &a, const Cone &b, bool same) const
  {
    return b.cosine > a.cosRest && (same ? 1.0 : DoubleVector::Dot(a.axis, b.axis)) >
                                     a.cosRest * b.cosine + (_sinLimit * a.cosine - _cosLimit * a.sine) * b.sine;
  }

  bool PointsStraight(int x, int y);

  // Apart for box x's cone and the anchor's direction a (a cone without width), by
  // squares: with c the offset of the box's centre, d its length and r the box's radius,
  // the widest angle stays below the limit when c . a - sin(limit) r > cos(limit)
  // sqrt(d^2 - r^2) (the cosine of the limit is negative). -1 when the box has no cone,
  // else 1 apart, 0 not; key orders boxes as the cosine of the centre's direction with a
  // does (that cosine times its size). The walk hands it the point tested, the anchor's
  // direction and cos(limit)^2.
  static int AnchorApart(const WalkBox &box, const Vec &from, const Vec &axis, double cos2, double &key);

  // Whether box x holds a living point k that the point lies between with the anchor
  // (its cone, _anchor): the box is passed over when no direction in it comes near the
  // anchor's opposite, its half more nearly opposite the anchor opened first. Stops
  // without an answer (false) when the budget of boxes runs out. The boxes come from a
  // stack of their own, in the order of a depth-first walk (a box, then the boxes of its
  // first half, then those of its second). Box x (none when -1) is followed by the
  // boxes beside the path from box up to the root (none when -1), the nearest first,
  // each walked as x.
  bool Opposite(int x, int up, int &budget);

  // Whether the boxes x and y (the same box, or two apart) hold a pair the point lies
  // between (a depth-first look at pairs of their boxes, on a stack of its own).
  bool Search(int x, int y);

  // Opposite for the living anchor (the point tested set up) over every box but the
  // point's own leaf (which holds it alone): the leaf start first, unless it is the
  // point's, then the boxes beside the path from it up to the root, the boxes taken from
  // budget (below 0 when it ran out).
  bool OppositeOfAnchor(int anchor, int &budget, int start);

  // The largest n . (q - from) over the living points q, 0 when all lie below.
  double Rise(const Vec &n) const;

  // With D the largest n . (q - from) (Rise), a point k at least r away has n . u_k at
  // most D / r (u the unit direction from the point tested). Two unit directions of a
  // straight pair sum to at most 0.045 in length (a cosine of -StraightCosine, and room
  // for rounding), so n . u_p >= -0.045 - n . u_k. So when both points of a pair lie at
  // least r away, both lie along the plane: n . u >= -(0.045 + D / r). Taking r = 200 D
  // leaves the points nearer than r (on a surface, where D is nearly 0, none), each
  // tried with every point opposite it (OppositeOfAnchor without a budget), and the
  // points along the plane, whose pairs are tried through cells of their directions.
  // The first points along the plane are paired as they are gathered, from the point's
  // own box outwards, so that a pair among them ends the look at once (on a flat side,
  // where thousands of points lie along the plane, mostly within a few); the others once
  // the look is sure not to give up for their number.
  int BetweenAlongPlane();
  // Adds the point at place s of the leaves' order, at offset d (of length length) from
  // the point tested, to the points along the plane; true, with the pair set, when it
  // makes a pair with one of those before it. A straight pair's directions lie in the
  // cells around each other's opposites (DirectionChains), so each pair is met when its
  // second point comes.
  bool PairsAlong(int s, const Vec &d, double length);

public:
  /// The tree of the points at, of which those marked in alive are living (the caller
  /// keeps alive and tells the tree with Remove).
  TreeSearch(const std::vector<Vector3P> &at, const std::vector<char> &alive);

  /// Whether point i lies between two living points; normal, when given, is a unit
  /// vector the search may prune along (any gives the same answer; the outward normal of
  /// the hull face nearest to the point prunes the most). pairs, when not -1, is how many
  /// pairs of boxes it may look at: past those it stops, unsure (Unsure).
  bool Between(int i, const Vec *normal, int pairs = -1);

  /// The pair of living points that the last search that found one found.
  std::pair<int, int> Pair() const { return _pair; }

  /// Whether point i lies between the living point anchor and another living point,
  /// looked for among at most budget boxes: true only when such a point was found.
  bool OppositeOf(int i, int anchor, int budget);

  /// Whether point i lies between two living points, decided among the points along the
  /// plane through it across the unit vector n (see BetweenAlongPlane): 1 yes, 0 no, -1
  /// not decided here (many points along the plane, or a point very near): the caller
  /// asks Between.
  int BetweenAlong(int i, const Vec &n);

  /// The point is no longer alive (by -1: again alive).
  void Remove(int i, int by = 1);

  /// Marks (1) the points whose thinning is not decided yet, kept by the caller: a pair
  /// with such a point below the point tested counts neither way. Between and
  /// BetweenAlong then say whether they met such a pair (Unsure) and its undecided
  /// points (UnsurePoints); a "no" of theirs is only sure when they did not.
  void Undecided(const std::vector<char> *undecided) { _undecided = undecided; }
  bool Unsure() const { return _unsure; }
  /// The pairs of boxes every Between so far has looked at.
  long long PairsLooked() const { return _pairsLooked; }
  const std::vector<int> &UnsurePoints() const { return _unsurePoints; }
};

} // namespace HullThinningSearch
} // namespace KorvaneLib
