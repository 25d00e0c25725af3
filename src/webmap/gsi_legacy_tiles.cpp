// The GSI's earlier tile service: for one tile, the data code, the image
// format, the path "<code>/latest/<z>/<six two-digit folders>/<file>" and
// the credit text.
#include <cstdio>

#include "platform/plat_utf8.h"
#include "webmap/orv_cjbk.h"

namespace {

constexpr int kLegacyPlain = 1;
constexpr int kLegacyColoured = 2;
constexpr int kPhotoService = 2;

// What the zoom and the switches decide for a tile. colourCredit takes the credit text from the
// style and goes before the credit number; coloured sets the return value of GsiLegacyTilePath.
struct LegacyChoice {
  const char16_t* code = u"";
  bool jpeg = false;
  int credit = 0;          // GsiLegacyDataName number, 0 none
  bool colourCredit = false;
  bool coloured = false;
};

LegacyChoice Plain(const char16_t* code, bool jpeg, int credit) { return {code, jpeg, credit, false, false}; }
LegacyChoice Coloured(const char16_t* code) { return {code, false, 0, true, true}; }

// bandSelect holds one four-bit choice per zoom group: bits 0-3 for zoom 18, 4-7 for 15 to 17,
// 8-11 for 5 to 8. With 0x6B0, zoom 16 reads 11 and gives NLII1 as JPEG, while zoom 7 reads 6 and
// gives JAISE.
LegacyChoice SwitchedOn(int zoom, int bandSelect, int style) {
  if (zoom == 18) {
    const int choice = bandSelect & 0xF;
    // At zoom 18 this choice goes before the style; at 15 to 17 a style from 2 to 6 goes before
    // the choice.
    if (choice == 10) return Plain(u"TOHO2", true, 10);
    if (style != 0) return Plain(u"D2500", false, 3);
    if (choice == 8) return Plain(u"DJBMO", true, 0);
    return Plain(u"FGD", false, 3);
  }
  if (zoom >= 15 && zoom <= 17) {
    if (style >= 2 && style <= 6) {
      if (zoom == 15) return Coloured(style == 4 ? u"D25KGR" : style == 5 ? u"D25KBRWN" : u"");
      return Coloured(style == 2 || style == 4 ? u"D25K2" : style == 3 ? u"D25KG" : style == 5 ? u"DJBMM" : u"");
    }
    const int choice = (bandSelect >> 4) & 0xF;
    if (choice == 8) return Plain(u"DJBMO", true, 8);
    if (choice == 9) return Plain(u"TOHO1", true, 9);
    if (choice == 10) return Plain(u"TOHO2", true, 10);
    static const char16_t* const kImages[] = {u"NLII1", u"NLII2", u"NLII3", u"NLII4"};
    // The choice is also the credit number: 12 gives NLII2 and credit 12. Renumbering
    // GsiLegacyDataName would break this.
    if (choice >= 11 && choice <= 14) return Plain(kImages[choice - 11], true, choice);
    return Plain(u"DJBMM", false, 4);
  }
  if (zoom >= 12 && zoom <= 14) {
    static const char16_t* const kCodes[] = {u"BAFD200K2", u"BAFD200KG", u"SUMMER", u"AUTUMN", u"WINTER"};
    if (style >= 2 && style <= 6) return Coloured(kCodes[style - 2]);
    return Plain(u"BAFD200K", false, 5);
  }
  if (zoom >= 9 && zoom <= 11) {
    static const char16_t* const kCodes[] = {u"BLANK", u"BAFD1000K2", u"BAFD1000KG", u"SUMMER", u"AUTUMN", u"WINTER"};
    // Style 1 has an entry here, so the index is style - 1; at zoom 12 to 14 the table starts at
    // style 2.
    if (style >= 1 && style <= 6) return Coloured(kCodes[style - 1]);
    return Plain(u"BAFD1000K", false, 6);
  }
  if (zoom >= 5 && zoom <= 8) {
    static const char16_t* const kCodes[] = {u"BLANK", u"JAIS2", u"JAISG"};
    if (style >= 1 && style <= 3) return Coloured(kCodes[style - 1]);
    const int choice = (bandSelect >> 8) & 0xF;
    return Plain(choice == 6 ? u"JAISE" : choice == 5 ? u"RELIEF" : u"JAIS", false, choice == 5 ? 17 : 7);
  }
  if (zoom >= 0 && zoom <= 4) return Plain(u"GLMD", false, 2);
  return Plain(u"JAIS", false, 0);
}

LegacyChoice SwitchedOff(int zoom, int serviceKind) {
  // Only the last decimal digit counts, so 2 and 12 both select photos.
  const int f = serviceKind % 10;
  // Photos exist here for zoom 15 to 17 only; at other zooms a photo service gets the map code as
  // PNG.
  const bool jpeg = f == kPhotoService && zoom >= 15 && zoom <= 17;
  if (zoom <= 8) return Plain(u"JAIS", jpeg, 0);
  if (zoom <= 11) return Plain(u"BAFD1000K", jpeg, 0);
  if (zoom <= 14) return Plain(u"BAFD200K", jpeg, 0);
  if (zoom <= 17) return Plain(f == kPhotoService ? u"DJBMO" : u"DJBMM", jpeg, 0);
  return Plain(u"FGD", jpeg, 0);
}

}  // namespace

std::u16string OrvCJBK::GsiColourMapName(int style) {
  switch (style) {
    case 1: return u"白地図";
    case 2: return u"彩色地図";
    case 3: return u"モノトーン地図";
    case 4: return u"彩色地図（緑）";
    case 5: return u"彩色地図（茶）";
    default: return u"";
  }
}

std::u16string OrvCJBK::GsiLegacyDataName(int number) {
  switch (number) {
    case 2: return u"地球地図";
    case 3: return u"基盤地図情報";
    case 4: return u"電子国土基本図（地図情報）";
    case 5: return u"小縮尺地図（200000）";
    case 6: return u"小縮尺地図（1000000）";
    case 7: return u"小縮尺地図（500万分1日本とその周辺）";
    case 8: return u"電子国土基本図（オルソ画像）";
    case 9: return u"東日本大震災被災地オルソ画像（2011年3～4月撮影）";
    case 10: return u"東日本大震災被災地復興オルソ画像（2011年5～2012年4月撮影）";
    case 11: return u"国土画像情報（第1期：1974～1978年）";
    case 12: return u"国土画像情報（第2期：1979～1983年）";
    case 13: return u"国土画像情報（第3期：1984～1986年）";
    case 14: return u"国土画像情報（第4期：1988～1990年）";
    case 17: return u"段彩陰影図";
    default: return u"";
  }
}

int OrvCJBK::GsiLegacyTilePath(int x, int y, int zoom, std::u16string* path, std::u16string* fileName,
                               std::u16string* dataCode, int bandSelect, int style) {
  // The returned x replaces the argument, so this has to come before the names are built.
  x = BeginTilePath(x, zoom);
  const LegacyChoice c = HasMapSelection() ? SwitchedOn(zoom, bandSelect, style) : SwitchedOff(zoom, ServiceKind);
  // A choice with credit 0 and no colour credit leaves MapSetTitle as it was.
  if (c.colourCredit)
    MapSetTitle = GsiColourMapName(style);
  else if (c.credit != 0)
    MapSetTitle = GsiLegacyDataName(c.credit);
  char name[64];
  // Seven digits each put x at positions 0 to 6 and y at 7 to 13. The folder names below rely on
  // this, so neither number may be negative or longer than seven digits.
  std::snprintf(name, sizeof name, "%07d%07d%s", x, y, c.jpeg ? ".jpg" : ".png");
  *fileName = plat::FromUtf8(name);
  *dataCode = c.code;
  // Six folders of two characters: the i-th digit of x, then of y.
  char folders[64];
  // At zoom 16, x 58211 and y 25806 give "00582110025806" and the folders 00/00/52/85/28/10. The
  // last digit of each is left out, so one folder covers 10 by 10 tiles.
  std::snprintf(folders, sizeof folders, "/latest/%d/%c%c/%c%c/%c%c/%c%c/%c%c/%c%c/", zoom, name[0], name[7], name[1],
                name[8], name[2], name[9], name[3], name[10], name[4], name[11], name[5], name[12]);
  *path = *dataCode + plat::FromUtf8(folders) + *fileName;
  return c.coloured ? kLegacyColoured : kLegacyPlain;
}
