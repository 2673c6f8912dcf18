// Reading the parts of an instance parameter file.
#include "El/ParamFile/ParamFile.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "modeltools/InstanceParams.hpp"
#include "modeltools/PartInstancing.hpp"

#include <cstring>

namespace KorvaneLib
{

namespace
{

// The comparison is exact, and when two instances share a name the first one is taken.
int FindInstance(const AutoArray<XRefInstanceRecord> &instances, const char *name)
{
  for (int i = 0; i < instances.Size(); ++i)
    if (strcmp(instances[i].name.Data(), name) == 0) return i;
  return -1;
}

} // namespace

void ReadPartInstancies(const ParamFile &file, AutoArray<PartRecord> &parts,
                        const AutoArray<XRefInstanceRecord> &instances)
{
  // Cleared before the class is looked up, so a file without parts leaves no old records behind.
  parts.Clear();
  const ParamClass *partClass = FindMemberClass(file, "PartInstancies");
  if (!partClass) return;
  const int count = MemberArraySize(*partClass, "names");
  for (int i = 0; i < count; ++i)
  {
    const ParamClass *part = FindMemberClass(*partClass, MemberArrayString(*partClass, "names", i).Data());
    // A name without a class leaves no gap, so a record's index can be lower than its place in
    // "names".
    if (!part) continue;
    // The reference stays good through the piece loop because parts grows only here; the loop
    // appends to the record's own list. A part without readable pieces still gets a record.
    PartRecord &record = parts.Append();
    const int pieces = MemberArraySize(*part, "pieces");
    for (int k = 0; k < pieces; ++k)
    {
      const ParamClass *piece = FindMemberClass(*part, MemberArrayString(*part, "pieces", k).Data());
      if (!piece) continue;
      PartPiece &entry = record.pieces.Append();
      // A piece with an unknown instance is kept with index -1, so the index must be checked
      // before it is used on the instance list.
      entry.instance = FindInstance(instances, MemberString(*piece, "XRefInstance").Data());
      entry.selection = MemberString(*piece, "selection");
    }
    record.master = 0;
  }
}

} // namespace KorvaneLib
