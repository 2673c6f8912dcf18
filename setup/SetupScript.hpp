#pragma once
// Fields of setup-script lines.

#include "setup/SetupItems.hpp"

/// False when the text is empty or has no colon; else the text before the first colon
/// and the text after it.
bool SplitAtColon(const WString &text, WString &head, WString &rest);
/// The fields from k on joined again with ":" between them ("" past the last field).
WString JoinFields(const WStringList &fields, size_t k);
/// Field k, or "" past the last field.
WString FieldAt(const WStringList &fields, size_t k);
/// The language suffix (".german", ...) of a language identifier; "" for any other.
WString LanguageSuffixFor(uint16_t language);
