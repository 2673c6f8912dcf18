#pragma once
// Programs allowed through the Windows Firewall, over its COM interfaces (Windows only).
// Every failure is reported through LogMessage; null arguments are failed assertions.

#include <string>

#include <windows.h>

struct INetFwProfile;

/// Allows a program (full path) under a name; true when it is allowed afterwards (an
/// already allowed program counts). Initialises COM for the call.
bool AddFirewallApplication(const std::u16string &path, const std::u16string &name);
/// Takes a program off the allowed list; true when that worked.
bool RemoveFirewallApplication(const std::u16string &path);

/// The current profile of the local policy.
HRESULT WindowsFirewallInitialize(INetFwProfile **fwProfile);
/// Whether the program of that path is in the allowed list and enabled there.
HRESULT WindowsFirewallAppIsEnabled(INetFwProfile *profile, const wchar_t *path, BOOL *enabled);
/// Adds the program under the name unless it is enabled already.
HRESULT WindowsFirewallAddApp(INetFwProfile *profile, const wchar_t *path, const wchar_t *name);
HRESULT WindowsFirewallRemoveApp(INetFwProfile *profile, const wchar_t *path);
