// libFuzzer entry for the SXF reader through its library binding (built by
// scripts/fuzz, which builds the stand-in SXF library beside this program).
// Texts are measured with the drawing library's fonts, which need a GUI
// application. Every library structure the reader takes must be freed.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

// The clothoid's points come from the SXF library component's sources,
// which are no part of the module's archive.
#include "../src/exchange/cad/sxflib/sxf_clothoid.cpp"
#include "../tests/exchange/cad/sxf_read_target.h"

namespace {

std::string library;
QGuiApplication* application = nullptr;

// Ends the application at exit as the end of a program's main would: its
// font caches go with it while the library's own globals are still there.
void EndApplication() {
  delete application;
  application = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  application = new QGuiApplication(*argc, *argv);
  // The font database and the font cache are made now, before the exit
  // handler that ends the application is registered: exit handlers run in
  // the reverse order of their registration, so the application ends while
  // those globals still stand and its clean-up empties them.
  (void)QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("測量 SXF"));
  std::atexit(EndApplication);
  library = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sxf_fake_library.so").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cad_test::SxfReadOutcome outcome =
      cad_test::RunSxfRead(data, size, library, VELUNOR_SOURCE_DIR "/resources/");
  if (outcome.structuresLeft != 0) std::abort();
  return 0;
}
