// Writing the part class of an instance parameter file: the glue areas of every piece
// of every instance, the contacts between them, and the parts as the connected groups
// of pieces.
#include "modeltools/PartInstancing.hpp"

#include "El/ParamFile/ParamFile.hpp"
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/PolygonRegions.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "support/base/AppFrame.hpp"
#include "support/platform/Files.hpp"

namespace KorvaneLib
{

namespace
{

/// Squared distance within which two glue points or centres coincide.
constexpr float GlueTolerance2 = 0.0001f;
/// Region rule of glue areas: same texture, same mapping, normals within 0.01.
constexpr int GlueRegionFlags = RegionSameTexture | RegionSameMapping | 2;
/// The level of an instance model that holds its pieces.
constexpr float PieceLevelResolution = -1.0f;

bool Contains(const AutoArray<int> &list, int value)
{
  for (int v : list)
    if (v == value) return true;
  return false;
}

/// The pieces and glue areas of one instance: one record per named selection of the
/// piece level, one polygon per glue area, placed by the instance transform.
void CollectInstancePieces(const RString &name, const ParamClass &instance, const char *root,
                           AutoArray<SubPartRecord> &records, AutoArray<GluePolygon> &polygons)
{
  LODObject model;
  if (model.Load(ModelPathUnderRoot(MemberString(instance, "model").Data(), root)) != 0) return;
  const int levelIndex = model.FindLevelExact(PieceLevelResolution);
  if (levelIndex < 0) return;
  ObjectData &level = *model.Level(levelIndex);
  const Matrix4P transform = ReadInstanceTransform(instance);
  for (int slot = 0; slot < MaxNamedSelections; ++slot)
  {
    const NamedSelection *piece = level.GetNamedSelection(slot);
    if (!piece) continue;
    SubPartRecord &record = records.Append();
    record.index = records.Size() - 1;
    record.instance = name;
    record.selection = piece->Name();
    AutoArray<AutoArray<Vector3P>> areas;
    CollectGluePolygons(*piece, level, areas, GlueTextureName);
    for (const AutoArray<Vector3P> &area : areas)
    {
      GluePolygon &polygon = polygons.Append();
      polygon.record = record.index;
      Vector3P sum(0, 0, 0);
      for (const Vector3P &p : area)
      {
        Vector3P placed = transform.TransformPoint(p);
        polygon.points.Add(placed);
        sum += placed;
      }
      // An area without points has no centre and never links.
      if (area.Size() > 0) polygon.centre = sum * (1.0f / float(area.Size()));
    }
  }
}

/// Adds the part class: every group of linked records, reached from its first record
/// not yet taken, as one part.
void WriteParts(ParamClass &file, const AutoArray<SubPartRecord> &records)
{
  // A part class from an earlier run is replaced whole.
  if (file.FindEntryNoInheritance("PartInstancies")) file.Delete("PartInstancies");
  ParamClassRef parts = file.AddClass("PartInstancies");
  ParamEntryRef names = parts->AddArray("names");
  AutoArray<bool> taken;
  taken.Resize(records.Size());
  for (bool &t : taken) t = false;
  for (int first = 0; first < records.Size(); ++first)
  {
    if (taken[first]) continue;
    RString partName = NumberedName("Part", names->Size());
    names->AppendString(partName.Data());
    ParamClassRef part = parts->AddClass(partName.Data());
    ParamEntryRef pieces = part->AddArray("pieces");
    AutoArray<int> component;
    component.Add(first);
    for (int k = 0; k < component.Size(); ++k)
    {
      const SubPartRecord &x = records[component[k]];
      RString pieceName = NumberedName("SubPart", pieces->Size());
      pieces->AppendString(pieceName.Data());
      ParamClassRef piece = part->AddClass(pieceName.Data());
      piece->AddStringValue("XRefInstance", x.instance.Data());
      piece->AddStringValue("selection", x.selection.Data());
      for (int link : x.links)
        if (!Contains(component, link)) component.Add(link);
      taken[component[k]] = true;
    }
  }
}

} // namespace

void CollectGluePolygons(const Selection &sel, ObjectData &level, AutoArray<AutoArray<Vector3P>> &out,
                         const char *glueName)
{
  GroupedFaceAdjacency graph;
  BuildPlainFaceGraph(level, graph);
  Selection work(sel);
  AutoArray<int> outline;
  outline.Resize(RegionOutlineSize);
  for (int f = 0; f < level.NFaces(); ++f)
  {
    if (!work.FaceSelected(f) || !EqualNoCaseAscii(level.Face(f).texture.Data(), glueName)) continue;
    Selection region(&level);
    const int length = FindPolygonRegion(level, f, graph, outline.Data(), GlueRegionFlags, &region, &work);
    if (length < 0) continue;
    work -= region;
    AutoArray<Vector3P> &points = out.Append();
    for (int k = 0; k < length; ++k)
      if (outline[k] >= 0) points.Add(level.Point(outline[k]).Position());
  }
}

void LinkGluePolygons(const GluePolygon &a, const GluePolygon &b, AutoArray<SubPartRecord> &records)
{
  const int n = a.points.Size();
  if (n == 0 || b.points.Size() != n) return;
  if (a.centre.Distance2(b.centre) > GlueTolerance2) return;
  if (a.record == b.record || Contains(records[a.record].links, b.record)) return;
  int j = 0;
  while (j < n && !(b.points[j].Distance2(a.points[0]) < GlueTolerance2)) ++j;
  if (j == n) return;
  for (int m = 1; m < n; ++m)
  {
    j = j == 0 ? n - 1 : j - 1;
    if (b.points[j].Distance2(a.points[m]) > GlueTolerance2) return;
  }
  records[a.record].links.Add(b.record);
  records[b.record].links.Add(a.record);
}

bool instPartParamFile(const char *input, const char *output, const char *root)
{
  ParamFile source;
  if (source.Parse(input) != 0)
  {
    ErrorMessage("instPartParamFile: cannot use \"%s\": it cannot be read; \"%s\" is not written", input, output);
    return false;
  }
  const ParamClass *instances = FindMemberClass(source, "XRefInstancies");
  if (!instances)
  {
    // (a file that is not there parses as an empty one)
    const bool there = Platform::FileAttributes(input) != Platform::InvalidAttributes;
    ErrorMessage("instPartParamFile: cannot use \"%s\": %s; \"%s\" is not written", input,
                 there ? "it holds no class XRefInstancies" : "there is no such file", output);
    return false;
  }
  AutoArray<SubPartRecord> records;
  AutoArray<GluePolygon> polygons;
  const int count = MemberArraySize(*instances, "names");
  for (int i = 0; i < count; ++i)
  {
    RString name = MemberArrayString(*instances, "names", i);
    if (const ParamClass *instance = FindMemberClass(*instances, name.Data()))
      CollectInstancePieces(name, *instance, root, records, polygons);
  }
  for (int a = 0; a < polygons.Size(); ++a)
    for (int b = a + 1; b < polygons.Size(); ++b) LinkGluePolygons(polygons[a], polygons[b], records);

  ParamFile result;
  if (result.Parse(input) != 0) return false;
  WriteParts(result, records);
  RString why;
  if (result.Save(output, &why) != 0)
  {
    ErrorMessage("instPartParamFile: cannot write \"%s\": %s", output, why.Data());
    return false;
  }
  return true;
}

} // namespace KorvaneLib
