// Fuzz harness of the ZqTXT reader: any bytes are read without a crash or a read outside
// the input; the error text of a failure has its form; a model that reads and exports
// reads back from what was written.
#include "modeltools/ZqTXT.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace KorvaneLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  LODObject model;
  CZqTXTImportDefault reader;
  reader.SetSortFaces(true);
  reader.ImportText(reinterpret_cast<const char *>(data), size, model);
  if (reader.Failed())
  {
    char text[ZqTXTErrorTextSize];
    reader.GetErrorText(text, sizeof(text));
    if (!std::strstr(text, " at line ")) std::abort();
    return 0;
  }
  for (int mode = CZqTXTExport::ModeNormals; mode <= CZqTXTExport::ModeEdges; ++mode)
  {
    std::string written;
    if (!CZqTXTExport().ExportText(mode, model, written)) continue;
    LODObject back;
    CZqTXTImportDefault again;
    again.ImportText(written.data(), written.size(), back);
    if (again.Failed()) std::abort();
  }
  return 0;
}
