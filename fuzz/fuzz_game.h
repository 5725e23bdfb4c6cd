#pragma once
// The bundled game started headless, as the launcher's warp into the first
// level starts it, for the targets and seed tools that need a game in play.
// The start-up runs in the content folder; the current folder is kept.
#include <cstdint>

// true when the start-up ran and the first level was entered
bool fuzz_game_start(const char *content_dir);
// one tick of the game on a quiet input, as the tick driver runs it
void fuzz_game_tick();
