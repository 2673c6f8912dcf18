// The ZqFXT reader: records scanned as two words and fifteen numbers, each turned into
// a proxy triangle at its placement.
#include "modellib/tools/Proxies.hpp"
#include "support/base/AppFrame.hpp"
#include "modeltools/ModelToolsLimits.hpp"
#include "modeltools/TextScan.hpp"
#include "modeltools/ZqFXT.hpp"

#include <string>
#include <vector>

namespace KorvaneLib
{

namespace
{

// A word up to the next blank; false at the end of the text or for a word longer than
// the reader's room, which ends the reading.
bool Word(TextScanner &scan, std::string &word)
{
  if (!scan.SkipBlanks()) return false;
  size_t start = scan.Position();
  while (!scan.AtEnd() && !IsBlankChar(scan.Peek())) scan.Take();
  if (scan.Position() - start > size_t(ZqFXTWordMaxLength)) return false;
  word.assign(scan.Text() + start, scan.Position() - start);
  return true;
}

} // namespace

void ReadZqFXTText(const char *text, size_t size, ObjectData &level)
{
  TextScanner scan(text, size);
  // The records first, then their proxies all at once: the level grows once.
  std::vector<ProxyPlacement> proxies;
  for (;;)
  {
    std::string kind, path;
    float f[18] = {}; // f[3] .. f[17]: the fields 3 to 17
    if (!Word(scan, kind) || !Word(scan, path)) break;
    bool whole = true;
    for (int i = 3; i <= 17 && whole; ++i)
    {
      double v = 0;
      whole = scan.Float(v);
      f[i] = float(v);
    }
    if (!whole) break;
    Vector3P position(float(f[3] * 0.001), float(f[5] * 0.001), float(f[4] * 0.001));
    Vector3P aside(f[6], f[12], f[9]), up(f[8], f[14], f[11]), direction(f[7], f[13], f[10]);
    Matrix4P matrix(aside.X(), up.X(), direction.X(), position.X(), aside.Y(), up.Y(), direction.Y(), position.Y(),
                    aside.Z(), up.Z(), direction.Z(), position.Z());
    proxies.push_back(ProxyPlacement{matrix, path.size() >= 3 ? path.substr(2) : std::string()});
  }
  // proxies whose selection could not be stored
  if (int unnamed = InsertProxiesByMatrix(level, proxies); unnamed > 0)
    ErrorMessage("ZqFXT: %d proxies without a selection: a model path has %d at most, a level %d named selections",
                 unnamed, MaxProxyNumber, MaxNamedSelections);
}

bool ReadZqFXTFile(const char *fileName, LODObject &model)
{
  std::string text;
  if (!ReadTextFile(fileName, text) || !model.Active()) return false;
  ReadZqFXTText(text.data(), text.size(), *model.Active());
  return true;
}

} // namespace KorvaneLib
