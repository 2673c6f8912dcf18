/*
 * Saves and loads objects through ParamArchive and checks versions, defaults, passes and error
 * reports. An archive is first given an entry, a direction, a version and a pass; its Serialize
 * then calls the object's own Serialize, which hands each field back to the archive. The in-memory
 * entry turns those calls into reads and writes on a tree of nodes, which the tests can inspect
 * afterwards. Results travel up as ints, with 0 for success. The error context and the current
 * database functions are shared by all archives.
 */
#include "El/ParamArchive/ParamArchive.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace
{

/// A class database in memory: what the archive writes, it can read back.
struct Node
{
  // Grows with each nested class, as in root/car/wheel, and becomes the front part of an error
  // context.
  std::string path;
  std::map<std::string, std::variant<int, float, std::string>> values;
  // Shared pointers let the tree outlive the entries that look into it, so one archive can save
  // and a later one load.
  std::map<std::string, std::shared_ptr<Node>> classes;
  // Counts Finish calls, so a test can see that each saved class was closed exactly once.
  int finished = 0;
};

// An entry is either a class, with _node set, or a single value, with _node null. Entries are
// created with new and passed on as raw pointers.
class MemoryEntry : public ClassEntry
{
  std::shared_ptr<Node> _node;
  std::variant<int, float, std::string> _value;

public:
  explicit MemoryEntry(std::shared_ptr<Node> node) : _node(std::move(node)) {}
  explicit MemoryEntry(std::variant<int, float, std::string> value) : _value(std::move(value)) {}

  // Values and nested classes both count; a single value has no children.
  int GetEntryCount() const override { return _node ? int(_node->values.size() + _node->classes.size()) : 0; }
  ClassEntry *FindEntry(const char *name) override
  {
    if (!_node) return nullptr;
    // Values are searched before classes, so a value hides a class of the same name. The value is
    // copied into the new entry, while a class entry shares its node.
    if (auto v = _node->values.find(name); v != _node->values.end()) return new MemoryEntry(v->second);
    if (auto c = _node->classes.find(name); c != _node->classes.end()) return new MemoryEntry(c->second);
    return nullptr;
  }
  // No conversion takes place: a value stored as another type reads as 0.
  int GetInt() const override
  {
    if (auto *i = std::get_if<int>(&_value)) return *i;
    return 0;
  }
  float GetFloat() const override
  {
    if (auto *f = std::get_if<float>(&_value)) return *f;
    return 0;
  }
  // Leaves the text as it was when the entry holds no string.
  void GetStringB(RStringB &text) const override
  {
    if (auto *s = std::get_if<std::string>(&_value)) text = RStringB(s->c_str());
  }
  void GetContextName(RString &text, const char *itemName) const override
  {
    text = RString(((_node ? _node->path : std::string("?")) + "." + itemName).c_str());
  }
  // Needs a class entry, since _node is used unchecked, as in the Write methods. An existing class
  // of that name is replaced by an empty one.
  ClassEntry *AddClass(const char *name, bool) override
  {
    auto child = std::make_shared<Node>();
    child->path = _node->path + "/" + name;
    _node->classes[name] = child;
    return new MemoryEntry(child);
  }
  // Writing a name again replaces the old value and its type.
  void WriteInt(const char *name, int value) override { _node->values[name] = value; }
  void WriteFloat(const char *name, float value) override { _node->values[name] = value; }
  void WriteString(const char *name, const RStringB &value) override { _node->values[name] = std::string(value.Data()); }
  void Finish() override { _node->finished++; }
};

struct Wheel : SerializeClass
{
  int size = 0;
  int Serialize(ParamArchive &ar) override { return ar.Serialize("size", size, 1); }
};

struct Car : SerializeClass
{
  int speed = 0;
  float mass = 0;
  bool electric = false;
  RString name;
  int gears = 5;   ///< written from version 3 on
  int doors = 4;   ///< default 4
  Wheel wheel;
  // The first nonzero result ends the work, so the fields after a failure are not touched. The
  // third argument is the archive version from which a field exists, the fourth its default.
  int Serialize(ParamArchive &ar) override
  {
    if (int r = ar.Serialize("speed", speed, 1)) return r;
    if (int r = ar.Serialize("mass", mass, 1)) return r;
    if (int r = ar.Serialize("electric", electric, 1)) return r;
    if (int r = ar.Serialize("name", name, 1)) return r;
    if (int r = ar.Serialize("gears", gears, 3)) return r;
    if (int r = ar.Serialize("doors", doors, 1, 4)) return r;
    return ar.Serialize("wheel", wheel, 1);
  }
};

/// Saves or loads a car through a top archive over a node.
int Transfer(Car &car, const std::shared_ptr<Node> &root, bool saving, int version, int pass = 1)
{
  // Each transfer uses a fresh archive, so only the node tree carries data from saving to loading.
  ParamArchive ar;
  ar.SetEntry(new MemoryEntry(root));
  ar.SetSaving(saving);
  ar.SetVersion(version);
  ar.SetPass(pass);
  return ar.Serialize("car", car, 1);
}

TEST(ParamArchive, SavesAndLoadsVersionedFields)
{
  auto root = std::make_shared<Node>();
  root->path = "root";
  Car car;
  car.speed = 120;
  car.mass = 1.5f;
  car.electric = true;
  car.name = "tiny";
  car.gears = 6;
  car.wheel.size = 17;
  EXPECT_EQ(Transfer(car, root, true, 2), 0);
  const Node &saved = *root->classes.at("car");
  EXPECT_EQ(saved.values.count("gears"), 0u); // newer than the archive
  EXPECT_EQ(saved.values.count("doors"), 0u); // equal to its default
  // The archive stores a bool as an int, so the lookup must ask for int.
  EXPECT_EQ(std::get<int>(saved.values.at("electric")), 1);
  EXPECT_EQ(saved.finished, 1);
  EXPECT_EQ(saved.classes.at("wheel")->finished, 1);

  Car back;
  // Starts away from the default, so that the 4 checked below can only come from loading.
  back.doors = 2;
  EXPECT_EQ(Transfer(back, root, false, 2), 0);
  EXPECT_EQ(back.speed, 120);
  EXPECT_EQ(back.mass, 1.5f);
  EXPECT_TRUE(back.electric);
  EXPECT_STREQ(back.name.Data(), "tiny");
  EXPECT_EQ(back.gears, 5); // not read: newer than the archive
  EXPECT_EQ(back.doors, 4); // missing: the default
  EXPECT_EQ(back.wheel.size, 17);
}

TEST(ParamArchive, OtherPassesReadNothing)
{
  auto root = std::make_shared<Node>();
  root->path = "root";
  Car car;
  car.speed = 9;
  car.wheel.size = 3;
  ASSERT_EQ(Transfer(car, root, true, 3), 0);
  Car back;
  // The data exists, but it is asked for in pass 2. Skipping it is a success, and the fields keep
  // their initial 0.
  EXPECT_EQ(Transfer(back, root, false, 3, 2), 0);
  EXPECT_EQ(back.speed, 0);
  EXPECT_EQ(back.wheel.size, 0);
}

TEST(ParamArchive, DefaultsWithAVersionAboveTheArchive)
{
  ParamArchive ar;
  ar.SetEntry(new MemoryEntry(std::make_shared<Node>()));
  ar.SetVersion(1);
  int value = 7;
  // The field needs version 2 and the archive has 1, so it counts as missing.
  EXPECT_EQ(ar.Serialize("x", value, 2, 3), 0);
  EXPECT_EQ(value, 3); // loading: the default
  ar.SetSaving(true);
  value = 7;
  EXPECT_EQ(ar.Serialize("x", value, 2, 3), 0);
  EXPECT_EQ(value, 7);
}

// Installs itself as the current database functions for its lifetime and then puts the previous
// ones back. Several of these must be destroyed in reverse order, or an outdated pointer would be
// restored.
class NoEntryCode : public ClassDbFunctions
{
  // Read before the constructor's body runs, so it still sees the previous functions.
  ClassDbFunctions *_previous = CurrentClassDbFunctions;

public:
  NoEntryCode() { CurrentClassDbFunctions = this; }
  ~NoEntryCode() override { CurrentClassDbFunctions = _previous; }
  // A nonzero code lets the test tell a missing entry from success.
  int GetNoEntryError() const override { return 10; }
};

TEST(ParamArchive, MissingEntriesLeaveTheirContext)
{
  NoEntryCode functions;
  auto root = std::make_shared<Node>();
  root->path = "root";
  ParamArchive ar;
  ar.SetEntry(new MemoryEntry(root));
  // Version 0 meets the minimum of 0 used below. With a higher minimum the field would be skipped
  // by version and not reported as missing.
  ar.SetVersion(0);
  ar.SetPass(1);
  int value = 7;
  EXPECT_EQ(ar.Serialize("missing", value, 0), 10);
  // A failed read leaves the variable alone.
  EXPECT_EQ(value, 7);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "root.missing");
  Wheel wheel;
  EXPECT_EQ(ar.Serialize("wheel", wheel, 0), 10);
  // The context is static, and the newer failure has replaced root.missing.
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "root.wheel");
  // with a default a missing value is no error and clears the context
  EXPECT_EQ(ar.Serialize("missing", value, 0, 42), 0);
  EXPECT_EQ(value, 42);
  EXPECT_STREQ(ParamArchive::GetErrorContext().Data(), "");
}

TEST(ParamArchive, DefaultDatabaseStoresNothing)
{
  Ref<ClassDb> db(CurrentClassDbFunctions->CreateClassDb());
  Car car;
  car.speed = 50;
  car.doors = 2;
  {
    // The inner scope destroys the saving archive before another one opens the same database.
    ParamArchive ar;
    ar.SetEntry(db->CreateRootEntry());
    ar.SetSaving(true);
    ar.SetVersion(3);
    EXPECT_EQ(ar.Serialize("car", car, 1), 0);
  }
  EXPECT_EQ(car.doors, 2); // saving never changes the object
  ParamArchive ar;
  ar.SetEntry(db->CreateRootEntry());
  ar.SetVersion(3);
  ar.SetPass(1);
  int value = 5;
  EXPECT_EQ(ar.Serialize("x", value, 0), 0);
  // With the default functions an absent value is no error: the call returns 0 and the variable
  // keeps its 5.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(ar.Serialize("car", car, 1), 0);
  EXPECT_EQ(car.speed, 50);
  EXPECT_EQ(ar.GetEntryCount(), 0);
}

TEST(ParamArchive, NoEntryCountWhenSaving)
{
  // Must exist before the call whose report it collects.
  MessageCapture messages;
  ParamArchive ar;
  ar.SetSaving(true);
  // The wrong use is reported and answered with 0, so the caller goes on running.
  EXPECT_EQ(ar.GetEntryCount(), 0);
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_EQ(messages.lines[0].kind, "failure");
  EXPECT_NE(messages.lines[0].text.find(" : No entry count available when saving"), std::string::npos);
}

TEST(ParamArchive, StatementErrors)
{
  MessageCapture messages;
  ReportStatementError("arCls.Serialize(\"items\", n, minVersion)");
  EXPECT_EQ(messages.Joined(), "Error in statement: arCls.Serialize(\"items\", n, minVersion)\n");
  EXPECT_EQ(messages.lines[0].kind, "error");
}

TEST(ParamArchive, SubEntriesAndSettings)
{
  auto root = std::make_shared<Node>();
  root->path = "root";
  root->values["v"] = 3;
  ParamArchive ar;
  ar.SetVersion(4);
  ar.SetPass(1);
  int params = 0;
  ar.SetParams(&params);
  ParamArchive sub;
  // The parent needs no entry of its own; the sub-archive takes over its version, pass, params and
  // direction.
  ar.OpenSubEntry(new MemoryEntry(root), sub);
  EXPECT_EQ(sub.GetVersion(), 4);
  EXPECT_EQ(sub.GetPass(), 1);
  // The params pointer is handed on as it is, so the object behind it must outlive both archives.
  EXPECT_EQ(sub.GetParams(), &params);
  EXPECT_TRUE(sub.IsLoading());
  int v = 0;
  EXPECT_EQ(sub.Serialize("v", v, 0), 0);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(sub.GetEntryCount(), 1);
  ParamArchive none;
  // A missing class is answered with false.
  EXPECT_FALSE(sub.OpenSubclass("absent", none));
}

} // namespace
