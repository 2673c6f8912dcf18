// modelgrid <file> <faces> [wavy|flat|double|shifted|triangles|seams|dome|fan|pleats|hemisphere|pieces]: writes a ZqTXT model of one level, a
// quad grid of about <faces> faces (a test and benchmark tool). Points lie one metre
// apart; "wavy" (the default) lifts them on two waves so that no two neighbouring faces
// are coplanar, "flat" leaves the grid in one plane, "double" is the flat grid with a
// second, reversed face over every face, "shifted" the flat grid with the UV coordinates
// of each face moved by a few whole units, "triangles" the wavy grid with every quad
// split into two triangles. Every face gets UV coordinates from its place in the
// grid, every second row of edges across the grid is sharp, and the named selection
// "grid" holds the points of the first half of the rows. "seams" is a gently wavy grid
// (neighbouring normals within a few thousandths) whose faces share no point: each has
// its own four, on the corners of its neighbours' own; every fifth face is followed by a
// sliver triangle with two corners 4 mm apart. It has no sharp edges and its selection
// "grid" holds the points of the first half of the faces. "dome" lifts the grid's points
// onto a sphere of 1000 times the grid's width, bulging so that the piece is convex:
// every point lies in front of every face's plane. "fan" is a flat disk of triangles
// around one centre point that every face uses, in sectors of 1000 faces whose rims have
// points of their own (each sector a piece of its own, meeting the others only at the
// centre); no sharp edges, and "grid" holds the first half of the points. "pleats" is the
// fan with every second rim point raised a metre, so that no two neighbouring faces are
// coplanar: each face a planar region of its own on the centre point; every fifth face is
// followed by its back side (the same points, the other way round: a double polygon). "hemisphere" is
// a half sphere of quads, open at its rim, closed by a fan of triangles at the pole, its
// edges about a metre long (twice as many segments around as rings up). "pieces" is a
// field of closed boxes of six quads, each a piece of its own, sized and raised a little
// differently. Neither has sharp edges; "grid" holds the first half of the points.
// Two kinds of welding work (modelgrid <file> <faces> crowd|quadsphere|...): "crowd" is a
// flat disk of triangles as a triangle-list export writes it, every face with three
// points of its own: the centre copied once per face, each rim point (a metre from the
// next) twice. "quadsphere" is a closed sphere of quads, triangle fans around its two
// poles, its edges about a metre long at the equator (twice as many segments around as
// rings from pole to pole), so that its points crowd near the poles. Neither has sharp
// edges; "grid" holds the first half of the points.
// More welding work: "distinct" is the crowd with each centre copy moved by up to 5 cm
// and each rim copy by up to 1 mm (in both directions of the disk's plane), so that the
// copies are close but none equal; "denserim" the crowd on a disk of radius 100 m, so
// that its rim points lie within centimetres of each other (2 mm apart at 320,000
// faces); "jitter" <faces> triangles over 3 x <faces> copies of one point, each moved by
// up to 0.01 mm along every axis, and a point a few metres away; "unwelded" the wavy
// grid of "triangles" with every triangle's three points its own; "far" <faces> points at 30,000 km along x, 4 m apart,
// in five steps of 2.5 mm up z (with triangles over each three), where the cell numbers
// along x all saturate. "grid" holds the first half of the points.
//
// Separate triangles whose edges crowd one bucket (modelgrid <file> <faces>
// bucketed|scattered): "bucketed" is <faces> small triangles a metre apart in rows, none
// sharing a point, numbered so that one edge of each (its two points as one key, the
// smaller number in the high half) falls in one bucket of a standard hash table of all
// their edges that hashes a number as itself (at the prime count of buckets it has once
// it holds them); "scattered" is the same triangles numbered at random.
//
// "slope" is a long strip of quads on gently rolling ground (WriteSlope), "slopebox" the
// same strip followed by a closed box of 600 quads.
// Two kinds of the shadow level's merges (WriteJittered): "jittered" is a crowd of small
// triangles, each of three copies of one point moved apart by random jitters of 0.01 mm
// to 5 cm, so that their normals point every way and many of their points lie within a
// centimetre of each other; "mergeall" is the same with jitters of at most 4 mm, so that
// the points of each face all lie within a centimetre of each other.
//
// Two kinds of faces crowding one edge (modelgrid <file> <faces> copies|hinge): "copies"
// is <faces> copies of one triangle, all run the same way; "hinge" is <faces> triangles
// on one edge, all run the same way along it, each with a third point of its own on a
// circle around the edge. Neither has sharp edges; "grid" holds the first half of the
// points.
//
// Closed shapes for the convex hull (modelgrid <file> <faces> icosphere|torus|cylinder|
// roundbox|building|blob|noisy), made by ClosedShapes.hpp: an icosphere, a torus, a
// cylinder with fans of triangles for caps, a rounded box, a building of rooms sharing
// walls, a blob as scans give it and a noisy sphere of quads. No sharp edges; "grid"
// holds the first half of the points. Inputs that are hard for the hull, from there too
// (modelgrid <file> <faces> jitterico|latlong800|farflung|twincloud|twinfar|twincopies):
// an icosphere with its points jittered, a latitude-longitude sphere of 800 points of
// radius 10, one of 200 points with one in ten flung out a hundred times as far, and a
// cloud of points with near twins, also with a tenth of them far out, and with copies in
// place of twins (the middle two whatever the face count).
#include "ClosedShapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// The "seams" grid of about faces quads (see above) into f.
static void WriteSeams(FILE *f, long faces)
{
  const long cols = std::max(1L, std::lround(std::sqrt(double(faces))));
  const long rows = (faces + cols - 1) / cols;
  auto height = [](long i, long j) { return 0.3 * std::sin(i * 0.15) + 0.3 * std::cos(j * 0.15); };
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  long points = 0;
  for (long j = 0; j < rows; ++j)
    for (long i = 0; i < cols; ++i)
    {
      const long corner[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      for (const auto &c : corner)
        std::fprintf(f, "%.1f %.1f %.1f\n", c[0] * 1000.0, c[1] * 1000.0, height(c[0], c[1]) * 1000.0);
      points += 4;
      if ((j * cols + i) % 5 == 4)
      {
        std::fprintf(f, "%.1f %.1f %.1f\n", i * 1000.0 + 4, j * 1000.0, height(i, j) * 1000.0);
        points += 1;
      }
    }
  long p = 1;
  for (long j = 0; j < rows; ++j)
    for (long i = 0; i < cols; ++i)
    {
      std::fprintf(f, ":face index %ld %ld %ld %ld uv", p, p + 1, p + 2, p + 3);
      const double u[4] = {double(i), i + 1.0, i + 1.0, double(i)}, v[4] = {double(j), double(j), j + 1.0, j + 1.0};
      for (int k = 0; k < 4; ++k) std::fprintf(f, " %.6f %.6f", u[k] / cols, v[k] / rows);
      std::fprintf(f, " texture \"grid.vta\"\n");
      if ((j * cols + i) % 5 == 4)
      {
        std::fprintf(f, ":face index %ld %ld %ld uv", p, p + 4, p + 3);
        std::fprintf(f, " %.6f %.6f %.6f %.6f %.6f %.6f", u[0] / cols, v[0] / rows, (u[0] + 0.004) / cols, v[0] / rows,
                     u[3] / cols, v[3] / rows);
        std::fprintf(f, " texture \"grid.vta\"\n");
        p += 5;
      }
      else
        p += 4;
    }
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "fan" disk of faces triangles (see above) into f, "pleats" when pleated.
static void WriteFan(FILE *f, long faces, bool pleated)
{
  const long sector = 1000;
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n0.0 0.0 0.0\n");
  long points = 1;
  const double step = 2 * std::acos(-1.0) / double(faces), radius = 1000.0 * double(faces);
  for (long first = 0; first < faces; first += sector)
    for (long k = first; k <= std::min(faces, first + sector); ++k, ++points)
      std::fprintf(f, "%.1f %.1f %.1f\n", radius * std::cos(k * step), radius * std::sin(k * step),
                   pleated && k % 2 ? 1000.0 : 0.0);
  long rim = 2;
  for (long first = 0; first < faces; first += sector)
  {
    const long last = std::min(faces, first + sector);
    for (long k = first; k < last; ++k)
    {
      const long a = rim + (k - first);
      std::fprintf(f, ":face index 1 %ld %ld uv 0.500000 0.500000 %.6f 1.000000 %.6f 1.000000 texture \"grid.vta\"\n",
                   a + 1, a, double(k + 1) / double(faces), double(k) / double(faces));
      if (pleated && k % 5 == 0) // its back side
        std::fprintf(f, ":face index %ld 1 %ld uv %.6f 1.000000 0.500000 0.500000 %.6f 1.000000 texture \"grid.vta\"\n",
                     a + 1, a, double(k + 1) / double(faces), double(k) / double(faces));
    }
    rim += last - first + 1;
  }
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "copies" of one triangle, or the "hinge" of triangles on one edge, (see above)
// into f.
static void WriteOnOneEdge(FILE *f, long faces, bool hinge)
{
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n0.0 0.0 0.0\n1000.0 0.0 0.0\n");
  const double step = 2 * std::acos(-1.0) / double(faces);
  const long points = hinge ? faces + 2 : 3;
  for (long k = 0; k + 2 < points; ++k)
    std::fprintf(f, "%.1f %.1f %.1f\n", 500.0, 1000.0 * std::cos(k * step), 1000.0 * std::sin(k * step));
  for (long k = 0; k < faces; ++k)
    std::fprintf(f, ":face index 1 2 %ld uv 0.000000 0.000000 1.000000 0.000000 0.500000 1.000000 texture \"grid.vta\"\n",
                 hinge ? k + 3 : 3L);
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "hemisphere" of about faces faces (see above) into f.
static void WriteHemisphere(FILE *f, long faces)
{
  const long rings = std::max(2L, std::lround(std::sqrt(double(faces) / 2))), segments = 2 * rings;
  const double pi = std::acos(-1.0), radius = 1000.0 * double(segments) / (2 * pi);
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  // ring k at latitude k / rings of a quarter turn, segment s at longitude s / segments
  for (long k = 0; k < rings; ++k)
    for (long s = 0; s < segments; ++s)
    {
      const double lat = 0.5 * pi * double(k) / double(rings), lon = 2 * pi * double(s) / double(segments);
      std::fprintf(f, "%.1f %.1f %.1f\n", radius * std::cos(lat) * std::cos(lon), radius * std::cos(lat) * std::sin(lon),
                   radius * std::sin(lat));
    }
  std::fprintf(f, "0.0 0.0 %.1f\n", radius);
  const long points = rings * segments + 1, pole = points;
  auto point = [&](long k, long s) { return k * segments + s % segments + 1; };
  auto uv = [&](long k, long s) { std::fprintf(f, " %.6f %.6f", double(s) / double(segments), double(k) / double(rings)); };
  for (long k = 0; k < rings; ++k)
    for (long s = 0; s < segments; ++s)
    {
      if (k + 1 < rings)
      {
        std::fprintf(f, ":face index %ld %ld %ld %ld uv", point(k, s), point(k, s + 1), point(k + 1, s + 1), point(k + 1, s));
        uv(k, s), uv(k, s + 1), uv(k + 1, s + 1), uv(k + 1, s);
      }
      else
      {
        std::fprintf(f, ":face index %ld %ld %ld uv", point(k, s), point(k, s + 1), pole);
        uv(k, s), uv(k, s + 1), uv(rings, s);
      }
      std::fprintf(f, " texture \"grid.vta\"\n");
    }
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "pieces" field of about faces / 6 boxes (see above) into f.
static void WritePieces(FILE *f, long faces)
{
  const long boxes = std::max(1L, (faces + 5) / 6), cols = std::max(1L, std::lround(std::sqrt(double(boxes))));
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long b = 0; b < boxes; ++b)
  {
    const long i = b % cols, j = b / cols;
    const double size = 600.0 + 40.0 * double((i * 7 + j * 3) % 9), x = i * 2000.0, z = j * 2000.0,
                 y = 300.0 * std::sin(i * 0.7) + 200.0 * std::cos(j * 0.45);
    for (int c = 0; c < 8; ++c)
      std::fprintf(f, "%.1f %.1f %.1f\n", x + (c & 1 ? size : 0), z + (c & 2 ? size : 0), y + (c & 4 ? size : 0));
  }
  // corners as bits: 1 along x, 2 along z, 4 up; each side wound as the grid's faces are
  static const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  static const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (long b = 0; b < boxes; ++b)
    for (const auto &side : sides)
    {
      std::fprintf(f, ":face index");
      for (int c : side) std::fprintf(f, " %ld", b * 8 + c + 1);
      std::fprintf(f, " uv");
      for (int c = 0; c < 4; ++c) std::fprintf(f, " %.6f %.6f", u[c], v[c]);
      std::fprintf(f, " texture \"grid.vta\"\n");
    }
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= boxes * 4; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// A number from -1 to 1 of a fixed sequence (the same on every platform).
static double Jitter(unsigned long long &state)
{
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return double(state >> 11) / double(1ull << 52) - 1;
}

// The selection "grid" of the first half of the points, and the end.
static void WriteHalfSelected(FILE *f, long points)
{
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// Triangles over every three points in turn, of points points (uv all 0).
static void WriteTriplets(FILE *f, long points)
{
  for (long k = 0; k + 2 < points; k += 3)
    std::fprintf(f, ":face index %ld %ld %ld uv 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 texture \"grid.vta\"\n", k + 1, k + 2, k + 3);
}

// The "crowd" disk of faces triangles (see above) into f, of the radius (millimetres; 0:
// a metre from rim point to rim point), each centre copy moved by up to centre and each
// rim copy by up to rim millimetres in x and in z.
static void WriteCrowd(FILE *f, long faces, double radius, double centre, double rim)
{
  const double step = 2 * std::acos(-1.0) / double(faces);
  if (radius <= 0) radius = 1000.0 * double(faces) / (2 * std::acos(-1.0));
  // the plain crowd in tenths of millimetres, as its golden results were taken
  const char *format = radius == 1000.0 * double(faces) / (2 * std::acos(-1.0)) && centre == 0 && rim == 0
                         ? "%.1f %.1f %.1f\n"
                         : "%.4f %.4f %.4f\n";
  unsigned long long random = 78;
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long k = 0; k < faces; ++k)
  {
    if (centre > 0)
    {
      const double x = centre * Jitter(random), z = centre * Jitter(random);
      std::fprintf(f, format, x, z, 0.0);
    }
    else
      std::fprintf(f, "0.0 0.0 0.0\n");
    for (long r = k + 1; r >= k; --r)
    {
      const double x = rim > 0 ? rim * Jitter(random) : 0, z = rim > 0 ? rim * Jitter(random) : 0;
      std::fprintf(f, format, radius * std::cos(double(r) * step) + x, radius * std::sin(double(r) * step) + z, 0.0);
    }
  }
  for (long k = 0; k < faces; ++k)
    std::fprintf(f, ":face index %ld %ld %ld uv 0.500000 0.500000 %.6f 1.000000 %.6f 1.000000 texture \"grid.vta\"\n",
                 3 * k + 1, 3 * k + 2, 3 * k + 3, double(k + 1) / double(faces), double(k) / double(faces));
  WriteHalfSelected(f, 3 * faces);
}

// The "jitter" crowd of faces triangles over 3 x faces copies of one point (see above).
static void WriteJitter(FILE *f, long faces)
{
  unsigned long long random = 78;
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long k = 0; k < 3 * faces; ++k)
  {
    const double x = 0.01 * Jitter(random), y = 0.01 * Jitter(random), z = 0.01 * Jitter(random);
    std::fprintf(f, "%.4f %.4f %.4f\n", 1000.0 + x, 2000.0 + z, 500.0 + y);
  }
  std::fprintf(f, "0.0 0.0 0.0\n"); // (so that the distance is not cut to the crowd's size)
  WriteTriplets(f, 3 * faces);
  WriteHalfSelected(f, 3 * faces + 1);
}

// The "unwelded" wavy grid of faces triangles, each with points of its own (see above).
static void WriteUnwelded(FILE *f, long faces)
{
  const long cells = (faces + 1) / 2, cols = std::max(1L, std::lround(std::sqrt(double(cells))));
  const long rows = (cells + cols - 1) / cols;
  auto corner = [](long i, long j) {
    return std::array<double, 3>{i * 1000.0, j * 1000.0, (0.3 * std::sin(i * 0.7) + 0.2 * std::cos(j * 0.45)) * 1000.0};
  };
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  long points = 0;
  for (long j = 0; j < rows; ++j)
    for (long i = 0; i < cols; ++i)
    {
      const std::array<double, 3> q[4] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
      for (int c : {0, 1, 2, 0, 2, 3})
        std::fprintf(f, "%.1f %.1f %.1f\n", q[c][0], q[c][1], q[c][2]);
      points += 6;
    }
  WriteTriplets(f, points);
  WriteHalfSelected(f, points);
}

// The "far" points (see above): faces of them.
static void WriteFar(FILE *f, long faces)
{
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  // (millimetres that single precision holds exactly: 2,048 mm apart there)
  for (long k = 0; k < faces; ++k)
    std::fprintf(f, "%.1f %.1f 0.0\n", 14648437.0 * 2048 + 4096.0 * double(k), 2.5 * double(k % 5));
  WriteTriplets(f, faces);
  WriteHalfSelected(f, faces);
}

// The "quadsphere" of about faces faces (see above) into f.
static void WriteQuadSphere(FILE *f, long faces)
{
  const long rings = std::max(3L, std::lround(std::sqrt(double(faces) / 2))), segments = 2 * rings;
  const double pi = std::acos(-1.0), radius = 1000.0 * double(segments) / (2 * pi);
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  // ring k (1 .. rings - 1) at latitude k / rings of a half turn up from the south pole,
  // segment s at longitude s / segments; then the south pole and the north pole
  for (long k = 1; k < rings; ++k)
    for (long s = 0; s < segments; ++s)
    {
      const double lat = pi * double(k) / double(rings) - 0.5 * pi, lon = 2 * pi * double(s) / double(segments);
      std::fprintf(f, "%.1f %.1f %.1f\n", radius * std::cos(lat) * std::cos(lon), radius * std::cos(lat) * std::sin(lon),
                   radius * std::sin(lat));
    }
  std::fprintf(f, "0.0 0.0 %.1f\n0.0 0.0 %.1f\n", -radius, radius);
  const long points = (rings - 1) * segments + 2, south = points - 1, north = points;
  auto point = [&](long k, long s) { return (k - 1) * segments + s % segments + 1; };
  auto uv = [&](long k, long s) { std::fprintf(f, " %.6f %.6f", double(s) / double(segments), double(k) / double(rings)); };
  for (long s = 0; s < segments; ++s)
  {
    std::fprintf(f, ":face index %ld %ld %ld uv", point(1, s + 1), point(1, s), south);
    uv(1, s + 1), uv(1, s), uv(0, s);
    std::fprintf(f, " texture \"grid.vta\"\n");
  }
  for (long k = 1; k + 1 < rings; ++k)
    for (long s = 0; s < segments; ++s)
    {
      std::fprintf(f, ":face index %ld %ld %ld %ld uv", point(k, s), point(k, s + 1), point(k + 1, s + 1), point(k + 1, s));
      uv(k, s), uv(k, s + 1), uv(k + 1, s + 1), uv(k + 1, s);
      std::fprintf(f, " texture \"grid.vta\"\n");
    }
  for (long s = 0; s < segments; ++s)
  {
    std::fprintf(f, ":face index %ld %ld %ld uv", point(rings - 1, s), point(rings - 1, s + 1), north);
    uv(rings - 1, s), uv(rings - 1, s + 1), uv(rings, s);
    std::fprintf(f, " texture \"grid.vta\"\n");
  }
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The corners of a closed box of 6 x side x side quads, side metres wide, with its
// lowest corner at x metres along the first axis (points only), and its faces, whose
// point numbers start at first. Each side is wound as those of the "pieces" boxes.
static long BoxCorner(long side, long a, long b, long c) { return (c * (side + 1) + b) * (side + 1) + a; }
static void WriteClosedBoxPoints(FILE *f, long side, double x)
{
  for (long c = 0; c <= side; ++c)
    for (long b = 0; b <= side; ++b)
      for (long a = 0; a <= side; ++a)
        if (a == 0 || a == side || b == 0 || b == side || c == 0 || c == side)
          std::fprintf(f, "%.1f %.1f %.1f\n", x + a * 1000.0, b * 1000.0, c * 1000.0);
}
static void WriteClosedBoxFaces(FILE *f, long side, long first)
{
  // the number of each lattice point of the box's surface, in the order of its points
  const long lattice = (side + 1) * (side + 1) * (side + 1);
  long *number = new long[size_t(lattice)];
  for (long c = 0, k = first; c <= side; ++c)
    for (long b = 0; b <= side; ++b)
      for (long a = 0; a <= side; ++a)
        number[BoxCorner(side, a, b, c)] =
          a == 0 || a == side || b == 0 || b == side || c == 0 || c == side ? k++ : -1;
  // each side: the corner it starts at (bits: 1 first axis, 2 second, 4 third) and the
  // axes of its rows and columns, as the "pieces" boxes wind them
  static const int sides[6][3] = {{0, 2, 1}, {4, 1, 2}, {0, 1, 4}, {2, 4, 1}, {0, 4, 2}, {1, 2, 4}};
  static const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (const auto &s : sides)
    for (long i = 0; i < side; ++i)
      for (long j = 0; j < side; ++j)
      {
        const long step[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
        std::fprintf(f, ":face index");
        for (const auto &st : step)
        {
          long at[3];
          for (int axis = 0; axis < 3; ++axis)
            at[axis] = (s[0] >> axis & 1) * side + (s[1] >> axis & 1) * st[0] + (s[2] >> axis & 1) * st[1];
          std::fprintf(f, " %ld", number[BoxCorner(side, at[0], at[1], at[2])]);
        }
        std::fprintf(f, " uv");
        for (int c = 0; c < 4; ++c) std::fprintf(f, " %.6f %.6f", u[c], v[c]);
        std::fprintf(f, " texture \"grid.vta\"\n");
      }
  delete[] number;
}

// The "slope" strip of faces quads into f: one quad across, each a metre square seen
// from above, on ground whose slope along the strip rolls gently between -0.04 and 0.04
// (a period of 240 quads). Every face's normal lies within 0.1 of every other's (the
// tolerance of the planar split), though not all within a box of half that diagonal. No
// sharp edges; "grid" holds the first half of the points. With box, a closed box of
// 6 x 10 x 10 quads, 10 metres wide, follows the strip's points and faces, 5 metres
// beside it.
static void WriteSlope(FILE *f, long faces, bool box = false)
{
  const long width = 1, rows = faces;
  const double most = 0.04, period = 240.0, turn = 2 * std::acos(-1.0) / period;
  // the height (metres) of row edge j: the integral of the slope most * sin(turn * j)
  auto height = [&](long j) { return most / turn * (1 - std::cos(turn * double(j))); };
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long j = 0; j <= rows; ++j)
    for (long i = 0; i <= width; ++i) std::fprintf(f, "%.1f %.1f %.1f\n", i * 1000.0, j * 1000.0, height(j) * 1000.0);
  const long boxSide = 10;
  if (box) WriteClosedBoxPoints(f, boxSide, 5000.0);
  auto point = [&](long i, long j) { return j * (width + 1) + i + 1; };
  for (long j = 0; j < rows; ++j)
    for (long i = 0; i < width; ++i)
    {
      std::fprintf(f, ":face index %ld %ld %ld %ld uv", point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
      const double u[4] = {double(i), i + 1.0, i + 1.0, double(i)}, v[4] = {double(j), double(j), j + 1.0, j + 1.0};
      for (int k = 0; k < 4; ++k) std::fprintf(f, " %.6f %.6f", u[k] / double(width), v[k] / double(rows));
      std::fprintf(f, " texture \"grid.vta\"\n");
    }
  const long points = (rows + 1) * (width + 1);
  if (box) WriteClosedBoxFaces(f, boxSide, points + 1);
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "jittered" crowd of faces triangles into f, "mergeall" when within (see above):
// clusters of eight faces, each cluster around a point of its own (a metre from the
// next, in rows on the ground), each corner that point moved by a jitter whose length is
// spread evenly on a log scale (from 0.01 mm to 5 cm, or to 4 mm within) and whose
// direction is random. The same faces every run (a random stream of its own).
static void WriteJittered(FILE *f, long faces, bool within)
{
  unsigned long long state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] { // splitmix64: a number in [0, 1)
    unsigned long long z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return double((z ^ (z >> 31)) >> 11) * 0x1p-53;
  };
  const long clusters = (faces + 7) / 8, cols = std::max(1L, std::lround(std::sqrt(double(clusters))));
  const double shortest = std::log(0.01), longest = std::log(within ? 4.0 : 50.0); // millimetres
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long k = 0; k < faces; ++k)
  {
    const long cluster = k / 8;
    const double x = double(cluster % cols) * 1000.0, z = double(cluster / cols) * 1000.0;
    for (int corner = 0; corner < 3; ++corner)
    {
      const double length = std::exp(shortest + (longest - shortest) * next());
      double d[3], norm2 = 0;
      do
      {
        norm2 = 0;
        for (double &c : d) c = 2 * next() - 1, norm2 += c * c;
      } while (norm2 > 1 || norm2 < 0.01);
      const double scale = length / std::sqrt(norm2);
      std::fprintf(f, "%.4f %.4f %.4f\n", x + d[0] * scale, z + d[1] * scale, d[2] * scale);
    }
  }
  for (long k = 0; k < faces; ++k)
    std::fprintf(f, ":face index %ld %ld %ld uv 0.000000 0.000000 1.000000 0.000000 0.000000 1.000000 texture \"grid.vta\"\n",
                 3 * k + 1, 3 * k + 2, 3 * k + 3);
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= 3 * faces / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// The "bucketed" triangles, or with scattered the "scattered" ones (see above), into f.
static void WriteBucketed(FILE *f, long faces, bool scattered)
{
  const long n = 3 * faces;
  std::vector<long> number(size_t(n), -1); // the number of each corner (3 k + c)
  if (scattered)
  {
    unsigned long long state = 78;
    for (long k = 0; k < n; ++k) number[size_t(k)] = k;
    for (long k = n - 1; k > 0; --k)
    {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      std::swap(number[size_t(k)], number[size_t((state >> 33) % (unsigned long long)(k + 1))]);
    }
  }
  else
  {
    // the buckets of a table that holds every edge, as the standard library grows it
    std::unordered_map<unsigned long long, int> table;
    for (long k = 0; k < n; ++k) table.emplace((unsigned long long)k << 32 | (unsigned long long)(k + 1), 0);
    const unsigned long long buckets = table.bucket_count(), high = (1ull << 32) % buckets;
    // pairs a < b with a * 2^32 + b in bucket 0 become the first two corners of a triangle
    std::vector<char> used(size_t(n), 0);
    long paired = 0;
    for (long a = 0; a < n && paired < faces; ++a)
    {
      const unsigned long long b = (buckets - (unsigned long long)a % buckets * high % buckets) % buckets;
      if (used[size_t(a)] || b <= (unsigned long long)a || b >= (unsigned long long)n || used[b]) continue;
      used[size_t(a)] = used[b] = 1;
      number[size_t(3 * paired)] = a;
      number[size_t(3 * paired + 1)] = long(b);
      ++paired;
    }
    // the rest in order: the third corners, then both corners of triangles without a pair
    long next = 0;
    auto take = [&] {
      while (used[size_t(next)]) ++next;
      used[size_t(next)] = 1;
      return next;
    };
    for (long t = 0; t < faces; ++t)
      for (int c = t < paired ? 2 : 0; c < 3; ++c) number[size_t(3 * t + c)] = take();
  }
  std::vector<long> corner(static_cast<size_t>(n));
  for (long k = 0; k < n; ++k) corner[size_t(number[size_t(k)])] = k;
  const long cols = std::max(1L, std::lround(std::sqrt(double(faces))));
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long p = 0; p < n; ++p)
  {
    const long t = corner[size_t(p)] / 3, c = corner[size_t(p)] % 3;
    const double x = double(t % cols) * 1000.0 + (c == 1 ? 300.0 : 0.0), z = double(t / cols) * 1000.0 + (c == 2 ? 300.0 : 0.0);
    std::fprintf(f, "%.1f 0.0 %.1f\n", x, z);
  }
  for (long t = 0; t < faces; ++t)
    std::fprintf(f, ":face index %ld %ld %ld uv 0.000000 0.000000 1.000000 0.000000 0.000000 1.000000 texture \"grid.vta\"\n",
                 number[size_t(3 * t)] + 1, number[size_t(3 * t + 2)] + 1, number[size_t(3 * t + 1)] + 1);
  WriteHalfSelected(f, n);
}

// A closed shape (ClosedShapes.hpp) into f.
static void WriteShape(FILE *f, const ClosedShapes::Shape &shape)
{
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (const ClosedShapes::Point &p : shape.points)
    std::fprintf(f, "%.*f %.*f %.*f\n", shape.digits, p[0] * 1000.0, shape.digits, p[1] * 1000.0, shape.digits,
                 p[2] * 1000.0);
  static const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (const ClosedShapes::Face &face : shape.faces)
  {
    const int n = face[3] < 0 ? 3 : 4;
    std::fprintf(f, ":face index");
    for (int c = 0; c < n; ++c) std::fprintf(f, " %ld", face[size_t(c)] + 1);
    std::fprintf(f, " uv");
    for (int c = 0; c < n; ++c) std::fprintf(f, " %.6f %.6f", u[c], v[c]);
    std::fprintf(f, " texture \"grid.vta\"\n");
  }
  std::fprintf(f, ":selection \"grid\"");
  for (size_t k = 1; k <= shape.points.size() / 2; ++k) std::fprintf(f, " %zu 1", k);
  std::fprintf(f, "\n:end\n");
}

int main(int argc, char **argv)
{
  if (argc < 3 || argc > 4)
  {
    std::fprintf(stderr,
                 "usage: modelgrid <file> <faces> [wavy|flat|double|shifted|triangles|seams|dome|fan|pleats|hemisphere|pieces]\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> crowd|quadsphere|distinct|denserim|jitter|unwelded|far\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> slope|slopebox|jittered|mergeall\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> copies|hinge\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> bucketed|scattered\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> icosphere|torus|cylinder|roundbox|building|blob|noisy\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> jitterico|latlong800|farflung|twincloud|twinfar|twincopies\n");
    return 2;
  }
  const long faces = std::atol(argv[2]);
  const char *kind = argc == 4 ? argv[3] : "wavy";
  // the closed shapes
  if (ClosedShapes::Shape shape; faces >= 1 && ClosedShapes::Make(kind, faces, shape))
  {
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    WriteShape(f, shape);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the welding kinds
  const char *const welding[] = {"crowd", "quadsphere", "distinct", "denserim", "jitter", "unwelded", "far"};
  for (const char *name : welding)
  {
    if (argc != 4 || faces < 1 || std::strcmp(kind, name) != 0) continue;
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const std::string k = kind;
    if (k == "crowd" || k == "distinct" || k == "denserim")
      WriteCrowd(f, faces, k == "denserim" ? 100000.0 : 0.0, k == "distinct" ? 50.0 : 0.0, k == "distinct" ? 1.0 : 0.0);
    else
      (k == "quadsphere" ? WriteQuadSphere : k == "jitter" ? WriteJitter : k == "unwelded" ? WriteUnwelded : WriteFar)(f, faces);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the faces on one edge
  if (argc == 4 && faces >= 1 && (std::strcmp(kind, "copies") == 0 || std::strcmp(kind, "hinge") == 0))
  {
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    WriteOnOneEdge(f, faces, std::strcmp(kind, "hinge") == 0);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the triangles whose edges crowd one bucket
  if (argc == 4 && faces >= 1 && (std::strcmp(kind, "bucketed") == 0 || std::strcmp(kind, "scattered") == 0))
  {
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    WriteBucketed(f, faces, std::strcmp(kind, "scattered") == 0);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the gently sloping strip, and the strip with a box
  const bool slopeBox = std::strcmp(kind, "slopebox") == 0;
  if (std::strcmp(kind, "slope") == 0 || slopeBox)
  {
    if (faces < 1)
    {
      std::fprintf(stderr, "modelgrid: bad arguments\n");
      return 2;
    }
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    WriteSlope(f, faces, slopeBox);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the shadow level's crowds
  if (std::strcmp(kind, "jittered") == 0 || std::strcmp(kind, "mergeall") == 0)
  {
    FILE *f = faces >= 1 ? std::fopen(argv[1], "wb") : nullptr;
    if (!f) return faces >= 1 ? 1 : 2;
    WriteJittered(f, faces, std::strcmp(kind, "mergeall") == 0);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  const bool split = std::strcmp(kind, "triangles") == 0;
  const bool wavy = split || std::strcmp(kind, "wavy") == 0, twin = std::strcmp(kind, "double") == 0;
  const bool shifted = std::strcmp(kind, "shifted") == 0, seams = std::strcmp(kind, "seams") == 0;
  const bool dome = std::strcmp(kind, "dome") == 0, fan = std::strcmp(kind, "fan") == 0;
  const bool hemisphere = std::strcmp(kind, "hemisphere") == 0, pieces = std::strcmp(kind, "pieces") == 0;
  const bool pleats = std::strcmp(kind, "pleats") == 0;
  if (faces < 1 || (!wavy && !twin && !shifted && !seams && !dome && !fan && !pleats && !hemisphere && !pieces &&
                    std::strcmp(kind, "flat") != 0))
  {
    std::fprintf(stderr, "modelgrid: bad arguments\n");
    return 2;
  }
  const long cells = twin || split ? (faces + 1) / 2 : faces;
  const long cols = std::max(1L, std::lround(std::sqrt(double(cells))));
  const long rows = (cells + cols - 1) / cols;
  FILE *f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  if (seams || fan || pleats || hemisphere || pieces)
  {
    if (fan || pleats)
      WriteFan(f, faces, pleats);
    else
      (seams ? WriteSeams : hemisphere ? WriteHemisphere : WritePieces)(f, faces);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  auto point = [&](long i, long j) { return j * (cols + 1) + i; };
  for (long j = 0; j <= rows; ++j)
    for (long i = 0; i <= cols; ++i)
    {
      double h = wavy ? 0.3 * std::sin(i * 0.7) + 0.2 * std::cos(j * 0.45) : 0;
      if (dome)
      {
        const double r = 1000.0 * double(cols), x = i - cols / 2.0, z = j - rows / 2.0;
        h = std::sqrt(r * r - x * x - z * z) - r;
      }
      // x, z, y in millimetres
      std::fprintf(f, "%.1f %.1f %.1f\n", i * 1000.0, j * 1000.0, h * 1000.0);
    }
  auto face = [&](long i, long j, bool reversed) {
    long p[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
    double su = shifted ? double((i * 7 + j * 3) % 5 * cols) : 0, sv = shifted ? double((i + 2 * j) % 3 * rows) : 0;
    double u[4] = {i + su, i + 1 + su, i + 1 + su, i + su};
    double v[4] = {j + sv, j + sv, j + 1 + sv, j + 1 + sv};
    auto write = [&](const int *corners, int n) {
      std::fprintf(f, ":face index");
      for (int k = 0; k < n; ++k) std::fprintf(f, " %ld", p[corners[k]] + 1);
      std::fprintf(f, " uv");
      for (int k = 0; k < n; ++k) std::fprintf(f, " %.6f %.6f", u[corners[k]] / cols, v[corners[k]] / rows);
      std::fprintf(f, " texture \"grid%s.vta\"\n", reversed ? "_back" : "");
    };
    static const int forward[4] = {0, 1, 2, 3}, backward[4] = {3, 2, 1, 0}, first[3] = {0, 1, 2},
                     second[3] = {0, 2, 3};
    if (split)
    {
      write(first, 3);
      write(second, 3);
    }
    else
      write(reversed ? backward : forward, 4);
  };
  for (long j = 0; j < rows; ++j)
    for (long i = 0; i < cols; ++i)
    {
      face(i, j, false);
      if (twin) face(i, j, true);
    }
  for (long j = 0; j <= rows; j += 2)
  {
    std::fprintf(f, ":edges");
    for (long i = 0; i < cols; ++i) std::fprintf(f, " %ld %ld", point(i, j), point(i + 1, j));
    std::fprintf(f, "\n");
  }
  std::fprintf(f, ":selection \"grid\"");
  for (long j = 0; j <= rows / 2; ++j)
    for (long i = 0; i <= cols; ++i) std::fprintf(f, " %ld 1", point(i, j) + 1);
  std::fprintf(f, "\n:end\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
