#pragma once
// The command group "SourceSafe": scripts check their files out of and into source
// control, add, remove, rename and get them, query their status, browse for and log in
// to a project, and test files for write access.
//
// All commands work on one process-wide project on the machine's SCC provider, opened on
// first use with the provider's project dialog and followed by the options dialog (which
// operations may run, which are confirmed, whether each is written to the standard
// output). Without a provider, or after Cancel in the options, the project is the inert
// source-control object: commands that change something do nothing and report success.

#include "El/Evaluator/CommandRecords.hpp"

#include <cstdint>
#include <vector>

class GameState;

extern const BinaryOperatorRecord *const SourceSafeBinaryCommands;
extern const int SourceSafeBinaryCommandCount;
extern const UnaryFunctionRecord *const SourceSafeUnaryCommands;
extern const int SourceSafeUnaryCommandCount;
extern const NularOperatorRecord *const SourceSafeNularCommands;
extern const int SourceSafeNularCommandCount;

/// Registers the binary, unary and nullary records.
void RegisterSourceSafeLibrary(GameState &state);

/// Closes the open project and uninitialises the provider; the program calls it before
/// its static objects go (the provider library is released with them).
void CloseSourceControl();

/// Item IDs and bits of the options dialog: check box FirstMaskBox + i shows bit i of the
/// enabled-operations mask, radio button FirstLevelButton + n the confirmation level n.
namespace SccOptions
{
constexpr int FirstMaskBox = 1000;
constexpr int FirstLevelButton = 1100;
constexpr int MaskBits = 32;
constexpr uint32_t CheckOutBit = 0x1;
constexpr uint32_t CheckInBit = 0x2;
constexpr uint32_t GetLatestBit = 0x4;
constexpr uint32_t UndoCheckOutBit = 0x8;
constexpr uint32_t RecursiveBit = 0x10;
constexpr uint32_t LogBit = 0x10000;
constexpr uint32_t InitialMask = 0x1F;
constexpr int InitialLevel = 1;
/// The longest question and log line, in characters.
constexpr int MaxLineLength = 1023;
} // namespace SccOptions

/// The options dialog's extended template.
const std::vector<uint8_t> &SccOptionsTemplate();

/// The options shown to and read from the dialog.
struct SccOptionsValues
{
  uint32_t mask;
  int level;
};

namespace SccWindow
{
/// Runs the options dialog modally without owner on the program's module: IDOK or
/// IDCANCEL, -1 when it could not be created (always so where there are no windows).
int RunOptionsDialog(SccOptionsValues &values);
/// The save-file dialog of "SSTestROSave": path (at most size - 1 characters) is the
/// start and, on true, the chosen file; extension is the path's, dot included.
bool AskSaveFileName(uint32_t owner, const char *extension, char *path, int size);
} // namespace SccWindow
