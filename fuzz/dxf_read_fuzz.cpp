// libFuzzer entry for the DXF reader (built by scripts/fuzz). Texts are
// measured with the drawing library's fonts, which need a GUI application.
#include <QGuiApplication>

#include <cstdlib>

#include "../tests/exchange/cad/dxf_read_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cad_test::RunDxfRead(data, size);
  return 0;
}
