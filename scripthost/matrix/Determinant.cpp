#include "scripthost/matrix/Determinant.hpp"

namespace
{
/// Degree of every memo tree.
constexpr int MemoDegree = 40;

template <int Words>
using DeterminantMemo = BTree<DeterminantMemoItem<Words>, DeterminantMemoCompare<Words>>;

template <int Words>
bool HasColumn(const DeterminantMemoItem<Words> &state, int c)
{
  return (state._columns[c / 32] >> (c % 32)) & 1u;
}

template <int Words>
void FlipColumn(DeterminantMemoItem<Words> &state, int c)
{
  state._columns[c / 32] ^= 1u << (c % 32);
}

// Sets state._value to the determinant of the minor that state describes; state's row
// and column set are the same on return. Recurses once per row, at most
// MaxDeterminantSize deep.
template <int Words>
void ExpandMinor(DeterminantMemo<Words> &memo, const float *m, int n, DeterminantMemoItem<Words> &state)
{
  const int r = state._row;
  const float *row = m + r * n;
  if (r + 1 == n)
  {
    for (int c = 0; c < n; c++)
    {
      if (!HasColumn(state, c))
      {
        state._value = row[c];
        return;
      }
    }
  }
  state._row = r + 1;
  double sum = 0;
  bool plus = true;
  for (int c = 0; c < n; c++)
  {
    if (HasColumn(state, c)) continue;
    float e = row[c];
    if (e != 0) // a NaN counts as not 0
    {
      FlipColumn(state, c);
      double minor;
      if (const DeterminantMemoItem<Words> *known = memo.Find(state))
      {
        minor = known->_value;
      }
      else
      {
        ExpandMinor(memo, m, n, state);
        memo.Add(state);
        minor = state._value;
      }
      FlipColumn(state, c);
      long double term = (long double)e * minor;
      sum = double((long double)sum + (plus ? term : -term));
    }
    plus = !plus; // the signs alternate over the free columns, zero entries included
  }
  state._value = sum;
  state._row = r;
}

template <int Words>
double Compute(int n, const float *m)
{
  DeterminantMemo<Words> memo(MemoDegree);
  DeterminantMemoItem<Words> state;
  ExpandMinor(memo, m, n, state);
  return state._value;
}
} // namespace

double ComputeDeterminant(int n, const float *m)
{
  if (n <= 32) return Compute<1>(n, m);
  if (n <= 64) return Compute<2>(n, m);
  if (n <= 128) return Compute<4>(n, m);
  if (n <= MaxDeterminantSize) return Compute<8>(n, m);
  return 0;
}
