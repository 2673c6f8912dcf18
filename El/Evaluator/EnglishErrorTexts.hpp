#pragma once
// English texts of the engine's error codes and type names. The engine itself keeps no
// texts: it looks each one up by key through the current localisation, whose default
// gives the key. A host that wants readable reports installs these for as long as it
// runs; keys they do not know are looked up as before.
//
// A code raised with arguments has its text under the key with "/<count>" added
// (LocalizedEvalErrorFormat), so that sites that give no arguments read well too.

#include "support/base/AppFrame.hpp"

class EnglishErrorTexts : public LocalizeStringFunctions
{
  LocalizeStringFunctions *_previous;

public:
  /// Installs the texts.
  EnglishErrorTexts();
  /// Puts the previous localisation back.
  ~EnglishErrorTexts() override;
  EnglishErrorTexts(const EnglishErrorTexts &) = delete;
  EnglishErrorTexts &operator=(const EnglishErrorTexts &) = delete;

  RString Localize(const char *key) override;
  /// The English text of a key, or null when there is none.
  static const char *Find(const char *key);
};
