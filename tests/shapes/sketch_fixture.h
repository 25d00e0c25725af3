// Sketch tests run on a settings file of their own and with the style
// defaults read afresh.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/qy_profile_store.h"
#include "shapes/zq_shape.h"
#include "shapes/zq_shape_history.h"
#include "../support/test_scratch.h"

// What a command prints on its standard output, and its exit status.
inline std::string ShellOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}

// How often the part occurs in the text.
inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The sketch's GeoJSON text as it is stored.
inline std::string Text(const ZQShape& shape) {
  std::string text;
  shape.WriteGeoJson(&text);
  return text;
}

class SketchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(dir.Wide("settings.ini").c_str());
    ZQShape::ResetStyleDefaults();
  }
  void TearDown() override {
    ZQShape::ResetStyleDefaults();
    QyResetProfileStore();
  }
  TestScratch dir;
};

// The same with the sketch histories emptied before and after.
class SketchHistoryFixture : public SketchFixture {
 protected:
  void SetUp() override {
    SketchFixture::SetUp();
    ZQClearHistories();
  }
  void TearDown() override {
    ZQClearHistories();
    SketchFixture::TearDown();
  }
};
