/*
 * Tests the label before the marker file, so with label testing on, a drive with another label is
 * not searched for the marker; driveRoot is written only on success.
 */
#include "setup/DiscSearch.hpp"

#include "setup/InstallerServices.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupPaths.hpp"
#include "support/platform/Files.hpp"

bool FindDisc(const CCdRom &disc, WString &driveRoot)
{
  for (const WString &root : GInstallerServices->DriveRoots())
  {
    if (GTestVolumeLabel && !EqualNoCase(GInstallerServices->VolumeLabel(root), disc._volumeLabel)) continue;
    if (!Platform::PathExists(WideToAnsi(root + disc._markerFile).c_str())) continue;
    driveRoot = root;
    return true;
  }
  return false;
}
