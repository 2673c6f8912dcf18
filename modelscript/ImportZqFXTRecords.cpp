// The records of the command group "KvScripts::ImportZqFXT".

#include "modelscript/ImportZqFXTLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace ImportZqFXTHandlers;

// Declares importZqFXT as a constant record with a LODObject on the left and a file name on the
// right, whose handler returns the reader's own true or false.
const char Category[] = "KvScripts::ImportZqFXT";
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "importZqFXT", ImportZqFXT, GameLODObject, GameString, "q3m", "name",
                 "Loads (imports) ZqFXT file into LODObject. It doesn't change internal name of object.",
                 "q3m=newLODObject;result=q3m importZqFXT \"shape.fxt\";",
                 "false (there is no shape.fxt in the folder; true when the file is there and reads)"),
};
// clang-format on
} // namespace

// Initialised at compile time, so it is ready before constructors that run at program start.
constinit const CommandLibrary ImportZqFXTLibrary{.name = "ImportZqFXT", .records = Records, .binary = BinaryRecords};
