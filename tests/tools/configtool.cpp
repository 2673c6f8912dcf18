// A small driver of config files for reviewers and scripts:
//
//   configtool parse <file.cfg> [<out.cfg>]   parse, report the result, save as text
//   configtool bin <file.cfg> <out.bin>       parse and write the root class in the
//                                             binary form (version 8)
//   configtool unbin <file.bin> <out.cfg>     read the binary form, save as text
//
// Messages of the library go to the standard error; the exit code is the parse result
// (0 when all went well).

#include "El/ParamFile/ParamBinary.hpp"
#include "El/ParamFile/ParamFile.hpp"
#include "El/QStream/FileBuffer.hpp"
#include "El/QStream/QOStream.hpp"
#include "El/QStream/SerializeBinStream.hpp"

#include <cstdio>
#include <cstring>

namespace
{

int Usage()
{
  fprintf(stderr, "usage: configtool parse <file.cfg> [<out.cfg>]\n"
                  "       configtool bin <file.cfg> <out.bin>\n"
                  "       configtool unbin <file.bin> <out.cfg>\n");
  return 1;
}

int ParseAndReport(ParamFile &file, const char *name)
{
  int result = file.Parse(name);
  printf("parse %s: result %d, %d entries\n", name, result, file.GetEntryCount());
  return result;
}

} // namespace

int main(int argc, char **argv)
{
  if (argc < 3) return Usage();
  const char *command = argv[1];
  ParamFile file;
  if (strcmp(command, "parse") == 0)
  {
    int result = ParseAndReport(file, argv[2]);
    if (argc > 3)
    {
      int saved = file.Save(argv[3]);
      printf("save %s: result %d\n", argv[3], saved);
      if (saved != 0 && result == 0) result = saved;
    }
    return result;
  }
  if (strcmp(command, "bin") == 0 && argc > 3)
  {
    int result = ParseAndReport(file, argv[2]);
    QOFStream out(argv[3]);
    int written = ParamWriteBinary(file, out);
    out.Close();
    printf("bin %s: result %d, %d bytes\n", argv[3], out.GetError(), written);
    return result != 0 ? result : out.GetError();
  }
  if (strcmp(command, "unbin") == 0 && argc > 3)
  {
    QIFStream in;
    in.Open(argv[2]);
    int result = ParamReadBinary(file, in);
    printf("unbin %s: result %d, %d entries\n", argv[2], result, file.GetEntryCount());
    int saved = file.Save(argv[3]);
    printf("save %s: result %d\n", argv[3], saved);
    return result != 0 ? result : saved;
  }
  return Usage();
}
