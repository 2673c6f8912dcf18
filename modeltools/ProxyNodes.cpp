// The nodes of the proxy grouping: one per selected proxy, below ground or not, and the
// links between proxies whose placed models touch.
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "modeltools/ProxyMerge.hpp"

#include <cstring>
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
    RString path;
    bool loaded = false;
    std::vector<Vector3P> points;
  };
  std::vector<Entry> _entries;

public:
  /// Null when the model does not load or has no level.
  const std::vector<Vector3P> *Get(const char *proxyName)
  {
    Pathname path = ProxyModelPath(proxyName, ProxyGroupingRoot);
    for (const Entry &entry : _entries)
      if (std::strcmp(entry.path.Data(), path.GetFullPath()) == 0) return entry.loaded ? &entry.points : nullptr;
    Entry entry;
    entry.path = path.GetFullPath();
    LODObject model;
    if (model.Load(path) == 0 && model.NLevels() > 0)
    {
      int index = model.FindLevel(1.0f);
      const ObjectData &level = *model.Level(index < 0 ? 0 : index);
      entry.loaded = true;
      for (int i = 0; i < level.NPoints(); ++i) entry.points.push_back(level.Point(i).Position());
    }
    _entries.push_back(std::move(entry));
    return _entries.back().loaded ? &_entries.back().points : nullptr;
  }
};

std::vector<Vector3P> Placed(const std::vector<Vector3P> &points, const Matrix4P &transform)
{
  std::vector<Vector3P> placed;
  placed.reserve(points.size());
  for (const Vector3P &p : points) placed.push_back(transform.TransformPoint(p));
  return placed;
}

bool Touch(const std::vector<Vector3P> &a, const std::vector<Vector3P> &b)
{
  for (const Vector3P &p : a)
    for (const Vector3P &q : b)
      if ((p - q).SquareSize() < ContactDistance2) return true;
  return false;
}

} // namespace

void BuildProxyNodes(ObjectData &level, NodeList &nodes)
{
  AutoArray<NamedSelection *> proxies;
  getProxies(level, level.GetSelection(), &proxies);
  ModelPoints models;
  for (int i = 0; i < proxies.Size(); ++i)
  {
    int face = FindProxyFace(level, proxies[i]->Name());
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

  for (int i = 0; i < nodes.Size(); ++i)
  {
    Node &a = *nodes[i];
    const std::vector<Vector3P> *pointsA = models.Get(a.name);
    if (!pointsA) continue;
    std::vector<Vector3P> placedA;
    for (int j = i + 1; j < nodes.Size(); ++j)
    {
      Node &b = *nodes[j];
      if (a.group == 0 || b.group == 0) continue;
      if ((a.transform.Position() - b.transform.Position()).SquareSize() >= NeighbourCentreDistance2) continue;
      const std::vector<Vector3P> *pointsB = models.Get(b.name);
      if (!pointsB) continue;
      if (placedA.empty()) placedA = Placed(*pointsA, a.transform);
      if (Touch(placedA, Placed(*pointsB, b.transform))) LinkNodes(a, b);
    }
  }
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
