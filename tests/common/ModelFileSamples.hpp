#pragma once
// Sample model files written from the format's layout: the shapes that the tests, the
// fixture writer program and the fuzz corpus share.

#include "tests/common/ModelFileBytes.hpp"

#include <string>
#include <vector>

namespace ModelFileSamples
{

using namespace ModelFileBytes;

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

/// One triangle with the texture "tex\rock_co.vta", the material "mat\rock.kgmat" and
/// the texture coordinates (0, 0), (1, 1), (1, 0): the model of the texture-merge cases.
inline Bytes TriangleBlock()
{
  Bytes b = Q3MMHeader(3, 1, 1);
  b.Add(Point(0, 0, 0)).Add(Point(1, 1, 0)).Add(Point(1, 0, 0)).Add(Normal(0, 0, -1));
  b.Add(QFace(3, {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 1, 0}}, 0, "tex\\rock_co.vta", "mat\\rock.kgmat"));
  Bytes uv;
  uv.I32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(0);
  return b.Raw("TAGG").Add(Tag("#UVSet#", uv)).Add(EndTag());
}

/// A one-level container of a block.
inline std::string OneLevel(const Bytes &block, float resolution = 0)
{
  return Container("MLOD", 257, {{block, resolution}}).b;
}


/// An older form and its current-form equivalent, which read to the same model.
struct FormPair
{
  const char *name;
  std::string older, current;
};

inline std::vector<FormPair> OlderFormPairs()
{
  const Bytes points = Bytes().Add(Point(0, 0, 0)).Add(Point(1, 0, 0)).Add(Point(0, 1, 0));
  const Bytes oldPoints = Bytes().Add(OldPoint(0, 0, 0)).Add(OldPoint(1, 0, 0)).Add(OldPoint(0, 1, 0));
  const Bytes normal = Normal(0, 0, 1);
  const std::vector<Vertex> tri = {{0, 0, 0.5f, 0.25f}, {1, 0, 1, 0}, {2, 0, 0, 1}};
  const std::vector<Vertex> triNoUV = {{0, 0}, {1, 0}, {2, 0}};
  const Bytes tags = Bytes()
                       .Raw("TAGG")
                       .Add(Tag("#Selected#", SelectionBody({255, 0, 1}, {1})))
                       .Add(Tag("#Property#", PropertyRecord("lodnoshadow", "1")))
                       .Add(EndTag());
  return {
    {"SQ3M block", OneLevel(SQ3MHeader(3, 1, 1).Add(oldPoints).Add(normal).Add(OldFace(3, triNoUV)).Add(tags)),
     OneLevel(Q3MMHeader(3, 1, 1).Add(points).Add(normal).Add(QFace(3, triNoUV, 0, "", "")).Add(tags))},
    {"fixed face records",
     OneLevel(Q3MMHeader(3, 1, 1, 28, "OLDM").Add(points).Add(normal).Add(FixedFace(3, tri, 64, "data\\a.paa")).Add(tags)),
     OneLevel(Q3MMHeader(3, 1, 1).Add(points).Add(normal).Add(QFace(3, tri, 64, "data\\a.paa", "")).Add(tags))},
    {"longer header", OneLevel(Q3MMHeader(3, 1, 1, 36).Raw("extra..").Byte(0).Add(points).Add(normal).Add(QFace(3, tri, 0, "", "")).Add(tags)),
     OneLevel(Q3MMHeader(3, 1, 1).Add(points).Add(normal).Add(QFace(3, tri, 0, "", "")).Add(tags))},
    {"64-byte tag names",
     OneLevel(Q3MMHeader(3, 0, 0).Add(points).Raw("TAGG").Add(OldTag("#Selected#", SelectionBody({1, 2, 3}, {}))).Add(OldTag("#EndOfFile#", Bytes()))),
     OneLevel(Q3MMHeader(3, 0, 0).Add(points).Raw("TAGG").Add(Tag("#Selected#", SelectionBody({1, 2, 3}, {}))).Add(EndTag()))},
    {"SS3D section",
     OneLevel(Q3MMHeader(3, 1, 1)
                .Add(points)
                .Add(normal)
                .Add(QFace(3, tri, 0, "", ""))
                .Raw("SS3D")
                .I32(3)
                .I32(1)
                .I32(2)
                .I32(8)
                .Add(SelectionBody({255, 0, 1}, {1}))
                .Raw("..")
                .I32(0)
                .I32(2)
                .Field("$Lock$", 64)
                .Add(SelectionBody({0, 255, 0}, {0}))
                .Raw("..")
                .Field("$Unknown$", 64)
                .Field("$Hide$", 64)
                .Add(SelectionBody({0, 0, 255}, {1}))
                .Raw("..")
                .Field("$Mass$", 64)
                .F32(1)
                .F32(2)
                .F32(3)
                .Field("wheel", 64)
                .Add(SelectionBody({255, 255, 0}, {0}))
                .Raw("..")
                .Field("$EndOfFile$", 64)),
     OneLevel(Q3MMHeader(3, 1, 1)
                .Add(points)
                .Add(normal)
                .Add(QFace(3, tri, 0, "", ""))
                .Raw("TAGG")
                .Add(Tag("#SharpEdges#", Bytes().I32(0).I32(2)))
                .Add(Tag("#Selected#", SelectionBody({255, 0, 1}, {1})))
                .Add(Tag("wheel", SelectionBody({255, 255, 0}, {0})))
                .Add(Tag("#Lock#", SelectionBody({0, 255, 0}, {0})))
                .Add(Tag("#Hide#", SelectionBody({0, 0, 255}, {1})))
                .Add(Tag("#Mass#", Bytes().F32(1).F32(2).F32(3)))
                .Add(EndTag()))},
    {"no tag section at the end",
     OneLevel(Q3MMHeader(3, 1, 1).Add(points).Add(normal).Add(QFace(3, tri, 0, "", ""))).substr(0, 12 + 28 + 48 + 12 + 76),
     OneLevel(Q3MMHeader(3, 1, 1).Add(points).Add(normal).Add(QFace(3, tri, 0, "", "")).Raw("TAGG").Add(EndTag()))},
    {"NLOD container", Container("NLOD", 0, {{Q3MMHeader(3, 0, 0).Add(points).Raw("TAGG").Add(EndTag()), 2.0f}}).b,
     Container("MLOD", 257, {{Q3MMHeader(3, 0, 0).Add(points).Raw("TAGG").Add(EndTag()), 2.0f}}).b},
  };
}

/// A binarized file of the resolutions 1 and 1e13: box (-1, -2, -3) to (1, 2, 3) moved
/// by (0.5, 0, 0), sphere 2.5, view density -100, flags 1, 0, 1, 0, 1.
inline Bytes BinarizedFile()
{
  Bytes header;
  header.I32(0).F32(2.5f).Field("", 36).F32(-100);                              // 0, 4, 8..43, 44
  header.F32(-1).F32(-2).F32(-3).F32(1).F32(2).F32(3).F32(0.5f).F32(0).F32(0); // 48..83
  header.Field("", 60).Byte(1).Byte(0).Byte(1).Byte(0).Byte(1);                // 84..148
  return Bytes().Raw("ODOL").I32(7).I32(2).F32(1).F32(1e13f).Add(header).Raw("the rest is not read");
}

} // namespace ModelFileSamples
