// The built-in symbol set of DXF drawings: one pen per line-type number the
// reader gives (0 continuous, 1 to 24 the standard names), dashed pens for
// the dashed types, and the brush.
#include "exchange/cad/dxf_render_set.h"

#include <gtest/gtest.h>

#include <memory>

#include "exchange/cad/dxf_import.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

TEST(DxfRenderSet, PensMatchTheReadersLineTypeNumbers) {
  std::unique_ptr<RenderParams> set(DxfLoadRenderSet(u"" VELUNOR_SOURCE_DIR "/resources/RenderParams/DXF_RENDER.txt"));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetTitle(), u"DXF");
  ASSERT_EQ(set->GetArcPenCount(), 25);
  EXPECT_EQ(set->GetPolBrushCount(), 1);
  DxfImport reader;
  for (int code = 0; code <= 24; ++code) {
    ArcPen* pen = set->FindArcPen(code, 1, nullptr);
    ASSERT_TRUE(pen) << code;
    if (code > 0) {
      EXPECT_EQ(reader.FindLineType(pen->Caption), code);
    }
    EXPECT_EQ(pen->Style & 0xF, code == 0 ? 0u : 7u);
    EXPECT_EQ(pen->DashCount % 2, 0);
  }
  EXPECT_EQ(DxfLoadRenderSet(u"/nonexistent/DXF_RENDER.txt"), nullptr);
}
