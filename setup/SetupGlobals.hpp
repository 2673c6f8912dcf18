#pragma once
// The installer's program-wide values. They exist before the program starts; the
// application fills the title and the language, the setup script the product name and
// the language suffix. The language name is the string tables' current language
// (GLanguage).

#include "setup/WideText.hpp"

/// Caption of every message box; empty until the application sets it.
extern WString GAppTitle;
/// "%0" in messages and titles; "Application" until the setup script names the product.
extern WString GProductName;
/// Suffix of the chosen language, used by result actions.
extern WString GLanguageSuffix;
/// The disc search compares volume labels (option "testVolumeLabel").
extern bool GTestVolumeLabel;
/// The data module once loaded (it stays loaded to the end).
extern void *GDataModule;
