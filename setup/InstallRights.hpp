#pragma once
// Whether the user may install: write access to the Program Files folder and to
// HKEY_LOCAL_MACHINE\SOFTWARE (Windows only).

/// False on any failure on the way.
bool InstallRightsGranted();
