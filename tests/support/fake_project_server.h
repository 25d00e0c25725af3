// A stand-in for a network project's server in the project queries of the
// raster module (OrvWaiProjectQueries): a file's server copy is the file of
// the same name in one local folder; a temporary copy is made beside it as
// "copy-<name>" and remembered. A name the folder lacks gives nothing.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_utf8.h"

class OrvBase;

struct FakeProjectServer {
  inline static OrvBase* project = nullptr;
  inline static std::string folder;
  inline static std::vector<std::string> copies;
  // The open flags each server read was asked with, in order.
  inline static std::vector<uint32_t> openFlags;
  static OrvBase* Find(int id) { return project != nullptr && project->GetObjectId() == id ? project : nullptr; }
  static int IsNetwork(OrvBase*) { return 1; }
  static std::string Local(const std::u16string& path) {
    return folder + "/" + plat::ToUtf8(QySplitPath(path).GetFileName());
  }
  static CFile* Open(OrvBase*, const std::u16string& path, uint32_t flags) {
    openFlags.push_back(flags);
    std::ifstream in(Local(path), std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto* file = new QyMemFile(true);
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return file;
  }
  static std::u16string Copy(OrvBase*, const std::u16string& path) {
    std::ifstream in(Local(path), std::ios::binary);
    if (!in) return {};
    const std::string copy = folder + "/copy-" + plat::ToUtf8(QySplitPath(path).GetFileName());
    std::ofstream(copy, std::ios::binary) << in.rdbuf();
    copies.push_back(copy);
    return plat::FromUtf8(copy);
  }
};
