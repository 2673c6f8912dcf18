// The records of the command group "SourceSafe", in registration order.

#include "scripthost/scc/SourceSafeLibrary.hpp"

#include "El/Evaluator/CoreTypes.hpp"

namespace
{
using namespace SourceSafeHandlers;

// Goes into the builder below and so applies to the binary, unary and nullary records alike.
const char Category[] = "SourceSafe";
constexpr int Priority = 4;
// The tables below are written through this one builder, so category and priority are stated once.
// A call gives the result type, the script name, the handler, the argument types with their names
// and the description; an example and its result may follow.
constexpr CommandRecordBuilder Records(Category, Priority);

// clang-format off
const BinaryOperatorRecord BinaryRecords[] = {
  Records.Binary(GameBool, "SSRename", Rename, GameString, GameString, "oldName", "newName",
                 "Renames a file in the source-control database (not on disk); true on success.",
                 "\"a.txt\" SSRename \"b.txt\"", "true"),
};

// Many names appear twice, once for a string and once for an array. The argument type tells the
// two apart, and each has its own handler (SSAdd "a.q3m" reaches AddFile, SSAdd ["a.q3m"] reaches
// AddList), so a change to one form usually needs the same change in the other. The type given
// here must match what the handler reads, GetString or GetArray. The names are what scripts write,
// so SSIsControled and SSIsControledNotDeleted must keep their spelling or scripts that use them
// stop working. For the commands that pass the gate, true can also mean that the operation was
// skipped.
const UnaryFunctionRecord UnaryRecords[] = {
  Records.Unary(GameBool, "SSTestRO", TestRO, GameString, "fname",
                "True when the file is missing or writable; a read-only file brings up a warning that offers a "
                "check-out.",
                "SSTestRO \"p:\\data\\house.q3m\"", "true"),
  Records.Unary(GameString, "SSTestROSave", TestROSave, GameString, "fname",
                "The full path to save under: the file's own when it is missing or writable, another one chosen with "
                "\"Save As...\"; \"\" when the file stays read-only.",
                "SSTestROSave \"house.q3m\"", "\"p:\\data\\house.q3m\" (varies: the full path of the file)"),
  Records.Unary(GameBool, "SSAdd", AddFile, GameString, "fname",
                "Adds a file to source control with the pending comment; true on success or when the operation is "
                "skipped.", "SSAdd \"house.q3m\"", "true"),
  Records.Unary(GameBool, "SSAdd", AddList, GameArray, "[fnames]", "Adds the files to source control.",
                "SSAdd [\"a.q3m\", \"b.q3m\"]", "true"),
  Records.Unary(GameBool, "SSCheckOut", CheckOutFile, GameString, "fname", "Checks a file out.",
                "SSCheckOut \"house.q3m\"",
                "true"),
  Records.Unary(GameBool, "SSCheckOut", CheckOutList, GameArray, "[fnames]", "Checks the files out.",
                "SSCheckOut [\"a.q3m\", \"b.q3m\"]", "true"),
  Records.Unary(GameBool, "SSCheckIn", CheckInFile, GameString, "fname", "Checks a file in with the pending comment."),
  Records.Unary(GameBool, "SSCheckIn", CheckInList, GameArray, "[fnames]",
                "Checks the files in with the pending comment."),
  Records.Unary(GameBool, "SSGetLatestVersion", GetLatestFile, GameString, "fname",
                "Gets the latest version of a file."),
  Records.Unary(GameBool, "SSGetLatestVersion", GetLatestList, GameArray, "[fname]",
                "Gets the latest version of the files."),
  Records.Unary(GameBool, "SSGetLatestVersionDir", GetLatestDir, GameString, "directory",
                "Gets the latest version of a folder's files."),
  Records.Unary(GameBool, "SSGetLatestVersionDirRecursive", GetLatestDirRecursive, GameString, "directory",
                "Gets the latest version of a folder and its subfolders."),
  Records.Unary(GameBool, "SSUndoCheckOut", UndoCheckOutFile, GameString, "file", "Undoes the check-out of a file."),
  Records.Unary(GameBool, "SSUndoCheckOut", UndoCheckOutList, GameArray, "[files]",
                "Undoes the check-out of the files."),
  Records.Unary(GameBool, "SSHistory", HistoryFile, GameString, "file", "Shows the history of a file."),
  Records.Unary(GameBool, "SSHistory", HistoryList, GameArray, "[files]", "Shows the history of the files."),
  Records.Unary(GameBool, "SSComment", Comment, GameString, "comment",
                "The comment of the next check-out, check-in, add or remove."),
  Records.Unary(GameBool, "SSIsControled", IsControlled, GameString, "file",
                "True when the file is under source control."),
  Records.Unary(GameBool, "SSIsControledNotDeleted", IsControlledNotDeleted, GameString, "file",
                "True when the file is under source control and not deleted there."),
  Records.Unary(GameBool, "SSIsCheckedOut", IsCheckedOut, GameString, "file",
                "True when this user has the file checked out."),
  Records.Unary(GameBool, "SSIsDeleted", IsDeleted, GameString, "file",
                "True when the file is deleted in source control."),
  Records.Unary(GameBool, "SSRemove", RemoveFile, GameString, "file", "Removes a file from source control."),
  Records.Unary(GameBool, "SSRemove", RemoveList, GameArray, "[files]", "Removes the files from source control."),
  Records.Unary(GameString, "SSBrowse", Browse, GameString, "path",
                "Lets the user choose a project; its local folder, or \"\"."),
  Records.Unary(GameBool, "SSLogin", Login, GameArray, "[database, project, working_folder (,username)]", ""),
};

// These handlers get the interpreter state and no argument. SSIsActive and SSIsCanceled read the
// shared state without opening anything, so a script can ask them before it decides on SSLogin,
// which works only before the first use. SSGetProjectFolder is not such a query: as a first
// command it starts the project and options dialogs. Before the first use both queries give false;
// after a cancel both give true.
const NularOperatorRecord NularRecords[] = {
  Records.Nular(GameString, "SSGetProjectFolder", GetProjectFolder, "The local folder of the project."),
  Records.Nular(GameBool, "SSIsActive", IsActive, "True once the project was opened or source control was turned off."),
  Records.Nular(GameBool, "SSIsCanceled", IsCanceledCommand, "True when source control is turned off."),
};
// clang-format on
} // namespace

// The tables above have internal linkage and are reached from outside only through this object, so
// a new record needs no change here. constinit guarantees that the object is set up without
// run-time code, which lets other static data refer to it whatever the order in which files are
// initialised. The designated initialisers must keep the order in which CommandLibrary declares
// its members.
constinit const CommandLibrary SourceSafeLibrary{.name = "SourceSafe",
                                                 .records = Records,
                                                 .binary = BinaryRecords,
                                                 .unary = UnaryRecords,
                                                 .nular = NularRecords};
