// libFuzzer entry for the SXF reader through its library binding (built by
// scripts/fuzz, which builds the stand-in SXF library beside this program).
// Texts are measured with the drawing library's fonts, which need a GUI
// application. Every library structure the reader takes must be freed.
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/exchange/cad/sxf_read_target.h"

namespace {
std::string library;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  library = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sxf_fake_library.so").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cad_test::SxfReadOutcome outcome =
      cad_test::RunSxfRead(data, size, library, VELUNOR_SOURCE_DIR "/resources/");
  if (outcome.structuresLeft != 0) std::abort();
  return 0;
}
