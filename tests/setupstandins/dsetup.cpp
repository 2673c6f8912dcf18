// Stand-in of the DirectX setup library: logs its calls, answers DirectXSetupA with the
// number in "dsetup.answer" (0 without one) and gives the version 4.9, revision 0x37e.

#include "StandIn.hpp"

extern "C" INT WINAPI DirectXSetupA(HWND, LPSTR folder, DWORD flags)
{
  char text[64];
  snprintf(text, sizeof text, " 0x%lx", (unsigned long)flags);
  StandIn::Log("dsetup", std::string("DirectXSetupA ") + (folder ? folder : "(null)") + text);
  return INT(StandIn::Answer("dsetup", 0));
}

extern "C" INT WINAPI DirectXSetupGetVersion(DWORD *version, DWORD *revision)
{
  StandIn::Log("dsetup", "DirectXSetupGetVersion");
  if (version) *version = 0x00040009;
  if (revision) *revision = 0x0000037e;
  return 1;
}
