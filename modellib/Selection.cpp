/*
 * Edits, combines and streams the weight and flag arrays of a selection. Since the arrays may lag
 * behind the owner's counts, operations that index by owner count validate first, while const ones
 * read through bounds-checked access instead. The set operations share Combine and differ only in
 * the two functions they pass it. Save and Load use the same byte mapping for weights, so a round
 * trip restores them.
 */
#include "modellib/Selection.hpp"

#include "modellib/ObjectData.hpp"

#include <istream>
#include <ostream>

namespace KorvaneLib
{

Selection::Selection(ObjectData *owner) : _owner(owner)
{
  Validate();
}

Selection::Selection(const Selection &src, ObjectData *owner)
  : _owner(owner), _weights(src._weights), _faceFlags(src._faceFlags)
{
}

// Sizes a byte array to n, new entries 0.
static void ResizeBytes(AutoArray<uint8_t> &a, int n)
{
  int old = a.Size();
  a.Resize(n);
  for (int i = old; i < n; ++i) a[i] = 0;
}

void Selection::ValidatePoints(int atLeast)
{
  int n = _owner ? _owner->NPoints() : 0;
  // The owner's count is a floor only against a smaller atLeast: with 10 points, 12 gives 12
  // weights, but -1 gives exactly 10 and so cuts a longer array.
  ResizeBytes(_weights, n > atLeast ? n : atLeast);
}

void Selection::ValidateFaces(int atLeast)
{
  int n = _owner ? _owner->NFaces() : 0;
  ResizeBytes(_faceFlags, n > atLeast ? n : atLeast);
}

void Selection::Trim()
{
  // Without an owner both limits are 0, so the arrays are emptied.
  int np = _owner ? _owner->NPoints() : 0, nf = _owner ? _owner->NFaces() : 0;
  if (_weights.Size() > np) _weights.Resize(np);
  if (_faceFlags.Size() > nf) _faceFlags.Resize(nf);
}

void Selection::Extend()
{
  // Passing the current size as the minimum lets the array grow but not shrink: with 8 points, 5
  // weights become 8 and 10 stay 10.
  ValidatePoints(_weights.Size());
  ValidateFaces(_faceFlags.Size());
}

void Selection::Clear()
{
  _faceFlags.Clear();
  _weights.Clear();
  Validate();
}

void Selection::SetPointWeightByte(int i, int weight)
{
  if (i < 0) return;
  // Validation runs only for an index past the end, so storing within a longer array does not trim
  // it.
  if (i >= _weights.Size()) ValidatePoints(-1);
  if (i >= _weights.Size()) return;
  _weights[i] = uint8_t(weight < 0 ? 0 : weight > 255 ? 255 : weight);
}

void Selection::SetPointWeight(int i, float w)
{
  // The range tests come before the rounding, and NaN fails the first one and gives 0. A weight of
  // 0.5 gives 127.5, which rounds to the even 128.
  float t = w * 255.0f;
  // NaN and magnitudes the fast rounding cannot take clamp like out-of-range values
  int k = t >= 0 ? (t <= 255.0f ? FastRoundToInt(t) : 255) : 0;
  SetPointWeightByte(i, k);
}

void Selection::SetFaceSelected(int i, int flag)
{
  Validate();
  if (i >= 0 && i < _faceFlags.Size()) _faceFlags[i] = uint8_t(flag);
}

void Selection::DeletePoint(int i)
{
  // The owner must still count the point here. With 5 points one deletion leaves 4 weights; had
  // the owner already dropped to 4, Validate would cut the last weight and the deletion would then
  // leave 3.
  Validate();
  _weights.Delete(i);
}

void Selection::DeleteFace(int i)
{
  Validate();
  _faceFlags.Delete(i);
}

static int CountNonZero(const AutoArray<uint8_t> &a)
{
  int n = 0;
  for (uint8_t b : a) n += b != 0;
  return n;
}

int Selection::NPoints() const
{
  return CountNonZero(_weights);
}

int Selection::NFaces() const
{
  return CountNonZero(_faceFlags);
}

static void PermuteBytes(AutoArray<uint8_t> &a, const int *map)
{
  // Reads come from a copy because the writes land in the same array. A place that no valid map
  // entry names keeps its old byte.
  AutoArray<uint8_t> old(a);
  int n = a.Size();
  for (int i = 0; i < n; ++i)
    if (map[i] >= 0 && map[i] < n) a[map[i]] = old[i];
}

void Selection::PermutePoints(const int *map)
{
  Validate();
  PermuteBytes(_weights, map);
}

void Selection::PermuteFaces(const int *map)
{
  Validate();
  PermuteBytes(_faceFlags, map);
}

void Selection::SelectPointsFromFaces()
{
  // Sizing the flags to the owner's face count is what makes the unchecked flag read in the loop
  // valid.
  Validate();
  if (!_owner) return;
  for (int i = 0; i < _owner->NFaces(); ++i)
  {
    if (!_faceFlags[i]) continue;
    const ObjFace &f = _owner->Face(i);
    for (int j = 0; j < f.n && j < MaxFaceVertices; ++j)
      if (f.vs[j].point >= 0 && f.vs[j].point < _weights.Size()) _weights[f.vs[j].point] = 255;
  }
}

void Selection::SelectFacesFromPoints()
{
  Validate();
  if (!_owner) return;
  for (int i = 0; i < _owner->NFaces(); ++i)
  {
    // Skipping selected faces also preserves flag bytes other than 1.
    if (_faceFlags[i]) continue;
    const ObjFace &f = _owner->Face(i);
    bool all = true;
    // A vertex index outside the weights reads as weight 0, so such a face is not selected.
    for (int j = 0; j < f.n && j < MaxFaceVertices && all; ++j) all = PointSelected(f.vs[j].point);
    if (all) _faceFlags[i] = 1;
  }
}

void Selection::SelectAll()
{
  Validate();
  for (uint8_t &f : _faceFlags) f = 1;
  for (uint8_t &w : _weights) w = 255;
}

void Selection::Invert()
{
  Validate();
  // A non-zero flag becomes 0, so inverting twice turns a flag of 7 into 1. Soft weights do
  // survive two inversions: 100 becomes 155, which still counts as selected, and then 100 again.
  for (uint8_t &f : _faceFlags) f = f == 0 ? 1 : 0;
  for (uint8_t &w : _weights) w = uint8_t(255 - w);
}

Vector3P Selection::GetCenter() const
{
  Vector3P sum(0, 0, 0);
  if (!_owner) return sum;
  int count = 0;
  for (int i = 0; i < _owner->NPoints(); ++i)
  {
    int w = PointWeight(i);
    if (!w) continue;
    float s = float(w * (1.0 / 255));
    const ObjPoint &p = _owner->Point(i);
    sum += Vector3P(s * p.x, s * p.y, s * p.z);
    ++count;
  }
  // The divisor is the point count: x = 4 at weight 255 and x = 10 at weight 51 give (4 + 2) / 2 =
  // 3. The early return avoids dividing by zero.
  if (count == 0) return sum;
  return sum * (1.0f / float(count));
}

// Runs op over the indices both arrays have after this one was validated.
template <class WeightOp, class FlagOp>
static void Combine(Selection &self, const Selection &other, WeightOp weight, FlagOp flag)
{
  self.Validate();
  AutoArray<uint8_t> &w = self.Weights();
  AutoArray<uint8_t> &f = self.FaceFlagArray();
  int nw = other.Weights().Size() < w.Size() ? other.Weights().Size() : w.Size();
  // The operands are widened to int, so a sum such as 200 + 100 reaches the operation as 300 and
  // can be clamped to 255 before it is narrowed.
  for (int i = 0; i < nw; ++i) w[i] = uint8_t(weight(int(w[i]), int(other.Weights()[i])));
  int nf = other.FaceFlagArray().Size() < f.Size() ? other.FaceFlagArray().Size() : f.Size();
  for (int i = 0; i < nf; ++i) f[i] = flag(f[i] != 0, other.FaceFlagArray()[i] != 0) ? 1 : 0;
}

Selection &Selection::operator+=(const Selection &other)
{
  Combine(*this, other, [](int a, int b) { return a + b > 255 ? 255 : a + b; }, [](bool a, bool b) { return a || b; });
  return *this;
}

Selection &Selection::operator-=(const Selection &other)
{
  Combine(*this, other, [](int a, int b) { return a - b < 0 ? 0 : a - b; }, [](bool a, bool b) { return a && !b; });
  return *this;
}

Selection &Selection::operator&=(const Selection &other)
{
  Combine(*this, other, [](int a, int b) { return a < b ? a : b; }, [](bool a, bool b) { return a && b; });
  return *this;
}

Selection &Selection::operator|=(const Selection &other)
{
  if (&other != this)
  {
    // The other side is const, so a copy is validated in its place; weights it lacked then count
    // as 0 and leave the maximum unchanged. When both sides are the same object, Combine's own
    // validation covers it.
    Selection validated(other);
    validated.Validate();
    Combine(*this, validated, [](int a, int b) { return a > b ? a : b; }, [](bool a, bool b) { return a || b; });
  }
  else Combine(*this, other, [](int a, int b) { return a > b ? a : b; }, [](bool a, bool b) { return a || b; });
  return *this;
}

// Writes the first n bytes of the array (as they are, or as op makes them), and a 0 for
// each of them the array does not hold.
template <class Op>
static void WriteBytes(std::ostream &out, const AutoArray<uint8_t> &a, int n, Op op)
{
  char buffer[4096];
  for (int done = 0; done < n;)
  {
    // Output goes out in blocks of at most 4096 bytes: 5000 entries take one of 4096 and one of
    // 904.
    int chunk = n - done < int(sizeof(buffer)) ? n - done : int(sizeof(buffer));
    for (int i = 0; i < chunk; ++i) buffer[i] = done + i < a.Size() ? char(op(a[done + i])) : 0;
    out.write(buffer, chunk);
    done += chunk;
  }
}

void Selection::Save(std::ostream &out) const
{
  int np = _owner ? _owner->NPoints() : 0, nf = _owner ? _owner->NFaces() : 0;
  // Full weight 255 is written as 1, and 0 wraps from 256 back to 0.
  WriteBytes(out, _weights, np, [](uint8_t w) { return uint8_t(256 - w); });
  WriteBytes(out, _faceFlags, nf, [](uint8_t f) { return f; });
}

void Selection::Load(int np, std::istream &in, int nf, int skip)
{
  if (np < 0) np = 0;
  if (nf < 0) nf = 0;
  AutoArray<uint8_t> bytes;
  // The buffer starts at zero so that bytes a short stream leaves out decode to weight 0.
  ResizeBytes(bytes, np);
  if (np > 0) in.read(reinterpret_cast<char *>(bytes.Data()), np);
  // Both arrays need their size before the direct read into the flags and the indexed writes to
  // the weights.
  ValidateFaces(nf);
  ValidatePoints(np);
  if (nf > 0) in.read(reinterpret_cast<char *>(_faceFlags.Data()), nf);
  for (int i = 0; i < np; ++i) _weights[i] = uint8_t(256 - bytes[i]);
  if (skip > 0) in.ignore(skip);
}

} // namespace KorvaneLib
