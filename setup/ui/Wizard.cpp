/*
 * Runs the installer's wizard as a property sheet, from the first choice to the end of the
 * installation. Run collects the pages the setup object asks for, and one shared dialog procedure
 * turns the sheet's messages into virtual calls on them. Pages write the user's choices straight
 * into the setup object. The last page performs the installation by calling Step from a timer,
 * then presses Finish, which makes RunWizard return true. The sheet's callback and window
 * procedure get no context pointer, so they reach the wizard through the global TheSheet, which
 * allows one wizard at a time.
 */
#include "setup/ui/Wizard.hpp"

#include "El/Stringtable/Stringtable.hpp"
#include "setup/Localize.hpp"
#include "setup/SetupApp.hpp"
#include "setup/SetupGlobals.hpp"
#include "setup/SetupObject.hpp"
#include "setup/SetupPaths.hpp"
#include "setup/WizardRules.hpp"
#include "setup/ui/Dialog.hpp"

#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>
#include <prsht.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace WizardId;

// The pointer dies with the string: a temporary may be passed directly to a call, but the result
// must not be stored.
const wchar_t *W(const WString &text) { return reinterpret_cast<const wchar_t *>(text.c_str()); }

WString ItemText(HWND window, int id)
{
  HWND item = GetDlgItem(window, id);
  // A control that does not exist reads as empty text.
  return item ? GInstallerServices->ReadWindowText(item) : WString();
}

/// Loads a bitmap file stretched to a control's frame and puts it onto the frame.
void ShowPicture(HWND page, int frameId, int pictureId, const WString &first, const WString &second)
{
  HWND frame = GetDlgItem(page, frameId), picture = GetDlgItem(page, pictureId);
  if (!frame || !picture) return;
  RECT r = ChildRect(frame);
  HANDLE bitmap = nullptr;
  // The second path is tried only when the first could not be loaded.
  for (const WString *path : {&first, &second})
    if (!bitmap)
      bitmap = LoadImageW(nullptr, W(*path), IMAGE_BITMAP, r.right - r.left, r.bottom - r.top, LR_LOADFROMFILE);
  if (!bitmap) return;
  // The control hands back the image it held before, and the caller has to delete it or it leaks.
  HANDLE old = HANDLE(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
  if (old && old != bitmap) DeleteObject(old);
  MoveWindow(picture, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

/// The system's text of an error code (neutral language).
WString SystemMessage(DWORD error)
{
  wchar_t message[512] = L"";
  // No arguments are supplied, so insert marks in the system's text must be left alone. On failure
  // the buffer stays empty.
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), message, 512, nullptr);
  return reinterpret_cast<const char16_t *>(message);
}

class CSetupWizardDlg;

/// One page: its template, its window and the notifications the pages use.
class CWizardPage
{
public:
  virtual ~CWizardPage() = default;
  virtual DialogTemplate BuildTemplate() const = 0;
  virtual const char *Caption() const = 0;

  CSetupObject *_setup = nullptr;
  CSetupWizardDlg *_sheet = nullptr;
  // Null until the sheet creates the page's window, which happens when the page is first needed.
  HWND _window = nullptr;
  // Position among the pages shown in this run, not a fixed number per page type.
  int _index = -1;
  // The sheet is given a pointer into this template, so the page keeps it alive until the sheet
  // has closed.
  std::unique_ptr<DialogTemplate> _template;
  WString _title; ///< the template's caption localised: the sheet shows it

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnSetActive() {}
  /// False refuses the page change.
  virtual bool OnWizardNext() { return true; }
  virtual void OnCommand(int, int) {}
  virtual void OnTimer(UINT_PTR) {}
  virtual void OnDestroy() {}
  void SetButtons(uint32_t buttons);
public:
  HWND Sheet() const { return GetParent(_window); }
};

class CSetupWizardDlg
{
public:
  explicit CSetupWizardDlg(CSetupObject &setup) : _setup(setup) {}
  bool Run();

  void UpdateWizardButtons(int index);
  /// Asks "SETUP_STR_CANCEL_SETUP_VERIFY"; true on Yes.
  bool ConfirmCancel() { return _setup.ShowMessage(LocalizeText(u"SETUP_STR_CANCEL_SETUP_VERIFY"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES; }
  /// Cancel: asks on the last page only (the close box has asked already).
  bool AllowCancel(int index)
  {
    // With four pages, cancelling on indexes 0 to 2 needs no question and index 3 asks. A
    // confirmed close box also leads here, and the flag avoids asking twice.
    if (_closeConfirmed || index < int(_shown.size()) - 1) return true;
    return ConfirmCancel();
  }
  void Finish(HWND sheet)
  {
    // Set before the button is pressed, as Run returns this flag; a wizard that was cancelled
    // leaves it false.
    _finished = true;
    PropSheet_PressButton(sheet, PSBTN_FINISH);
    // An empty message wakes the sheet's modal loop so that it notices the end.
    PostMessageW(sheet, WM_NULL, 0, 0);
  }
  int PageCount() const { return int(_shown.size()); }

  CSetupObject &_setup;
  // Points to page objects that are locals of Run, so it is usable only while Run is active.
  std::vector<CWizardPage *> _shown;
  bool _finished = false;
  bool _closeConfirmed = false;
  // The procedure the sheet had before it was subclassed; SheetProcedure passes on to it whatever
  // it does not swallow.
  WNDPROC _sheetProcedure = nullptr;
};

// Set by Run just before the sheet opens and cleared when it has closed.
CSetupWizardDlg *TheSheet = nullptr;

LRESULT CALLBACK SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The system uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // compares equal to SC_CLOSE, 0xF060.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
  {
    // Returning 0 swallows the command and the wizard stays open. After a Yes the command goes on,
    // and the cancel query that follows finds the flag set.
    if (!TheSheet->ConfirmCancel()) return 0;
    TheSheet->_closeConfirmed = true;
  }
  return CallWindowProcW(TheSheet->_sheetProcedure, window, message, wParam, lParam);
}

int CALLBACK SheetCallback(HWND window, UINT message, LPARAM)
{
  // Sent once the sheet's window exists, which is the earliest moment to replace its procedure.
  if (message == PSCB_INITIALIZED && TheSheet)
  {
    TheSheet->_sheetProcedure =
        WNDPROC(SetWindowLongPtrW(window, GWLP_WNDPROC, LONG_PTR(SheetProcedure)));
    // Boxes and dialogs of the steps show over the wizard, which waits for them.
    if (TheSheet->_setup._application) TheSheet->_setup._application->SetWizardWindow(window);
  }
  return 0;
}

void CWizardPage::SetButtons(uint32_t buttons)
{
  PropSheet_SetWizButtons(Sheet(), (buttons & WizardButton::Back ? PSWIZB_BACK : 0) |
                                       (buttons & WizardButton::Next ? PSWIZB_NEXT : 0));
}

INT_PTR CALLBACK CWizardPage::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    // For a property page lParam is the page's PROPSHEETPAGEW, in which Run stored the page
    // object. It is kept in the window for the later messages.
    auto *page = reinterpret_cast<CWizardPage *>(reinterpret_cast<PROPSHEETPAGEW *>(lParam)->lParam);
    SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(page));
    page->_window = window;
    return page->OnInitDialog();
  }
  auto *page = reinterpret_cast<CWizardPage *>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages that arrive before initialisation or after WM_DESTROY have no page object and get
  // default handling.
  if (!page) return FALSE;
  switch (message)
  {
  case WM_NOTIFY:
    switch (reinterpret_cast<NMHDR *>(lParam)->code)
    {
    case PSN_SETACTIVE:
      page->OnSetActive();
      // Comes after OnSetActive, so the buttons reflect what the page has just stored in the setup
      // object.
      page->_sheet->UpdateWizardButtons(page->_index);
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
      return TRUE;
    case PSN_WIZNEXT:
      // A dialog procedure answers notifications through DWLP_MSGRESULT, while its return value
      // only says that the message was handled. Here -1 keeps the sheet on the current page.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, page->OnWizardNext() ? 0 : -1);
      return TRUE;
    case PSN_QUERYCANCEL:
    {
      bool allow = page->_sheet->AllowCancel(page->_index);
      // The sheet's modal loop notices its end at the next message only.
      if (allow) PostMessageW(page->Sheet(), WM_NULL, 0, 0);
      // The answer is inverted: TRUE prevents the cancel.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, allow ? FALSE : TRUE);
      return TRUE;
    }
    case PSN_WIZFINISH:
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
      return TRUE;
    default:
      return FALSE;
    }
  case WM_COMMAND:
    page->OnCommand(LOWORD(wParam), HIWORD(wParam));
    return FALSE;
  case WM_TIMER:
    page->OnTimer(wParam);
    return TRUE;
  case WM_DESTROY:
    page->OnDestroy();
    // Cuts the link to the page, so late messages no longer reach it.
    SetWindowLongPtrW(window, DWLP_USER, 0);
    return FALSE;
  default:
    return FALSE;
  }
}

constexpr DWORD PageStyle = WS_CHILD | WS_CAPTION | DS_3DLOOK;

DialogTemplate PageTemplate(int items, short cx, short cy, const char *title)
{
  return DialogTemplate(PageStyle, items, cx, cy, title, 8, "MS Shell Dlg 2");
}

class CWizardPageAllUsers : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_ALL_USERS_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(5, 332, 164, Caption());
    t.Item(ButtonClass, BS_GROUPBOX, 7, 3, 318, 154, 0xFFFF, "");
    t.Item(StaticClass, SS_BLACKFRAME, 13, 11, 306, 97, WelcomeFrame, "");
    t.Item(StaticClass, SS_BITMAP, 122, 42, 15, 13, WelcomePicture, "");
    t.Item(StaticClass, SS_LEFT, 16, 113, 304, 25, 0xFFFF, "$SETUP_WIZARD_WELCOME_MESSAGE");
    t.Item(ButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 15, 140, 224, 12, AllUsers, "$SETUP_WIZARD_ALL_USERS");
    return t;
  }

protected:
  BOOL OnInitDialog() override
  {
    if (!_setup->_allUsersOffered) ShowWindow(GetDlgItem(_window, AllUsers), SW_HIDE);
    // The box is ticked even when hidden, so OnWizardNext reads the preset value back unchanged.
    CheckDlgButton(_window, AllUsers, _setup->_allUsers ? BST_CHECKED : BST_UNCHECKED);
    // The last page makes the same test, as this page may be left out; whichever comes first
    // extracts the data.
    if (!_setup->_dataExtracted) _setup->ExtractDataBlocks();
    ShowPicture(_window, WelcomeFrame, WelcomePicture, InstallerTempFolder(GProductName) + u"\\data\\setupWelcome.bmp",
                _setup->_sourceFolder + u"data\\setupWelcome.bmp");
    return GetDlgItem(_window, WelcomePicture) != nullptr;
  }
  bool OnWizardNext() override
  {
    // Stored on Next only; leaving the wizard by Cancel does not change the setting.
    _setup->_allUsers = IsDlgButtonChecked(_window, AllUsers) == BST_CHECKED;
    return true;
  }
};

/// The text of "data\info#<language>" or "data\license#<language>", else without the
/// language.
WString PageText(CSetupObject &setup, const char16_t *base)
{
  // With the language "German" the name is "data\license#German"; an empty result leads to plain
  // "data\license".
  std::string text = setup.LoadNamedText(WString(base) + u"#" + Utf8ToWide(GLanguage.Data()), false);
  if (text.empty()) text = setup.LoadNamedText(base, false);
  return Utf8ToWide(text);
}

class CWizardPageInfo : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_LICENSE_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(1, 334, 159, Caption());
    t.Item(EditClass, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, 7, 7, 320, 148, InfoText, "");
    return t;
  }

protected:
  BOOL OnInitDialog() override
  {
    SetDlgItemTextW(_window, InfoText, W(PageText(*_setup, u"data\\info")));
    return TRUE;
  }
};

class CWizardPageLicence : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_LICENSE_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(3, 334, 159, Caption());
    t.Item(ButtonClass, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 128, 248, 10, Agree, "$SETUP_WIZARD_LICENSE_AGREE");
    t.Item(ButtonClass, BS_AUTORADIOBUTTON, 7, 142, 248, 10, Disagree, "$SETUP_WIZARD_LICENSE_DISAGREE");
    t.Item(EditClass, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, 7, 320, 118,
           LicenceText, "");
    return t;
  }

protected:
  BOOL OnInitDialog() override
  {
    // The licence starts out refused and Disagree ticked. Initialisation runs before the page is
    // activated, so the first button update already leaves Next out.
    _setup->_licenceRefused = true;
    // Tells the button rules which page the refusal applies to, as the index depends on the pages
    // shown.
    _setup->_licencePageIndex = _index;
    CheckRadioButton(_window, Agree, Disagree, Disagree);
    SetDlgItemTextW(_window, LicenceText, W(PageText(*_setup, u"data\\license")));
    return TRUE;
  }
  void OnCommand(int id, int code) override
  {
    // Both radio buttons report clicks; the state is then read from Agree alone.
    if ((id != Agree && id != Disagree) || code != BN_CLICKED) return;
    _setup->_licenceRefused = IsDlgButtonChecked(_window, Agree) != BST_CHECKED;
    SetButtons(_setup->_licenceRefused ? WizardButton::Back : WizardButton::Back | WizardButton::Next);
  }
};

class CWizardPageDir : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_DIR_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(7, 332, 158, Caption());
    t.Item(ButtonClass, BS_GROUPBOX, 7, 7, 318, 149, 0xFFFF, "");
    t.Item(StaticClass, SS_BLACKFRAME, 15, 13, 304, 102, FolderFrame, "", true);
    t.Item(StaticClass, SS_BITMAP, 88, 28, 15, 13, FolderPicture, "");
    t.Item(StaticClass, SS_LEFT, 15, 117, 189, 9, 0xFFFF, "$SETUP_WIZARD_DIR_MESSAGE");
    t.Item(EditClass, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 15, 127, 232, 13, FolderText, "");
    t.Item(ButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 250, 127, 69, 14, Browse, "$SETUP_WIZARD_DIR_CHANGE");
    t.Item(StaticClass, SS_LEFT, 15, 143, 305, 10, Space, "$SETUP_WIZARD_DIR_SPACE_AVAILABLE");
    return t;
  }

  // The folder behind the free-space line. Text typed into the edit field gets here only on Browse
  // or Next.
  WString _folder;

protected:
  BOOL OnInitDialog() override
  {
    _folder = RemoveTrailingSlash(_setup->_installFolder);
    // The limit holds for typing only, not for text set by the program, so OnWizardNext still has
    // to check the length.
    SendDlgItemMessageW(_window, FolderText, EM_LIMITTEXT, MaxFolderText, 0);
    SetDlgItemTextW(_window, FolderText, W(_folder));
    UpdateSpaceText();
    ShowPicture(_window, FolderFrame, FolderPicture, InstallerTempFolder(GProductName) + u"\\setup.bmp",
                _setup->_sourceFolder + u"setup.bmp");
    return GetDlgItem(_window, FolderPicture) != nullptr;
  }
  // Free space can change while another page is shown, so it is asked for again at each
  // activation.
  void OnSetActive() override { UpdateSpaceText(); }
  void UpdateSpaceText()
  {
    WString root = SpaceRoot(_folder);
    ULARGE_INTEGER available;
    WString text;
    // Gives the bytes available to the current user, which a disk quota can make less than the
    // free space of the drive.
    if (GetDiskFreeSpaceExW(W(root), &available, nullptr, nullptr))
    {
      float free = float(double(available.QuadPart) / 1073741824.0);
      // 110 % of the total plus 10 MiB, in GiB: a total of exactly 1 GiB gives 1.1 + 0.0098, about
      // 1.11. OnWizardNext decides with RequiredSpace, not with this rounded number.
      float required = float((double(_setup->_totalSize) * 1.1 + 10485760.0) / 1073741824.0);
      text = Utf8ToWide(FormatSpaceText(LookupString("SETUP_WIZARD_DIR_SPACE_AVAILABLE").Data(), free, required));
    }
    else text = SystemMessage(GetLastError());
    SetDlgItemTextW(_window, Space, W(text));
  }
  void OnCommand(int id, int code) override
  {
    if (id != Browse || code != BN_CLICKED) return;
    // Takes over what was typed, so the browser opens at that folder and the text survives a
    // cancelled choice.
    _folder = ItemText(_window, FolderText);
    BROWSEINFOW info = {};
    info.hwndOwner = _window;
    info.ulFlags = BIF_STATUSTEXT;
    info.lpfn = BrowseCallback;
    // The browser hands this pointer to BrowseCallback as its data argument.
    info.lParam = LPARAM(this);
    if (LPITEMIDLIST picked = SHBrowseForFolderW(&info))
    {
      wchar_t path[MAX_PATH];
      // Fails for items without a file system path; the folder then stays as typed.
      if (SHGetPathFromIDListW(picked, path))
        _folder = _setup->AppendProductFolder(reinterpret_cast<const char16_t *>(path));
      // The item list belongs to the caller once the browser returns.
      CoTaskMemFree(picked);
    }
    UpdateSpaceText();
    SetDlgItemTextW(_window, FolderText, W(_folder));
  }
  // Selects the current folder when the browser opens. After that the status line shows where the
  // product would go, with the product folder appended, not the bare selection.
  static int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM param, LPARAM data)
  {
    auto *page = reinterpret_cast<CWizardPageDir *>(data);
    if (message == BFFM_INITIALIZED)
    {
      // TRUE says that the selection is given as a path string and not as an item list.
      SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, LPARAM(W(page->_folder)));
      SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, LPARAM(W(page->_folder)));
    }
    else if (message == BFFM_SELCHANGED)
    {
      wchar_t path[MAX_PATH];
      if (SHGetPathFromIDListW(reinterpret_cast<LPITEMIDLIST>(param), path))
      {
        WString shown = page->_setup->AppendProductFolder(reinterpret_cast<const char16_t *>(path));
        SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, LPARAM(W(shown)));
      }
    }
    return 0;
  }
  // Checks the form of the folder first, because only then is root filled in and the drive can be
  // asked. Each refusal shows its reason and keeps the page open.
  bool OnWizardNext() override
  {
    _folder = ItemText(_window, FolderText);
    WString root;
    switch (CheckInstallFolder(_folder, root))
    {
    case FolderProblem::Empty: return Refuse(LocalizeText(u"SETUP_STR_PLEASE_SELECT_DIRECTORY"));
    case FolderProblem::TooLong:
      return Refuse(FormatErrorText(LocalizeText(u"SETUP_STR_DIRECTORY_TOO_LONG"), Widen(std::to_string(MaxFolderText).c_str())));
    case FolderProblem::NotFullPath: return Refuse(LocalizeText(u"SETUP_STR_DIRECTORY_NOT_FULL_PATH"));
    case FolderProblem::None: break;
    }
    // Stored before the space check, so a refusal for lack of space leaves the new folder in the
    // setup object until the next attempt replaces it.
    _setup->_installFolder = AddTrailingSlash(_folder);
    int64_t required = RequiredSpace(_setup->_totalSize);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceW(W(root), &sectors, &bytes, &freeClusters, &clusters))
    {
      // Widened to 64 bits before multiplying: 2,000,000 free clusters of 8 sectors with 512 bytes
      // are 8,192,000,000 bytes, more than 32 bits hold.
      if (int64_t(uint64_t(freeClusters) * sectors * bytes) >= required) return true;
      return Refuse(LocalizeText(u"SETUP_STR_NOT_ENOUGH_SPACE"));
    }
    // A drive that cannot be asked: say why, not that it is full.
    DWORD error = GetLastError();
    // Three characters mean a drive root such as "C:\", of which the message shows "C:". A network
    // share's root is longer and gets the system's text for the error saved above.
    if (root.size() == 3 && GetDriveTypeW(W(root)) == DRIVE_NO_ROOT_DIR)
      return Refuse(FormatErrorText(LocalizeText(u"SETUP_STR_DRIVE_NOT_FOUND"), root.substr(0, 2)));
    return Refuse(SystemMessage(error));
  }
  // Returns false so that OnWizardNext can show the message and refuse the page change in one
  // statement.
  bool Refuse(const WString &message)
  {
    _setup->ShowMessage(message, MB_ICONEXCLAMATION);
    return false;
  }
};

class CWizardPageDrX : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_DRX_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(5, 332, 146, Caption());
    t.Item(ButtonClass, BS_GROUPBOX, 7, 3, 318, 136, 0xFFFF, "");
    t.Item(StaticClass, SS_LEFT, 15, 52, 259, 9, 0xFFFF, "$SETUP_WIZARD_DRX_MESSAGE1");
    t.Item(StaticClass, SS_LEFT, 15, 65, 81, 9, 0xFFFF, "$SETUP_WIZARD_DRX_MESSAGE2");
    t.Item(StaticClass, SS_LEFT, 105, 65, 207, 9, DirectXVersion, "$SETUP_WIZARD_DRX_DETECT");
    t.Item(ButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 30, 79, 224, 12, DirectXInstall, "$SETUP_WIZARD_DRX_SETUP");
    return t;
  }

protected:
  BOOL OnInitDialog() override
  {
    CheckDlgButton(_window, DirectXInstall, _setup->_directXInstall ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(_window, DirectXVersion, W(DirectXVersionText(_setup->_directXVersion, _setup->_directXRevision)));
    return FALSE;
  }
  bool OnWizardNext() override
  {
    // The tick is taken over on Next; until then the setup object keeps its earlier value.
    _setup->_directXInstall = IsDlgButtonChecked(_window, DirectXInstall) == BST_CHECKED;
    return true;
  }
};

class CWizardPageSetup : public CWizardPage
{
public:
  const char *Caption() const override { return "$SETUP_WIZARD_STP_TITLE"; }
  DialogTemplate BuildTemplate() const override
  {
    DialogTemplate t = PageTemplate(9, 332, 146, Caption());
    t.Item(ButtonClass, BS_GROUPBOX, 7, 3, 318, 136, 0xFFFF, "");
    t.Item(StaticClass, SS_BLACKFRAME, 15, 13, 300, 50, PictureFrame, "", true);
    t.Item(StaticClass, SS_BITMAP, 15, 13, 15, 13, Picture, "");
    t.Item(StaticClass, SS_LEFT, 16, 66, 109, 9, 0xFFFF, "$SETUP_WIZARD_STP_MESSAGE");
    t.ItemNamed(PROGRESS_CLASSA, WS_BORDER, 15, 80, 301, 14, Progress, "Progress1");
    t.Item(StaticClass, SS_LEFT, 15, 101, 34, 9, 0xFFFF, "$SETUP_WIZARD_STP_SOURCE");
    t.Item(StaticClass, SS_LEFTNOWORDWRAP, 60, 101, 257, 9, CopyFrom, "$SETUP_WIZARD_STP_COPY_FROM");
    t.Item(StaticClass, SS_LEFT, 15, 114, 41, 9, 0xFFFF, "$SETUP_WIZARD_STP_DESTINATION");
    t.Item(StaticClass, SS_LEFTNOWORDWRAP, 60, 114, 257, 9, CopyTo, "$SETUP_WIZARD_STP_COPY_TO");
    return t;
  }

protected:
  BOOL OnInitDialog() override
  {
    SendDlgItemMessageW(_window, Progress, PBM_SETRANGE32, 0, 100);
    SendDlgItemMessageW(_window, Progress, PBM_SETPOS, 0, 0);
    SetDlgItemTextW(_window, CopyFrom, L"");
    SetDlgItemTextW(_window, CopyTo, L"");
    if (!_setup->_dataExtracted) _setup->ExtractDataBlocks();
    WString sound = InstallerTempFolder(GProductName) + u"\\data\\setup.wav";
    if (!FileReadable(sound)) sound = _setup->_sourceFolder + u"data\\setup.wav";
    // Plays in the background while the steps run, and SND_NODEFAULT keeps the system's default
    // sound from replacing a file that fails to play.
    if (FileReadable(sound)) PlaySoundW(W(sound), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
    // The starting step is set before the timer exists, so the first tick already finds it.
    _setup->_stepCode = 10;
    _nextPicture = 0;
    SetTimer(_window, SetupTimer, SetupTimerMs, nullptr);
    return TRUE;
  }
  void OnDestroy() override
  {
    // Stops the background sound, which could otherwise play on after the page is gone.
    PlaySoundW(nullptr, nullptr, 0);
    KillTimer(_window, SetupTimer);
  }
  void OnTimer(UINT_PTR timer) override
  {
    // A step can open a dialog or message box whose own message loop delivers further timer ticks.
    // The flag drops those, so Step is not entered again while it is still running.
    if (timer != SetupTimer || _busy) return;
    _busy = true;
    bool going = _setup->Step();
    // Ends when Step reports false or the step code reaches 100. The busy flag is still set during
    // Finish, so ticks that arrive there are dropped as well.
    if (!going || _setup->_stepCode == 100) Finish();
    else if (_setup->_stepCode == 11) ShowProgress();
    _busy = false;
  }
  void ShowProgress()
  {
    int64_t copied;
    WString source, destination;
    {
      // The count and both paths are taken together under the lock, which is released before any
      // control is updated.
      std::lock_guard<std::recursive_mutex> lock(_setup->_copyLock);
      copied = _setup->_bytesCopied;
      source = _setup->_sourcePath;
      destination = _setup->_destinationPath;
    }
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(W(destination), MAX_PATH, full, nullptr);
    // A return of 0 is a failure and MAX_PATH or more means that the buffer was too small; in both
    // cases the path is shown as it came.
    if (n > 0 && n < MAX_PATH) destination = reinterpret_cast<const char16_t *>(full);
    // 300 of 1200 bytes give position 25. A total of 0 gives 0 and avoids the division.
    int position = _setup->_totalSize > 0 ? int(double(copied) * 100.0 / double(_setup->_totalSize)) : 0;
    SendDlgItemMessageW(_window, Progress, PBM_SETPOS, WPARAM(position), 0);
    // Labels are set only when their text changed, which avoids needless repainting at each tick.
    if (source != _shownSource) SetLabelText(GetDlgItem(_window, CopyFrom), _shownSource = source);
    if (destination != _shownDestination) SetLabelText(GetDlgItem(_window, CopyTo), _shownDestination = destination);
    // Thresholds count copied bytes. At most one picture is taken per tick and strictly in list
    // order, so one with a lower threshold waits behind an earlier, higher one.
    if (_nextPicture < _setup->_pictures.size() && copied >= _setup->_pictures[_nextPicture]->_threshold)
    {
      CPictureItem &item = *_setup->_pictures[_nextPicture++];
      if (item._bitmap)
      {
        RECT r = ChildRect(GetDlgItem(_window, PictureFrame));
        // The copy is stretched to the frame, and LR_COPYDELETEORG deletes the original. The item
        // must therefore take over the new handle, as the old one is no longer valid.
        HANDLE copy = CopyImage(HANDLE(item._bitmap), IMAGE_BITMAP, r.right - r.left, r.bottom - r.top,
                                LR_COPYDELETEORG);
        if (copy)
        {
          item._bitmap = copy;
          SendDlgItemMessageW(_window, Picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(copy));
          MoveWindow(GetDlgItem(_window, Picture), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
      }
    }
  }
  void Finish()
  {
    // The timer goes first so that no new step begins. Copying is then stopped and the runner
    // waited for before the sheet closes, since closing destroys this page's window.
    KillTimer(_window, SetupTimer);
    _setup->StopCopy();
    _setup->WaitForRunner();
    _sheet->Finish(Sheet());
  }

  bool _busy = false;
  size_t _nextPicture = 0;
  WString _shownSource, _shownDestination;
};

void CSetupWizardDlg::UpdateWizardButtons(int index)
{
  // A page without a window has no sheet to update yet.
  HWND sheet = _shown[size_t(index)]->_window ? GetParent(_shown[size_t(index)]->_window) : nullptr;
  if (!sheet) return;
  uint32_t buttons = WizardButtons(index, PageCount(), _setup._licenceRefused, _setup._licencePageIndex);
  PropSheet_SetWizButtons(sheet, (buttons & WizardButton::Back ? PSWIZB_BACK : 0) |
                                     (buttons & WizardButton::Next ? PSWIZB_NEXT : 0));
  LocalizeDialog(sheet);
}

bool CSetupWizardDlg::Run()
{
  CWizardPageAllUsers welcome;
  CWizardPageLicence licence;
  CWizardPageInfo info;
  CWizardPageDir folder;
  CWizardPageDrX directX;
  CWizardPageSetup setupPage;
  if (_setup._welcomePageWanted) _shown.push_back(&welcome);
  if (_setup._infoPageWanted) _shown.push_back(&info);
  if (_setup._licencePageWanted) _shown.push_back(&licence);
  if (!_setup._fixedDestination) _shown.push_back(&folder);
  if (_setup._directXMode == 0) _shown.push_back(&directX);
  // Must stay the last page: AllowCancel and the button rules recognise the installation page by
  // its position.
  _shown.push_back(&setupPage);

  std::vector<HPROPSHEETPAGE> pages;
  for (CWizardPage *page : _shown)
  {
    page->_setup = &_setup;
    page->_sheet = this;
    // If the info and folder pages are left out, welcome gets 0, licence 1, DirectX 2 and the
    // installation page 3.
    page->_index = int(pages.size());
    page->_template = std::make_unique<DialogTemplate>(page->BuildTemplate());
    PROPSHEETPAGEW p = {};
    p.dwSize = sizeof(p);
    p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    page->_title = Widen(page->Caption());
    ExpandPlaceholders(page->_title, true);
    // Points into the page's own string, which therefore lives in the page object and not in this
    // loop.
    p.pszTitle = W(page->_title);
    p.pResource = page->_template->Data();
    p.pfnDlgProc = CWizardPage::Procedure;
    p.lParam = LPARAM(page);
    // The page structure is copied by the call, so p may go out of scope; the title and template
    // it points to may not.
    pages.push_back(CreatePropertySheetPageW(&p));
  }
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_WIZARD | PSH_NOAPPLYNOW | PSH_USECALLBACK;
  header.hwndParent = _setup._application ? HWND(_setup._application->MainWindow()) : nullptr;
  header.nPages = UINT(pages.size());
  header.phpage = pages.data();
  header.pfnCallback = SheetCallback;
  TheSheet = this;
  // Blocks until the wizard has closed. Its result is not used, as _finished tells a completed run
  // from a cancelled one.
  PropertySheetW(&header);
  TheSheet = nullptr;
  // The sheet's window is gone, so later dialogs must not take it as their owner.
  if (_setup._application) _setup._application->SetWizardWindow(nullptr);
  return _finished;
}

} // namespace

bool RunWizard(CSetupObject &setup)
{
  // Registers the progress bar's window class; without it the template of the installation page
  // could not be turned into a window.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  return CSetupWizardDlg(setup).Run();
}
