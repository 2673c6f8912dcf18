// Grouping of linked proxy nodes: seeds, flood sizes and small groups dissolved into
// their neighbours' groups.
#include "common/TempFolder.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyGrouping.hpp"
#include "model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace KorvaneLib::Divider;

// Nodes named by their index, linked as the pairs say; groups as given (-1 unassigned).
NodeList Nodes(const std::vector<int> &groups, const std::vector<std::pair<int, int>> &links)
{
  NodeList nodes;
  for (size_t i = 0; i < groups.size(); ++i)
  {
    Ref<Node> node = new Node;
    node->name = std::to_string(i).c_str();
    node->group = groups[i];
    nodes.Add(node);
  }
  for (const auto &link : links) LinkNodes(*nodes[link.first], *nodes[link.second]);
  return nodes;
}

std::vector<std::vector<std::string>> Lists(const GroupLists &groups)
{
  std::vector<std::vector<std::string>> lists;
  for (int i = 0; i < groups.Size(); ++i)
  {
    lists.emplace_back();
    for (int k = 0; k < groups[i].Size(); ++k) lists.back().push_back(groups[i][k].Data());
  }
  return lists;
}

TEST(GroupProxyNodes, SmallFloodDissolvedIntoItsNeighbourAndItsNumberUsedAgain)
{
  // A chain 0-1-...-7, a node below ground (8) and a chain 9-10-11.
  std::vector<std::pair<int, int>> links = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {9, 10}, {10, 11}};
  NodeList nodes = Nodes({-1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1}, links);
  GroupLists groups;
  // Floods of 6 (0-5), 7 (6 and 7 only: dissolved into group 1), 8 (9-11 as group 2).
  GroupProxyNodes(nodes, groups, 6, 10);
  EXPECT_EQ(Lists(groups), (std::vector<std::vector<std::string>>{
                             {"8"}, {"0", "1", "2", "3", "4", "5", "6", "7"}, {"9", "10", "11"}}));
}

TEST(GroupProxyNodes, LoneNodesFloodFirstAndStay)
{
  // Two touching nodes and one far away: the lone one has no free link and goes first.
  NodeList nodes = Nodes({-1, -1, -1}, {{0, 1}});
  GroupLists groups;
  GroupProxyNodes(nodes, groups, 5, 10);
  EXPECT_EQ(Lists(groups), (std::vector<std::vector<std::string>>{{}, {"2"}, {"0", "1"}}));
}

TEST(GroupProxyNodes, SizesRunFromMinimumBelowMaximumAndAgain)
{
  // A chain of 9 with minimum 2 and maximum 3: floods of 2, 2, 2, 2 and the last one
  // alone, which joins its neighbour's group.
  std::vector<std::pair<int, int>> links;
  for (int i = 0; i < 8; ++i) links.push_back({i, i + 1});
  NodeList nodes = Nodes(std::vector<int>(9, -1), links);
  GroupLists groups;
  GroupProxyNodes(nodes, groups, 2, 3);
  std::vector<int> found;
  for (int i = 0; i < nodes.Size(); ++i) found.push_back(nodes[i]->group);
  // Floods of 2 cannot stay: the first (0, 1) has no assigned neighbour and keeps group
  // 1; the next (2, 3) joins it, and so on.
  EXPECT_EQ(found, (std::vector<int>(9, 1)));
  EXPECT_EQ(groups.Size(), 2);
}

TEST(FloodGroup, BreadthFirstUpToTheSizeCountingDownFreeLinks)
{
  // A star: 0 linked with 1, 2, 3; 3 linked with 4.
  NodeList nodes = Nodes({-1, -1, -1, -1, -1}, {{0, 1}, {0, 2}, {0, 3}, {3, 4}});
  EXPECT_EQ(FloodGroup(*nodes[0], 3, 7), 3);
  std::vector<int> found, free;
  for (int i = 0; i < nodes.Size(); ++i)
  {
    found.push_back(nodes[i]->group);
    free.push_back(nodes[i]->freeLinks);
  }
  EXPECT_EQ(found, (std::vector<int>{7, 7, 7, -1, -1}));
  EXPECT_EQ(free, (std::vector<int>{1, 0, 0, 1, 1}));
  EXPECT_EQ(PickSeed(nodes), nodes[3].GetRef());
  EXPECT_FALSE(DissolveGroup(nodes, 7)); // 1 and 2 have no neighbour elsewhere
}

TEST(CreateProxiesFromGroups, ProxyReportedForTwoFacesIsReplacedOnce)
{
  TempFolder folder;
  std::string root = folder.Root() + "\\";
  ObjectData level;
  ASSERT_TRUE(InsertProxy(level, "box", nullptr, nullptr));
  ModelFixtures::AddFace(level, {0, 2, 1}); // a second face of the proxy
  NamedSelection *proxy = level.GetNamedSelectionByName("proxy:box.001");
  ASSERT_NE(proxy, nullptr);
  proxy->Validate();
  proxy->SetFaceSelected(1);
  Selection group(*proxy);
  level.SaveNamedSelection("g001", &group);

  AutoArray<RString> written;
  createProxiesFromGroups(level, written, "g", root.c_str());
  ASSERT_EQ(written.Size(), 1);
  EXPECT_EQ(std::string(written[0].Data()), root + "001.q3m");
  EXPECT_TRUE(folder.Exists("001.q3m"));
  EXPECT_EQ(level.NFaces(), 1);
  EXPECT_EQ(level.NPoints(), 3);
  EXPECT_EQ(level.GetNamedSelectionByName("proxy:box.001"), nullptr);
  EXPECT_NE(level.GetNamedSelectionByName("proxy:001.001"), nullptr);
  EXPECT_NE(level.GetNamedSelectionByName("g001"), nullptr);
}

} // namespace
