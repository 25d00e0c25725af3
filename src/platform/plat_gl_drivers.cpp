/*
 * Walks the process's loaded modules and reopens each matching driver so it stays mapped.
 */
#include "platform/plat_gl_drivers.h"

#include <dlfcn.h>
#include <link.h>

namespace plat {

std::vector<std::string> KeepGlDriversLoaded() {
  std::vector<std::string> kept;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        // RTLD_NOLOAD yields a handle only if the library is still loaded, so nothing new is
        // mapped.
        if (path.find("/dri/") != std::string::npos && path.ends_with("_dri.so") &&
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
          static_cast<std::vector<std::string>*>(data)->push_back(path);
        // A nonzero return would end the walk early.
        return 0;
      },
      &kept);
  return kept;
}

}  // namespace plat
