#pragma once

namespace vantle::shell {

// The `vantle` program: a small launcher that settles single instance before any display library is
// loaded. A later start hands its arguments to the running program and ends at once; the first start
// replaces itself (same process) with the desktop shell, handing on the lock it holds.
int launch(int argc, char** argv);

// Name of the environment variable that carries the lock's descriptor across exec.
inline constexpr const char* kInstanceLockFdVariable = "VANTLE_INSTANCE_LOCK_FD";
// ... and the launcher's own path: what an autostart entry must start.
inline constexpr const char* kLauncherVariable = "VANTLE_LAUNCHER";

} // namespace vantle::shell
