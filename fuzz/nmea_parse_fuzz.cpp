// libFuzzer entry for the NMEA sentence parser (built by scripts/fuzz). The
// parser needs nothing above the platform layer, so its one source is
// compiled in here and the driver links the foundation's archive only.
#include "../src/gps/gps_fix_record.cpp"
#include "../tests/gps/nmea_parse_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gps_test::RunNmeaParse(data, size);
  return 0;
}
