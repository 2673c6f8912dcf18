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

/// The binary, unary and nullary records (SourceSafeRecords.cpp).
extern const CommandLibrary SourceSafeLibrary;

// The handlers (SourceSafeCommands.cpp): one file or an array of files, each operation
// gated by the options.
namespace SourceSafeHandlers
{
GameValue Rename(GameState *state, const GameValue &oldName, const GameValue &newName);
GameValue AddFile(GameState *state, const GameValue &arg);
GameValue AddList(GameState *state, const GameValue &arg);
GameValue CheckOutFile(GameState *state, const GameValue &arg);
GameValue CheckOutList(GameState *state, const GameValue &arg);
GameValue CheckInFile(GameState *state, const GameValue &arg);
GameValue CheckInList(GameState *state, const GameValue &arg);
GameValue GetLatestFile(GameState *state, const GameValue &arg);
GameValue GetLatestList(GameState *state, const GameValue &arg);
GameValue GetLatestDir(GameState *state, const GameValue &arg);
GameValue GetLatestDirRecursive(GameState *state, const GameValue &arg);
GameValue UndoCheckOutFile(GameState *state, const GameValue &arg);
GameValue UndoCheckOutList(GameState *state, const GameValue &arg);
GameValue RemoveFile(GameState *state, const GameValue &arg);
GameValue RemoveList(GameState *state, const GameValue &arg);
GameValue HistoryFile(GameState *state, const GameValue &arg);
GameValue HistoryList(GameState *state, const GameValue &arg);
GameValue Comment(GameState *state, const GameValue &arg);
GameValue IsControlled(GameState *state, const GameValue &arg);
GameValue IsControlledNotDeleted(GameState *state, const GameValue &arg);
GameValue IsCheckedOut(GameState *state, const GameValue &arg);
GameValue IsDeleted(GameState *state, const GameValue &arg);
GameValue TestRO(GameState *state, const GameValue &arg);
GameValue TestROSave(GameState *state, const GameValue &arg);
GameValue Browse(GameState *state, const GameValue &arg);
GameValue Login(GameState *state, const GameValue &arg);
GameValue GetProjectFolder(GameState *state);
GameValue IsActive(GameState *state);
GameValue IsCanceledCommand(GameState *state);
} // namespace SourceSafeHandlers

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
