// A stand-in for the outside FBX bridge library, for the tests of its binding.
//
// It writes every loading and every call to "meshport.log" in the current folder, one
// line each:
//   load
//   exportLODobjectToFBX "a.fbx" "formatASCII" 1 24
// (the entry, the file name, the flags, the scale as "%g" and the frames per second).
// Both entries succeed, but for the flags "fail". Built as two libraries: complete, and
// without importFBXtoLODobject (STANDIN_WITHOUT_IMPORT).
//
// Plain C-style code only: nothing that would keep the library from being unloaded,
// so that a second loading shows in the log as it does on Windows.

#include "modelscript/MeshportBridge.hpp"
#include "tests/common/StandInExport.hpp"

#include <cstdio>
#include <cstring>

namespace
{

void LogLine(const char *line)
{
  // Binary mode: the same bytes on every platform.
  FILE *log = fopen("meshport.log", "ab");
  if (!log) return;
  fputs(line, log);
  fputs("\n", log);
  fclose(log);
}

unsigned char LogCall(const char *entry, KorvaneLib::LODObject *model, const char *file, const char *flags,
                      float scale, int framesPerSecond)
{
  char line[1024];
  snprintf(line, sizeof(line), "%s \"%s\" \"%s\" %g %d%s", entry, file ? file : "(null)", flags ? flags : "(null)",
           double(scale), framesPerSecond, model ? "" : " without a model");
  LogLine(line);
  return flags && strcmp(flags, "fail") == 0 ? 0 : 1;
}

struct LoadLogger
{
  LoadLogger() { LogLine("load"); }
} TheLoadLogger;

} // namespace

STANDIN_EXPORT unsigned char MESHPORT_CALL exportLODobjectToFBX(KorvaneLib::LODObject *model, const char *file,
                                                                 const char *flags, float scale, int framesPerSecond)
{
  return LogCall("exportLODobjectToFBX", model, file, flags, scale, framesPerSecond);
}

#ifndef STANDIN_WITHOUT_IMPORT
STANDIN_EXPORT unsigned char MESHPORT_CALL importFBXtoLODobject(KorvaneLib::LODObject *model, const char *file,
                                                                 const char *flags, float scale, int framesPerSecond)
{
  return LogCall("importFBXtoLODobject", model, file, flags, scale, framesPerSecond);
}
#endif
