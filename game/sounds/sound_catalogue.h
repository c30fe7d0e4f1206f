// The game's generated sounds, registered by name with the engine's synthesiser.
#pragma once

// Registers every sound of the game ("alarm", "engine", "music_1", ...); repeat calls are harmless.
void RegisterGameSounds();
