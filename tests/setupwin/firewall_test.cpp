// The firewall functions over a profile of our own (wine's firewall keeps no state):
// programs already allowed, new ones, disabled ones, an empty name and null arguments,
// each with the reports it logs. The authorized-application objects are the system's.

#include "El/WindowsFirewall/Firewall.hpp"
#include "common/MessageCapture.hpp"

#include <gtest/gtest.h>

#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Defines a COM method that only answers E_NOTIMPL. The interfaces are abstract, so every method
// needs a body, and a call the test did not expect comes back as a failure. The arguments are
// variadic because the signatures contain commas.
#define STUB(...) HRESULT STDMETHODCALLTYPE __VA_ARGS__ override { return E_NOTIMPL; }

/// IUnknown and IDispatch of an object that lives on the test's stack.
template <class Interface> class Fake : public Interface
{
public:
  // Every interface asked for yields this same pointer, whatever the identifier. That holds only
  // while callers ask for Interface or one of its bases.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override
  {
    *object = this;
    return S_OK;
  }
  // The count stays fixed because the fixture owns these objects; Release must not delete them,
  // however often the tested code calls it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  STUB(GetTypeInfoCount(UINT *))
  STUB(GetTypeInfo(UINT, LCID, ITypeInfo **))
  STUB(GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *))
  STUB(Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *))
};

class FakeApplication : public Fake<INetFwAuthorizedApplication>
{
public:
  // The one property that answers; the other getters fail with E_NOTIMPL.
  bool enabled = true;
  STUB(get_Name(BSTR *))
  STUB(put_Name(BSTR))
  STUB(get_ProcessImageFileName(BSTR *))
  STUB(put_ProcessImageFileName(BSTR))
  STUB(get_IpVersion(NET_FW_IP_VERSION *))
  STUB(put_IpVersion(NET_FW_IP_VERSION))
  STUB(get_Scope(NET_FW_SCOPE *))
  STUB(put_Scope(NET_FW_SCOPE))
  STUB(get_RemoteAddresses(BSTR *))
  STUB(put_RemoteAddresses(BSTR))
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL *on) override
  {
    *on = enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STUB(put_Enabled(VARIANT_BOOL))
};

/// The allowed list: applications by path; Add records the path of what it is given
/// (wine's application objects keep the path but not the name).
class FakeApplications : public Fake<INetFwAuthorizedApplications>
{
public:
  // Pointers to applications owned elsewhere, here by the fixture; the map never frees them.
  std::map<std::wstring, FakeApplication *> items;
  // The paths in the order of the calls. Neither list changes items, so an added program is still
  // unknown to the next lookup.
  std::vector<std::wstring> added, removed;
  STUB(get_Count(long *))
  HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication *application) override
  {
    // Stays null if the getter fails, and is then recorded as an empty path.
    BSTR path = nullptr;
    application->get_ProcessImageFileName(&path);
    added.push_back(path ? path : L"");
    // The caller owns the string a getter returns; SysFreeString accepts null as well.
    SysFreeString(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Remove(BSTR path) override
  {
    removed.push_back(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(BSTR path, INetFwAuthorizedApplication **application) override
  {
    // The lookup is exact, including case, so a path must arrive just as the test wrote it.
    auto it = items.find(path);
    *application = it == items.end() ? nullptr : it->second;
    // An unknown path gives both a null pointer and the file-not-found error, so the tested code
    // can go by either.
    return it == items.end() ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : S_OK;
  }
  STUB(get__NewEnum(IUnknown **))
};

class FakeProfile : public Fake<INetFwProfile>
{
public:
  FakeApplications applications;
  STUB(get_Type(NET_FW_PROFILE_TYPE *))
  STUB(get_FirewallEnabled(VARIANT_BOOL *))
  STUB(put_FirewallEnabled(VARIANT_BOOL))
  STUB(get_ExceptionsNotAllowed(VARIANT_BOOL *))
  STUB(put_ExceptionsNotAllowed(VARIANT_BOOL))
  STUB(get_NotificationsDisabled(VARIANT_BOOL *))
  STUB(put_NotificationsDisabled(VARIANT_BOOL))
  STUB(get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL *))
  STUB(put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL))
  STUB(get_RemoteAdminSettings(INetFwRemoteAdminSettings **))
  STUB(get_IcmpSettings(INetFwIcmpSettings **))
  STUB(get_GloballyOpenPorts(INetFwOpenPorts **))
  STUB(get_Services(INetFwServices **))
  HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications **list) override
  {
    *list = &applications;
    // Handed out without counting a reference, since the list is a member and lives as long as the
    // profile.
    return S_OK;
  }
};

class Firewall : public ::testing::Test
{
protected:
  MessageCapture messages;
  FakeProfile profile;
  FakeApplication allowed, disabled;

  void SetUp() override
  {
    // The tested code adds real authorized-application objects, and creating those needs COM on
    // this thread.
    CoInitialize(nullptr);
    // Listed but switched off, which differs from not being listed, though both cases log "is
    // disabled" first.
    disabled.enabled = false;
    profile.applications.items[L"C:\\Games\\allowed.exe"] = &allowed;
    profile.applications.items[L"C:\\Games\\disabled.exe"] = &disabled;
  }
  void TearDown() override { CoUninitialize(); }
  // Joins each report as "kind: text", so one comparison checks the kind, the wording, the order
  // and the number of reports.
  std::vector<std::string> Logged() const
  {
    std::vector<std::string> texts;
    for (const MessageCapture::Line &line : messages.lines) texts.push_back(line.kind + ": " + line.text);
    return texts;
  }
};

TEST_F(Firewall, AddApplications)
{
  // The cases share one profile, but Add leaves its items alone, so new.exe is still unknown in
  // the last case. There the empty name ends in E_OUTOFMEMORY, the 0x8007000e of the log, before
  // anything reaches Add.
  struct Case
  {
    const wchar_t *path, *name;
    HRESULT result;
    // Null means that Add must not be called at all.
    const wchar_t *added;
    std::vector<std::string> logged;
  } cases[] = {
      {L"C:\\Games\\allowed.exe", L"Allowed", S_OK, nullptr,
       {"log: Authorized application C:\\Games\\allowed.exe is enabled in the firewall.\n"}},
      {L"C:\\Games\\new.exe", L"New", S_OK, L"C:\\Games\\new.exe",
       {"log: Authorized application C:\\Games\\new.exe is disabled in the firewall.\n",
        "log: Authorized application C:\\Games\\new.exe is now enabled in the firewall.\n"}},
      {L"C:\\Games\\disabled.exe", L"Again", S_OK, L"C:\\Games\\disabled.exe",
       {"log: Authorized application C:\\Games\\disabled.exe is disabled in the firewall.\n",
        "log: Authorized application C:\\Games\\disabled.exe is now enabled in the firewall.\n"}},
      {L"C:\\Games\\new.exe", L"", E_OUTOFMEMORY, nullptr,
       {"log: Authorized application C:\\Games\\new.exe is disabled in the firewall.\n",
        "log: SysAllocString failed: 0x8007000e\n"}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path) + L"|" + c.name));
    // Both recorders are emptied for each case, or the reports and paths of the case before would
    // be counted again.
    messages.lines.clear();
    profile.applications.added.clear();
    EXPECT_EQ(WindowsFirewallAddApp(&profile, c.path, c.name), c.result);
    EXPECT_EQ(profile.applications.added, c.added ? std::vector<std::wstring>{c.added} : std::vector<std::wstring>{});
    EXPECT_EQ(Logged(), c.logged);
  }
}

TEST_F(Firewall, NullArgumentsAreFailedAssertions)
{
  BOOL enabled = TRUE;
  // Each of the two calls has one null argument, so each must fail and log exactly one condition.
  EXPECT_TRUE(FAILED(WindowsFirewallAppIsEnabled(nullptr, L"C:\\x.exe", &enabled)));
  EXPECT_TRUE(FAILED(WindowsFirewallAddApp(&profile, L"C:\\x.exe", nullptr)));
  std::vector<std::string> conditions;
  for (const std::string &text : Logged())
  {
    // rfind from position 0 is a test for the prefix. The source line that follows the bracket is
    // left out of the comparison, so it may change freely.
    ASSERT_EQ(text.rfind("failure: ..\\..\\El\\WindowsFirewall\\firewall(", 0), 0u) << text;
    // 22 is the length of the text searched for, up to and including the opening quote. From ") :
    // Assertion failed 'fwName != 0'" this keeps "fwName != 0'", which is why the expected texts
    // end in a quote.
    conditions.push_back(text.substr(text.find(") : Assertion failed '") + 22));
  }
  EXPECT_EQ(conditions, (std::vector<std::string>{"fwProfile != 0'", "fwName != 0'"}));
}

TEST_F(Firewall, RemoveApplication)
{
  EXPECT_EQ(WindowsFirewallRemoveApp(&profile, L"C:\\Games\\allowed.exe"), S_OK);
  // One entry, equal to the path passed in: it reaches the list unchanged and only once.
  EXPECT_EQ(profile.applications.removed, std::vector<std::wstring>{L"C:\\Games\\allowed.exe"});
}

} // namespace
