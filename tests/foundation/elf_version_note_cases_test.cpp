// Inputs that the version-note fuzzer keeps must be read or refused without
// a fault; the seed is a small program with a version note.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/replay_cases.h"
#include "elf_version_note_target.h"

TEST(ElfVersionNoteCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "elf_version_note_cases";
  EXPECT_GE(ReplayCases(folder, foundation_test::RunElfVersionNote), 1);
}
