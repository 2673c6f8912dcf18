#pragma once
// The neighbour table of the graph algorithms: for each of n vertices (points of a
// level, or faces) a list of neighbour indices. The k-th neighbours of all vertices share
// row k; the list of vertex v ends at the first -1 in column v or after the last row. A
// new row is all -1.
//
// The table is one-directional: SetEdge(v, a) records a as a neighbour of v only.
// Neighbour and vertex indices are never negative: -1 ends a list, so the operations
// ignore negative arguments.
//
// The first DenseRows rows are arrays of n entries; the rows after them hold entries only
// for the vertices that reach them (a point that many edges meet, the centre of a fan),
// so one such vertex does not cost a row of the whole table per neighbour.

#include "Es/Containers/Array.hpp"
#include "Es/Containers/NumberHash.hpp"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace KorvaneLib
{

class CEdges
{
  static constexpr int DenseRows = 8;
  int **_rows = nullptr; // min(_nRows, DenseRows) rows of _n entries
  int _n = 0;
  int _nRows = 0;
  // Rows DenseRows.. of a vertex's column: entries[k - DenseRows], an entry not there
  // being -1. The first live of them belong to the vertex's list (its dense rows are
  // full then), and members holds them, so that a long list is not walked for repeats.
  struct Column
  {
    std::vector<int> entries;
    size_t live = 0;
    std::unordered_set<int, NumberHasher> members;
  };
  std::unordered_map<int, Column, NumberHasher> _more;

public:
  explicit CEdges(int n = 0);
  CEdges(const CEdges &) = delete;
  CEdges &operator=(const CEdges &) = delete;
  virtual ~CEdges();

  int NVertices() const { return _n; }
  int NRows() const { return _nRows; }

  /// The same count: Clear. Another count: drops every row and stores the count.
  void SetVertices(int n);
  /// Empties every list (row 0 becomes all -1; later rows are never reached).
  void Clear();
  /// Appends a row of -1; false (nothing changed) when memory runs out.
  bool AddRow();
  /// Adds a to the list of v unless present; nothing when v is outside 0..n-1 or a < 0.
  void SetEdge(int v, int a);
  /// True when a is in the list of v; false when v is outside 0..n-1.
  bool IsEdge(int a, int v) const;
  /// Removes a from the list of b when it is there, else b from the list of a.
  void RemoveEdge(int a, int b);
  /// Row k of column v, or -1 outside the table; callers stop at the first -1.
  int GetEdge(int v, int k) const;

  /// The neighbours of x in either direction (a in the list of x, or x in the list of
  /// a), each direction once per entry: their count, and list pointing at them. Built
  /// for the whole table at the first call after a change, so walks that ask for every
  /// vertex pay for it once; valid until the table changes. 0 for x outside the table.
  int BothWays(int x, const int *&list) const;

private:
  mutable AutoArray<int> _bothStarts; // x's neighbours: _bothLinks[_bothStarts[x] .. _bothStarts[x + 1]]
  mutable AutoArray<int> _bothLinks;
  mutable bool _bothValid = false;

  void BuildBothWays() const;
  bool InList(int a, int v) const;
  void RemoveFromList(int v, int x);
  /// Row k of column v, for v and k in the table.
  int Entry(int v, int k) const;
  void SetEntry(int v, int k, int a);
  /// Brings the live count and members of v's rows past the dense ones up to date.
  void Recount(int v);
  /// Calls use(a) for each neighbour in the list of v, in order.
  template <class Use>
  void EachInList(int v, Use use) const
  {
    for (int k = 0; k < _nRows && k < DenseRows; ++k)
    {
      if (_rows[k][v] < 0) return;
      use(_rows[k][v]);
    }
    if (_nRows <= DenseRows) return;
    auto more = _more.find(v);
    if (more == _more.end()) return;
    for (size_t k = 0; k < more->second.live; ++k) use(more->second.entries[k]);
  }
};

} // namespace KorvaneLib
