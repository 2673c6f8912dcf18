// The records of the command group "KvScripts::ImportZqTXT".

#include "modelscript/ImportZqTXTLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelValues.hpp"

namespace
{
using namespace ImportZqTXTHandlers;

// Describes the text model commands: one import, three exports and a query without operands. The
// exports share operand types and differ in the handler, which picks the mode for smooth groups,
// normals or edges. The import leaves its failure text in a variable of the whole program, and the
// query returns it, so a script must ask before its next import replaces or clears that text.
const char Category[] = "KvScripts::ImportZqTXT";
constexpr CommandRecordBuilder Records(Category);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "importZqTXT", ImportZqTXT, GameLODObject, GameString, "q3m", "name",
                 "Loads (imports) ZqTXT file into LODObject. It doesn't change internal name of object.",
                 "_q3m exportZqTXT_Edges \"shape.txt\"; _back = newLODObject; _back importZqTXT \"shape.txt\"",
                 "true (false when the file does not read; getLastZqTXTImportError then says why)"),
  Records.Binary(GameBool, "exportZqTXT_SG", ExportSG, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Sharp edges are exported as smoothgroups. It doesn't change "
                 "internal name of object.",
                 "_q3m exportZqTXT_SG \"shape.txt\"", "true (false when the file cannot be written)"),
  Records.Binary(GameBool, "exportZqTXT_Normals", ExportNormals, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Each face also contain normal vectors. It doesn't change "
                 "internal name of object.",
                 "_q3m exportZqTXT_Normals \"shape.txt\"", "true (false when the file cannot be written)"),
  Records.Binary(GameBool, "exportZqTXT_Edges", ExportEdges, GameLODObject, GameString, "q3m", "name",
                 "Saves (exports) LODObject to ZqTXT file. Sharp edges are exported as list of edges. It doesn't "
                 "change internal name of object.",
                 "_q3m exportZqTXT_Edges \"shape.txt\"", "true (false when the file cannot be written)"),
};

// Nullary commands take no operand, so the answer cannot be tied to one model: it tells of the
// latest importZqTXT, whichever model that was for. Export failures do not show up here.
const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameString, "getLastZqTXTImportError", GetLastZqTXTImportError,
                "Returns error string of last error of importZqTXT."),
};
// clang-format on
} // namespace

// Both tables have to be named here; a record in a table that is left out would not be part of the
// library.
constinit const CommandLibrary ImportZqTXTLibrary{.name = "ImportZqTXT",
                                                  .records = Records,
                                                  .binary = BinaryRecords,
                                                  .nular = NularRecords};
