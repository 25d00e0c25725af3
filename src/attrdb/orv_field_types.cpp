#include "attrdb/orv_field_types.h"

#include <cstdint>

namespace {

constexpr OrvFieldTypeInfo kTypes[kOrvFieldTypeCount + 1] = {
    {u"文字型", u"String", 0, 0},
    {u"整数型", u"Integer", 1, 1},
    {u"整数型(先行ゼロ）", u"IntegerZeroForward", 2, 1},
    {u"長整数型", u"Integer64", 3, 3},
    {u"実数型", u"Real", 4, 4},
    {u"BOOL型", u"BOOL", 5, 5},
    {u"度分秒型", u"Degree", 6, 4},
    {u"フォント型", u"FontFace", 11, 11},
    {u"カラー型", u"Color", 12, 12},
    {u"文字サイズ型", u"TextSize", 13, 13},
    {u"マスク型", u"Mask", 14, 5},
    {u"文字整列型", u"TextAlign", 15, 15},
    {u"回転角度型", u"Rotation", 16, 16},
    {u"サークル表示型", u"Circle", 17, 17},
    {u"アーク矢印型", u"ArcArrow", 18, 18},
    {u"日付時刻型", u"DateTime", 23, 4},
    {u"文字ボックス型", u"TextBox", 22, 22},
    {u"縮尺表示制御", u"ScaleCtrl", 24, 24},
    {u"注記属性", u"TextAttrib", 25, 25},
    {u"チャート型", u"Chart", 26, 26},
    {u"注記属性B", u"TextAttrib-B", 27, 27},
    {u"BLOB型", u"BLOB", 30, 30},
    {u"DECIMAL型", u"Decimal", 8, 8},
    {u"数値型", u"Numeric", 9, 0},
    {u"アルファ型", u"Alpha", 10, 4},
    {u"データベース型", u"DbInDb", 31, 31},
    {u"列挙型", u"Enum", 32, 1},
    {u"", u"", 0, 0},
};

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  return *a == *b;
}

const OrvFieldTypeInfo* Find(int32_t code) {
  for (int i = 0; i < kOrvFieldTypeCount; ++i)
    if (kTypes[i].code == code) return &kTypes[i];
  return nullptr;
}

constexpr OrvStorageByCode MakeStorageByCode() {
  OrvStorageByCode table{};
  for (int i = kOrvFieldTypeCount - 1; i >= 0; --i)  // the first entry of a code holds
    if (kTypes[i].code >= 0 && kTypes[i].code <= kOrvMaxTypeCode)
      table.storage[kTypes[i].code] = static_cast<int8_t>(kTypes[i].storageType);
  return table;
}

}  // namespace

constinit const OrvStorageByCode kOrvStorageByCode = MakeStorageByCode();

const OrvFieldTypeInfo* OrvFieldTypeTable() { return kTypes; }

const char16_t* OrvFieldTypeName(int32_t code) {
  const OrvFieldTypeInfo* e = Find(code);
  return e ? e->displayName : u"";
}

const char16_t* OrvFieldTypeKeyword(int32_t code) {
  const OrvFieldTypeInfo* e = Find(code);
  return e ? e->keyword : u"";
}

int32_t OrvFieldTypeFromKeyword(const char16_t* keyword) {
  if (!keyword) return 0;
  for (int i = 0; i < kOrvFieldTypeCount; ++i)
    if (EqualNoCase(kTypes[i].keyword, keyword)) return kTypes[i].code;
  return 0;
}

const OrvFieldTypeInfo& OrvFieldTypeEntry(int32_t code) {
  const OrvFieldTypeInfo* e = Find(code);
  return e ? *e : kTypes[kOrvFieldTypeCount];
}

const char16_t* OrvTextAlignLabel(int32_t value) {
  switch (value) {
    case 1: return u"中上";
    case 2: return u"右上";
    case 4: return u"左中";
    case 5: return u"中中";
    case 6: return u"右中";
    case 8: return u"左下";
    case 9: return u"中下";
    case 10: return u"右下";
    case 15: return u"非表示";
    case 16: return u"特殊整列1";
    case 20: return u"特殊整列2";
    case 32: return u"特殊整列4";
    default: return u"左上";
  }
}
