// The copy of a model the viewer is sent, one row per configuration, each compared with a
// short description of the copy; and the model block it travels in, byte for byte.

#include "materialhost/viewer/CurrentPhase.hpp"
#include "materialhost/viewer/ModelBlock.hpp"
#include "materialhost/viewer/ViewerCopy.hpp"
#include "common/ViewerSource.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/tools/Proxies.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace KorvaneLib;

namespace
{

std::string Number(float f)
{
  char text[32];
  snprintf(text, sizeof(text), "%g", double(f));
  return text;
}

/// "L[res:points ...] F[texture/material ...] S[names] A[times] P[x,y,z ...]" of the
/// copy; the grey texture reads "grey", level 0's points are listed.
std::string Describe(LODObject &copy)
{
  std::string out = "L[";
  for (int l = 0; l < copy.NLevels(); ++l)
    out += (l ? " " : "") + Number(copy.Resolution(l)) + ":" + std::to_string(copy.Level(l)->NPoints());
  const ObjectData &d = *copy.Level(0);
  out += "] F[";
  for (int i = 0; i < d.NFaces(); ++i)
  {
    std::string texture = (const char *)d.Face(i).texture;
    out += (i ? " " : "") + (texture == ViewerGreyTexture ? "grey" : texture) + "/" + (const char *)d.Face(i).material;
  }
  out += "] S[";
  for (int slot = 0, n = 0; slot < MaxNamedSelections; ++slot)
    if (const char *name = d.NamedSelectionName(slot)) out += (n++ ? " " : "") + std::string(name);
  out += "] A[";
  for (int k = 0; k < d.NAnimations(); ++k) out += (k ? " " : "") + Number(d.GetAnimation(k)->GetTime());
  out += "] P[";
  for (int i = 0; i < d.NPoints(); ++i)
  {
    const ObjPoint &p = d.Point(i);
    out += (i ? " " : "") + Number(p.x) + "," + Number(p.y) + "," + Number(p.z);
  }
  return out + "]";
}

struct CopyCase
{
  const char *name;
  std::function<void(ExternalViewerConfig &, LODObject &)> setup;
  const char *expected;
};

const CopyCase CopyCases[] = {
  // Textures and materials kept, the bare face grey, the unselected f2 loses its texture
  // to the empty faceTexture; every phase; p5 used by f2 and the loose p4 kept; the 1e15
  // level follows; the unset target puts the extra point at the box maximum.
  {"default record", [](ExternalViewerConfig &, LODObject &) {},
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"crop without a selection crops nothing",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.selectionMode = 4;
     m.Active()->ClearSelection();
   },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ b.png/c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  // f2 dropped: p5, used only by it, is gone; the loose p4 stays.
  {"crop to the selection", [](ExternalViewerConfig &c, LODObject &) { c.selectionMode = 4; },
   "L[0:6 1e+15:1] F[a.vta/m.kgmat grey/] S[wheel] A[0 0.5] P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,0,2 1,1,2]"},
  {"crop with the polarity inverted",
   [](ExternalViewerConfig &c, LODObject &) {
     c.selectionMode = 4;
     c.flags = ViewerFlags::InvertSelection;
   },
   "L[0:5 1e+15:1] F[b.png/c.rvmat] S[wheel] A[0 0.5] P[0,-1,0 0,-2,0 1,0,0 0,0,2 1,0,2]"},
  {"grey texture kept among known kinds",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.flags = ViewerFlags::KnownKindsOnly;
     FaceT f1(*m.Active(), 1);
     f1.SetTexture(ViewerGreyTexture);
     f1.SetMaterial("k.kgmat");
   },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/k.kgmat grey/] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  // The selection's centre is p5 at x = 5; the copy spans x -1..1: the point at 11.
  {"centring on the selection",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.selectionMode = 4;
     c.centring = 2;
     ObjectData &s = *m.Active();
     s.Point(5).SetPosition(Vector3P(5, 0, 0));
     for (int i = 0; i < 4; ++i) s.GetSelection().SetPointWeightByte(i, 0);
     s.GetSelection().SetPointWeightByte(5, 255);
   },
   "L[0:6 1e+15:1] F[a.vta/m.kgmat grey/] S[wheel] A[0 0.5] P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,0,2 11,1,-2]"},
  {"a chosen phase", [](ExternalViewerConfig &c, LODObject &) { c.animationPhase = 1; },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[] P[-1,0,1 1,0,1 0,1,1 0,-1,1 0,-2,1 0,0,3 1,1,3]"},
  {"a phase the source lacks sends all", [](ExternalViewerConfig &c, LODObject &) { c.animationPhase = 3; },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"a negative phase sends all", [](ExternalViewerConfig &c, LODObject &) { c.animationPhase = -7; },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"shadow level sent", [](ExternalViewerConfig &c, LODObject &) { c.flags = ViewerFlags::ShadowLevel; },
   "L[0:7 10000:1 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"a level below 10000 is no shadow level",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.flags = ViewerFlags::ShadowLevel;
     m.ChangeResolution(1, 5000);
   },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"all levels", [](ExternalViewerConfig &c, LODObject &) { c.flags = ViewerFlags::AllLevels; },
   "L[1:7 10000:1 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  {"grey everything, no materials, no centring",
   [](ExternalViewerConfig &c, LODObject &) {
     c.flags = ViewerFlags::GreyTextures | ViewerFlags::NoMaterials;
     c.selectionMode = 1;
     c.faceMaterial = "sel.kgmat";
     c.centring = 0;
   },
   "L[0:6 1e+15:1] F[grey/ grey/ grey/sel.kgmat] S[wheel] A[0 0.5] P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2]"},
  // Proxy triangles with axes of 0.1: one at the loose p4, one at the centre of the box
  // of the copy's points before the markers.
  {"markers",
   [](ExternalViewerConfig &c, LODObject &) {
     c.flags = ViewerFlags::LooseMarkers;
     c.looseMarkerName = "dot";
     c.centreMarkerMode = 2;
     c.centreMarkerName = "c";
     c.centring = 0;
   },
   "L[0:12 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat / /] S[wheel proxy:dot.001 proxy:c.001] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 0,0,2 0,0.2,2 0,0,2.1 0,-0.5,1 0,-0.3,1 0,-0.5,1.1]"},
  // The hidden f1 and the proxy's face are left out, and so are the proxy's points; its
  // selection stays, empty.
  {"proxies and hidden faces left out",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.flags = ViewerFlags::NoProxies | ViewerFlags::NoHiddenFaces;
     ObjectData &s = *m.Active();
     Selection keep = s.GetSelection();
     InsertProxy(s, "tree", nullptr, nullptr);
     s.UseSelection(0, keep);
     s.GetHidden().SetFaceSelected(1);
   },
   "L[0:7 1e+15:1] F[a.vta/m.kgmat /c.rvmat] S[wheel proxy:tree.001] A[0 0.5] "
   "P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,-2,0 0,0,2 1,1,2]"},
  // Face indices past the points read as point 0; with no points at all, as a new point
  // at the origin.
  {"faces past the points",
   [](ExternalViewerConfig &c, LODObject &m) {
     c.centring = 0;
     ObjectData &s = *m.Active();
     s.Face(2).vs[1].point = 1000;
   },
   "L[0:6 1e+15:1] F[a.vta/m.kgmat grey/ /c.rvmat] S[wheel] A[0 0.5] P[-1,0,0 1,0,0 0,1,0 0,-1,0 0,0,2 0,-2,0]"},
};

TEST(ViewerCopy, Cases)
{
  for (const CopyCase &c : CopyCases)
  {
    SCOPED_TRACE(c.name);
    LODObject source(1.0f);
    MakeViewerSource(source);
    ExternalViewerConfig config;
    c.setup(config, source);
    LODObject copy;
    MakeViewerCopy(config, source, copy);
    EXPECT_EQ(Describe(copy), c.expected);
  }
}

TEST(ViewerCopy, SourceWithoutPoints)
{
  LODObject source;
  ObjectData &s = *source.Active();
  AddViewerSourceFace(s, 0, 1, 2, "a.vta", "");
  ExternalViewerConfig config;
  LODObject copy;
  MakeViewerCopy(config, source, copy);
  // One new point at the origin for all three vertices, then the centring point.
  EXPECT_EQ(Describe(copy), "L[0:2] F[a.vta/] S[] A[] P[0,0,0 0,0,0]");
}

TEST(ViewerCopy, DefaultRecord)
{
  ExternalViewerConfig config;
  uint32_t bits;
  memcpy(&bits, &config.centrePoint[1], 4);
  EXPECT_EQ(bits, 0x7FC87F88u);
  EXPECT_EQ(config.centring, 1);
  EXPECT_EQ(config.animationPhase, -1);
  EXPECT_EQ(config.startTimeout, 45000u);
}

std::vector<uint8_t> ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default copy of the source in its block with the text "hello": the header, m, the
// container with its two levels, the text and its zero.
TEST(ModelBlock, GoldenBytes)
{
  LODObject source(1.0f);
  MakeViewerSource(source);
  ExternalViewerConfig config;
  LODObject copy;
  MakeViewerCopy(config, source, copy);
  std::vector<uint8_t> block(4096, 0xCC);
  uint32_t used = 0;
  ASSERT_TRUE(WriteModelBlock(block.data(), uint32_t(block.size()), copy, "hello", used));
  WriteModelBlockHeader(block.data(), 0x12345678, 2.5f, CurrentPhaseTime(copy));
  block.resize(16 + used + 6);
  std::string golden = std::string(VEXA_TEST_DATA) + "/viewer/default-copy.bin";
  std::vector<uint8_t> expected = ReadFile(golden);
  if (expected != block)
  {
    std::ofstream(golden + ".new", std::ios::binary).write(reinterpret_cast<const char *>(block.data()), block.size());
    ADD_FAILURE() << "differs from " << golden << " (the actual bytes are in .new)";
  }
  EXPECT_EQ(memcmp(block.data() + 16 + used, "hello", 6), 0);
}

TEST(ModelBlock, SizeLimits)
{
  LODObject model;
  model.Active()->NewPoint();
  std::vector<uint8_t> block(4096, 0xCC);
  uint32_t used = 0;
  ASSERT_TRUE(WriteModelBlock(block.data(), 4096, model, nullptr, used));
  // The model and the zero of the empty text fill size - 20 exactly; one byte less fails.
  uint32_t exact = 20 + used + 1;
  EXPECT_TRUE(WriteModelBlock(block.data(), exact, model, nullptr, used));
  EXPECT_EQ(block[exact - 4], 0xCC); // the last four bytes stay unused
  EXPECT_FALSE(WriteModelBlock(block.data(), exact - 1, model, nullptr, used));
  EXPECT_FALSE(WriteModelBlock(block.data(), 19, model, nullptr, used));
  EXPECT_EQ(NextModelBlockSize(ModelBlockFirstSize), 0x200000u);
  EXPECT_EQ(NextModelBlockSize(0x80000000u), 0u);
}

TEST(CurrentPhase, Text)
{
  ObjectData level;
  level.NewPoint();
  RString text("old");
  FormatCurrentPhase(level, text);
  EXPECT_STREQ(text, "");
  for (int k = 0; k < 3; ++k)
  {
    AnimationPhase phase(&level);
    phase.SetTime(0.25f * float(k));
    level.AddAnimation(phase);
  }
  level.UseAnimation(2);
  FormatCurrentPhase(level, text);
  EXPECT_STREQ(text, ", 2:0.500000");
}

} // namespace
