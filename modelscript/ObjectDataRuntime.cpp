// callRuntime: the model library's batch tools by name. The name is compared in lower
// case with the routines of the table in order; the first that matches runs on the
// level in place. Most give back the level value; the graph, the name lists, the
// smoothing groups and the sections give their output.
#include "modelscript/ObjectDataLibrary.hpp"

#include "El/Evaluator/CoreLibrary.hpp"
#include "El/Evaluator/CoreTypes.hpp"
#include "El/Evaluator/GameState.hpp"
#include "modellib/CEdges.hpp"
#include "modellib/tools/AnimationTools.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/NameSets.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modellib/tools/SplitJoin.hpp"
#include "modellib/tools/Topology.hpp"
#include "modelscript/ModelOperands.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>
#include <string>
#include <vector>

using namespace KorvaneLib;

namespace ObjectDataHandlers
{
namespace
{
/// A routine's output; nil stands for the level value itself.
using Routine = GameValue (*)(ObjectData &level);

// Keeps the order and any duplicates of the input. No names give an empty array value rather than
// nil, so CallRuntime passes back an empty list and not the level.
GameValue Texts(const AutoArray<RString> &names)
{
  GameArrayType items;
  for (const RString &name : names) items.Add(GameValue(name));
  return GameValue(items);
}

// A negative kind asks for the proxy names; other kinds go to CollectTextureNames as they are. The
// texture and material constants must therefore stay non-negative, since "proxylist" passes -1.
GameValue NameList(const ObjectData &level, int kind)
{
  NameSet set;
  if (kind < 0) CollectProxyNames(level, set);
  else CollectTextureNames(level, set, kind);
  AutoArray<RString> names;
  NameSetToArray(set, names);
  return Texts(names);
}

// Item i of the result lists the neighbours of face i as face indices, so the outer array has one
// entry for each face.
GameValue FaceGraph(ObjectData &level)
{
  CEdges graph(level.NFaces());
  // BuildFaceGraph needs this second edge set, sized by points where the graph is sized by faces.
  // It is dropped when the function returns.
  CEdges sharp(level.NPoints());
  level.BuildFaceGraph(graph, sharp);
  GameArrayType faces;
  for (int i = 0; i < level.NFaces(); ++i)
  {
    GameArrayType neighbours;
    for (int k = 0;; ++k)
    {
      int j = graph.GetEdge(i, k);
      // A negative edge ends the row, and the loop has no other bound. A face without neighbours
      // still adds an empty array, which keeps the outer positions equal to the face indices.
      if (j < 0) break;
      neighbours.Add(GameValue(float(j)));
    }
    faces.Add(GameValue(neighbours));
  }
  return GameValue(faces);
}

/// The selection, brought to the level's counts.
Selection &Valid(Selection &selection)
{
  // Changes the selection that was passed in. Giving back the same reference lets a table entry
  // bring both sides of += or -= to size within one expression.
  selection.Validate();
  return selection;
}

GameValue SmoothGroupMasks(ObjectData &level)
{
  AutoArray<int> masks;
  SmoothGroups(level, masks);
  GameArrayType items;
  // The mask goes through uint32_t so that its top bit doesn't make the number negative:
  // 0x80000000 comes out as 2147483648, not -2147483648. The double bound stops at the shorter of
  // faces and masks.
  for (int i = 0; i < level.NFaces() && i < masks.Size(); ++i) items.Add(GameValue(float(uint32_t(masks[i]))));
  return GameValue(items);
}

// Serves both section routines: with list false only the number of sections is given, otherwise
// one array for each section.
GameValue Sections(ObjectData &level, bool list)
{
  SectionTree tree;
  CountSections(level, tree);
  // These are pointers, not copies, so the tree stays in scope until the texts have been copied
  // into script values.
  AutoArray<const SectionItem *> items;
  int count = GetSections(tree, items);
  if (!list) return GameValue(float(count));
  GameArrayType sections;
  for (const SectionItem *item : items)
  {
    char flags[16];
    // Hexadecimal text keeps all the flag bits, which a float with its 24 significant bits could
    // not. Flags of 31 give "1f", and 32 bits need at most 8 digits and the terminator, well
    // inside the buffer.
    NumText::Format(flags, sizeof(flags), "%x", unsigned(item->flags));
    GameArrayType section;
    // Scripts find the fields by position, so the order of these Add calls is part of the result's
    // format. A null texture or material becomes an empty text.
    section.Add(GameValue(RString(item->texture ? item->texture : "")));
    section.Add(GameValue(RString(item->material ? item->material : "")));
    section.Add(GameValue(RString(flags)));
    section.Add(GameValue(float(item->count)));
    section.Add(GameValue(item->orderFlag != 0));
    section.Add(GameValue(float(item->runStart)));
    sections.Add(GameValue(section));
  }
  return GameValue(sections);
}

// A row of the routine table. The name must be written in lower case, because CallRuntime lowers
// the request but not the entry.
struct NamedRoutine
{
  const char *name;
  // Null marks a name that is only a prefix, with an argument after it; CallRuntime then tries
  // AngleRoutine instead of calling through the pointer.
  Routine run;
};

// clang-format off
const NamedRoutine Routines[] = {
  {"facegraph", FaceGraph},
  {"hidesel", [](ObjectData &l) { Valid(l.GetHidden()) += Valid(l.GetSelection()); return GameValue(); }},
  {"unhidesel", [](ObjectData &l) { Valid(l.GetHidden()) -= Valid(l.GetSelection()); return GameValue(); }},
  {"locksel", [](ObjectData &l) { Valid(l.GetLocked()) += Valid(l.GetSelection()); return GameValue(); }},
  {"unlocksel", [](ObjectData &l) { Valid(l.GetLocked()) -= Valid(l.GetSelection()); return GameValue(); }},
  {"recalcnorms", [](ObjectData &l) { l.RecalcNormals(); return GameValue(); }},
  {"sortanims", [](ObjectData &l) { l.SortAnimations(); return GameValue(); }},
  {"squarizesel", [](ObjectData &l) { SquarizeSelection(l); return GameValue(); }},
  {"triangulatesel", [](ObjectData &l) { TriangulateSelection(l); return GameValue(); }},
  {"selhidden", [](ObjectData &l) { l.GetSelection() = l.GetHidden(); return GameValue(); }},
  {"checkclosed", [](ObjectData &l) { CheckClosed(l); return GameValue(); }},
  {"closetopo", [](ObjectData &l) { CloseTopology(l); return GameValue(); }},
  {"removecompo", [](ObjectData &l) { RemoveComponents(l); return GameValue(); }},
  {"createcompo", [](ObjectData &l) {
     // The proxy triangles stay out of the components.
     Selection proxies(&l);
     SelectProxyFaces(l, proxies);
     CreateComponents(l, &proxies);
     return GameValue();
   }},
  {"compoconvexhull", [](ObjectData &l) { ComponentsConvexHull(l); return GameValue(); }},
  {"checkconvexcompo", [](ObjectData &l) { CheckConvexComponents(l); return GameValue(); }},
  {"checkconvexity", [](ObjectData &l) { CheckConvexity(l); return GameValue(); }},
  {"autosharp ", nullptr}, // the angle form, see AngleRoutine
  {"makesharp", [](ObjectData &l) { MakeSharp(l); return GameValue(); }},
  {"mirroranim", [](ObjectData &l) { mirroranim(l); return GameValue(); }},
  {"halfrateanim", [](ObjectData &l) { halfrateanim(l); return GameValue(); }},
  {"texlist", [](ObjectData &l) { return NameList(l, NameKindTexture); }},
  {"matlist", [](ObjectData &l) { return NameList(l, NameKindMaterial); }},
  {"proxylist", [](ObjectData &l) { return NameList(l, -1); }},
  {"cropsel", [](ObjectData &l) { CropSelection(l); return GameValue(); }},
  {"optimize", [](ObjectData &l) { Optimize(l); return GameValue(); }},
  {"isolatedpts", [](ObjectData &l) { SelectIsolatedPoints(l); return GameValue(); }},
  {"chkmapping", [](ObjectData &l) { CheckMapping(l); return GameValue(); }},
  {"chkstvects", [](ObjectData &l) { CheckTangentVectors(l); return GameValue(); }},
  {"chkfaces", [](ObjectData &l) { CheckFaces(l); return GameValue(); }},
  {"repairfaces", [](ObjectData &l) { RepairFaces(l); return GameValue(); }},
  {"degfaces", [](ObjectData &l) { SelectDegeneratedFaces(l); return GameValue(); }},
  {"smoothgroups", SmoothGroupMasks},
  {"countsections", [](ObjectData &l) { return Sections(l, false); }},
  {"getsections", [](ObjectData &l) { return Sections(l, true); }},
};
// clang-format on

/// "autosharp " followed by an angle in degrees; false when no number follows, as the
/// angle would then be undefined.
bool AngleRoutine(ObjectData &level, const char *text)
{
  char *end = nullptr;
  double value = NumText::Strtod(text, &end);
  // Only the start is tested, so text after the number is ignored: "30 x" runs with 30.
  if (end == text) return false;
  // For "autosharp 45" the tool receives 45 x 3.1415927 / 180, about 0.785398 radians.
  float degrees = float(value);
  // pi as a float, the product in double, the angle a float
  AutoSharp(level, float(double(degrees) * double(3.14159265358979f) / 180.0));
  return true;
}
} // namespace

// Built on the first call and kept, in table order. The pointers refer to string literals and stay
// valid for the whole run. The angle form appears with its trailing space.
const std::vector<const char *> &RuntimeRoutineNames()
{
  static const std::vector<const char *> names = [] {
    std::vector<const char *> list;
    for (const NamedRoutine &entry : Routines) list.push_back(entry.name);
    return list;
  }();
  return names;
}

GameValue CallRuntime(GameState *state, const GameValue &object, ObjectData &level, const GameValue &name)
{
  std::string routine = name.GetString().Data();
  // Lowers a copy, so the operand keeps its case. Only A to Z change, whatever the locale.
  for (char &c : routine)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const NamedRoutine &entry : Routines)
  {
    if (!entry.run)
    {
      size_t length = std::strlen(entry.name);
      // A request shorter than the prefix simply compares unequal, so "autosharp" without the
      // space doesn't match. With "autosharp x" the prefix matches but no number follows, and the
      // search goes on to the error below.
      if (routine.compare(0, length, entry.name) == 0 && AngleRoutine(level, routine.c_str() + length)) return object;
      continue;
    }
    if (routine != entry.name) continue;
    // The size can be checked only after the routine has run. A list that is too long is replaced
    // by nil.
    GameValue result = entry.run(level);
    // (a list by the level's faces may pass what an array holds)
    if (!CoreHandlers::ArrayFits(state, result.GetArray().Size())) return GameValue();
    // Only nil is replaced by the level. A count of 0 or an empty list is a value of its own and
    // is returned as it is.
    return result.GetData() ? result : object;
  }
  // Also reached by the angle form without a number. The level is still given back beside the
  // error.
  state->SetEvalError(EvalForeign, "Run-time routine has not been found.");
  return object;
}

} // namespace ObjectDataHandlers
