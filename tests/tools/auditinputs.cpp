// auditinputs: writes the inputs of the audit of large and hostile input (one folder per
// case, each with its input files and script.zqkvs), so that they are not kept in the
// tree. tests/audit/run-audit.sh runs them through KvScript and checks what they give;
// bench/run-audit.sh measures their time and memory.
//
//   auditinputs FOLDER CASE   writes FOLDER/CASE/ (run without CASE for the list)
//
// The cases are those of the audit: each once asked for gigabytes, ran for minutes or
// for ever, or reported a failure as success.

#include "common/ModelFileBytes.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ModelFileBytes;

namespace
{

std::filesystem::path Folder;

void Write(const std::string &name, const std::string &bytes)
{
  std::ofstream out(Folder / name, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void Script(const std::string &text)
{
  Write("script.zqkvs", text + "\n");
}

std::string Number(double v)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

/// A level block of the points and these tags (EndOfFile added).
Bytes Block(const std::vector<Bytes> &points, const Bytes &faces, int nf, const Bytes &tags)
{
  Bytes b = Q3MMHeader(int32_t(points.size()), 0, nf);
  for (const Bytes &p : points) b.Add(p);
  return b.Add(faces).Raw("TAGG").Add(tags).Add(EndTag());
}

Bytes Model(const Bytes &block, float resolution = 0)
{
  return Container("MLOD", 257, {{block, resolution}});
}

// A text doubled to 2^29 characters, which fits in 1 GiB of address space: the heap's
// readying at the start once held so much of it that the last doubling failed there.
void Doubled()
{
  Script("_s = \"x\"; for \"_i\" from 1 to 29 do {_s = _s + _s}; \"doubled\"");
}

// A text of 2^30 characters joined to itself: past the 32-bit capacity of a text block,
// which once wrapped into a block of one byte. Under a memory limit the doubling stops
// earlier, at the out-of-memory report of the run; without one the join itself is
// refused.
void Join()
{
  Script("_s = \"x\"; for \"_i\" from 1 to 30 do {_s = _s + _s}; _t = _s + _s; \"joined\"");
}

// Top-level contents of a ZqTXT file, a strip of quads each in a content of its own: each
// once took the sharp mode through the whole level again.
void Contents(const char *mode)
{
  const int contents = 1600;
  std::string t = std::string(":header version 1.0 sharp ") + mode + "\n";
  for (int k = 0; k < contents; ++k)
  {
    t += ":points\n";
    for (int side = 0; side < (k == 0 ? 2 : 1); ++side)
      for (int y = 0; y < 2; ++y)
        t += Number(1000.0 * (k + side)) + " " + Number(100.0 * std::sin(k * 0.7)) + " " + Number(1000.0 * y) + "\n";
    // points counted from 1 over the whole level: those of the content before and these
    int a = k == 0 ? 1 : 2 * k + 1, b = a + 1, c = 2 * k + 3, d = 2 * k + 4;
    t += ":face index " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + " " +
         std::to_string(b) + " sg " + std::to_string(1 << (k % 3)) + "\n";
  }
  t += ":end\n";
  Write("contents.txt", t);
  Script("_m = newLODObject; _r = _m importZqTXT \"contents.txt\"; _o = getActiveObject _m; "
         "[_r, countPoints _o, countFaces _o]");
}

// 8,000 triangles on one edge, half running it each way, with smoothing-group masks:
// each face was the neighbour of 4,000 others.
void SharedEdge()
{
  const int faces = 8000;
  std::string t = ":header version 1.0 sharp sg\n:points\n0.0 0.0 0.0\n0.0 0.0 1000.0\n";
  for (int i = 0; i < faces; ++i)
    t += Number(1000.0 * std::cos(i * 0.001)) + " " + Number(1000.0 * std::sin(i * 0.001)) + " " + Number(500.0) + "\n";
  for (int i = 0; i < faces; ++i)
    t += ":face index " + std::string(i % 2 ? "1 2 " : "2 1 ") + std::to_string(i + 3) + " sg " + std::to_string(1 << (i % 5)) +
         "\n";
  t += ":end\n";
  Write("shared-edge.txt", t);
  Script("_m = newLODObject; _r = _m importZqTXT \"shared-edge.txt\"; _o = getActiveObject _m; "
         "[_r, countPoints _o, countFaces _o]");
}

// 4,000 faces without vertices and 10,000 "#UVSet#" tags of 17 bytes each: every tag once
// sized four pairs for every face.
void UVSets()
{
  const int faces = 4000, sets = 10000;
  Bytes f;
  for (int i = 0; i < faces; ++i) f.Add(QFace(0, {}, 0, "", ""));
  Bytes tags;
  for (int i = 0; i < sets; ++i) tags.Add(Tag("#UVSet#", Bytes().I32(i)));
  Write("uvsets.q3m", Model(Block({}, f, faces, tags)).b);
  Script("_m = newLODObject; [_m loadQ3M \"uvsets.q3m\", countFaces (getActiveObject _m)]");
}

// 60,000 "#Animation#" tags of a level without points: each phase was looked up among
// all before it.
void AnimationTags()
{
  const int phases = 60000;
  Bytes tags;
  for (int i = 0; i < phases; ++i) tags.Add(Tag("#Animation#", Bytes().F32(float(i))));
  Write("phases.q3m", Model(Block({}, Bytes(), 0, tags)).b);
  Script("_m = newLODObject; [_m loadQ3M \"phases.q3m\", countAnimations (getActiveObject _m)]");
}

// A level of 1,000 points for the animation imports.
void BaseModel()
{
  std::vector<Bytes> points;
  for (int i = 0; i < 1000; ++i) points.push_back(Point(float(i % 10), float(i / 10 % 10), float(i / 100)));
  Write("base.q3m", Model(Block(points, Bytes(), 0, Bytes())).b);
}

// An RTM file of no bones and 240,000 frames: each frame was looked up among all before.
void Rtm()
{
  const int frames = 240000;
  Bytes r;
  r.Raw("RTM_0101").F32(0.1f).F32(0).F32(0.2f).I32(frames).I32(0);
  for (int i = 0; i < frames; ++i) r.F32(float(i) * 0.01f);
  Write("frames.rtm", r.b);
  BaseModel();
  Script("_m = newLODObject; _m loadQ3M \"base.q3m\"; _o = getActiveObject _m; "
         "[_o importRTM \"frames.rtm\", countAnimations _o]");
}

// A ZQANM skeleton of 256 bones (a root and 255 children) and 55,000 frames without
// records: each frame was looked up among all before it, and each bone's selection
// among every slot, frame after frame.
void Zqanm()
{
  const int frames = 55000;
  std::string t = "ROOT: root\n  TRANSLATE: XYZ 0 0 0\nEND\n";
  for (int b = 1; b < 256; ++b)
    t += "JOINT: b" + std::to_string(b) + " PARENT: root\n  TRANSLATE: XYZ " + std::to_string(b % 7 + 1) + " " +
         std::to_string(b % 5) + " " + std::to_string(b % 3) + "\n  CHANNELS: tx\nEND\n";
  for (int f = 0; f < frames; ++f) t += "FRAME: " + std::to_string(f) + " END\n";
  Write("bones.anm", t);
  Script("_o = getActiveObject newLODObject; [_o ImportZQAnim [\"bones.anm\",1,0], countPoints _o, countAnimations _o]");
}

// 22,000 ZqFXT records of one model: after the 999th, every record tried every number
// against every slot by name.
void Zqfxt()
{
  const int records = 22000;
  std::string t;
  for (int i = 0; i < records; ++i)
    t += "a \\\\data\\tree.p3d " + std::to_string(i) + " 0 0 1 0 0 0 1 0 0 0 1 0 0 0\n";
  Write("trees.fxt", t);
  Script("_m = newLODObject; _o = getActiveObject _m; [_m importZqFXT \"trees.fxt\", count getSelections _o, "
         "countPoints _o]");
}

// An old "NLOD" file whose first level carries 35,000 masses away from the 35,000
// points of the geometry level: spread point by point, 1.2 billion distance sums.
void Masses()
{
  const int n = 35000;
  std::vector<Bytes> first, geometry;
  Bytes masses;
  for (int i = 0; i < n; ++i)
  {
    first.push_back(Point(float(i % 35) + 0.5f, float(i / 35 % 35) + 0.5f, float(i / 1225) + 0.5f));
    geometry.push_back(Point(float(i % 35), float(i / 35 % 35), float(i / 1225)));
    masses.F32(1.0f);
  }
  Bytes a = Block(first, Bytes(), 0, Tag("#Mass#", masses)), g = Block(geometry, Bytes(), 0, Bytes());
  Write("masses.q3m", Container("NLOD", 0, {{a, 1}, {g, 1e13f}}).b);
  Script("_m = newLODObject; _r = _m loadQ3M \"masses.q3m\"; _g = (getObjects _m) select 1; "
         "[_r, countPoints _g, (_g getPointMass 0) > 0]");
}

// A flat bone of 1,000 points (a panel) in two phases: the reference-point search tried
// every ordered four of its points.
void FlatBone()
{
  const int n = 1000;
  std::vector<Bytes> points;
  Bytes phase0 = Bytes().F32(0), phase1 = Bytes().F32(1);
  std::vector<int> weights;
  for (int i = 0; i < n; ++i)
  {
    float x = float(i % 40), y = float(i / 40);
    points.push_back(Point(x, y, 0));
    phase0.F32(x).F32(y).F32(0);
    phase1.F32(x + 1).F32(y).F32(0);
    weights.push_back(255);
  }
  Bytes tags = Tag("panel", SelectionBody(weights, {})).Add(Tag("#Animation#", phase0)).Add(Tag("#Animation#", phase1));
  Write("panel.q3m", Model(Block(points, Bytes(), 0, tags)).b);
  Script("_m = newLODObject; _m loadQ3M \"panel.q3m\"; _o = getActiveObject _m; "
         "[_o exportRTM \"panel.rtm\", countAnimations _o]");
}

// 1,001 proxies of one model path: numbers run to 999, and the last two found no name;
// createProxy once gave success all the same.
void ProxyNumbers()
{
  Script("_o = getActiveObject newLODObject; _r = []; "
         "for \"_i\" from 1 to 1001 do {_r = _r + [isNil {_o createProxy [\"tree\",[_i,0,0]]}]}; "
         "[count getSelections _o, _r select 997, _r select 998, _r select 999, _r select 1000]");
}

// 2,000 proxies of models that are not there (each its own group): their groups need
// more named selections than a level has left; createProxyGroups once returned the
// number of groups and stored 48.
void ProxyGroups()
{
  Script("_o = getActiveObject newLODObject; "
         "for \"_i\" from 1 to 2000 do {_o createProxy [\"m\" + str _i, [_i * 10,0,0]]}; "
         "_s = newSelection _o; selectAll _s; _o save (_s as \"_current\"); "
         "[_o createProxyGroups [\"grp\",3,5], count getSelections _o]");
}

// A save of a model of 320 KB under a file-size limit of 64 KB (the runner sets it):
// the program once ended on SIGXFSZ with the temporary beside the old file.
void SizeLimit()
{
  BaseModel();
  Write("big.q3m", "old content");
  Script("_m = newLODObject; _o = getActiveObject _m; for \"_i\" from 1 to 20000 do {_o addPoint [_i,0,0]}; "
         "save (_m as \"big.q3m\")");
}

// A model loaded from a file saved under an absolute POSIX path (given as the script's
// argument): the path was once joined to the model's folder.
void AbsolutePath()
{
  BaseModel();
  Script("_m = newLODObject; _m loadQ3M \"base.q3m\"; [save (_m as this)]");
}

// 100,000 blocks written inside each other ("call {call {... }}", 700 KB): each block
// once kept a table of its whole text, the texts of the blocks inside it included, so
// that the 400 blocks run before the depth error took gigabytes and a minute.
void NestedBlocks()
{
  const int depth = 100000;
  std::string t;
  for (int i = 0; i < depth; ++i) t += "call {";
  Script(t + std::string(depth, '}'));
}

// A level of 60 sections whose textures and materials are made in an order of their own
// (texture 7 i mod 60, material i mod 5 for face i): the listing of the sections must come
// out the same in every process, whatever the key of the name tables.
void Sections()
{
  Script("_o = getActiveObject newLODObject; {_o addPoint _x} forEach [[0,0,0],[1,0,0],[0,1,0]]; "
         "for \"_i\" from 0 to 59 do {_f = (_o face (addFace _o)) setVertices [0,1,2]; "
         "_f setTexture (\"t\" + str ((_i * 7) mod 60) + \".paa\"); _f setMaterial (\"m\" + str (_i mod 5) + "
         "\".rvmat\")}; _o callRuntime \"getsections\"");
}

// Closings that take a few seconds and that a budget once refused: a star of 2,925
// triangles meeting only at point 0, their other points at random angles and distances
// (a fixed sequence), the second of each a little higher and turned by up to 5 degrees,
// so that the closing also joins neighbours; and 58 copies of one triangle.
void ClosingStar()
{
  Script("_o = getActiveObject newLODObject; _o addPoint [0,0,0]; _x = 1; _c = {_x = (75 * _x + 74) mod 65537; "
         "_x / 65537}; for \"_i\" from 0 to 2924 do {_t = 360 * call _c; _d = 5 * call _c; _r = 100 + 900 * call _c; "
         "_q = 100 + 900 * call _c; _o addPoint [_r * cos _t, _r * sin _t, 0]; _o addPoint [_q * cos (_t + _d), "
         "_q * sin (_t + _d), 300 * call _c]; (_o face (addFace _o)) setVertices [0, 2 * _i + 1, 2 * _i + 2]}; "
         "_o callRuntime \"closetopo\"; [countFaces _o, count getSelectedPoints (_o loadSelection \"_current\")]");
}

void ClosingCopies()
{
  Script("_o = getActiveObject newLODObject; {_o addPoint _x} forEach [[0,0,0],[1000,0,0],[500,1000,0]]; "
         "for \"_i\" from 1 to 58 do {(_o face (addFace _o)) setVertices [0,1,2]}; _o callRuntime \"closetopo\"; "
         "[countFaces _o, count getSelectedFaces (_o loadSelection \"_current\")]");
}

// "1;" repeated to bytes characters.
void Ones(int bytes)
{
  std::string t;
  t.reserve(size_t(bytes));
  while (int(t.size()) < bytes) t += "1;";
  Write("script.zqkvs", t);
}

// "1;" on each of count lines.
void OnesOnLines(int count)
{
  std::string t;
  t.reserve(size_t(count) * 3);
  for (int i = 0; i < count; ++i) t += "1;\n";
  Write("script.zqkvs", t);
}

// A script that includes 13 MB of short statements at its line 3: the preprocessor's
// output doubles as it reads them, which memory may not allow.
void LoadMemory()
{
  Script("// a script with a large include\n_x = 0;\n#include \"big.h\"\n_x");
  std::string big;
  for (int i = 0; i < 1000000; ++i) big += "_x = _x + 1;\n";
  Write("big.h", big);
}

// 32,000 copies of one triangle in a text model, every second turned over, saved: each
// copy lies across every copy turned the other way, so a face graph with a node for every
// face once listed 512 million neighbours.
void FaceCopies()
{
  Script("_q3m = newLODObject;\n_q3m importZqTXT \"copies.txt\";\nsave (_q3m as \"copies.q3m\");\n"
         "_back = newLODObject;\n_back loadQ3M \"copies.q3m\";\n_level = getActiveObject _back;\n"
         "echo str [countFaces _level, countPoints _level];");
  std::string text = ":header\nversion 1.0\nsharp edges\n\n:lod 0.0\n:object\n:points\n"
                     "0.0 0.0 0.0\n1000.0 0.0 0.0\n0.0 0.0 1000.0\n\n";
  for (int k = 0; k < 32000; ++k) text += k % 2 ? ":face\nindex 1 3 2\n" : ":face\nindex 1 2 3\n";
  Write("copies.txt", text + ":edges\n\n:end\n");
}

// A ZqTXT model of n faces on the edge of points 1 and 2: copies of one triangle, a hinge
// of triangles whose third points lie on a circle around the edge, or quads folded over
// it (1, 2, 1, x); the triangles every second turned over when asked, the edge sharp when
// asked.
std::string OnOneEdge(const std::string &shape, int n, bool turned, bool sharp)
{
  std::string text = ":header\nversion 1.0\nsharp edges\n\n:lod 0.0\n:object\n:points\n0.0 0.0 0.0\n1000.0 0.0 0.0\n";
  const int thirds = shape == "copies" ? 1 : n;
  for (int k = 0; k < thirds; ++k)
  {
    const double angle = 2 * std::acos(-1.0) * k / thirds;
    text += "500.0 " + Number(1000 * std::cos(angle)) + " " + Number(1000 * std::sin(angle)) + "\n";
  }
  text += "\n";
  for (int k = 0; k < n; ++k)
  {
    const std::string x = std::to_string(shape == "copies" ? 3 : 3 + k);
    if (shape == "folded") text += ":face\nindex 1 2 1 " + x + "\n";
    else if (turned && k % 2) text += ":face\nindex 2 1 " + x + "\n";
    else text += ":face\nindex 1 2 " + x + "\n";
  }
  return text + (sharp ? ":edges\n0 1\n\n:end\n" : ":edges\n\n:end\n");
}

// The smoothing groups of a ZqTXT model written with them: 64,000 copies of a triangle,
// every second turned over, or 16,000 quads folded over one edge, the edge sharp: each
// face a group of its own, which once looked at every face for each (90 s and 6 s of CPU).
void GroupsOnOneEdge(const std::string &shape, int n)
{
  Script("_m = newLODObject;\n_m importZqTXT \"in.txt\";\n_w = _m exportZqTXT_SG \"out.txt\";\n"
         "echo str [_w, countFaces getActiveObject _m];");
  Write("in.txt", OnOneEdge(shape, n, true, true));
}

// The smoothing groups of a crowd written with them: 32,000 triangles and quads over six
// points (a fixed sequence, each face of distinct points), four of the fifteen pairs of
// points sharp. A face joins every group that reaches it, and each face on a sharp pair
// seeds a group of its own, so growing each group face by face took the faces of all
// groups together (25.6 s of CPU).
void GroupsOnCrowd()
{
  Script("_m = newLODObject;\n_m importZqTXT \"in.txt\";\n_w = _m exportZqTXT_SG \"out.txt\";\n"
         "echo str [_w, countFaces getActiveObject _m];");
  std::string text = ":header\nversion 1.0\nsharp edges\n\n:lod 0.0\n:object\n:points\n"
                     "0.0 0.0 0.0\n1.0 0.0 0.0\n0.0 1.0 0.0\n0.0 0.0 1.0\n1.0 1.0 0.3\n0.4 1.0 1.0\n\n";
  uint64_t state = 1027;
  auto next = [&state](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return int((state >> 33) % uint64_t(n));
  };
  for (int k = 0; k < 32000; ++k)
  {
    int face[4];
    const int n = next(2) ? 4 : 3;
    for (int i = 0; i < n; ++i)
    {
      bool again = true;
      while (again)
      {
        face[i] = next(6);
        again = false;
        for (int j = 0; j < i; ++j) again = again || face[j] == face[i];
      }
    }
    text += ":face\nindex";
    for (int i = 0; i < n; ++i) text += " " + std::to_string(face[i] + 1);
    text += "\n";
  }
  Write("in.txt", text + ":edges\n0 1\n0 5\n1 4\n3 4\n\n:end\n");
}

// squarizesel on 32,000 copies of one triangle, or on a hinge of 32,000 triangles every
// second turned over: each triangle once tried every lower one (163 s and 42 s of CPU).
void SquarizeOnOneEdge(const std::string &shape, bool turned)
{
  Script("_m = newLODObject;\n_m importZqTXT \"in.txt\";\n_o = getActiveObject _m;\n"
         "_o save ((selectAll newSelection _o) as \"_current\");\n_o callRuntime \"squarizesel\";\n"
         "echo str [countFaces _o, countPoints _o];");
  Write("in.txt", OnOneEdge(shape, 32000, turned, false));
}

// A text model in a sharp-edge mode: the points (x y z) and faces (points numbered from 1).
std::string TextModel(const std::string &mode, const std::vector<std::string> &points,
                      const std::vector<std::vector<int>> &faces)
{
  std::string text = ":header\nversion 1.0\nsharp " + mode + "\n\n:lod 0.0\n:object\n:points\n";
  for (const std::string &p : points) text += p + "\n";
  text += "\n";
  for (const std::vector<int> &f : faces)
  {
    text += ":face\nindex";
    for (int p : f) text += " " + std::to_string(p);
    text += "\n";
  }
  return text + ":edges\n\n:end\n";
}

// Points 1 and 2 of a hinge, its edge, and a point of each face around it.
std::vector<std::string> HingePoints(int faces)
{
  std::vector<std::string> points{"0.0 0.0 0.0", "1000.0 0.0 0.0"};
  for (int k = 0; k < faces; ++k)
    points.push_back("500.0 " + Number(1000 * std::cos(k * 2.399963)) + " " + Number(1000 * std::sin(k * 2.399963)));
  return points;
}

// faces triangles on one edge, every second turned over, each with a point of its own (a
// hinge): each lies across every one turned the other way, so a face graph that lists
// the neighbours of every face held faces^2/2 of them; with quad, one more face (q, a, q,
// x) of points of its own, which repeats a point.
std::string Hinge(const std::string &mode, int faces, bool quad)
{
  std::vector<std::string> points = HingePoints(faces);
  std::vector<std::vector<int>> list;
  for (int k = 0; k < faces; ++k) list.push_back(k % 2 ? std::vector<int>{1, 3 + k, 2} : std::vector<int>{1, 2, 3 + k});
  if (quad)
  {
    const int n = int(points.size());
    points.insert(points.end(), {"5000.0 0.0 0.0", "5000.0 1000.0 0.0", "6000.0 0.0 0.0"});
    list.push_back({n + 1, n + 2, n + 1, n + 3});
  }
  return TextModel(mode, points, list);
}

// faces quads (q, a, q, x), each with a point a of its own: each runs q -> x and x -> q,
// so each lies across every other on both edges.
std::string FoldedQuads(const std::string &mode, int faces)
{
  std::vector<std::vector<int>> list;
  for (int k = 0; k < faces; ++k) list.push_back({1, 3 + k, 1, 2});
  return TextModel(mode, HingePoints(faces), list);
}

// A command on the active level of a text model (all its faces selected), then the
// level's faces and points and whether the edge of points 0 and 1 is sharp.
void TextModelCommand(const std::string &text, const std::string &command)
{
  Write("model.txt", text);
  Script("_m = newLODObject;\n_m importZqTXT \"model.txt\";\n_o = getActiveObject _m;\n_s = newSelection _o;\n"
         "selectAll _s;\n_o save (_s as \"_current\");\n" +
         command + ";\necho str [countFaces _o, countPoints _o, _o testSharpEdges [0, 1]];");
}

// 32,000 triangles on one edge, saved and read back: the normals' rebuild went round
// 512 million neighbours.
void HingeSaved()
{
  Write("model.txt", Hinge("edges", 32000, false));
  Script("_q3m = newLODObject;\n_q3m importZqTXT \"model.txt\";\nsave (_q3m as \"hinge.q3m\");\n"
         "_back = newLODObject;\n_back loadQ3M \"hinge.q3m\";\n_level = getActiveObject _back;\n"
         "echo str [countFaces _level, countPoints _level];");
}

// 32,000 copies of one triangle, cleanDoublePoly: each is a region of its own, and every
// two are a pair (512 million of them).
void CopiesCleaned()
{
  std::vector<std::vector<int>> list(32000, std::vector<int>{1, 2, 3});
  TextModelCommand(TextModel("edges", {"0.0 0.0 0.0", "1000.0 0.0 0.0", "0.0 0.0 1000.0"}, list), "cleanDoublePoly _o");
}

// 20 files each including the next one twice, the script the first: 2^20 reads of the
// leaf from 700 bytes of files, once 50 s and 560 MB. The leaf is empty, 1 MB of comment
// or 100,000 line ends inside a skipped #ifdef, which once cost the same again for every
// read of it.
void IncludeTree(const std::string &leaf)
{
  const int levels = 20;
  auto name = [](int i) { return "t" + std::to_string(i) + ".h"; };
  for (int i = 0; i < levels; ++i)
  {
    std::string include = "#include \"" + name(i + 1) + "\"\n";
    if (i == 0)
      Script("_x = 1;\n" + include + include + "_x");
    else
      Write(name(i), include + include);
  }
  Write(name(levels), leaf);
}

// An array of two items that are both the array of the step before, 40 steps deep (41
// arrays, 2^40 paths to the innermost), stored by set and copied by unary +: the test
// for an array that holds itself once walked every path (hours), the copy copied the
// innermost array once for every path (tens of GB).
void SharedArrays()
{
  Script("_a = []; for \"_i\" from 1 to 40 do {_a = [_a, _a]}; _b = []; _b set [0, _a]; _c = +_a; count _c");
}

// A flat array of 16,777,216 items stored by set 1,001 times: its items were walked each
// time (71 s).
void FlatSets()
{
  Script("_big = []; _big resize 16777216; _c = []; for \"_i\" from 0 to 1000 do {_c set [_i, _big]}; "
         "str count _c");
}

// 100,000 numbers minus 100,000 others, half of them in both: each item of the left was
// compared with every item of the right (70 s).
void Subtraction()
{
  Script("_l = []; _r = []; for \"_i\" from 0 to 99999 do {_l set [_i, _i]; _r set [_i, 2 * _i]}; "
         "str count (_l - _r)");
}

// 40,000 numbers minus 40,000 "if" values: each number was compared with every value of
// the other type (11.6 s).
void SubtractionOfIfs()
{
  Script("_l = []; _r = []; for \"_i\" from 0 to 39999 do {_l set [_i, _i]; _r set [_i, if (_i % 2 == 0)]}; "
         "str count (_l - _r)");
}

// The text of an array that holds the one before it twice, levels deep: every shared
// array was written again wherever it appears (28 levels: past 300 s and 1.6 GB).
void SharedText(int levels)
{
  Script("_a = []; for \"_i\" from 1 to " + std::to_string(levels) + " do {_a = [_a, _a]}; count str _a");
}

// sortBy with a comparison that always answers 1 on 16,384 items: the quicksort went
// quadratic (over 60 s); and {_x < _y}, which is no ascending order, on as many.
void SortConstant()
{
  Script("_a = []; for \"_i\" from 0 to 16383 do {_a set [_i, (_i * 7919) % 16384]}; _n = 0; "
         "_b = _a sortBy {_n = _n + 1; 1}; [_n, _b select 0, _b select 16383]");
}
void SortSlip()
{
  Script("_a = []; for \"_i\" from 0 to 16383 do {_a set [_i, (_i * 7919) % 16384]}; _b = _a sortBy {_x < _y}; "
         "_down = true; for \"_i\" from 1 to 16383 do {if ((_b select _i) > (_b select (_i - 1))) then {_down = "
         "false}}; [_down, _b select 0, _b select 16383]");
}

// determinant and solveEquation of a dense matrix of 24 rows (the right side its row
// sums, so every unknown is 1), and determinant of one of 60: the cofactor expansion
// took minutes at 20 rows and more than the memory at 24. The matrices are L * U with
// whole numbers, their determinants the products of U's diagonal.
void DenseDeterminant()
{
  Script("_lu = {_n = _this; _m = []; for \"_i\" from 0 to _n - 1 do {_r = []; for \"_j\" from 0 to _n - 1 do "
         "{_s = 0; for \"_k\" from 0 to (_i min _j) do {"
         "_l = if (_k == _i) then {1} else {((_i * 7 + _k * 3) % 5) - 2}; "
         "_u = if (_k == _j) then {[1, -1, 2] select (_k % 3)} else {((_k * 5 + _j * 11) % 5) - 2}; "
         "_s = _s + _l * _u}; "
         "_r set [_j, _s]}; _m set [_i, _r]}; _m}; _m = 24 call _lu; _b = []; "
         "{_s = 0; {_s = _s + _x} forEach _x; _b set [count _b, _s]} forEach _m; "
         "_e = _m solveEquation _b; _worst = 0; {_worst = _worst max abs (_x - 1)} forEach _e; "
         "[determinant _m, count _e, _worst < 1e-5, determinant (60 call _lu)]");
}

// Two arrays joined past 16,777,216 items: once made, with a count that a number no
// longer held exactly.
void JoinedPastLimit()
{
  Script("_a = []; _a resize 16777216; _b = _a + [7]; count _b");
}

// Searches of repetitive texts of 524,288 characters: half of "abab..." and an x in
// "abab..." (find; findi, with the cases mixed), and 262,144 a's and a b in a stream of
// 524,288 a's (skipUntil). Each place of the text was compared with up to the whole
// pattern: 25 s, 23 s, and 50 s for half as many characters.
void FindRepeats(bool noCase)
{
  Script(std::string("_t = \"ab\"; _u = \"") + (noCase ? "Ab" : "ab") +
         "\"; for \"_i\" from 1 to 18 do {_t = _t + _t; _u = _u + _u}; "
         "_p = (_u @ [0, 262144]) + \"x\"; _q = _u @ [1, 262145]; " +
         (noCase ? "str [count _t, isNil {_t findi _p}, _t findi _q]" : "str [count _t, isNil {_t find _p}, _t find _q]"));
}

void SkipUntilRepeats()
{
  Script("_t = \"a\"; for \"_i\" from 1 to 19 do {_t = _t + _t}; _p = (_t @ [0, 262144]) + \"b\"; "
         "_s = openMemoryStream _t; _s skipUntil _p; _r = [count _t, eof _s, _s get 1]; "
         "_s = openMemoryStream (_t + \"b\"); _s skipUntil _p; str (_r + [count getLine _s])");
}

// An include of 256 MB of line ends: the blanks of its every line were counted before the
// preprocessor read a byte, one int a line (36 s, 2.1 GB).
void IncludeLineEnds()
{
  Script("1;\n#include \"lines.h\"\n2");
  std::ofstream out(Folder / "lines.h", std::ios::binary);
  const std::string block(1 << 20, '\n');
  for (int i = 0; i < 256; ++i) out.write(block.data(), std::streamsize(block.size()));
}

// A wavy terrain of 566 x 566 quads (320,356 faces, 321,489 points a metre apart, its
// heights on two waves, as modelgrid's "wavy"), as a model file, so that what a run takes
// beyond the level's own is the command's: welded at half a metre, no two of its points
// weld, and the cells of the welding once took more memory than the level beside it.
void Terrain(bool weld)
{
  const int side = 566;
  std::vector<Bytes> points;
  points.reserve(size_t(side + 1) * (side + 1));
  for (int j = 0; j <= side; ++j)
    for (int i = 0; i <= side; ++i)
      points.push_back(Point(float(i), float(0.3 * std::sin(i * 0.7) + 0.2 * std::cos(j * 0.45)), float(j)));
  Bytes faces;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
    {
      const int p = j * (side + 1) + i;
      faces.Add(QFace(4, {{p, 0}, {p + 1, 0}, {p + side + 2, 0}, {p + side + 1, 0}}, 0, "", ""));
    }
  Write("terrain.q3m", Model(Block(points, faces, side * side, Bytes())).b);
  Script(std::string("_m = newLODObject; _m loadQ3M \"terrain.q3m\"; _o = getActiveObject _m; _s = newSelection _o; "
                     "selectAll _s; ") +
         (weld ? "_s mergePoints 0.5; " : "") + "[countPoints _o, countFaces _o]");
}

// 20,000 triangles over 60,000 points in a 10 cm cube (a fixed sequence), welded at
// 1,000 m: a cube alone has the distance cut to 1.5 times its diagonal, so that the cells
// refine around its points. With far, one triangle in ten has a coordinate of one point
// moved out to 10^far to 10^(far + 3) m, either way: the distance stays, and the cube's
// points crowd one cell of 15 m at the finest. far 27 puts them where single precision
// holds the cell numbers 2^40 and more apart (their cells were once clamped into the end
// cells of the int range), far 3 at ordinary distances.
void WeldCube(int far)
{
  const int faces = 20000;
  uint64_t state = 88172645463325252ull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(uint64_t(1) << 53);
  };
  std::vector<Bytes> points;
  Bytes f;
  for (int k = 0; k < faces; ++k)
  {
    for (int c = 0; c < 3; ++c)
    {
      float p[3] = {float(0.1 * next()), float(0.1 * next()), float(0.1 * next())};
      if (far && k % 10 == 0 && c == 0)
        p[int(3 * next()) % 3] = float((next() < 0.5 ? -1 : 1) * std::pow(10.0, far + 3 * next()));
      points.push_back(Point(p[0], p[1], p[2]));
    }
    f.Add(QFace(3, {{3 * k, 0}, {3 * k + 1, 0}, {3 * k + 2, 0}}, 0, "", ""));
  }
  Write("cube.q3m", Model(Block(points, f, faces, Bytes())).b);
  Script("_m = newLODObject; _m loadQ3M \"cube.q3m\"; _o = getActiveObject _m; _s = newSelection _o; selectAll _s; "
         "_s mergePoints 1000; [countPoints _o, countFaces _o]");
}

// 40,000 triangles over 120,000 points of their own (a fixed sequence), welded at 10^exponent
// m. With spread, every coordinate is huge, +-10^20 to 10^35 m spread evenly over the
// exponents, so that a third of the points crowd the eight cells around the origin at
// 10^30, and at 10^33 they weld into 4,457 (the farthest stay apart); without, the
// triangles of a wavy grid of 200 x 100 quads of a metre, split in two, each with points
// of their own: an ordinary level of as many points, which at 10^3 m welds into one.
void WeldSpread(bool spread, int exponent)
{
  const int faces = 40000;
  uint64_t state = 88172645463325252ull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(uint64_t(1) << 53);
  };
  auto huge = [&] { return float((next() < 0.5 ? -1 : 1) * std::pow(10.0, 20 + 15 * next())); };
  auto grid = [](int i, int j) {
    return Point(float(i), float(0.3 * std::sin(i * 0.7) + 0.2 * std::cos(j * 0.45)), float(j));
  };
  std::vector<Bytes> points;
  Bytes f;
  for (int k = 0; k < faces; ++k)
  {
    const int i = (k / 2) % 200, j = (k / 2) / 200;
    for (int c = 0; c < 3; ++c)
    {
      if (spread) points.push_back(Point(huge(), huge(), huge()));
      else if (k % 2 == 0) points.push_back(c == 0 ? grid(i, j) : c == 1 ? grid(i + 1, j) : grid(i + 1, j + 1));
      else points.push_back(c == 0 ? grid(i, j) : c == 1 ? grid(i + 1, j + 1) : grid(i, j + 1));
    }
    f.Add(QFace(3, {{3 * k, 0}, {3 * k + 1, 0}, {3 * k + 2, 0}}, 0, "", ""));
  }
  Write("spread.q3m", Model(Block(points, f, faces, Bytes())).b);
  Script("_m = newLODObject; _m loadQ3M \"spread.q3m\"; _o = getActiveObject _m; _s = newSelection _o; "
         "selectAll _s; _s mergePoints 1e" + std::to_string(exponent) + "; [countPoints _o, countFaces _o]");
}

const std::map<std::string, std::function<void()>> Cases = {
  {"join", Join},
  {"join-unlimited", Join}, // run without a memory limit (the bench)
  {"doubled", Doubled},
  {"contents-angle", [] { Contents("angle 0.5"); }},
  {"contents-sg", [] { Contents("sg"); }},
  {"contents-normals", [] { Contents("normals"); }},
  {"shared-edge", SharedEdge},
  {"uvsets", UVSets},
  {"animation-tags", AnimationTags},
  {"rtm", Rtm},
  {"zqanm", Zqanm},
  {"zqfxt", Zqfxt},
  {"masses", Masses},
  {"flat-bone", FlatBone},
  {"proxy-numbers", ProxyNumbers},
  {"proxy-groups", ProxyGroups},
  {"size-limit", SizeLimit},
  {"absolute-path", AbsolutePath},
  {"nested-blocks", NestedBlocks},
  {"face-copies", FaceCopies},
  // the sharp edges of smoothing groups (masks 0: every pair of neighbours gives one)
  {"hinge-import", [] { TextModelCommand(Hinge("sg", 16000, true), "_o"); }},
  {"folded-import", [] { TextModelCommand(FoldedQuads("sg", 16000), "_o"); }},
  {"hinge-saved", HingeSaved},
  {"hinge-shadow", [] { TextModelCommand(Hinge("edges", 4000, false), "_o shadowLod true"); }},
  {"hinge-autosharp", [] { TextModelCommand(Hinge("edges", 4000, false), "_o callRuntime \"autosharp 30\""); }},
  {"hinge-closetopo", [] { TextModelCommand(Hinge("edges", 4000, false), "_o callRuntime \"closetopo\""); }},
  {"folded-shadow", [] { TextModelCommand(FoldedQuads("edges", 4000), "_o shadowLod true"); }},
  {"folded-autosharp", [] { TextModelCommand(FoldedQuads("edges", 4000), "_o callRuntime \"autosharp 30\""); }},
  {"folded-closetopo", [] { TextModelCommand(FoldedQuads("edges", 4000), "_o callRuntime \"closetopo\""); }},
  {"copies-cleaned", CopiesCleaned},
  // quads folded over one edge cleaned of double polygons: each grows a region of
  // RegionMaxFaces over the others (4,000; bench only: 64,000, 2.9 MB of text, whose
  // regions' faces once took 295 MB)
  {"folded-cleaned", [] { TextModelCommand(FoldedQuads("edges", 4000), "cleanDoublePoly _o"); }},
  {"folded-cleaned-64000", [] { TextModelCommand(FoldedQuads("edges", 64000), "cleanDoublePoly _o"); }},
  // (bench only) hinges closed: at 6,500 the queue's groups weigh some 40 million corners
  // and keep their best ones (the heaps of all once took 566 MB), at 8,000 it finds them
  // too many before it weighs one
  {"hinge-closetopo-6500", [] { TextModelCommand(Hinge("edges", 6500, false), "_o callRuntime \"closetopo\""); }},
  {"hinge-closetopo-8000", [] { TextModelCommand(Hinge("edges", 8000, false), "_o callRuntime \"closetopo\""); }},
  // "1;" repeated: 4 MB whose parsed form does not fit in 100 MB, and the largest
  // script, 16 MB, in the 2 GB address space of a 32-bit program
  {"run-memory", [] { Ones(4 << 20); }},
  {"big-script", [] { Ones(16 << 20); }},
  {"load-memory", LoadMemory},
  {"sections", Sections},
  {"closing-star", ClosingStar},
  {"closing-copies", ClosingCopies},
  {"group-copies", [] { GroupsOnOneEdge("copies", 64000); }},
  {"group-folds", [] { GroupsOnOneEdge("folded", 16000); }},
  {"group-crowd", GroupsOnCrowd},
  {"squarize-copies", [] { SquarizeOnOneEdge("copies", false); }},
  {"squarize-hinge", [] { SquarizeOnOneEdge("hinge", true); }},
  {"include-tree", [] { IncludeTree(""); }},
  {"include-comment", [] { IncludeTree("/*" + std::string(1 << 20, '-') + "*/\n"); }},
  {"include-skipped", [] { IncludeTree("#ifdef NOTHING\n" + std::string(100000, '\n') + "#endif\n"); }},
  // 5,000,000 lines, read whole before memory runs out in what the load does after them
  {"load-end", [] { OnesOnLines(5000000); }},
  {"shared-arrays", SharedArrays},
  {"flat-sets", FlatSets},
  {"subtraction", Subtraction},
  {"joined-past-limit", JoinedPastLimit},
  {"subtraction-ifs", SubtractionOfIfs},
  {"shared-text", [] { SharedText(29); }},
  // (bench only) 28 levels: 1,342,177,277 characters, inside the limit of a text
  {"shared-text-28", [] { SharedText(28); }},
  {"sort-constant", SortConstant},
  {"sort-slip", SortSlip},
  {"dense-determinant", DenseDeterminant},
  {"include-line-ends", IncludeLineEnds},
  {"find-repeats", [] { FindRepeats(false); }},
  {"findi-repeats", [] { FindRepeats(true); }},
  {"skipuntil-repeats", SkipUntilRepeats},
  // (bench only) the terrain welded at half a metre, and loaded alone
  {"weld-terrain", [] { Terrain(true); }},
  {"terrain", [] { Terrain(false); }},
  // (bench only) the cube welded alone, beside huge coordinates and beside far ones
  {"weld-cube", [] { WeldCube(0); }},
  {"weld-huge", [] { WeldCube(27); }},
  {"weld-far", [] { WeldCube(3); }},
  // (bench only) 120,000 points of huge coordinates welded at 1e30 and 1e33 m, and an
  // ordinary level of as many welded into one
  {"weld-spread-30", [] { WeldSpread(true, 30); }},
  {"weld-spread-33", [] { WeldSpread(true, 33); }},
  {"weld-grid", [] { WeldSpread(false, 3); }},
};

} // namespace

int main(int argc, char **argv)
{
  if (argc < 3)
  {
    for (const auto &c : Cases) std::printf("%s\n", c.first.c_str());
    return argc == 2 ? 0 : 2;
  }
  auto found = Cases.find(argv[2]);
  if (found == Cases.end())
  {
    std::fprintf(stderr, "auditinputs: no case %s\n", argv[2]);
    return 2;
  }
  Folder = std::filesystem::path(argv[1]) / argv[2];
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  found->second();
  return 0;
}
