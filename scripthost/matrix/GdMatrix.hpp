#pragma once
// The script type "Matrix": a value holding one affine 4x3 transform (aside, up,
// direction, position). Matrices are never changed once a command has handed them to a
// script; every command that produces one builds a new GdMatrix.

#include "El/Evaluator/CommandRecords.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "support/math/Math3D.hpp"

/// Bit pattern of every float of a matrix made from the type alone: a quiet NaN.
constexpr uint32_t MatrixUnsetBits = 0x7FC87F88u;

/// Characters of the buffer the text form is composed in; the text is cut one short.
constexpr int MatrixTextBufferSize = 500;

class GdMatrix : public GameData, public Matrix4P
{
public:
  /// All twelve floats hold MatrixUnsetBits.
  GdMatrix();
  explicit GdMatrix(const Matrix4P &m) : Matrix4P(m) {}
  GdMatrix(const GdMatrix &src) : GameData(src), Matrix4P(src) {}

  const GameType &GetType() const override;
  GameData *Clone() const override { return new GdMatrix(*this); }
  /// "[ax,ay,az][ux,uy,uz][dx,dy,dz][px,py,pz]", each float as "%.1f" writes it.
  RString GetText() const override;
  /// All twelve floats equal as floats (a NaN equals nothing; 0 equals -0).
  bool IsEqualTo(const GameData *other) const override;
  /// The twelve floats' bits, -0 read as 0; a matrix with a NaN equals nothing.
  EqualityKind GetEqualityKey(std::string &key) const override;
  const char *GetTypeName() const override { return "Matrix"; }
};

extern const GameTypeType GTypeMatrix;
inline constinit const GameType GameMatrix(&GTypeMatrix);

/// A new value holding a copy of m.
inline GameValue MakeMatrixValue(const Matrix4P &m)
{
  return MakeGameValue<GdMatrix>(m);
}

/// The matrix a value holds, or null when it holds none (another type, or a nil).
const GdMatrix *GetMatrix(const GameValue &value);
