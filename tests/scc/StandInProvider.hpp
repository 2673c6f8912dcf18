#pragma once
// A stand-in SCC API provider for the tests: it exports the 31 entry points, records every
// call as one line of text and does to the files only what a test asks for (check-out
// makes the file writable, get moves its write time on).
//
// Built twice: as a DLL that the Windows tests register and load like a real provider
// (scc_standin.dll; scc_standin_nocheckout.dll without SccCheckout; scc_standin_nodirquery.dll
// without SccDirQueryInfo), and linked into
// the native tests, where its functions fill the entry-point table directly.

#include <cstdint>

#if defined(_WIN32) && defined(STANDIN_BUILD_DLL)
#define STANDIN_API extern "C" __declspec(dllexport)
#else
#define STANDIN_API extern "C"
#endif

struct StandInControl
{
  int32_t status = -1;          ///< what SccQueryInfo reports; -1 leaves the status alone
  int32_t dirStatus = -1;       ///< the same for SccDirQueryInfo
  int32_t getResult = 0;
  int32_t checkoutResult = 0;
  int32_t closeResult = 0;
  int32_t openResult = 0;
  int32_t browseResult = 0;
  int32_t checkoutMakesWritable = 0; ///< a successful SccCheckout clears the read-only mark
  int32_t getTouchesFile = 0;        ///< a successful SccGet moves the write time on
  char chosenProject[400] = {};      ///< SccGetProjPath writes this as the project name
  char log[32768] = {};              ///< one line per call
};

/// The control block (one per process, or per loaded DLL) and its reset to defaults.
STANDIN_API StandInControl *StandInGetControl();
STANDIN_API void StandInReset();

#ifndef STANDIN_BUILD_DLL
struct SccEntryPoints;
/// The table of the linked-in stand-in: every entry point the library calls, and
/// SccDirQueryInfo (the others stay empty).
SccEntryPoints StandInEntryPoints();
#endif
