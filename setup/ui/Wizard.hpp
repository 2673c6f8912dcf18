#pragma once
// The installer's wizard: a property sheet in wizard mode over in-memory page templates.
// Which pages show is decided by the setup script; the last page, the setup page, runs
// the installation by stepping the setup object on a 100 ms timer.

#include "setup/SetupLimits.hpp"

class CSetupObject;

/// Shows the wizard modally; true when it ended finished (false: cancelled or closed).
bool RunWizard(CSetupObject &setup);

/// Control ids of the pages.
namespace WizardId
{
constexpr int AllUsers = 1036, WelcomeFrame = 1037, WelcomePicture = 1038;
constexpr int InfoText = 1051;
constexpr int Agree = 1047, Disagree = 1048, LicenceText = 1049;
constexpr int FolderFrame = 1017, FolderPicture = 1015, FolderText = 1011, Browse = 1006, Space = 1050;
constexpr int DirectXVersion = 1003, DirectXInstall = 1004;
constexpr int PictureFrame = 1018, Picture = 1014, Progress = 1008, CopyFrom = 1009, CopyTo = 1010;
constexpr int SetupTimer = 100, SetupTimerMs = 100;
/// Characters the folder text may hold.
constexpr int MaxFolderText = MaxInstallFolderLength;
} // namespace WizardId
