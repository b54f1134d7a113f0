// The game's window: the empty canvas fitted into it with its surround, until
// the screens arrive. Runs only where there is a display.
#pragma once

#include <cstdint>
#include <functional>

namespace wf {

namespace ui {
class FrameLoop;
class SceneTree;
}  // namespace ui

enum class WindowRun { NO_DISPLAY, CLOSED, NO_FONT, FAILED, STOPPED };

// Builds the program in the tree once its frame loop exists, before the first
// frame; false stops (STOPPED). Without a display it still runs, on a loop
// without a window, and no frame follows.
using WindowStart = std::function<bool(ui::SceneTree& tree, ui::FrameLoop& loop)>;

// Opens the window and runs frames until it is closed, or for `max_frames`
// frames when that is not 0 (which also opens one on the offscreen driver).
// A `width`×`height` of 0 picks the size from the display. Where there is a
// display, the interface's font family must be installed (NO_FONT and a message
// naming the package otherwise).
WindowRun run_game_window(const WindowStart& start, uint64_t max_frames, int width = 0, int height = 0);

}  // namespace wf
