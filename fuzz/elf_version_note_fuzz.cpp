// libFuzzer entry for the version-note reader of program files (built by scripts/fuzz).
#include "../tests/foundation/elf_version_note_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foundation_test::RunElfVersionNote(data, size);
  return 0;
}
