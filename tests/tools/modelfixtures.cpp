// modelfixtures <folder>: writes sample model files, byte by byte from the format's
// layout, into an existing folder (a test tool; the files serve the model tool's checks
// and the fuzz corpus). Files named *.old.q3m read as the *.current.q3m beside them;
// files named damaged-*.q3m fail to load.
#include "tests/common/ModelFileSamples.hpp"

#include <cstdio>
#include <string>

using namespace ModelFileSamples;

static bool WriteFile(const std::string &folder, const std::string &name, const std::string &bytes)
{
  std::string path = folder + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: modelfixtures <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  auto one = [](const Bytes &block, float resolution) {
    return Container("MLOD", 257, {{block, resolution}}).b;
  };
  // Files that load and save byte for byte.
  ok &= WriteFile(folder, "empty.q3m", one(EmptyBlock(), 0));
  ok &= WriteFile(folder, "rich.q3m", one(RichBlock(false), 0.5f));
  ok &= WriteFile(folder, "geometry.q3m", one(RichBlock(true), 1e13f));
  ok &= WriteFile(folder, "three-levels.q3m", ThreeLevels().b);
  ok &= WriteFile(folder, "tri.q3m", one(TriangleBlock(), 0));
  // Older forms and their current equivalents.
  int n = 0;
  for (const FormPair &pair : OlderFormPairs())
  {
    std::string base = "form" + std::to_string(++n);
    ok &= WriteFile(folder, base + ".old.q3m", pair.older);
    ok &= WriteFile(folder, base + ".current.q3m", pair.current);
  }
  // A binarized file (loads as placeholder boxes, cannot be saved) and damaged files.
  ok &= WriteFile(folder, "binarized.q3m", BinarizedFile().b);
  ok &= WriteFile(folder, "damaged-unknown-magic.q3m", "MLOX" + Bytes().I32(257).I32(1).Add(EmptyBlock()).b);
  ok &= WriteFile(folder, "damaged-no-level.q3m", Container("MLOD", 257, {}).b);
  ok &= WriteFile(folder, "damaged-huge-counts.q3m", one(Q3MMHeader(0x7fffffff, 0, 0x7fffffff), 0));
  // The first level whole, the second cut ten bytes in: no model either.
  ok &= WriteFile(folder, "damaged-cut-in-second-level.q3m",
                  ThreeLevels().b.substr(0, 12 + RichBlock(false).Size() + 4 + 10));
  if (!ok) std::fprintf(stderr, "cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
