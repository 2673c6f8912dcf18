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

TEST(CEdges, LongListsReadAsShortOnesDo)
{
  // A vertex with many neighbours against a plain model of the rows (each row n
  // entries, a new row all -1): the same lists, row count and entries after every
  // step, stale ones past the end of a list included.
  const int n = 3;
  CEdges e(n);
  std::vector<std::vector<int>> rows;
  auto set = [&](int v, int a) {
    for (size_t k = 0; k < rows.size(); ++k)
    {
      if (rows[k][size_t(v)] == a) return;
      if (rows[k][size_t(v)] < 0)
      {
        rows[k][size_t(v)] = a;
        if (k + 1 < rows.size()) rows[k + 1][size_t(v)] = -1;
        return;
      }
    }
    rows.emplace_back(size_t(n), -1);
    rows.back()[size_t(v)] = a;
  };
  auto remove = [&](int v, int x) {
    size_t to = 0, k = 0;
    for (; k < rows.size() && rows[k][size_t(v)] >= 0; ++k)
      if (rows[k][size_t(v)] != x) rows[to++][size_t(v)] = rows[k][size_t(v)];
    if (to < k && to < rows.size()) rows[to][size_t(v)] = -1;
  };
  auto in = [&](int a, int v) {
    for (size_t k = 0; k < rows.size() && rows[k][size_t(v)] >= 0; ++k)
      if (rows[k][size_t(v)] == a) return true;
    return false;
  };
  unsigned seed = 7;
  auto next = [&](unsigned m) { return (seed = seed * 1103515245u + 12345u) / 65536u % m; };
  for (int step = 0; step < 2000; ++step)
  {
    const int v = int(next(n)), a = int(next(40)), op = int(next(20));
    if (op == 0)
    {
      e.Clear();
      if (!rows.empty()) std::fill(rows[0].begin(), rows[0].end(), -1);
    }
    else if (op < 4)
    {
      if (in(a, v)) remove(v, a);
      else if (a < n && in(v, a)) remove(a, v);
      e.RemoveEdge(a, v);
    }
    else
    {
      e.SetEdge(v, a);
      set(v, a);
    }
    ASSERT_EQ(e.NRows(), int(rows.size())) << step;
    for (int x = 0; x < n; ++x)
      for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(e.GetEdge(x, int(k)), rows[k][size_t(x)]) << step;
    ASSERT_EQ(e.IsEdge(a, v), in(a, v)) << step;
  }
  EXPECT_GT(e.NRows(), 20);
}

} // namespace
