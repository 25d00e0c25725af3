// A map command executor over the fakes, and a helper that runs one
// tokenised command through it.
#pragma once
#include <gtest/gtest.h>

#include "map_command_fakes.h"
#include "mapview/map_command_executor.h"

class MapCommandFixture : public ::testing::Test {
 protected:
  MapCommandFixture() { view.project = &project; }

  int Run(const std::vector<std::u16string>& command, int32_t id = 101) {
    std::vector<std::u16string> tokens = command;
    return executor.ExecuteCommand(id, tokens);
  }

  FakeCommandProject project;
  FakeView view;
  FakeWindow window;
  FakeShell shell;
  FakeRecordPane records;
  MapCommandExecutor executor{view, window, shell, &records};
};
