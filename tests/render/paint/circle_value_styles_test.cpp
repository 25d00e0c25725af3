// Circle values of older table files take their pen and brush parts through
// the older symbol record converters.
#include "render/paint/circle_value_styles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_legacy_values.h"
#include "core/orv_le.h"
#include "foundation/qy_scoped_hook.h"

namespace {

void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }
void PutF64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }

// An older circle value: the pen part at 4 and brush part at 164 of the
// 320-byte form; the 304-byte form holds the short brush and its radius at
// 272 and marker at 280.
std::vector<uint8_t> OlderCircle(int size) {
  std::vector<uint8_t> v(size, 0);
  orv_le::PutI32(v.data(), size);
  std::memcpy(v.data() + 4, "Pen A", 5);
  orv_le::PutI32(v.data() + 4 + 72, 0x10002);
  orv_le::PutI32(v.data() + 4 + 76, 3);
  orv_le::PutU32(v.data() + 4 + 80, 0x00336699);
  PutF32(v.data() + 4 + 84, 0.35f);
  v[4 + 88] = 2;
  v[4 + 91] = 200;
  PutF32(v.data() + 4 + 92, 1.5f);
  std::memcpy(v.data() + 164, "Brush B", 7);
  orv_le::PutU32(v.data() + 164 + 72, 0x0000FF00);
  orv_le::PutU32(v.data() + 164 + 76, 0x00FFFFFF);
  v[164 + 80] = 4;
  const int radiusAt = size == kOrvLegacyCircleSize ? 288 : 272;
  if (size == kOrvLegacyCircleSize) {
    PutF32(v.data() + 164 + 112, 2.0f);
    v[164 + 117] = 90;
  }
  PutF64(v.data() + radiusAt, 12.5);
  orv_le::PutI32(v.data() + radiusAt + 8, 1);
  return v;
}

std::u16string Caption(const uint8_t* record) {
  std::u16string text;
  for (int i = 0; i < 262 && orv_le::GetU16(record + 2 * i) != 0; ++i) text += char16_t(orv_le::GetU16(record + 2 * i));
  return text;
}

}  // namespace

// Both older forms (the later body's 320 bytes and the version-4 file's 304,
// widened first) come out with the pen and brush of their parts.
TEST(CircleValueStyles, OlderCircleValuesKeepTheirPenAndBrush) {
  struct Row {
    int size;
    uint8_t brushAlpha;
    float brushFactor;
  };
  const Row rows[] = {{kOrvLegacyCircleSize, 90, 2.0f}, {kOrvVersion4CircleSize, 0, 1.0f}};
  QyScopedHook converter(&OrvSetLegacyCircleStyleConverter, &ConvertOlderCircleStyles);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    std::vector<uint8_t> older = OlderCircle(row.size);
    if (row.size == kOrvVersion4CircleSize) {
      std::vector<uint8_t> widened(kOrvLegacyCircleSize);
      OrvLegacyWidenVersion4Circle(widened.data(), older.data());
      older = widened;
    }
    std::vector<uint8_t> cell(kOrvCurrentCircleSize, 0xEE);
    OrvLegacyConvertValue(17, cell.data(), older.data());
    CircleValueStyles styles;
    ASSERT_TRUE(ReadCircleValueStyles(cell.data(), &styles));
    EXPECT_EQ(styles.pen.Style, 0x10002u);
    EXPECT_EQ(styles.pen.Pattern, 3);
    EXPECT_EQ(styles.pen.Color, 0x00336699u);
    EXPECT_FLOAT_EQ(styles.pen.Width, 0.35f);
    EXPECT_EQ(styles.pen.Alpha, 200);
    EXPECT_EQ(cell[4 + 548], 2);  // DashCount
    EXPECT_FLOAT_EQ(orv_le::GetF32(cell.data() + 4 + 552), 1.5f);
    EXPECT_EQ(Caption(cell.data() + 4), u"Pen A");
    EXPECT_EQ(styles.brush.Color, 0x0000FF00u);
    EXPECT_EQ(styles.brush.ColorTP, 0x00FFFFFFu);
    EXPECT_EQ(styles.brush.Pattern, 4);
    EXPECT_EQ(styles.brush.Alpha, row.brushAlpha);
    EXPECT_FLOAT_EQ(orv_le::GetF32(cell.data() + 788 + 556), row.brushFactor);
    EXPECT_EQ(Caption(cell.data() + 788), u"Brush B");
    EXPECT_DOUBLE_EQ(styles.radius, 12.5);
    EXPECT_EQ(styles.marker, 1);
  }
}

// With no converter installed the records stay empty; a value whose size
// word is not the older one gives an all-zero cell either way.
TEST(CircleValueStyles, NoConverterOrAWrongSizeLeavesTheStylesEmpty) {
  std::vector<uint8_t> older = OlderCircle(kOrvLegacyCircleSize);
  std::vector<uint8_t> cell(kOrvCurrentCircleSize, 0xEE);
  {
    QyScopedHook none(&OrvSetLegacyCircleStyleConverter, nullptr);
    OrvLegacyConvertValue(17, cell.data(), older.data());
  }
  CircleValueStyles styles;
  ASSERT_TRUE(ReadCircleValueStyles(cell.data(), &styles));
  EXPECT_EQ(styles.pen.Color, 0u);
  EXPECT_EQ(Caption(cell.data() + 788), u"");
  EXPECT_DOUBLE_EQ(styles.radius, 12.5);
  QyScopedHook converter(&OrvSetLegacyCircleStyleConverter, &ConvertOlderCircleStyles);
  orv_le::PutI32(older.data(), 304);
  OrvLegacyConvertValue(17, cell.data(), older.data());
  EXPECT_EQ(std::vector<uint8_t>(cell.size(), 0), cell);
}
