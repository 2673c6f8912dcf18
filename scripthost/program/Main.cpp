// KvScript: runs a script file (or a script from standard input) once or per item of a
// batch. See HostProgram.hpp.

#include "scripthost/program/HostProgram.hpp"

#ifdef _WIN32
// Wildcards are expanded by the program itself (-f, -s), never by the run-time.
extern "C" int _dowildcard;
int _dowildcard = 0;
#endif

int main(int argc, char **argv) { return KvScriptMain(argc, argv); }
