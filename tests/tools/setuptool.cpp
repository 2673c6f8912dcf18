// The installer's portable parts from the command line (a test tool):
//   setuptool strtab <file.csv> <language> <identifier>
//       loads the file as the table "global" for the language and prints the text of
//       the identifier (messages go to the debugger output: standard error natively).
//   setuptool fixtures <folder>
//       writes the binary fixtures of the data module (tests/data/setup) into the folder:
//       the file list, the two data banks and the bitmap they hold.

#include "El/Stringtable/Stringtable.hpp"
#include "common/SetupFixtures.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int Usage()
{
  fprintf(stderr, "usage: setuptool strtab <file.csv> <language> <identifier>\n"
                  "       setuptool fixtures <folder>\n");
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

int FixturesCommand(const std::string &folder)
{
  for (const SetupFixtures::File &file : SetupFixtures::All())
    if (!TestBank::Writer::WriteBytes(folder + "/" + file.name, file.bytes))
    {
      fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), file.name);
      return 1;
    }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc == 5 && strcmp(argv[1], "strtab") == 0) return StringtableCommand(argv[2], argv[3], argv[4]);
  if (argc == 3 && strcmp(argv[1], "fixtures") == 0) return FixturesCommand(argv[2]);
  return Usage();
}
