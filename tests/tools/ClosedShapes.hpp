#pragma once
// Closed shapes of about a given number of faces, their edges about a metre long, as
// points (metres) and faces (indices from 0; a triangle's fourth is -1) wound as
// modelgrid's closed sphere of quads is (counter-clockwise seen from outside). modelgrid
// writes them as levels, the hull benchmark takes their points. Each has its own kind of
// hull: an icosphere (every point on it), a torus (the inner half inside it), a cylinder
// whose caps are fans of triangles around a centre (columns of points in line, flat
// caps), a rounded box (flat sides of many points), a building of rooms sharing walls
// (most walls inside, the outer ones flat), a blob as scans give it (a sphere of
// triangles bulged and dented: many points a little inside) and a noisy closed mesh (a
// sphere of quads whose points are each moved at random by a few tenths of a metre).
// Inputs that are hard for the hull follow them: a jittered icosphere, spheres of
// coplanar rings of latitude (one with a few points flung far out) and a cloud of near
// twins (not closed; see below). Everything is computed from the face count alone, the
// same on every machine.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace ClosedShapes
{

using Point = std::array<double, 3>;
using Face = std::array<long, 4>;

struct Shape
{
  std::vector<Point> points;
  std::vector<Face> faces;
  int digits = 1; // of the millimetres modelgrid writes
};

constexpr double Pi = 3.14159265358979323846;

// A stream of numbers in [-1, 1) from a seed, the same on every platform.
class Jitter
{
  uint64_t _state;

public:
  explicit Jitter(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double operator()()
  {
    _state ^= _state << 13;
    _state ^= _state >> 7;
    _state ^= _state << 17;
    return double(_state >> 11) / double(1ull << 52) - 1;
  }
};

inline Point Scaled(const Point &p, double s)
{
  return {p[0] * s, p[1] * s, p[2] * s};
}
inline Point Unit(const Point &p)
{
  const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  return Scaled(p, 1 / length);
}

// The icosahedron's faces split in four, level times, on the unit sphere.
inline Shape UnitIcosphere(int level)
{
  const double t = (1 + std::sqrt(5.0)) / 2;
  Shape s;
  for (const Point &p : {Point{-1, t, 0}, Point{1, t, 0}, Point{-1, -t, 0}, Point{1, -t, 0}, Point{0, -1, t},
                         Point{0, 1, t}, Point{0, -1, -t}, Point{0, 1, -t}, Point{t, 0, -1}, Point{t, 0, 1},
                         Point{-t, 0, -1}, Point{-t, 0, 1}})
    s.points.push_back(Unit(p));
  s.faces = {{0, 11, 5, -1}, {0, 5, 1, -1},  {0, 1, 7, -1},  {0, 7, 10, -1}, {0, 10, 11, -1},
             {1, 5, 9, -1},  {5, 11, 4, -1}, {11, 10, 2, -1}, {10, 7, 6, -1}, {7, 1, 8, -1},
             {3, 9, 4, -1},  {3, 4, 2, -1},  {3, 2, 6, -1},  {3, 6, 8, -1},  {3, 8, 9, -1},
             {4, 9, 5, -1},  {2, 4, 11, -1}, {6, 2, 10, -1}, {8, 6, 7, -1},  {9, 8, 1, -1}};
  for (int l = 0; l < level; ++l)
  {
    std::unordered_map<uint64_t, long> middle;
    auto between = [&](long a, long b) {
      const uint64_t key = uint64_t(std::min(a, b)) << 32 | uint64_t(std::max(a, b));
      auto [at, fresh] = middle.try_emplace(key, long(s.points.size()));
      if (fresh)
      {
        const Point &p = s.points[size_t(a)], &q = s.points[size_t(b)];
        s.points.push_back(Unit({p[0] + q[0], p[1] + q[1], p[2] + q[2]}));
      }
      return at->second;
    };
    std::vector<Face> finer;
    for (const Face &f : s.faces)
    {
      const long ab = between(f[0], f[1]), bc = between(f[1], f[2]), ca = between(f[2], f[0]);
      finer.push_back({f[0], ab, ca, -1});
      finer.push_back({f[1], bc, ab, -1});
      finer.push_back({f[2], ca, bc, -1});
      finer.push_back({ab, bc, ca, -1});
    }
    s.faces.swap(finer);
  }
  return s;
}

// An icosphere of 20 x 4^k faces, the nearest to faces.
inline Shape Icosphere(long faces)
{
  int level = 0;
  while (level < 9 && std::fabs(std::log(20.0 * std::pow(4.0, level + 1) / double(faces))) <
                          std::fabs(std::log(20.0 * std::pow(4.0, level) / double(faces))))
    ++level;
  Shape s = UnitIcosphere(level);
  const double radius = std::pow(2.0, level) / 1.05; // the icosahedron's edge is 1.05 radii
  for (Point &p : s.points) p = Scaled(p, radius);
  return s;
}

// A ring of quads between rows of points: u around (count, closed), v along (rows, open
// unless closed): point(u, v) is first + v * count + u % count.
inline void GridFaces(Shape &s, long first, long count, long rows, bool closedRows)
{
  auto point = [&](long u, long v) { return first + (v % rows) * count + u % count; };
  for (long v = 0; v + (closedRows ? 0 : 1) < rows; ++v)
    for (long u = 0; u < count; ++u) s.faces.push_back({point(u, v), point(u + 1, v), point(u + 1, v + 1), point(u, v + 1)});
}

// A torus whose tube is a third of its ring's radius: 3n segments around the ring, n
// around the tube.
inline Shape Torus(long faces)
{
  const long n = std::max(3L, std::lround(std::sqrt(double(faces) / 3))), around = 3 * n;
  const double r = double(n) / (2 * Pi), big = 3 * r;
  Shape s;
  for (long v = 0; v < n; ++v)
    for (long u = 0; u < around; ++u)
    {
      const double a = 2 * Pi * double(u) / double(around), b = 2 * Pi * double(v) / double(n);
      s.points.push_back({(big + r * std::cos(b)) * std::cos(a), (big + r * std::cos(b)) * std::sin(a), r * std::sin(b)});
    }
  GridFaces(s, 0, around, n, true);
  return s;
}

// A cylinder as tall as it is wide: rows of quads around, each cap a fan of triangles
// around its centre.
inline Shape Cylinder(long faces)
{
  // faces = n^2 / pi + 2n
  const long n = std::max(3L, std::lround(-Pi + std::sqrt(Pi * Pi + Pi * double(faces))));
  const long rows = std::max(1L, std::lround(double(n) / Pi));
  const double r = double(n) / (2 * Pi), height = double(rows);
  Shape s;
  for (long v = 0; v <= rows; ++v)
    for (long u = 0; u < n; ++u)
    {
      const double a = 2 * Pi * double(u) / double(n);
      s.points.push_back({r * std::cos(a), r * std::sin(a), height * double(v) / double(rows)});
    }
  GridFaces(s, 0, n, rows + 1, false);
  const long bottom = long(s.points.size()), top = bottom + 1;
  s.points.push_back({0, 0, 0});
  s.points.push_back({0, 0, height});
  for (long u = 0; u < n; ++u)
  {
    s.faces.push_back({bottom, (u + 1) % n, u, -1});
    s.faces.push_back({top, rows * n + u, rows * n + (u + 1) % n, -1});
  }
  return s;
}

// The points of a cube's surface, n quads along each edge, and its 6 n^2 quads; a point's
// place on the cube is its grid corner (each coordinate 0 .. n) in corners.
inline Shape CubeGrid(long n, std::vector<std::array<long, 3>> &corners)
{
  Shape s;
  std::unordered_map<uint64_t, long> index;
  auto point = [&](long x, long y, long z) {
    const uint64_t key = (uint64_t(x) * uint64_t(n + 1) + uint64_t(y)) * uint64_t(n + 1) + uint64_t(z);
    auto [at, fresh] = index.try_emplace(key, long(corners.size()));
    if (fresh) corners.push_back({x, y, z});
    return at->second;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side)
    {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto at = [&](long i, long j) {
        long c[3];
        c[axis] = side ? n : 0, c[u] = i, c[v] = j;
        return point(c[0], c[1], c[2]);
      };
      for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
        {
          const Face f = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          s.faces.push_back(side ? f : Face{f[3], f[2], f[1], f[0]});
        }
    }
  s.points.resize(corners.size());
  return s;
}

// A box of sides 2 : 1.6 : 1.2 whose edges and corners are rounded with a radius of a
// tenth of its length; each side n x n quads.
inline Shape RoundedBox(long faces)
{
  const long n = std::max(2L, std::lround(std::sqrt(double(faces) / 6)));
  std::vector<std::array<long, 3>> corners;
  Shape s = CubeGrid(n, corners);
  const double half[3] = {double(n) / 2, 0.4 * double(n), 0.3 * double(n)}, round = 0.1 * double(n);
  for (size_t i = 0; i < corners.size(); ++i)
  {
    Point p, inner;
    for (int k = 0; k < 3; ++k)
    {
      p[k] = half[k] * (2 * double(corners[i][k]) / double(n) - 1);
      inner[k] = std::clamp(p[k], -(half[k] - round), half[k] - round);
    }
    const Point d = Unit({p[0] - inner[0], p[1] - inner[1], p[2] - inner[2]});
    s.points[i] = {inner[0] + round * d[0], inner[1] + round * d[1], inner[2] + round * d[2]};
  }
  return s;
}

// A cube's grid of n quads an edge blown up onto the sphere of about radius n / 2.
inline Shape CubeSphere(long n, std::vector<std::array<long, 3>> &corners)
{
  Shape s = CubeGrid(n, corners);
  for (size_t i = 0; i < corners.size(); ++i)
  {
    // the tangent of the angle makes the cells about even
    Point p;
    for (int k = 0; k < 3; ++k) p[k] = std::tan(Pi / 4 * (2 * double(corners[i][k]) / double(n) - 1));
    s.points[i] = Scaled(Unit(p), 0.6 * double(n));
  }
  return s;
}

// A sphere of quads of about faces / perQuad quads (the cube's grid blown up) whose every
// point move(point, jitter) moves, jitter a stream from seed.
template <class Move>
Shape MovedCubeSphere(long faces, long perQuad, uint64_t seed, Move move)
{
  const long n = std::max(2L, std::lround(std::sqrt(double(faces) / double(6 * perQuad))));
  std::vector<std::array<long, 3>> corners;
  Shape s = CubeSphere(n, corners);
  Jitter jitter(seed);
  for (Point &p : s.points) move(p, jitter);
  return s;
}

// A blob as a scan gives it: a sphere of triangles (the cube's quads split along
// alternate diagonals) whose radius swells and sinks with the direction by up to a
// quarter in smooth bumps, and each point a few centimetres off at random.
inline Shape Blob(long faces)
{
  Shape s = MovedCubeSphere(faces, 2, 7, [](Point &p, Jitter &jitter) {
    const Point u = Unit(p);
    const double bump = 0.12 * std::sin(3 * u[0] + 1) * std::sin(2 * u[1] + 0.5) + 0.08 * std::sin(5 * u[1] + 2 * u[2]) +
                        0.05 * std::sin(7 * u[2] + 3 * u[0] + 1);
    p = Scaled(p, 1 + bump);
    for (double &c : p) c += 0.03 * jitter();
  });
  std::vector<Face> triangles;
  for (size_t f = 0; f < s.faces.size(); ++f)
  {
    const Face &q = s.faces[f];
    if (f % 2)
      triangles.push_back({q[0], q[1], q[2], -1}), triangles.push_back({q[0], q[2], q[3], -1});
    else
      triangles.push_back({q[0], q[1], q[3], -1}), triangles.push_back({q[1], q[2], q[3], -1});
  }
  s.faces.swap(triangles);
  return s;
}

// A sphere of quads (the cube's grid blown up) whose every point is moved at random, up to
// 0.3 m along the radius and 0.15 m across it.
inline Shape Noisy(long faces)
{
  return MovedCubeSphere(faces, 1, 11, [](Point &p, Jitter &jitter) {
    const Point u = Unit(p);
    const double along = 0.3 * jitter();
    for (int k = 0; k < 3; ++k) p[k] += along * u[k] + 0.15 * jitter();
  });
}

// A building of rooms 4 m wide and deep and 3 m high, twice as many along and across as
// floors, every wall, floor and ceiling a grid of quads of a metre (the height in thirds):
// each wall is one grid that the rooms on both sides share.
inline Shape Building(long faces)
{
  // 160 f^3 + 112 f^2 faces for f floors
  auto count = [](long f) { return 160.0 * double(f) * double(f) * double(f) + 112.0 * double(f) * double(f); };
  long floors = 1;
  while (floors < 1000 && std::fabs(std::log(count(floors + 1) / double(faces))) < std::fabs(std::log(count(floors) / double(faces))))
    ++floors;
  const long rooms = 2 * floors;
  const long nx = 4 * rooms, ny = 4 * rooms, nz = 3 * floors; // grid lines along each axis
  Shape s;
  std::unordered_map<uint64_t, long> index;
  auto point = [&](long x, long y, long z) {
    const uint64_t key = (uint64_t(x) * uint64_t(ny + 1) + uint64_t(y)) * uint64_t(nz + 1) + uint64_t(z);
    auto [at, fresh] = index.try_emplace(key, long(s.points.size()));
    if (fresh) s.points.push_back({double(x), double(y), double(z)});
    return at->second;
  };
  // walls across x at every fourth line, across y likewise, floors at every third
  for (long x = 0; x <= nx; x += 4)
    for (long z = 0; z < nz; ++z)
      for (long y = 0; y < ny; ++y)
        s.faces.push_back({point(x, y, z), point(x, y + 1, z), point(x, y + 1, z + 1), point(x, y, z + 1)});
  for (long y = 0; y <= ny; y += 4)
    for (long z = 0; z < nz; ++z)
      for (long x = 0; x < nx; ++x)
        s.faces.push_back({point(x, y, z), point(x, y, z + 1), point(x + 1, y, z + 1), point(x + 1, y, z)});
  for (long z = 0; z <= nz; z += 3)
    for (long y = 0; y < ny; ++y)
      for (long x = 0; x < nx; ++x)
        s.faces.push_back({point(x, y, z), point(x + 1, y, z), point(x + 1, y + 1, z), point(x, y + 1, z)});
  return s;
}

// The inputs below are hard for the hull rather than large: points in the middle of a
// metre of each other, exactly coplanar rings, points far out and near twins. Their points
// are written to a tenth of a micrometre (digits).

// An icosphere whose every point is moved at random by up to a tenth of its edges along
// each axis.
inline Shape JitteredIcosphere(long faces)
{
  Shape s = Icosphere(faces);
  Jitter jitter(5);
  for (Point &p : s.points)
    for (double &c : p) c += 0.1 * jitter();
  s.digits = 4;
  return s;
}

// A latitude-longitude sphere: rings of segments points each, the rings at the middles of
// even steps of latitude (no point at a pole, none between two others), quads between
// the rings and each end ring closed by a fan of triangles from its first point (every
// ring lies in a plane of its own).
inline Shape LatLong(long rings, long segments, double radius)
{
  Shape s;
  for (long v = 0; v < rings; ++v)
    for (long u = 0; u < segments; ++u)
    {
      const double lat = Pi * ((double(v) + 0.5) / double(rings) - 0.5), lon = 2 * Pi * double(u) / double(segments);
      s.points.push_back(
        {radius * std::cos(lat) * std::cos(lon), radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat)});
    }
  GridFaces(s, 0, segments, rings, false);
  const long top = (rings - 1) * segments;
  for (long u = 1; u + 1 < segments; ++u)
  {
    s.faces.push_back({0, u + 1, u, -1});
    s.faces.push_back({top, top + u, top + u + 1, -1});
  }
  s.digits = 4;
  return s;
}

// The latitude-longitude sphere of 800 points (20 rings of 40) of radius 10, whatever the
// face count.
inline Shape LatLong800(long)
{
  return LatLong(20, 40, 10);
}

// The 200 points of a latitude-longitude sphere of radius 1,000 (10 rings of 20, with its
// faces), one in ten (the tenth, the twentieth, ...) replaced by an earlier point of the
// sphere, picked at random, moved out along its direction to 100,000 (a point picked twice
// gives twins): a hull of a few far points around many points deep inside, whatever the
// face count.
inline Shape FarFlung(long)
{
  Shape s = LatLong(10, 20, 1000);
  Jitter jitter(13);
  for (size_t k = 9; k < s.points.size(); k += 10)
  {
    size_t pick = std::min(k - 1, size_t((jitter() + 1) / 2 * double(k)));
    if (pick % 10 == 9) --pick;
    s.points[k] = Scaled(Unit(s.points[pick]), 1e5);
  }
  return s;
}

// A cloud of near twins: faces / 50 points on a sphere of radius 10 (a Fibonacci
// spiral), each followed by one to twelve twins within 1e-6 to 1e-4 of it (lengths even on
// a log scale, directions at random), and twice as many points again at random inside,
// nine tenths of the way to the sphere at most (some 3,800 points of 20,000 faces).
// Triangles over each point and the next two (every second point starting one) hold the
// cloud in one component. With far above 0, every tenth point of the sphere and its twins
// lie that many times as far out (their twins then within a unit or two of the last place
// of single precision); with copies, the twins are copies of their point.
inline Shape TwinCloud(long faces, double far, bool copies = false)
{
  const long base = std::max(8L, faces / 50);
  const double radius = 10, golden = Pi * (3 - std::sqrt(5.0));
  Shape s;
  Jitter jitter(17);
  auto direction = [&] {
    for (;;)
    {
      const Point d = {jitter(), jitter(), jitter()};
      const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (length2 > 0.01 && length2 <= 1) return Unit(d);
    }
  };
  for (long i = 0; i < base; ++i)
  {
    const double z = 1 - 2 * (double(i) + 0.5) / double(base), r = std::sqrt(1 - z * z), a = golden * double(i);
    const double out = far > 0 && i % 10 == 0 ? far : 1;
    const Point p = {out * radius * r * std::cos(a), out * radius * r * std::sin(a), out * radius * z};
    s.points.push_back(p);
    const long twins = 1 + long(6 * (jitter() + 1));
    for (long t = 0; t < twins; ++t)
    {
      const double length = copies ? 0 : std::pow(10.0, -5 + jitter());
      const Point d = direction();
      s.points.push_back({p[0] + length * d[0], p[1] + length * d[1], p[2] + length * d[2]});
    }
  }
  for (long i = 0; i < 2 * base; ++i) s.points.push_back(Scaled(direction(), 0.9 * radius * (jitter() + 1) / 2));
  for (long k = 0; k + 2 < long(s.points.size()); k += 2) s.faces.push_back({k, k + 1, k + 2, -1});
  s.digits = 4;
  return s;
}
inline Shape TwinCloud(long faces)
{
  return TwinCloud(faces, 0);
}
// The cloud of near twins with a tenth of its sphere's points 10,000 times as far out:
// the wrapping's work grows with the square of the points there.
inline Shape TwinCloudFar(long faces)
{
  return TwinCloud(faces, 1e4);
}
// The cloud with copies of each point of its sphere in place of near twins.
inline Shape TwinCopies(long faces)
{
  return TwinCloud(faces, 0, true);
}

/// The shape of a kind (icosphere, torus, cylinder, roundbox, building, blob, noisy,
/// jitterico, latlong800, farflung, twincloud, twinfar, twincopies) of about faces faces;
/// false for another kind.
inline bool Make(const char *kind, long faces, Shape &shape)
{
  struct Kind
  {
    const char *name;
    Shape (*make)(long);
  };
  static const Kind kinds[] = {{"icosphere", Icosphere},
                               {"torus", Torus},
                               {"cylinder", Cylinder},
                               {"roundbox", RoundedBox},
                               {"building", Building},
                               {"blob", Blob},
                               {"noisy", Noisy},
                               {"jitterico", JitteredIcosphere},
                               {"latlong800", LatLong800},
                               {"farflung", FarFlung},
                               {"twincloud", TwinCloud},
                               {"twinfar", TwinCloudFar},
                               {"twincopies", TwinCopies}};
  for (const Kind &k : kinds)
    if (std::strcmp(kind, k.name) == 0)
    {
      shape = k.make(std::max(1L, faces));
      return true;
    }
  return false;
}

} // namespace ClosedShapes
