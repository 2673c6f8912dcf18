// The ZqTXT writer: the whole model in the reader's grammar, every token followed by a
// blank (the smoothing-group mask excepted), "\r\n" line ends.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Topology.hpp"
#include "modeltools/ZqTXT.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/platform/Files.hpp"

#include <cmath>
#include <cstring>

namespace KorvaneLib
{

namespace
{

// Collects the text and, when a file is given, hands it over in large blocks. A token
// that the reader could not read back marks the whole output as failed.
class Writer
{
public:
  explicit Writer(std::string &text, Platform::FileHandle file = Platform::InvalidFileHandle)
    : _text(text), _file(file)
  {
  }

  void Keyword(int id)
  {
    _text += CZqTXTCommon::KeywordText(id);
    _text += ' ';
  }
  void Float(float value)
  {
    if (!std::isfinite(value)) _failed = true;
    char buf[64];
    NumText::Format(buf, sizeof(buf), "%g", double(value));
    _text += buf;
    if (!std::strpbrk(buf, ".eE")) _text += ".0";
    _text += ' ';
  }
  void Integer(int value)
  {
    char buf[16];
    NumText::Format(buf, sizeof(buf), "%d", value);
    _text += buf;
    _text += ' ';
  }
  void Unsigned(uint32_t value) // no blank after it
  {
    char buf[16];
    NumText::Format(buf, sizeof(buf), "%u", value);
    _text += buf;
  }
  void String(const char *text)
  {
    if (std::strchr(text, '"')) _failed = true;
    _text += '"';
    _text += text;
    _text += "\" ";
  }
  void LineEnd()
  {
    _text += "\r\n";
    if (Platform::IsValidFileHandle(_file) && _text.size() >= (1u << 20)) Flush();
  }
  // x, z, y.
  void Vector(const Vector3P &v, float scale)
  {
    Float(v.X() * scale);
    Float(v.Z() * scale);
    Float(v.Y() * scale);
  }
  bool Flush()
  {
    if (!Platform::IsValidFileHandle(_file) || _text.empty()) return true;
    const char *data = _text.data();
    size_t left = _text.size();
    while (left > 0)
    {
      int32_t part = left > (1u << 30) ? int32_t(1) << 30 : int32_t(left);
      if (!Platform::WriteFileData(_file, data, part)) _writeFailed = true;
      data += part;
      left -= size_t(part);
    }
    _text.clear();
    return !_writeFailed;
  }
  bool Failed() const { return _failed || _writeFailed; }

private:
  std::string &_text;
  Platform::FileHandle _file;
  bool _failed = false;
  bool _writeFailed = false;
};

void WriteLevel(Writer &w, int mode, ObjectData &level, float resolution)
{
  using C = CZqTXTCommon;
  if (mode == CZqTXTExport::ModeNormals) level.RecalcNormals();
  w.Keyword(C::KwLod);
  w.Float(resolution);
  w.LineEnd();
  AutoArray<int> masks;
  if (mode == CZqTXTExport::ModeSmoothGroups) SmoothGroups(level, masks);
  w.Keyword(C::KwObject);
  w.LineEnd();
  w.Keyword(C::KwPoints);
  w.LineEnd();
  for (int i = 0; i < level.NPoints(); ++i)
  {
    w.Vector(level.Point(i).Position(), 1000.0f);
    w.LineEnd();
  }
  w.LineEnd();

  for (int f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(level, f);
    int n = UsedVertexCount(face.Record());
    w.Keyword(C::KwFace);
    w.LineEnd();
    w.Keyword(C::KwIndex);
    for (int j = 0; j < n; ++j) w.Integer(face.GetPoint(j) + 1);
    w.LineEnd();
    if (mode == CZqTXTExport::ModeNormals)
    {
      w.Keyword(C::KwNormal);
      for (int j = 0; j < n; ++j)
      {
        int k = face.GetNormal(j);
        w.Vector(k >= 0 && k < level.NNormals() ? level.Normal(k) : Vector3P(0, 0, 0), 1.0f);
      }
      w.LineEnd();
    }
    bool mapped = false;
    for (int j = 0; j < n; ++j)
    {
      UVPair uv = face.GetUV(j);
      if (uv.u != 0 || uv.v != 0) mapped = true;
    }
    if (mapped)
    {
      w.Keyword(C::KwUV);
      for (int j = 0; j < n; ++j)
      {
        UVPair uv = face.GetUV(j);
        w.Float(uv.u);
        w.Float(1.0f - uv.v);
      }
      w.LineEnd();
    }
    if (mode == CZqTXTExport::ModeSmoothGroups)
    {
      w.Keyword(C::KwSG);
      w.Unsigned(f < masks.Size() ? uint32_t(masks[f]) : 0u);
      w.LineEnd();
    }
    if (face.GetTexture().GetLength() > 0)
    {
      w.Keyword(C::KwTexture);
      w.String(face.GetTexture().Data());
      w.LineEnd();
    }
    if (face.GetMaterial().GetLength() > 0)
    {
      w.Keyword(C::KwMaterial);
      w.String(face.GetMaterial().Data());
      w.LineEnd();
    }
  }

  if (mode == CZqTXTExport::ModeEdges)
  {
    w.Keyword(C::KwEdges);
    w.LineEnd();
    int pos = 0, a, b;
    while (level.EnumSharpEdges(pos, a, b))
    {
      w.Integer(a);
      w.Integer(b);
    }
    w.LineEnd();
  }
  w.LineEnd();

  for (int s = 0; s < MaxNamedSelections; ++s)
  {
    const NamedSelection *sel = level.GetNamedSelection(s);
    if (!sel) continue;
    w.Keyword(C::KwSelection);
    w.String(sel->Name().Data());
    w.LineEnd();
    for (int i = 0; i < level.NPoints(); ++i)
    {
      int weight = sel->PointWeight(i);
      if (weight == 0) continue;
      w.Integer(i + 1);
      w.Float(float(weight) / 255.0f);
      w.LineEnd();
    }
  }
  w.LineEnd();

  if (InGeometryBand(resolution))
  {
    w.Keyword(C::KwMass);
    w.LineEnd();
    for (int i = 0; i < level.NPoints(); ++i) w.Float(level.Mass().Get(i));
    w.LineEnd();
  }
}

bool WriteModel(Writer &w, int mode, LODObject &model)
{
  using C = CZqTXTCommon;
  int total = 0;
  for (int i = 0; i < model.NLevels(); ++i) total += model.Level(i)->NPoints() + model.Level(i)->NFaces();
  ProgressBar<int> bar(total);

  w.Keyword(C::KwHeader);
  w.LineEnd();
  w.Keyword(C::KwVersion);
  w.Float(1.0f);
  w.LineEnd();
  w.Keyword(C::KwSharp);
  w.Keyword(mode == CZqTXTExport::ModeNormals ? C::KwNormalsMode
            : mode == CZqTXTExport::ModeSmoothGroups ? C::KwSG
                                                     : C::KwEdgesMode);
  w.LineEnd();
  w.LineEnd();
  int done = 0;
  for (int i = 0; i < model.NLevels(); ++i)
  {
    ObjectData &level = *model.Level(i);
    done += level.NPoints() + level.NFaces();
    bar.SetNextPos(done);
    WriteLevel(w, mode, level, model.Resolution(i));
  }
  w.Keyword(C::KwEnd);
  return w.Flush() && !w.Failed();
}

} // namespace

bool CZqTXTExport::ExportText(int mode, LODObject &model, std::string &text)
{
  text.clear();
  Writer w(text);
  return WriteModel(w, mode, model);
}

bool CZqTXTExport::Export(int mode, const char *fileName, LODObject &model)
{
  Platform::FileHandle file = Platform::OpenFileReplace(fileName);
  if (!Platform::IsValidFileHandle(file)) return false;
  std::string text;
  Writer w(text, file);
  if (!WriteModel(w, mode, model))
  {
    Platform::DiscardFile(file);
    return false;
  }
  return Platform::CloseFile(file);
}

} // namespace KorvaneLib
