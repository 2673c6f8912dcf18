/*
 * Keeps each vertex's neighbours as a column that is filled from the top without repeats. SetEdge
 * appends at the end of the column and RemoveFromList closes gaps, after which Recount brings live
 * and members back in line with the entries. BothWays answers from an index over the whole table
 * that BuildBothWays makes on demand, so whatever changes a list must clear _bothValid.
 */
#include "modellib/CEdges.hpp"

#include <new>

namespace KorvaneLib
{

CEdges::CEdges(int n)
{
  if (n != 0) SetVertices(n);
}

CEdges::~CEdges()
{
  SetVertices(0);
}

void CEdges::SetVertices(int n)
{
  _bothValid = false;
  if (n < 0) n = 0;
  if (n == _n)
  {
    Clear();
    return;
  }
  // _nRows also counts rows past the dense ones, which have no array here, hence the second bound.
  for (int k = 0; k < _nRows && k < DenseRows; ++k) delete[] _rows[k];
  delete[] _rows;
  _rows = nullptr;
  _nRows = 0;
  _more.clear();
  _n = n;
}

void CEdges::Clear()
{
  _bothValid = false;
  if (_nRows > 0)
    for (int v = 0; v < _n; ++v) _rows[0][v] = -1;
  for (auto &[v, column] : _more)
  {
    // The old entries stay in place; a live count of 0 puts them outside the list.
    column.live = 0;
    column.members.clear();
  }
}

bool CEdges::AddRow()
{
  _bothValid = false;
  if (_nRows >= DenseRows)
  {
    // a row past the dense ones holds nothing until a vertex reaches it
    ++_nRows;
    return true;
  }
  // Both allocations come before any member but the cache flag changes, so a failure leaves the
  // table intact.
  int *row = new (std::nothrow) int[_n > 0 ? _n : 1];
  if (!row) return false;
  int **rows = new (std::nothrow) int *[_nRows + 1];
  if (!rows)
  {
    delete[] row;
    return false;
  }
  for (int v = 0; v < _n; ++v) row[v] = -1;
  for (int k = 0; k < _nRows; ++k) rows[k] = _rows[k];
  rows[_nRows] = row;
  delete[] _rows;
  _rows = rows;
  ++_nRows;
  return true;
}

int CEdges::Entry(int v, int k) const
{
  if (k < DenseRows) return _rows[k][v];
  auto more = _more.find(v);
  if (more == _more.end() || size_t(k - DenseRows) >= more->second.entries.size()) return -1;
  // With eight dense rows, row 9 is entries[1].
  return more->second.entries[size_t(k - DenseRows)];
}

void CEdges::SetEntry(int v, int k, int a)
{
  if (k < DenseRows)
  {
    _rows[k][v] = a;
    return;
  }
  std::vector<int> &more = _more[v].entries;
  if (size_t(k - DenseRows) >= more.size())
  {
    if (a < 0) return; // not there is -1 already
    more.resize(size_t(k - DenseRows) + 1, -1);
  }
  more[size_t(k - DenseRows)] = a;
}

void CEdges::Recount(int v)
{
  auto more = _more.find(v);
  if (more == _more.end()) return;
  Column &column = more->second;
  column.live = 0;
  column.members.clear();
  // A gap in the dense rows ends the list there, so whatever the sparse entries still hold is left
  // over and live stays 0.
  for (int k = 0; k < _nRows && k < DenseRows; ++k)
    if (_rows[k][v] < 0) return;
  while (column.live < column.entries.size() && int(column.live) + DenseRows < _nRows &&
         column.entries[column.live] >= 0)
    column.members.insert(column.entries[column.live++]);
}

void CEdges::SetEdge(int v, int a)
{
  if (v < 0 || v >= _n || a < 0) return;
  _bothValid = false;
  for (int k = 0; k < _nRows && k < DenseRows; ++k)
  {
    int e = _rows[k][v];
    if (e == a) return;
    if (e < 0)
    {
      _rows[k][v] = a;
      // The next row may hold a leftover from before a Clear. If a column held 3, 5 and was
      // cleared to -1, 5, adding 4 without this line would bring 5 back as a neighbour.
      if (k + 1 < _nRows) SetEntry(v, k + 1, -1);
      return;
    }
  }
  if (_nRows < DenseRows)
  {
    if (AddRow()) _rows[_nRows - 1][v] = a;
    return;
  }
  // the dense rows are full: the list goes on in v's own entries, up to live
  Column &column = _more[v];
  if (column.members.count(a)) return;
  const size_t at = column.live, rows = size_t(_nRows - DenseRows);
  // The list already reaches the last row, so the table grows by one. For the first ninth
  // neighbour both numbers are 0: _nRows becomes 9 and the value goes to entries[0].
  if (at == rows && !AddRow()) return;
  if (at >= column.entries.size()) column.entries.resize(at + 1, -1);
  column.entries[at] = a;
  // GetEdge reads entries without looking at live, so the list needs its -1 here as well.
  if (at + 1 < rows && at + 1 < column.entries.size()) column.entries[at + 1] = -1;
  ++column.live;
  column.members.insert(a);
}

bool CEdges::InList(int a, int v) const
{
  if (v < 0 || v >= _n || a < 0) return false;
  for (int k = 0; k < _nRows && k < DenseRows; ++k)
  {
    if (_rows[k][v] == a) return true;
    if (_rows[k][v] < 0) return false;
  }
  if (_nRows <= DenseRows) return false;
  auto more = _more.find(v);
  // No walk is needed: members is empty unless the dense rows of v are full.
  return more != _more.end() && more->second.members.count(a) != 0;
}

bool CEdges::IsEdge(int a, int v) const
{
  return InList(a, v);
}

void CEdges::RemoveFromList(int v, int x)
{
  int to = 0, k = 0;
  // Kept entries move up in order: removing 7 from 4, 7, 9 writes 9 to row 1 and then -1 to row 2.
  for (; k < _nRows && Entry(v, k) >= 0; ++k)
    if (Entry(v, k) != x) SetEntry(v, to++, Entry(v, k));
  if (to < k && to < _nRows) SetEntry(v, to, -1);
  // The move can pull entries from the sparse part into the dense rows, so live and members have
  // to be rebuilt.
  Recount(v);
}

void CEdges::RemoveEdge(int a, int b)
{
  _bothValid = false;
  if (InList(a, b)) RemoveFromList(b, a);
  else if (InList(b, a)) RemoveFromList(a, b);
}

int CEdges::GetEdge(int v, int k) const
{
  if (v < 0 || v >= _n || k < 0 || k >= _nRows) return -1;
  return Entry(v, k);
}

void CEdges::BuildBothWays() const
{
  // vertices: every column and every index a list holds
  int size = _n;
  // SetEdge limits v but not a, so a neighbour can lie past the last vertex and still needs a
  // range of its own.
  for (int v = 0; v < _n; ++v)
    EachInList(v, [&](int a) {
      if (a >= size) size = a + 1;
    });
  _bothStarts.Resize(size + 1);
  for (int &s : _bothStarts) s = 0;
  int links = 0;
  for (int v = 0; v < _n; ++v)
    EachInList(v, [&](int a) {
      ++_bothStarts[v + 1];
      ++_bothStarts[a + 1];
      links += 2;
    });
  // Turns counts into start offsets. For two vertices with only 1 in the list of 0, the counts 0,
  // 1, 1 become 0, 1, 2, and the links end up as 1, 0.
  for (int x = 0; x < size; ++x) _bothStarts[x + 1] += _bothStarts[x];
  _bothLinks.Resize(links);
  // A copy serves as the moving write positions, since _bothStarts must keep the range starts.
  AutoArray<int> fill(_bothStarts);
  for (int v = 0; v < _n; ++v)
    EachInList(v, [&](int a) {
      _bothLinks[fill[v]++] = a;
      _bothLinks[fill[a]++] = v;
    });
  _bothValid = true;
}

int CEdges::BothWays(int x, const int *&list) const
{
  // Though const, this writes the cache, so threads sharing a table must not make the first call
  // after a change at the same time.
  if (!_bothValid) BuildBothWays();
  list = nullptr;
  if (x < 0 || x + 1 >= _bothStarts.Size()) return 0;
  list = _bothLinks.Data() + _bothStarts[x];
  return _bothStarts[x + 1] - _bothStarts[x];
}

} // namespace KorvaneLib
