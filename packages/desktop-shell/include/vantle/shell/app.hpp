#pragma once

namespace vantle::shell {

// Runs the desktop program: single instance, window, tray and shortcut, until the user quits.
// Returns the process exit code (0 after Quit, non-zero when start-up fails).
int run(int argc, char** argv);

} // namespace vantle::shell
