#include "support/scc/ROCheck.hpp"

#include "support/base/AppFrame.hpp"

namespace
{

// No windows here: the user learns of the file through the message functions and the
// check answers as "Ok" would, leaving the file read-only.
class MessageHost : public ROCheckDialogHost
{
public:
  Outcome Run(const char *path, int flags, SccFunctions *scc) override
  {
    WarningMessage("%s: %s %s", ROCheckText::Title, path, ROCheckText::Warning);
    return Ok;
  }
  void ReportFailure() override { ErrorMessage("%s", ROCheckText::CreationFailed); }
};

} // namespace

int CheckFileReadOnly(const char *path, int flags, void *icon, void *instance, void *parent)
{
  MessageHost host;
  return RunReadOnlyCheck(path, flags, ROCheckSourceControl(), host);
}
