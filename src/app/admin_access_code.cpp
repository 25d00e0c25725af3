#include "app/admin_access_code.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

std::u16string Trimmed(std::u16string text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

}  // namespace

std::u16string AdminCodeFilePath() {
  std::string base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    base = config;
  else if (const char* home = std::getenv("HOME"))
    base = std::string(home) + "/.config";
  return plat::FromUtf8(base + "/velunor/admin-code");
}

std::u16string OfferedAdminCode(bool givenOnCommandLine, const std::u16string& commandLineCode) {
  if (givenOnCommandLine) return commandLineCode;
  if (const char* env = std::getenv("VELUNOR_ADMIN_CODE"); env && *env) return Trimmed(plat::FromUtf8(env));
  const std::string path = plat::ToUtf8(AdminCodeFilePath());
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) return {};
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return Trimmed(plat::FromUtf8(text.str()));
}

bool ConstantTimeEquals(const std::u16string& a, const std::u16string& b) {
  const size_t length = a.size() > b.size() ? a.size() : b.size();
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < length; ++i) {
    const char16_t x = i < a.size() ? a[i] : 0;
    const char16_t y = i < b.size() ? b[i] : 0;
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

bool AdminCodeMatches(const std::u16string& offered) {
  std::u16string configured;
  QyGetProfileText(configured, u"App", u"AdminCode", 1, u"");
  if (configured.empty() || offered.empty()) return false;
  return ConstantTimeEquals(offered, configured);
}
