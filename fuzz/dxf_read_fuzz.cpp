// libFuzzer entry for the DXF reader (built by scripts/fuzz): every input is
// read as a drawing from a file of this process; an answer that is not the
// reader's own stops the run as a finding.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../tests/exchange/cad/dxf_read_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/velunor-dxf-fuzz-" + std::to_string(getpid()) + ".dxf";
  if (!cad_test::IsOrderlyDxfResult(cad_test::RunDxfReader(data, size, path))) std::abort();
  return 0;
}
