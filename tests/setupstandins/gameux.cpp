// Stand-in of the Game Explorer installation library: logs its calls; AddToGameExplorerA
// answers with the HRESULT in "GameuxInstallHelper.answer" (S_OK without one) and gives
// the instance {00001234-000A-000B-0123-456789ABCDEF}.

#include "StandIn.hpp"

namespace
{

// Writes the first three GUID fields alone, in lower case: the instance AddToGameExplorerA hands
// out is logged as "00001234-000a-000b". The eight bytes of Data4 do not appear, so a log line
// cannot tell apart two instances that differ only there.
std::string Guid(const GUID *id)
{
  if (!id) return "(null)";
  char text[64];
  snprintf(text, sizeof text, "%08lx-%04x-%04x", (unsigned long)id->Data1, id->Data2, id->Data3);
  return text;
}

void Log(const std::string &line) { StandIn::Log("GameuxInstallHelper", line); }

} // namespace

extern "C" HRESULT WINAPI AddToGameExplorerA(const char *binary, const char *folder, int scope,
                                                                    GUID *instance)
{
  Log(std::string("AddToGameExplorerA ") + binary + "|" + folder + "|" + std::to_string(scope));
  HRESULT answer = HRESULT(StandIn::Answer("GameuxInstallHelper", 0));
  // With a failing answer the caller's GUID stays as it was, so a test can tell whether the caller
  // still uses it.
  if (SUCCEEDED(answer) && instance)
    *instance = GUID{0x1234, 0xA, 0xB, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  return answer;
}

extern "C" HRESULT WINAPI CreateTaskA(int scope, GUID *instance, int support, int number,
                                                             const char *name, const char *path, const char *arguments)
{
  // Name, path and arguments are joined as C strings and must not be null; only the instance may
  // be.
  Log("CreateTaskA " + std::to_string(scope) + "|" + Guid(instance) + "|" + std::to_string(support) + "|" +
      std::to_string(number) + "|" + name + "|" + path + "|" + arguments);
  // The answer file is not read here: a test can make only AddToGameExplorerA fail.
  return S_OK;
}

extern "C" HRESULT WINAPI RemoveFromGameExplorer(GUID *instance)
{
  Log("RemoveFromGameExplorer " + Guid(instance));
  return S_OK;
}

extern "C" HRESULT WINAPI RemoveTasks(GUID *instance)
{
  Log("RemoveTasks " + Guid(instance));
  return S_OK;
}
