// OrvGcDictionary: the address dictionary "OrvGC.orgc" that turns a Japanese
// postal address into longitude and latitude. The file holds, per prefecture,
// the municipalities, towns (oaza), blocks (chome) and plot and house numbers
// (banchi, go) with their coordinates. Prefecture headers are read when the
// file is opened; a prefecture's cities are read the first time an address
// needs them. A parsed address (OrvGcAddress) drives Lookup, which answers how
// deep into the address the coordinates are exact (the match level).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _FPOINT;
class OrvGcDictionary;

// The slots of a parsed address, 32 UTF-16 units each, zero-terminated.
enum OrvGcSlot {
  kGcPrefecture = 0,
  kGcCityFirst = 1,   // county or designated city
  kGcCitySecond = 2,  // municipality or ward
  kGcTown = 3,
  kGcChome = 4,
  kGcBanchi = 5,
  kGcGo = 6,
  kGcRest = 7,
  kGcSlotCount = 8,
};
constexpr int kGcSlotLength = 32;

struct OrvGcAddress {
  char16_t slot[kGcSlotCount][kGcSlotLength] = {};

  void Clear();
  std::u16string_view Get(int index) const { return slot[index]; }
  bool Empty(int index) const { return slot[index][0] == 0; }
  // Cut to 31 units.
  void Set(int index, std::u16string_view text);
  // Appends as much as fits in 31 units.
  void Append(int index, std::u16string_view text);
  // Slots 5 and 6 move up into 4 and 5; slot 6 is emptied.
  void MoveNumbersUp();
  // Slots 4 and 5 move down into 5 and 6; slot 4 is emptied.
  void MoveNumbersDown();
};

// Match levels answered by Lookup.
enum OrvGcLevel {
  kGcLevelGo = 7,             // a point with the banchi and go
  kGcLevelBanchi = 6,         // the point (banchi, 0) or the mean of the banchi's points
  kGcLevelBanchiTens = 5,     // the mean of the banchi's tens
  kGcLevelBanchiHundreds = 4,
  kGcLevelBanchiThousands = 3,
  kGcLevelChome = 2,          // the block's point (0, 0) or the mean of the block
  kGcLevelTown = 1,           // the mean of the town, or reached through its block 0
  kGcLevelNoPrefecture = 0,
  kGcLevelNoCity = -1,
  kGcLevelNoTown = -2,
  kGcLevelTownEmpty = -3,
  kGcLevelBlockEmpty = -4,
};
// The word a batch geocoding records for a level (1 to 7); empty otherwise.
std::u16string OrvGcLevelWord(int level);

struct OrvGcPoint {
  uint16_t banchi = 0;
  uint16_t go = 0;
  double lon = 0.0;
  double lat = 0.0;
};

struct OrvGcBlock {
  uint16_t number = 0;
  std::vector<OrvGcPoint> points;
};

struct OrvGcTown {
  std::u16string name;
  std::vector<OrvGcBlock> blocks;
};

struct OrvGcCity {
  int32_t code = 0;
  std::u16string firstName;
  std::u16string secondName;
  std::vector<OrvGcTown> towns;

  // Fills slots 3 to 7 from the text after the city's names.
  int ParseTown(std::u16string_view text, OrvGcAddress& address) const;
};

struct OrvGcPrefecture {
  int32_t code = 0;
  std::u16string name;
  std::vector<OrvGcCity> cities;
  OrvGcDictionary* owner = nullptr;

  // Fills slots 1 to 7; notNamed is set when the address named no prefecture.
  int ParseCity(std::u16string_view text, OrvGcAddress& address, bool notNamed);
};

// The file's fixed layout.
constexpr int32_t kGcHeaderSize = 488;
constexpr int32_t kGcFormatNumber = 256;
constexpr int kGcSectionCount = 50;
constexpr int kGcSectionTableOffset = 24;
constexpr int kGcTagOffset = 16;
constexpr int kGcNameUnits = 16;
constexpr int kGcPointRecordSize = 24;
constexpr const char16_t* kGcDictionaryFileName = u"OrvGC.orgc";

class OrvGcDictionary {
 public:
  OrvGcDictionary();
  ~OrvGcDictionary();
  OrvGcDictionary(const OrvGcDictionary&) = delete;
  OrvGcDictionary& operator=(const OrvGcDictionary&) = delete;

  // Opens a local file or an "http:", "https:", "ftp:" or "file:" address and
  // reads the prefecture headers; 0 when the file cannot be had.
  int Open(std::u16string_view path);
  // Reads section index of the open file: the header only, or everything.
  int LoadSection(int index, bool headerOnly);
  int LoadSectionFull(int index);
  bool IsOpen() const { return !bytes_.empty(); }

  int ParseAddress(std::u16string_view text, OrvGcAddress& address);
  int Lookup(const OrvGcAddress& address, _FPOINT& point) const;

  const std::vector<std::unique_ptr<OrvGcPrefecture>>& Prefectures() const { return prefectures_; }

 private:
  int LookupOnce(OrvGcAddress& address, _FPOINT& point) const;

  std::vector<std::unique_ptr<OrvGcPrefecture>> prefectures_;
  std::vector<uint8_t> bytes_;  // the whole file
};

// The number at the start of a slot: ASCII, full-width and kanji digits, 十.
int OrvGcParseNumber(std::u16string_view text);
