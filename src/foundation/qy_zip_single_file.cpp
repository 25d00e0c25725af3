#include "foundation/qy_zip_single_file.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>

#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

constexpr unsigned long kUtf8NameFlag = 0x800;

std::u16string EntryNameFor(const std::u16string& sourcePath, const std::u16string& archivePath) {
  QySplitPath archive(archivePath);
  std::u16string ext = archive.Ext();
  for (char16_t& c : ext)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (ext.size() > 3 && ext.compare(ext.size() - 2, 2, u"ZZ") == 0)
    return archive.Name() + ext.substr(0, ext.size() - 2);
  return QySplitPath(sourcePath).GetFileName();
}

// Copies the source into the open entry; false on a read or write failure.
bool CopyInto(zipFile zip, std::FILE* in) {
  char buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got > 0 && zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(got)) != ZIP_OK)
      return false;
    if (got < sizeof buffer) return !std::ferror(in);
  }
}

}  // namespace

namespace {

// Adds the file as one deflated entry under the name; false when the file
// cannot be read or the entry cannot be written.
bool AddEntry(zipFile zip, const std::u16string& sourcePath, const std::string& name) {
  const std::string source = plat::ToOsPath(sourcePath);
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  zip_fileinfo info{};
  struct stat st {};
  if (::stat(source.c_str(), &st) == 0) {
    std::tm local{};
    const std::time_t modified = st.st_mtime;
    if (localtime_r(&modified, &local)) {
      info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
      info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
      info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
      info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
      info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
      info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
  }
  bool ascii = true;
  for (unsigned char c : name)
    if (c >= 0x80) ascii = false;
  const int zip64 = st.st_size >= 0xffffffffLL ? 1 : 0;

  bool added = zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                       DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                       ascii ? 0 : kUtf8NameFlag, zip64) == ZIP_OK;
  if (added) {
    added = CopyInto(zip, in);
    if (zipCloseFileInZip(zip) != ZIP_OK) added = false;
  }
  std::fclose(in);
  return added;
}

}  // namespace

int QyZipFiles(const std::vector<std::pair<std::u16string, std::string>>& entries, const std::u16string& archivePath) {
  if (entries.empty() || archivePath.empty()) return 0;
  zipFile zip = zipOpen64(plat::ToOsPath(archivePath).c_str(), APPEND_STATUS_CREATE);
  if (!zip) return 0;
  bool added = true;
  for (const auto& [source, name] : entries) {
    if (!(added = AddEntry(zip, source, name))) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) added = false;
  // A partial archive is not left behind.
  if (!added) QyDeleteFile(archivePath, 0);
  return added ? 1 : 0;
}

int QyZipSingleFile(const std::u16string& sourcePath, const std::u16string& archivePath) {
  if (sourcePath.empty() || archivePath.empty()) return 0;
  const std::string name = plat::ToUtf8(EntryNameFor(sourcePath, archivePath));
  if (!QyZipFiles({{sourcePath, name}}, archivePath)) return 0;
  QyDeleteFile(sourcePath, 0);
  return 1;
}
