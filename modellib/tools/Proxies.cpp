// Proxy triangles, their selection names and the placement read back from them.
#include "modellib/tools/Proxies.hpp"

#include "Es/Containers/NameHash.hpp"
#include "support/base/NumberText.hpp"
#include "support/files/Pathname.hpp"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KorvaneLib
{

namespace
{

RString &ProxyPrefix()
{
  static RString prefix("proxy:");
  return prefix;
}

} // namespace

const char *GetProxyPrefix()
{
  return ProxyPrefix().Data();
}

void SetProxyPrefix(const char *prefix)
{
  ProxyPrefix() = RString(prefix);
}

bool IsProxySelectionName(const char *name)
{
  if (!name) return false;
  const char *prefix = GetProxyPrefix();
  for (; *prefix; ++prefix, ++name)
  {
    char a = *name >= 'A' && *name <= 'Z' ? char(*name + ('a' - 'A')) : *name;
    char b = *prefix >= 'A' && *prefix <= 'Z' ? char(*prefix + ('a' - 'A')) : *prefix;
    if (a != b) return false;
  }
  return true;
}

int EnumProxySelections(ObjectData &level, AutoArray<NamedSelection *> *out)
{
  int count = 0;
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    NamedSelection *sel = level.GetNamedSelection(slot);
    if (!sel || !IsProxySelectionName(sel->Name())) continue;
    ++count;
    if (out) out->Add(sel);
  }
  return count;
}

void GetProxyModelName(RString &out, const char *selectionName)
{
  if (!selectionName) selectionName = "";
  size_t skip = std::strlen(GetProxyPrefix());
  size_t length = std::strlen(selectionName);
  const char *name = selectionName + (skip < length ? skip : length);
  const char *dot = std::strrchr(name, '.');
  out = dot ? RString(name, int(dot - name)) : RString(name);
}

int FormatProxySelectionName(const char *modelPath, char *buffer, int number, int bufferSize)
{
  if (number > MaxProxyNumber) return 0;
  if (!modelPath) modelPath = "";
  std::string name = GetProxyPrefix();
  if (modelPath[0] != '\\' && std::strchr(modelPath, '\\')) name += '\\';
  name.append(modelPath, GetFileExtension(modelPath));
  char digits[16];
  NumText::Format(digits, sizeof(digits), ".%03d", number);
  name += digits;
  int size = int(name.size()) + 1;
  if (buffer && bufferSize >= size) std::memcpy(buffer, name.c_str(), size_t(size));
  return size;
}

namespace
{

// The first proxy selection name of the path that no named selection has; empty when
// every number is taken, or when no slot is free to store it. The name of number n is
// the name of number 1 with its last three digits replaced, so the names of the path
// that are in use follow each other in the level's ordered index of names, by number:
// the walk stops at the first number missing.
std::string FreeProxySelectionName(const ObjectData &level, const char *modelPath)
{
  if (level.FreeNamedSelectionSlot() < 0) return std::string();
  std::vector<char> first(size_t(FormatProxySelectionName(modelPath, nullptr, 1, 0)));
  FormatProxySelectionName(modelPath, first.data(), 1, int(first.size()));
  const size_t length = first.size() - 1, stem = length - 3;
  const ObjectData::NamedSelectionIndex &names = level.NamedSelectionNames();
  int number = 1;
  for (auto it = names.lower_bound(first.data()); it != names.end() && number <= MaxProxyNumber; ++it)
  {
    const std::string &name = it->first;
    if (name.compare(0, stem, first.data(), stem) != 0) break;
    if (name.size() != length) continue;
    const char *digits = name.c_str() + stem;
    if (!std::isdigit((unsigned char)digits[0]) || !std::isdigit((unsigned char)digits[1]) ||
        !std::isdigit((unsigned char)digits[2]))
      continue;
    // three digits order as their numbers do
    if ((digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0') != number) break;
    ++number;
  }
  if (number > MaxProxyNumber) return std::string();
  std::vector<char> name(first);
  FormatProxySelectionName(modelPath, name.data(), number, int(name.size()));
  return name.data();
}

// The proxy triangle of InsertProxy in face `face` over the points first to first + 2,
// which the level already has.
void PlaceProxyTriangle(ObjectData &level, int face, int first, const Vector3P *pin, const Matrix4P *matrix)
{
  FaceT triangle(level, face);
  triangle.SetN(3);
  for (int i = 0; i < 3; ++i)
  {
    triangle.SetPoint(i, first + i);
    triangle.SetNormal(i, 0);
  }

  Vector3P at = pin ? *pin : Vector3P(0, 0, 0);
  Vector3P up = matrix ? matrix->Orientation().Up() : Vector3P(0, 1, 0);
  Vector3P direction = matrix ? matrix->Orientation().Direction() : Vector3P(0, 0, 1);
  const Vector3P corners[3] = {at, at + up * 2.0f, at + direction};
  for (int i = 0; i < 3; ++i)
  {
    level.Point(first + i).SetPosition(corners[i]);
    level.Point(first + i).flags = ProxyPointFlags;
  }
  if (level.NNormals() == 0) level.NewNormal();
}

// The selection of that triangle stored under a free proxy name of the path (built only
// when there is one) and made the current selection; false when it cannot be stored.
bool NameProxy(ObjectData &level, int face, int first, const char *modelPath)
{
  std::string name = FreeProxySelectionName(level, modelPath);
  if (name.empty()) return false;
  // sized to what it holds, not to the level: a level of many proxies would otherwise
  // keep a byte per point and face of the whole level for each of them
  Selection sel(nullptr);
  AutoArray<uint8_t> &weights = sel.Weights();
  AutoArray<uint8_t> &flags = sel.FaceFlagArray();
  weights.Resize(first + 3);
  std::memset(weights.Data(), 0, size_t(first));
  std::memset(weights.Data() + first, 255, 3);
  flags.Resize(face + 1);
  std::memset(flags.Data(), 0, size_t(face));
  flags[face] = 1;
  if (!level.SaveNamedSelection(name.c_str(), &sel)) return false;
  level.UseSelection(0, sel);
  return true;
}

} // namespace

bool SaveProxySelection(ObjectData &level, const char *modelPath, const Selection *sel)
{
  std::string name = FreeProxySelectionName(level, modelPath);
  return !name.empty() && level.SaveNamedSelection(name.c_str(), sel);
}

bool InsertProxy(ObjectData &level, const char *modelPath, const Vector3P *pin, const Matrix4P *matrix)
{
  int face = level.NewFace(), first = level.ReservePoints(3);
  PlaceProxyTriangle(level, face, first, pin, matrix);
  return NameProxy(level, face, first, modelPath);
}

bool InsertProxyByMatrix(const Matrix4P &matrix, ObjectData &level, const char *modelPath)
{
  return InsertProxy(level, modelPath, &matrix.Position(), &matrix);
}

int InsertProxiesByMatrix(ObjectData &level, const std::vector<ProxyPlacement> &proxies)
{
  const int n = int(proxies.size());
  if (n == 0) return 0;
  const int face = level.ReserveFaces(n), first = level.ReservePoints(3 * n);
  // Paths that found no name: nothing frees a number or a slot while the proxies go in.
  std::unordered_set<std::string, NameHasher> full;
  int unnamed = 0;
  for (int i = 0; i < n; ++i)
  {
    const ProxyPlacement &proxy = proxies[size_t(i)];
    PlaceProxyTriangle(level, face + i, first + 3 * i, &proxy.matrix.Position(), &proxy.matrix);
    if (!full.count(proxy.modelPath) && NameProxy(level, face + i, first + 3 * i, proxy.modelPath.c_str())) continue;
    full.insert(proxy.modelPath);
    ++unnamed;
  }
  return unnamed;
}

Matrix4P GetProxyTransform(const FaceT &face)
{
  const ObjectData *level = face.GetOwner();
  if (!level || face.N() < 3) return MIdentity;
  Vector3P corner[3];
  for (int i = 0; i < 3; ++i)
  {
    int p = face.GetPoint(i);
    if (p < 0 || p >= level->NPoints()) return MIdentity;
    corner[i] = level->Point(p).Position();
  }
  Vector3P k = corner[0], l = corner[1], m = corner[2];
  float kl = k.Distance2(l), km = k.Distance2(m), lm = l.Distance2(m);
  // A sorting network over the three edge lengths: afterwards kl <= km <= lm.
  if (km < kl)
  {
    std::swap(l, m);
    std::swap(kl, km);
  }
  if (lm < kl)
  {
    std::swap(k, m);
    std::swap(kl, lm);
  }
  if (lm < km)
  {
    std::swap(k, l);
    std::swap(km, lm);
  }
  Matrix4P result = MIdentity;
  result.Orientation().SetDirectionAndUp(l - k, m - k);
  result.SetPosition(k);
  return result;
}

int FirstSelectedFace(const ObjectData &level, const Selection *sel)
{
  if (!sel) return -1;
  for (int f = 0; f < level.NFaces(); ++f)
    if (sel->FaceSelected(f)) return f;
  return -1;
}

int FindProxyFace(const ObjectData &level, const char *selectionName)
{
  return FirstSelectedFace(level, level.GetNamedSelectionByName(selectionName));
}

ProxyFaceIndex::ProxyFaceIndex(const ObjectData &level)
  : _level(level), _proxyOfFace(size_t(level.NFaces()), -1), _firstFace(size_t(MaxNamedSelections), -2)
{
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *sel = level.GetNamedSelection(slot);
    if (!sel) continue;
    _slotOfName.emplace(sel->Name(), slot); // a later slot of the same name is not found
    if (!IsProxySelectionName(sel->Name())) continue;
    const AutoArray<uint8_t> &flags = sel->FaceFlagArray();
    int n = flags.Size() < level.NFaces() ? flags.Size() : level.NFaces();
    for (int f = 0; f < n; ++f)
      if (flags[f] && _proxyOfFace[size_t(f)] < 0) _proxyOfFace[size_t(f)] = slot;
  }
}

int ProxyFaceIndex::FindProxyFace(const char *name) const
{
  auto found = _slotOfName.find(name ? name : "");
  if (found == _slotOfName.end()) return -1;
  int &face = _firstFace[size_t(found->second)];
  if (face == -2) face = FirstSelectedFace(_level, _level.GetNamedSelection(found->second));
  return face;
}

void SelectProxyFaces(ObjectData &level, Selection &sel)
{
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *proxy = level.GetNamedSelection(slot);
    if (!proxy || !IsProxySelectionName(proxy->Name())) continue;
    int f = FirstSelectedFace(level, proxy);
    if (f >= 0) sel.SetFaceSelected(f, 1);
  }
  sel.SelectPointsFromFaces();
}

} // namespace KorvaneLib
