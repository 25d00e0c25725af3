// The OpenGL drivers Mesa loads for the windows and the browser engine, kept
// mapped until the process ends. Mesa unloads its driver (swrast_dri.so under
// Xvfb) when the X display closes, at the application object's destruction;
// the blocks the driver keeps in its own globals are then reachable from
// nothing LeakSanitizer scans at exit, and it reports them as leaks of an
// unloaded module, with no frame it can name or a suppression could match.
// Called while the application object lives, at the end of the run: every
// library loaded from a "dri" folder is opened again with RTLD_NODELETE, so
// Mesa's later close leaves it mapped. Nothing else is kept, and a leak of
// ours still carries our frames.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The paths of the drivers kept (none when no driver was loaded).
std::vector<std::string> KeepGlDriversLoaded();

}  // namespace plat
