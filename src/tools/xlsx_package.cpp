#include "tools/xlsx_package.h"

#include <unzip.h>
#include <zip.h>

#include <cstdio>

bool XlsxPackage::Load(const std::string& path) {
  parts_.clear();
  unzFile archive = unzOpen64(path.c_str());
  if (!archive) return false;
  bool ok = true;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(archive) != UNZ_OK) {
      ok = false;
      break;
    }
    Part part{name, std::string(static_cast<size_t>(info.uncompressed_size), '\0')};
    const int read = part.data.empty()
                         ? 0
                         : unzReadCurrentFile(archive, part.data.data(), static_cast<unsigned>(part.data.size()));
    unzCloseCurrentFile(archive);
    if (read != static_cast<int>(part.data.size())) {
      ok = false;
      break;
    }
    if (!part.name.empty() && part.name.front() == '/') part.name.erase(0, 1);
    parts_.push_back(std::move(part));
  }
  unzClose(archive);
  if (!ok || parts_.empty()) parts_.clear();
  return !parts_.empty();
}

bool XlsxPackage::Save(const std::string& path) const {
  const std::string temporary = path + ".part";
  zipFile archive = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
  if (!archive) return false;
  bool ok = true;
  for (const Part& part : parts_) {
    zip_fileinfo info{};
    // A fixed stamp (1980-01-01) keeps equal workbooks byte-equal.
    info.dosDate = (0u << 25) | (1u << 21) | (1u << 16);
    if (zipOpenNewFileInZip64(archive, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_BEST_SPEED, part.data.size() >= 0xffffffffu) != ZIP_OK ||
        zipWriteInFileInZip(archive, part.data.data(), static_cast<unsigned>(part.data.size())) != ZIP_OK ||
        zipCloseFileInZip(archive) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  if (zipClose(archive, nullptr) != ZIP_OK) ok = false;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

std::string* XlsxPackage::Find(const std::string& name) {
  for (Part& part : parts_)
    if (part.name == name) return &part.data;
  return nullptr;
}

const std::string* XlsxPackage::Find(const std::string& name) const {
  for (const Part& part : parts_)
    if (part.name == name) return &part.data;
  return nullptr;
}

std::string& XlsxPackage::Get(const std::string& name) {
  if (std::string* found = Find(name)) return *found;
  parts_.push_back(Part{name, {}});
  return parts_.back().data;
}

void XlsxPackage::Remove(const std::string& name) {
  for (auto it = parts_.begin(); it != parts_.end(); ++it)
    if (it->name == name) {
      parts_.erase(it);
      return;
    }
}

std::string XlsxPackage::UnusedName(const std::string& prefix, const std::string& suffix) const {
  for (int n = 1;; ++n) {
    std::string name = prefix + std::to_string(n) + suffix;
    if (!Find(name)) return name;
  }
}
