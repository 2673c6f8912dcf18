// The ZqTXT writer: the whole model in the reader's grammar, every token followed by a
// blank (the smoothing-group mask excepted), "\r\n" line ends.
#include "modellib/FaceT.hpp"
#include "modellib/tools/Topology.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modeltools/ZqTXT.hpp"
#include "support/base/NumberText.hpp"
#include "support/base/ProgressBar.hpp"
#include "support/files/FileProblem.hpp"
#include "support/platform/Files.hpp"

#include <cmath>
#include <cstring>

namespace KorvaneLib
{

namespace
{

// Collects the text and, when a file is given, hands it over in large blocks. A token
// that the reader could not read back marks the whole output as failed; the first such
// token is told, with the place set by At, in Why.
class Writer
{
public:
  // Keeps a reference to the text, so the caller's string must outlive the writer. Without a file
  // nothing is flushed and the whole output stays in that string.
  explicit Writer(std::string &text, Platform::FileHandle file = Platform::InvalidFileHandle)
    : _text(text), _file(file)
  {
  }

  void Keyword(int id)
  {
    _text += CZqTXTCommon::KeywordText(id);
    _text += ' ';
  }
  /// Where the next tokens belong, for the message of a refusal: a level, and a thing
  /// of it with an index ("point", 3), or -1 for none.
  void AtLevel(int level, float resolution)
  {
    _level = level;
    _resolution = resolution;
  }
  void At(const char *what, int index = -1)
  {
    _what = what;
    _index = index;
  }
  // Formats with six significant digits. A refused value is still appended, because a refusal is
  // only remembered and writing goes on; Failed tells of it at the end.
  void Float(float value)
  {
    char buf[64];
    NumText::Format(buf, sizeof(buf), "%g", double(value));
    if (!std::isfinite(value))
      Refuse(RString::Format("%s is %s; the ZqTXT reader takes finite numbers only", Place().Data(), buf));
    _text += buf;
    // The lexer takes a number for a float only when it holds '.', 'e' or 'E'. So 5 becomes "5.0",
    // while "0.25" and "1e+06" stay as they are; a bare "5" would read as an integer and fail
    // where a float is expected.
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
  // The reader ends a string at the next double quote and knows no escape, so such a name is
  // refused. A name of exactly ZqTXTTokenMaxLength characters still reads back.
  void String(const char *text)
  {
    size_t length = std::strlen(text);
    if (length > size_t(ZqTXTTokenMaxLength))
      Refuse(RString::Format("%s has %zu characters, more than the %d the ZqTXT reader takes in a string",
                             Place().Data(), length, ZqTXTTokenMaxLength));
    else if (std::strchr(text, '"'))
      Refuse(RString::Format("%s holds a double quote, which would end it in a ZqTXT file", Place().Data()));
    _text += '"';
    _text += text;
    _text += "\" ";
  }
  void LineEnd()
  {
    _text += "\r\n";
    // The result can be ignored here, since a failed write stays noted in _writeFailed.
    if (Platform::IsValidFileHandle(_file) && _text.size() >= (1u << 20)) Flush();
  }
  // x, z, y.
  void Vector(const Vector3P &v, float scale)
  {
    Float(v.X() * scale);
    Float(v.Z() * scale);
    Float(v.Y() * scale);
  }
  // Returns true for an empty text even after an earlier failed write, so the final verdict must
  // ask Failed as well.
  bool Flush()
  {
    if (!Platform::IsValidFileHandle(_file) || _text.empty()) return true;
    const char *data = _text.data();
    size_t left = _text.size();
    while (left > 0)
    {
      // The size is passed as an int32_t, so a larger text goes out in parts of at most 1 GiB.
      int32_t part = left > (1u << 30) ? int32_t(1) << 30 : int32_t(left);
      if (!Platform::WriteFileData(_file, data, part)) _writeFailed = true;
      data += part;
      left -= size_t(part);
    }
    _text.clear();
    return !_writeFailed;
  }
  bool Failed() const { return !_why.IsEmpty() || _writeFailed; }
  /// Why the output is refused; empty when it is not (a failed write has no words here).
  const RString &Why() const { return _why; }

private:
  void Refuse(const RString &why)
  {
    if (_why.IsEmpty()) _why = why;
  }
  // Gives, for example, "level 0 (resolution 1): a normal of face 3"; the index is left out when
  // it is negative.
  RString Place() const
  {
    RString what = _index >= 0 ? RString::Format("%s %d", _what, _index) : RString(_what);
    return RString::Format("level %d (resolution %g): %s", _level, double(_resolution), what.Data());
  }

  std::string &_text;
  Platform::FileHandle _file;
  RString _why;
  bool _writeFailed = false;
  int _level = 0;
  float _resolution = 0;
  // Only the pointer is kept, so At needs text that lives on, such as a literal.
  const char *_what = "the header";
  int _index = -1;
};

// The order of sections matters: the reader stops a content at the first section other than faces,
// edges and selections, and reads the masses there, so they come last.
void WriteLevel(Writer &w, int mode, ObjectData &level, float resolution)
{
  using C = CZqTXTCommon;
  if (mode == CZqTXTExport::ModeNormals) level.RecalcNormals();
  w.At("the resolution");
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
    w.At("a coordinate (in millimetres) of point", i);
    // The reader multiplies by 0.001 and swaps the axes back: a point (1, 2, 3) is written as
    // 1000.0 3000.0 2000.0.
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
    // Point numbers count from 1, the reader's base when the header gives no "index-base".
    for (int j = 0; j < n; ++j) w.Integer(face.GetPoint(j) + 1);
    w.LineEnd();
    if (mode == CZqTXTExport::ModeNormals)
    {
      w.At("a normal of face", f);
      w.Keyword(C::KwNormal);
      for (int j = 0; j < n; ++j)
      {
        int k = face.GetNormal(j);
        // The reader takes one vector for each corner, so a corner without a valid normal gets
        // zeros to keep the count right.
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
    // A face whose coordinates are all zero gets no "uv" entry.
    if (mapped)
    {
      w.At("a texture coordinate of face", f);
      w.Keyword(C::KwUV);
      for (int j = 0; j < n; ++j)
      {
        UVPair uv = face.GetUV(j);
        w.Float(uv.u);
        // V is flipped in the file and the reader flips it back: 0.25 is written as 0.75.
        w.Float(1.0f - uv.v);
      }
      w.LineEnd();
    }
    if (mode == CZqTXTExport::ModeSmoothGroups)
    {
      w.Keyword(C::KwSG);
      // Written unsigned, so a mask of -1 becomes 4294967295, which the reader accepts after "sg".
      // The line end must follow, as it alone separates the number from the next token.
      w.Unsigned(f < masks.Size() ? uint32_t(masks[f]) : 0u);
      w.LineEnd();
    }
    if (face.GetTexture().GetLength() > 0)
    {
      w.At("the texture name of face", f);
      w.Keyword(C::KwTexture);
      w.String(face.GetTexture().Data());
      w.LineEnd();
    }
    if (face.GetMaterial().GetLength() > 0)
    {
      w.At("the material name of face", f);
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
      // Edge ends count from 0, unlike the points of faces and selections: the reader does not
      // subtract the index base here.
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
    w.At("the name of named selection", s);
    w.Keyword(C::KwSelection);
    w.String(sel->Name().Data());
    w.LineEnd();
    for (int i = 0; i < level.NPoints(); ++i)
    {
      int weight = sel->PointWeight(i);
      if (weight == 0) continue;
      w.Integer(i + 1);
      // Must stay a float: the reader takes 1.0 as full weight but an integer 1 as one percent. A
      // weight of 51 gives 0.2; zero weights are not listed.
      w.Float(float(weight) / 255.0f);
      w.LineEnd();
    }
  }
  w.LineEnd();

  if (InGeometryBand(resolution))
  {
    w.At("the mass of a point");
    w.Keyword(C::KwMass);
    w.LineEnd();
    // Masses carry no point number, so each point needs its value, in point order.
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
  // The reader accepts no version but 1.0, and only as a float.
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
    w.AtLevel(i, model.Resolution(i));
    WriteLevel(w, mode, level, model.Resolution(i));
  }
  w.Keyword(C::KwEnd);
  // Flush comes first so that a failure in the last block counts too.
  return w.Flush() && !w.Failed();
}

} // namespace

// On failure the text keeps what was written, refused tokens included, so callers must go by the
// result.
bool CZqTXTExport::ExportText(int mode, LODObject &model, std::string &text, RString *why)
{
  text.clear();
  Writer w(text);
  bool written = WriteModel(w, mode, model);
  if (!written && why) *why = w.Why();
  return written;
}

bool CZqTXTExport::Export(int mode, const char *fileName, LODObject &model, RString *why)
{
  Platform::FileHandle file = Platform::OpenFileReplace(fileName);
  if (!Platform::IsValidFileHandle(file))
  {
    if (why) *why = WriteProblem(fileName);
    return false;
  }
  std::string text;
  Writer w(text, file);
  if (!WriteModel(w, mode, model))
  {
    // The error is fetched before the file is discarded, since that may change it. It is used only
    // when no token was refused, which leaves a failed write as the cause.
    uint32_t error = Platform::LastFileError();
    Platform::DiscardFile(file);
    if (why) *why = w.Why().IsEmpty() ? RString(FileProblem(error, true)) : w.Why();
    return false;
  }
  // The export succeeds only once the file has closed without an error.
  if (Platform::CloseFile(file)) return true;
  if (why) *why = FileProblem(Platform::LastFileError(), true);
  return false;
}

} // namespace KorvaneLib
