#include "tools/office_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_process.h"

namespace {
bool IsNonEmptyRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}
}  // namespace

std::string OfficeProgram() {
  if (::access("/usr/bin/libreoffice", X_OK) == 0) return "/usr/bin/libreoffice";
  return plat::FindProgram("soffice");
}

std::string ConvertWithOffice(const std::string& office, const std::string& source, const std::string& folder,
                              const std::string& format, int timeoutMs) {
  if (office.empty()) return {};
  plat::ProcessRun run;
  run.argv = {office, "-env:UserInstallation=file://" + folder + "profile", "--headless", "--convert-to", format,
              "--outdir", folder, source};
  run.capture = true;
  run.timeoutMs = timeoutMs;
  const plat::ProcessResult result = plat::RunProcess(run);
  const size_t slash = source.rfind('/');
  const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string converted = folder + name.substr(0, dot) + "." + format;
  if (!result.started || result.timedOut || result.exitCode != 0 || !IsNonEmptyRegularFile(converted)) return {};
  return converted;
}
