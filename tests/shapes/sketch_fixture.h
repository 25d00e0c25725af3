// Sketch tests run on a settings file of their own and with the style
// defaults read afresh.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/qy_profile_store.h"
#include "shapes/zq_shape.h"
#include "../support/test_scratch.h"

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
