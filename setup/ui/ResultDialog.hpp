#pragma once
// The dialog after a successful installation: the success message and one check box per
// result action of the setup script; OK stores the ticks as the actions' chosen states.

#include "setup/ui/Dialog.hpp"

class CSetupObject;

class CResultOK : public CDialog
{
public:
  static constexpr int IdMessage = 1033;
  /// Pixels between the last box (or the message) and OK, and below OK.
  static constexpr int Margin = 7;
  /// Top of OK when neither exists.
  static constexpr int FallbackTop = 70;
  /// The check box of each action, top to bottom.
  static constexpr int ActionIds[10] = {1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1032, 1031};

  explicit CResultOK(CSetupObject &setup) : _setup(setup) {}

protected:
  DialogTemplate BuildTemplate() const override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  void Layout();

  CSetupObject &_setup;
};
