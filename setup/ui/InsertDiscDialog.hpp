#pragma once
// The dialog that asks for a disc by its volume label and closes by itself as soon as the
// disc turns up in a drive (it looks every two seconds); the user can only cancel.

#include "setup/ui/Dialog.hpp"
#include "setup/SetupItems.hpp"

class CSetupObject;

class CInsertCdRomDlg : public CDialog
{
public:
  enum
  {
    IdMessage = 1035,
    TimerId = 1,
    TimerPeriodMs = 2000,
  };

  /// The drive root found is stored in driveRoot; DoModal gives IDOK then, IDCANCEL when
  /// the user cancelled.
  CInsertCdRomDlg(CSetupObject &setup, const CCdRom &disc, WString &driveRoot)
    : _setup(setup), _disc(disc), _driveRoot(driveRoot)
  {
  }

protected:
  DialogTemplate BuildTemplate() const override;
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR timer) override;
  void OnDestroy() override;

private:
  CSetupObject &_setup;
  const CCdRom &_disc;
  WString &_driveRoot;
  UINT_PTR _timer = 0;
};
