#pragma once
// The wizard's rules that need no window: which buttons a page offers, the text of the
// installed DirectX version, and the free-space line with the space an install needs.

#include "setup/WideText.hpp"

#include <cstdint>
#include <string>

/// Buttons of the wizard, as the property sheet numbers them.
namespace WizardButton
{
constexpr uint32_t Back = 1;
constexpr uint32_t Next = 2;
} // namespace WizardButton

/// The buttons of page index of count pages: Back after the first page; Next before the
/// last page, except on the licence page while the licence is refused; none at all on
/// the last page (the installation runs there).
uint32_t WizardButtons(int index, int count, bool licenceRefused, int licencePageIndex);

/// The installed DirectX as version word and revision word give it: the localised
/// "not found" text for 0 and 0, "3" for a version of which the high part is below 4,
/// minor.revision ("9.0") for 4, and all four parts above.
WString DirectXVersionText(uint32_t version, uint32_t revision);

/// Bytes an install of total bytes needs: 110 % of it and 10 MiB more.
int64_t RequiredSpace(int64_t totalSize);

/// The free-space line: the table's format applied to the available and required
/// gibibytes. The format is a translator's text, so only "%%" and at most two floating
/// conversions ("%f", "%.1f", "%g"...) are applied; any other conversion is shown as
/// written. At most MaxSpaceTextBytes bytes.
std::string FormatSpaceText(const std::string &format, double availableGiB, double requiredGiB);

/// The root the free space is asked for: the folder text up to and including its first
/// backslash, the whole text when it has none.
WString SpaceRoot(const WString &folderText);

/// What the folder page makes of a folder text before it asks the drive for room.
enum class FolderProblem
{
  None,
  Empty,
  TooLong,     ///< more than MaxInstallFolderLength characters
  NotFullPath, ///< no drive letter with its colon and separator, nor "\\server\share"
};

/// Checks a folder text; without a problem, root is where the free space is asked: the
/// drive's root ("C:\\") or the network share with a backslash ("\\\\server\\share\\").
FolderProblem CheckInstallFolder(const WString &folder, WString &root);
