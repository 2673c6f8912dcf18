// The groups of the level types. Their command records join them here as they come.
#include "modelscript/ModelLibraries.hpp"

#include "El/Evaluator/GameState.hpp"
#include "modelscript/ModelValues.hpp"

void RegisterObjectDataLibrary(GameState &state)
{
  state.RegisterType(&GTypeObjectData);
  state.RegisterType(&GTypeFaceT);
}

void RegisterSelectionLibrary(GameState &state)
{
  state.RegisterType(&GTypeSelection);
}
