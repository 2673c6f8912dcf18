#pragma once
// Instance parameter files and piece models for the house tool tests.

#include "El/ParamFile/ParamFile.hpp"
#include "common/TempFolder.hpp"
#include "model/ModelFixtures.hpp"
#include "modellib/LODObject.hpp"
#include "modeltools/InstanceParams.hpp"
#include "modeltools/PartInstancing.hpp"
#include "support/files/Pathname.hpp"

#include <string>
#include <vector>

namespace InstanceFixtures
{

using namespace ModelFixtures;

/// One instance of a parameter file: its model and position (orientation: identity, or
/// a quarter turn about y when turned).
struct Instance
{
  std::string model;
  Vector3P position = Vector3P(0, 0, 0);
  bool turned = false;
};

/// The class "XRefInstancies" of the instances, named Inst0, Inst1, ...
inline std::string InstanceClass(const std::vector<Instance> &instances)
{
  std::string names, classes;
  for (size_t i = 0; i < instances.size(); ++i)
  {
    const Instance &inst = instances[i];
    std::string name = "Inst" + std::to_string(i);
    names += (i ? ",\"" : "\"") + name + "\"";
    std::string orientation = inst.turned ? "0,0,1,0,1,0,-1,0,0" : "1,0,0,0,1,0,0,0,1";
    auto number = [](float f) { return std::to_string(f); };
    classes += "class " + name + " { orientation[] = {" + orientation + "}; position[] = {" +
               number(inst.position.X()) + "," + number(inst.position.Y()) + "," + number(inst.position.Z()) +
               "}; model = \"" + inst.model + "\"; materialChange[] = {}; };\r\n";
  }
  return "class XRefInstancies {\r\nnames[] = {" + names + "};\r\n" + classes + "};\r\n";
}

/// A glue quad in the plane x = at, run one way or the other, textured with the glue
/// texture (in capitals when shouting); flagged in piece with its points.
inline int GlueQuad(ObjectData &level, float at, bool reversed, Selection &piece, bool shouting = false)
{
  int p = AddPoints(level, {Vector3P(at, 0, 0), Vector3P(at, 1, 0), Vector3P(at, 1, 1), Vector3P(at, 0, 1)});
  int f = reversed ? AddFace(level, {p + 3, p + 2, p + 1, p}) : AddFace(level, {p, p + 1, p + 2, p + 3});
  std::string texture = GlueTextureName;
  if (shouting)
    for (char &c : texture) c = char(toupper(c));
  level.Face(f).texture = texture.c_str();
  piece.Validate();
  piece.SetFaceSelected(f);
  for (int k = 0; k < 4; ++k) piece.SetPointWeightByte(p + k, 255);
  return f;
}

/// A glue quad at x = at: forward, or reversed.
struct Glue
{
  float at;
  bool reversed;
};

/// Saves a model whose level -1 holds one piece "piece" with the glue quads (and a
/// plain triangle), and a level 1.
inline void SavePieceModel(const TempFolder &folder, const std::string &name, const std::vector<Glue> &glues)
{
  LODObject model(-1.0f);
  ObjectData &level = *model.Level(0);
  Selection piece(&level);
  int p = AddPoints(level, {Vector3P(0, 0, 5), Vector3P(1, 0, 5), Vector3P(0, 1, 5)});
  AddFace(level, {p, p + 1, p + 2});
  piece.Validate();
  piece.SetFaceSelected(0);
  for (const Glue &g : glues) GlueQuad(level, g.at, g.reversed, piece);
  level.SaveNamedSelection("piece", &piece);
  model.AddLevel(ObjectData(), 1.0f);
  ASSERT_EQ(model.Save(Pathname(folder.Path(name).c_str())), 0);
}

/// The parts of a parameter file as "Inst0:piece Inst2:piece | Inst1:piece".
inline std::string PartSummary(const std::string &file)
{
  ParamFile parsed;
  if (parsed.Parse(file.c_str()) != 0) return "parse failed";
  AutoArray<XRefInstanceRecord> instances;
  ReadXRefInstancies(parsed, instances);
  AutoArray<PartRecord> parts;
  ReadPartInstancies(parsed, parts, instances);
  std::string s;
  for (const PartRecord &part : parts)
  {
    if (!s.empty()) s += " | ";
    for (int k = 0; k < part.pieces.Size(); ++k)
    {
      const PartPiece &piece = part.pieces[k];
      s += k ? " " : "";
      s += piece.instance < 0 ? std::string("?") : std::string(instances[piece.instance].name.Data());
      s += ":" + std::string(piece.selection.Data());
    }
  }
  return s;
}

} // namespace InstanceFixtures
