// One pass of the Shapefile reader over arbitrary bytes, shared by the
// fuzzer and by the test that replays the inputs it found. The input is a
// whole set in one piece: a byte of reader options (index use, FixPol mode,
// C254 surplus), three 32-bit little-endian lengths of the .shp, .shx and
// .dbf parts, those parts in turn and the .prj text. An input too short for
// that head is a .shp alone.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/shp_import.h"
#include "kml_read_target.h"
#include "layers/orv_layer.h"

namespace exchange_test {

inline constexpr size_t kShpSetHead = 13;

// The bytes of a set in the input's form.
inline std::string PackShpSet(uint8_t options, const std::string& shp, const std::string& shx, const std::string& dbf,
                              const std::string& prj) {
  std::string out(1, static_cast<char>(options));
  for (const std::string* part : {&shp, &shx, &dbf}) {
    const uint32_t size = static_cast<uint32_t>(part->size());
    char bytes[4];
    std::memcpy(bytes, &size, 4);
    out.append(bytes, 4);
  }
  return out + shp + shx + dbf + prj;
}

inline void RunShpImport(const uint8_t* data, size_t size) {
  const uint8_t* parts[4] = {data, nullptr, nullptr, nullptr};
  size_t sizes[4] = {size, 0, 0, 0};
  uint8_t options = 0;
  if (size >= kShpSetHead) {
    options = data[0];
    size_t at = kShpSetHead;
    for (int i = 0; i < 3; ++i) {
      uint32_t want;
      std::memcpy(&want, data + 1 + 4 * i, 4);
      parts[i] = data + at;
      sizes[i] = std::min<size_t>(want, size - at);
      at += sizes[i];
    }
    parts[3] = data + at;
    sizes[3] = size - at;
  }
  const char* names[4] = {"input.shp", "input.shx", "input.dbf", "input.prj"};
  std::u16string paths[4];
  for (int i = 0; i < 4; ++i) paths[i] = WriteFuzzInput(names[i], parts[i], parts[i] ? sizes[i] : 0);
  ShpImport2 reader;
  reader.SetUseShx((options & 1) == 0);
  reader.SetFixPol((options >> 1) & 3);
  reader.SetC254((options >> 3) & 1);
  reader.SetMeasureAsZ((options >> 4) & 1);
  if (reader.Open(paths[0], 0, nullptr) == 1) std::unique_ptr<OrvLayer>(reader.BuildLayer(nullptr));
  for (const std::u16string& path : paths) std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
