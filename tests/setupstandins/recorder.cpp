// A program the installer runs: logs its arguments (one per line) and its current folder
// into "recorder.log" beside it.

#include "StandIn.hpp"

int main(int argc, char **argv)
{
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  StandIn::Log("recorder", std::string("folder ") + folder);
  for (int i = 1; i < argc; i++) StandIn::Log("recorder", std::string("argument ") + argv[i]);
  return 0;
}
