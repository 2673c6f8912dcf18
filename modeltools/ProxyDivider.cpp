// Grouping of linked proxy nodes: floods of growing size from the least linked
// unassigned node, small floods dissolved into their neighbours' groups, then the names
// listed by group.
#include "modeltools/ProxyGrouping.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace
{

/// Moves a node of group into the group of its first neighbour that has another one;
/// false when no neighbour has.
bool JoinNeighbourGroup(Node &node, int group)
{
  for (int k = 0; k < node.neighbours.Size(); ++k)
  {
    int other = node.neighbours[k]->group;
    if (other >= 0 && other != group)
    {
      node.group = other;
      return true;
    }
  }
  return false;
}

} // namespace

bool DissolveGroup(const NodeList &nodes, int group)
{
  bool all = true;
  for (int i = 0; i < nodes.Size(); ++i)
    if (nodes[i]->group == group && !JoinNeighbourGroup(*nodes[i], group)) all = false;
  return all;
}

namespace
{

// The grouping's state for the whole run: the unassigned nodes ordered by their free
// links and their place in the list, so that the seed (PickSeed: fewest free links,
// first of equals) is the first of them instead of the result of a walk over every
// node per group. The order is kept up to date as AssignGroup lowers free links.
class Grouping
{
  const NodeList &_nodes;
  std::unordered_map<const Node *, int> _place;
  std::set<std::pair<int, int>> _waiting; // (free links, place) of the nodes of group -1

  void Assign(Node &node, int group, std::vector<int> &members)
  {
    _waiting.erase({node.freeLinks, _place[&node]});
    node.group = group;
    members.push_back(_place[&node]);
    for (int i = 0; i < node.neighbours.Size(); ++i)
    {
      Node &neighbour = *node.neighbours[i];
      if (neighbour.group != -1)
      {
        --neighbour.freeLinks;
        continue;
      }
      int place = _place[&neighbour];
      _waiting.erase({neighbour.freeLinks, place});
      --neighbour.freeLinks;
      _waiting.insert({neighbour.freeLinks, place});
    }
  }

public:
  explicit Grouping(const NodeList &nodes) : _nodes(nodes)
  {
    for (int i = 0; i < nodes.Size(); ++i)
    {
      _place[nodes[i].GetRef()] = i;
      if (nodes[i]->group == -1) _waiting.insert({nodes[i]->freeLinks, i});
    }
  }

  Node *Seed() const { return _waiting.empty() ? nullptr : _nodes[_waiting.begin()->second].GetRef(); }

  /// FloodGroup; members receives the places of the nodes assigned.
  int Flood(Node &seed, int size, int group, std::vector<int> &members)
  {
    Assign(seed, group, members);
    int count = 1;
    std::vector<Node *> frontier{&seed};
    while (!frontier.empty() && count < size)
    {
      std::vector<Node *> next;
      for (size_t i = 0; i < frontier.size() && count < size; ++i)
      {
        Node &node = *frontier[i];
        for (int k = 0; k < node.neighbours.Size() && count < size; ++k)
        {
          Node &neighbour = *node.neighbours[k];
          if (neighbour.group >= 0) continue;
          Assign(neighbour, group, members);
          next.push_back(&neighbour);
          ++count;
        }
      }
      frontier.swap(next);
    }
    return count;
  }

  /// DissolveGroup over the group's members only: the flood that made the group
  /// assigned every node it has (a number is used again only once its group is empty).
  bool Dissolve(std::vector<int> &members, int group)
  {
    std::sort(members.begin(), members.end()); // list order
    bool all = true;
    for (int place : members)
      if (!JoinNeighbourGroup(*_nodes[place], group)) all = false;
    return all;
  }
};

} // namespace

void GroupProxyNodes(NodeList &nodes, GroupLists &groups, int minimum, int maximum)
{
  Grouping grouping(nodes);
  int group = 1;
  int size = minimum;
  while (Node *seed = grouping.Seed())
  {
    std::vector<int> members;
    int count = grouping.Flood(*seed, size, group, members);
    if (count >= SmallestGroup || !grouping.Dissolve(members, group)) ++group;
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
