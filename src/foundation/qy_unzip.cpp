#include "foundation/qy_unzip.h"

#include <unzip.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_compare_string.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"

namespace {

constexpr unsigned long kUtf8NameFlag = 0x800;
constexpr char16_t kExtractPrefix[] = u"velunor-unzip-";
constexpr size_t kExtractPrefixLength = 14;
constexpr size_t kExtractUniqueLength = 6;  // the X's of the folder template
constexpr int kDefaultCapMegabytes = 1024;

// Reading an archive through a file the caller opened.
voidpf ZCALLBACK CFileOpen(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK CFileRead(voidpf, voidpf stream, void* buf, uLong size) {
  try {
    return static_cast<CFile*>(stream)->Read(buf, static_cast<unsigned>(size));
  } catch (...) {
    return 0;
  }
}
uLong ZCALLBACK CFileWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK CFileTell(voidpf, voidpf stream) {
  try {
    return static_cast<CFile*>(stream)->GetPosition();
  } catch (...) {
    return static_cast<ZPOS64_T>(-1);
  }
}
long ZCALLBACK CFileSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  unsigned from = CFile::begin;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) from = CFile::current;
  if (origin == ZLIB_FILEFUNC_SEEK_END) from = CFile::end;
  try {
    static_cast<CFile*>(stream)->Seek(static_cast<int64_t>(offset), from);
    return 0;
  } catch (...) {
    return -1;
  }
}
int ZCALLBACK CFileClose(voidpf, voidpf) { return 0; }  // the caller's file stays open
int ZCALLBACK CFileError(voidpf, voidpf) { return 0; }

std::u16string WithoutTrailingSeparators(std::u16string path) {
  while (path.size() > 1 && QyIsPathSeparator(path.back())) path.pop_back();
  return path;
}

bool EndsWithSeparator(const std::u16string& path) {
  return !path.empty() && QyIsPathSeparator(path.back());
}

// Deletes a file (read-only cleared first); true when nothing is left there.
bool RemoveExisting(const std::u16string& path) {
  if (!plat::PathExists(path)) return true;
  plat::ClearReadOnly(path);
  QyDeleteFile(path, 0x1000);
  return !plat::PathExists(path);
}

std::u16string NumberedName(const std::u16string& path) {
  QySplitPath parts(path);
  std::u16string candidate;
  for (int n = 1; n <= 9999; ++n) {
    candidate = parts.Drive() + parts.Folder() + parts.Name() + u"-" +
                plat::FromUtf8(std::to_string(n)) + parts.Ext();
    if (!plat::PathExists(candidate)) break;
  }
  return candidate;
}

// The name as the index keys it: each character case folded, as the
// look-up by name compares (plat::EqualIgnoreCase).
std::u16string FoldedName(std::u16string name) {
  for (char16_t& c : name) c = plat::FoldCase(c);
  return name;
}

bool HasZipExtension(const std::u16string& path) {
  QySplitPath parts(path);
  return plat::EqualIgnoreCase(parts.Ext(), u".zip");
}

}  // namespace

int QyIsSafeEntryName(std::u16string_view name) {
  if (name.empty() || QyIsPathSeparator(name.front())) return 0;
  if (name.size() >= 2 && name[1] == u':') return 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !QyIsPathSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == u"..") return 0;
    start = end + 1;
  }
  return 1;
}

uint64_t QyUnzipSizeCap() {
  int megabytes = QyGetProfileInt(u"Archive", u"MaxExtractMegabytes", kDefaultCapMegabytes, nullptr);
  if (megabytes < 1) megabytes = 1;
  return static_cast<uint64_t>(megabytes) << 20;
}

int QyIsInExtractFolder(const std::u16string& pathIn) {
  std::u16string temp = WithoutTrailingSeparators(QyGetTempFolder());
  std::u16string path = pathIn;
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  for (char16_t& c : temp)
    if (c == u'\\') c = u'/';
  if (path.size() <= temp.size() + 1 || path.compare(0, temp.size(), temp) != 0 || path[temp.size()] != u'/')
    return 0;
  const std::u16string rest = path.substr(temp.size() + 1);
  const size_t slash = rest.find(u'/');
  const std::u16string name = rest.substr(0, slash);
  if (name.size() != kExtractPrefixLength + kExtractUniqueLength ||
      name.compare(0, kExtractPrefixLength, kExtractPrefix) != 0)
    return 0;
  return QyIsSafeEntryName(rest) ? 1 : 0;
}

int QyRemoveExtractFolder(const std::u16string& folder) {
  std::u16string path = WithoutTrailingSeparators(folder);
  if (!QyIsInExtractFolder(path)) return 0;
  // Only the folder itself, never one inside it or a file.
  const std::u16string temp = WithoutTrailingSeparators(QyGetTempFolder());
  if (path.find(u'/', temp.size() + 1) != std::u16string::npos) return 0;
  if (!plat::PathExists(path)) return 1;
  return plat::RemoveFolderTree(path) ? 1 : 0;
}

struct QyUnzip::EntryIndex {
  std::unordered_map<std::u16string, unz64_file_pos> first;
};

QyUnzip::QyUnzip(int engineFlag) : m_engineFlag(engineFlag), m_bytesLeft(QyUnzipSizeCap()) {}

const std::u16string& QyUnzip::TempFolder() {
  if (m_extractFolder.empty()) m_extractFolder = plat::MakePrivateFolder(QyGetTempFolder(), kExtractPrefix);
  return m_extractFolder;
}

QyUnzip::~QyUnzip() {
  Close();
  if (m_deleteFlag == 1) CleanUp();
}

void QyUnzip::Close() {
  if (m_handle) unzClose(static_cast<unzFile>(m_handle));
  m_handle = nullptr;
  m_index.reset();
}

int QyUnzip::OpenHandle(void* handle, const char* password) {
  Close();
  m_hasPassword = password != nullptr;
  m_password = password ? password : "";
  if (!handle) return 0;
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(static_cast<unzFile>(handle), &info) != UNZ_OK || info.number_entry == 0) {
    unzClose(static_cast<unzFile>(handle));
    return 0;
  }
  m_handle = handle;
  return static_cast<int>(info.number_entry);
}

int QyUnzip::Open(const std::u16string& archivePath, const char* password) {
  Close();
  if (archivePath.empty()) return 0;
  return OpenHandle(unzOpen64(plat::ToOsPath(archivePath).c_str()), password);
}

int QyUnzip::OpenEx(CFile* file, const char* password) {
  Close();
  if (!file) return 0;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = CFileOpen;
  functions.zread_file = CFileRead;
  functions.zwrite_file = CFileWrite;
  functions.ztell64_file = CFileTell;
  functions.zseek64_file = CFileSeek;
  functions.zclose_file = CFileClose;
  functions.zerror_file = CFileError;
  functions.opaque = file;
  return OpenHandle(unzOpen2_64("", &functions), password);
}

std::u16string QyUnzip::CurrentName() {
  unz_file_info64 info{};
  char name[4096];
  if (unzGetCurrentFileInfo64(static_cast<unzFile>(m_handle), &info, name, sizeof name, nullptr, 0,
                              nullptr, 0) != UNZ_OK)
    return {};
  const std::string_view bytes(name, info.size_filename < sizeof name ? info.size_filename
                                                                      : sizeof name - 1);
  if (info.flag & kUtf8NameFlag) return plat::FromUtf8(bytes);
  return QyMultiByteToWideStr(bytes, 932);
}

int QyUnzip::GetEntryNames(std::vector<std::u16string>& names) {
  if (!m_handle) return 0;
  int count = 0;
  unzFile zip = static_cast<unzFile>(m_handle);
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    names.push_back(CurrentName());
    ++count;
  }
  return count;
}

bool QyUnzip::FindEntry(const std::u16string& entryName) {
  if (!m_handle) return false;
  unzFile zip = static_cast<unzFile>(m_handle);
  if (!m_index) {
    m_index = std::make_unique<EntryIndex>();
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
      unz64_file_pos position{};
      if (unzGetFilePos64(zip, &position) == UNZ_OK) m_index->first.emplace(FoldedName(CurrentName()), position);
    }
  }
  const auto found = m_index->first.find(FoldedName(entryName));
  return found != m_index->first.end() && unzGoToFilePos64(zip, &found->second) == UNZ_OK;
}

// Writes the current entry to the path, making missing folders; a partly
// written file is removed again. Under the extraction folder the folders
// are made without following links; the file itself is never written
// through a link. The reader's byte budget bounds what is written.
bool QyUnzip::ExtractCurrentTo(const std::u16string& path) {
  if (!QyIsSafeEntryName(CurrentName())) return false;
  unzFile zip = static_cast<unzFile>(m_handle);
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.uncompressed_size > m_bytesLeft) return false;
  QySplitPath parts(path);
  const std::u16string folder = parts.GetFolder();
  const bool private_ = !m_extractFolder.empty() && path.size() > m_extractFolder.size() &&
                        path.compare(0, m_extractFolder.size(), m_extractFolder) == 0;
  if (private_) {
    if (!plat::MakeFoldersBelow(m_extractFolder, folder.substr(m_extractFolder.size()))) return false;
  } else if (!folder.empty() && !QyIsDirectory(folder) && !QyCreateFolderTree(folder)) {
    return false;
  }
  if (unzOpenCurrentFilePassword(zip, m_hasPassword ? m_password.c_str() : nullptr) != UNZ_OK)
    return false;
  const std::string osPath = plat::ToOsPath(path);
  const int fd = plat::CreateFileNoFollow(path);
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (fd >= 0 && !out) ::close(fd);
  bool ok = out != nullptr;
  uint64_t written = 0;
  std::unique_ptr<char[]> buffer(new char[65536]);
  while (ok) {
    const int got = unzReadCurrentFile(zip, buffer.get(), 65536);
    if (got < 0) ok = false;
    if (got <= 0) break;
    written += static_cast<uint64_t>(got);
    if (written > m_bytesLeft) {
      ok = false;  // inflates to more than it claims and than the budget allows
      break;
    }
    if (std::fwrite(buffer.get(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) ok = false;
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // also reports a CRC mismatch
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    if (out) std::remove(osPath.c_str());
    return false;
  }
  m_bytesLeft -= written;
  plat::ClearReadOnly(path);
  return true;
}

int QyUnzip::ExtractToTemp(const std::u16string& entryName, std::u16string& pathOut) {
  if (!FindEntry(entryName)) return 0;
  const std::u16string name = CurrentName();
  if (!QyIsSafeEntryName(name)) return 0;
  const std::u16string temp = TempFolder();
  if (temp.empty()) return 0;
  std::u16string path = temp + name;
  pathOut = path;
  if (EndsWithSeparator(path)) {
    if (!plat::MakeFoldersBelow(temp, name)) return 0;
    m_cleanupList.push_back(path);
    return 1;
  }
  if (!RemoveExisting(path)) path = NumberedName(path);
  pathOut = path;
  if (!ExtractCurrentTo(path)) return 0;
  m_cleanupList.push_back(path);
  return 1;
}

int QyUnzip::ExtractEntry(const std::u16string& entryName, const std::u16string& targetPath) {
  if (!FindEntry(entryName)) return 0;
  return ExtractCurrentTo(targetPath) ? 1 : 0;
}

int QyUnzip::ExtractAllToTemp(std::vector<std::u16string>& pathsOut, int depth) {
  if (!m_handle) return 0;
  const std::u16string temp = TempFolder();
  if (temp.empty()) return 0;
  unzFile zip = static_cast<unzFile>(m_handle);
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    const std::u16string name = CurrentName();
    if (!QyIsSafeEntryName(name)) return 0;
    const std::u16string path = temp + name;
    if (EndsWithSeparator(path)) {
      // A folder entry: the folder is made (and removed with the rest).
      if (!plat::MakeFoldersBelow(temp, name)) return 0;
      m_cleanupList.push_back(path);
      continue;
    }
    RemoveExisting(path);
    if (!ExtractCurrentTo(path)) return 0;
    pathsOut.push_back(path);
    m_cleanupList.push_back(path);
    if (depth > 0 && HasZipExtension(path)) {
      QyUnzip nested;
      nested.m_bytesLeft = m_bytesLeft;
      if (nested.Open(path) > 0) {
        nested.ExtractAllToTemp(pathsOut, depth - 1);
        // The nested files live as long as this reader's own, so the paths
        // reported stay valid; their folder goes with this reader's.
        m_bytesLeft = nested.m_bytesLeft;
        if (!nested.ExtractFolder().empty()) m_cleanupList.push_back(nested.ExtractFolder());
        nested.m_deleteFlag = 0;
      }
    }
  }
  return 1;
}

int QyUnzip::ExtractAllTo(const std::u16string& folderIn, std::vector<std::u16string>& pathsOut,
                          int depth) {
  if (!m_handle) return 0;
  std::u16string folder = folderIn;
  QyAddBackslash(folder);
  unzFile zip = static_cast<unzFile>(m_handle);
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    const std::u16string name = CurrentName();
    if (!QyIsSafeEntryName(name)) return 0;
    const std::u16string path = folder + name;
    if (EndsWithSeparator(path)) {
      if (!QyCreateFolderTree(WithoutTrailingSeparators(path))) return 0;
      continue;
    }
    if (!ExtractCurrentTo(path)) return 0;
    pathsOut.push_back(path);
    if (depth > 0 && HasZipExtension(path)) {
      QyUnzip nested;
      nested.m_bytesLeft = m_bytesLeft;
      if (nested.Open(path) > 0) {
        QySplitPath parts(path);
        nested.ExtractAllTo(parts.GetFolder(), pathsOut, depth - 1);
        m_bytesLeft = nested.m_bytesLeft;
      }
    }
  }
  return 1;
}

CFile* QyUnzip::OpenEntryFile(const std::u16string& archivePath, const char* password) {
  if (Open(archivePath, password) != 1) {
    Close();
    return nullptr;
  }
  std::vector<std::u16string> names;
  GetEntryNames(names);
  std::u16string path;
  if (names.size() != 1 || !ExtractToTemp(names.front(), path)) {
    Close();
    return nullptr;
  }
  return QyOpenMemFile(path);
}

void QyUnzip::CleanUp() {
  // Everything this reader extracted lies in its own folder and in the
  // folders of the archives nested in it: those go whole.
  for (const std::u16string& path : m_cleanupList)
    if (EndsWithSeparator(path) && QyIsInExtractFolder(path)) QyRemoveExtractFolder(path);
  if (!m_extractFolder.empty()) QyRemoveExtractFolder(m_extractFolder);
  m_cleanupList.clear();
  m_extractFolder.clear();
}

int QyKmzDocumentEntry(const std::vector<std::u16string>& names) {
  auto lower = [](std::u16string text) {
    for (char16_t& c : text)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return text;
  };
  auto isKml = [&](const std::u16string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == u".kml";
  };
  auto atRoot = [](const std::u16string& name) { return name.find_first_of(u"/\\") == std::u16string::npos; };
  int firstAtRoot = -1, first = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::u16string& name = names[i];
    if (!isKml(name)) continue;
    if (atRoot(name) && lower(name) == u"doc.kml") return static_cast<int>(i);
    if (atRoot(name) && firstAtRoot < 0) firstAtRoot = static_cast<int>(i);
    if (first < 0) first = static_cast<int>(i);
  }
  return firstAtRoot >= 0 ? firstAtRoot : first;
}
