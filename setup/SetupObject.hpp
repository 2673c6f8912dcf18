#pragma once
// Everything one run of the installer knows: the settings and lists of the setup
// script, the copy queue, shortcuts, registry values, uninstall logs and result
// actions, the state of the step dispatcher, and the fields it shares with the copy
// worker and the program runner (under the copy lock and the runner lock).
//
// One object exists for the whole run; it owns every item it lists. This header also
// gives the operations on the installer's own resources: the file list, the data blocks
// unpacked into the temporary installer folder, and named texts.

#include "setup/InstallerServices.hpp"
#include "setup/SetupItems.hpp"
#include "setup/VolumeTable.hpp"
#include "support/base/RString.hpp"
#include "setup/WideText.hpp"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CSetupApp;
class ISetupSteps;
class QFBank;

/// Bytes of a resource, in place (not copied).
struct ResourceData
{
  const void *data = nullptr;
  uint32_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

/// Where ExtractBankEntry writes: a folder, or one explicit file.
struct ExtractTarget
{
  std::string folder;   ///< ANSI, without a trailing backslash
  std::string fileName; ///< when not empty, the file to write
};

class CSetupObject
{
public:
  /// Result codes of a run.
  enum Result
  {
    ResultOk = 0,
    ResultRestart = -1,
    ResultDirectXError = -2,
    ResultInternalError = 1,
    ResultCancelled = 2,
    ResultError = 3,
    /// Another installer of the product runs: this one ends at once, touching nothing.
    ResultAlreadyRunning = 4,
  };
  static constexpr int MaxResultActions = 10;

  // --- SetupObject.cpp: lifetime, messages and paths ---
  CSetupObject();
  virtual ~CSetupObject();
  CSetupObject(const CSetupObject &) = delete;
  CSetupObject &operator=(const CSetupObject &) = delete;
  /// A message box: the text ("%0" replaced by the product name), the application title
  /// as caption, over the application's dialog owner (the wizard while it shows); returns
  /// the button pressed.
  int ShowMessage(const char *utf8Text, uint32_t type);
  int ShowMessage(const WString &text, uint32_t type);
  /// "SETUP_STR_ERR_FILE_NOT_FOUND" / "SETUP_STR_ERR_FILE_READ" with the path, icon
  /// error; setResult makes the run's result an internal error.
  void ReportFileNotFound(const WString &path, bool setResult);
  void ReportReadError(const WString &path, bool setResult);
  /// Whether a file exists; when not and asked to, ReportFileNotFound(path, true).
  bool CheckFileExists(const WString &path, bool report);
  /// AddTrailingSlash, then the default product folder name.
  WString AppendProductFolder(const WString &path) const;

  // --- StepDispatcher.cpp: steps of a run ---
  /// Runs the step of the step code through DispatchStep and keeps the code it returns;
  /// false once that is 999 (the end).
  bool Step();
  /// Runs one numbered step and returns the next code.
  int DispatchStep(int code);

  // --- SetupScript.cpp: loading the setup script into lines and fields ---
  /// Loads the script of the current folder: the language suffix, then LoadSetupFrom.
  bool LoadSetup();
  /// Loads "setup.dat" (a resource first) and "setup.crc" of a source folder (a trailing
  /// backslash is added) and probes the DirectX setup library. Before anything is
  /// unpacked, the script's product key is locked for this installer. False means the
  /// run must end, with the result code set (1 the script unreadable, 3 not accepted, 4
  /// another installer of the product runs).
  bool LoadSetupFrom(const WString &sourceFolder);
  /// Reads the script's lines and their fields.
  bool ReadSetupScript();
  /// Appends the fields of a script line to the field lists.
  void TokenizeLine(int line);

  // --- ScriptCommands.cpp: interpreting the script's lines ---
  /// Interprets every line, reads the CRC list, assigns CRCs and picture thresholds;
  /// true when the total size is not 0.
  bool ParseSetupScript();
  /// The product key the script's "R" lines give (the last one), the default without;
  /// read from the fields before the lines are interpreted.
  WString ScriptProductKey() const;

  // --- InstallActions.cpp: install actions and the program runner ---
  void InstallDirectX();
  void InstallOpenAL();
  /// Starts the program runner and reports its end: false while it works, true once.
  bool RunProgramsStep();
  /// Waits for a runner thread to end.
  void WaitForRunner();
  /// The runner's job: each program started in the install folder, waited for and
  /// deleted.
  void RunPrograms();
  void CreateStartMenuShortcuts();
  void CreateDesktopShortcuts();
  void CreateSendToShortcuts();
  /// Uninstall entries, product key, file types and the script's registry values.
  void WriteRegistry();
  void AddToGameExplorer();
  void AddFirewallExceptions();

  // --- FileQueue.cpp: file list and folder scan ---
  /// Reads "SETUP_FILE_LIST" once it exists; while it does not, the list stays empty and
  /// is looked for again next time.
  void LoadFileList();
  /// The volume of the first list entry of that name (any case); -1 when none or no list.
  int FindFileVolume(const WString &name);
  /// Whether the list names a file of a data volume (volume 1 and up).
  bool HasExternalVolumes();
  /// Queues the files of a source folder (from the file list when there is one, else
  /// from the folder on disk below root, recursively, skipping folders whose name
  /// begins with "."), inserting them from `position` on and advancing it.
  void ScanFiles(const WStringList *logs, const WString &root, const WString &sourceFolder,
                 const WString &destinationFolder, CCdRom *disc, int &position);
  /// Gives each CRC line's value to the first queued file in [from, to) of that name
  /// (a final ".gz" ignored on both sides, any case), through one table of the files'
  /// names: the time grows with the files and lines added, not multiplied.
  void AssignCrcs(int from, int to);
  /// The same by a walk over the files for every line: the route that the table stands
  /// in for, which the tests compare it with.
  void AssignCrcsPlain(int from, int to);

  // --- DataBlocks.cpp: data blocks and named texts ---
  /// Unpacks "SETUP_3RD_PARTY_AND_DATA" into the temporary installer folder, once.
  void ExtractDataBlocks();
  /// Unpacks "DIRECTX_INSTALLER", on every call.
  void ExtractDirectXInstaller();
  /// Unpacks a bank resource into the temporary installer folder; a missing one is
  /// skipped silently.
  void ExtractDataBlock(const char *resourceName);
  /// The text of a resource of that name, else of that file in the temporary installer
  /// folder, else of that file; "" when none (a missing file reported only when asked).
  std::string LoadNamedText(const WString &name, bool reportMissing);

  // --- CopyWorker.cpp: copying, one file at a time on the worker thread (under the copy lock) ---
  /// Prepares and starts the copy of one file item to destinationPath (install folder
  /// + the item's destination name). False when a copy runs; when the source of a
  /// plain file is missing ("SETUP_STR_ERR_FILE_NOT_FOUND", result 1); when the
  /// destination leaves the install folder ("SETUP_STR_ERR_CREATE_FILE", result 3);
  /// when its folders cannot be made ("SETUP_STR_UNABLE_CREATE_PATH"); when no worker
  /// thread starts ("Cannot create Thread.", result 3). Records the folders ("D") and
  /// the file ("F") in the item's logs. For a file of a volume or a resource the volume
  /// index is read first (once), and the job's source path names where the file is.
  bool StartCopy(const WStringList &itemLogs, const WString &destinationPath, const WString &sourceName,
                 uint32_t crc, bool checkCrc, const CSetupFileItem *item);
  bool IsCopying();
  /// Waits until neither the copy worker nor the program runner works, at most the
  /// given time; at once when neither does.
  void WaitForWorkers(int timeoutMs);
  /// When no copy runs: the error text of the last copy into text, true when there is
  /// one. False while copying.
  bool TakeCopyError(WString &text);
  /// Asks a running worker to stop (it does within one block) and waits for it; true
  /// when there was a worker thread to join.
  bool StopCopy();
  /// The worker's job (run on the worker thread; callable directly by tests).
  void CopyWorker();
  /// The folder the separate volume files are looked for in (the source folder until
  /// the first copy of a data volume has searched).
  WString DataFolder();

  // --- UninstallLog.cpp: uninstall logs ---
  /// Adds kind + ":" + text to the first log of that exact name, unless it holds the
  /// line already. No such log: nothing.
  void RecordUninstall(const WString &logName, char16_t kind, const WString &text);
  /// Creates the missing folders of a path (of its folder with isFile) and records
  /// every folder level as a "D" line, without moving the current folder. False when a
  /// folder cannot be made because the path above it is missing, or when the full
  /// path is longer than MaxSetupPathLength (reported).
  bool CreatePathFor(const WString &logName, const WString &path, bool isFile);
  /// Lists every log file as an "F" line of its parent logs, then writes each log
  /// (UTF-8, no byte-order mark: the key name, then the non-empty lines, each ended by
  /// "\r\n") into the install folder. A log that cannot be written is reported and
  /// skipped.
  void WriteUninstallLogs();
  /// Undoes every log in declaration order, each from its newest line to its oldest;
  /// keys that existed before the run stay.
  void Rollback();

protected:
  /// Starts the worker thread on CopyWorker; false when it cannot be started
  /// (CopyWorker.cpp).
  virtual bool StartCopyThread();
  /// Starts the runner thread on RunPrograms; false when it cannot be started
  /// (InstallActions.cpp).
  virtual bool StartRunnerThread();

private:
  // --- ScriptCommands.cpp: one member per kind of script line ---
  /// Picks the member of the line's kind by its first letter (any case); false when
  /// loading must fail. Members that take the line's index can refuse it (RefusePath).
  bool ParseScriptLine(size_t line);
  /// A: the product name (also put into the title); the active logs join the main logs.
  void ParseProductName(const WStringList &fields);
  /// C: a disc (volume label, marker file, data folder) that the file lines after it
  /// come from; false with fewer than four fields.
  bool ParseDisc(const WStringList &fields);
  /// D, DN: a source folder copied into the install folder (DN: recorded in no log).
  bool ParseFolderCopy(size_t line);
  /// E, O, W: a result action, kept whole (at most MaxResultActions).
  void ParseResultAction(size_t line);
  /// F, X: one file copied into the install folder (X: recorded in no log).
  bool ParseFileCopy(size_t line);
  /// G: the program group of the start-menu shortcuts.
  bool ParseProgramGroup(size_t line);
  /// I: the install folder.
  void ParseInstallFolder(const WStringList &fields);
  /// J: the default product folder name (AppendProductFolder).
  void ParseProductSubFolder(const WStringList &fields);
  /// L: the total size of the install; false when it is no number.
  bool ParseTotalSize(const WStringList &fields);
  /// P: a picture shown during the copy, with its share of the progress.
  void ParsePicture(const WStringList &fields);
  /// Q runapp: a program copied into the install folder and run there.
  bool ParseProgramToRun(size_t line);
  /// Q: any other named option.
  void ParseOption(const WStringList &fields);
  /// R: the product's registry key.
  void ParseProductKey(const WStringList &fields);
  /// S, SD, ST: a start-menu, desktop or send-to shortcut; SA, SAD, SAT the same with
  /// arguments.
  bool ParseShortcut(size_t line);
  /// U: uninstall logs and what they remove; false when a path leaves the install
  /// folder.
  bool ParseUninstallLine(const WStringList &fields);
  /// In debug mode, a box naming a line that leaves its folder ("names " + outside); false.
  bool RefusePath(size_t line, const char16_t *outside);

  // --- SetupScript.cpp ---
  void ReadCrcList();
  void SetPictureThresholds();

  // --- InstallActions.cpp ---
  void CreateShortcuts(const std::vector<std::unique_ptr<CSetupFileItem>> &items, int folderKind,
                       const WString &subfolder);
  /// Writes a text value, remembering a key that was there before the run.
  bool WriteRegistryValue(uint32_t root, const WString &key, const WString &valueName, const WString &data);

  // --- FileQueue.cpp ---
  void ScanFolder(const WStringList *logs, const WString &root, const WString &sourceFolder,
                  const WString &destinationFolder, CCdRom *disc, int &position, int depth);

  // --- CopyWorker.cpp ---
  /// Sets the copy's error text: the localised key with "%1" replaced (under the lock).
  void SetCopyError(const char16_t *key, const WString &argument);
  void CopyPlainFile(const WString &source, const WString &destination, bool checkCrc, uint32_t expectedCrc);
  void CopyVolumeFile(const VolumeTable &volumes, const WString &carrier, const WString &sourcePath,
                      const WString &destination, int volume, bool checkCrc, uint32_t expectedCrc);
  /// The carrier of the volume index: the data module, else the installer itself.
  WString CarrierPath() const;
  /// Reads the carrier's volume index once; when it names no volume while the file list
  /// places files in volumes, looks for "setup01.bin" beside the script, then beside the
  /// carrier (_volumesMissing when neither has it). Under the copy lock.
  void LoadVolumes();
  /// Where the file of a volume (0 a resource) really is, for the progress page and the
  /// error texts: the module of the resource, the volume file or the carrier with the
  /// volume's file name, then "\" and the entry's name. After LoadVolumes.
  WString VolumeEntryPlace(int volume, const WString &sourceName);

public:
  /// Where the steps reach the windows and the install actions (not owned).
  ISetupSteps *_steps = nullptr;
  // Fields, in the order of the description.
  int _stepCode = 0;
  int _resultCode = ResultOk;
  WString _sourceFolder;
  WString _installFolder = u"C:\\Program Files\\Zaqaro Interactive";
  WString _dataFolder;
  WString _scriptPath;
  WStringList _scriptLines;
  std::vector<WStringList> _fieldLists;
  std::vector<std::unique_ptr<CSetupFileItem>> _fileItems; ///< the copy queue (null places allowed)
  std::vector<std::unique_ptr<CSetupFileItem>> _startMenuShortcuts;
  std::vector<std::unique_ptr<CSetupFileItem>> _desktopShortcuts;
  std::vector<std::unique_ptr<CSetupFileItem>> _sendToShortcuts;
  std::vector<std::unique_ptr<CPictureItem>> _pictures;
  int64_t _totalSize = 0;
  WString _productSubFolder = u"Zaqaro Interactive";
  WString _programGroup = u"Zaqaro Interactive";
  WString _productKey = u"Software\\Zaqaro Interactive";
  WStringList _mainLogs;
  CSetupApp *_application = nullptr;
  std::vector<std::unique_ptr<WString>> _resultActions; ///< at most MaxResultActions
  std::array<int, MaxResultActions> _chosenStates{};
  WStringList _activeLogs;
  WStringList _filesToRemove;
  WStringList _foldersToRemove;
  std::vector<std::unique_ptr<CCdRom>> _discs;
  CCdRom *_currentDisc = nullptr;
  WString _discDriveRoot;
  std::vector<std::unique_ptr<CCrcFile>> _crcList;
  int _directXMode = 0; ///< 0 "dialog", 1 "silent", 2 "no"
  WString _gameDefinition;
  WStringList _playTasks;
  WStringList _supportTasks;
  WStringList _fileTypes;
  std::vector<RegistryValueItem> _registryValues;
  WStringList _firewallEntries;
  bool _dataExtracted = false;
  bool _openAL = true;
  bool _licencePageWanted = false;
  bool _infoPageWanted = false;
  bool _allUsersOffered = true;
  bool _welcomePageWanted = true;
  int _forceInstall = 0; ///< 0 no, 1 yes, 2 silent
  bool _showResult = true;
  VolumeTable _volumeTable;
  /// The file list names volumes that neither the carrier nor a "setup01.bin" holds.
  bool _volumesMissing = false;
  WString _dataModulePath; ///< empty: the installer itself
  bool _debug = false;
  bool _fixedDestination = false;
  bool _licenceRefused = false;
  int _licencePageIndex = -1;
  std::vector<ProgramToRun> _programsToRun;
  std::recursive_mutex _copyLock;
  std::recursive_mutex _runnerLock;
  /// Told when the copy worker or the runner ends its job (under its own lock).
  std::condition_variable_any _copyEnded, _runnerEnded;
  std::thread _copyThread;
  std::thread _runnerThread;
  int _copying = 0;
  int _stopRequested = 0;
  bool _runnerBusy = false;
  int64_t _bytesCopied = 0;
  WString _destinationPath;
  /// The plain file copied, or where a file of a volume or resource really is
  /// (VolumeEntryPlace): the progress page shows it, read errors name it.
  WString _sourcePath;
  uint32_t _expectedCrc = 0;
  bool _checkCrc = false;
  int8_t _volume = 0;
  WString _sourceName;
  int _allUsers = 0;
  std::vector<FileListEntry> _fileList;
  bool _fileListLoaded = false;
  WString _copyError;
  uint32_t _directXVersion = 0;
  uint32_t _directXRevision = 0;
  int _directXInstall = 0;
  std::vector<std::unique_ptr<CSetupLogFileItem>> _logs;
  /// Uninstall lines ("K:key", "C:key") of registry keys the run wrote that existed
  /// before it: rollback leaves them.
  WStringList _keysBefore;
  /// The uninstall lines of every key the run has written a value to.
  WStringList _keysWritten;
};

// DataBlocks.cpp: the installer's resources and its temporary folder.

/// The bytes of the RCDATA resource of a name (UTF-8; upper-cased a-z): in the data
/// module when the setup object names one (loaded once, as a data file; when it cannot
/// be loaded every resource looks missing and the next lookup tries again), else in the
/// installer itself.
ResourceData LoadResourceData(const char *name, CSetupObject &setup);

/// The temporary folder + the product name (every character a file name cannot hold
/// replaced by a blank) + " - Installer", without a trailing backslash; "" when the
/// temporary folder cannot be had.
WString InstallerTempFolder(const WString &productName);

/// Writes one bank entry below the target (or to its explicit file), making the
/// folders. Entry names that are absolute, carry a drive or step up with ".." are
/// refused and reported: nothing lands outside the target folder.
void ExtractBankEntry(const RString &entryName, QFBank &bank, const ExtractTarget &target);

/// Makes every folder of an ANSI path up to its last backslash; failures are ignored.
void CreateFolders(const std::string &path);

/// The bytes of a file read whole, in a block of their own.
struct FileBytes
{
  std::unique_ptr<char[]> data;
  size_t size = 0;

  std::string_view View() const { return std::string_view(data.get(), size); }
};

/// Reads a whole file, its size checked before anything is copied: false when it cannot
/// be opened or read, or when it holds more than MaxSetupTextBytes (said on the debugger
/// output, with the limit). The block comes from the checked allocation: memory that runs
/// out ends the program as every failed allocation of the installer does.
bool ReadWholeFile(const std::string &path, FileBytes &bytes);

/// A file's bytes up to its first zero byte ("" when ReadWholeFile cannot read it).
std::string ReadTextFile(const std::string &path);

// The thread entries: RunnerThread in InstallActions.cpp, CopyWorkerThread in
// CopyWorker.cpp.

/// The runner thread's entry: runs RunPrograms; returns 0.
int RunnerThread(CSetupObject *setup);

/// The worker thread's entry: runs CopyWorker.
void CopyWorkerThread(CSetupObject *setup);
