// Fuzz harness of the model commands that work a whole level: the bytes are read as a
// small level (points on a coarse grid, so that many coincide; faces with repeated
// vertices, empty faces, partial selections, a few named selections, sharp edges,
// texture coordinates) and a short list of commands, which run one after the other
// through their script handlers (objtool, modelscript), as a script would call them.
// After each command the level must still hold its invariants: no face names a point
// the level does not hold, and the current, hidden and locked selections have its
// counts. What the commands leave must save, load again and save the same bytes, as the
// model reader's harness asks of every model that loads.
//
// With VEXA_FUZZ_SCRIPT set in the environment, each input is printed, as it is read, as
// the KvScript statements that build the same level and run the same commands: the
// reproducer of a fault, to run through KvScript. (The animation routines of callRuntime
// are left out: these levels have no phases.)
//
// The bytes, in order (a byte past the end reads 0):
//   points - 1 (mod 32), faces (mod 32), flags (1: texture coordinates follow the faces,
//   2: sharp edges follow them);
//   each point: three coordinate bytes, each one of 0, 1, 2, -1, 0.5, 0.0001, 1.00001, 100;
//   each face: a head (bits 0-1: 3, 4, 3 or 0 vertices; bits 2-3: texture and material),
//     then its point bytes (an index mod the point count);
//   texture coordinates (flag 1): two bytes (u, v) for each vertex of each face;
//   sharp edges (flag 2): a count (mod 8), then two point bytes for each;
//   selections: a count (mod 6), then for each its name byte (_current, _hidden,
//     _locked, Component01, Component02, cc_a, proxy:\p.01) and a mode byte (bit 0: every
//     face, bit 1: every point), then a byte for each face and each point that the mode
//     does not take whole (bit 0: selected);
//   commands: the remaining bytes, up to four commands (one byte each, mod their count;
//     mergePoints and autosharp take the next byte as their distance or angle). No
//     command byte runs the first command. closetopo is passed over on a level where its
//     open-edge list would be long (OpenEdgeEntries): its time grows with the square of
//     that list, and each run makes the next one's longer.
#include "El/Evaluator/GameValue.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/ObjectData.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modelscript/SelectionLibrary.hpp"
#include "objtool/ObjToolLibrary.hpp"
#include "support/base/NumberText.hpp"
#include "tests/fuzz/ModelReaderCheck.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

using namespace KorvaneLib;

namespace
{

struct Bytes
{
  const uint8_t *data;
  size_t size, at = 0;
  int Next() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};

const float Coordinates[] = {0.f, 1.f, 2.f, -1.f, 0.5f, 0.0001f, 1.00001f, 100.f};
const int VertexCounts[] = {3, 4, 3, 0};
const char *const Textures[] = {"", "data\\a_breakwall_x.paa", "data\\b.paa", "data\\b.paa"};
const char *const Materials[] = {"", "", "", "data\\m.rvmat"};
const char *const SelectionNames[] = {"_current", "_hidden", "_locked", "Component01", "Component02", "cc_a",
                                      "proxy:\\p.01"};
const float Distances[] = {0.f, 0.0001f, 0.01f, 0.5f, 1.f, 1000.f};
const float Angles[] = {0.f, 1.f, 30.f, 89.f, 90.f, 180.f};

/// The statements of the input as a script, when asked for: each printed as it is met,
/// so that a command that crashes has been printed.
struct Script
{
  bool on = std::getenv("VEXA_FUZZ_SCRIPT") != nullptr;
  void Add(const std::string &statement) const
  {
    if (!on) return;
    std::printf("%s;\n", statement.c_str());
    std::fflush(stdout);
  }
};

std::string Number(float value)
{
  char text[32];
  NumText::Format(text, sizeof(text), "%g", double(value));
  return text;
}

// Runs on the level's current selection through a copy of it, as
// `_s = _o loadSelection "_current"; ...; _o save (_s as "_current")` does.
template <class Handler>
void OnCurrent(ObjectData &level, Handler handler)
{
  Selection sel(level.GetSelection());
  sel.SetOwner(&level);
  sel.Validate();
  handler(sel);
  sel.Validate(); // the level may have lost points or faces that the copy does not know of
  level.GetSelection() = sel;
}

// The names that callRuntime takes, less the animation routines.
const char *const RuntimeNames[] = {
  "facegraph", "hidesel", "unhidesel", "locksel", "unlocksel", "recalcnorms", "squarizesel", "triangulatesel",
  "selhidden", "checkclosed", "closetopo", "removecompo", "createcompo", "compoconvexhull", "checkconvexcompo",
  "checkconvexity", "makesharp", "texlist", "matlist", "proxylist", "cropsel", "optimize", "isolatedpts",
  "chkmapping", "chkstvects", "chkfaces", "repairfaces", "degfaces", "smoothgroups", "countsections", "getsections"};
constexpr int RuntimeCount = int(sizeof(RuntimeNames) / sizeof(RuntimeNames[0]));

// The commands before the run-time routines: their index in the command byte.
enum Own
{
  CleanDoublePoly,
  SelectDoublePoly,
  SelectDoublePolyWithTexture,
  ShadowLodFalse,
  ShadowLodTrue,
  SimplifyPoly,
  UVFromPoly,
  UVInto01,
  MergePoints,
  AutoSharp,
  OwnCount
};

/// The entries of closetopo's open-edge list: for every directed edge a->b of every face,
/// as many as the faces that run b->a outnumber or fall short of those that run a->b. An
/// edge that many faces share enters it many times over, and the list's corners pair
/// every entry with every other: a few runs on a small level grow it 3 -> 6 -> 18 -> 198
/// faces, and the next would pair some 60,000 entries.
long OpenEdgeEntries(const ObjectData &level)
{
  std::map<std::pair<int, int>, long> runs;
  auto forEachEdge = [&](auto visit) {
    for (const ObjFace &face : level.Faces())
      for (int k = 0; k < face.n; ++k) visit(face.vs[k].point, face.vs[(k + 1) % face.n].point);
  };
  forEachEdge([&](int a, int b) { ++runs[{a, b}]; });
  long entries = 0;
  forEachEdge([&](int a, int b) { entries += std::labs(runs[{b, a}] - runs[{a, b}]); });
  return entries;
}
constexpr long MaxOpenEdgeEntries = 2000;

void RunCommand(ObjectData &level, Bytes &in, const Script &script)
{
  int choice = in.Next() % (OwnCount + RuntimeCount);
  if (choice >= OwnCount && std::string(RuntimeNames[choice - OwnCount]) == "closetopo" &&
      OpenEdgeEntries(level) > MaxOpenEdgeEntries)
  {
    script.Add("// closetopo left out: its open-edge list would be too long");
    return;
  }
  GameValue none;
  const std::string load = "_s = _o loadSelection \"_current\"; ", store = "; _o save (_s as \"_current\")";
  switch (choice)
  {
  case CleanDoublePoly:
    script.Add("cleanDoublePoly _o");
    ObjToolHandlers::CleanDoublePoly(nullptr, none, level);
    return;
  case SelectDoublePoly:
    script.Add(load + "selectDoublePoly _s" + store);
    OnCurrent(level, [&](Selection &sel) { ObjToolHandlers::SelectDoublePoly(nullptr, none, sel); });
    return;
  case SelectDoublePolyWithTexture:
    script.Add(load + "_s selectDoublePolyWithTexture \"breakwall\"" + store);
    OnCurrent(level, [&](Selection &sel) {
      ObjToolHandlers::SelectDoublePolyWithTexture(nullptr, none, sel, GameValue("breakwall"));
    });
    return;
  case ShadowLodFalse:
  case ShadowLodTrue:
    script.Add(choice == ShadowLodTrue ? "_o shadowLod true" : "_o shadowLod false");
    ObjToolHandlers::ShadowLod(nullptr, none, level, GameValue(choice == ShadowLodTrue));
    return;
  case SimplifyPoly:
    script.Add("simplifyPoly _o");
    ObjToolHandlers::SimplifyPoly(nullptr, none, level);
    return;
  case UVFromPoly:
    script.Add("UVFromPoly _o");
    ObjToolHandlers::UVFromPoly(nullptr, none, level);
    return;
  case UVInto01:
    script.Add("UVInto01 _o");
    ObjToolHandlers::UVInto01(nullptr, none, level);
    return;
  case MergePoints:
  {
    float distance = Distances[in.Next() % (sizeof(Distances) / sizeof(Distances[0]))];
    script.Add(load + "_s mergePoints " + Number(distance) + store);
    OnCurrent(level, [&](Selection &sel) { SelectionHandlers::MergePoints(nullptr, none, sel, GameValue(distance)); });
    return;
  }
  case AutoSharp:
  {
    std::string name = "autosharp " + Number(Angles[in.Next() % (sizeof(Angles) / sizeof(Angles[0]))]);
    script.Add("_o callRuntime \"" + name + "\"");
    ObjectDataHandlers::CallRuntime(nullptr, none, level, GameValue(name.c_str()));
    return;
  }
  default:
  {
    const char *name = RuntimeNames[choice - OwnCount];
    script.Add(std::string("_o callRuntime \"") + name + "\"");
    ObjectDataHandlers::CallRuntime(nullptr, none, level, GameValue(name));
    return;
  }
  }
}

void Build(ObjectData &level, Bytes &in, const Script &script)
{
  script.Add("_o = getActiveObject newLODObject");
  int points = 1 + in.Next() % 32, faces = in.Next() % 32, flags = in.Next();
  level.ReservePoints(points);
  for (int i = 0; i < points; ++i)
  {
    Vector3P p;
    for (int k = 0; k < 3; ++k) p[k] = Coordinates[in.Next() % 8];
    level.Point(i).SetPosition(p);
    script.Add("_o addPoint [" + Number(p[0]) + "," + Number(p[1]) + "," + Number(p[2]) + "]");
  }
  for (int f = 0; f < faces; ++f)
  {
    int head = in.Next();
    int n = VertexCounts[head & 3];
    level.NewFace();
    FaceT face(&level, f);
    script.Add("_f = _o face (addFace _o)");
    std::string vertices;
    for (int k = 0; k < n; ++k)
    {
      int point = in.Next() % points;
      face.SetPoint(k, point);
      vertices += (k ? "," : "") + std::to_string(point);
    }
    face.SetN(n);
    if (n) script.Add("_f setVertices [" + vertices + "]");
    int look = (head >> 2) & 3;
    if (look)
    {
      face.SetTexture(Textures[look]);
      script.Add(std::string("_f setTexture \"") + Textures[look] + "\"");
    }
    if (*Materials[look])
    {
      face.SetMaterial(Materials[look]);
      script.Add(std::string("_f setMaterial \"") + Materials[look] + "\"");
    }
  }
  if (flags & 1)
    for (int f = 0; f < faces; ++f)
    {
      FaceT face(&level, f);
      std::string uvs;
      for (int k = 0; k < face.N(); ++k)
      {
        UVPair uv{float(in.Next() % 8) * 0.5f - 1.f, float(in.Next() % 8) * 0.5f - 1.f};
        face.SetUV(k, uv.u, uv.v);
        uvs += (k ? "," : "") + Number(uv.u) + "," + Number(uv.v);
      }
      if (face.N()) script.Add("(_o face " + std::to_string(f) + ") setUVSet [" + uvs + "]");
    }
  if (flags & 2)
    for (int count = in.Next() % 8; count > 0; --count)
    {
      int a = in.Next() % points, b = in.Next() % points;
      level.AddSharpEdge(a, b);
      script.Add("_o sharpEdges [" + std::to_string(a) + "," + std::to_string(b) + "]");
    }
  for (int count = in.Next() % 6; count > 0; --count)
  {
    const char *name = SelectionNames[in.Next() % (sizeof(SelectionNames) / sizeof(SelectionNames[0]))];
    int mode = in.Next();
    Selection sel(&level);
    sel.Validate();
    script.Add("_s = newSelection _o");
    for (int f = 0; f < faces; ++f)
      if ((mode & 1) || (in.Next() & 1))
      {
        sel.SetFaceSelected(f);
        script.Add("_s selectFace " + std::to_string(f));
      }
    for (int i = 0; i < points; ++i)
      if ((mode & 2) || (in.Next() & 1))
      {
        sel.SetPointWeight(i, 1.f);
        script.Add("_s selectPoint " + std::to_string(i));
      }
    std::string selName = name;
    if (selName == "_current") level.GetSelection() = sel;
    else if (selName == "_hidden") level.GetHidden() = sel;
    else if (selName == "_locked") level.GetLocked() = sel;
    else level.SaveNamedSelection(name, &sel);
    script.Add(std::string("_o save (_s as \"") + name + "\")");
  }
}

[[noreturn]] void Broken(const char *what, int index)
{
  std::fprintf(stderr, "model_commands_fuzz: %s (%d)\n", what, index);
  std::abort();
}

/// Aborts when the level has lost an invariant that every command keeps.
void Check(ObjectData &level)
{
  for (int f = 0; f < level.NFaces(); ++f)
  {
    const ObjFace &face = level.Face(f);
    if (face.n < 0 || face.n > MaxFaceVertices) Broken("a face with a vertex count outside 0..4", f);
    for (int k = 0; k < face.n; ++k)
      if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) Broken("a face names a point not there", f);
  }
  const Selection *const selections[] = {&level.GetSelection(), &level.GetHidden(), &level.GetLocked()};
  for (int i = 0; i < 3; ++i)
    if (selections[i]->Weights().Size() != level.NPoints() || selections[i]->FaceFlagArray().Size() != level.NFaces())
      Broken("the current (0), hidden (1) or locked (2) selection lacks the level's counts", i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Bytes in{data, size};
  Script script;
  ObjectData level;
  Build(level, in, script);
  Check(level);
  static const uint8_t First = 0;
  Bytes commands = in.More() ? in : Bytes{&First, 1};
  for (int i = 0; i < 4 && commands.More(); ++i)
  {
    RunCommand(level, commands, script);
    Check(level);
  }
  LODObject model(1.0f);
  *model.Active() = level;
  if (ModelReaderCheck::Run(ModelReaderCheck::Save(model)) != 0) Broken("what the commands left does not load", 0);
  return 0;
}
