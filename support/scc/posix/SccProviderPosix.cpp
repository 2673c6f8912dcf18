#include "support/scc/SccProvider.hpp"

// No registry here, and so no registered provider: the path stays unset.
void SccProvider::FindProviderDll() {}
