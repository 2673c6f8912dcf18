// The installer's portable parts from the command line (a test tool):
//   setuptool strtab <file.csv> <language> <identifier>
//       loads the file as the table "global" for the language and prints the text of
//       the identifier (messages go to the debugger output: standard error natively).

#include "El/Stringtable/Stringtable.hpp"

#include <cstdio>
#include <cstring>

namespace
{

int Usage()
{
  fprintf(stderr, "usage: setuptool strtab <file.csv> <language> <identifier>\n");
  return 2;
}

int StringtableCommand(const char *file, const char *language, const char *identifier)
{
  GLanguage = language;
  if (!LoadStringtable("global", file, 0, true))
  {
    fprintf(stderr, "cannot load %s\n", file);
    return 1;
  }
  printf("%s\n", LookupString(identifier).Data());
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 5 && strcmp(argv[1], "strtab") == 0) return StringtableCommand(argv[2], argv[3], argv[4]);
  return Usage();
}
