// Writes small address dictionaries ("OrvGC.orgc") for tests, byte for byte
// in the file's layout: a 488-byte header with the section table, then per
// prefecture its cities, towns, blocks and points. A node's check can be
// spoiled (count + check not 0) and a count can be overstated, to build
// broken files.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

struct GcTestPoint {
  uint16_t banchi, go;
  double lon, lat;
};
struct GcTestBlock {
  uint16_t number;
  std::vector<GcTestPoint> points;
  int16_t badCheck = 0;  // added to the check
  int16_t claimed = -1;  // a count written instead of the real one
};
struct GcTestTown {
  std::u16string name;
  std::vector<GcTestBlock> blocks;
  int16_t badCheck = 0;
};
struct GcTestCity {
  std::u16string first, second;
  int32_t code;
  std::vector<GcTestTown> towns;
  int32_t badCheck = 0;
  int32_t claimed = -1;
};
struct GcTestPrefecture {
  int code;
  std::u16string name;
  std::vector<GcTestCity> cities;
  int32_t badCheck = 0;
};

class GcDictionaryWriter {
 public:
  std::vector<uint8_t> Build(const std::vector<GcTestPrefecture>& prefectures, int32_t format = 256) {
    out_.assign(488, 0);
    Put32At(0, 488);
    Put32At(4, format);
    std::memcpy(out_.data() + 16, "OrvGC", 5);
    for (const GcTestPrefecture& p : prefectures) {
      Put64At(24 + 8 * p.code, static_cast<int64_t>(out_.size()));
      Name(p.name);
      const int32_t n = static_cast<int32_t>(p.cities.size());
      Put32(n);
      Put32(-n + p.badCheck);
      Put32(p.code);
      if (p.badCheck != 0) continue;
      for (const GcTestCity& c : p.cities) City(c);
    }
    return out_;
  }
  static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  void City(const GcTestCity& c) {
    Name(c.first);
    Name(c.second);
    const int32_t n = c.claimed >= 0 ? c.claimed : static_cast<int32_t>(c.towns.size());
    Put32(n);
    Put32(-n + c.badCheck);
    Put32(c.code);
    if (c.badCheck != 0) return;
    for (const GcTestTown& t : c.towns) {
      Name(t.name);
      const int16_t blocks = static_cast<int16_t>(t.blocks.size());
      Put16(blocks);
      Put16(static_cast<int16_t>(-blocks + t.badCheck));
      if (t.badCheck != 0) continue;
      for (const GcTestBlock& b : t.blocks) {
        const int16_t points = b.claimed >= 0 ? b.claimed : static_cast<int16_t>(b.points.size());
        Put16(points);
        Put16(static_cast<int16_t>(-points + b.badCheck));
        Put16(static_cast<int16_t>(b.number));
        if (b.badCheck != 0) continue;
        for (const GcTestPoint& p : b.points) {
          Put16(static_cast<int16_t>(p.banchi));
          Put16(static_cast<int16_t>(p.go));
          Put32(0);
          PutDouble(p.lon);
          PutDouble(p.lat);
        }
      }
    }
  }
  void Name(const std::u16string& name) {
    for (int i = 0; i < 16; ++i) Put16(static_cast<int16_t>(i < static_cast<int>(name.size()) ? name[i] : 0));
  }
  void Put16(int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out_.push_back(static_cast<uint8_t>(u));
    out_.push_back(static_cast<uint8_t>(u >> 8));
  }
  void Put32(int32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void PutDouble(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Put32At(std::size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
  void Put64At(std::size_t at, int64_t v) {
    for (int i = 0; i < 8; ++i) out_[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  }
  std::vector<uint8_t> out_;
};

// The dictionary the geocoding tests share: Tokyo (Chiyoda ward with 霞関,
// a county town with oaza-less parts), Hokkaido and Kyoto.
inline std::vector<GcTestPrefecture> GcSampleDictionary() {
  GcTestTown kasumigaseki{u"霞関",
                          {{1,
                            {{0, 0, 139.0, 35.0},
                             {12, 0, 139.12, 35.12},
                             {12, 3, 139.123, 35.123},
                             {12, 9, 139.129, 35.129},
                             {120, 0, 139.2, 35.2},
                             {128, 0, 139.3, 35.3},
                             {150, 1, 139.4, 35.4},
                             {1500, 0, 139.5, 35.5}}},
                           {2, {{0, 5, 139.6, 35.6}, {0, 7, 139.8, 35.8}}},
                           {3, {{5, 0, 139.01, 35.01}, {7, 0, 139.03, 35.03}, {12, 3, 139.7, 35.7}}},
                           {4, {}}}};
  GcTestTown nagatacho{u"永田町", {{0, {{5, 0, 138.05, 36.05}, {7, 0, 138.07, 36.07}}}, {3, {{12, 0, 138.312, 36.312}}}}};
  GcTestTown empty{u"空町", {{0, {}}}};
  GcTestCity chiyoda{u"", u"千代田区", 13101, {kasumigaseki, nagatacho, empty}};
  GcTestCity okutama{u"西多摩郡",
                     u"奥多摩町",
                     13308,
                     {{u"氷川", {{0, {{210, 0, 139.1, 35.81}}}}},
                      {u"（大字なし）北", {{0, {{5, 0, 139.2, 35.9}}}}},
                      {u"（大字なし）南", {{0, {{5, 0, 139.3, 35.7}}}}}}};
  GcTestCity biei{u"", u"美瑛町", 1460, {{u"美沢", {{0, {{123, 0, 142.5, 43.5}}}}}}};
  GcTestCity nakagyo{u"京都市",
                     u"中京区",
                     26104,
                     {{u"烏丸町", {{0, {{1, 0, 135.7, 35.0}}}}}, {u"場之町", {{0, {{603, 0, 135.759, 35.009}}}}}}};
  return {{1, u"北海道", {biei}}, {13, u"東京都", {chiyoda, okutama}}, {26, u"京都府", {nakagyo}}};
}
