#pragma once
// Proxy grouping: the selected proxies of a level split into compact groups of
// neighbouring proxies, each stored as a named selection, and later each group replaced
// by one proxy of a new model merged from the group's models.
//
// Two proxies are neighbours when their models, placed by the proxies and centred no
// more than 3 apart, come within 0.5 of each other. A proxy whose placed model reaches
// below y = 0 joins no group: it is listed in group 0. The models of the grouping are
// read under the fixed root "p:\", from their level nearest to resolution 1.

#include "Es/Containers/Array.hpp"
#include "modellib/ObjectData.hpp"
#include "support/math/Math3D.hpp"
#include "support/base/RString.hpp"
#include "support/base/RefCount.hpp"

namespace KorvaneLib
{

/// The root under which the grouping finds the proxies' models.
constexpr const char ProxyGroupingRoot[] = "p:\\";

namespace Divider
{

/// One selected proxy.
class Node : public RefCount
{
public:
  RString name;
  /// -1 while unassigned, 0 for a proxy below ground, 1 and up for the groups formed.
  int group = -1;
  /// Symmetric links. They do not hold the nodes: the node list does, so that linked
  /// nodes never keep each other alive.
  AutoArray<Node *> neighbours;
  /// Neighbours not yet assigned to a group.
  int freeLinks = 0;
  Matrix4P transform;
};

using NodeList = AutoArray<Ref<Node>>;
/// Proxy names by group number.
using GroupLists = AutoArray<AutoArray<RString>>;

/// A node for every proxy that the level's current selection touches and that has a
/// face, in that order, with its group 0 when its placed model dips below y = 0, and
/// the links between neighbours.
void BuildProxyNodes(ObjectData &level, NodeList &nodes);
/// The links of BuildProxyNodes between the nodes of a list: each pair whose positions
/// lie closer than 3 and whose placed models come within 0.5, with neither below ground.
void LinkProxyNodes(NodeList &nodes);
/// Floods groups from seeds of fewest free links with sizes running minimum, minimum +
/// 1, ..., maximum - 1 and again; a group of fewer than 3 is dissolved into neighbouring
/// groups when every node of it can move. Then lists the names by group.
void GroupProxyNodes(NodeList &nodes, GroupLists &groups, int minimum, int maximum);
/// The unassigned node with the fewest free links (the first of equal ones), or null.
Node *PickSeed(const NodeList &nodes);
/// Assigns the seed and then, breadth first, unassigned neighbours, up to size nodes;
/// the number assigned.
int FloodGroup(Node &seed, int size, int group);
/// Moves each node of the group to the group of its first neighbour in another group;
/// true when every node moved.
bool DissolveGroup(const NodeList &nodes, int group);
void LinkNodes(Node &a, Node &b);
void AssignGroup(Node &node, int group);

} // namespace Divider

/// Groups the proxies that the level's current selection touches and stores group i as
/// the named selection prefix + i (at least three digits) of its proxy faces and their
/// points; group 0 holds the proxies below ground and is stored even when empty. The
/// number of groups stored; 0 when no proxy is selected. When the level has no free
/// slot for a group's selection, that is reported (ErrorMessage), the groups that could
/// be stored stay, and the result is -1.
int createProxyGroups(ObjectData &level, const char *prefix, int minimum, int maximum);

/// For each named selection whose name begins with the prefix (with case) and that
/// touches proxies: merges their models, relative to the first of them, into the model
/// root + (the name without the prefix) + ".q3m", saves it, appends its path to out,
/// puts one proxy of that model where the first proxy stood and deletes the group's
/// proxies (their faces, selections and the points no face uses any more). A group
/// whose model cannot be saved is reported and left as it was.
void createProxiesFromGroups(ObjectData &level, AutoArray<RString> &out, const char *prefix, const char *root);

} // namespace KorvaneLib
