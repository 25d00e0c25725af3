// Scratch folder with its own temporary folder ($TMPDIR) for the zip tests,
// and archives made or checked by python3's zipfile module.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/plat_utf8.h"
#include "scratch_dir.h"

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) {
      hadTemp_ = true;
      savedTemp_ = old;
    }
    temp_ = scratch_.path() / "temp";
    std::filesystem::create_directories(temp_);
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTemp_) setenv("TMPDIR", savedTemp_.c_str(), 1);
    else unsetenv("TMPDIR");
  }

  // Runs a python3 script with the scratch folder as its working folder;
  // its exit status (0 on success).
  int Python(const std::string& script) {
    const std::string file = scratch_.File("script.py");
    ScratchDir::WriteAll(file, script);
    const std::string command = "cd '" + scratch_.path().string() + "' && python3 script.py";
    return std::system(command.c_str());
  }
  // The standard output of a shell command run in the scratch folder.
  std::string Capture(const std::string& command) {
    const std::string out = scratch_.File("captured.txt");
    std::system(("cd '" + scratch_.path().string() + "' && " + command + " > captured.txt 2>&1").c_str());
    return ScratchDir::ReadAll(out);
  }

  std::u16string U(const std::string& utf8) const { return plat::FromUtf8(utf8); }
  std::u16string Scratch(const std::string& name) const { return U(scratch_.File(name)); }
  std::u16string TempFolder() const { return U(temp_.string() + "/"); }
  bool Exists(const std::filesystem::path& p) const { return std::filesystem::exists(p); }

  ScratchDir scratch_;
  std::filesystem::path temp_;

 private:
  bool hadTemp_ = false;
  std::string savedTemp_;
};
