// libFuzzer entry for the GeoJSON and TopoJSON reader (built by
// scripts/fuzz). Icon styles load pictures, which needs a GUI application.
#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

#include "../tests/exchange/geojson_import_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunGeoJsonImport(data, size);
  return 0;
}
