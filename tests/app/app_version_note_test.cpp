// The program carries its four-part version as a note that readelf shows
// and QyGetFileVersionInfo reads, the same numbers as the build's version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/run_command.h"
#include "app/program_update.h"
#include "foundation/qy_file_version.h"
#include "platform/plat_utf8.h"

TEST(ProgramVersionNote, ReadelfAndTheVersionReaderAgree) {
  const std::string notes = RunCommand("readelf -n '" VELUNOR_PROGRAM "'");
  const size_t owner = notes.find("Velunor ");
  ASSERT_NE(owner, std::string::npos) << notes;
  const size_t data = notes.find("description data:", owner);
  ASSERT_NE(data, std::string::npos) << notes;
  unsigned b[16] = {};
  ASSERT_EQ(std::sscanf(notes.c_str() + data + 17, "%x %x %x %x %x %x %x %x %x %x %x %x %x %x %x %x", &b[0], &b[1],
                        &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9], &b[10], &b[11], &b[12], &b[13],
                        &b[14], &b[15]),
            16);
  auto number = [&b](int k) { return b[4 * k] | b[4 * k + 1] << 8 | b[4 * k + 2] << 16 | b[4 * k + 3] << 24; };
  QyFixedFileInfo info;
  ASSERT_EQ(QyGetFileVersionInfo(plat::FromUtf8(VELUNOR_PROGRAM).c_str(), &info), 1);
  EXPECT_EQ(info.dwFileVersionMS, (number(0) << 16) | number(1));
  EXPECT_EQ(info.dwFileVersionLS, (number(2) << 16) | number(3));
  // The build's version ("0.1.0": the fourth part 0).
  char text[40];
  std::snprintf(text, sizeof text, "%u.%u.%u", number(0), number(1), number(2));
  EXPECT_EQ(std::string(text), VELUNOR_VERSION);
  EXPECT_EQ(number(3), 0u);
  // The update check's own version text: "%d.%d%d%d" of the four parts.
  std::snprintf(text, sizeof text, "%u.%u%u%u", number(0), number(1), number(2), number(3));
  EXPECT_EQ(plat::ToUtf8(ProgramVersionText(plat::FromUtf8(VELUNOR_PROGRAM))), std::string(text));
}
