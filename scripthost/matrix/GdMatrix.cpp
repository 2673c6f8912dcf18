/*
 * Fills in what the script engine asks of a matrix value: creation from the type alone, text and
 * equality. Two paths decide equality, a direct comparison and a byte key, and they must agree, so
 * both refuse NaN and both treat -0 as 0. A matrix left unset therefore equals nothing, itself
 * included.
 */
#include "scripthost/matrix/GdMatrix.hpp"

#include "support/base/NumberText.hpp"

namespace
{
GameData *CreateMatrix(ParamArchive *)
{
  return new GdMatrix;
}
} // namespace

const GameTypeType GTypeMatrix("Matrix", CreateMatrix, "@Matrix", "Matrix",
                               "This type represents general transformation matrix 4x3 (for 3D transforms)",
                               "Matrix");

GdMatrix::GdMatrix()
{
  float unset = std::bit_cast<float>(MatrixUnsetBits);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) Set(i, j) = unset;
}

const GameType &GdMatrix::GetType() const
{
  return GameMatrix;
}

RString GdMatrix::GetText() const
{
  const Matrix4P &m = *this;
  double v[12];
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 3; i++) v[j * 3 + i] = m.Get(i, j);
  char buf[MatrixTextBufferSize];
  buf[MatrixTextBufferSize - 1] = 0; // a text that does not fit is cut there
  // Twelve floats near the negative limit take 42 characters each, 504 in all, plus 16 brackets
  // and commas, so a text can pass the 499 allowed here.
  NumText::Format(buf, MatrixTextBufferSize - 1,
                  "[%.1f,%.1f,%.1f][%.1f,%.1f,%.1f][%.1f,%.1f,%.1f][%.1f,%.1f,%.1f]", v[0], v[1], v[2], v[3], v[4],
                  v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
  return RString(buf);
}

bool GdMatrix::IsEqualTo(const GameData *other) const
{
  const GdMatrix *m = dynamic_cast<const GdMatrix *>(other);
  if (!m) return false;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      if (!(Get(i, j) == m->Get(i, j))) return false;
  return true;
}

GameData::EqualityKind GdMatrix::GetEqualityKey(std::string &key) const
{
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
    {
      float v = Get(i, j);
      if (v != v) return EqualityKeyOf(this, EqualityKind::EqualsNothing);
      // Turns -0 into +0, whose bytes differ although IsEqualTo finds them equal.
      if (v == 0) v = 0;
      AppendKeyBytes(key, v);
    }
  return EqualityKeyOf(this, EqualityKind::Keyed);
}

const GdMatrix *GetMatrix(const GameValue &value)
{
  // A nil of the type Matrix has the type but no floats.
  return dynamic_cast<const GdMatrix *>(value.GetData());
}
