// The ZqTXT reader: the grammar over the lexer's tokens, one token of lookahead, the
// first error ends the reading.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Checks.hpp"
#include "modellib/tools/Topology.hpp"
#include "modeltools/SpecialLods.hpp"
#include "modeltools/TextScan.hpp"
#include "modeltools/ZqTXT.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace KorvaneLib
{

void CZqTXTImport::Import(const char *fileName, LODObject &model)
{
  _indexBase = 1;
  _fileText = TextFileBuffer();
  StartText(nullptr, 0);
  if (!ReadTextFile(fileName, _fileText))
  {
    SetError(ErrFileOpen);
    return;
  }
  ImportText(_fileText.Data(), _fileText.size, model);
}

void CZqTXTImport::ImportText(const char *text, size_t size, LODObject &model)
{
  _indexBase = 1;
  _written.clear();
  StartText(text, size);
  ProgressBar<int> bar(size > size_t(INT_MAX) ? INT_MAX : int(size));
  _progress = &bar;
  NextToken();
  if (!IsWord(KwHeader)) SetError(ErrNoHeader);
  NextToken();
  ReadHeader();
  ReadBody(model);
  if (!Failed())
  {
    if (IsWord(KwEnd))
    {
      int empty = EmptyLevelBefore(model);
      if (empty >= 0) model.DeleteLevel(empty);
    }
    else
      SetError(_kind == TokEof ? ErrUnexpectedEof : ErrUnexpectedToken);
  }
  _progress = nullptr;
}

void CZqTXTImport::GetErrorText(char *buffer, size_t size) const
{
  int line, character;
  ErrorPosition(line, character);
  if (size == 0) return;
  const char *separator = _errorDetail.empty() ? "" : ": ";
  if (NumText::Format(buffer, size, "%s at line %d character %d%s%s", ErrorText(_error), line, character, separator,
                      _errorDetail.c_str()) < 0)
    buffer[size - 1] = 0;
}

void CZqTXTImport::ReadHeader()
{
  if (Failed()) return;
  if (!IsWord(KwVersion)) return SetError(ErrExpectVersion);
  NextToken();
  if (_kind != TokFloat) return SetError(ErrExpectFloat);
  _version = _floatValue;
  if (_version != 1.0f) return SetError(ErrUnsupportedVersion);
  NextToken();
  if (!IsWord(KwSharp)) return SetError(ErrExpectSharp);
  NextToken();
  if (!(IsWord(KwAngle) || IsWord(KwSG) || IsWord(KwEdgesMode) || IsWord(KwNormalsMode)))
    return SetError(ErrExpectSharpMode);
  _sharpMode = _keyword;
  NextToken();
  if (_sharpMode == KwAngle)
  {
    if (_kind != TokFloat) return SetError(ErrExpectFloat);
    _sharpAngle = _floatValue;
    NextToken();
  }
  if (IsWord(KwIndexBase))
  {
    NextToken();
    if (_kind != TokInteger) return SetError(ErrExpectInteger);
    _indexBase = _intValue;
    NextToken();
  }
}

void CZqTXTImport::ReadBody(LODObject &model)
{
  if (_kind != TokSection) return;
  if (IsWord(KwMaterialSection))
  {
    NextToken();
    return SetError(ErrNotImplemented);
  }
  while (IsWord(KwLod))
  {
    NextToken();
    ReadLod(model);
  }
  while (IsWord(KwObject) && model.Active())
  {
    NextToken();
    ReadObjectGroup(*model.Active());
  }
  // Contents straight into the active level, one after the other; each begins with its
  // own ":points", which it reads. The faces are sorted as if after each content (the
  // faces so far, see SortFaceGroupsByTexture); the sharp mode follows once, on the
  // whole level, when the contents are read: applied after each content, it worked
  // through the whole level every time, and in "sg" mode it took the masks of earlier
  // contents, cleared by then, for groups of their own.
  if (!IsWord(KwPoints) || !model.Active()) return;
  ObjectData &level = *model.Active();
  std::vector<int> ends;
  bool read = false;
  while (IsWord(KwPoints))
  {
    ReadContent(level, false);
    read = read || !Failed();
    ends.push_back(level.NFaces());
  }
  if (read) ApplySharpMode(level);
  SortFaceGroupsByTexture(level, ends);
}

void CZqTXTImport::ReadLod(LODObject &model)
{
  // A level's name written without its double quotes reads as a word: a keyword, or a
  // word that the lexer took for an unknown command. What it lacks is the quotes.
  bool unknownWord = Failed() && _error == ErrUnknownCommand && !_tokenText.empty() && _tokenText[0] != ':';
  if (_kind == TokKeyword || unknownWord)
  {
    std::string word = _tokenText.size() > 64 ? _tokenText.substr(0, 64) + "..." : _tokenText;
    _kind = TokError;
    _error = ErrExpectResolution;
    _errorDetail = word + " stands without double quotes, and a level's name is written in them (:lod \"" + word + "\")";
    return;
  }
  float resolution;
  if (_kind == TokFloat)
    resolution = _floatValue;
  else if (_kind == TokInteger)
    resolution = float(_intValue);
  else if (_kind == TokString)
    resolution = ResolutionFromName(_tokenText.c_str());
  else
    return SetError(ErrExpectResolution);
  if (!IsLevelResolution(resolution)) return SetError(ErrExpectResolution);
  NextToken();
  if (!IsWord(KwObject)) return SetError(ErrExpectObject);
  ObjectData level;
  NextToken();
  ReadObjectGroup(level);
  if (Failed()) return;
  int found = LevelToReplace(model, resolution);
  if (found >= 0)
  {
    ObjectData &target = *model.Level(found);
    target.ClearNamedSelectionsAndProperties();
    target.MoveFrom(level);
    NoteWritten(&target);
    return;
  }
  // A full model makes room by the empty level 0 that it had before (a new model's), which
  // the end of a successful import deletes anyway; without one, the level is dropped.
  if (model.NLevels() >= MaxLevels)
  {
    int empty = EmptyLevelBefore(model);
    if (empty >= 0) model.DeleteLevel(empty);
  }
  int added = model.AddLevel(std::move(level), resolution);
  if (added >= 0) NoteWritten(model.Level(added));
}

bool CZqTXTImport::Written(const ObjectData *level) const
{
  return std::binary_search(_written.begin(), _written.end(), level, std::less<const ObjectData *>());
}

void CZqTXTImport::NoteWritten(const ObjectData *level)
{
  auto at = std::lower_bound(_written.begin(), _written.end(), level, std::less<const ObjectData *>());
  if (at == _written.end() || *at != level) _written.insert(at, level);
}

int CZqTXTImport::LevelToReplace(const LODObject &model, float resolution) const
{
  float tolerance = std::fabs(resolution) * 0.00001f;
  int found = -1;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    float d = std::fabs(resolution - model.Resolution(i));
    if (d > tolerance || (found >= 0 && d == tolerance) || Written(model.Level(i))) continue;
    tolerance = d;
    found = i;
  }
  return found;
}

int CZqTXTImport::EmptyLevelBefore(const LODObject &model) const
{
  int found = -1;
  for (int i = 0; i < model.NLevels(); ++i)
    if (model.Resolution(i) == 0 && !Written(model.Level(i))) found = i;
  if (found < 0 || model.Level(found)->NPoints() > 0 || model.Level(found)->NFaces() > 0) return -1;
  return found;
}

void CZqTXTImport::ReadObjectGroup(ObjectData &target)
{
  for (;;)
  {
    std::string name;
    if (_kind == TokString)
    {
      name = _tokenText;
      NextToken();
    }
    ObjectData object;
    ReadContent(object);
    if (Failed()) break;
    if (!name.empty())
    {
      object.ClearSelection();
      object.GetSelection().Validate();
      for (int i = 0; i < object.NPoints(); ++i) object.GetSelection().SetPointWeightByte(i, 255);
      object.SelectFacesFromPoints();
      object.SaveNamedSelection(name.c_str());
      object.ClearSelection();
    }
    target.Merge(std::move(object));
    if (!IsWord(KwObject)) break;
    NextToken();
  }
  if (_sortFaces) SortFacesByTexture(target);
}

bool CZqTXTImport::TakeFloat(float &value)
{
  if (_kind != TokFloat)
  {
    SetError(ErrExpectFloat);
    return false;
  }
  value = _floatValue;
  NextToken();
  return true;
}

// Three floats in the file's order x, z, y.
bool CZqTXTImport::TakeVector(Vector3P &v)
{
  float x, z, y;
  if (!TakeFloat(x) || !TakeFloat(z) || !TakeFloat(y)) return false;
  v = Vector3P(x, y, z);
  return true;
}

bool CZqTXTImport::TakePointNumber(const ObjectData &level, int &point)
{
  int64_t p = int64_t(_intValue) - _indexBase;
  if (p < 0 || p >= level.NPoints())
  {
    SetError(ErrIntegerRange);
    return false;
  }
  point = int(p);
  return true;
}

// The ":face" sections from pos up to the next section that ends a content, counted in
// the raw text, so that a content's faces and coordinates take their room at once. Only
// a hint (a word inside a string may be miscounted, a polygon of more than four points
// makes more than one face): the tables still grow as they need. A count above one face
// per 32 bytes of the text left is cut there, so that a text of bare ":face" words does
// not take room for faces it never makes.
static int FaceSectionsAhead(const char *text, size_t size, size_t pos)
{
  const size_t limit = pos < size ? (size - pos) / 32 : 0;
  auto sectionIs = [&](const char *at, const char *word) {
    size_t n = std::strlen(word);
    if (size_t(text + size - at) < n || std::memcmp(at, word, n) != 0) return false;
    return at + n == text + size || !std::isalpha(static_cast<unsigned char>(at[n]));
  };
  int count = 0;
  const char *end = text + size;
  for (const char *at = text + pos; at < end && size_t(count) < limit && count < INT_MAX;)
  {
    const char *colon = static_cast<const char *>(std::memchr(at, ':', size_t(end - at)));
    if (!colon) break;
    at = colon + 1;
    if (sectionIs(at, "face")) ++count;
    else if (at < end && std::isalpha(static_cast<unsigned char>(*at)) && !sectionIs(at, "edges") && !sectionIs(at, "selection"))
      break;
  }
  return count;
}

void CZqTXTImport::ReadContent(ObjectData &level, bool sharp)
{
  bool declaredChannels = false;
  if (IsWord(KwUVChannels))
  {
    declaredChannels = true;
    NextToken();
    while (_kind == TokInteger)
    {
      level.AddUVSet(_intValue); // an id in use is passed over
      NextToken();
    }
  }
  if (!IsWord(KwPoints)) return SetError(ErrExpectPoints);
  if (_progress) _progress->SetPos(_pos > size_t(INT_MAX) ? INT_MAX : int(_pos));
  NextToken();
  // The points are gathered first and appended at once, so that the level's
  // per-point arrays grow once per list.
  AutoArray<ObjPoint> points;
  bool complete = true;
  while (_kind == TokFloat)
  {
    float c[3];
    if (!TakeFloat(c[0]) || !TakeFloat(c[1]) || !TakeFloat(c[2]))
    {
      complete = false;
      break;
    }
    ObjPoint p;
    p.x = float(c[0] * 0.001);
    p.y = float(c[2] * 0.001);
    p.z = float(c[1] * 0.001);
    points.Add(p);
  }
  int first = level.ReservePoints(points.Size());
  for (int i = 0; i < points.Size(); ++i) level.Point(first + i) = points[i];
  if (!complete) return;
  int64_t faces = int64_t(level.NFaces()) + (IsWord(KwFace) ? 1 : 0) + FaceSectionsAhead(_text, _size, _pos);
  if (faces <= INT_MAX / MaxFaceVertices) level.ReserveFaceRoom(int(faces));
  for (;;)
  {
    if (_kind != TokSection) return SetError(ErrExpectSection);
    if (_keyword == KwFace)
    {
      NextToken();
      ReadFace(level, declaredChannels);
    }
    else if (_keyword == KwEdges)
    {
      NextToken();
      ReadEdges(level);
    }
    else if (_keyword == KwSelection)
    {
      NextToken();
      ReadSelection(level);
    }
    else
    {
      if (_keyword == KwMass)
      {
        NextToken();
        ReadMasses(level);
      }
      break;
    }
  }
  if (sharp && !Failed()) ApplySharpMode(level);
}

void CZqTXTImport::ApplySharpMode(ObjectData &level)
{
  if (_sharpMode == KwSG)
  {
    AutoArray<int> masks;
    masks.Resize(level.NFaces());
    for (int i = 0; i < level.NFaces(); ++i)
    {
      masks[i] = int(level.Face(i).flags);
      level.Face(i).flags = 0;
    }
    SharpEdgesFromSmoothGroups(level, masks.Data());
  }
  else if (_sharpMode == KwNormalsMode)
    SharpEdgesFromNormals(level);
  else if (_sharpMode == KwAngle)
    AutoSharp(level, _sharpAngle); // the number as read, in radians
}

void CZqTXTImport::ReadFace(ObjectData &level, bool declaredChannels)
{
  if (!IsWord(KwIndex)) return;
  NextToken();
  int points[ZqTXTMaxPolygonPoints];
  int n = 0;
  while (_kind == TokInteger)
  {
    int p;
    if (!TakePointNumber(level, p)) return;
    if (n == ZqTXTMaxPolygonPoints) return SetError(ErrTooManyVertices);
    points[n++] = p;
    NextToken();
  }
  if (n < 3) return SetError(ErrTooFewVertices);

  // The fan: quads p0 p(k-1) p(k) p(k+1), a last triangle when one point is left.
  int first = level.NFaces();
  for (int k = 2; k < n; k += 2)
  {
    FaceT face;
    face.CreateNew(&level);
    int count = k + 1 < n ? 4 : 3;
    face.SetN(count);
    face.SetPoint(0, points[0]);
    for (int j = 1; j < count; ++j) face.SetPoint(j, points[k - 2 + j]);
    for (int j = 0; j < count; ++j) face.SetNormal(j, 0);
  }
  int last = level.NFaces() - 1;

  while (_kind == TokKeyword)
  {
    if (_keyword == KwNormal)
    {
      NextToken();
      Vector3P v0;
      if (!TakeVector(v0)) return;
      for (int f = first; f <= last; ++f)
      {
        FaceT face(level, f);
        int j = 1;
        if (f != first)
        {
          FaceT previous(level, f - 1);
          face.SetNormal(1, previous.GetNormal(previous.N() - 1));
          j = 2;
        }
        for (; j < face.N(); ++j)
        {
          Vector3P v;
          if (!TakeVector(v)) return;
          face.SetNormal(j, level.AddNormal(v));
        }
        face.SetNormal(0, level.AddNormal(v0));
      }
    }
    else if (_keyword == KwUV)
    {
      NextToken();
      if (declaredChannels)
      {
        if (_kind != TokInteger) return SetError(ErrExpectInteger);
        if (!level.SetActiveUVSet(_intValue)) return SetError(ErrIntegerRange);
        NextToken();
      }
      float u0, v0;
      if (!TakeFloat(u0) || !TakeFloat(v0)) return;
      for (int f = first; f <= last; ++f)
      {
        FaceT face(level, f);
        int j = 1;
        if (f != first)
        {
          FaceT previous(level, f - 1);
          UVPair uv = previous.GetUV(previous.N() - 1);
          face.SetUV(1, uv.u, uv.v);
          j = 2;
        }
        for (; j < face.N(); ++j)
        {
          float u, v;
          if (!TakeFloat(u) || !TakeFloat(v)) return;
          face.SetUV(j, u, 1.0f - v);
        }
        face.SetUV(0, u0, 1.0f - v0);
      }
    }
    else if (_keyword == KwTexture || _keyword == KwMaterial)
    {
      bool texture = _keyword == KwTexture;
      NextToken();
      if (_kind != TokString) return SetError(ErrExpectString);
      RString name(_tokenText.c_str());
      for (int f = first; f <= last; ++f)
      {
        FaceT face(level, f);
        if (texture)
          face.SetTexture(name);
        else
          face.SetMaterial(name);
      }
      NextToken();
    }
    else if (_keyword == KwSG)
    {
      _maskNext = true;
      NextToken();
      _maskNext = false;
      if (_kind != TokInteger) return SetError(ErrExpectInteger);
      for (int f = first; f <= last; ++f) level.Face(f).flags = FaceFlags(_maskValue);
      NextToken();
    }
    else
      return;
  }
}

void CZqTXTImport::ReadEdges(ObjectData &level)
{
  while (_kind == TokInteger)
  {
    int a = _intValue;
    if (a < 0 || a >= level.NPoints()) return SetError(ErrIntegerRange);
    NextToken();
    if (_kind != TokInteger) return SetError(ErrExpectInteger);
    int b = _intValue;
    if (b < 0 || b >= level.NPoints()) return SetError(ErrIntegerRange);
    level.AddSharpEdge(a, b);
    NextToken();
  }
}

void CZqTXTImport::ReadSelection(ObjectData &level)
{
  if (_kind != TokString) return SetError(ErrExpectString);
  level.SaveNamedSelection(_tokenText.c_str());
  // With every slot taken the selection is not stored: its weights are read and dropped.
  NamedSelection *sel = level.GetNamedSelectionByName(_tokenText.c_str());
  NextToken();
  while (_kind == TokInteger)
  {
    int p;
    if (!TakePointNumber(level, p)) return;
    NextToken();
    float w;
    if (_kind == TokFloat)
    {
      if (!(_floatValue >= 0 && _floatValue <= 1)) return SetError(ErrFloatRange);
      w = _floatValue;
    }
    else if (_kind == TokInteger)
    {
      if (_intValue < 0 || _intValue > 100) return SetError(ErrIntegerRange);
      w = float(_intValue) * 0.01f;
    }
    else
      return SetError(ErrExpectFloat);
    if (sel) sel->SetPointWeight(p, w);
    NextToken();
  }
  if (sel) sel->SelectFacesFromPoints();
}

void CZqTXTImport::ReadMasses(ObjectData &level)
{
  level.Mass().ResizeToOwner();
  for (int i = 0; i < level.NPoints(); ++i)
  {
    if (_kind != TokFloat) continue;
    level.Mass()[i] = _floatValue;
    NextToken();
  }
}

float CZqTXTImportDefault::ResolutionFromName(const char *name)
{
  return ResolutionFromLodName(name);
}

RStringB CZqTXTImportDefault::NameFromResolution(float resolution)
{
  return RStringB(SpecialLodName(resolution));
}

} // namespace KorvaneLib
