// Reading the instances of an instance parameter file.
#include "El/ParamFile/ParamFile.hpp"
#include "modeltools/InstanceEntries.hpp"
#include "modeltools/InstanceParams.hpp"

namespace KorvaneLib
{

// Loads instance records from parsed parameter classes. ReadXRefInstancies follows the list of
// class names, each class found fills one record, and the record fills its own texture set from
// the names in materialChange. Names without a class are skipped in both lists, so the results can
// be shorter than the lists.
void TextureSetLoadable::Load(const ParamClass &cls)
{
  from.Clear();
  to.Clear();
  uvShifts.Clear();
  const int count = MemberArraySize(cls, "materialChange");
  for (int i = 0; i < count; ++i)
  {
    const ParamClass *change = FindMemberClass(cls, MemberArrayString(cls, "materialChange", i).Data());
    if (!change) continue;
    // Source and target are appended together once the class is found, so from[i] and to[i] belong
    // to one change and its shifts sit at uvShifts[2i] and uvShifts[2i + 1].
    TextureMaterialPair &source = from.Append();
    source.texture = MemberString(*change, "from_texture");
    source.material = MemberString(*change, "from_kgmat");
    TextureMaterialPair &target = to.Append();
    target.texture = MemberString(*change, "to_texture");
    target.material = MemberString(*change, "to_kgmat");
    uvShifts.Add(MemberFloat(*change, "u_shift"));
    uvShifts.Add(MemberFloat(*change, "v_shift"));
  }
}

void XRefInstanceRecord::Load(const ParamClass &cls)
{
  name = cls.GetName().Data();
  model = MemberString(cls, "model");
  transform = ReadInstanceTransform(cls);
  textures = new TextureSetLoadable;
  textures->Load(cls);
}

void ReadXRefInstancies(const ParamFile &file, AutoArray<XRefInstanceRecord> &records)
{
  records.Clear();
  const ParamClass *instances = FindMemberClass(file, "XRefInstancies");
  if (!instances) return;
  const int count = MemberArraySize(*instances, "names");
  for (int i = 0; i < count; ++i)
  {
    const ParamClass *instance = FindMemberClass(*instances, MemberArrayString(*instances, "names", i).Data());
    if (instance) records.Append().Load(*instance);
  }
}

} // namespace KorvaneLib
