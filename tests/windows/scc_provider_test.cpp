/*
 * Tests how the source control provider is found, loaded and released, and how a project behaves
 * on one that is incomplete. Most tests write registry keys through RegisteredStandIn, construct
 * an SccProvider that reports its load result through a pointer, and then open a project on it.
 * The control block's log shows which calls reached the DLL. Scopes set the order of release: the
 * project goes before the provider, and the provider before the test asks whether the DLL is still
 * loaded.
 */
#include "support/scc/MsSccProject.hpp"

#include "common/TempFolder.hpp"
#include "windows/StandInRegistration.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SccProviderRegistry, WithoutTheKeysTheProviderIsMissing)
{
  // Keys left in the registry by an earlier run would make the load succeed.
  RemoveProviderRegistration();
  int result = 0;
  SccProvider provider(&result);
  EXPECT_EQ(result, SccLoadNoPath);
  EXPECT_FALSE(provider.IsLoaded());
  EXPECT_EQ(provider.Path(), nullptr);
}

TEST(SccProviderRegistry, TheRegistryChainFindsAndLoadsTheProvider)
{
  RegisteredStandIn registered;
  {
    int result = -1;
    SccProvider provider(&result);
    ASSERT_EQ(result, SccLoadOk);
    EXPECT_TRUE(provider.IsLoaded());
    EXPECT_EQ(std::string(provider.Path()), registered.path);
    // A second load changes nothing.
    EXPECT_EQ(provider.Load(), SccLoadOk);
    // With a provider already loaded, the name is not used: a different one still gives SccLoadOk.
    EXPECT_EQ(provider.Load("another.dll"), SccLoadOk);

    StandInControl *control = registered.Control();
    ASSERT_NE(control, nullptr);
    {
      MsSccProject project(provider);
      ASSERT_EQ(project.OpenProject("$/game", "C:\\game", "", "tester"), 0);
      const char *three[] = {"a.q3m", "b.q3m", "c.q3m"};
      control->log[0] = 0;
      EXPECT_EQ(project.RemoveFiles(three, 3, nullptr), 0);
      // Three files go to the provider as one call with n=3, not as three calls.
      EXPECT_STREQ(control->log, "Remove n=3 \"a.q3m\" \"b.q3m\" \"c.q3m\" comment=\"\" flags=0\n");
    }
  }
  // Loaded once, released once.
  EXPECT_FALSE(registered.IsLoaded());
}

TEST(SccProviderRegistry, AProviderWithoutARequiredEntryPointIsTreatedAsAbsent)
{
  RegisteredStandIn registered("scc_standin_nocheckout.dll");
  int result = 0;
  SccProvider provider(&result);
  EXPECT_EQ(result, SccLoadMissingEntry);
  EXPECT_FALSE(provider.IsLoaded());
  EXPECT_FALSE(registered.IsLoaded());

  // A project built on it anyway calls nothing.
  SccInitOptions options;
  // The failure to initialize comes back through `options`, since a constructor has no result of
  // its own.
  MsSccProject project(provider, &options);
  EXPECT_EQ(options.result, SccErrInitializeFailed);
  EXPECT_EQ(project.CheckOut("f", nullptr), SccErrNotSupported);
  EXPECT_EQ(project.GetStatus("f"), SccStatusUnknown);
}

// SccDirQueryInfo is the one entry point the library can do without: the load still
// reports the missing entry point, but the provider stays usable.
TEST(SccProviderRegistry, AProviderWithoutTheFolderQueryStaysLoaded)
{
  RegisteredStandIn registered("scc_standin_nodirquery.dll");
  int result = 0;
  SccProvider provider(&result);
  EXPECT_EQ(result, SccLoadMissingEntry);
  ASSERT_TRUE(provider.IsLoaded());
  MsSccProject project(provider);
  ASSERT_EQ(project.OpenProject("$/game", "C:\\game", "", "tester"), 0);
  StandInControl *control = registered.Control();
  ASSERT_NE(control, nullptr);
  control->log[0] = 0;
  // Without the folder query the answer is true, and the empty log shows that the provider was not
  // asked.
  EXPECT_TRUE(project.IsDirControlled("C:\\game"));
  EXPECT_STREQ(control->log, "");
}

TEST(SccProviderLoading, ABareNameIsNeverTakenFromTheCurrentFolder)
{
  TempFolder folder;
  std::string planted = folder.Path("planted_scc.dll");
  // A copy of a working provider, so a failed load by bare name can only come from the search; the
  // full path below proves the copy loads.
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "scc_standin.dll").c_str(), planted.c_str(), FALSE));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Root().c_str()));
  int bare = 0;
  {
    SccProvider provider;
    bare = provider.Load("planted_scc.dll");
  }
  int full = 0;
  {
    SccProvider provider;
    full = provider.Load(planted.c_str());
  }
  // Restored before the results are checked, and because Windows does not remove a folder that is
  // the current one.
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(bare, SccLoadFailed);
  EXPECT_EQ(full, SccLoadOk);

  // Beside the program, a bare name is found.
  SccProvider provider;
  EXPECT_EQ(provider.Load("scc_standin.dll"), SccLoadOk);
}

} // namespace
