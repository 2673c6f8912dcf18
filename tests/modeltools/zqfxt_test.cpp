#include "common/TempFolder.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ZqFXT.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace KorvaneLib;

namespace
{

std::string Names(const ObjectData &level)
{
  std::string s;
  for (int i = 0; i < MaxNamedSelections; ++i)
    if (level.NamedSelectionName(i)) s += std::string(s.empty() ? "" : " ") + level.NamedSelectionName(i);
  return s;
}

const std::string Tree = "x p:\\data\\tree.q3m 1000 2000 3000 1 0 0 0 1 0 0 0 1 0 0 0";

struct Case
{
  std::string text;
  std::string names; // the proxy selections made, in slot order
};

const Case Cases[] = {
  {"", ""},
  {"\n\n", ""},
  {Tree, "proxy:\\data\\tree.001"},
  {Tree + "\r\n", "proxy:\\data\\tree.001"},
  {Tree + "\n" + Tree + "\n", "proxy:\\data\\tree.001 proxy:\\data\\tree.002"},
  // A record may span lines.
  {"x p:\\a.q3m\n1 2 3\n1 0 0 0 1 0 0 0 1\n0 0 0", "proxy:\\a.001"},
  // 16 numbers: the next record's first word is no number and the reading ends.
  {"x p:\\a.q3m 1 2 3 1 0 0 0 1 0 0 0 1 0 0\n" + Tree, ""},
  {Tree + "\nx p:\\b.q3m 1 2 3 1 0 0 0 1", "proxy:\\data\\tree.001"},
  // A path of fewer than three characters names no model.
  {"x p: 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0", "proxy:.001"},
  {"x p:" + std::string(ZqFXTWordMaxLength - 2, 'a') + " 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0",
   "proxy:" + std::string(ZqFXTWordMaxLength - 2, 'a') + ".001"},
  // A word longer than the reader's room ends the reading.
  {"x p:" + std::string(ZqFXTWordMaxLength - 1, 'a') + " 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0\n" + Tree, ""},
  {std::string(ZqFXTWordMaxLength + 1, 'x') + " p:\\a.q3m 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0", ""},
};

TEST(ZqFXTReader, Records)
{
  for (const Case &c : Cases)
  {
    ObjectData level;
    ReadZqFXTText(c.text.data(), c.text.size(), level);
    EXPECT_EQ(Names(level), c.names) << c.text.substr(0, 80);
  }
}

TEST(ZqFXTReader, PlacementInTheModelsAxes)
{
  ObjectData level;
  std::string text = "x p:\\t.q3m 1000 2000 3000 1 2 3 4 5 6 7 8 9 0 0 0";
  ReadZqFXTText(text.data(), text.size(), level);
  ASSERT_EQ(level.NPoints(), 3);
  // Position (x, y, z) = fields (3, 5, 4) in metres; the up column (8, 14, 11) and the
  // direction column (7, 13, 10) span the triangle.
  Vector3P p0 = level.Point(0).Position(), p1 = level.Point(1).Position(), p2 = level.Point(2).Position();
  EXPECT_EQ(p0.X(), 1.0f);
  EXPECT_EQ(p0.Y(), 3.0f);
  EXPECT_EQ(p0.Z(), 2.0f);
  EXPECT_FLOAT_EQ((p1 - p0).X(), 2 * 3.0f);
  EXPECT_FLOAT_EQ((p1 - p0).Y(), 2 * 9.0f);
  EXPECT_FLOAT_EQ((p1 - p0).Z(), 2 * 6.0f);
  EXPECT_FLOAT_EQ((p2 - p0).X(), 2.0f);
  EXPECT_FLOAT_EQ((p2 - p0).Y(), 8.0f);
  EXPECT_FLOAT_EQ((p2 - p0).Z(), 5.0f);
}

TEST(ZqFXTReader, Files)
{
  TempFolder folder;
  folder.Write("p.fxt", Tree + "\r\n");
  LODObject model;
  EXPECT_TRUE(ReadZqFXTFile(folder.Path("p.fxt").c_str(), model));
  EXPECT_EQ(Names(*model.Active()), "proxy:\\data\\tree.001");
  EXPECT_FALSE(ReadZqFXTFile(folder.Path("none.fxt").c_str(), model));
  EXPECT_EQ(model.Active()->NPoints(), 3);
}

} // namespace
