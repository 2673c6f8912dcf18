// Registry data of the setup script: the "%" macros and the registry texts they read.

#include "setup/RegistryMacros.hpp"

#include "setup/InstallerServices.hpp"
#include "setup/SetupLimits.hpp"
#include "setup/SetupScript.hpp"

// Both splits must succeed, so the spec needs a root, a key path and a value name. A bad spec, an
// unknown root and a failed read all give the same empty string.
std::string ReadRegistryText(const WString &spec)
{
  WString root, rest, key, valueName;
  if (!SplitAtColon(spec, root, rest) || !SplitAtColon(rest, key, valueName)) return std::string();
  uint32_t rootKey = 0;
  if (EqualNoCase(root, u"hklm")) rootKey = RegistryRoot::LocalMachine;
  else if (EqualNoCase(root, u"hkcu")) rootKey = RegistryRoot::CurrentUser;
  else if (EqualNoCase(root, u"hkcr")) rootKey = RegistryRoot::ClassesRoot;
  else return std::string();
  WString text;
  if (!GInstallerServices->ReadRegistryString(rootKey, key, valueName, RegistryTextBytes, text)) return std::string();
  return WideToAnsi(text);
}

std::string ExpandMacros(const WString &text, const WString &installFolder)
{
  WString out;
  for (size_t i = 0; i < text.size(); i++)
  {
    if (text[i] != u'%')
    {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == u'%')
    {
      out += u'%';
      // Steps over the second "%" so that it cannot open a macro: "%%(X)" gives the text "%(X)".
      i++;
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] != u'(') continue; // the "%" alone gives nothing
    size_t close = text.find(u')', i + 2);
    if (close == WString::npos) break; // an unclosed macro drops the rest
    WString name = text.substr(i + 2, close - i - 2);
    // The test for an empty folder keeps size() - 1 from wrapping around at zero.
    if (EqualNoCase(name, u"INSTALL_PATH"))
      out += installFolder.substr(0, installFolder.empty() ? 0 : installFolder.size() - 1);
    else if (name.size() >= 4 && EqualNoCase(name.substr(0, 4), u"REG:"))
      out += AnsiToWide(ReadRegistryText(name.substr(4)));
    // Goes on after the ")". Inserted text is not searched again, so a "%" in a registry value
    // stays as it is.
    i = close;
  }
  return WideToAnsi(out);
}
