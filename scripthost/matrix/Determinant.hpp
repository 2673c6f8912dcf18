#pragma once
// Exact determinants of square matrices up to MaxDeterminantSize rows by cofactor
// expansion along the rows. The determinant of every minor is computed once and kept in
// a memo keyed by the set of columns already used (and the row, which equals the
// number of those columns); zero entries are skipped without a lookup. Time and memory
// grow exponentially with the size of a dense matrix (about n * 2^n steps), which keeps
// sparse matrices cheap and makes dense ones beyond twenty-odd rows impractical.
//
// The products and sums are formed in extended precision (64-bit mantissa) and the
// running sums and memo values are kept as doubles; run the computation inside an
// ExtendedPrecisionScope so that every build gives the same bits.

#include "Es/Containers/BTree.hpp"

#include <cstdint>

/// The most rows a determinant or a linear system may have.
constexpr int MaxDeterminantSize = 256;

/// The expansion state and the memo item: the columns used so far (column c is bit
/// c % 32 of word c / 32), the row being expanded (the number of columns in the set) and
/// the determinant of the minor that the rows from row on and the columns outside the
/// set form. Words is 1, 2, 4 or 8, the fewest that cover the matrix's columns.
template <int Words>
struct DeterminantMemoItem
{
  uint32_t _columns[Words] = {};
  int32_t _row = 0;
  double _value = 0;
};

/// Memo order: the row (signed) first, then the words of the column set from word 0 up,
/// each unsigned.
template <int Words>
struct DeterminantMemoCompare
{
  int operator()(const DeterminantMemoItem<Words> &a, const DeterminantMemoItem<Words> &b) const
  {
    if (a._row != b._row) return a._row < b._row ? -1 : 1;
    for (int i = 0; i < Words; i++)
      if (a._columns[i] != b._columns[i]) return a._columns[i] < b._columns[i] ? -1 : 1;
    return 0;
  }
};

/// Determinant of the n x n matrix m, stored row by row (element (r, c) at r * n + c);
/// 0 for n = 0 and for n > MaxDeterminantSize.
double ComputeDeterminant(int n, const float *m);
