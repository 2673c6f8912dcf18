// The records of the command group "KvScripts::ImportZQAnim".

#include "modelscript/ImportZQAnimLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace ImportZQAnimHandlers;

// Declares ImportZQAnim as a constant record; OnLevel adapts the handler, which wants the level as
// an ObjectData reference, to the form the table takes.
const char Category[] = "KvScripts::ImportZQAnim";
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameString, "ImportZQAnim", OnLevel<ImportZQAnim>, GameObjectData, GameArray, "level",
                 "[\"filename\",_scale,_invert]", ""),
};
// clang-format on
} // namespace

// Needs the header's extern declaration, without which a const object would be local to this file.
constinit const CommandLibrary ImportZQAnimLibrary{.name = "ImportZQAnim", .records = Records, .binary = BinaryRecords};
