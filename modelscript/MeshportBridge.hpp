#pragma once
// The outside FBX bridge library as the commands of "KvScripts::FBXplugin" bind it: its
// file name and the shape of its two entry points. What the library does with the
// model and the file, and which flag words it understands, is its own business.

namespace KorvaneLib
{
class LODObject;
}

#ifdef _WIN32
/// Plain exported functions whose caller removes the arguments from the stack.
#define MESHPORT_CALL __cdecl
#else
#define MESHPORT_CALL
#endif

/// Loaded by this bare name, from the program's folder or the system folders only.
#ifdef _WIN32
constexpr char MeshportLibraryName[] = "Meshport.dll";
#else
constexpr char MeshportLibraryName[] = "libMeshport.so";
#endif
constexpr char MeshportExportName[] = "exportLODobjectToFBX";
constexpr char MeshportImportName[] = "importFBXtoLODobject";

/// Both entries: the model, the file name, the comma-separated flag words, the scale
/// and the animation frames per second. The one-byte result is non-zero for success.
typedef unsigned char(MESHPORT_CALL *MeshportEntry)(KorvaneLib::LODObject *model, const char *file,
                                                    const char *flags, float scale, int framesPerSecond);
