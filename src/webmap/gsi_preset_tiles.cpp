// The GSI map of a preset style code for one tile: the data set, the image
// format, the path under the tile server's XYZ base and the credit text.
#include <cstdio>

#include "platform/plat_utf8.h"
#include "webmap/orv_cjbk.h"

namespace {

// Tested as a mask on the whole style value, while the style number stays in the low byte:
// 0x10000002 is old style 2. GsiPresetTilePath compares with kBandStyle first, so the band style
// needs an exact 20.
constexpr int kOldStyleBit = 0x10000000;
constexpr int kBandStyle = 20;
// The answer of GsiPresetTilePath when a path was built; 0 is kept for "no tile", so this must
// stay non-zero.
constexpr int kPresetServiceKind = 3;

// The zoom bands: A 18 and above, B 15-17, C 12-14, D 9-11, E 5-8, F 1-4.
enum Band { kA, kB, kC, kD, kE, kF, kNoBand };

// Thresholds are tested from the highest down, so each line needs only its lower bound. Zoom 0 and
// negative zooms give kNoBand. The enumerator order matters, because CurrentStyle uses the band as
// an index into its credits.
Band BandOf(int zoom) {
  if (zoom >= 18) return kA;
  if (zoom >= 15) return kB;
  if (zoom >= 12) return kC;
  if (zoom >= 9) return kD;
  if (zoom >= 5) return kE;
  if (zoom >= 1) return kF;
  return kNoBand;
}

// A null dataSet means there is no tile to fetch, and GsiPresetTilePath tests for exactly that.
// The pointers refer to string literals, so a Choice owns nothing and may be copied freely.
struct Choice {
  const char16_t* dataSet = nullptr;
  bool jpeg = false;
  const char16_t* credit = u"";
};

Choice Png(const char16_t* set, const char16_t* credit) { return {set, false, credit}; }
Choice Jpg(const char16_t* set, const char16_t* credit) { return {set, true, credit}; }

// Style 20: a data set chosen per zoom band by four bits of the band selection.
Choice BandStyle(int zoom, int bandSelect) {
  const Band band = BandOf(zoom);
  // Each band owns four bits, band A the lowest. With bandSelect 0x68 at zoom 16 the band is B,
  // the shift is 4 and the choice is 6, the pale map; at zoom 18 the same value gives 8, the
  // photo.
  const int shift = band == kA ? 0 : band == kB ? 4 : band == kC ? 8 : band == kD ? 12 : 16;
  const int choice = (bandSelect >> shift) & 0xF;
  switch (band) {
    case kA:
      if (choice == 10) return Jpg(u"toho2", u"東日本大震災被災地オルソ画像（2011年5～2012年4月）");
      if (choice == 8) return Jpg(u"seamlessphoto", u"全国最新写真");
      if (choice == 6) return Png(u"pale", u"淡色地図");
      // A choice with no entry for its band, 0 included, ends at "std" here and in the other
      // bands, so the band style never returns a null data set.
      return Png(u"std", u"基盤地図情報");
    case kB:
      switch (choice) {
        case 6: return Png(u"pale", u"淡色地図");
        case 8: return Jpg(u"seamlessphoto", u"全国最新写真");
        case 9: return Jpg(u"toho1", u"東日本大震災被災地オルソ画像（2011年3月～4月）");
        case 10: return Jpg(u"toho2", u"東日本大震災被災地オルソ画像（2011年5月～2012年4月）");
        case 11: return Jpg(u"gazo1", u"国土画像情報（1974～1978）");
        case 12: return Jpg(u"gazo2", u"国土画像情報（1979～1983）");
        case 13: return Jpg(u"gazo3", u"国土画像情報（1984～1986）");
        case 14: return Jpg(u"gazo4", u"国土画像情報（1988～19908）");
        default: return Png(u"std", u"電子国土基本図");
      }
    case kC:
    case kD:
    case kE:
      // Choice 3 is honoured only in band E; in bands C and D it runs past the tests below and
      // ends at "std".
      if (band == kE && choice == 3) return Png(u"english", u"English Version");
      if (choice == 5) return Png(u"relief", u"色別標高図");
      if (choice == 6) return Png(u"pale", u"淡色地図");
      if (choice == 7) return Png(u"blank", u"白地図");
      if (choice == 8) {
        // The data set is the same through all these zooms and only the credit changes: within
        // band C, zoom 14 has one text and zooms 12 and 13 the other.
        if (band == kC) return Jpg(u"seamlessphoto", zoom == 14 ? u"全国最新写真" : u"全国ランドサットモザイク画像");
        if (band == kD) return Jpg(u"seamlessphoto", u"全国ランドサットモザイク画像");
        return Jpg(u"seamlessphoto", u"世界衛星モザイク画像");
      }
      if (band == kC) return Png(u"std", u"小縮尺地図（200000）");
      if (band == kD) return Png(u"std", u"小縮尺地図（1000000）");
      return Png(u"std", u"日本とその周辺(海上保安庁許可第292502号)");
    default:
      // At zoom 1 the choice is ignored and "std" is returned; the other two sets start at zoom 2
      // here.
      if (zoom >= 2 && choice == 6) return Png(u"pale", u"淡色地図");
      if (zoom >= 2 && choice == 8) return Jpg(u"seamlessphoto", u"世界衛星モザイク画像");
      return Png(u"std", u"地球地図)");
  }
}

// The current styles by the low byte of the style code.
Choice CurrentStyle(int zoom, int style) {
  const Band band = BandOf(zoom);
  auto in = [zoom](int low, int high) { return zoom >= low && zoom <= high; };
  // A style asked for outside its zoom range breaks out to the standard map below instead of
  // failing. Style 2 at zoom 16, for example, gives "std" with the second credit, that of band B.
  switch (style) {
    case 1:
      if (in(15, 17)) return Png(u"pale", u"新版淡色地図（25000）");
      if (in(12, 14)) return Png(u"pale", u"新版淡色地図（20万）");
      break;
    case 2:
      if (in(5, 14)) return Png(u"blank", u"白地図");
      break;
    case 3:
      if (in(9, 11)) return Png(u"english", u"1:1,000,000 INTERNATIONAL MAP");
      if (in(5, 8)) return Png(u"english", u"Japan And Its Surroundings");
      break;
    case 4:
      if (in(5, 15)) return Png(u"relief", u"色別標高図");
      break;
    case 5:
      if (in(14, 18)) return Jpg(u"ort", u"2007年～ 写真");
      break;
    case 6: case 7: case 8: case 9:
      if (in(10, 17)) {
        static const char16_t* const kSets[] = {u"gazo1", u"gazo2", u"gazo3", u"gazo4"};
        // Styles 6 to 9 become indexes 0 to 3, so style 8 reads "gazo3". A new case label on this
        // branch needs a matching entry in kSets.
        return Jpg(kSets[style - 6], u"");
      }
      break;
    case 10:
      if (in(15, 18)) return Jpg(u"toho2", u"");
      break;
    default:
      break;
  }
  static const char16_t* const kCredits[] = {u"新版標準地図（2500）",  u"新版標準地図（25000）", u"新版標準地図（20万）",
                                             u"新版標準地図（100万）", u"日本周辺図（500万）",   u"地球地図（標高）"};
  // This must stay ahead of the lookup: kNoBand is 6 and kCredits has entries 0 to 5 only.
  if (band == kNoBand) return {};
  return Png(u"std", kCredits[band]);
}

// The 2012-era styles; refused sets answer 0 at once, and the styles without
// a set for the band fall back to "std2012" (bands A to C) or go on to the
// current styles (bands D to F).
Choice OldStyle(int zoom, int style, bool* refused) {
  const Band band = BandOf(zoom);
  *refused = false;
  const bool cd = band == kC || band == kD;
  switch (style) {
    case 1:
      if (cd) return Png(u"transparent2012", band == kC ? u"在来版彩色地図（20万）" : u"在来版彩色地図（100万）");
      break;
    case 2:
    case 3:
      // Styles 2 and 3 have tiles only in bands C and D. The flag tells the caller to stop, which
      // an empty Choice alone would not distinguish from a zoom without a band.
      if (!cd) {
        *refused = true;
        return {};
      }
      return Png(style == 2 ? u"brownshade2012" : u"greenshade2012",
                 band == kC ? u"在来版彩色地図（20万）" : u"在来版彩色地図（100万）");
    case 4:
      // Zooms 5 to 14 are exactly bands C, D and E together.
      if (zoom >= 5 && zoom <= 14) return Png(u"monotoneshade2012", u"モノトーン地図(陰影段彩)");
      break;
    case 5:
      if (band == kC) return Png(u"monotone2012", u"在来版モノトーン地図（20万）");
      if (band == kD) return Png(u"monotone2012", u"在来版モノトーン地図（100万）");
      if (band == kE) return Png(u"monotone2012", u"日本周辺図（500万）");
      break;
    default:
      break;
  }
  if (band == kA) return Png(u"std2012", u"在来版標準地図（2500）");
  if (band == kB) return Png(u"std2012", u"在来版標準地図（25000）");
  if (band == kC) return Png(u"std2012", u"在来版標準地図（20万）");
  // Bands A, B and C have returned by now. The same style number is read again with its current
  // meaning, so old style 1 at zoom 7 finds no range there and becomes "std" with the band E
  // credit.
  return CurrentStyle(zoom, style);
}

}  // namespace

// Resets the caption state before each path is built, so a request that ends without a tile leaves
// no title from the previous one. The returned column is the one to put in the path.
int OrvCJBK::BeginTilePath(int x, int zoom) {
  CaptionLevel = zoom;
  Caption.clear();
  MapSetTitle.clear();
  // The bound keeps the column count within an int, at most 2 to the power 30; for other zooms x
  // is returned as it came.
  if (zoom >= 0 && zoom < 31) {
    const long long columns = 1LL << zoom;
    // The remainder of a negative number is negative in C++, hence the added column count and
    // second remainder. At zoom 3, x -1 gives -1, then 7, and stays 7; x 9 becomes 1. Rows are not
    // wrapped.
    x = static_cast<int>(((x % columns) + columns) % columns);
  }
  return x;
}

int OrvCJBK::GsiPresetTilePath(int x, int y, int zoom, std::u16string* path, std::u16string* dataSet,
                               std::u16string* extension, int style, int bandSelect) {
  x = BeginTilePath(x, zoom);
  Choice choice;
  if (zoom >= 1) {
    if (style == kBandStyle) {
      choice = BandStyle(zoom, bandSelect);
    } else if (style & kOldStyleBit) {
      bool refused = false;
      choice = OldStyle(zoom, style & 0xFF, &refused);
      // This exit leaves the three output strings as the caller passed them, while the exit for a
      // null data set empties them.
      if (refused) return 0;
    } else {
      choice = CurrentStyle(zoom, style & 0xFF);
    }
  }
  if (choice.dataSet == nullptr) {
    path->clear();
    dataSet->clear();
    extension->clear();
    return 0;
  }
  *dataSet = choice.dataSet;
  *extension = choice.jpeg ? u".jpg" : u".png";
  // Three ints of up to 11 characters, three slashes and the terminator need 37 bytes at most.
  char numbers[48];
  // The order is zoom, column, row. Data set "std" at zoom 5, x 28, y 12 gives "std/5/28/12.png".
  std::snprintf(numbers, sizeof numbers, "/%d/%d/%d", zoom, x, y);
  *path = *dataSet + plat::FromUtf8(numbers) + *extension;
  MapSetTitle = choice.credit;
  return kPresetServiceKind;
}
