#include "modellib/CEdges.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using KorvaneLib::CEdges;

// The list of vertex v as the walks read it.
std::string List(const CEdges &e, int v)
{
  std::string s;
  for (int k = 0; e.GetEdge(v, k) >= 0; ++k) s += (k ? " " : "") + std::to_string(e.GetEdge(v, k));
  return s;
}

TEST(CEdges, Steps)
{
  // Each step changes the table of 4 vertices, then shows the list of vertex 1, the row
  // count and GetEdge(1, 1).
  struct Step
  {
    const char *op;
    int a, b;
    const char *list;
    int rows;
    int row1;
  };
  const Step steps[] = {
    {"none", 0, 0, "", 0, -1},          {"set", 1, 3, "3", 1, -1},           {"set", 1, 3, "3", 1, -1},
    {"set", 1, 2, "3 2", 2, 2},         {"remove", 3, 1, "2", 2, -1},        {"set", 1, 4, "2 4", 2, 4},
    {"set", 1, 5, "2 4 5", 3, 4},       {"clear", 0, 0, "", 3, 4},           {"set", 1, 5, "5", 3, -1},
    {"set", -1, 5, "5", 3, -1},         {"set", 1, -1, "5", 3, -1},          {"set", 4, 5, "5", 3, -1},
    {"remove", -1, 1, "5", 3, -1},      {"remove", 1, 5, "", 3, -1},         {"vertices", 4, 0, "", 3, -1}, // same count: cleared
    {"set", 1, 6, "6", 3, -1},          {"vertices", 5, 0, "", 0, -1}, // another count: no rows
  };
  CEdges e(4);
  for (const Step &s : steps)
  {
    std::string op = s.op;
    if (op == "set") e.SetEdge(s.a, s.b);
    else if (op == "remove") e.RemoveEdge(s.a, s.b);
    else if (op == "clear") e.Clear();
    else if (op == "vertices") e.SetVertices(s.a);
    EXPECT_EQ(List(e, 1), s.list) << op << " " << s.a << " " << s.b;
    EXPECT_EQ(e.NRows(), s.rows) << op << " " << s.a << " " << s.b;
    EXPECT_EQ(e.GetEdge(1, 1), s.row1) << op << " " << s.a << " " << s.b;
  }
}

TEST(CEdges, OneDirectionalAndBounded)
{
  CEdges e(4);
  EXPECT_EQ(e.GetEdge(0, 0), -1);
  e.SetEdge(1, 3);
  EXPECT_TRUE(e.IsEdge(3, 1));
  EXPECT_FALSE(e.IsEdge(1, 3));
  EXPECT_FALSE(e.IsEdge(3, 4));
  EXPECT_FALSE(e.IsEdge(3, -1));
  EXPECT_FALSE(e.IsEdge(-1, 0)); // an empty list is all -1 but holds no neighbour
  EXPECT_EQ(e.GetEdge(-1, 0), -1);
  EXPECT_EQ(e.GetEdge(1, -1), -1);
  e.RemoveEdge(1, 3); // b in the list of a: the other direction
  EXPECT_FALSE(e.IsEdge(3, 1));
}

// The neighbours of x in both directions, sorted, as text.
std::string BothWays(const CEdges &e, int x)
{
  const int *list;
  int n = e.BothWays(x, list);
  std::vector<int> v(list, list + n);
  std::sort(v.begin(), v.end());
  std::string s;
  for (int a : v) s += (s.empty() ? "" : " ") + std::to_string(a);
  return s;
}

TEST(CEdges, BothWaysFollowsEveryChange)
{
  CEdges e(4);
  e.SetEdge(0, 1);
  e.SetEdge(2, 1);
  e.SetEdge(1, 6); // a neighbour beyond the columns still has neighbours itself
  EXPECT_EQ(BothWays(e, 1), "0 2 6");
  EXPECT_EQ(BothWays(e, 6), "1");
  EXPECT_EQ(BothWays(e, 7), "");
  EXPECT_EQ(BothWays(e, -1), "");
  e.RemoveEdge(1, 0);
  EXPECT_EQ(BothWays(e, 1), "2 6");
  e.SetEdge(3, 1);
  EXPECT_EQ(BothWays(e, 1), "2 3 6");
  e.Clear();
  EXPECT_EQ(BothWays(e, 1), "");
  e.SetEdge(1, 0);
  e.SetVertices(2);
  EXPECT_EQ(BothWays(e, 0), "");
}

} // namespace
