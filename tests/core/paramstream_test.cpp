// Locks, placeholders, loading and unloading of streamed classes, driven by a stand-in
// class source that records what it is asked.

#include "ParamTestUtil.hpp"

#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <map>

namespace
{

// Writes each query, load and base request to the log, so the tests can check which calls were
// made and in what order.
class StandInSource : public IParamClassSource
{
public:
  std::string log;
  ParamFile *file = nullptr;
  bool ready = true;
  bool canUnload = true;
  // Base name for each stored class. A name with no entry yields an empty text, which stands for
  // no base.
  std::map<std::string, std::string> bases;

  bool SourceQuery(int offset, int size) override
  {
    log += "query " + std::to_string(offset) + "," + std::to_string(size) + ";";
    return ready;
  }
  void LoadClassBody(ParamClass &cls, const char *name) override
  {
    log += std::string("load ") + name + ";";
    // The body is a single int equal to the stored offset, so a test can tell which body was
    // loaded.
    cls.AddIntValue("offset", cls.GetSourceOffset());
  }
  bool ReadBaseName(RString &baseName, const ParamClassPlaceholder &placeholder) override
  {
    log += std::string("base of ") + placeholder.GetName().Data() + ";";
    baseName = bases[placeholder.GetName().Data()].c_str();
    return true;
  }
  ParamFile *GetUnloadFile() const override { return file; }
  RString GetOwnerName() const override { return "owner"; }
  RString GetOwnerFullName() const override { return "owner full"; }
  RString GetDebugName() const override { return "debug"; }
  void SetOwnerName(const char *) override {}
  bool CanUnload() const override { return canUnload; }
  bool QueryReserved(int) const override { return false; }
  void NotifyReserved(int) override {}
};

class ParamStream : public testing::Test
{
protected:
  ParamFile file;
  Ref<StandInSource> source = new StandInSource;
  void SetUp() override
  {
    file.SetName("bin.cfg");
    source->file = &file;
  }
  /// A placeholder member standing for a stored body.
  void AddStored(ParamClass &cls, const char *name, int offset, int size)
  {
    ParamClassPlaceholder *placeholder = new ParamClassPlaceholder(name);
    placeholder->SetOwner(source.GetRef(), false);
    // The offset and size are what the source is later asked with, and the loaded class takes them
    // over.
    placeholder->SetStored(offset, size);
    cls.AddEntry(placeholder);
  }
};

TEST_F(ParamStream, LocksAndTheUnloadList)
{
  ParamClassRef a = file.AddClass("A");
  ParamClassRef b = file.AddClass("B");
  file.SetOwner(source.GetRef(), true);
  // A second reference adds a lock, so freeing a alone does not release A.
  ParamClassRef second = a;
  EXPECT_EQ(a->GetLockCount(), 2);
  EXPECT_EQ(file.GetUnloadCount(), 0);
  // B is let go first, and A follows only with the second reference, which gives the order B, A in
  // the list.
  b.Free();
  a.Free();
  EXPECT_EQ(second->GetLockCount(), 1);
  second.Free();
  // Oldest first; the root never enters.
  EXPECT_EQ(file.GetUnloadCount(), 2);
  EXPECT_EQ(file.GetFirstUnloadable()->GetName(), RStringB("B"));
  EXPECT_FALSE(file.IsInList());
  // Taking a reference again removes the class from the list, so a class in use is not offered for
  // unloading.
  ParamClassRef again = file.FindEntry("B").GetClass();
  EXPECT_EQ(file.GetUnloadCount(), 1);
  EXPECT_EQ(file.GetFirstUnloadable()->GetName(), RStringB("A"));
}

TEST_F(ParamStream, PlaceholdersLoadOnFirstUse)
{
  AddStored(file, "Stored", 100, 20);
  file.SetOwner(source.GetRef(), false);
  // Reading the member by index is enough to load it.
  ParamEntryRef member = file.GetEntry(0);
  EXPECT_EQ(source->log, "load Stored;");
  ASSERT_NE(member->AsClass(), nullptr);
  // A plain pointer adds no lock, so it must not be used after the unload below.
  ParamClass *cls = member->AsClass();
  EXPECT_EQ(cls->GetSourceOffset(), 100);
  EXPECT_EQ(cls->GetStoredSize(), 20);
  EXPECT_EQ(cls->GetParentClass(), &file);
  EXPECT_EQ(cls->FindEntry("offset")->GetInt(), 100);
  // While member was held the class stayed locked; only now does it enter the unload list.
  member = ParamEntryRef();
  EXPECT_EQ(file.GetUnloadCount(), 1);

  // Back to a placeholder, and loaded again by the next lookup.
  file.UnloadEntry(0);
  EXPECT_EQ(file.GetUnloadCount(), 0);
  EXPECT_EQ(file.FindEntry("stored")->AsClass()->GetSourceOffset(), 100);
  EXPECT_EQ(source->log, "load Stored;load Stored;");
}

TEST_F(ParamStream, UnloadKeepsPlaceholderData)
{
  AddStored(file, "Stored", 8, 4);
  file.SetOwner(source.GetRef(), false);
  file.LoadEntry(0);
  file.UnloadEntry(0);
  ParamClassRef view; // nothing loaded by looking at the member count
  // The count includes the placeholder and loads nothing, as the unchanged log shows.
  EXPECT_EQ(file.GetEntryCount(), 1);
  EXPECT_EQ(source->log, "load Stored;");
  // The query carries 8 and 4, so the numbers given before loading came through load and unload.
  // Asking whether a body is ready does not load it.
  EXPECT_TRUE(file.IsEntryReady(0));
  EXPECT_EQ(source->log, "load Stored;query 8,4;");
  source->ready = false;
  EXPECT_FALSE(file.AllBodiesReady(false));
}

TEST_F(ParamStream, ClassesLockedFromOutsideStayLoaded)
{
  ParamClassRef a = file.AddClass("A");
  ParamClassRef inner = a->AddClass("Inner");
  // Gives A, which was built in memory, a stored place to be loaded from again.
  a->SetStored(50, 10);
  file.SetOwner(source.GetRef(), true);
  inner.Free();
  MessageCapture capture;
  // The reference a still holds the class, so the unload is refused with a report and Inner stays.
  file.UnloadEntry(0);
  EXPECT_EQ(capture.Joined(), "Error: Cannot unload bin.cfg/A/\n");
  EXPECT_EQ(a->FindEntry("Inner")->GetName(), RStringB("Inner"));
  a.Free();
  // Locked only from inside its own subtree (Inner's enclosing link): it unloads.
  file.UnloadEntry(0);
  EXPECT_EQ(capture.lines.size(), 1u);
  source->log.clear();
  ParamEntryRef loaded = file.GetEntry(0);
  EXPECT_EQ(source->log, "load A;");
  // Inner existed only in memory. After the unload A holds just what the source puts in, the
  // single offset member.
  EXPECT_EQ(loaded->GetEntryCount(), 1) << "what its body holds";
  EXPECT_STREQ(loaded->GetEntry(0)->GetName(), "offset");
}

TEST_F(ParamStream, ReleaseUnusedClassesUnloadsWhatNobodyHolds)
{
  ParamClassRef a = file.AddClass("A");
  // The temporary reference ends with this statement, so nobody holds B when unused classes are
  // released.
  file.AddClass("B")->SetStored(0, 0);
  file.AddIntValue("v", 1);
  file.SetOwner(source.GetRef(), true);
  file.ReleaseUnusedClasses();
  EXPECT_NE(file.GetEntry(0)->AsClass(), nullptr) << "A is held";
  source->log.clear();
  // A new load shows that B had been unloaded; the class A and the plain value v were left alone.
  file.FindEntry("B");
  EXPECT_EQ(source->log, "load B;");
}

TEST_F(ParamStream, RequestBaseClassMakesTheStoredBaseChainAvailable)
{
  // A class without a source has nothing to wait for, so any name counts as available.
  ParamClass plain("P");
  EXPECT_TRUE(plain.RequestBaseClass("anything", true));

  AddStored(file, "Base", 10, 5);
  AddStored(file, "Derived", 15, 5);
  source->bases["Derived"] = "Base";
  file.SetOwner(source.GetRef(), false);
  EXPECT_TRUE(file.RequestBaseClass("Derived", true));
  // Derived is queried, then its base name read, and the same is done for Base, whose empty base
  // name ends the chain. Loading then runs the other way, so Base is there before Derived needs
  // it.
  EXPECT_EQ(source->log, "query 15,5;base of Derived;query 10,5;base of Base;load Base;load Derived;");

  MessageCapture capture;
  // A missing name is reported but still answers true; false means only that the source is not
  // ready, as for Late below.
  EXPECT_TRUE(file.RequestBaseClass("Missing", true));
  EXPECT_NE(capture.Joined().find(" : Base class requested not found"), std::string::npos);

  AddStored(file, "Late", 20, 5);
  source->ready = false;
  EXPECT_FALSE(file.RequestBaseClass("Late", false));
}

TEST_F(ParamStream, DeepLocksAndDisabledStreaming)
{
  ParamClassRef a = file.AddClass("A");
  ParamClassRef b = a->AddClass("B");
  file.SetOwner(source.GetRef(), true);
  // Locks A and everything nested in it, so B has two locks: its reference and the deep one.
  // UnlockDeep must match it, or neither class would ever be free to unload.
  a->LockDeep();
  EXPECT_EQ(a->GetLockCount(), 3); // the reference, the deep lock, B's enclosing link
  EXPECT_EQ(b->GetLockCount(), 2);
  a->UnlockDeep();
  b.Free();
  a.Free();
  // Both classes are let go, yet the list counts only one.
  EXPECT_EQ(file.GetUnloadCount(), 1);
  // Turning streaming off empties the list and drops the source.
  file.DisableStreaming(true);
  EXPECT_EQ(file.GetUnloadCount(), 0);
  EXPECT_EQ(file.GetSource(), nullptr);
}

TEST_F(ParamStream, PlaceholderAnswers)
{
  ParamClassPlaceholder placeholder("P");
  MessageCapture capture;
  EXPECT_TRUE(placeholder.IsClass());
  // IsClass says yes, but there is no class object to hand out, so a caller has to test AsClass
  // for null.
  EXPECT_EQ(placeholder.AsClass(), nullptr);
  EXPECT_EQ(placeholder.GetClassInterface(), nullptr);
  EXPECT_EQ(placeholder.GetEntryCount(), 0);
  ASSERT_EQ(capture.lines.size(), 4u);
  EXPECT_EQ(capture.lines[0].text, "Getting class from P");
  EXPECT_NE(capture.lines[1].text.find(" : Cannot get interface of unloaded class"), std::string::npos);
  EXPECT_NE(capture.lines[2].text.find(" : Not implemented"), std::string::npos);
  EXPECT_EQ(capture.lines[3].text, "'P/' is not a class.");
}

TEST_F(ParamStream, IndirectSourceNeverUnloads)
{
  // Passes the owner name and readiness queries on to the wrapped source, and answers itself on
  // unloading and the debug name.
  Ref<ParamClassOwnerIndirectNoUnload> indirect = new ParamClassOwnerIndirectNoUnload(source.GetRef());
  EXPECT_STREQ(indirect->GetOwnerName(), "owner");
  EXPECT_STREQ(indirect->GetDebugName(), "(debug - no unload)");
  EXPECT_STREQ(indirect->GetOwnerFullName(), "owner:(debug - no unload)");
  // The wrapped source would say true; the wrapper overrides it.
  EXPECT_FALSE(indirect->CanUnload());
  EXPECT_TRUE(indirect->SourceQuery(1, 2));
  EXPECT_EQ(indirect->GetUnloadFile(), nullptr);
  MessageCapture capture;
  RString name;
  ParamClassPlaceholder placeholder("P");
  // Succeeds with an empty name and one report, as bodies and base names are not read through the
  // wrapper.
  EXPECT_TRUE(indirect->ReadBaseName(name, placeholder));
  EXPECT_TRUE(name.IsEmpty());
  indirect->SetOwnerName("x");
  ParamClass cls("C");
  indirect->LoadClassBody(cls, "C");
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_NE(capture.lines[1].text.find(" : SetOwnerName should never be used on indirect classes"), std::string::npos);

  // Classes of a source that cannot unload never enter a list.
  ParamClassRef a = file.AddClass("A");
  file.SetOwner(indirect.GetRef(), true);
  a.Free();
  EXPECT_EQ(file.GetUnloadCount(), 0);
  EXPECT_STREQ(file.GetOwnerFullName(), "owner:(debug - no unload)");
}

TEST_F(ParamStream, OwnerTextsAndSourcesOfClasses)
{
  ParamClass a("A");
  MessageCapture capture;
  EXPECT_STREQ(a.GetOwnerName(), "");
  EXPECT_NE(capture.Joined().find(" : No owner"), std::string::npos);
  ParamClass b("B");
  b.SetOwner(source.GetRef(), false);
  b.SetStored(4, 8);
  // Source and stored offset are taken together, since the offset means something only within its
  // source.
  a.CopySourceFrom(b);
  EXPECT_EQ(a.GetSource(), source.GetRef());
  EXPECT_EQ(a.GetSourceOffset(), 4);
  capture.lines.clear();
  ParamIntValue v("v", 1);
  ParamClassPlaceholder p("p");
  // A plain value and a placeholder both have no source to give; each gets its own report.
  a.CopySourceFrom(v);
  a.CopySourceFrom(p);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_NE(capture.lines[0].text.find(" : Cannot get a source from non-class"), std::string::npos);
  EXPECT_NE(capture.lines[1].text.find(" : Not a class?"), std::string::npos);
}

TEST_F(ParamStream, SavingLoadsPlaceholders)
{
  AddStored(file, "S", 3, 1);
  file.SetOwner(source.GetRef(), false);
  // The placeholder is loaded in order to be written, so the text holds the body from the source.
  EXPECT_EQ(ParamSaveText(file), "class S\r\n{\r\n\toffset=3;\r\n};\r\n");
}

TEST(ParamLocks, DestroyingARootStillHeldIsReported)
{
  MessageCapture capture;
  ParamClassRef held;
  {
    ParamClass root("Root");
    held = &root;
    // Dropping the last lock must not delete this object, because it is on the stack; the repeated
    // holding checks just that.
    held.Free();
    held = &root;
    ParamClassLinkTracker tracker;
    tracker._target = &root;
    root.SetTracker(&tracker);
    held.Free();
    held = &root;
    // A plain class on the stack cannot outlive its scope: the reference lets go first.
    held.Free();
    EXPECT_EQ(root.GetLinkId()._name, RStringB("Root"));
    EXPECT_FALSE(root.GetDebugText().IsEmpty());
  }
  EXPECT_EQ(capture.Joined(), "");
  ParamClass *root = new ParamClass("Heap");
  {
    ParamClassRef ref(root);
    ParamClassLinkTracker tracker;
    tracker._target = root;
    root->SetTracker(&tracker);
    // The owner lets go while ref still has one lock, so the object survives and the last
    // reference destroys it.
    ParamClass::ReleaseOwned(root);
    EXPECT_EQ(tracker._target, root) << "kept alive while held";
    EXPECT_EQ(capture.lines[0].text, "Class Heap destroyed with lock count 1");
    ref.Free();
    EXPECT_EQ(tracker._target, nullptr) << "soft links see the class go";
  }
}

} // namespace

namespace
{

TEST(ParamFileDebugText, TheFileNamePart)
{
  // The text is what follows the last backslash or the drive colon, and an empty name stays empty.
  struct Case
  {
    const char *name, *text;
  } cases[] = {{"data\\cfg\\main.cfg", "main.cfg"}, {"C:main.cfg", "main.cfg"}, {"main.cfg", "main.cfg"}, {"", ""}};
  for (const Case &c : cases)
  {
    ParamFile file;
    file.SetName(c.name);
    EXPECT_STREQ(file.GetDebugText(), c.text) << c.name;
  }
}

} // namespace
