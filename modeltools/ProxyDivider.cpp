// Grouping of linked proxy nodes: floods of growing size from the least linked
// unassigned node, small floods dissolved into their neighbours' groups, then the names
// listed by group.
#include "modeltools/ProxyGrouping.hpp"

namespace KorvaneLib
{
namespace Divider
{

namespace
{

/// A flood of fewer nodes is dissolved into neighbouring groups when it can be.
constexpr int SmallestGroup = 3;

} // namespace

void AssignGroup(Node &node, int group)
{
  node.group = group;
  for (int i = 0; i < node.neighbours.Size(); ++i) --node.neighbours[i]->freeLinks;
}

Node *PickSeed(const NodeList &nodes)
{
  Node *seed = nullptr;
  for (int i = 0; i < nodes.Size(); ++i)
    if (nodes[i]->group == -1 && (!seed || nodes[i]->freeLinks < seed->freeLinks)) seed = nodes[i].GetRef();
  return seed;
}

int FloodGroup(Node &seed, int size, int group)
{
  AssignGroup(seed, group);
  int count = 1;
  AutoArray<Node *> frontier;
  frontier.Add(&seed);
  while (frontier.Size() > 0 && count < size)
  {
    AutoArray<Node *> next;
    for (int i = 0; i < frontier.Size() && count < size; ++i)
    {
      Node &node = *frontier[i];
      for (int k = 0; k < node.neighbours.Size() && count < size; ++k)
      {
        Node &neighbour = *node.neighbours[k];
        if (neighbour.group >= 0) continue;
        AssignGroup(neighbour, group);
        next.Add(&neighbour);
        ++count;
      }
    }
    frontier = next;
  }
  return count;
}

bool DissolveGroup(const NodeList &nodes, int group)
{
  bool all = true;
  for (int i = 0; i < nodes.Size(); ++i)
  {
    Node &node = *nodes[i];
    if (node.group != group) continue;
    int target = -1;
    for (int k = 0; k < node.neighbours.Size() && target < 0; ++k)
    {
      int other = node.neighbours[k]->group;
      if (other >= 0 && other != group) target = other;
    }
    if (target >= 0) node.group = target;
    else all = false;
  }
  return all;
}

void GroupProxyNodes(NodeList &nodes, GroupLists &groups, int minimum, int maximum)
{
  int group = 1;
  int size = minimum;
  while (Node *seed = PickSeed(nodes))
  {
    int count = FloodGroup(*seed, size, group);
    if (count >= SmallestGroup || !DissolveGroup(nodes, group)) ++group;
    ++size;
    if (size == maximum) size = minimum;
  }
  for (int i = 0; i < nodes.Size(); ++i)
  {
    int g = nodes[i]->group;
    while (groups.Size() <= g) groups.Add(AutoArray<RString>());
    groups[g].Add(nodes[i]->name);
  }
}

} // namespace Divider
} // namespace KorvaneLib
