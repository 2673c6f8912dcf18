#pragma once
// ZqTXT, the text model format: a readable, hand-editable form of a model with its
// levels, points, polygons (normals, UV pairs, texture and material names, smoothing
// groups), sharp edges, named selections and masses.
//
//   :header version 1.0 sharp edges|sg|normals|angle <float> [index-base <int>]
//   {:lod <float|int|"name"> :object ["object name"] content {:object ["name"] content}}
//   {:object ...} {:points ...}          (into the model's active level)
//   :end
//   content: [uvchannels {int}] :points {x z y} {:face face | :edges {a b} |
//            :selection "name" {point weight}} [:mass {float}]
//   face:    index p0 p1 ... (3 to 256) {normal {x z y} | uv [set] {u v} |
//            texture "t" | material "m" | sg <mask>}
//   mask:    the smoothing groups, an unsigned 32-bit number (0 to 4294967295); a
//            negative number stands for the same 32 bits (-1 for 4294967295)
//
// Coordinates are millimetres in the order x, z, y; the model keeps metres in x, y, z.
// A UV pair (u, v) is stored as (u, 1 - v). Point numbers count from the index base
// (1 unless the header says otherwise) in faces and selections, from 0 in edge lists.
// A polygon of n points becomes a fan of quads and a last triangle. Readers take "\r\n"
// and "\n" line ends; the writer writes "\r\n".

#include "modellib/LODObject.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modeltools/TextScan.hpp"
#include "support/text/StringBank.hpp"

#include <cstdint>
#include <string>
#include <vector>

template <class T>
class ProgressBar;

namespace KorvaneLib
{

/// The lexer and the state shared by the reader: token kinds, keyword ids, error codes.
class CZqTXTCommon
{
public:
  enum TokenKind
  {
    TokSection = 0, // a word that begins with ':'
    TokKeyword = 1,
    TokInteger = 2,
    TokFloat = 3,
    TokString = 4,
    TokEof = 5,
    TokError = 7,
  };
  enum KeywordId
  {
    KwHeader = 0,
    KwMaterialSection = 1,
    KwLod = 2,
    KwObject = 3,
    KwPoints = 4,
    KwFace = 5,
    KwEdges = 6,
    KwSelection = 7,
    KwEnd = 8,
    KwVersion = 9,
    KwSharp = 10,
    KwAngle = 11,
    KwIndex = 12,
    KwNormal = 13,
    KwUV = 14,
    KwTexture = 15,
    KwMaterial = 16,
    KwSG = 17,
    KwEdgesMode = 18,
    KwNormalsMode = 19,
    KwMass = 20,
    KwIndexBase = 21,
    KwUVChannels = 22,
  };
  /// Error codes, 0 to 24; ErrorText gives their texts.
  enum ErrorCode
  {
    ErrInvalidNumber = 0,
    ErrUnknownToken = 1,
    ErrMissingQuotes = 2,
    ErrUnknownCommand = 3,
    ErrFileOpen = 4,
    ErrNoHeader = 5,
    ErrExpectFloat = 6,
    ErrExpectAngle = 7,
    ErrExpectSharpMode = 8,
    ErrExpectSharp = 9,
    ErrExpectVersion = 10,
    ErrNotImplemented = 11,
    ErrExpectResolution = 12,
    ErrExpectObject = 13,
    ErrExpectSection = 14,
    ErrExpectPoints = 15,
    ErrTooFewVertices = 16,
    ErrTooManyVertices = 17,
    ErrExpectInteger = 18,
    ErrIntegerRange = 19,
    ErrFloatRange = 20,
    ErrExpectString = 21,
    ErrUnexpectedEof = 22,
    ErrUnsupportedVersion = 23,
    ErrUnexpectedToken = 24,
  };

  /// The text of a code; "An error (Error description is missing)" outside 0..24.
  static const char *ErrorText(int code);
  /// The text of the first keyword-table row with the id ("" for none).
  static const char *KeywordText(int id);

  virtual ~CZqTXTCommon() = default;

  int TokenKind() const { return _kind; }
  int KeywordIdOf() const { return _keyword; }
  int ErrorCodeOf() const { return _error; }
  bool Failed() const { return _kind == TokError; }

protected:
  /// Starts lexing a text (the caller keeps it alive); the kind becomes TokEof until
  /// the first NextToken.
  void StartText(const char *text, size_t size);
  /// Reads the next token; does nothing once an error is recorded.
  void NextToken();
  /// Records the code unless an error is recorded already (the first error wins).
  void SetError(int code);

  bool IsWord(int id) const { return (_kind == TokSection || _kind == TokKeyword) && _keyword == id; }
  /// Lines ("\n") and characters before the lexer's position, both counted from 1. A
  /// word is read with the blank that ends it; when that blank is a line end, the place
  /// stays on the word's line, just after the word.
  void ErrorPosition(int &line, int &character) const;

  int _kind = TokEof;
  int _keyword = -1;
  int _sharpMode = KwEdgesMode;
  int _error = 0;
  float _sharpAngle = 0;
  float _version = 0;
  int _indexBase = 1;
  ProgressBar<int> *_progress = nullptr;
  std::string _tokenText; // at most ZqTXTTokenMaxLength characters
  float _floatValue = 0;
  int _intValue = 0;
  /// The integer read last, as the 32 bits of a smoothing-group mask.
  uint32_t _maskValue = 0;
  /// The next integer is a smoothing-group mask: it may also lie above INT32_MAX, up to
  /// UINT32_MAX (_intValue then holds its bits as a negative number).
  bool _maskNext = false;
  bool _sortFaces = false;

  const char *_text = nullptr;
  size_t _size = 0;
  size_t _pos = 0;
  /// The last token read was a word that a line end ended (see ErrorPosition).
  bool _wordEndedLine = false;
  /// What GetErrorText says after the place, when the code's text alone would mislead.
  std::string _errorDetail;

private:
  void ReadNumber();
  void ReadString();
  void ReadWord();
};

/// The reader: Import adds every level of a file to a model, or replaces the model's
/// level of the same resolution. A level replaces only one that the model had before the
/// import, each at most once: levels of one resolution in a file stay levels of their own,
/// in the file's order. After Import, Failed() tells whether it failed and GetErrorText
/// why; what was read before an error stays in the model.
class CZqTXTImport : public CZqTXTCommon
{
public:
  ~CZqTXTImport() override = default;
  /// The resolution of a level named by a string in the file.
  virtual float ResolutionFromName(const char *name) = 0;
  /// The name of a resolution.
  virtual RStringB NameFromResolution(float resolution) = 0;

  /// When set, the faces of each level read are sorted by texture.
  void SetSortFaces(bool sort) { _sortFaces = sort; }

  /// Reads the file into the model. The file is read whole and kept for GetErrorText.
  void Import(const char *fileName, LODObject &model);
  /// Reads a text held in memory into the model (the file's content).
  void ImportText(const char *text, size_t size, LODObject &model);

  /// "%s at line %d character %d": the error's text and the place where it was found,
  /// then for some errors ": " and what was wrong (a level's name without its double
  /// quotes names the word); at most size - 1 characters and a terminator.
  void GetErrorText(char *buffer, size_t size) const;

private:
  void ReadHeader();
  void ReadBody(LODObject &model);
  void ReadLod(LODObject &model);
  /// The level that a ":lod" of the resolution takes the place of: of the levels that
  /// this import has not written, the nearest within FindLevelExact's tolerance, the first
  /// of equally near ones; -1 for none.
  int LevelToReplace(const LODObject &model, float resolution) const;
  /// Whether this import wrote the level (read into it or added it).
  bool Written(const ObjectData *level) const;
  void NoteWritten(const ObjectData *level);
  /// The empty level of resolution 0 that the model had before the import (the last of
  /// them), which a successful import deletes; -1 for none.
  int EmptyLevelBefore(const LODObject &model) const;
  void ReadObjectGroup(ObjectData &target);
  /// A content into the level; with sharp, the sharp mode follows on the level when
  /// the content was read without an error.
  void ReadContent(ObjectData &level, bool sharp = true);
  void ReadFace(ObjectData &level, bool declaredChannels);
  void ReadEdges(ObjectData &level);
  void ReadSelection(ObjectData &level);
  void ReadMasses(ObjectData &level);
  void ApplySharpMode(ObjectData &level);
  bool TakeFloat(float &value);
  bool TakeVector(Vector3P &v);
  /// The point number of the current integer less the index base, range-checked.
  bool TakePointNumber(const ObjectData &level, int &point);

  TextFileBuffer _fileText;
  std::vector<const ObjectData *> _written; // the levels this import wrote, by address
};

/// The reader with the special level names (ResolutionFromLodName, SpecialLodName).
class CZqTXTImportDefault : public CZqTXTImport
{
public:
  float ResolutionFromName(const char *name) override;
  RStringB NameFromResolution(float resolution) override;
};

/// The writer. Its sharp-edge mode: 1 normals (each face with its vertex normals), 2
/// smoothing groups, 3 an explicit edge list. Modes 1 and 2 recompute the normals of
/// every level first.
class CZqTXTExport
{
public:
  enum Mode
  {
    ModeNormals = 1,
    ModeSmoothGroups = 2,
    ModeEdges = 3,
  };
  /// Writes the whole model to a temporary file beside the target and renames it over
  /// the target. False, with the old file whole, when the file cannot be written, or
  /// when the reader would not read back what is written: a name (texture, material,
  /// named selection) longer than ZqTXTTokenMaxLength or holding a double quote, a
  /// number that is not finite (a coordinate, once in millimetres, included). On false,
  /// *why (when given) names the value, its place and the limit.
  bool Export(int mode, const char *fileName, LODObject &model, RString *why = nullptr);
  /// Writes the file's content into text; false under the same conditions.
  bool ExportText(int mode, LODObject &model, std::string &text, RString *why = nullptr);
};

} // namespace KorvaneLib
