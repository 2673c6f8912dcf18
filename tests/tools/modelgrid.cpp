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
// Two kinds of welding work (modelgrid <file> <faces> crowd|quadsphere): "crowd" is a
// flat disk of triangles as a triangle-list export writes it, every face with three
// points of its own: the centre copied once per face, each rim point (a metre from the
// next) twice. "quadsphere" is a closed sphere of quads, triangle fans around its two
// poles, its edges about a metre long at the equator (twice as many segments around as
// rings from pole to pole), so that its points crowd near the poles. Neither has sharp
// edges; "grid" holds the first half of the points.
//
// "slope" is a long strip of quads on gently rolling ground (WriteSlope).
//
// Closed shapes for the convex hull (modelgrid <file> <faces> icosphere|torus|cylinder|
// roundbox|building|blob|noisy), made by ClosedShapes.hpp: an icosphere, a torus, a
// cylinder with fans of triangles for caps, a rounded box, a building of rooms sharing
// walls, a blob as scans give it and a noisy sphere of quads. No sharp edges; "grid"
// holds the first half of the points.
#include "ClosedShapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The "crowd" disk of faces triangles (see above) into f.
static void WriteCrowd(FILE *f, long faces)
{
  const double step = 2 * std::acos(-1.0) / double(faces), radius = 1000.0 * double(faces) / (2 * std::acos(-1.0));
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long k = 0; k < faces; ++k)
  {
    std::fprintf(f, "0.0 0.0 0.0\n");
    for (long r = k + 1; r >= k; --r)
      std::fprintf(f, "%.1f %.1f %.1f\n", radius * std::cos(double(r) * step), radius * std::sin(double(r) * step), 0.0);
  }
  for (long k = 0; k < faces; ++k)
    std::fprintf(f, ":face index %ld %ld %ld uv 0.500000 0.500000 %.6f 1.000000 %.6f 1.000000 texture \"grid.vta\"\n",
                 3 * k + 1, 3 * k + 2, 3 * k + 3, double(k + 1) / double(faces), double(k) / double(faces));
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= 3 * faces / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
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

// The "slope" strip of faces quads into f: one quad across, each a metre square seen
// from above, on ground whose slope along the strip rolls gently between -0.04 and 0.04
// (a period of 240 quads). Every face's normal lies within 0.1 of every other's (the
// tolerance of the planar split), though not all within a box of half that diagonal. No
// sharp edges; "grid" holds the first half of the points.
static void WriteSlope(FILE *f, long faces)
{
  const long width = 1, rows = faces;
  const double most = 0.04, period = 240.0, turn = 2 * std::acos(-1.0) / period;
  // the height (metres) of row edge j: the integral of the slope most * sin(turn * j)
  auto height = [&](long j) { return most / turn * (1 - std::cos(turn * double(j))); };
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (long j = 0; j <= rows; ++j)
    for (long i = 0; i <= width; ++i) std::fprintf(f, "%.1f %.1f %.1f\n", i * 1000.0, j * 1000.0, height(j) * 1000.0);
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
  std::fprintf(f, ":selection \"grid\"");
  for (long k = 1; k <= points / 2; ++k) std::fprintf(f, " %ld 1", k);
  std::fprintf(f, "\n:end\n");
}

// A closed shape (ClosedShapes.hpp) into f.
static void WriteShape(FILE *f, const ClosedShapes::Shape &shape)
{
  std::fprintf(f, ":header\nversion 1.0\nsharp edges\n:lod 1.0 :object\n:points\n");
  for (const ClosedShapes::Point &p : shape.points)
    std::fprintf(f, "%.1f %.1f %.1f\n", p[0] * 1000.0, p[1] * 1000.0, p[2] * 1000.0);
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
    std::fprintf(stderr, "       modelgrid <file> <faces> crowd|quadsphere\n");
    std::fprintf(stderr, "       modelgrid <file> <faces> icosphere|torus|cylinder|roundbox|building|blob|noisy\n");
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
  if (argc == 4 && faces >= 1 && (std::strcmp(kind, "crowd") == 0 || std::strcmp(kind, "quadsphere") == 0))
  {
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    (std::strcmp(kind, "crowd") == 0 ? WriteCrowd : WriteQuadSphere)(f, faces);
    return std::fclose(f) == 0 ? 0 : 1;
  }
  // the gently sloping strip
  if (std::strcmp(kind, "slope") == 0)
  {
    if (faces < 1)
    {
      std::fprintf(stderr, "modelgrid: bad arguments\n");
      return 2;
    }
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    WriteSlope(f, faces);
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
