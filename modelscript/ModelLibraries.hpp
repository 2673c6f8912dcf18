#pragma once
// The model groups as the host registers them, in this order among its groups:
// "KvScriptLib::LODObjects", "KvScriptLib::ObjectData", "KvScriptLib::Selection", and
// later "KvScripts::ImportZqTXT", "KvScripts::ImportZqFXT", "KvScripts::ImportZQAnim",
// "KvScripts::FBXplugin".

class GameState;

/// The type LODObject, then its binary, unary and nullary records.
void RegisterLODObjectLibrary(GameState &state);
/// The types ObjectData and FaceT, then the group's records.
void RegisterObjectDataLibrary(GameState &state);
/// The type Selection, then the group's records.
void RegisterSelectionLibrary(GameState &state);
/// The text model commands: importZqTXT, the three exports, getLastZqTXTImportError.
void RegisterImportZqTXTLibrary(GameState &state);
/// importZqFXT: proxy placement lists.
void RegisterImportZqFXTLibrary(GameState &state);
/// ImportZQAnim: skeleton animations into a level.
void RegisterImportZQAnimLibrary(GameState &state);
/// exportFBX and importFBX: through the outside bridge library, bound on first use.
void RegisterFBXPluginLibrary(GameState &state);
