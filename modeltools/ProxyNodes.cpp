// The nodes of the proxy grouping: one per selected proxy, below ground or not, and the
// links between proxies whose placed models touch.
#include "Es/Containers/NameHash.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "modeltools/ProxyMerge.hpp"
#include "modeltools/ProxyModels.hpp"
#include "modellib/PointGrid.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{
namespace Divider
{

namespace
{

/// Squared distance between proxy positions below which their models are compared.
constexpr float NeighbourCentreDistance2 = 9.0f;
/// Squared distance between two placed points below which two models touch.
constexpr float ContactDistance2 = 0.25f;

/// The points of the level nearest resolution 1 of each model, each file read once.
class ModelPoints
{
  struct Entry
  {
    bool loaded = false;
    std::vector<Vector3P> points;
  };
  std::unordered_map<std::string, Entry, NameHasher> _entries; // by full path

public:
  /// Null when the model does not load or has no level.
  const std::vector<Vector3P> *Get(const char *proxyName)
  {
    Pathname path = ProxyModelPath(proxyName, ProxyGroupingRoot);
    auto [at, added] = _entries.try_emplace(path.GetFullPath());
    Entry &entry = at->second;
    if (added)
    {
      LODObject model;
      if (model.Load(path) == 0 && model.NLevels() > 0)
      {
        int index = model.FindLevel(1.0f);
        const ObjectData &level = *model.Level(index < 0 ? 0 : index);
        entry.loaded = true;
        for (int i = 0; i < level.NPoints(); ++i) entry.points.push_back(level.Point(i).Position());
      }
    }
    return entry.loaded ? &entry.points : nullptr;
  }
};

std::vector<Vector3P> Placed(const std::vector<Vector3P> &points, const Matrix4P &transform)
{
  std::vector<Vector3P> placed;
  placed.reserve(points.size());
  for (const Vector3P &p : points) placed.push_back(transform.TransformPoint(p));
  return placed;
}

/// Point pairs tried one by one up to this many; more go through a grid of b's points.
constexpr size_t PlainTouchPairs = 4096;

// Whether a point of a and a point of b lie closer than the contact distance.
bool Touch(const std::vector<Vector3P> &a, const std::vector<Vector3P> &b)
{
  if (a.size() * b.size() <= PlainTouchPairs)
  {
    for (const Vector3P &p : a)
      for (const Vector3P &q : b)
        if ((p - q).SquareSize() < ContactDistance2) return true;
    return false;
  }
  // Points that are not finite are never in contact, as their distances are not numbers.
  PointGrid grid(b, std::sqrt(ContactDistance2));
  for (const Vector3P &p : a)
  {
    bool touch = false;
    grid.ForNear(p, [&](int q) { touch = touch || (p - b[size_t(q)]).SquareSize() < ContactDistance2; });
    if (touch) return true;
  }
  return false;
}

// A node for every proxy of the level's current selection that has a face, in the order
// the proxies are met, with group 0 when its placed model reaches below y = 0.
void CollectProxyNodes(ObjectData &level, NodeList &nodes, ModelPoints &models)
{
  AutoArray<NamedSelection *> proxies;
  getProxies(level, level.GetSelection(), &proxies);
  ProxyFaceIndex faces(level);
  for (int i = 0; i < proxies.Size(); ++i)
  {
    int face = faces.FindProxyFace(proxies[i]->Name());
    if (face < 0) continue;
    Ref<Node> node = new Node;
    node->name = proxies[i]->Name();
    node->transform = GetProxyTransform(FaceT(level, face));
    if (const std::vector<Vector3P> *points = models.Get(node->name))
    {
      for (const Vector3P &p : *points)
        if (node->transform.TransformPoint(p).Y() < 0)
        {
          node->group = 0;
          break;
        }
    }
    nodes.Add(node);
  }
}

// Pairs of nodes (a before b in the list) whose positions lie closer than the centre
// distance, found through a grid of the positions, and linked when their placed models
// touch. The links are made in the order of the walk over every pair (a, then b, both
// in list order), so every neighbour list comes out in list order as it did.
void Link(NodeList &nodes, ModelPoints &models)
{
  std::vector<Vector3P> positions;
  for (int i = 0; i < nodes.Size(); ++i) positions.push_back(nodes[i]->transform.Position());
  PointGrid grid(positions, std::sqrt(NeighbourCentreDistance2));
  std::vector<int> near;
  for (int i = 0; i < nodes.Size(); ++i)
  {
    Node &a = *nodes[i];
    if (a.group == 0) continue;
    near.clear();
    grid.ForNear(positions[size_t(i)], [&](int j) {
      if (j > i && (positions[size_t(i)] - positions[size_t(j)]).SquareSize() < NeighbourCentreDistance2)
        near.push_back(j);
    });
    if (near.empty()) continue;
    const std::vector<Vector3P> *pointsA = models.Get(a.name);
    if (!pointsA) continue;
    std::sort(near.begin(), near.end());
    std::vector<Vector3P> placedA = Placed(*pointsA, a.transform);
    for (int j : near)
    {
      Node &b = *nodes[j];
      if (b.group == 0) continue;
      const std::vector<Vector3P> *pointsB = models.Get(b.name);
      if (pointsB && Touch(placedA, Placed(*pointsB, b.transform))) LinkNodes(a, b);
    }
  }
}

} // namespace

void BuildProxyNodes(ObjectData &level, NodeList &nodes)
{
  ModelPoints models;
  CollectProxyNodes(level, nodes, models);
  Link(nodes, models);
}

void LinkProxyNodes(NodeList &nodes)
{
  ModelPoints models;
  Link(nodes, models);
}

void LinkNodes(Node &a, Node &b)
{
  a.neighbours.Add(&b);
  b.neighbours.Add(&a);
  ++a.freeLinks;
  ++b.freeLinks;
}

} // namespace Divider
} // namespace KorvaneLib
