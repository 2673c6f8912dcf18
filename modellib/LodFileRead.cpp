// The model container reader: "MLOD" and "NLOD" files level by level, the move of the
// masses of old files to the geometry level, and loading a model from a file.
#include "modellib/BinaryStream.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/InverseSquareSums.hpp"
#include "modellib/LevelBlock.hpp"
#include "modellib/PointGrid.hpp"
#include "support/files/FileProblem.hpp"
#include "support/files/Pathname.hpp"
#include "support/files/PlatformFileBuf.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/platform/Files.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <vector>

namespace KorvaneLib
{

using namespace BinaryStream;

namespace
{

constexpr float SamePointDistance2 = 0.001f;

float Distance2(const Vector3P &a, const Vector3P &b)
{
  return (a - b).SquareSize();
}

/// Work of the point-by-point spreading (points that spread a mass times the points of
/// the geometry level) up to which it runs as it always did; larger ones go through the
/// octree, whose masses agree with those sums within a few 1e-4 (InverseSquareSums.hpp).
constexpr int64_t ExactSpreadWork = int64_t(1) << 24;
/// The octree's opening angle for the spreading.
constexpr double SpreadOpening = 0.4;

bool IsFinite(const Vector3P &p)
{
  return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z());
}

// The first point of the geometry level within the same-point distance of `at`, by the
// grid of its points; -1 when there is none.
int SamePoint(const PointGrid &grid, const ObjectData &geometry, const Vector3P &at)
{
  int near = -1;
  grid.ForNear(at, [&](int q) {
    if ((near < 0 || q < near) && Distance2(at, geometry.Point(q).Position()) < SamePointDistance2) near = q;
  });
  return near;
}

// One mass spread over every point of the geometry level by inverse squared distance,
// as the format always did it.
void SpreadExactly(PointAttrib<float> &mass, const ObjectData &geometry, const Vector3P &at, float m)
{
  float sum = 0;
  for (int q = 0; q < geometry.NPoints(); ++q) sum += 1 / Distance2(at, geometry.Point(q).Position());
  for (int q = 0; q < geometry.NPoints(); ++q) mass[q] += m * (1 / Distance2(at, geometry.Point(q).Position())) / sum;
}

// All spread masses at once: for each spreading point p its sum S_p of 1/d^2 over the
// geometry points, then for each geometry point q the sum over p of m_p / (S_p d^2),
// both by the octree. Negative masses are summed apart, as the octree takes weights of
// one sign.
void SpreadByTree(PointAttrib<float> &mass, const ObjectData &geometry, const std::vector<Vector3P> &at,
                  const std::vector<float> &m)
{
  std::vector<Vector3P> points(size_t(geometry.NPoints()));
  for (int q = 0; q < geometry.NPoints(); ++q) points[size_t(q)] = geometry.Point(q).Position();
  std::vector<double> ones(points.size(), 1.0);
  std::vector<double> sums = InverseSquareSums(points, ones, at, SpreadOpening);
  for (int sign : {1, -1})
  {
    std::vector<Vector3P> from;
    std::vector<double> weights;
    for (size_t p = 0; p < at.size(); ++p)
      if (sign * m[p] > 0)
      {
        from.push_back(at[p]);
        weights.push_back(sign * double(m[p]) / sums[p]);
      }
    if (from.empty()) continue;
    std::vector<double> shares = InverseSquareSums(from, weights, points, SpreadOpening);
    // Each mass is shared out whole, point by point; the approximate sums are scaled so
    // that here too the shares add up to the masses spread.
    double spreadMass = 0, shared = 0;
    for (size_t p = 0; p < at.size(); ++p)
      if (sign * m[p] > 0) spreadMass += sign * double(m[p]);
    for (double share : shares) shared += share;
    double scale = shared > 0 ? spreadMass / shared : 0;
    for (size_t q = 0; q < points.size(); ++q) mass[int(q)] += float(sign * shares[q] * scale);
  }
}

// Old files keep the masses in the first level: they move to the geometry level g, onto
// the first of its points that lies on the mass, else spread over its points by inverse
// squared distance.
void TransferMasses(LODObject &model, int g)
{
  ObjectData &geometry = *model.Level(g);
  ObjectData &first = *model.Level(0);
  geometry.Mass().Resize(geometry.NPoints());
  bool any = false;
  for (int i = 0; i < first.NPoints(); ++i)
    if (first.Mass().Get(i) > 0) any = true;
  if (!any) return;

  PointAttrib<float> &mass = geometry.Mass();
  for (int q = 0; q < geometry.NPoints(); ++q) mass[q] = 0;
  std::vector<Vector3P> points(size_t(geometry.NPoints()));
  bool finite = true;
  for (int q = 0; q < geometry.NPoints(); ++q)
  {
    points[size_t(q)] = geometry.Point(q).Position();
    finite = finite && IsFinite(points[size_t(q)]);
  }
  PointGrid grid(points, std::sqrt(SamePointDistance2));
  std::vector<int> near(size_t(first.NPoints()));
  int64_t spreading = 0;
  for (int p = 0; p < first.NPoints(); ++p)
  {
    near[size_t(p)] = SamePoint(grid, geometry, first.Point(p).Position());
    if (near[size_t(p)] < 0) ++spreading;
  }

  if (spreading * geometry.NPoints() <= ExactSpreadWork)
  {
    for (int p = 0; p < first.NPoints(); ++p)
    {
      float m = first.Mass().Get(p);
      if (near[size_t(p)] >= 0) mass[near[size_t(p)]] += m;
      else SpreadExactly(mass, geometry, first.Point(p).Position(), m);
      first.Mass().SetDefault(p);
    }
  }
  else
  {
    // Masses that land on a point first, in order; then the spread ones, together. A
    // mass or a place that is not a finite number spreads no number: every mass of
    // the geometry level is then not a number, as it would be point by point.
    std::vector<Vector3P> at;
    std::vector<float> m;
    bool numbers = finite;
    for (int p = 0; p < first.NPoints(); ++p)
    {
      float pm = first.Mass().Get(p);
      if (near[size_t(p)] >= 0) mass[near[size_t(p)]] += pm;
      else if (!std::isfinite(pm) || !IsFinite(first.Point(p).Position())) numbers = false;
      else if (pm != 0)
      {
        at.push_back(first.Point(p).Position());
        m.push_back(pm);
      }
      first.Mass().SetDefault(p);
    }
    if (!numbers)
      for (int q = 0; q < geometry.NPoints(); ++q) mass[q] = std::numeric_limits<float>::quiet_NaN();
    else SpreadByTree(mass, geometry, at, m);
  }
  for (int i = 0; i < model.NLevels(); ++i)
  {
    if (i == 0 || i == g) continue;
    PointAttrib<float> &other = model.Level(i)->Mass();
    for (int k = 0; k < other.Size(); ++k) other[k] = 0;
  }
}

} // namespace

int LoadLodFile(std::istream &in, LODObject &model, RString *why)
{
  auto failed = [why](const char *reason) {
    if (why) *why = reason;
    return -1;
  };
  model.DeleteAllLevels();
  model.ClearFields();
  char magic[4];
  if (!in.read(magic, 4)) return failed("the file is shorter than a model's header");

  int version;
  int32_t count;
  if (std::memcmp(magic, "NLOD", 4) == 0)
  {
    version = 0;
    count = ReadInt(in);
  }
  else if (std::memcmp(magic, "MLOD", 4) == 0)
  {
    version = ReadInt(in);
    if (version == 9999) version = 1;
    count = ReadInt(in);
  }
  else if (std::memcmp(magic, "ODOL", 4) == 0)
  {
    if (LoadBinarizedFake(model, in) != 0)
      return failed("the binarized file has no resolution, one that is no finite number, or its header is cut "
                    "short");
    return 0;
  }
  else
    return failed("it is no model file (it begins with no known magic)");
  // A file without levels is no model.
  if (!in) return failed("its header is cut short");
  if (count <= 0) return failed("it has no level");

  ProgressBar<int> progress(count);
  for (int i = 0; i < count; ++i)
  {
    progress.SetPos(i + 1);
    ObjectData *level = new ObjectData;
    std::streampos start = in.tellg();
    bool read = LoadLevelBlock(*level, in) == 0;
    // A resolution that is no number (or an infinity) damages its level as much as a
    // broken block: no level could be found by it, nor put in order.
    float resolution = read ? ReadFloat(in) : 0;
    if (!read || !IsLevelResolution(resolution))
    {
      // Any level that cannot be read fails the read: the levels before it are not the
      // model the file holds.
      delete level;
      model.DeleteAllLevels();
      model.ClearFields();
      model.InsertLevel(new ObjectData, 0);
      model.ClearDirty();
      if (why)
      {
        char reason[96];
        NumText::Format(reason, sizeof(reason), "level %d of %d, from byte %lld, is damaged", i + 1, int(count),
                        static_cast<long long>(start));
        *why = reason;
      }
      return -1;
    }
    // A level beyond the last slot is dropped.
    if (model.InsertLevel(level, resolution) < 0) delete level;
    if (!in || in.peek() == std::char_traits<char>::eof()) break;
  }

  if (version == 0)
  {
    int g = model.FindLevelExact(GeometryResolution);
    if (g >= 1) TransferMasses(model, g);
  }
  model.ClearDirty();
  model.SetActiveLevel(0);
  return 0;
}

int LODObject::Load(const Pathname &path, RString *why)
{
  const char *name = path.GetFullPath();
  if (!name || !*name)
  {
    if (why) *why = "no file name";
    return -1;
  }
  PlatformFileBuf file;
  if (!file.OpenRead(name))
  {
    if (why) *why = FileProblem(Platform::LastFileError(), false);
    return -1;
  }
  std::istream in(&file);
  return LoadLodFile(in, *this, why);
}

} // namespace KorvaneLib
