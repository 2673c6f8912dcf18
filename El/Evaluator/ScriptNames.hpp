#pragma once
// Interned names. Every name that a variable table or an operator table stores is held
// in one text block per distinct (lower-case) text, taken from the program's name table,
// so that two names are equal exactly when their texts are the same address. A
// ScriptName carries that text with its hash (NameHash, keyed: the name table's and the
// variable tables'), so a variable lookup by a ScriptName neither hashes nor compares
// characters. The command tables keep the fixed hash (MapClassTraitsFixed), which a
// command lookup works out from the text.
//
// The table keeps a name as long as anything else holds its block: when it has doubled
// since the last sweep, the names that only the table still holds leave it. The table is
// shared by every thread (variables of the global namespace are); a lock guards it.

#include "Es/Containers/MapStringToClass.hpp"
#include "Es/Containers/NameHash.hpp"
#include "support/base/RString.hpp"

#include <cstdint>

/// The interned block of a text (which must already be in lower case where names are
/// meant): an RString equal to text whose block is the table's.
RString InternName(const char *text);

/// A lookup key: an interned text, kept alive by whoever handed it out, and its hash.
struct NameKey
{
  const char *text;
  uint32_t hash;
};

class ScriptName
{
  RString _text;
  NameKey _key; ///< _text's characters and hash

public:
  /// The hash of the name table and the variable tables: NameHash, folding A-Z.
  static constexpr TableHash HashChoice = TableHash::Keyed;

  ScriptName() : _key{_text.Data(), NameHash("")} {}
  /// The interned name of a lower-case text.
  explicit ScriptName(const char *lower) : _text(InternName(lower)), _key{_text.Data(), NameHash(_text)} {}
  ScriptName(const ScriptName &src) = default;
  ScriptName &operator=(const ScriptName &src) = default;

  /// The interned text: equal names have the same address.
  const char *Text() const { return _key.text; }
  operator const char *() const { return _key.text; }
  uint32_t Hash() const { return _key.hash; }
  NameKey Key() const { return _key; }
  const RString &GetRString() const { return _text; }
};

/// Its text is a counted block.
LIB_RELOCATABLE(ScriptName);
