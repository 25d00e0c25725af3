/*
 * Converts an office document by running LibreOffice as a separate, limited process.
 * ConvertWithOffice drives the work: RunOfficeConversion writes a locked settings profile,
 * replaces a zip package by a copy without outside relationships, and starts the suite with limits
 * on memory, file size, time and network. The steps share their state through folders on disk, so
 * the profile and the copy have to be complete before the process starts. Success is judged
 * afterwards by the process result together with the expected output file.
 */
#include "tools/office_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/xlsx_package.h"
#include "tools/xlsx_xml.h"

namespace {

// What the suite may take and write: enough for the largest workbooks and
// their PDF, never the whole machine or disk.
constexpr uint64_t kOfficeAddressSpace = 4096ull << 20;
// The ull suffix keeps the shift in 64 bits; 2048 << 20 is 2^31, one more than a 32-bit int holds.
constexpr uint64_t kOfficeFileBytes = 2048ull << 20;

// lstat does not follow a symbolic link, so a link under the expected name does not count as a
// file, nor does an empty file.
bool IsNonEmptyRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool NameEndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string LowerAsciiText(std::string text) {
  // Changes A to Z alone, whatever the locale, so the bytes of UTF-8 characters beyond ASCII stay
  // as they are.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

std::string LastPathPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Goes by content, not by file name: a zip with entries normally begins with the local header mark
// "PK" 3 4. A file that is shorter or cannot be opened gives false.
bool StartsAsZip(const std::string& path) {
  char magic[4] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const size_t got = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  return got == sizeof magic && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

bool PointsOutside(const XlsxNode& relationship) {
  if (LowerAsciiText(relationship.Attr("TargetMode")) == "external") return true;
  const std::string target = relationship.Attr("Target");
  // A target with a scheme counts as outside even when TargetMode does not say so;
  // "media/image1.png" stays. The rfind from position 0 is a test for the beginning of the text.
  return target.find("://") != std::string::npos || LowerAsciiText(target).rfind("file:", 0) == 0;
}

// Takes every relationship that points outside out of the element and its
// descendants; whether any was.
bool RemoveOutsideRelationships(XlsxNode& element) {
  const size_t before = element.children.size();
  element.children.erase(std::remove_if(element.children.begin(), element.children.end(),
                                        [](const std::unique_ptr<XlsxNode>& child) {
                                          return child->kind == XlsxNode::kElement &&
                                                 child->LocalName() == "Relationship" && PointsOutside(*child);
                                        }),
                         element.children.end());
  bool removed = element.children.size() != before;
  // The recursive call stands left of the "||" so that it runs for each remaining element. The
  // other way round, the first removal would short-circuit it and leave later descendants
  // uncleaned.
  for (const std::unique_ptr<XlsxNode>& child : element.children)
    if (child->kind == XlsxNode::kElement) removed = RemoveOutsideRelationships(*child) || removed;
  return removed;
}

// Links from documents blocked (pictures and data they name are not
// fetched), macros never run, linked data never updated on load (Calc 1
// and Writer 0 are "never").
constexpr char kLockedSettings[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

}  // namespace

std::string OfficeProgram() {
  if (::access("/usr/bin/libreoffice", X_OK) == 0) return "/usr/bin/libreoffice";
  return plat::FindProgram("soffice");
}

bool CopyPackageWithoutExternalLinks(const std::string& source, const std::string& target) {
  if (!StartsAsZip(source)) return false;
  XlsxPackage package;
  if (!package.Load(source)) return false;
  // The loop replaces the bytes of existing parts and neither adds nor removes any, so the list it
  // walks keeps its length.
  for (const XlsxPackage::Part& part : package.Parts()) {
    if (!NameEndsWith(LowerAsciiText(part.name), ".rels")) continue;
    std::string& data = package.Get(part.name);
    std::unique_ptr<XlsxNode> root = XlsxParse(data);
    if (!root) {
      // Relationships that cannot be parsed cannot be checked, so an empty list takes their place;
      // the links inside the package that they held are lost too.
      data = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
      continue;
    }
    // Written back just when something was removed; other parts keep their original bytes.
    if (RemoveOutsideRelationships(*root)) data = XlsxSerialize(*root);
  }
  return package.Save(target);
}

bool RelationshipsPointOutside(const std::string& part) {
  std::unique_ptr<XlsxNode> root = XlsxParse(part);
  // The removal works on a parsed tree that is then dropped, so the caller's text is unchanged.
  // Text that does not parse counts as pointing outside.
  return !root || RemoveOutsideRelationships(*root);
}

bool WriteLockedOfficeProfile(const std::string& profileFolder) {
  std::error_code made;
  std::filesystem::create_directories(profileFolder + "/user", made);
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  if (made) return false;
  std::ofstream settings(profileFolder + "/user/registrymodifications.xcu", std::ios::binary | std::ios::trunc);
  settings << kLockedSettings;
  // Flushing here brings a write error, such as a full disk, into the result; the stream's
  // destructor would report nothing.
  return static_cast<bool>(settings.flush());
}

plat::ProcessResult RunOfficeConversion(const std::string& office, const std::string& source,
                                        const std::string& outFolder, const std::string& profileFolder,
                                        const std::string& format, int timeoutMs) {
  plat::ProcessResult refused;
  // The settings have to be on disk before the start, since the suite reads its profile as it
  // comes up.
  if (office.empty() || !WriteLockedOfficeProfile(profileFolder)) return refused;
  // A package is converted from its link-free copy, under the same name so
  // that the converted file is named as the caller expects.
  std::string input = source;
  if (StartsAsZip(source)) {
    const std::string folder = profileFolder + "/input/";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    input = folder + LastPathPart(source);
    // The folder's error is tested first, so no copy is tried into a folder that could not be
    // made. A failed copy ends the conversion rather than falling back to the source.
    if (made || !CopyPackageWithoutExternalLinks(source, input)) return refused;
  }
  plat::ProcessRun run;
  run.argv = {office, "-env:UserInstallation=file://" + profileFolder, "--headless", "--norestore",
              "--convert-to", format, "--outdir", outFolder, input};
  run.capture = true;
  run.timeoutMs = timeoutMs;
  run.limits.addressSpaceBytes = kOfficeAddressSpace;
  run.limits.fileSizeBytes = kOfficeFileBytes;
  // Whatever a document links to, the suite reaches no server.
  run.limits.noNetwork = true;
  return plat::RunProcess(run);
}

// The folder has to end with "/", because the profile and output names are appended to it
// directly.
std::string ConvertWithOffice(const std::string& office, const std::string& source, const std::string& folder,
                              const std::string& format, int timeoutMs) {
  const plat::ProcessResult result = RunOfficeConversion(office, source, folder, folder + "profile", format, timeoutMs);
  const std::string name = LastPathPart(source);
  const size_t dot = name.rfind('.');
  // The format doubles as the extension: "a.b.xlsx" with "pdf" gives "a.b.pdf". A name without a
  // dot is kept whole, as substr then gets npos.
  const std::string converted = folder + name.substr(0, dot) + "." + format;
  // An exit code of 0 does not prove that a file was written, so the file is checked too; a
  // failure of either kind gives an empty path.
  if (!result.started || result.timedOut || result.exitCode != 0 || !IsNonEmptyRegularFile(converted)) return {};
  return converted;
}
