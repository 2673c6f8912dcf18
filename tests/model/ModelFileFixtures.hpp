#pragma once
// Model files for the file-format tests, written from the format's layout
// (tests/common/ModelFileBytes.hpp), and helpers that load and save them in memory.

#include "modellib/LODObject.hpp"
#include "tests/common/ModelDump.hpp"
#include "tests/common/ModelFileBytes.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ModelFileFixtures
{

using namespace ModelFileBytes;
using KorvaneLib::LODObject;

inline int LoadBytes(LODObject &model, const std::string &bytes)
{
  std::istringstream in(bytes, std::ios::binary);
  return KorvaneLib::LoadLodFile(in, model);
}

inline std::string SaveBytes(LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  EXPECT_EQ(KorvaneLib::SaveLodFile(out, model), 0);
  return out.str();
}

/// Loads the bytes into a fresh model and dumps it ("load failed" first when it fails).
inline std::string DumpOf(const std::string &bytes)
{
  LODObject model;
  int result = LoadBytes(model, bytes);
  return (result == 0 ? "" : "load failed\n") + ModelDump::Model(model);
}

/// The empty level as the writer stores it: header, "TAGG", the UV set 0 and the end.
inline Bytes EmptyBlock()
{
  Bytes b = Q3MMHeader(0, 0, 0);
  b.Raw("TAGG").Add(Tag("#UVSet#", Bytes().I32(0))).Add(EndTag());
  return b;
}

// The geometry of the rich level: a quad and a triangle over four points.
inline Bytes RichPoints()
{
  Bytes b;
  b.Add(Point(0, 0, 0)).Add(Point(1, 0, 0)).Add(Point(1, 1, 0, 0x4000000)).Add(Point(0, 1, 0));
  return b;
}
inline Bytes RichNormals()
{
  return Bytes().Add(Normal(0, 0, 1)).Add(Normal(0, 0, -1));
}
inline Bytes RichFaces()
{
  Bytes b;
  b.Add(QFace(4, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 1, 1}, {3, 0, 0, 1}}, 0, "data\\wall.paa", "data\\wall.rvmat"));
  b.Add(QFace(3, {{0, 1, 0.25f, 0.5f}, {2, 1, 0.75f, 0.5f}, {1, 1, 0.5f, 1}}, 0x200000, "", ""));
  return b;
}
// The tags of the rich level in the writer's order; the mass tag only when asked.
inline Bytes RichTags(bool mass)
{
  Bytes t;
  t.Raw("TAGG");
  t.Add(Tag("#SharpEdges#", Bytes().I32(0).I32(2).I32(1).I32(3)));
  t.Add(Tag("#Selected#", SelectionBody({255, 1, 0, 128}, {1, 0})));
  t.Add(Tag("left", SelectionBody({255, 0, 0, 255}, {1, 0})));
  t.Add(Tag("right side", SelectionBody({0, 255, 255, 0}, {0, 1})));
  t.Add(Tag("#Property#", PropertyRecord("class", "house")));
  t.Add(Tag("#Property#", PropertyRecord("autocenter", "0")));
  t.Add(Tag("#Lock#", SelectionBody({0, 0, 0, 255}, {0, 1})));
  t.Add(Tag("#Hide#", SelectionBody({255, 0, 0, 0}, {0, 0})));
  if (mass) t.Add(Tag("#Mass#", Bytes().F32(10).F32(20).F32(0).F32(2.5f)));
  Bytes rest, moved;
  rest.F32(0).Add(OldPoint(0, 0, 0)).Add(OldPoint(1, 0, 0)).Add(OldPoint(1, 1, 0)).Add(OldPoint(0, 1, 0));
  moved.F32(1).Add(OldPoint(0, 0, 1)).Add(OldPoint(1, 0, 1)).Add(OldPoint(1, 1, 1)).Add(OldPoint(0, 1, 1));
  t.Add(Tag("#Animation#", rest)).Add(Tag("#Animation#", moved));
  Bytes uv0, uv3;
  uv0.I32(0).F32(0).F32(0).F32(1).F32(0).F32(1).F32(1).F32(0).F32(1).F32(0.25f).F32(0.5f).F32(0.75f).F32(0.5f).F32(0.5f).F32(1);
  uv3.I32(3);
  for (int i = 0; i < 7; ++i) uv3.F32(float(i)).F32(-float(i));
  t.Add(Tag("#UVSet#", uv0)).Add(Tag("#UVSet#", uv3)).Add(EndTag());
  return t;
}
inline Bytes RichBlock(bool mass)
{
  Bytes b = Q3MMHeader(4, 2, 2);
  return b.Add(RichPoints()).Add(RichNormals()).Add(RichFaces()).Add(RichTags(mass));
}

/// Three levels: the rich level at 1, an empty level at 2 and the rich level as the
/// geometry level (with its masses) at 1e13.
inline Bytes ThreeLevels()
{
  return Container("MLOD", 257, {{RichBlock(false), 1.0f}, {EmptyBlock(), 2.0f}, {RichBlock(true), 1e13f}});
}

/// A one-level container of a block.
inline std::string OneLevel(const Bytes &block, float resolution = 0)
{
  return Container("MLOD", 257, {{block, resolution}}).b;
}

} // namespace ModelFileFixtures
