// EPSG codes as the coordinate blocks understand them: a code, or a text that
// carries one ("EPSG:6677", "urn:ogc:def:crs:EPSG::6677", ".../EPSG/0/6677",
// "CRS84"), turned into the plane zone, UTM zone, datum and Web Mercator flag
// a block needs; and the code of a block the other way.
#pragma once
#include <cstdint>
#include <string_view>

struct CoordBlock;
class CoordInfo;

struct EpsgCrsInfo {
  int32_t Code = 0;
  int32_t PlaneZone = 0;
  int32_t UtmZone = 0;
  int32_t Datum = 0;  // 0 Tokyo, 1 JGD2000, 2 JGD2011 (the block's JGD)
  int32_t IsWgs84 = 0;
  int32_t IsOtherUtm = 0;
  int32_t IsGrs80 = 0;
  int32_t IsWebMercator = 0;
  // 0 not recognised, 1 recognised, 2 only as a generic UTM-like code.
  int32_t Valid = 0;

  EpsgCrsInfo() = default;
  explicit EpsgCrsInfo(int code) { SetCode(code); }
  explicit EpsgCrsInfo(std::u16string_view text) { ParseText(text); }

  void Clear() { *this = EpsgCrsInfo(); }
  int SetCode(int code);
  // The code found in the text; an empty text answers 0 and changes nothing.
  int ParseText(std::u16string_view text);
  // The same for an 8-bit text, which knows no "CRS84".
  int ParseTextA(std::string_view text);
  int GetValid() const { return Valid; }
  // Writes the zones, datum, kind and Web Mercator flag into a block when
  // the code was recognised; answers Valid.
  int ToCoordBlock(CoordBlock& block) const;
  // ToCoordBlock on the system's block, then the system recomputed.
  int ApplyTo(CoordInfo& info) const;
};

// The EPSG code of a block; 0 when it has none (paper, a plane without zone).
int CoordBlockToEpsg(const CoordBlock& block);
