// Saving and loading script state through a config archive, against a class database in
// memory that keeps what the archive writes and can read it back.

#include "El/Evaluator/GameDataHelpers.hpp"
#include "El/Evaluator/GameStateSave.hpp"
#include "tests/common/MessageCapture.hpp"
#include "tests/engine/EngineTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace
{

struct Node;
typedef std::variant<int, float, std::string, std::vector<std::string>, std::shared_ptr<Node>> Value;

// One class: its entries in the order they were written.
struct Node
{
  std::string path;
  std::vector<std::pair<std::string, Value>> entries;

  Value *Find(const std::string &name)
  {
    for (auto &entry : entries)
      if (entry.first == name) return &entry.second;
    return nullptr;
  }
  void Set(const std::string &name, Value value)
  {
    if (Value *found = Find(name)) *found = std::move(value);
    else entries.emplace_back(name, std::move(value));
  }
  std::shared_ptr<Node> Class(const std::string &name)
  {
    Value *found = Find(name);
    auto *node = found ? std::get_if<std::shared_ptr<Node>>(found) : nullptr;
    return node ? *node : nullptr;
  }
};

class MemoryArray : public ClassArrayItem
{
  std::vector<std::string> _texts;

public:
  explicit MemoryArray(std::vector<std::string> texts) : _texts(std::move(texts)) {}
  int GetItemCount() const override { return int(_texts.size()); }
  RString GetItemText(int index) const override { return RString(_texts[size_t(index)].c_str()); }
};

class MemoryEntry : public ClassEntry
{
  std::shared_ptr<Node> _node;
  Value _value;

  static ClassEntry *Make(const Value &value)
  {
    if (auto *node = std::get_if<std::shared_ptr<Node>>(&value)) return new MemoryEntry(*node);
    auto *entry = new MemoryEntry(nullptr);
    entry->_value = value;
    return entry;
  }

public:
  explicit MemoryEntry(std::shared_ptr<Node> node) : _node(std::move(node)) {}

  int GetEntryCount() const override { return _node ? int(_node->entries.size()) : 0; }
  ClassEntry *FindEntry(const char *name) override
  {
    Value *found = _node ? _node->Find(name) : nullptr;
    return found ? Make(*found) : nullptr;
  }
  ClassEntry *GetEntryAt(int index) override
  {
    if (!_node || index < 0 || index >= int(_node->entries.size())) return nullptr;
    return Make(_node->entries[size_t(index)].second);
  }
  ClassArrayItem *FindArray(const char *name) override
  {
    Value *found = _node ? _node->Find(name) : nullptr;
    auto *texts = found ? std::get_if<std::vector<std::string>>(found) : nullptr;
    return texts ? new MemoryArray(*texts) : nullptr;
  }
  int GetInt() const override
  {
    auto *i = std::get_if<int>(&_value);
    return i ? *i : 0;
  }
  float GetFloat() const override
  {
    auto *f = std::get_if<float>(&_value);
    return f ? *f : 0.0f;
  }
  void GetStringB(RStringB &text) const override
  {
    auto *s = std::get_if<std::string>(&_value);
    text = RStringB(s ? s->c_str() : "");
  }
  void GetContextName(RString &text, const char *itemName) const override
  {
    text = RString(((_node ? _node->path : std::string("?")) + "." + itemName).c_str());
  }
  ClassEntry *AddClass(const char *name, bool) override
  {
    auto child = std::make_shared<Node>();
    child->path = _node->path + "/" + name;
    _node->Set(name, child);
    return new MemoryEntry(child);
  }
  void WriteInt(const char *name, int value) override { _node->Set(name, value); }
  void WriteFloat(const char *name, float value) override { _node->Set(name, value); }
  void WriteString(const char *name, const RStringB &value) override { _node->Set(name, std::string(value.Data())); }
  void WriteArray(const char *name, const AutoArray<RStringB> &texts) override
  {
    std::vector<std::string> all;
    for (int i = 0; i < texts.Size(); i++) all.push_back(texts[i].Data());
    _node->Set(name, all);
  }
};

// A root class and archives over it.
class Store
{
public:
  std::shared_ptr<Node> root = std::make_shared<Node>();
  GameState state;

  Store() { root->path = "root"; }

  void Open(ParamArchive &ar, bool saving, int pass)
  {
    ar.SetEntry(new MemoryEntry(root));
    ar.SetVersion(1);
    ar.SetSaving(saving);
    ar.SetPass(pass);
    ar.SetParams(&state);
  }

  template <class Step>
  int Save(Step step)
  {
    ParamArchive ar;
    Open(ar, true, 0);
    return step(ar);
  }
  /// Both passes, stopping at the first error.
  template <class Step>
  int Load(Step step)
  {
    for (int pass = 1; pass <= 2; pass++)
    {
      ParamArchive ar;
      Open(ar, false, pass);
      if (int result = step(ar)) return result;
    }
    return 0;
  }
};

GameValue TreeOfValues()
{
  GameValue inner = MakeArray({GameValue(2.0f), MakeNil(GameScalar), GameValue("x y")});
  GameValue withEmpty = MakeArray({GameValue(), GameValue(false)});
  return MakeArray({GameValue(1.5f), GameValue("text"), GameValue(true), inner, MakeArray({}), withEmpty,
                    MakeNil(GameAny), MakeGameValue<GameDataIf>(true)});
}

TEST(StateSave, TreeOfValuesReadsBackEqual)
{
  MessageCapture messages;
  Store store;
  GameValue saved = TreeOfValues();
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", saved, 1); }));
  GameValue loaded;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", loaded, 1); }));
  EXPECT_EQ(Text(saved), Text(loaded));
  EXPECT_EQ("[1.5,\"text\",true,[2,scalar,\"x y\"],[],[<null>,false],any,true]", Text(loaded));
  EXPECT_TRUE(loaded.GetArray()[7].GetType() == GameIf);
  EXPECT_TRUE(loaded.GetArray()[3].GetArray()[1].GetType() == GameScalar);
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();
}

TEST(StateSave, SavedForm)
{
  Store store;
  GameValue value = MakeArray({GameValue(1.0f), MakeNil(GameAny)});
  GameValue empty;
  GameValue emptyArray = MakeArray({});
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) {
    return SerializeGameValue(ar, "a", value, 1) | SerializeGameValue(ar, "b", empty, 1) |
           SerializeGameValue(ar, "c", emptyArray, 1);
  }));
  std::shared_ptr<Node> data = store.root->Class("a")->Class("data");
  EXPECT_EQ(std::vector<std::string>{"ARRAY"}, std::get<std::vector<std::string>>(*data->Class("type")->Find("type")));
  std::shared_ptr<Node> items = data->Class("value");
  EXPECT_EQ(2, std::get<int>(*items->Find("items")));
  std::shared_ptr<Node> nil = items->Class("Item1")->Class("data");
  EXPECT_EQ(1, std::get<int>(*nil->Find("nil")));
  EXPECT_EQ(std::vector<std::string>{"ANY"}, std::get<std::vector<std::string>>(*nil->Class("type")->Find("type")));
  // An empty value goes out as a nothing value; an empty array saves no class.
  std::shared_ptr<Node> nothing = store.root->Class("b")->Class("data");
  EXPECT_EQ(std::vector<std::string>{"NOTHING"},
            std::get<std::vector<std::string>>(*nothing->Class("type")->Find("type")));
  EXPECT_EQ(nullptr, store.root->Class("c")->Class("data")->Class("value"));

  GameValue back = GameValue(1.0f), backArray;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) {
    return SerializeGameValue(ar, "b", back, 1) | SerializeGameValue(ar, "c", backArray, 1);
  }));
  EXPECT_EQ(nullptr, back.GetData());
  EXPECT_EQ("[]", Text(backArray));
}

TEST(StateSave, Types)
{
  MessageCapture messages;
  Store store;
  GameType emptyType, set = GameScalar | GameString;
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) {
    return SerializeGameType(ar, "e", emptyType, 1) | SerializeGameType(ar, "s", set, 1);
  }));
  EXPECT_EQ(std::vector<std::string>{""}, std::get<std::vector<std::string>>(*store.root->Class("e")->Find("type")));
  EXPECT_EQ((std::vector<std::string>{"SCALAR", "STRING"}),
            std::get<std::vector<std::string>>(*store.root->Class("s")->Find("type")));

  // Names in any case; an unknown name is reported and skipped.
  store.root->Class("s")->Set("type", std::vector<std::string>{"scalar", "FOO"});
  GameType e, s;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) {
    return SerializeGameType(ar, "e", e, 1) | SerializeGameType(ar, "s", s, 1);
  }));
  EXPECT_TRUE(e == GameAny);
  EXPECT_TRUE(s == GameScalar);
  EXPECT_EQ("Unknown variable type FOO\n", messages.Joined());
}

TEST(StateSave, VariablesAndTheirSecondPass)
{
  MessageCapture messages;
  Store store;
  GameVarSpace space;
  space._vars.Add(GameVariable(RString("_a"), GameValue(1.0f), false));
  space._vars.Add(GameVariable(RString("_b"), GameValue("b"), true));
  space._vars.Add(GameVariable(RString("_c"), TreeOfValues(), false));
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeVariables(ar, space); }));
  std::shared_ptr<Node> vars = store.root->Class("Variables");
  EXPECT_EQ(3, std::get<int>(*vars->Find("items")));
  EXPECT_EQ(15, std::get<int>(*vars->Find("slots")));
  EXPECT_NE(nullptr, vars->Class("Item2"));
  EXPECT_EQ(nullptr, vars->Class("Item3"));

  GameVarSpace loaded;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeVariables(ar, loaded); }));
  ASSERT_EQ(3, loaded._vars.NItems());
  for (const char *name : {"_a", "_b", "_c"})
  {
    const GameVariable &a = space._vars.Get(name), &b = loaded._vars.Get(name);
    ASSERT_TRUE(loaded._vars.NotNull(b)) << name;
    EXPECT_EQ(Text(a._value), Text(b._value)) << name;
    EXPECT_EQ(a._readOnly, b._readOnly) << name;
  }
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();

  // Pass 2 against a table that no longer matches.
  auto pass2 = [&](GameVarSpace &target) {
    ParamArchive ar;
    store.Open(ar, false, 2);
    return SerializeVariables(ar, target);
  };
  loaded._vars.Add(GameVariable(RString("_d"), GameValue(4.0f), false));
  EXPECT_EQ(GameStateArchiveMismatch, pass2(loaded));
  EXPECT_NE(std::string::npos, messages.Joined().find("root/Variables.items: Item count not matching: 3!=4\n"))
    << messages.Joined();
  EXPECT_NE(std::string::npos, messages.Joined().find("Error in statement: ar.Serialize(\"Variables\", _vars, 1)"));

  // A saved name that differs only in case is the same variable; another is not.
  messages.lines.clear();
  loaded._vars.Remove("_d");
  std::shared_ptr<Node> item0 = vars->Class("Item0");
  std::string original = std::get<std::string>(*item0->Find("name"));
  std::string upper = original;
  upper[1] = char(upper[1] - 'a' + 'A');
  item0->Set("name", upper);
  EXPECT_EQ(0, pass2(loaded));
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();
  item0->Set("name", std::string("_zz"));
  EXPECT_EQ(GameStateArchiveMismatch, pass2(loaded));
  EXPECT_NE(std::string::npos, messages.Joined().find("Variable name changed: " + original +
                                                      "!=_zz in root/Variables/Item0.name\n"))
    << messages.Joined();
}

// Variables go out in byte order of their names, whatever buckets the hash's key gave
// them, and come back from that order.
TEST(StateSave, VariablesAreSavedInNameOrder)
{
  MessageCapture messages;
  Store store;
  GameVarSpace space;
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back("_v" + std::to_string((i * 7919) % 1000));
  for (const std::string &name : names) space._vars.Add(GameVariable(RString(name.c_str()), GameValue(1.0f), false));
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeVariables(ar, space); }));
  std::sort(names.begin(), names.end());
  std::shared_ptr<Node> vars = store.root->Class("Variables");
  for (size_t i = 0; i < names.size(); i++)
  {
    std::shared_ptr<Node> item = vars->Class(("Item" + std::to_string(i)).c_str());
    ASSERT_NE(nullptr, item) << i;
    EXPECT_EQ(names[i], std::get<std::string>(*item->Find("name"))) << i;
  }
  GameVarSpace loaded;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeVariables(ar, loaded); }));
  EXPECT_EQ(300, loaded._vars.NItems());
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();
}

// Counts are checked against the entries of their class before anything is allocated.
TEST(StateSave, CountsTheArchiveCannotHoldAreRefused)
{
  for (int count : {-1, -2147483647 - 1, 2, 1000000000, 2147483647})
  {
    MessageCapture messages;
    Store store;
    GameValue value = MakeArray({GameValue(1.0f)});
    ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", value, 1); }));
    store.root->Class("v")->Class("data")->Class("value")->Set("items", count);
    GameValue loaded;
    EXPECT_EQ(GameStateArchiveMismatch,
              store.Load([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", loaded, 1); }))
      << count;
    EXPECT_NE(std::string::npos,
              messages.Joined().find("root/v/data/value.items: Item count not valid: " + std::to_string(count)))
      << messages.Joined();
  }
  for (auto [items, slots] : {std::pair{-1, 0}, std::pair{1000000, 0}, std::pair{1, -5}, std::pair{1, 1000000000}})
  {
    MessageCapture messages;
    Store store;
    GameVarSpace space;
    space._vars.Add(GameVariable(RString("_a"), GameValue(1.0f), false));
    ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeVariables(ar, space); }));
    store.root->Class("Variables")->Set("items", items);
    store.root->Class("Variables")->Set("slots", slots);
    GameVarSpace loaded;
    EXPECT_EQ(GameStateArchiveMismatch, store.Load([&](ParamArchive &ar) { return SerializeVariables(ar, loaded); }));
    EXPECT_EQ(0, loaded._vars.NItems());
    EXPECT_FALSE(loaded._vars.HasTable());
    EXPECT_NE(std::string::npos, messages.Joined().find("Item count not valid")) << messages.Joined();
  }
}

TEST(StateSave, ItemsWithoutACountAreReadByPosition)
{
  Store store;
  GameValue value = MakeArray({GameValue(1.0f), GameValue("two")});
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", value, 1); }));
  std::shared_ptr<Node> items = store.root->Class("v")->Class("data")->Class("value");
  items->entries.erase(items->entries.begin()); // "items"
  GameValue loaded;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", loaded, 1); }));
  EXPECT_EQ("[1,\"two\"]", Text(loaded));
}

TEST(StateSave, NamespacesAreFoundByName)
{
  MessageCapture messages;
  Store store;
  GameDataNamespace ns(&store.state, RString("Mission"), true);
  GameValue value(&ns);
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeGameValue(ar, "n", value, 1); }));
  EXPECT_EQ("Mission", std::get<std::string>(*store.root->Class("n")->Class("data")->Find("name")));
  store.root->Class("n")->Class("data")->Set("name", std::string("MISSION"));
  GameValue loaded;
  ASSERT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeGameValue(ar, "n", loaded, 1); }));
  EXPECT_EQ(&ns, loaded.GetNamespace());
  // A name that no namespace has gives no value.
  store.root->Class("n")->Class("data")->Set("name", std::string("other"));
  GameValue missing;
  EXPECT_EQ(0, store.Load([&](ParamArchive &ar) { return SerializeGameValue(ar, "n", missing, 1); }));
  EXPECT_EQ(nullptr, missing.GetData());
  EXPECT_TRUE(messages.lines.empty()) << messages.Joined();
}

TEST(StateSave, ValueOfAnotherTypeIsReported)
{
  MessageCapture messages;
  Store store;
  GameValue text("a");
  ASSERT_EQ(0, store.Save([&](ParamArchive &ar) { return SerializeGameValue(ar, "v", text, 1); }));
  GameDataScalar scalar;
  ParamArchive ar, sub;
  store.Open(ar, false, 1);
  ParamArchive data;
  ASSERT_TRUE(ar.OpenSubclass("v", sub));
  ASSERT_TRUE(sub.OpenSubclass("data", data));
  EXPECT_EQ(GameStateArchiveMismatch, scalar.Serialize(data));
  EXPECT_NE(std::string::npos, messages.Joined().find("root/v/data.type: Value type not matching: ")) << messages.Joined();
}

} // namespace
