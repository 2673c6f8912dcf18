/*
 * Adds programs to, and removes them from, the authorised applications of the current Windows
 * Firewall profile. The two bool functions go through WithProfile, which initialises COM, fetches
 * the profile, runs one operation on it and undoes both in reverse order. The HRESULT functions do
 * the COM work and need COM already initialised on the calling thread. In them interface pointers
 * start as null and are released by hand on the way out, while BSTR texts free themselves. The
 * first failing step decides the result.
 */
#include "El/WindowsFirewall/Firewall.hpp"

#include "support/base/AppFrame.hpp"

#include <initguid.h>
#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

namespace
{

// Only reports, and execution goes on, so each function tests its pointers again and returns
// E_POINTER. As a macro it gives the line of the failed check in __LINE__.
#define FIREWALL_ASSERT(condition)                                                                               \
  do                                                                                                             \
  {                                                                                                              \
    if (!(condition)) FailureMessage("%s(%d) : Assertion failed '%s'", "..\\..\\El\\WindowsFirewall\\firewall", \
                                     __LINE__, #condition);                                                      \
  } while (0)

// On Windows wchar_t is 16 bits wide, so the code units match. The pointer belongs to the string
// and holds only while that string lives unchanged.
const wchar_t *W(const std::u16string &text) { return reinterpret_cast<const wchar_t *>(text.c_str()); }

/// A path for the reports, in the ANSI code page.
std::string Ansi(const wchar_t *text)
{
  // With length -1 the count includes the terminating zero: "ab" gives n = 3. A result of 0 means
  // failure, and the function then returns an empty text.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? size_t(n) : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  // Going through c_str() builds the result up to the first zero, so the terminator counted in n
  // does not become part of it.
  return out.c_str();
}

/// A BSTR copy of a text, freed when it goes; null for a null or empty text.
class Bstr
{
public:
  // SysFreeString accepts null, so the destructor needs no test for the null case.
  explicit Bstr(const wchar_t *text) : _text(text && *text ? SysAllocString(text) : nullptr) {}
  ~Bstr() { SysFreeString(_text); }
  // A copy would free the same BSTR a second time.
  Bstr(const Bstr &) = delete;
  Bstr &operator=(const Bstr &) = delete;
  BSTR get() const { return _text; }

private:
  BSTR _text;
};

template <class T> void Release(T *&object)
{
  // Null is accepted, so cleanup code can pass pointers that were never filled. Setting the
  // pointer to null makes a repeated call do nothing.
  if (object) object->Release();
  object = nullptr;
}

/// Runs one profile operation with COM initialised for the thread.
template <class Operation> bool WithProfile(Operation operation, const char *failure)
{
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // RPC_E_CHANGED_MODE means the thread already runs COM in another threading mode. COM is usable
  // then, so the work goes on.
  if (FAILED(com) && com != RPC_E_CHANGED_MODE)
  {
    LogMessage("CoInitializeEx failed: 0x%08lx\n", (unsigned long)com);
    return false;
  }
  INetFwProfile *profile = nullptr;
  HRESULT result = WindowsFirewallInitialize(&profile);
  if (FAILED(result)) LogMessage("WindowsFirewallInitialize failed: 0x%08lx\n", (unsigned long)result);
  else
  {
    result = operation(profile);
    // The failure text serves as the format, so it must take exactly one unsigned long.
    if (FAILED(result)) LogMessage(failure, (unsigned long)result);
  }
  // The profile must go before CoUninitialize, as COM may be closed for the thread after that.
  Release(profile);
  // Each successful CoInitializeEx needs its CoUninitialize, including S_FALSE for a thread
  // already initialised. After RPC_E_CHANGED_MODE there is nothing to balance.
  if (SUCCEEDED(com)) CoUninitialize();
  return SUCCEEDED(result);
}

} // namespace

bool AddFirewallApplication(const std::u16string &path, const std::u16string &name)
{
  // Capturing by reference is enough: the operation runs before WithProfile returns, while path
  // and name still exist.
  return WithProfile([&](INetFwProfile *profile) { return WindowsFirewallAddApp(profile, W(path), W(name)); },
                     "WindowsFirewallAddApp failed: 0x%08lx\n");
}

bool RemoveFirewallApplication(const std::u16string &path)
{
  return WithProfile([&](INetFwProfile *profile) { return WindowsFirewallRemoveApp(profile, W(path)); },
                     "WindowsFirewallRemoveApp failed: 0x%08lx\n");
}

// Goes from the firewall manager to its local policy and on to the current profile. The output is
// set to null first and filled only by the last step. On success the caller owns the profile and
// must release it.
HRESULT WindowsFirewallInitialize(INetFwProfile **fwProfile)
{
  FIREWALL_ASSERT(fwProfile != 0);
  if (!fwProfile) return E_POINTER;
  *fwProfile = nullptr;
  INetFwMgr *manager = nullptr;
  INetFwPolicy *policy = nullptr;
  HRESULT result = CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                    reinterpret_cast<void **>(&manager));
  if (FAILED(result)) LogMessage("CoCreateInstance failed: 0x%08lx\n", (unsigned long)result);
  else if (FAILED(result = manager->get_LocalPolicy(&policy)))
    LogMessage("get_LocalPolicy failed: 0x%08lx\n", (unsigned long)result);
  else if (FAILED(result = policy->get_CurrentProfile(fwProfile)))
    LogMessage("get_CurrentProfile failed: 0x%08lx\n", (unsigned long)result);
  // Reached after success and failure alike. The profile has its own reference count, so it
  // outlives these two.
  Release(policy);
  Release(manager);
  return result;
}

HRESULT WindowsFirewallAppIsEnabled(INetFwProfile *fwProfile, const wchar_t *fwProcessImageFileName, BOOL *fwAppEnabled)
{
  FIREWALL_ASSERT(fwProfile != 0);
  FIREWALL_ASSERT(fwProcessImageFileName != 0);
  FIREWALL_ASSERT(fwAppEnabled != 0);
  if (!fwProfile || !fwProcessImageFileName || !fwAppEnabled) return E_POINTER;
  *fwAppEnabled = FALSE;
  INetFwAuthorizedApplications *applications = nullptr;
  HRESULT result = fwProfile->get_AuthorizedApplications(&applications);
  if (FAILED(result))
  {
    LogMessage("get_AuthorizedApplications failed: 0x%08lx\n", (unsigned long)result);
    return result;
  }
  Bstr image(fwProcessImageFileName);
  // Null stands for an empty path as well as a failed allocation, and both give E_OUTOFMEMORY. The
  // list is released by hand before this early return.
  if (!image.get())
  {
    result = E_OUTOFMEMORY;
    LogMessage("SysAllocString failed: 0x%08lx\n", (unsigned long)result);
    Release(applications);
    return result;
  }
  INetFwAuthorizedApplication *application = nullptr;
  // A failure of Item is not passed on: it counts as "not listed", which gives S_OK with the flag
  // left FALSE.
  if (SUCCEEDED(applications->Item(image.get(), &application)) && application)
  {
    // VARIANT_TRUE is -1 while TRUE is 1, so the value is compared with VARIANT_FALSE rather than
    // copied into the BOOL.
    VARIANT_BOOL on = VARIANT_FALSE;
    result = application->get_Enabled(&on);
    if (FAILED(result)) LogMessage("get_Enabled failed: 0x%08lx\n", (unsigned long)result);
    else
    {
      *fwAppEnabled = on != VARIANT_FALSE;
      LogMessage(*fwAppEnabled ? "Authorized application %s is enabled in the firewall.\n"
                          : "Authorized application %s is disabled in the firewall.\n",
                 Ansi(fwProcessImageFileName).c_str());
    }
  }
  else
  {
    result = S_OK; // not listed: disabled
    LogMessage("Authorized application %s is disabled in the firewall.\n", Ansi(fwProcessImageFileName).c_str());
  }
  Release(application);
  Release(applications);
  return result;
}

HRESULT WindowsFirewallAddApp(INetFwProfile *fwProfile, const wchar_t *fwProcessImageFileName, const wchar_t *fwName)
{
  FIREWALL_ASSERT(fwProfile != 0);
  FIREWALL_ASSERT(fwProcessImageFileName != 0);
  FIREWALL_ASSERT(fwName != 0);
  if (!fwProfile || !fwProcessImageFileName || !fwName) return E_POINTER;
  BOOL fwAppEnabled = FALSE;
  HRESULT result = WindowsFirewallAppIsEnabled(fwProfile, fwProcessImageFileName, &fwAppEnabled);
  if (FAILED(result))
  {
    LogMessage("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", (unsigned long)result);
    return result;
  }
  // An entry already enabled stays as it is, including its name. A program listed but disabled
  // goes on like an unlisted one.
  if (fwAppEnabled) return S_OK;
  INetFwAuthorizedApplications *applications = nullptr;
  INetFwAuthorizedApplication *application = nullptr;
  Bstr image(fwProcessImageFileName), title(fwName);
  // Each step runs only if those before it succeeded, and result keeps the first failure. The new
  // application object is filled in completely before Add hands it to the list, so a failure on
  // the way leaves the list unchanged.
  if (FAILED(result = fwProfile->get_AuthorizedApplications(&applications)))
    LogMessage("get_AuthorizedApplications failed: 0x%08lx\n", (unsigned long)result);
  else if (FAILED(result = CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_INetFwAuthorizedApplication,
                                            reinterpret_cast<void **>(&application))))
    LogMessage("CoCreateInstance failed: 0x%08lx\n", (unsigned long)result);
  else if (!image.get() || !title.get())
  {
    // An empty name ends here, since Bstr holds null for it; an empty path was already turned down
    // by WindowsFirewallAppIsEnabled.
    result = E_OUTOFMEMORY;
    LogMessage("SysAllocString failed: 0x%08lx\n", (unsigned long)result);
  }
  else if (FAILED(result = application->put_ProcessImageFileName(image.get())))
    LogMessage("put_ProcessImageFileName failed: 0x%08lx\n", (unsigned long)result);
  else if (FAILED(result = application->put_Name(title.get())))
    LogMessage("put_Name failed: 0x%08lx\n", (unsigned long)result);
  else if (FAILED(result = applications->Add(application)))
    LogMessage("Add failed: 0x%08lx\n", (unsigned long)result);
  else
    LogMessage("Authorized application %s is now enabled in the firewall.\n", Ansi(fwProcessImageFileName).c_str());
  Release(application);
  Release(applications);
  return result;
}

HRESULT WindowsFirewallRemoveApp(INetFwProfile *fwProfile, const wchar_t *fwProcessImageFileName)
{
  FIREWALL_ASSERT(fwProfile != 0);
  FIREWALL_ASSERT(fwProcessImageFileName != 0);
  if (!fwProfile || !fwProcessImageFileName) return E_POINTER;
  INetFwAuthorizedApplications *applications = nullptr;
  HRESULT result = fwProfile->get_AuthorizedApplications(&applications);
  if (FAILED(result))
  {
    LogMessage("get_AuthorizedApplications failed: 0x%08lx\n", (unsigned long)result);
    return result;
  }
  Bstr image(fwProcessImageFileName);
  // Remove is not called without a text. Its failure is not logged here but returned, and
  // WithProfile reports it for RemoveFirewallApplication.
  result = image.get() ? applications->Remove(image.get()) : E_OUTOFMEMORY;
  Release(applications);
  return result;
}
