// The ZQANM importer: the skeleton (bones, their order, the rest pose) and the frames.
#include "modeltools/TextScan.hpp"
#include "modeltools/ZqAnm.hpp"
#include "support/base/NumberText.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

// Turns the skeleton animation text into bones and their matrices, mostly one blank-separated word
// at a time. Read puts a word and its id into members that the parsing methods share, and a method
// that succeeds leaves the word after its own part there for the next. LoadSkeleton therefore has
// to succeed before LoadFrame, which is then called once per frame until it returns
// ZqanmNoMoreFrames. Loading sorts the bones parents first, and ComputePose relies on that order
// when it chains the matrices.
enum TokenId
{
  TokJoint = 0,
  TokRoot = 1,
  TokParent = 2,
  TokTranslate = 3,
  TokOrient = 4,
  TokScale = 5,
  TokChannels = 6,
  TokEndBone = 7,
  TokWord = 8,
  TokEnd = 9,
  TokAxisOrder = 10,
  TokFrame = 11,
  TokXStep = 12,
  TokZStep = 13,
};

struct TokenRow
{
  const char *text;
  int id;
};

// Compared exactly, with case.
const TokenRow Tokens[] = {
  {"JOINT:", TokJoint},       {"ROOT:", TokRoot},         {"PARENT:", TokParent},   {"TRANSLATE:", TokTranslate},
  {"ORIENT:", TokOrient},     {"SCALE:", TokScale},       {"CHANNELS:", TokChannels}, {"END", TokEndBone},
  {"XYZ", TokAxisOrder},      {"YZX", TokAxisOrder},      {"ZXY", TokAxisOrder},    {"XZY", TokAxisOrder},
  {"ZYX", TokAxisOrder},      {"YXZ", TokAxisOrder},      {"XY", TokAxisOrder},     {"XZ", TokAxisOrder},
  {"YX", TokAxisOrder},       {"YZ", TokAxisOrder},       {"ZX", TokAxisOrder},     {"ZY", TokAxisOrder},
  {"X", TokAxisOrder},        {"Z", TokAxisOrder},        {"Y", TokAxisOrder},      {"FRAME:", TokFrame},
  {"XSTEP:", TokXStep},       {"ZSTEP:", TokZStep},
};

// The index is the channel number: divided by 3 it picks translate, orient or scale, and the
// remainder picks the axis. Number 4, "ry", is orient about Y.
const char *const ChannelNames[9] = {"tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz"};

bool IsEntry(int id)
{
  return id == TokTranslate || id == TokOrient || id == TokScale || id == TokChannels || id == TokEndBone;
}

// "%f": the longest valid leading number of the text.
bool ScanFloat(const std::string &text, float &value)
{
  char *end = nullptr;
  double v = NumText::Strtod(text.c_str(), &end);
  // Text after the number is ignored, so "12abc" gives 12; without a leading number, value stays
  // as it was.
  if (end == text.c_str()) return false;
  value = float(v);
  return true;
}

int AxisIndex(char letter)
{
  return letter == 'X' ? 0 : letter == 'Y' ? 1 : letter == 'Z' ? 2 : -1;
}

// The values of an order's letters by axis; missing axes keep the default.
Vector3P ByAxis(const char (&order)[3], const float (&values)[3], float missing)
{
  // The order ZX with the values 5 and 7 and a missing value of 0 gives (7, 0, 5).
  float v[3] = {missing, missing, missing};
  for (int i = 0; i < 3; ++i)
    if (AxisIndex(order[i]) >= 0) v[AxisIndex(order[i])] = values[i];
  return Vector3P(v[0], v[1], v[2]);
}

} // namespace

const char *ZqanmErrorText(int code)
{
  switch (code)
  {
  case 0: return "No errors found";
  case -1: return "General read error";
  case -2: return "Excepting JOINT: or ROOT: keyword (maybe missing one bone definition)";
  case -3: return "Excepting bone name";
  case -4: return "Excepting TRANSLATE or ORIENT or SCALE or CHANNELS or END";
  case -5: return "Excepting axis order (eg. 'XYZ' or 'ZYX' etc.)";
  case -6: return "Excepting real number";
  case -7: return "Unknown channel";
  case -8: return "Maximum bones reached. Number of bones in one skeleton is limited to 256 items. ";
  case -9: return "Excepting integer number";
  case -10: return "Referenced bone has not been defined in skeleton";
  case -11: return "Channel definition mismatch (error in skeleton definition)";
  case -12: return "No more frames (import ok)";
  case -13: return "Exception ':'";
  case -14: return "Excepting FRAME or end of file";
  default: return "Unspecified error";
  }
}

// The array has its full size from the start, so the references LoadBone holds stay valid while
// nested calls add bones.
CZQANMImport::CZQANMImport() : _bones(new ZqanmBone[ZqanmMaxBones]) {}

CZQANMImport::~CZQANMImport()
{
  delete[] _bones;
}

// A word up to the next blank (which is read with it) or the end of the text, at most
// ZqanmWordMaxLength characters. False, with the empty word of id 9, when the text has
// no further word; a word that ends the text reads as any other.
bool CZQANMImport::Read(ZqanmInput &in)
{
  TextScanner scan(in.text, in.size);
  scan.SetPosition(in.pos);
  _token.clear();
  if (!scan.SkipBlanks())
  {
    in.pos = scan.Position();
    _tokenId = TokEnd;
    return false;
  }
  while (!scan.AtEnd() && int(_token.size()) < ZqanmWordMaxLength)
  {
    char c = scan.Take();
    if (IsBlankChar(c)) break;
    _token += c;
  }
  in.pos = scan.Position();
  _tokenId = TokWord;
  for (const TokenRow &row : Tokens)
    if (_token == row.text)
    {
      _tokenId = row.id;
      break;
    }
  return true;
}

// Line of the last character read: the line feeds before it, plus 1.
int CZQANMImport::LineOf(const ZqanmInput &in)
{
  int line = 1;
  // The position is past the blank that ended the word, so one character is left out; a word ended
  // by a line feed is still counted on its own line.
  size_t last = in.pos > 0 ? in.pos - 1 : 0;
  for (size_t i = 0; i < last && i < in.size; ++i)
    if (in.text[i] == '\n') ++line;
  return line;
}

int CZQANMImport::LoadSkeleton(ZqanmInput &in, int *line)
{
  _boneCount = 0;
  int result = Read(in) ? ZqanmOk : ZqanmReadError;
  while (result == ZqanmOk && (_tokenId == TokJoint || _tokenId == TokRoot)) result = LoadBone(in, 0);
  if (result == ZqanmOk)
  {
    if (OrderBones())
    {
      // The rest pose also stores the bind rotations that frames build on. Clearing _framePosed
      // makes the first frame compute a pose even when it has no bone records.
      ComputePose(true);
      _framePosed = false;
    }
    else
      result = ZqanmUnknownBone;
  }
  _steps = false;
  while (result == ZqanmOk && (_tokenId == TokXStep || _tokenId == TokZStep))
  {
    bool x = _tokenId == TokXStep;
    if (!Read(in))
    {
      result = ZqanmReadError;
      break;
    }
    double v = double(float(NumText::Strtod(_token.c_str(), nullptr)));
    (x ? _xStep : _zStep) = v;
    // A word has to follow the step's value: LoadFrame expects its first word to be read already,
    // and a text that ends here is a read error.
    if (!Read(in)) result = ZqanmReadError;
    _steps = true;
  }
  if (result != ZqanmOk && line) *line = LineOf(in);
  return result;
}

// One bone from its JOINT: or ROOT: on. A parent named before it is defined is loaded
// first, from the text that follows; every such step adds a bone, so the nesting is
// bounded by ZqanmMaxBones.
int CZQANMImport::LoadBone(ZqanmInput &in, int depth)
{
  if (_boneCount >= ZqanmMaxBones || depth >= ZqanmMaxBones) return ZqanmTooManyBones;
  ZqanmBone &bone = _bones[_boneCount++];
  bone = ZqanmBone();
  if (_tokenId != TokJoint && _tokenId != TokRoot) return ZqanmExpectBone;
  Read(in);
  if (_tokenId != TokWord) return ZqanmExpectBoneName;
  std::string name = _token;
  Read(in);
  std::string parentName;
  bool hasParent = false;
  if (_tokenId == TokParent)
  {
    Read(in);
    if (!IsEntry(_tokenId))
    {
      parentName = _token;
      hasParent = true;
      Read(in);
    }
  }
  while (_tokenId != TokEndBone)
  {
    if (_tokenId == TokTranslate || _tokenId == TokOrient || _tokenId == TokScale)
    {
      char(&order)[3] = _tokenId == TokTranslate ? bone.translateOrder : _tokenId == TokOrient ? bone.orientOrder : bone.scaleOrder;
      float(&values)[3] = _tokenId == TokTranslate ? bone.translate : _tokenId == TokOrient ? bone.orient : bone.scale;
      Read(in);
      if (_tokenId != TokAxisOrder) return ZqanmExpectAxisOrder;
      // Values are kept by the letter's place in the order, not by axis. Clearing first removes
      // the letters of a longer order given earlier for the same entry.
      std::memset(order, 0, sizeof(order));
      int n = _token.size() < 3 ? int(_token.size()) : 3; // the table's orders have 1 to 3
      for (int i = 0; i < n; ++i) order[i] = _token[size_t(i)];
      for (int i = 0; i < n; ++i)
      {
        Read(in);
        if (!ScanFloat(_token, values[i])) return ZqanmExpectReal;
      }
      Read(in);
    }
    else if (_tokenId == TokChannels)
    {
      int count = 0;
      Read(in);
      while (_tokenId == TokWord)
      {
        if (count == 9) return ZqanmExpectEntry;
        int channel = -1;
        for (int c = 0; c < 9; ++c)
          if (_token == ChannelNames[c]) channel = c;
        if (channel < 0) return ZqanmUnknownChannel;
        bone.channels[count++] = channel;
        Read(in);
      }
      if (count < 9) bone.channels[count] = 9;
    }
    else
      return ZqanmExpectEntry;
  }
  // Named before any parent is loaded, so a nested bone can find this one. If A names B and B
  // names A, both lookups succeed and OrderBones rejects the pair, since neither reaches a root.
  bone.name = RString(name.c_str());
  Read(in);
  int self = int(&bone - _bones);
  if (!hasParent) return ZqanmOk;
  // Each round searches the bones by name, the first match winning, and loads one more bone if
  // none fits. When knee names hip before hip is defined, knee has slot 0, hip gets slot 1 and
  // knee's parent becomes 1.
  for (;;)
  {
    for (int i = 0; i < _boneCount; ++i)
      if (parentName == _bones[i].name.Data())
      {
        _bones[self].parent = i;
        return ZqanmOk;
      }
    int result = LoadBone(in, depth + 1);
    if (result != ZqanmOk) return result;
  }
}

// Roots first in file order, then passes over the bones in file order that place every
// bone whose parent is placed, until a pass places nothing. False when a bone is left
// (its parents never reach a root).
bool CZQANMImport::OrderBones()
{
  int n = _boneCount;
  AutoArray<int> order, newIndex;
  newIndex.Resize(n);
  for (int i = 0; i < n; ++i) newIndex[i] = -1;
  for (int i = 0; i < n; ++i)
    if (_bones[i].parent < 0)
    {
      newIndex[i] = order.Size();
      order.Add(i);
    }
  for (bool placed = true; placed;)
  {
    placed = false;
    for (int i = 0; i < n; ++i)
      if (newIndex[i] < 0 && newIndex[_bones[i].parent] >= 0)
      {
        newIndex[i] = order.Size();
        order.Add(i);
        placed = true;
      }
  }
  if (order.Size() != n) return false;
  ZqanmBone *sorted = new ZqanmBone[ZqanmMaxBones];
  for (int k = 0; k < n; ++k)
  {
    sorted[k] = _bones[order[k]];
    // Parents still hold old positions and are translated to the new ones. For knee 0 with parent
    // hip 1, hip moves to 0, knee to 1, and knee's parent becomes 0.
    if (sorted[k].parent >= 0) sorted[k].parent = newIndex[sorted[k].parent];
  }
  delete[] _bones;
  _bones = sorted;
  return true;
}

void CZQANMImport::ComputePose(bool rest)
{
  ++_poseCount;
  const float pi = 3.14159265358979f;
  for (int b = 0; b < _boneCount; ++b)
  {
    ZqanmBone &bone = _bones[b];
    Vector3P s = ByAxis(bone.scaleOrder, bone.scale, 1.0f);
    Matrix4P scale;
    scale.SetScale(s.X(), s.Y(), s.Z());
    Matrix4P rotation;
    rotation.SetIdentity();
    for (int i = 0; i < 3 && bone.orientOrder[i]; ++i)
    {
      float a = bone.orient[i] * pi / 180.0f;
      Matrix4P r, product;
      char letter = bone.orientOrder[i];
      if (letter == 'X')
        r.SetRotationX(a);
      else if (letter == 'Y')
        r.SetRotationY(-a);
      else
        r.SetRotationZ(a);
      // The new rotation multiplies from the left, so the order's first letter acts on a point
      // first: XYZ gives Z * Y * X.
      product.SetMultiply(r, rotation);
      rotation = product;
    }
    Matrix4P orientation;
    // At rest the rotation itself becomes the bind; in a frame, the frame's rotation acts before
    // the bind, so its angles are relative to the rest orientation.
    if (rest)
    {
      bone.bind = rotation;
      orientation = rotation;
    }
    else
      orientation.SetMultiply(bone.bind, rotation);
    Matrix4P translation, to;
    translation.SetTranslation(ByAxis(bone.translateOrder, bone.translate, 0.0f));
    // A point is scaled first, then rotated, then moved.
    to.SetMultiply(translation, orientation);
    bone.local.SetMultiply(to, scale);
  }
  // One forward pass is enough because OrderBones put each parent before its children, so the
  // parent's world matrix already belongs to this pose.
  for (int b = 0; b < _boneCount; ++b)
  {
    ZqanmBone &bone = _bones[b];
    if (bone.parent < 0)
      bone.world = bone.local;
    else
      bone.world.SetMultiply(_bones[bone.parent].world, bone.local);
  }
}

int CZQANMImport::LoadFrame(ZqanmInput &in, int *line)
{
  int result = ZqanmOk;
  // The word tested here was read by LoadSkeleton or by the previous frame. The end of the text is
  // the normal finish, and no line is stored for it.
  if (_tokenId == TokEnd)
    return ZqanmNoMoreFrames;
  if (_tokenId != TokFrame)
    result = ZqanmExpectFrame;
  else
  {
    float number;
    Read(in);
    if (!ScanFloat(_token, number)) result = ZqanmExpectInteger;
  }
  bool moved = false;
  while (result == ZqanmOk)
  {
    Read(in);
    if (_tokenId == TokEndBone) break;
    // At the end of the text the word is empty, so a frame without its END fails here too.
    if (_token.empty() || _token.back() != ':')
    {
      result = ZqanmExpectColon;
      break;
    }
    std::string name = _token.substr(0, _token.size() - 1);
    int b = 0;
    while (b < _boneCount && name != _bones[b].name.Data()) ++b;
    if (b == _boneCount)
    {
      result = ZqanmUnknownBone;
      break;
    }
    ZqanmBone &bone = _bones[b];
    moved = true;
    // Angles this record does not give count as 0, the rest orientation, while translation and
    // scale without a channel keep their last values.
    bone.orient[0] = bone.orient[1] = bone.orient[2] = 0;
    // The values are read by a separate scanner; its position goes back to the input even after an
    // error, because LineOf works from it.
    TextScanner scan(in.text, in.size);
    scan.SetPosition(in.pos);
    for (int c = 0; c < 9 && bone.channels[c] != 9 && result == ZqanmOk; ++c)
    {
      double v;
      if (!scan.Float(v))
      {
        result = ZqanmExpectReal;
        break;
      }
      int channel = bone.channels[c];
      char(&order)[3] = channel < 3 ? bone.translateOrder : channel < 6 ? bone.orientOrder : bone.scaleOrder;
      float(&values)[3] = channel < 3 ? bone.translate : channel < 6 ? bone.orient : bone.scale;
      char letter = "XYZ"[channel % 3];
      // Values are filed by the letter's slot. Channel 4 is orient and letter Y, which is slot 1
      // in the order ZYX; an axis that the bone's order does not contain has no slot and is a
      // mismatch.
      int at = -1;
      for (int i = 0; i < 3; ++i)
        if (order[i] == letter) at = i;
      if (at < 0)
        result = ZqanmChannelMismatch;
      else
        values[at] = float(v);
    }
    in.pos = scan.Position();
  }
  if (result != ZqanmOk)
  {
    if (line) *line = LineOf(in);
    return result;
  }
  // A frame without records has the pose of the frame before it.
  if (moved || !_framePosed) ComputePose(false);
  _framePosed = true;
  Read(in);
  return ZqanmOk;
}

} // namespace KorvaneLib
