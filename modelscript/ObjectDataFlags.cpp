// Handlers of the ObjectData group on the 32-bit flag words of points and faces.
//
// A flag argument names bits: a number b is bit b; an array [l, h] the bits l to h. Bit
// numbers and shifts are taken modulo 32 (bit 33 is bit 1), and every shift is masked
// so: C++ leaves shifts by 32 or more undefined.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modellib/FaceT.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ScriptIndex.hpp"
#include "support/base/NumberText.hpp"

#include <cstdint>

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
struct FlagBits
{
  uint32_t mask = 0;
  unsigned shift = 0;
};

/// The bits a flag argument names; TYPE (and no bits) for anything but a number or a
/// two-element array with a number in it. A range whose low end lies above its high end
/// names no bits.
FlagBits FlagArgument(GameState *state, const GameValue &argument)
{
  FlagBits bits;
  if (IsNumber(argument))
  {
    bits.shift = unsigned(ScriptIndex(argument.GetScalar())) & 31u;
    bits.mask = 1u << bits.shift;
    return bits;
  }
  const GameArrayType &items = argument.GetArray();
  if (argument.GetType() != GameArray || items.Size() != 2 || !(IsNumber(items[0]) || IsNumber(items[1])))
  {
    state->SetEvalError(EvalType);
    return bits;
  }
  int64_t low = ScriptIndex(items[0].GetScalar());
  int64_t high = ScriptIndex(items[1].GetScalar());
  bits.shift = unsigned(low) & 31u;
  if (low > high) return bits;
  int64_t width = high - low + 1;
  uint32_t lowBits = width >= 32 ? 0xFFFFFFFFu : (1u << unsigned(width)) - 1u;
  bits.mask = lowBits << bits.shift;
  return bits;
}

/// flags with the named bits replaced by the value's low bits.
uint32_t WithBits(uint32_t flags, const FlagBits &bits, float value)
{
  uint32_t v = uint32_t(ScriptIndex(value));
  return (flags & ~bits.mask) ^ ((v << bits.shift) & bits.mask);
}

GameValue ReadBits(uint32_t flags, const FlagBits &bits)
{
  // Unsigned: all 32 bits read as 4294967295, rounded to the float 4294967296.
  return GameValue(float((flags & bits.mask) >> bits.shift));
}

GameValue FlagText(uint32_t flags)
{
  char text[16];
  NumText::Format(text, sizeof(text), "%08X", unsigned(flags));
  return GameValue(RString(text));
}

/// The point that element 0 of the array names; null after FOREIGN "Index out of
/// range" when the level does not hold it.
ObjPoint *PointOperand(GameState *state, ObjectData &level, const GameArrayType &items)
{
  int i = IndexOperand(state, items[0].GetScalar(), level.NPoints());
  return i < 0 ? nullptr : &level.Point(i);
}
} // namespace

GameValue SetFaceFlags(GameState *state, const GameValue &face, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 2 || !IsNumber(items[1]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  FlagBits bits = FlagArgument(state, items[0]);
  FaceT accessor(&level, FaceValue(face).GetIndex());
  accessor.SetFlags(WithBits(accessor.GetFlags(), bits, items[1].GetScalar()));
  return face;
}

GameValue GetFaceFlags(GameState *state, const GameValue &face, ObjectData &level, const GameValue &flags)
{
  FlagBits bits = FlagArgument(state, flags);
  return ReadBits(level.Face(FaceValue(face).GetIndex()).flags, bits);
}

GameValue SetPointFlags(GameState *state, const GameValue &object, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 3 || !IsNumber(items[0]) || !IsNumber(items[2]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  ObjPoint *point = PointOperand(state, level, items);
  if (!point) return GameValue();
  FlagBits bits = FlagArgument(state, items[1]);
  point->flags = int32_t(WithBits(uint32_t(point->flags), bits, items[2].GetScalar()));
  return object;
}

GameValue GetPointFlags(GameState *state, const GameValue &, ObjectData &level, const GameValue &array)
{
  const GameArrayType &items = array.GetArray();
  if (items.Size() != 2 || !IsNumber(items[0]))
  {
    state->SetEvalError(EvalType);
    return GameValue();
  }
  ObjPoint *point = PointOperand(state, level, items);
  if (!point) return GameValue();
  FlagBits bits = FlagArgument(state, items[1]);
  return ReadBits(uint32_t(point->flags), bits);
}

GameValue GetPointFlagsStr(GameState *state, const GameValue &, ObjectData &level, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), level.NPoints());
  if (i < 0) return GameValue();
  return FlagText(uint32_t(level.Point(i).flags));
}

GameValue GetFaceFlagsStr(GameState *state, const GameValue &, ObjectData &level, const GameValue &index)
{
  int i = IndexOperand(state, index.GetScalar(), level.NFaces());
  if (i < 0) return GameValue();
  return FlagText(level.Face(i).flags);
}

} // namespace ObjectDataHandlers
