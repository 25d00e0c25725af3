#include "platform/plat_system_names.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace plat {

std::string UserName() {
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_name != nullptr) return user->pw_name;
  const char* name = std::getenv("USER");
  return name != nullptr ? name : "";
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace plat
