// The code of the installer's test data module. The installer maps the module as a data
// file, so this never runs there; if it ever did, the mark it leaves would show it.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("VEXA_SETUPDATA_CODE_RAN", "1");
  return TRUE;
}
