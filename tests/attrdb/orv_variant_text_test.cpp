// VARIANT values of outside databases as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrdb/orv_variant_text.h"

using namespace plat;

namespace {

VARIANT Of(uint16_t vt) {
  VARIANT v;
  v.vt = vt;
  return v;
}

}  // namespace

TEST(OrvVariantToText, NumbersDatesAndTextsByType) {
  VARIANT v = Of(VT_UI4);
  v.ulVal = 4000000000u;
  EXPECT_EQ(OrvVariantToText(v), u"4000000000");
  v = Of(VT_I1);
  v.cVal = -1;
  EXPECT_EQ(OrvVariantToText(v), u"-1");
  v = Of(VT_BOOL);
  v.boolVal = -1;
  EXPECT_EQ(OrvVariantToText(v), u"1");
  v = Of(VT_I2);
  v.iVal = -32768;
  EXPECT_EQ(OrvVariantToText(v), u"-32768");
  v = Of(VT_R8);
  v.dblVal = 1.5;
  EXPECT_EQ(OrvVariantToText(v), u"   1.5000000000000000e+00");
  v = Of(VT_R4);
  v.fltVal = -0.25f;
  EXPECT_EQ(OrvVariantToText(v), u"-2.50000000e-01");
  v = Of(VT_CY);
  v.cyVal = -123450;  // -12.345
  EXPECT_EQ(OrvVariantToText(v), u"-12.345");
  v = Of(VT_DATE);
  v.dblVal = 45275.75;  // 2023-12-15 18:00
  EXPECT_EQ(OrvVariantToText(v), u"2023/12/15 18:00:00");
  v.dblVal = -1.25;  // 1899-12-29 06:00
  EXPECT_EQ(OrvVariantToText(v), u"1899/12/29 06:00:00");
  v = Of(VT_BSTR);
  v.bstrVal = u"地点";
  EXPECT_EQ(OrvVariantToText(v), u"地点");
  v = Of(VT_DECIMAL);
  v.decVal.scale = 2;
  v.decVal.sign = 0x80;
  v.decVal.lo64 = 12345;
  EXPECT_EQ(OrvVariantToText(v), u"-123.45");
  EXPECT_EQ(OrvVariantToText(Of(VT_NULL)), u"");
  EXPECT_EQ(OrvVariantToText(Of(VT_I8)), u"VT_I8");
  EXPECT_EQ(OrvVariantToText(Of(VT_ARRAY | VT_I4)), u"Array of VT_I4");
  EXPECT_EQ(OrvVariantToText(Of(VT_BYREF | VT_BSTR)), u"Pointer to VT_BSTR");
  EXPECT_EQ(OrvVariantToText(Of(VT_ARRAY | VT_BYREF | VT_R8)), u"Array of Pointer to VT_R8");
  EXPECT_EQ(OrvVariantToText(Of(99)), u"");
}

TEST(OrvVariantToText, OleObjectFieldsGiveTheirNameOrPackagedFile) {
  SafeArray array;
  // Header of 24 bytes: signature, length, name at 16, class at 20.
  std::vector<uint8_t> data(24, 0);
  data[0] = 0x15, data[1] = 0x1C, data[2] = 24, data[12] = 16, data[14] = 20;
  std::memcpy(&data[16], "Pic", 4);
  std::memcpy(&data[20], "Img", 4);
  array.data = data;
  array.elements = static_cast<uint32_t>(data.size());
  VARIANT v = Of(VT_ARRAY | VT_UI1);
  v.parray = &array;
  EXPECT_EQ(OrvVariantToText(v), u"Pic(Img)");
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(OrvVariantByteArray(v, &bytes, &length), 24u);
  EXPECT_EQ(bytes, array.data.data());
  // A package: the second of the two texts at byte 34 of the body.
  std::vector<uint8_t> body(200, 0);
  body[0] = 1, body[1] = 5;
  std::memcpy(&body[12], "Package", 8);
  std::memcpy(&body[34], "C:\\long\\file.txt", 17);
  std::memcpy(&body[51], "C:\\LONG~1\\FILE.TXT", 19);
  array.data.insert(array.data.end(), body.begin(), body.end());
  array.elements = static_cast<uint32_t>(array.data.size());
  EXPECT_EQ(OrvVariantToText(v), u"C:\\LONG~1\\FILE.TXT");
  // No signature, no array, a short array.
  array.data[0] = 0;
  EXPECT_EQ(OrvVariantToText(v), u"");
  v.parray = nullptr;
  EXPECT_EQ(OrvVariantToText(v), u"");
  EXPECT_EQ(OrvVariantByteArray(v, &bytes, &length), 0u);
  SafeArray tiny;
  tiny.data = {0x15, 0x1C, 0xFF, 0xFF};
  tiny.elements = 4;
  v.parray = &tiny;
  EXPECT_EQ(OrvVariantToText(v), u"");
  EXPECT_EQ(OrvVariantByteArray(Of(VT_UI1), &bytes, &length), 0u);
}
