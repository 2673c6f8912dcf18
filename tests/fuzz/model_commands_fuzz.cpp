// Fuzz harness of the model commands: the bytes are read as a small level (points on a
// coarse grid, so that many coincide, and when asked huge, tiny and non-finite
// coordinates; faces with repeated vertices, empty faces, partial selections, a few named
// selections, sharp edges, texture coordinates) in a model, and a short list of commands,
// which run one after the other through their script handlers (objtool, modelscript), as
// a script would call them: the level commands, the routines of callRuntime (their names
// from the library), and the commands of the model and its levels: levels added, deleted,
// made active and given resolutions (NaN and infinities among them), animation phases,
// proxies, points moved, the model saved to a file and loaded back. After each command
// the model must still hold its invariants: levels in order of finite resolutions, an
// active level among them; no face names a point its level does not hold, and the
// current, hidden and locked selections have their level's counts. What the commands
// leave must save, load again and save the same bytes, as the model reader's harness asks
// of every model that loads.
//
// With VEXA_FUZZ_SCRIPT set in the environment, each input is printed, as it is read, as
// the KvScript statements that build the same model and run the same commands: the
// reproducer of a fault, to run through KvScript.
//
// The bytes, in order (a byte past the end reads 0):
//   points - 1 (mod 32), faces (mod 32), flags (1: texture coordinates follow the faces,
//   2: sharp edges follow them, 4: coordinate bytes with bit 3 set take extreme values);
//   each point: three coordinate bytes, each one of 0, 1, 2, -1, 0.5, 0.0001, 1.00001,
//     100, or with flag 4 and bit 3 one of 1e30, 3e38, -3e38, inf, -inf, NaN, 1e-40 (a
//     denormal), -1e-30;
//   each face: a head (bits 0-1: 3, 4, 3 or 0 vertices; bits 2-3: texture and material),
//     then its point bytes (an index mod the point count);
//   texture coordinates (flag 1): two bytes (u, v) for each vertex of each face;
//   sharp edges (flag 2): a count (mod 8), then two point bytes for each;
//   selections: a count (mod 6), then for each its name byte (_current, _hidden,
//     _locked, Component01, Component02, cc_a, proxy:\p.01) and a mode byte (bit 0: every
//     face, bit 1: every point), then a byte for each face and each point that the mode
//     does not take whole (bit 0: selected);
//   commands: the remaining bytes, up to six commands (one byte each, mod their count;
//     some take the next bytes as their operands, see RunCommand). No command byte runs
//     the first command. closetopo is passed over on a level where its open-edge list
//     would be long (OpenEdgeEntries): the faces it adds grow with that list, each run
//     makes the next one's longer, and its limits take seconds to reach under the
//     sanitizers (the closing tests meet them).
#include "El/Evaluator/GameState.hpp"
#include "El/Evaluator/GameValue.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/ObjectData.hpp"
#include "modellib/tools/Topology.hpp"
#include "modelscript/LODObjectLibrary.hpp"
#include "modelscript/ModelValues.hpp"
#include "modelscript/ObjectDataLibrary.hpp"
#include "modelscript/SelectionLibrary.hpp"
#include "objtool/ObjToolLibrary.hpp"
#include "support/base/NumberText.hpp"
#include "tests/fuzz/ModelReaderCheck.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>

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

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const float Coordinates[] = {0.f, 1.f, 2.f, -1.f, 0.5f, 0.0001f, 1.00001f, 100.f};
const float ExtremeCoordinates[] = {1e30f, 3e38f, -3e38f, Inf, -Inf, NaN, 1e-40f, -1e-30f};
const float Resolutions[] = {0.f, 1.f, 2.5f, -1.f, 1e13f, 1e15f, 3.4e38f, -3.4e38f, NaN, Inf, -Inf, 1e-40f};
const float Times[] = {0.f, 0.5f, 1.f, -1.f, 1e30f, NaN, Inf, 0.25f};
template <class T, size_t N>
T Pick(const T (&table)[N], int byte)
{
  return table[size_t(byte) % N];
}
const int VertexCounts[] = {3, 4, 3, 0};
const char *const Textures[] = {"", "data\\a_breakwall_x.paa", "data\\b.paa", "data\\b.paa"};
const char *const Materials[] = {"", "", "", "data\\m.rvmat"};
const char *const SelectionNames[] = {"_current", "_hidden", "_locked", "Component01", "Component02", "cc_a",
                                      "proxy:\\p.01"};
const float Distances[] = {0.f, 0.0001f, 0.01f, 0.5f, 1.f, 1000.f, 1e30f, Inf};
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

/// A number as the script writes it: NaN and the infinities as expressions that give them.
std::string Number(float value)
{
  if (std::isnan(value)) return "(sqrt -1)";
  if (std::isinf(value)) return value > 0 ? "(1e38*1e38)" : "(-1e38*1e38)";
  char text[32];
  NumText::Format(text, sizeof(text), "%.9g", double(value));
  return text;
}

std::string Vector(const Vector3P &v)
{
  return "[" + Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + "]";
}

GameValue VectorValue(const Vector3P &v)
{
  GameArrayType items;
  for (int k = 0; k < 3; ++k) items.Add(GameValue(v[k]));
  return GameValue(items);
}

/// The model of an input, as a script holds it in _m, and the state its commands report to.
struct Model
{
  GameState state;
  GameValue value = LODObjectHandlers::NewLODObject(nullptr);
  LODObject &Object() const { return static_cast<GdLODObject *>(value.GetData())->GetObject(); }
  ObjectData &Level() const { return *Object().Active(); }
};

/// The file that the model is saved to and loaded from: one for each process.
std::string FileName()
{
  return "fuzz-model-commands-" + std::to_string(getpid()) + ".q3m";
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
  AddLevel,
  SetResolution,
  SetActive,
  DeleteLevel,
  AddPhase,
  SetActivePhase,
  NormPhases,
  SetPoint,
  CreateProxy,
  SelectionToProxy,
  SaveAndLoad,
  OwnCount
};

/// The longest open-edge list (OpenEdgeEntries) on which closetopo runs here: one of 2,000
/// entries takes milliseconds; the next run on what it leaves may hold some 60,000.
constexpr int64_t MaxOpenEdgeEntries = 2000;

// The model commands. Each that may change which level is active ends with _o, the
// script's active level, fetched again.
void RunModelCommand(Model &model, int choice, Bytes &in, const Script &script)
{
  GameState *state = &model.state;
  const std::string active = "; _o = getActiveObject _m";
  switch (choice)
  {
  case AddLevel:
    script.Add("addLevel _m" + active);
    LODObjectHandlers::AddLevel(state, model.value);
    return;
  case SetResolution:
  {
    float r = Pick(Resolutions, in.Next());
    script.Add("_m setResolution " + Number(r) + active);
    LODObjectHandlers::SetResolution(state, model.value, GameValue(r));
    return;
  }
  case SetActive:
  {
    float i = float(in.Next() % 5 - 1);
    script.Add("_m setActive " + Number(i) + active);
    LODObjectHandlers::SetActive(state, model.value, GameValue(i));
    return;
  }
  case DeleteLevel:
  {
    float i = float(in.Next() % 4);
    script.Add("_m deleteLevel " + Number(i) + active);
    LODObjectHandlers::DeleteLevel(state, model.value, GameValue(i));
    return;
  }
  case SaveAndLoad:
  {
    std::string name = FileName();
    script.Add("save (_m as \"" + name + "\"); _m loadQ3M \"" + name + "\"" + active);
    GameValue named = LODObjectHandlers::As(state, model.value, GameValue(name.c_str()));
    LODObjectHandlers::Save(state, named);
    LODObjectHandlers::LoadQ3M(state, model.value, GameValue(name.c_str()));
    std::remove(name.c_str());
    return;
  }
  }
}

// The commands on the active level, _o in the script.
void RunLevelCommand(Model &model, int choice, Bytes &in, const Script &script)
{
  GameState *state = &model.state;
  ObjectData &level = model.Level();
  GameValue none;
  const std::string load = "_s = _o loadSelection \"_current\"; ", store = "; _o save (_s as \"_current\")";
  switch (choice)
  {
  case CleanDoublePoly:
    script.Add("cleanDoublePoly _o");
    ObjToolHandlers::CleanDoublePoly(state, none, level);
    return;
  case SelectDoublePoly:
    script.Add(load + "selectDoublePoly _s" + store);
    OnCurrent(level, [&](Selection &sel) { ObjToolHandlers::SelectDoublePoly(state, none, sel); });
    return;
  case SelectDoublePolyWithTexture:
    script.Add(load + "_s selectDoublePolyWithTexture \"breakwall\"" + store);
    OnCurrent(level, [&](Selection &sel) {
      ObjToolHandlers::SelectDoublePolyWithTexture(state, none, sel, GameValue("breakwall"));
    });
    return;
  case ShadowLodFalse:
  case ShadowLodTrue:
    script.Add(choice == ShadowLodTrue ? "_o shadowLod true" : "_o shadowLod false");
    ObjToolHandlers::ShadowLod(state, none, level, GameValue(choice == ShadowLodTrue));
    return;
  case SimplifyPoly:
    script.Add("simplifyPoly _o");
    ObjToolHandlers::SimplifyPoly(state, none, level);
    return;
  case UVFromPoly:
    script.Add("UVFromPoly _o");
    ObjToolHandlers::UVFromPoly(state, none, level);
    return;
  case UVInto01:
    script.Add("UVInto01 _o");
    ObjToolHandlers::UVInto01(state, none, level);
    return;
  case MergePoints:
  {
    float distance = Pick(Distances, in.Next());
    script.Add(load + "_s mergePoints " + Number(distance) + store);
    OnCurrent(level, [&](Selection &sel) { SelectionHandlers::MergePoints(state, none, sel, GameValue(distance)); });
    return;
  }
  case AddPhase:
  {
    float time = Pick(Times, in.Next());
    script.Add("_o addAnimFrame " + Number(time));
    ObjectDataHandlers::AddAnimFrame(state, none, level, GameValue(time));
    return;
  }
  case SetActivePhase:
  {
    float frame = float(in.Next() % 4 - 1);
    script.Add("_o setActiveFrame " + Number(frame));
    ObjectDataHandlers::SetActiveFrame(state, none, level, GameValue(frame));
    return;
  }
  case NormPhases:
    script.Add("normAnimation _o");
    ObjectDataHandlers::NormAnimation(state, none, level);
    return;
  case SetPoint:
  {
    float point = float(in.Next() % 32);
    Vector3P at;
    for (int k = 0; k < 3; ++k)
    {
      int b = in.Next();
      at[k] = b & 8 ? Pick(ExtremeCoordinates, b) : Pick(Coordinates, b);
    }
    script.Add("_o setPoint [" + Number(point) + "," + Vector(at) + "]");
    GameArrayType items;
    items.Add(GameValue(point));
    items.Add(VectorValue(at));
    ObjectDataHandlers::SetPoint(state, none, level, GameValue(items));
    return;
  }
  case CreateProxy:
  case SelectionToProxy:
  {
    Vector3P pin(Pick(Coordinates, in.Next()), Pick(ExtremeCoordinates, in.Next()), 0);
    GameArrayType items;
    if (choice == SelectionToProxy) items.Add(GameValue("Component01"));
    items.Add(GameValue("\\p\\b.q3m"));
    items.Add(VectorValue(pin));
    if (choice == SelectionToProxy)
    {
      script.Add("_o selectionToProxy [\"Component01\",\"\\p\\b.q3m\"," + Vector(pin) + "]");
      ObjectDataHandlers::SelectionToProxy(state, none, level, GameValue(items));
    }
    else
    {
      script.Add("_o createProxy [\"\\p\\b.q3m\"," + Vector(pin) + "]");
      ObjectDataHandlers::CreateProxy(state, none, level, GameValue(items));
    }
    return;
  }
  }
}

void RunCommand(Model &model, Bytes &in, const Script &script)
{
  const std::vector<const char *> &routines = ObjectDataHandlers::RuntimeRoutineNames();
  int choice = in.Next() % (OwnCount + int(routines.size()));
  if (choice < OwnCount)
  {
    switch (choice)
    {
    case AddLevel:
    case SetResolution:
    case SetActive:
    case DeleteLevel:
    case SaveAndLoad: return RunModelCommand(model, choice, in, script);
    default: return RunLevelCommand(model, choice, in, script);
    }
  }
  ObjectData &level = model.Level();
  std::string name = routines[size_t(choice - OwnCount)];
  if (name == "closetopo" && OpenEdgeEntries(level) > MaxOpenEdgeEntries)
  {
    script.Add("// closetopo left out: its open-edge list would be too long");
    return;
  }
  if (name.back() == ' ') name += Number(Pick(Angles, in.Next()));
  script.Add("_o callRuntime \"" + name + "\"");
  ObjectDataHandlers::CallRuntime(&model.state, GameValue(), level, GameValue(name.c_str()));
}

void Build(ObjectData &level, Bytes &in, const Script &script)
{
  script.Add("_m = newLODObject; _o = getActiveObject _m");
  int points = 1 + in.Next() % 32, faces = in.Next() % 32, flags = in.Next();
  level.ReservePoints(points);
  for (int i = 0; i < points; ++i)
  {
    Vector3P p;
    for (int k = 0; k < 3; ++k)
    {
      int b = in.Next();
      p[k] = (flags & 4) && (b & 8) ? Pick(ExtremeCoordinates, b) : Pick(Coordinates, b);
    }
    level.Point(i).SetPosition(p);
    script.Add("_o addPoint " + Vector(p));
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

/// Aborts when a level has lost an invariant that every command keeps.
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

/// Aborts when the model has lost an invariant: levels in order of finite resolutions,
/// the active one among them; then checks every level.
void Check(const LODObject &model)
{
  if (model.NLevels() < 1 || model.NLevels() > MaxLevels) Broken("a model without levels or with too many", model.NLevels());
  if (model.ActiveLevel() < 0 || model.ActiveLevel() >= model.NLevels()) Broken("the active level is none", model.ActiveLevel());
  for (int i = 0; i < model.NLevels(); ++i)
  {
    if (!IsLevelResolution(model.Resolution(i))) Broken("a resolution that is no finite number", i);
    if (i > 0 && model.Resolution(i) < model.Resolution(i - 1)) Broken("resolutions out of order", i);
    Check(*const_cast<LODObject &>(model).Level(i));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Bytes in{data, size};
  Script script;
  Model model;
  Build(model.Level(), in, script);
  Check(model.Object());
  static const uint8_t First = 0;
  Bytes commands = in.More() ? in : Bytes{&First, 1};
  for (int i = 0; i < 6 && commands.More(); ++i)
  {
    RunCommand(model, commands, script);
    Check(model.Object());
  }
  if (ModelReaderCheck::Run(ModelReaderCheck::Save(model.Object())) != 0) Broken("what the commands left does not load", 0);
  return 0;
}
