// Stand-in of the OpenAL installer: logs its command line and exits with the number in
// "OpenALwEAX.answer" (0 without one).

#include "StandIn.hpp"

int main()
{
  StandIn::Log("OpenALwEAX", GetCommandLineA());
  return int(StandIn::Answer("OpenALwEAX", 0));
}
