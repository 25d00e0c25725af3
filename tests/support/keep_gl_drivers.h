// Keeps the OpenGL drivers that Mesa loaded for the browser engine mapped
// until the process ends. Mesa unloads its driver (swrast_dri.so under Xvfb)
// when the X display closes, at the application object's destruction; the
// blocks the driver keeps in its own globals are then reachable from nothing
// LeakSanitizer scans at exit, and it reports them as leaks of an unloaded
// module, with no frame it can name or a suppression could match. Called
// while the application object lives, after the tests: every library loaded
// from a "dri" folder is opened again with RTLD_NODELETE, so Mesa's later
// close leaves it mapped. Nothing else is kept, and a leak of ours still
// carries our frames.
#pragma once
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

inline std::vector<std::string> KeepGlDriversLoaded() {
  std::vector<std::string> kept;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        if (path.find("/dri/") != std::string::npos && path.ends_with("_dri.so")) {
          if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            static_cast<std::vector<std::string>*>(data)->push_back(path);
        }
        return 0;
      },
      &kept);
  return kept;
}
