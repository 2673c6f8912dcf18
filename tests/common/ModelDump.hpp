/*
 * Model heads the text with the level count and the active level, then appends what Level returns
 * for one level after another, under a line with its index and resolution. Level walks the data in
 * a fixed order, from points to animation phases, and leaves numbers, vectors and selections to
 * the small helpers. Items appear in stored order, so two models with the same faces in a
 * different order give different texts.
 */
#pragma once
// A canonical text form of a model, for the tests and the model tool: everything a
// level holds, one fact per line, numbers as "%.9g" (the same on every build), so that
// two models compare as texts and a reviewer can read a file's content.

#include "modellib/LODObject.hpp"
#include "support/base/NumberText.hpp"

#include <string>

namespace ModelDump
{

using namespace KorvaneLib;

inline std::string Num(float f)
{
  char text[64];
  // Nine significant digits are enough to tell any two different floats apart; 0.1f comes out as
  // 0.100000001.
  NumText::Format(text, sizeof(text), "%.9g", double(f));
  return text;
}

inline std::string Vec(const Vector3P &v)
{
  return Num(v.X()) + " " + Num(v.Y()) + " " + Num(v.Z());
}

// At the level's counts, so that a selection never sized reads as all zeros.
inline std::string SelectionText(const Selection &original)
{
  // Validate works on a copy, since the level's own selection is const and a dump must not change
  // it.
  Selection sel(original);
  sel.Validate();
  std::string s = "weights";
  for (uint8_t w : sel.Weights()) s += " " + std::to_string(int(w));
  s += " faces";
  for (uint8_t f : sel.FaceFlagArray()) s += " " + std::to_string(int(f));
  return s;
}

inline std::string Level(const ObjectData &level)
{
  std::string s;
  s += " points " + std::to_string(level.NPoints()) + "\n";
  for (int i = 0; i < level.NPoints(); ++i)
    s += "  " + Vec(level.Point(i).Position()) + " flags " + std::to_string(level.Point(i).flags) + "\n";
  s += " normals " + std::to_string(level.NNormals()) + "\n";
  for (int i = 0; i < level.NNormals(); ++i) s += "  " + Vec(level.Normal(i)) + "\n";
  s += " faces " + std::to_string(level.NFaces()) + "\n";
  for (int i = 0; i < level.NFaces(); ++i)
  {
    const ObjFace &f = level.Face(i);
    s += "  n " + std::to_string(f.n) + " flags " + std::to_string(f.flags) + " texture \"" + f.texture.Data() +
         "\" material \"" + f.material.Data() + "\" vertices";
    // The count n is written as stored, but at most four vertices follow: an n of 6 gives "n 6"
    // and four point/normal pairs.
    for (int k = 0; k < f.n && k < 4; ++k)
      s += " " + std::to_string(f.vs[k].point) + "/" + std::to_string(f.vs[k].normal);
    s += "\n";
  }
  const ObjUVSet *active = level.GetActiveUVSet();
  // The active set is named by its id, not by its place in the list.
  s += " uvsets " + std::to_string(level.NUVSets()) + " active " + (active ? std::to_string(active->GetId()) : "none") +
       "\n";
  for (int u = 0; u < level.NUVSets(); ++u)
  {
    const ObjUVSet *set = level.GetUVSetAt(u);
    s += "  id " + std::to_string(set->GetId());
    // The pairs run on with no mark between faces; for a triangle and then a quad, the first three
    // belong to the triangle and the next four to the quad.
    for (int i = 0; i < level.NFaces(); ++i)
      for (int k = 0; k < level.Face(i).n && k < 4; ++k)
      {
        UVPair p = set->Get(k, i);
        s += " " + Num(p.u) + "," + Num(p.v);
      }
    s += "\n";
  }
  s += " sharp";
  for (const SharpEdge &e : level.SharpEdges()) s += " " + std::to_string(e.first) + "-" + std::to_string(e.second);
  s += "\n";
  s += " selected " + SelectionText(level.GetSelection()) + "\n";
  s += " hidden " + SelectionText(level.GetHidden()) + "\n";
  s += " locked " + SelectionText(level.GetLocked()) + "\n";
  // Empty slots are skipped, but the slot number is written, so the same selection in another slot
  // shows as a difference.
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
    if (const NamedSelection *sel = level.GetNamedSelection(slot))
      s += " named " + std::to_string(slot) + " \"" + sel->Name().Data() + "\" " + SelectionText(*sel) + "\n";
  for (int slot = 0; slot < MaxNamedProperties; ++slot)
    if (level.GetNamedPropertyName(slot))
      s += " property " + std::to_string(slot) + " \"" + level.GetNamedPropertyName(slot) + "\" = \"" +
           level.GetNamedPropertyValue(slot) + "\"\n";
  s += " mass";
  // The loop follows the mass array's own size, not the point count; an empty array leaves the
  // bare word.
  for (int i = 0; i < level.Mass().Size(); ++i) s += " " + Num(level.Mass()[i]);
  s += "\n";
  s += " phases " + std::to_string(level.NAnimations()) + " active " + std::to_string(level.CurrentAnimation()) + "\n";
  for (int a = 0; a < level.NAnimations(); ++a)
  {
    const AnimationPhase &phase = *level.GetAnimation(a);
    s += "  time " + Num(phase.GetTime());
    for (int i = 0; i < phase.Size(); ++i) s += " " + Vec(phase[i]);
    s += "\n";
  }
  return s;
}

inline std::string Model(const LODObject &model)
{
  std::string s = "levels " + std::to_string(model.NLevels()) + " active " + std::to_string(model.ActiveLevel()) + "\n";
  for (int i = 0; i < model.NLevels(); ++i)
    s += "level " + std::to_string(i) + " resolution " + Num(model.Resolution(i)) + "\n" + Level(*model.Level(i));
  return s;
}

} // namespace ModelDump
