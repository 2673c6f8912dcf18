// Without windows the options dialog cannot be created (so the options stay as they
// are) and no file name can be asked for.

#include "scripthost/scc/SourceSafeLibrary.hpp"

namespace SccWindow
{

int RunOptionsDialog(SccOptionsValues &)
{
  return -1;
}

bool AskSaveFileName(uint32_t, const char *, char *, int)
{
  return false;
}

} // namespace SccWindow
