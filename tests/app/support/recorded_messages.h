// Fixtures of the application tests: message boxes recorded (and answered
// as the test says) with a fresh settings store around each test, and a
// scratch home whose XDG folders and temporary folder lie in the scratch.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/scoped_env.h"
#include "../../support/test_scratch.h"
#include "app/app_message_box.h"
#include "foundation/qy_profile_store.h"

class RecordedMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    previous_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      messages.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(previous_);
    QyResetProfileStore();
  }

  std::vector<std::u16string> messages;
  int answer = mb::kIdOk;

 private:
  MessageBoxPresenter previous_;
};

// The home, its desktop, data and settings folders, the folders shared by
// all users ("system") and the temporary folder, all in the scratch.
class ScratchHome : public RecordedMessages {
 protected:
  ScratchHome()
      : home_("HOME", scratch.Path("home")),
        config_("XDG_CONFIG_HOME", scratch.Path("home/.config")),
        data_("XDG_DATA_HOME", scratch.Path("home/.local/share")),
        dirs_("XDG_DATA_DIRS", scratch.Path("system")),
        tmp_("TMPDIR", scratch.Path("tmp")) {
    std::filesystem::create_directories(scratch.Path("tmp"));
    std::filesystem::create_directories(scratch.Path("home/Desktop"));
  }

  TestScratch scratch;

 private:
  ScopedEnv home_, config_, data_, dirs_, tmp_;
};
