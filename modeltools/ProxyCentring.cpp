// Centring the models of proxies: each model is centred and saved once per call, and
// every proxy of it moves by the removed centre turned into the proxy's axes, so that the
// model shows where it was.
#include "modellib/FaceT.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyCentring.hpp"
#include "modeltools/ProxyModels.hpp"
#include "support/base/AppFrame.hpp"
#include "support/files/PathText.hpp"

#include <string>
#include <vector>

namespace KorvaneLib
{

namespace
{

struct CentredModel
{
  std::string path;
  Vector3P centre;
};

} // namespace

bool centerProxies(ObjectData &level, const NamedSelection *const *proxies, int count, const char *projectRoot)
{
  bool done = true;
  std::vector<CentredModel> centred;
  for (int i = 0; i < count; ++i)
  {
    const NamedSelection *proxy = proxies[i];
    if (!proxy) continue;
    int face = FirstSelectedFace(level, proxy);
    if (face < 0) continue;
    Pathname path = ProxyModelPath(proxy->Name(), projectRoot);
    if (path.IsNull()) continue;
    FaceT triangle(level, face);
    Matrix4P transform = GetProxyTransform(triangle);

    const CentredModel *known = nullptr;
    for (const CentredModel &model : centred)
      if (PathText::EqualNoCase(model.path.c_str(), path.GetFullPath())) known = &model;
    Vector3P c;
    if (known)
      c = known->centre;
    else
    {
      LODObject model;
      RString why;
      if (model.Load(path, &why) != 0)
      {
        ErrorMessage("centerProxies: cannot load the proxy model \"%s\": %s; its proxies stay", path.GetFullPath(),
                     why.Data());
        done = false;
        continue;
      }
      c = model.CenterAll();
      if (model.Save(path, &why) != 0)
      {
        // The proxies of a model that keeps its old place stay where they are.
        ErrorMessage("centerProxies: cannot save the centred proxy model \"%s\": %s; its proxies stay",
                     path.GetFullPath(), why.Data());
        done = false;
        continue;
      }
      centred.push_back({path.GetFullPath(), c});
    }

    const Matrix3P &axes = transform.Orientation();
    Vector3P shift = axes.Aside() * c[0] + axes.Up() * c[1] + axes.Direction() * c[2];
    for (int k = 0; k < triangle.N() && k < MaxFaceVertices; ++k)
    {
      ObjPoint &point = level.Point(triangle.GetPoint(k));
      point.SetPosition(point.Position() + shift);
    }
  }
  return done;
}

} // namespace KorvaneLib
