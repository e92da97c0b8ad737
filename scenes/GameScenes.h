#pragma once
// The game's scenes and the prefabs they are made of. RegisterGameScenes registers the boot scene
// (build index 0), the garage "MainMenu" (1) and its baked set "Garage_Baked", the prefabs of the loading
// curtain, the boot screen and the popup. Call it once before Engine::StartWith; calling it again changes
// nothing.

namespace GameScenes {
inline constexpr const char* Boot = "Boot";
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* GarageBaked = "Garage_Baked";
}  // namespace GameScenes

void RegisterGameScenes();
