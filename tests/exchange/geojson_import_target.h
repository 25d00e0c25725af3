// One pass of the GeoJSON and TopoJSON reader over arbitrary bytes: read as
// a file and the layer it built styled and dropped; then the same bytes
// through the token-based reader. Shared by the fuzzer and
// by the test that replays the inputs it found.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "exchange/geojson_import.h"
#include "exchange/geojson_token_import.h"
#include "kml_read_target.h"
#include "layers/orv_layer.h"
#include "render/symbology/render_params.h"

namespace exchange_test {

inline void RunGeoJsonImport(const uint8_t* data, size_t size) {
  const std::u16string path = WriteFuzzInput("input.geojson", data, size);
  GeoJsonImport import;
  if (import.ImportFile(path, nullptr) == 1) {
    std::unique_ptr<OrvLayer> layer(import.DetachLayer());
    if (layer) delete import.ApplyStyles(layer.get(), nullptr, 0);
  }
  GeoJsonImportZZ tokens;
  if (tokens.ImportFile(path, nullptr) == 1) std::unique_ptr<OrvLayer>(tokens.DetachLayer());
  std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
