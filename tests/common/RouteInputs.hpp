#pragma once
// What the route-comparing test tools (splitroutes, weldroutes) start from: a model file
// read as the commands read it, and a copy of a level with the selection they work on.

#include "modellib/LODObject.hpp"
#include "modeltools/ZqTXT.hpp"
#include "support/files/Pathname.hpp"

#include <cstdio>
#include <cstring>

namespace RouteInputs
{

/// Reads a .q3m file, or a ZqTXT text when the name ends in ".txt" (faces sorted, as
/// importZqTXT reads); false when it does not load.
inline bool Load(const char *file, KorvaneLib::LODObject &model)
{
  using namespace KorvaneLib;
  const size_t length = std::strlen(file);
  if (length > 4 && std::strcmp(file + length - 4, ".txt") == 0)
  {
    CZqTXTImportDefault reader;
    reader.SetSortFaces(true);
    reader.Import(file, model);
    return !reader.Failed();
  }
  Pathname in;
  in.SetPathName(file);
  return model.Load(in) == 0;
}

/// A copy of the level whose current selection is its named selection "grid" (when grid
/// is true and the level has one), else everything.
inline KorvaneLib::ObjectData Selected(const KorvaneLib::ObjectData &read, bool grid)
{
  using namespace KorvaneLib;
  ObjectData level(read);
  const NamedSelection *named = grid ? level.GetNamedSelectionByName("grid") : nullptr;
  if (named) level.UseSelection(0, *named);
  else
  {
    level.GetSelection().Validate();
    level.GetSelection().SelectAll();
  }
  return level;
}

/// The command line "<tool> <file> <all|grid>": the model read into model, and whether the
/// levels' "grid" selection is asked for into grid. 0 when both are there; else, after
/// saying why, 3 for a wrong command line and 2 for a file that does not load.
inline int Open(int argc, char **argv, const char *tool, KorvaneLib::LODObject &model, bool &grid)
{
  if (argc != 3 || (std::strcmp(argv[2], "all") != 0 && std::strcmp(argv[2], "grid") != 0))
  {
    std::fprintf(stderr, "usage: %s <file> <all|grid>\n", tool);
    return 3;
  }
  if (!Load(argv[1], model))
  {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 2;
  }
  grid = std::strcmp(argv[2], "grid") == 0;
  return 0;
}

} // namespace RouteInputs
