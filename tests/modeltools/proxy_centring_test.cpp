// The model files of proxies, and centring those models with their proxies moved.
#include "common/MessageCapture.hpp"
#include "common/TempFolder.hpp"
#include "modellib/LODObject.hpp"
#include "modellib/tools/Proxies.hpp"
#include "modeltools/ProxyCentring.hpp"
#include "modeltools/ProxyModels.hpp"
#include "model/ModelFixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace KorvaneLib;
using namespace ModelFixtures;

TEST(ProxyModelPath, NameAfterThePrefixUnderTheRoot)
{
  struct Case
  {
    const char *name;
    const char *root;
    const char *path;
  };
  const Case cases[] = {
    {"proxy:c.001", "P:\\work\\", "P:\\work\\c.q3m"},
    {"proxy:sub\\tree.12", "P:\\work\\", "P:\\work\\sub\\tree.q3m"},
    {"proxy:\\model.01", "P:\\", "P:\\model.q3m"},
    {"PROXY:a.b.7", "P:\\w\\", "P:\\w\\a.b.q3m"}, // the prefix is only counted
    {"proxy:x", "P:\\", "P:\\x.q3m"},
    {"proxy:", "P:\\", ""},
    {"", "P:\\", ""},
  };
  for (const Case &c : cases)
  {
    Pathname path = ProxyModelPath(c.name, c.root);
    EXPECT_STREQ(path.IsNull() ? "" : path.GetFullPath(), c.path) << c.name;
  }
}

struct Centring : ::testing::Test
{
  TempFolder folder;
  ObjectData level;
  std::string root = folder.Root() + "\\";

  // The model c.q3m: one level, the triangle (1,-1,0) (3,-1,0) (2,1,0), whose bounding
  // box is centred at (2, 0, 0).
  void SaveModel(const std::string &name, bool binarized = false)
  {
    LODObject model(1);
    ObjectData &l = *model.Level(0);
    AddPoints(l, {Vector3P(1, -1, 0), Vector3P(3, -1, 0), Vector3P(2, 1, 0)});
    AddFace(l, {0, 1, 2});
    if (binarized) l.SetNamedProperty("-binarized", "1"); // a model that cannot be saved back
    std::ofstream out(folder.Native(name), std::ios::binary);
    ASSERT_EQ(SaveLodFile(out, model), 0);
  }
  // A proxy of the model at pin, turned by angle about z; its selection.
  const NamedSelection *Proxy(const char *model, Vector3P pin, float angle = 0)
  {
    Matrix4P m = MIdentity;
    m.SetRotationZ(angle);
    EXPECT_TRUE(InsertProxy(level, model, &pin, &m));
    const NamedSelection *found = nullptr;
    for (int slot = 0; slot < MaxNamedSelections; ++slot)
      if (level.GetNamedSelection(slot)) found = level.GetNamedSelection(slot);
    return found;
  }
  Vector3P ModelPoint(const std::string &name, int i)
  {
    LODObject model;
    EXPECT_EQ(model.Load(Pathname(folder.Path(name).c_str())), 0);
    return model.Level(0)->Point(i).Position();
  }
};

void ExpectNear(Vector3P a, Vector3P b, const char *what)
{
  EXPECT_NEAR(a[0], b[0], 1e-5) << what;
  EXPECT_NEAR(a[1], b[1], 1e-5) << what;
  EXPECT_NEAR(a[2], b[2], 1e-5) << what;
}

TEST_F(Centring, ModelCentredOnceAndEveryProxyMovedInItsOwnAxes)
{
  SaveModel("c.q3m");
  const NamedSelection *proxies[] = {Proxy("c", Vector3P(0, 0, 0)), Proxy("c", Vector3P(10, 0, 0), 1.5707963f)};
  EXPECT_TRUE(centerProxies(level, proxies, 2, root.c_str()));
  ExpectNear(level.Point(0).Position(), Vector3P(2, 0, 0), "first proxy");
  ExpectNear(level.Point(3).Position(), Vector3P(10, 2, 0), "second proxy, turned a quarter");
  ExpectNear(ModelPoint("c.q3m", 0), Vector3P(-1, -1, 0), "the model centred once");

  // a second call finds the models centred, moves nothing and saves them unchanged
  std::string centred = folder.Read("c.q3m");
  centerProxies(level, proxies, 2, root.c_str());
  EXPECT_EQ(folder.Read("c.q3m"), centred);
  ExpectNear(level.Point(0).Position(), Vector3P(2, 0, 0), "first proxy again");
  ExpectNear(ModelPoint("c.q3m", 0), Vector3P(-1, -1, 0), "the model again");
}

TEST_F(Centring, ProxiesWithoutAUsableModelStay)
{
  SaveModel("ro.q3m", true);
  Selection empty(&level);
  NamedSelection none(empty, "proxy:c.009");
  const NamedSelection *proxies[] = {
    nullptr,                           // a name that named no selection
    &none,                             // a proxy without a face
    Proxy("missing", Vector3P(1, 0, 0)), // no model file
    Proxy("ro", Vector3P(2, 0, 0)),      // a model that cannot be saved
  };
  std::string before = folder.Read("ro.q3m");
  MessageCapture messages;
  EXPECT_FALSE(centerProxies(level, proxies, 4, root.c_str()));
  EXPECT_NE(messages.Joined().find("cannot load the proxy model"), std::string::npos) << messages.Joined();
  EXPECT_NE(messages.Joined().find("cannot save the centred proxy model"), std::string::npos) << messages.Joined();
  ExpectNear(level.Point(0).Position(), Vector3P(1, 0, 0), "no model");
  ExpectNear(level.Point(3).Position(), Vector3P(2, 0, 0), "not saved");
  EXPECT_EQ(folder.Read("ro.q3m"), before);
  EXPECT_FALSE(folder.Exists("missing.q3m"));
}

TEST_F(Centring, PathsComparedWithoutCase)
{
  SaveModel("c.q3m");
  // "C" names the same model: it is not loaded again but takes the centre found for "c"
  const NamedSelection *proxies[] = {Proxy("c", Vector3P(0, 0, 0)), Proxy("C", Vector3P(5, 0, 0))};
  centerProxies(level, proxies, 2, root.c_str());
  ExpectNear(level.Point(3).Position(), Vector3P(7, 0, 0), "second proxy");
}

} // namespace
