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
  for (int k = 0; k < _nRows; ++k) delete[] _rows[k];
  delete[] _rows;
  _rows = nullptr;
  _nRows = 0;
  _n = n;
}

void CEdges::Clear()
{
  _bothValid = false;
  if (_nRows > 0)
    for (int v = 0; v < _n; ++v) _rows[0][v] = -1;
}

bool CEdges::AddRow()
{
  _bothValid = false;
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

void CEdges::SetEdge(int v, int a)
{
  if (v < 0 || v >= _n || a < 0) return;
  _bothValid = false;
  for (int k = 0; k < _nRows; ++k)
  {
    int e = _rows[k][v];
    if (e == a) return;
    if (e < 0)
    {
      _rows[k][v] = a;
      if (k + 1 < _nRows) _rows[k + 1][v] = -1;
      return;
    }
  }
  if (AddRow()) _rows[_nRows - 1][v] = a;
}

bool CEdges::InList(int a, int v) const
{
  if (v < 0 || v >= _n || a < 0) return false;
  for (int k = 0; k < _nRows; ++k)
  {
    int e = _rows[k][v];
    if (e < 0) return false;
    if (e == a) return true;
  }
  return false;
}

bool CEdges::IsEdge(int a, int v) const
{
  return InList(a, v);
}

void CEdges::RemoveFromList(int v, int x)
{
  int to = 0, k = 0;
  for (; k < _nRows && _rows[k][v] >= 0; ++k)
    if (_rows[k][v] != x) _rows[to++][v] = _rows[k][v];
  if (to < k && to < _nRows) _rows[to][v] = -1;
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
  return _rows[k][v];
}

void CEdges::BuildBothWays() const
{
  // vertices: every column and every index a list holds
  int size = _n;
  for (int v = 0; v < _n; ++v)
    for (int k = 0; k < _nRows && _rows[k][v] >= 0; ++k)
      if (_rows[k][v] >= size) size = _rows[k][v] + 1;
  _bothStarts.Resize(size + 1);
  for (int &s : _bothStarts) s = 0;
  int links = 0;
  for (int v = 0; v < _n; ++v)
    for (int k = 0; k < _nRows && _rows[k][v] >= 0; ++k)
    {
      ++_bothStarts[v + 1];
      ++_bothStarts[_rows[k][v] + 1];
      links += 2;
    }
  for (int x = 0; x < size; ++x) _bothStarts[x + 1] += _bothStarts[x];
  _bothLinks.Resize(links);
  AutoArray<int> fill(_bothStarts);
  for (int v = 0; v < _n; ++v)
    for (int k = 0; k < _nRows && _rows[k][v] >= 0; ++k)
    {
      int a = _rows[k][v];
      _bothLinks[fill[v]++] = a;
      _bothLinks[fill[a]++] = v;
    }
  _bothValid = true;
}

int CEdges::BothWays(int x, const int *&list) const
{
  if (!_bothValid) BuildBothWays();
  list = nullptr;
  if (x < 0 || x + 1 >= _bothStarts.Size()) return 0;
  list = _bothLinks.Data() + _bothStarts[x];
  return _bothStarts[x + 1] - _bothStarts[x];
}

} // namespace KorvaneLib
