#pragma once
// Proxies: a triangle of three points whose named selection carries the path of another
// model, which is to be placed there. The selection is named by the proxy prefix, the
// model path without its extension and a three-digit number ("proxy:\data\tree.001");
// a named selection whose name begins with the prefix (letters compared without case)
// is a proxy selection.
//
// The triangle as InsertProxy builds it: P0 = pin, P1 = pin + 2 up, P2 = pin +
// direction (up and direction: the placement matrix's second and third columns), each
// point flagged ProxyPointFlags, one face P0 P1 P2 with normal index 0.

#include "Es/Containers/NameHash.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/ObjectData.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace KorvaneLib
{

/// The flags word of the three points of a proxy triangle.
constexpr int32_t ProxyPointFlags = 0x01000000;

/// The prefix of proxy selection names; "proxy:" until changed.
const char *GetProxyPrefix();
void SetProxyPrefix(const char *prefix);
/// Whether the name begins with the prefix (letters compared without case).
bool IsProxySelectionName(const char *name);

/// Counts the proxy selections in slot order; when out is given it receives each.
int EnumProxySelections(ObjectData &level, AutoArray<NamedSelection *> *out);

/// The model name of a proxy selection name: the text after the prefix's length, cut at
/// its last "." when it has one.
void GetProxyModelName(RString &out, const char *selectionName);

/// Formats the proxy selection name of the model path with the number ("%s%s%s.%03d":
/// the prefix, "\" when the path holds one but does not begin with it, the path without
/// the extension of its file-name part, the number). Returns the size the name needs
/// with its terminator, and writes it only when bufferSize is at least that; 0 and
/// nothing written for a number above MaxProxyNumber.
int FormatProxySelectionName(const char *modelPath, char *buffer, int number, int bufferSize);

/// Stores the selection (the current one when null) under the first proxy selection
/// name of the path, numbers 1 to MaxProxyNumber, that no named selection has. The
/// result of ObjectData::SaveNamedSelection; false when every number is taken.
bool SaveProxySelection(ObjectData &level, const char *modelPath, const Selection *sel);

/// Adds a proxy triangle at pin (the origin when null) oriented by matrix (the unit axes
/// when null) in a new proxy selection of the path, which then becomes the current
/// selection. False when the selection could not be stored (every number of the path or
/// every slot taken); the triangle stays in the level all the same.
bool InsertProxy(ObjectData &level, const char *modelPath, const Vector3P *pin, const Matrix4P *matrix);
/// InsertProxy at the matrix's position.
bool InsertProxyByMatrix(const Matrix4P &matrix, ObjectData &level, const char *modelPath);

/// A proxy to add: its placement and model path.
struct ProxyPlacement
{
  Matrix4P matrix;
  std::string modelPath;
};
/// InsertProxyByMatrix for each, in order, with the faces and points of all taken at
/// once (the level and its selections grow once, not once per proxy); the same level
/// results. Returns the number of proxies whose selection could not be stored.
int InsertProxiesByMatrix(ObjectData &level, const std::vector<ProxyPlacement> &proxies);

/// The placement read back from a proxy face: the position is the corner opposite the
/// longest edge; the direction runs along the shortest edge from it, the up vector
/// along the other (Matrix3P::SetDirectionAndUp). The same for every order of the
/// vertices; a triangle built by InsertProxy from an orthonormal matrix gives that
/// matrix. The identity for a face with fewer than three vertices or one whose vertex
/// lies outside the points.
Matrix4P GetProxyTransform(const FaceT &face);

/// The lowest face flagged in the selection (-1 for null or none).
int FirstSelectedFace(const ObjectData &level, const Selection *sel);
/// The lowest face flagged in the named selection of that name; -1 when none.
int FindProxyFace(const ObjectData &level, const char *selectionName);
/// Flags in sel the lowest face of every proxy selection, then selects the points of
/// the flagged faces.
void SelectProxyFaces(ObjectData &level, Selection &sel);

/// The answers of FindProxyFace, and the first proxy selection (in slot order) that
/// flags a face, for tools that ask them of every proxy: one walk over the named
/// selections instead of a search of the slots by name per question. It describes the
/// level as it was built; changes of the named selections or faces afterwards are not
/// seen.
class ProxyFaceIndex
{
  const ObjectData &_level;
  std::unordered_map<std::string, int, NameHasher> _slotOfName; // the first slot of each name
  std::vector<int> _proxyOfFace;                                // first proxy slot flagging face f, or -1
  mutable std::vector<int> _firstFace;                          // per slot, -2 until asked

public:
  explicit ProxyFaceIndex(const ObjectData &level);
  /// FindProxyFace(level, name).
  int FindProxyFace(const char *name) const;
  /// The first proxy selection (slot order) that flags face f; -1 for none.
  int ProxyOfFace(int f) const { return f >= 0 && f < int(_proxyOfFace.size()) ? _proxyOfFace[size_t(f)] : -1; }
};

} // namespace KorvaneLib
