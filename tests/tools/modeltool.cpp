// modeltool: loads a model file and dumps it in a canonical text form, or saves it
// again (a test tool, for checking model files from outside).
//   modeltool dump <file>          the canonical dump on standard output
//   modeltool save <file> <out>    loads and saves; the exit code is the save result
//   modeltool normals <file> <out> loads, rebuilds the normals of every level, saves
// Exit codes: 0 done, 1 the file did not load (the error output says why, as the loader
// tells it, and the dump then shows what the model holds), 2 the save failed (the error
// output names the file and says why, as the writer tells it), 3 usage.
#include "tests/common/ModelDump.hpp"
#include "support/files/Pathname.hpp"

#include <cstdio>
#include <cstring>

using namespace KorvaneLib;

int main(int argc, char **argv)
{
  if (argc < 3 || (std::strcmp(argv[1], "dump") != 0 && argc < 4))
  {
    std::fprintf(stderr, "usage: modeltool dump <file> | save <file> <out> | normals <file> <out>\n");
    return 3;
  }
  LODObject model;
  Pathname in;
  in.SetPathName(argv[2]);
  RString why;
  int loaded = model.Load(in, &why);
  if (loaded != 0)
    std::fprintf(stderr, "cannot load %s%s%s\n", argv[2], why.IsEmpty() ? "" : ": ", why.IsEmpty() ? "" : why.Data());
  if (std::strcmp(argv[1], "dump") == 0)
  {
    std::fputs(ModelDump::Model(model).c_str(), stdout);
    return loaded == 0 ? 0 : 1;
  }
  if (loaded != 0) return 1;
  if (std::strcmp(argv[1], "normals") == 0)
    for (int i = 0; i < model.NLevels(); ++i) model.Level(i)->RecalcNormals();
  else if (std::strcmp(argv[1], "save") != 0)
    return 3;
  Pathname out;
  out.SetPathName(argv[3]);
  if (model.Save(out, &why) == 0) return 0;
  std::fprintf(stderr, "cannot save %s%s%s\n", argv[3], why.IsEmpty() ? "" : ": ", why.IsEmpty() ? "" : why.Data());
  return 2;
}
