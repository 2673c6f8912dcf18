#pragma once
// Sets of the numbers 0 .. n-1 that joins merge (a union of sets with path halving),
// for the tools that gather points or faces into pieces. The root of a set is always its
// lowest number, so pieces can be numbered in the order of their first members.

#include <numeric>
#include <vector>

namespace KorvaneLib
{

class UnionFind
{
public:
  explicit UnionFind(int n = 0) { Reset(n); }

  /// Every number 0 .. n-1 in a set of its own.
  void Reset(int n)
  {
    _parent.resize(size_t(n < 0 ? 0 : n));
    std::iota(_parent.begin(), _parent.end(), 0);
  }
  int Size() const { return int(_parent.size()); }

  /// The lowest number of x's set.
  int Root(int x) const
  {
    while (_parent[size_t(x)] != x) x = _parent[size_t(x)] = _parent[size_t(_parent[size_t(x)])];
    return x;
  }
  /// Joins the sets of a and b; whether they were apart.
  bool Join(int a, int b)
  {
    const int x = Root(a), y = Root(b);
    if (x == y) return false;
    if (x < y) _parent[size_t(y)] = x;
    else _parent[size_t(x)] = y;
    return true;
  }

private:
  mutable std::vector<int> _parent; // path halving changes it, never the sets
};

} // namespace KorvaneLib
