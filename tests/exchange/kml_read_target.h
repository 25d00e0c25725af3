// One pass of the KML reader over arbitrary bytes: as a document (read and
// imported), and as a KMZ archive unpacked and its document read; what was
// extracted goes with the reader. Shared by the fuzzers and by the test that
// replays the inputs they found.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "exchange/kml_read.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace exchange_test {

// A private folder of the process's for the inputs, made once.
inline const std::string& FuzzInputFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/velunor-exchange-input-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return folder;
}

inline std::u16string WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzInputFolder() + "/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return plat::FromUtf8(path);
}

inline void RunKmlRead(const uint8_t* data, size_t size) {
  const std::u16string path = WriteFuzzInput("input.kml", data, size);
  KmlReader reader;
  if (reader.ReadFile(path, nullptr) == 1) std::unique_ptr<OrvMgr>(reader.Import(nullptr, 0, 0));
  std::remove(plat::ToUtf8(path).c_str());
}

inline void RunKmzRead(const uint8_t* data, size_t size) {
  const std::u16string path = WriteFuzzInput("input.kmz", data, size);
  std::u16string document;
  std::vector<std::u16string> others;
  KmlExtractKmz(path, document, others);
  KmlReader reader;
  reader.AddTempFiles(others);
  if (!document.empty()) {
    reader.AddTempFile(document);
    reader.ReadFile(document, nullptr);
  }
  std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
