#pragma once
// Determinants and linear systems of square matrices up to MaxDeterminantSize rows, two
// ways. Up to MaxExpansionSize rows by cofactor expansion along the rows (below); larger
// ones by Gaussian elimination with partial pivoting, whose cost is n^3 / 3 steps
// whatever the entries (256 rows: some 5.6 million). Both give the same values within
// rounding; the expansion, kept for the small matrices, gives exactly 0 for a singular
// matrix of whole numbers, which the elimination may miss by a rounding.
//
// Cofactor expansion: exact determinants by expansion along the rows. The determinant of
// every minor is computed once and kept in a memo keyed by the set of columns already
// used (and the row, which equals the number of those columns); zero entries are skipped
// without a lookup. Time and memory grow exponentially with the size of a dense matrix
// (about n * 2^n steps), which keeps sparse matrices cheap and makes dense ones beyond
// twenty-odd rows impractical. The products and sums are formed in extended precision
// (64-bit mantissa) and the running sums and memo values are kept as doubles; run the
// computation inside an ExtendedPrecisionScope so that every build gives the same bits.

#include "Es/Containers/BTree.hpp"

#include <cstdint>

/// The most rows a determinant or a linear system may have.
constexpr int MaxDeterminantSize = 256;
/// The most rows that the commands expand by cofactors: a dense matrix of this size takes
/// some n * 2^(n-1) = 24,576 steps; larger ones go through the elimination.
constexpr int MaxExpansionSize = 12;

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

/// Determinant of the n x n matrix m (as ComputeDeterminant) by Gaussian elimination with
/// partial pivoting, the pivot the first largest magnitude of its column; exactly 0 when
/// a column has no entry other than 0 left, 0 for n = 0 and for n > MaxDeterminantSize.
/// Products and sums in long double: run it inside an ExtendedPrecisionScope.
double EliminationDeterminant(int n, const float *m);

/// Solves m x = b for the n x n matrix m by the same elimination, then back
/// substitution; false, x untouched, when the elimination finds the matrix singular (its
/// determinant exactly 0) or n > MaxDeterminantSize. x gets n values.
bool EliminationSolve(int n, const float *m, const float *b, double *x);
