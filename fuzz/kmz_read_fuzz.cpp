// libFuzzer entry for KMZ archives: unpacked and their document read (built
// by scripts/fuzz).
#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

#include "../tests/exchange/kml_read_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunKmzRead(data, size);
  return 0;
}
