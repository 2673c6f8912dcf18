#pragma once
// Localised texts: identifiers of the string table turned into the texts to show, the
// placeholders of setup scripts and dialog templates ("$" + identifier, "%0" for the
// product name), whole dialogs localised, and the error-text helpers.

#include "setup/InstallerServices.hpp"
#include "setup/WideText.hpp"

#include <string>
#include <string_view>

/// The text of an identifier: the table's UTF-8 text with the escapes \" \' \\ \n \r
/// \t replaced (others stay as written). An identifier no table has is reported and
/// gives a built-in English text when there is one (the texts that name a missing file,
/// the application name, the reports of a failed run, identifiers that older tables
/// lack), else "!!! MISSING STRING"; an empty text gives the identifier followed by
/// " ... not localized!".
WString LocalizeText(const WString &id);

/// Replaces "$" + name by LocalizeText(name) and, with withProductName, "%0" by the
/// product name; inserted texts are searched again. A placeholder character in the last
/// position stays. After MaxPlaceholderExpansions names the rest stays as written (one
/// report). True when anything was replaced.
bool ExpandPlaceholders(WString &text, bool withProductName);

/// Localises the text of a window and, recursively, of every window below it.
void LocalizeDialog(WindowHandle window);

/// The template with every "%1" replaced by the argument.
WString FormatErrorText(const WString &templateText, const WString &argument);

/// Bytes of a byte-order mark at the start of a text longer than 2 bytes: 2 for FF FE
/// or FE FF, 3 for EF BB BF, else 0.
int BomLength(std::string_view text);

/// Sets a window's text to a blank followed by the text.
void SetLabelText(WindowHandle window, const WString &text);
