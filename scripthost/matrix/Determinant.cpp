#include "scripthost/matrix/Determinant.hpp"

#include <cmath>
#include <utility>
#include <vector>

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

namespace
{
// The rows of the matrix (and of the right side when one is given) in long double, row
// swaps made on the row order only. Returns the determinant; the reduced rows stay in
// w (upper triangle, with b reduced alongside) for the back substitution.
long double Eliminate(int n, const float *m, const float *b, std::vector<long double> &w,
                      std::vector<long double> &rhs, std::vector<int> &order)
{
  w.assign(m, m + size_t(n) * n);
  if (b) rhs.assign(b, b + n);
  order.resize(size_t(n));
  for (int r = 0; r < n; r++) order[size_t(r)] = r;
  long double det = n > 0 ? 1.0L : 0.0L; // the empty determinant is 0, as the expansion gives
  for (int c = 0; c < n; c++)
  {
    int pivot = c;
    long double largest = std::fabs(w[size_t(order[size_t(c)]) * n + c]);
    for (int r = c + 1; r < n; r++)
    {
      long double a = std::fabs(w[size_t(order[size_t(r)]) * n + c]);
      if (a > largest) largest = a, pivot = r;
    }
    if (largest == 0) return 0; // (a NaN is not 0: it goes on into the result)
    if (pivot != c)
    {
      std::swap(order[size_t(c)], order[size_t(pivot)]);
      det = -det;
    }
    const long double *top = &w[size_t(order[size_t(c)]) * n];
    const long double p = top[c];
    det *= p;
    for (int r = c + 1; r < n; r++)
    {
      long double *row = &w[size_t(order[size_t(r)]) * n];
      if (row[c] == 0) continue;
      const long double f = row[c] / p;
      row[c] = 0;
      for (int k = c + 1; k < n; k++) row[k] -= f * top[k];
      if (b) rhs[size_t(order[size_t(r)])] -= f * rhs[size_t(order[size_t(c)])];
    }
  }
  return det;
}
} // namespace

double EliminationDeterminant(int n, const float *m)
{
  if (n <= 0 || n > MaxDeterminantSize) return 0;
  std::vector<long double> w, rhs;
  std::vector<int> order;
  return double(Eliminate(n, m, nullptr, w, rhs, order));
}

bool EliminationSolve(int n, const float *m, const float *b, double *x)
{
  if (n <= 0 || n > MaxDeterminantSize) return false;
  std::vector<long double> w, rhs;
  std::vector<int> order;
  long double det = Eliminate(n, m, b, w, rhs, order);
  if (det == 0) return false;
  std::vector<long double> solution(static_cast<size_t>(n));
  for (int c = n - 1; c >= 0; c--)
  {
    const long double *row = &w[size_t(order[size_t(c)]) * n];
    long double sum = rhs[size_t(order[size_t(c)])];
    for (int k = c + 1; k < n; k++) sum -= row[k] * solution[size_t(k)];
    solution[size_t(c)] = sum / row[c];
  }
  for (int c = 0; c < n; c++) x[c] = double(solution[size_t(c)]);
  return true;
}
