// Config classes: lookups through bases and enclosing classes, wrong-kind reports with
// context paths, adding and replacing members, access levels and base resolution.

#include "ParamTestUtil.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

namespace
{

/// cfg\main.cfg { class Vehicles { class Base {wheels=4;}; class Car: Base {maxSpeed=120;}; }; scale=2; }
class Fixture : public testing::Test
{
protected:
  // Declared before the references, so it is destroyed after them and no class is still held when
  // the file goes.
  ParamFile file;
  ParamClassRef vehicles, base, car;
  // Base has to be added before Car, because SetBaseByName finds only members that come earlier in
  // the enclosing class.
  void SetUp() override
  {
    file.SetName("cfg\\main.cfg");
    file.AddIntValue("scale", 2);
    vehicles = file.AddClass("Vehicles");
    base = vehicles->AddClass("Base");
    base->AddIntValue("wheels", 4);
    car = vehicles->AddClass("Car");
    car->SetBaseByName("Base");
    car->AddIntValue("maxSpeed", 120);
  }
};

using ParamClassTest = Fixture;

TEST_F(ParamClassTest, ContextTexts)
{
  // A member name is joined with a dot, while a class alone ends in a slash.
  EXPECT_STREQ(car->GetContext("maxSpeed"), "cfg\\main.cfg/Vehicles/Car.maxSpeed");
  EXPECT_STREQ(car->GetContext(), "cfg\\main.cfg/Vehicles/Car/");
  ParamEntryRef speed = car->FindEntry("maxSpeed");
  // A value knows no enclosing class, so its context is just its own name; without a name, only
  // the slash is left.
  EXPECT_STREQ(speed->GetContext(), "maxSpeed/");
  ParamIntValue unnamed(nullptr, 1);
  EXPECT_STREQ(unnamed.GetContext(), "/");
}

TEST_F(ParamClassTest, ContextIsCutAt511Characters)
{
  ParamClassRef cls = car;
  // Six names of 101 characters, each with a slash, add 612 characters, so the path passes the
  // limit and loses its end, including the member name. The start is kept.
  std::string name(100, 'n');
  for (int i = 0; i < 6; i++) cls = cls->AddClass((name + char('a' + i)).c_str());
  RString context = cls->GetContext("member");
  EXPECT_EQ(context.GetLength(), ParamContextMaxLength);
  EXPECT_EQ(std::string(context).substr(0, 27), "cfg\\main.cfg/Vehicles/Car/n");
  MessageCapture capture;
  cls->GetInt();
  // The 17 extra characters are the opening quote and "' is not a value"; the context inside the
  // message is cut at the same limit.
  EXPECT_EQ(capture.lines[0].text.size(), size_t(ParamContextMaxLength) + 17);
}

TEST_F(ParamClassTest, FindEntrySearchesTheBaseChainButNotEnclosingClasses)
{
  ParamClassRef sports = vehicles->AddClass("Sports");
  sports->SetBaseByName("Car");
  // The search goes from Sports to Car to Base and ignores case.
  EXPECT_EQ(sports->FindEntry("WHEELS")->GetInt(), 4); // from the base of the base
  ParamEntryRef found = sports->FindEntry("wheels");
  EXPECT_EQ(found.GetClass(), base.GetClass()) << "the class part is the class that answered";
  EXPECT_TRUE(sports->FindEntry("scale").IsNull());
  EXPECT_TRUE(sports->FindEntryNoInheritance("wheels").IsNull());
  // The second argument opens the search to enclosing classes and the third to bases. scale is in
  // the file, two levels above Sports, so plain FindEntry misses it.
  EXPECT_EQ(sports->Lookup("scale", true, true, ParamEntryAllVisible::Instance())->GetInt(), 2);
  // When the entry found is itself a class, both parts of the reference name that class, not the
  // one that was searched.
  ParamEntryRef cls = vehicles->FindEntry("car");
  EXPECT_EQ(cls.GetPointer(), car.GetClass());
  EXPECT_EQ(cls.GetClass(), car.GetClass());
}

TEST_F(ParamClassTest, BasesAreSearchedBeforeEnclosingClasses)
{
  // Now wheels is 4 in Car's base and 3 in its enclosing class. With bases allowed 4 wins; with
  // them switched off the search goes outwards and finds 3.
  vehicles->AddIntValue("wheels", 3);
  EXPECT_EQ(car->Lookup("wheels", true, true, ParamEntryAllVisible::Instance())->GetInt(), 4);
  EXPECT_EQ(car->Lookup("wheels", true, false, ParamEntryAllVisible::Instance())->GetInt(), 3);
}

// Hides the one member whose name matches exactly, case included, and calls every root invisible,
// so a class is invisible however its own name compares.
class HideNamed : public IParamVisibleTest
{
public:
  // Has no initial value, so it must be set before the first entry is tested.
  const char *hidden;
  bool IsVisibleIn(const ParamClass &, const ParamEntry &entry) const override
  {
    return strcmp(entry.GetName(), hidden) != 0;
  }
  bool IsRootVisible(const ParamClass &) const override { return false; }
};

TEST_F(ParamClassTest, InvisibleMembersAreTreatedAsAbsent)
{
  HideNamed test;
  test.hidden = "maxSpeed";
  MessageCapture capture;
  // A hidden member gives a null reference, as an absent one would, but each attempt is reported.
  EXPECT_TRUE(car->FindEntry("maxSpeed", test).IsNull());
  EXPECT_FALSE(car->IsEntryVisible("maxSpeed", test));
  EXPECT_EQ(capture.Joined(), "Entry maxSpeed in Car is not visible\nEntry maxSpeed in Car is not visible\n");
  test.hidden = "Car";
  EXPECT_FALSE(car->IsVisible(test));
  test.hidden = "x";
  EXPECT_FALSE(car->IsVisible(test)) << "the root is not visible";
}

TEST_F(ParamClassTest, WrongKindReportsCarryTheContext)
{
  ParamEntryRef speed = car->FindEntry("maxSpeed");
  MessageCapture capture;
  // Wrong-kind calls do not fail hard: they report at level 3 and return a zero, the error entry
  // or null.
  EXPECT_EQ(car->GetInt(), 0);
  EXPECT_EQ(speed->Size(), 0);
  ParamEntryRef error = speed->GetEntryByName("x");
  EXPECT_TRUE(error.IsError());
  // The error entry answers this silently, which is why the six calls up to Clear give five
  // reports.
  EXPECT_EQ(error->GetEntryCount(), 0);
  // FindEntry returns null on a value, not the error entry, but reports the same text as
  // GetEntryByName.
  EXPECT_TRUE(speed->FindEntry("x").IsNull());
  speed->Clear();
  ASSERT_EQ(capture.lines.size(), 5u);
  for (const auto &line : capture.lines) EXPECT_EQ(line.level, 3);
  EXPECT_EQ(capture.lines[0].text, "'cfg\\main.cfg/Vehicles/Car/' is not a value");
  EXPECT_EQ(capture.lines[1].text, "Size: 'maxSpeed/' not an array");
  EXPECT_EQ(capture.lines[2].text, "'maxSpeed/' is not a class ('x' accessed)");
  EXPECT_EQ(capture.lines[3].text, "'maxSpeed/' is not a class ('x' accessed)");
  EXPECT_EQ(capture.lines[4].text, "'maxSpeed/' is not an array.");
}

TEST_F(ParamClassTest, FailedLookupsKeepReturningTheErrorEntry)
{
  MessageCapture capture;
  ParamEntryRef missing = car->GetEntryByName("nothing");
  ASSERT_TRUE(missing.IsError());
  // The error entry has an empty context, so the message shows nothing before the dot. Chained
  // lookups therefore need no check at each step, but the first message is the one that names the
  // place.
  ParamEntryRef again = missing->GetEntryByName("deeper");
  EXPECT_TRUE(again.IsError());
  EXPECT_EQ(again->GetInt(), 0);
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.lines[0].text, "No entry 'cfg\\main.cfg/Vehicles/Car.nothing'.");
  EXPECT_EQ(capture.lines[1].text, "No entry '.deeper'.");
  EXPECT_EQ(capture.lines[2].text, "'/' is not a value");
  EXPECT_EQ(car->GetEntryByName("wheels")->GetInt(), 4);
  // GetEntryByName gives the class that was asked, though the value comes from Base; FindEntry
  // gives the class that answered.
  EXPECT_EQ(car->GetEntryByName("wheels").GetClass(), car.GetClass());
}

TEST_F(ParamClassTest, FindEntryPathStopsSilentlyAtTheDeepestClass)
{
  MessageCapture capture;
  // maxSpeed is a value, so the walk ends at Car, the last class it reached. The caller cannot
  // tell from the result alone that part of the path was left over.
  EXPECT_EQ(file.FindEntryPath("Vehicles/Car/maxSpeed").GetPointer(), car.GetClass());
  EXPECT_EQ(file.FindEntryPath("Vehicles/Car").GetPointer(), car.GetClass());
  // A doubled or trailing slash is passed over, but a leading one stops the walk at the file, as
  // the "/Vehicles" case shows.
  EXPECT_EQ(file.FindEntryPath("Vehicles//Car/").GetPointer(), car.GetClass());
  EXPECT_EQ(file.FindEntryPath("Missing/Car").GetPointer(), &file);
  EXPECT_EQ(file.FindEntryPath("/Vehicles").GetPointer(), &file);
  EXPECT_EQ(file.FindEntryPath("scale/x").GetPointer(), &file);
  EXPECT_EQ(capture.Joined(), "");
}

TEST_F(ParamClassTest, NamesAreUniqueWithoutRegardToCase)
{
  MessageCapture capture;
  // The new entry replaces the old one and brings its own spelling, so the count stays 1. An
  // assertion comes first, then a message of kind "user".
  car->AddEntry(new ParamIntValue("MAXSPEED", 7));
  EXPECT_EQ(car->GetEntryCount(), 1);
  EXPECT_STREQ(car->GetEntry(0)->GetName(), "MAXSPEED");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_NE(capture.lines[0].text.find(" : Entry already exists"), std::string::npos);
  EXPECT_EQ(capture.lines[1].kind + ":" + capture.lines[1].text, "user:Config: 'MAXSPEED' already defined in 'Car'.");
  capture.lines.clear();
  // Passing true promises that the name is new. Breaking the promise gives four lines and one of
  // kind "error", and the entry is replaced all the same.
  car->AddEntry(new ParamIntValue("maxspeed", 8), true);
  ASSERT_EQ(capture.lines.size(), 4u);
  EXPECT_NE(capture.lines[0].text.find(" : Guaranteed unique Entry already exists"), std::string::npos);
  EXPECT_EQ(capture.lines[1].kind, "error");
  EXPECT_EQ(car->GetEntryByName("maxSpeed")->GetInt(), 8);
}

TEST_F(ParamClassTest, AddingExistingMembers)
{
  ParamEntryRef array = car->AddArray("list");
  array->AppendInt(1);
  // Adding an array that exists returns the same entry, emptied: the 1 appended above is gone.
  ParamEntryRef again = car->AddArray("list");
  EXPECT_EQ(again.GetPointer(), array.GetPointer());
  EXPECT_EQ(again->Size(), 0);
  // An existing class is returned as it is, whatever the case of the name.
  EXPECT_EQ(vehicles->AddClass("car").GetClass(), car.GetClass());

  MessageCapture capture;
  EXPECT_TRUE(vehicles->AddClass("Car", false, false).NotNull());
  // A value holds this name, so the result is null and the value stays.
  ParamClassRef notClass = car->AddClass("maxSpeed");
  EXPECT_TRUE(notClass.IsNull());
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_NE(capture.lines[0].text.find("Assertion failed 'entry->IsClass()'"), std::string::npos);
  capture.lines.clear();
  // The second message is the one Clear gives on a value: adding goes on to empty the entry it
  // found.
  car->AddArray("maxSpeed");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_NE(capture.lines[0].text.find("Assertion failed 'entry->IsArray()'"), std::string::npos);
  EXPECT_EQ(capture.lines[1].text, "'maxSpeed/' is not an array.");
}

TEST_F(ParamClassTest, AccessLevelsGuardChanges)
{
  car->AddStringValue("name", "old");
  car->SetAccessMode(PAReadAndCreate);
  MessageCapture capture;
  // At this level an existing text keeps its old value and the attempt is reported, while the int
  // below changes and a new member is accepted, both without a report.
  car->AddStringValue("name", "new");
  EXPECT_STREQ(car->FindEntry("name")->GetStringRaw(), "old");
  car->AddIntValue("maxSpeed", 130);
  EXPECT_EQ(car->FindEntry("maxSpeed")->GetInt(), 130);
  car->AddStringValue("added", "yes");
  EXPECT_TRUE(car->FindEntry("added").NotNull());
  EXPECT_EQ(capture.Joined(), "Trying to modify add-only entry cfg\\main.cfg/Vehicles/Car.name\n");
  capture.lines.clear();

  car->SetAccessMode(PAReadOnly);
  car->AddStringValue("other", "x");
  // Refused adds return null, so a caller has to check before using the result.
  EXPECT_TRUE(car->AddClass("Sub").IsNull());
  EXPECT_TRUE(car->AddArray("arr").IsNull());
  EXPECT_TRUE(car->FindEntry("other").IsNull());
  EXPECT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.lines[0].text, "Trying to modify read-only entry cfg\\main.cfg/Vehicles/Car.other");
}

TEST_F(ParamClassTest, InheritAccessMode)
{
  vehicles->SetAccessMode(PAReadOnly);
  // Car accepts the new class although Vehicles is read-only: the guard looks at the level of the
  // class itself, not of those around it.
  ParamClassRef sub = car->AddClass("Sub");
  sub->InheritAccessMode();
  // Car, between the two, has the default level, so the search went on outwards to Vehicles.
  EXPECT_EQ(sub->GetAccessMode(), PAReadOnly);
  base->SetAccessMode(PAReadAndCreate);
  // Base says add-only and Vehicles says read-only; Car takes the answer of its base.
  car->InheritAccessMode();
  EXPECT_EQ(car->GetAccessMode(), PAReadAndCreate) << "the base comes first";
  ParamClassRef loose = file.AddClass("Loose");
  loose->InheritAccessMode();
  // Neither a base nor the enclosing file sets a level, so the default stays.
  EXPECT_EQ(loose->GetAccessMode(), PADefault);
}

TEST_F(ParamClassTest, SetAccessModeDeepReachesDeclarations)
{
  // The third argument makes a declaration, a class with a name but no body.
  ParamClassRef declared = car->AddClass("Declared", false, true);
  MessageCapture capture;
  car->SetAccessModeDeep(PAReadOnly);
  EXPECT_EQ(declared->GetAccessMode(), PAReadOnly);
  // The deep change goes down through members and does not follow the base link.
  EXPECT_EQ(base->GetAccessMode(), PADefault);
  EXPECT_EQ(capture.Joined(), "class 'cfg\\main.cfg/Vehicles/Car/Declared/' is not defined\n");
  EXPECT_FALSE(declared->IsDefined());
  // Asking a declaration for an entry yields the error entry, not null.
  EXPECT_TRUE(declared->GetEntry(0).IsError());
  EXPECT_TRUE(declared->GetEntryByName("x").IsError());
  EXPECT_EQ(capture.lines.back().text,
            "class 'cfg\\main.cfg/Vehicles/Car/Declared/' is not defined ('x' accessed)");
}

TEST_F(ParamClassTest, SetBaseByNameUsesOnlyEarlierMembers)
{
  ParamClassRef outer = file.AddClass("Outer");
  ParamClassRef early = outer->AddClass("B");
  early->AddIntValue("which", 1);
  ParamClassRef a = outer->AddClass("A");
  // B was added before A, so the sibling is found directly.
  a->SetBaseByName("B");
  EXPECT_EQ(a->GetBaseClass(), early.GetClass());

  // B after A in the enclosing class: searched in the enclosing class's base chain, then
  // in its enclosing classes.
  ParamClassRef b2 = file.AddClass("B2");
  ParamClassRef other = file.AddClass("Other");
  ParamClassRef a2 = other->AddClass("A2");
  // This B2 comes after A2 and must be passed over, which leaves the one in the file.
  other->AddClass("B2");
  a2->SetBaseByName("B2");
  EXPECT_EQ(a2->GetBaseClass(), b2.GetClass());

  MessageCapture capture;
  // A name that is not found drops the old base instead of keeping it; the empty name below clears
  // it as well.
  a->SetBaseByName("Nowhere");
  EXPECT_EQ(a->GetBaseClass(), nullptr);
  EXPECT_EQ(capture.Joined(), "Cannot find base Nowhere for cfg\\main.cfg/Outer/A/\n");
  a->SetBaseByName("B");
  a->SetBaseByName("");
  EXPECT_EQ(a->GetBaseClass(), nullptr);
}

TEST_F(ParamClassTest, BaseChainsCannotLoop)
{
  MessageCapture capture;
  // Base is already the base of Car, so this link would close a circle and every search through
  // bases would run forever. It is refused and Base stays without a base.
  base->SetBase(car.GetClass());
  EXPECT_EQ(base->GetBaseClass(), nullptr);
  EXPECT_EQ(capture.lines.size(), 1u);
  // A class as its own base is refused too, and the earlier link to Base survives.
  car->SetBase(car.GetClass());
  EXPECT_EQ(car->GetBaseClass(), base.GetClass());
}

TEST_F(ParamClassTest, DeleteRemovesMembers)
{
  // Deleting a name that is not there changes nothing.
  car->Delete("absent");
  EXPECT_EQ(car->GetEntryCount(), 1);
  car->Delete("MAXSPEED");
  EXPECT_EQ(car->GetEntryCount(), 0);
}

TEST_F(ParamClassTest, DeletingAClassStillInUseKeepsItUntilTheLastUserLetsGo)
{
  // Base is the base of Car, held by the fixture and by the reference to wheels.
  ParamEntryRef wheels = car->FindEntry("wheels");
  MessageCapture capture;
  vehicles->Delete("Base");
  // The member list shrinks at once, even though the class object lives on.
  EXPECT_EQ(vehicles->GetEntryCount(), 1);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0].text, "Class Base destroyed with lock count 3");
  EXPECT_NE(capture.lines[1].text.find(" : Class destroyed, but still locked"), std::string::npos);
  // Every user still reads it; memory checks see no freed memory being used.
  EXPECT_EQ(wheels->GetInt(), 4);
  EXPECT_EQ(car->FindEntry("wheels")->GetInt(), 4);
  EXPECT_STREQ(base->GetContext(), "Base/") << "cut off from its enclosing class";
  wheels = ParamEntryRef();
  base.Free();
  // With the value reference and the fixture's reference gone, the one lock left is Car's base
  // link.
  EXPECT_EQ(car->GetBaseClass()->GetLockCount(), 1);
  car->SetBaseByName(""); // the last user: the class goes now
  EXPECT_EQ(car->FindEntry("wheels").GetPointer(), nullptr);
}

TEST_F(ParamClassTest, ReplacingAClassStillInUseKeepsItAlive)
{
  MessageCapture capture;
  vehicles->AddEntry(new ParamClass("Base"));
  EXPECT_EQ(capture.lines.size(), 4u); // replaced, and still in use
  // Car's base link still points to the old object and its wheels, while a lookup by name now
  // finds the new, empty class.
  EXPECT_EQ(car->FindEntry("wheels")->GetInt(), 4);
  EXPECT_EQ(vehicles->FindEntry("Base")->GetEntryCount(), 0);
}

TEST(ParamClassLifetime, DestroyingAFileWhileItsClassesAreHeld)
{
  // Declared outside the inner block, so that these two outlive the file.
  ParamClassRef held;
  ParamEntryRef value;
  MessageCapture destroyed;
  {
    ParamFile file;
    ParamPrepareFile(file, "main.cfg");
    ParamClassRef a = file.AddClass("A");
    a->AddStringValue("text", "abc");
    ParamClassRef b = a->AddClass("B");
    b->AddIntValue("n", 5);
    // Gives the file a context for evaluation, so the end of the test can show that this is gone
    // along with the file.
    file.SetContextClass(&file);
    held = b;
    value = a->FindEntry("text");
    // Only held, on B, and value, on A, keep anything in use when the block ends.
    a.Free();
    b.Free();
  }
  EXPECT_EQ(destroyed.lines.size(), 2u);
  EXPECT_EQ(destroyed.lines[0].text, "Class A destroyed with lock count 1");
  // The file is gone; what is held is whole and evaluates through no file.
  EXPECT_EQ(held->FindEntry("n")->GetInt(), 5);
  // The link outwards is cut, so nothing can walk from B into freed memory.
  EXPECT_EQ(held->GetParentClass(), nullptr);
  EXPECT_STREQ(value->GetString(), "abc");
  MessageCapture capture;
  // Reading the text needs no file, but turning "abc" into a number does, so this reports and
  // gives 0.
  EXPECT_EQ(value->GetFloat(), 0.0f);
  EXPECT_EQ(capture.Joined(), "Cannot evaluate 'abc' - no file\n");
  held.Free();
  value = ParamEntryRef();
}

TEST_F(ParamClassTest, GetEntryOutsideTheMembersReturnsTheErrorEntry)
{
  // Car has one member, so 1 is the first index past the end; the extreme values check the range
  // test itself.
  for (int i : {-1, 1, 1000, INT_MIN, INT_MAX})
  {
    MessageCapture capture;
    ParamEntryRef entry = car->GetEntry(i);
    EXPECT_TRUE(entry.IsError()) << i;
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, 3);
    EXPECT_EQ(capture.lines[0].text, "Config: 'cfg\\main.cfg/Vehicles/Car/' has no entry " + std::to_string(i) + ".");
  }
  EXPECT_EQ(car->GetEntry(0)->GetInt(), 120);
}

// Keeps the bytes in the order they are fed, so that a test can compare them one by one.
class Sum : public ParamCheckAccumulator
{
public:
  std::string bytes;
  void AddBytes(const void *data, int count) override { bytes.append(static_cast<const char *>(data), size_t(count)); }
};

TEST_F(ParamClassTest, CheckValuesCoverProtectedClasses)
{
  // No class is at the verified level yet. Once Car is, the file answers yes although Car sits two
  // levels down.
  EXPECT_FALSE(file.NeedsCheckValue());
  car->AddStringValue("t", "ab");
  car->SetAccessMode(PAReadOnlyVerified);
  EXPECT_TRUE(file.NeedsCheckValue());
  Sum sum;
  file.UpdateCheckValue(sum);
  // 120 is 0x78, stored in four bytes with the lowest first. The length is given because a C
  // string would end at the first zero byte. Member names are not part of the sum: the text's
  // bytes follow directly, then the class name and the base name.
  std::string expected("\x78\x00\x00\x00", 4); // maxSpeed 120
  expected += "ab";
  expected += "CarBase";
  EXPECT_EQ(sum.bytes, expected);
}

TEST_F(ParamClassTest, ContentsSizeCountsMembers)
{
  // The size of a class includes what is nested in it, so it grows from Car to Vehicles to the
  // file.
  EXPECT_GT(file.GetContentsSize(), vehicles->GetContentsSize());
  EXPECT_GT(vehicles->GetContentsSize(), car->GetContentsSize());
  int before = car->GetContentsSize();
  // Compact gives back spare room and ReserveEntries takes more, so the size counts room that is
  // set aside, not just the members in use.
  car->Compact();
  EXPECT_LT(car->GetContentsSize(), before);
  car->ReserveEntries(100);
  EXPECT_GT(car->GetContentsSize(), before);
}

} // namespace
