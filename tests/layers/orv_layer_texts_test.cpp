// Height and coordinate texts of a layer, its own forms and those of a
// project that formats them, and the kinds' title-fixed bytes.
#include <gtest/gtest.h>

#include <string>

#include "layer_test_project.h"
#include "layers/orv_layer.h"
#include "foundation/qy_angle_format.h"
#include "layers/orv_layer_texts.h"
#include "platform/plat_utf8.h"

namespace {

// Turns the results into UTF-8 so that they compare with plain literals and stay readable when a
// check fails.
std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

// A project that writes every text in a form of its own.
class FormattingProject : public TestUndoProject, public OrvLayerTextFormatter {
 public:
  // Writes the flags as one digit, which lets a test read from the text what the layer passed on;
  // this works for values up to 9.
  std::u16string FormatHeight(double, unsigned flags) const override {
    return u"h" + std::u16string(1, static_cast<char16_t>(u'0' + flags));
  }
  std::u16string FormatCoordinate(const _FPOINT&, int coordType, int decimals, int withUnits,
                                  int grouped) const override {
    // The digits follow the parameter order: type, decimals, units, grouping. "c1301" means type
    // 1, 3 decimals, no units, grouped.
    return std::u16string{u'c', static_cast<char16_t>(u'0' + coordType), static_cast<char16_t>(u'0' + decimals),
                          static_cast<char16_t>(u'0' + withUnits), static_cast<char16_t>(u'0' + grouped)};
  }
  std::u16string FormatArea(double, unsigned flags) const override {
    return u"a" + std::u16string(1, static_cast<char16_t>(u'0' + flags));
  }
  std::u16string FormatLength(double, unsigned flags) const override {
    return u"l" + std::u16string(1, static_cast<char16_t>(u'0' + flags));
  }
  // Differs from the decimals the tests pass, so a text showing 4 would reveal that the argument
  // was ignored.
  int GetCoordinateDecimals() const override { return 4; }
};

TEST(OrvLayerTexts, LayerOwnForms) {
  OrvLayer layer;
  layer.SetCoordType(kCoordPlane);
  // Heights get three rounded decimals; the second argument adds the unit and the third groups the
  // thousands.
  EXPECT_EQ("12.346(m)", Utf8(layer.FormatHeight(12.3456, 1, 0)));
  EXPECT_EQ("-0.500", Utf8(layer.FormatHeight(-0.5, 0, 0)));
  EXPECT_EQ("1,234,567.891", Utf8(layer.FormatHeight(1234567.8912, 0, 1)));
  const _FPOINT point(100, 200);
  // On a plane layer types 0 and 1 write the second coordinate first, while type 4 keeps x before
  // y.
  EXPECT_EQ("200.00 100.00", Utf8(layer.FormatCoordinate(point, 0, 2, 0, 0)));
  EXPECT_EQ("100.0 200.0", Utf8(layer.FormatCoordinate(point, 4, 1, 0, 0)));
  EXPECT_EQ("12,345.7 -3.0", Utf8(layer.FormatCoordinate(_FPOINT(-3, 12345.67), 1, 1, 0, 1)));
  char16_t lonLat[256] = {};
  QyFormatLonLat(_FPOINT(139.5, 35.25), 1, lonLat);
  EXPECT_EQ(std::u16string(lonLat), layer.FormatCoordinate(_FPOINT(139.5, 35.25), 2, 1, 0, 0));
  // Type 0 follows the layer's own coordinate type, so on a layer in degrees it gives the same
  // text as type 2.
  layer.SetCoordType(kCoordDegrees);
  EXPECT_EQ(std::u16string(lonLat), layer.FormatCoordinate(_FPOINT(139.5, 35.25), 0, 1, 0, 0));
}

TEST(OrvLayerTexts, TheOwnerProjectFormatsWhenItCan) {
  FormattingProject project;
  OrvLayer layer;
  layer.SetCoordType(kCoordPlane);
  layer.SetOwnerProject(&project);
  EXPECT_EQ("h1", Utf8(layer.FormatHeight(1, 1, 0)));
  // The two switches arrive as one flags value, 1 for the unit and 2 for grouping, so both
  // together give 3.
  EXPECT_EQ("h3", Utf8(layer.FormatHeight(1, 1, 1)));
  // Type 0 is resolved before the project sees it: a plane layer passes 1, whereas an explicit 3
  // goes through unchanged.
  EXPECT_EQ("c1301", Utf8(layer.FormatCoordinate(_FPOINT(1, 2), 0, 3, 0, 1)));
  EXPECT_EQ("c3210", Utf8(layer.FormatCoordinate(_FPOINT(1, 2), 3, 2, 1, 0)));
  // Degrees are always the layer's longitude/latitude text.
  EXPECT_NE('c', Utf8(layer.FormatCoordinate(_FPOINT(139, 35), 2, 1, 0, 0))[0]);
  // A project without a formatter leaves the layer's own forms.
  TestUndoProject plain;
  layer.SetOwnerProject(&plain);
  EXPECT_EQ("1.000", Utf8(layer.FormatHeight(1, 0, 0)));
}

TEST(OrvLayerTexts, TitleFixedBytesByKind) {
  OrvLayer layer;
  // The setter takes a slot and the getter a kind, so the kind has to be converted here. A union
  // kind has no title byte and reads as 0.
  layer.SetTitleFixed(OrvLayerKindSlot(kOrvKindPolygon), 1);
  EXPECT_EQ(1, layer.IsKindDbTitleFixed(kOrvKindPolygon));
  EXPECT_EQ(0, layer.IsKindDbTitleFixed(kOrvKindArc));
  EXPECT_EQ(0, layer.IsKindDbTitleFixed(kOrvKindArcUnion));
}

}  // namespace
