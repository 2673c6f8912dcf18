// hullcheck <file> [every]: runs createcompo and compoconvexhull on every level of a model
// (a .q3m file, or a ZqTXT text when the name ends in ".txt") as the commands run them, the
// whole level selected, and checks what the hull owes its points (common/HullChecks.hpp):
// each component's hull a closed surface of one shell holding every point of the
// component within the plane test's tolerance, or, for the points the thinning deletes,
// within the tolerance and the thinning's bound (the largest it reports); with "every",
// every point within the tolerance alone. Prints a line per level: the hull's faces, the
// points kept of the points in, the edges in one face, in three or more and run twice the
// same way, the hulls that are not one shell, the points kept and the points deleted that
// lie farther outside than allowed, the farthest point outside and the thinning's bound,
// the volume and the CPU seconds of the two commands. A test tool: exit code 0 when every
// level passes, 1 when one does not (a level left without faces does not, unless every
// hull is a line or a point), 2 when the file does not load, 3 on a wrong command line.
#include "common/CpuTime.hpp"
#include "common/HullChecks.hpp"
#include "common/RouteInputs.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modellib/tools/Topology.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace KorvaneLib;
using HullChecks::Face;
using HullChecks::Vec;

namespace
{

// The points and faces of a level.
struct Surface
{
  std::vector<Vec> at;
  std::vector<Face> faces;
  explicit Surface(const ObjectData &level) : at(HullChecks::PointsOf(level)), faces(HullChecks::FacesOf(level)) {}
};

// The component of each point (points joined by face edges; a point of no face is one of
// its own), numbered by its lowest point.
std::vector<int> ComponentsOf(const Surface &s)
{
  std::vector<int> up(s.at.size());
  std::iota(up.begin(), up.end(), 0);
  auto root = [&](int i) {
    while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
    return i;
  };
  for (const Face &f : s.faces)
    for (int p : f)
    {
      const int a = root(f[0]), b = root(p);
      up[size_t(std::max(a, b))] = std::min(a, b);
    }
  for (size_t i = 0; i < up.size(); ++i) up[i] = root(int(i));
  return up;
}

struct Report
{
  HullChecks::Edges edges;
  long kept = 0, in = 0, keptOutside = 0, droppedOutside = 0, shells = 0, faces = 0;
  double volume = 0, seconds = 0, farthest = 0, bound = 0;
  long long flatOrSolid = 0; // hulls that are no line or point
};

// The hull of every component of the level, checked against the level's points: each
// hull component is held to the points of the component of the level its points came from
// (found by their places, which the hull keeps).
Report Check(const ObjectData &read, bool every)
{
  ObjectData level = RouteInputs::Selected(read, false);
  const Surface before(level);
  const double start = ThreadCpuSeconds();
  Selection proxies(&level);
  SelectProxyFaces(level, proxies);
  CreateComponents(level, &proxies);
  ConvexHullReport hulls;
  ComponentsConvexHull(level, {.report = &hulls});
  Report report;
  report.seconds = ThreadCpuSeconds() - start;
  report.bound = hulls.thinningBound;
  report.flatOrSolid = hulls.hulls - hulls.lines - hulls.points;
  const Surface after(level);
  report.in = long(before.at.size()), report.kept = long(after.at.size()), report.faces = long(after.faces.size());
  report.edges = HullChecks::CountEdges(after.faces);
  report.volume = HullChecks::Volume(after.at, after.faces);

  // Each hull is one connected set of faces; it came from the component of the level
  // that holds a point at every one of its corners (where pieces share places, as along
  // seams or among copies, the lowest of those that do).
  const std::vector<int> from = ComponentsOf(before), hullAt = ComponentsOf(after);
  std::map<Vec, std::vector<int>> componentsAt;
  for (size_t i = 0; i < before.at.size(); ++i) componentsAt[before.at[i]].push_back(from[i]);
  std::map<int, std::vector<Face>> facesOfHull;
  for (const Face &f : after.faces) facesOfHull[hullAt[size_t(f[0])]].push_back(f);
  std::map<int, std::vector<Face>> hullOf; // a component of the level: its hull's faces
  for (const auto &[hull, faces] : facesOfHull)
  {
    std::set<int> common;
    bool first = true;
    for (const Face &f : faces)
      for (int p : f)
      {
        const std::vector<int> &of = componentsAt[after.at[size_t(p)]];
        std::set<int> here(of.begin(), of.end()), both;
        if (first) both = here;
        else
          std::set_intersection(common.begin(), common.end(), here.begin(), here.end(), std::inserter(both, both.end()));
        common = std::move(both), first = false;
      }
    if (common.empty())
    {
      ++report.shells; // a hull whose corners no one component holds
      continue;
    }
    std::vector<Face> &to = hullOf[*common.begin()];
    to.insert(to.end(), faces.begin(), faces.end());
  }
  std::map<int, std::vector<Vec>> pointsOf;
  for (size_t i = 0; i < before.at.size(); ++i)
    if (hullOf.count(from[i])) pointsOf[from[i]].push_back(before.at[i]);
  const std::set<Vec> keptAt(after.at.begin(), after.at.end());
  for (const auto &[component, faces] : hullOf)
  {
    const std::vector<Vec> &points = pointsOf[component];
    if (!HullChecks::CountEdges(faces).OneShell()) ++report.shells;
    const std::vector<double> distance = HullChecks::Distances(points, after.at, faces);
    for (size_t i = 0; i < points.size(); ++i)
    {
      report.farthest = std::max(report.farthest, distance[i]);
      if (keptAt.count(points[i]))
        report.keptOutside += distance[i] > PlaneTolerance;
      else
        report.droppedOutside += distance[i] > PlaneTolerance + (every ? 0 : report.bound);
    }
  }
  return report;
}

} // namespace

int main(int argc, char **argv)
{
  const bool every = argc == 3 && std::string(argv[2]) == "every";
  if (argc != 2 && !every)
  {
    std::fprintf(stderr, "usage: hullcheck <file> [every]\n");
    return 3;
  }
  LODObject model;
  if (!RouteInputs::Load(argv[1], model))
  {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  int result = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    const Report r = Check(*model.Level(i), every);
    const bool good = (r.faces > 0 || r.flatOrSolid == 0) && r.edges.Closed() && r.shells == 0 && r.keptOutside == 0 && r.droppedOutside == 0;
    std::printf("level %d: %ld faces, %ld of %ld points kept, edges: %ld in one face, %ld in three or more, %ld run "
                "twice the same way; %ld hulls not one shell; outside: %ld points kept, %ld deleted; farthest %.6g "
                "(bound %.6g); volume %.9g, %.2f s: %s\n",
                i, r.faces, r.kept, r.in, r.edges.oneFace, r.edges.threeOrMore, r.edges.sameWay, r.shells,
                r.keptOutside, r.droppedOutside, r.farthest, r.bound, r.volume, r.seconds,
                good ? (every ? "a closed hull of every point" : "a closed hull of every point it keeps")
                     : (every ? "NOT a closed hull of every point" : "NOT a closed hull of every point it keeps"));
    if (!good) result = 1;
  }
  return result;
}
