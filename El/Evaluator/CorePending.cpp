// Handlers of the core commands whose themes come later (strings and arrays,
// exceptions, scopes and variables, types and diagnostics): each gives an empty value
// until its theme replaces it. Also the handler that does nothing by design.

#include "El/Evaluator/CoreHandlers.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameDataBasic.hpp"

namespace CoreHandlers
{

// comment, waitUntil, scriptName: the argument is ignored.
GameValue Nothing(GameState *, const GameValue &)
{
  return GameValue();
}

GameValue NothingNular(GameState *)
{
  return GameValue();
}

GameValue Nil(GameState *)
{
  return GameValue(new GameDataNil(GameAny));
}

} // namespace CoreHandlers
