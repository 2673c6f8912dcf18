// The proxy commands of "KvScripts::ObjToolJoinProxy": proxy models merged into one
// model, proxies grouped and groups replaced by merged models, and the proxies that a
// selection touches.
#include "objtool/ObjToolLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"
#include "modelscript/ModelOperands.hpp"
#include "modeltools/ProxyMerge.hpp"

using namespace KorvaneLib;

namespace ObjToolHandlers
{

GameValue GetProxies(GameState *state, const GameValue &selection)
{
  GameArrayType names;
  Selection *sel = SelectionOf(state, selection);
  if (!sel) return GameValue(names);
  AutoArray<NamedSelection *> proxies;
  getProxies(*sel->GetOwner(), *sel, &proxies);
  for (int i = 0; i < proxies.Size(); ++i) names.Add(GameValue(proxies[i]->Name()));
  return GameValue(names);
}

} // namespace ObjToolHandlers
