#pragma once
// The configuration record of the external-viewer client, its result codes, flag bits,
// the names it looks for and its waits. The record is owned by whoever configures the
// viewer; the client keeps a pointer to it.

#include "support/math/Math3D.hpp"
#include "support/base/RString.hpp"

#include <bit>
#include <cstdint>

namespace KorvaneLib
{

/// Results of every viewer operation.
enum ViewerResult : int32_t
{
  ViewerOk = 0,
  ViewerNotCreated = 1,   // the viewer process could not be created
  ViewerBusy = 2,         // an update is in progress
  ViewerNotAttached = 3,
  ViewerNotFound = 4,
  ViewerNoConfig = 6,
  ViewerTimeout = 7,
  ViewerFailed = 8,
  ViewerLost = 10,        // the viewer window was lost and reconnecting is not allowed
};

/// Bits of ExternalViewerConfig::flags.
namespace ViewerFlags
{
constexpr uint32_t GreyTextures = 0x1;
constexpr uint32_t NoMaterials = 0x2;
constexpr uint32_t NoProxies = 0x4;
constexpr uint32_t NoHiddenFaces = 0x8;
constexpr uint32_t AllLevels = 0x10;
constexpr uint32_t KnownKindsOnly = 0x20;
constexpr uint32_t NoWorkingThread = 0x80;
constexpr uint32_t AlwaysStartNew = 0x100;
constexpr uint32_t NoReconnect = 0x200;
constexpr uint32_t ShadowLevel = 0x400;
constexpr uint32_t LooseMarkers = 0x800;
constexpr uint32_t RaiseAfterUpdate = 0x1000;
constexpr uint32_t MappedTexture = 0x4000;
constexpr uint32_t NoText = 0x8000;
constexpr uint32_t InvertSelection = 0x10000;
} // namespace ViewerFlags

/// The unset centring target: a quiet NaN of this bit pattern on every axis.
constexpr uint32_t UnsetCentreBits = 0x7FC87F88;
constexpr float UnsetCentre = std::bit_cast<float>(UnsetCentreBits);

/// The configuration record. Handles are kept as pointer-sized values so that the
/// portable parts need no Windows header.
struct ExternalViewerConfig
{
  RString faceTexture;      // selection mode 0: texture of the shown faces
  RString faceMaterial;     // selection mode 1: material of the shown faces
  RString mappedTexture;    // selection mode 5 and MappedTexture: texture mapped 0..1
  RString commandLine;      // starts the viewer
  RString viewerPath;       // the viewer program: process search and lock file
  RString workingFolder;    // the folder the viewer starts in
  float headerValue = 0;    // passed unchanged in the model block's header
  int32_t animationPhase = -1; // phase to show; -1 (or a phase the model lacks) sends all
  RString centreMarkerName; // model of the centre marker proxy
  int32_t centreMarkerMode = 0; // 0 ground level, 2 box centre, 3 box bottom, 4 none
  float spareFloat = 0;
  int32_t selectionMode = 0; // 0, 1, 2, 4 or 5
  int32_t centring = 1;      // 0 off; 2 on the current selection; else on centrePoint
  Vector3P centrePoint = Vector3P(UnsetCentre, UnsetCentre, UnsetCentre);
  RString looseMarkerName;   // model of the markers at loose points
  uint32_t flags = 0;
  uint32_t spareWord = 0;
  void *stdInput = nullptr, *stdOutput = nullptr, *stdError = nullptr;
  void *notifyWindow = nullptr;
  uint32_t notifyMessage = 0;
  uint32_t startTimeout = 45000; // milliseconds
};

/// Names the client uses and looks for.
namespace ViewerNames
{
constexpr const char *NotifierClass = "ExternalViewerNotifierClass@Korvane2";
constexpr const char *NotifierTitle = "Instance:%X";
constexpr const char *ViewerClass = "Operation Varnstone";
constexpr const char *ViewerTitle = "Krumpel";
constexpr const char *ProbeClass = "STATIC";
constexpr const char *ProbeText = "Viewer Search...";
constexpr const char *LockSuffix = ".locked";
} // namespace ViewerNames

/// Waits of the client, in milliseconds. Every wait of the working thread is bounded.
namespace ViewerWaits
{
constexpr uint32_t Probe = 1000;           // a candidate window's answer, in all
constexpr uint32_t AttachIdle = 20000;     // an attached viewer becoming idle
constexpr uint32_t LauncherTries = 10;     // searches for a launcher's viewer
constexpr uint32_t LauncherPause = 500;    // after each miss
constexpr uint32_t MainThreadEnd = 2000;   // a started viewer's thread ending
constexpr uint32_t RestartEnd = 20000;     // a stopped viewer ending
constexpr uint32_t SharedLock = 10000;     // the shared-memory lock
constexpr uint32_t ThreadEnd = 10000;      // the working thread ending in FinalDetach
constexpr uint32_t ReplyTaken = 1000;      // a waiting thread taking a reply
constexpr uint32_t Reply = 1000;           // a viewer's reply
constexpr uint32_t ModelReply = 5000;      // the reply to a model update
constexpr uint32_t NotifyIdle = 10000;     // the viewer becoming idle after an update
constexpr uint32_t ExchangeReply = 10000;  // the event of a text-and-value exchange
constexpr uint32_t AtomChecks = 20;        // checks whether a posted atom was taken
constexpr uint32_t AtomPause = 100;        // after each check that finds it
} // namespace ViewerWaits

} // namespace KorvaneLib
