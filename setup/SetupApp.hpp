#pragma once
// The installer program's start: its command line and the user's language with its
// table of texts.

#include "setup/WideText.hpp"

#include <vector>

class CSetupObject;

/// One argument: "-debug" (any case) sets the debug flag, anything else names the data
/// module. No argument or two and more change nothing.
void ReadSetupCommandLine(const std::vector<WString> &arguments, CSetupObject &setup);

/// The language name of a language identifier (its primary language counts):
/// "Czech", "German", "Spanish", "French", "Italian", "Polish", "Russian", else
/// "English".
const char *LanguageNameFor(uint16_t language);

/// Sets the language name from the user's language and loads the table "global":
/// ".\setup.csv" when it can be read, else the "SETUP.CSV" resource through a
/// temporary "__localizeSetup.csv", which is deleted again. Nothing is loaded when
/// neither can be had.
void ChooseLanguage(CSetupObject &setup);
