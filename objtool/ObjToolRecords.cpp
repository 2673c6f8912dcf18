// The records of the command group "KvScripts::ObjToolJoinProxy", in registration
// order: the binary records first, then the unary ones. Each command has its place in
// the lists below; a command not built yet is a comment at its place.

#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"

#include <vector>

namespace
{
using namespace ObjToolHandlers;

const char Category[] = "KvScripts::ObjToolJoinProxy";
constexpr int Priority = 4;

[[maybe_unused]] BinaryOperatorRecord Binary(const GameType &ret, const char *name, BinaryFunction function,
                                             const GameType &left, const GameType &right, const char *leftName,
                                             const char *rightName, const char *description, const char *example,
                                             const char *exampleResult)
{
  return BinaryOperatorRecord(ret, name, Priority, function, left, right, leftName, rightName, description, example,
                              exampleResult, "", "", Category);
}

UnaryFunctionRecord Unary(const GameType &ret, const char *name, UnaryFunction function, const GameType &arg,
                          const char *argName, const char *description, const char *example,
                          const char *exampleResult)
{
  return UnaryFunctionRecord(ret, name, function, arg, argName, description, example, exampleResult, "", "",
                             Category);
}

// clang-format off
const std::vector<BinaryOperatorRecord> BinaryRecords = {
  // createLODObject
  // createProxyGroups
  // createProxiesFromGroups
  // materialChanges
  // instParamFile
  // centerProxies
  // breakableHouse
  // shadowLod
  // selectDoublePolyWithTexture
};

const std::vector<UnaryFunctionRecord> UnaryRecords = {
  Unary(GameArray, "getProxies", GetProxies, GameSelection, "selection",
        "Returns array with the names of proxies selected by the selection.", "getProxies _sel;",
        "array with name of proxies selected by the selection"),
  // cleanDoublePoly
  // selectDoublePoly
  // simplifyPoly
  // UVInto01
  // instPartParamFile
  // UVFromPoly
  // unbreakableHouse
};
// clang-format on

} // namespace

void RegisterObjToolLibrary(GameState &state)
{
  state.RegisterBinaryArray(BinaryRecords.data(), int(BinaryRecords.size()));
  state.RegisterUnaryArray(UnaryRecords.data(), int(UnaryRecords.size()));
}
