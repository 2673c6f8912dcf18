#pragma once
// Registry data of the setup script: the "%" macros and the registry texts they read.

#include "setup/WideText.hpp"

#include <string>

/// The text value named by "root:key path:value name" (roots "hklm", "hkcu", "hkcr" in
/// any case) in the ANSI code page; "" when that path is malformed or the value missing.
std::string ReadRegistryText(const WString &spec);

/// The text with its macros expanded: "%%" gives "%", "%(INSTALL_PATH)" the install
/// folder without its last character (its trailing backslash), "%(REG:path)" the
/// registry text of that path, other names nothing; a "%" before anything else is
/// dropped, and a macro without its ")" drops the rest of the text. ANSI.
std::string ExpandMacros(const WString &text, const WString &installFolder);
