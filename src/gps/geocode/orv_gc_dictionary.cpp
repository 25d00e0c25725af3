/*
 * Loads the dictionary file into memory, builds the tree of prefectures, cities, towns, blocks and
 * points from it, and searches that tree for a parsed address. Open keeps the bytes and reads the
 * prefecture headers; LoadSection later fills in a prefecture's cities from the same bytes. Lookup
 * goes down the tree one level per function, each answering a match level above 0 with the point
 * set, or 0 or less when its branch fails. Numbers that may have been typed one slot off are
 * shifted on a copy of the address, so the caller's address stays as it was.
 */
#include "gps/geocode/orv_gc_dictionary.h"

#include <algorithm>
#include <cstring>

#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_point.h"
#include "platform/plat_file.h"

namespace {

// Reads little-endian values from the file's bytes; past the end it reads
// zeros, as a cleared buffer filled by a short read would hold.
class GcReader {
 public:
  // The bytes are held by reference and must not be resized or freed while the reader is in use.
  GcReader(const std::vector<uint8_t>& bytes, uint64_t position) : bytes_(bytes), position_(position) {}
  uint64_t Left() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  void Take(void* out, std::size_t size) {
    std::memset(out, 0, size);
    if (position_ < bytes_.size()) std::memcpy(out, bytes_.data() + position_, std::min<uint64_t>(size, Left()));
    // The position moves on by the full size even when fewer bytes were left. With 2 bytes left, a
    // Take of 4 gives those 2 and two zeros, and later reads give zeros only.
    position_ += size;
  }
  int32_t Int32() {
    uint8_t b[4];
    Take(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  int16_t Int16() {
    uint8_t b[2];
    Take(b, 2);
    return static_cast<int16_t>(uint16_t(b[0] | b[1] << 8));
  }
  uint16_t UInt16() { return static_cast<uint16_t>(Int16()); }
  int64_t Int64() {
    // Both halves go through uint32_t; otherwise a low half with its top bit set would be
    // sign-extended over the high half.
    const uint64_t low = static_cast<uint32_t>(Int32());
    const uint64_t high = static_cast<uint32_t>(Int32());
    return static_cast<int64_t>(low | high << 32);
  }
  double Double() {
    const int64_t bits = Int64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A name of 16 UTF-16 units, up to its first zero.
  std::u16string Name() {
    std::u16string name;
    bool ended = false;
    // All 16 units are consumed even after the zero, so that the next field is read from its right
    // place.
    for (int i = 0; i < kGcNameUnits; ++i) {
      const char16_t c = static_cast<char16_t>(UInt16());
      if (c == 0) ended = true;
      if (!ended) name.push_back(c);
    }
    return name;
  }
  // A count with its check: the count when count + check = 0 and the records
  // can lie in the bytes left, else -1 (the node then keeps no children).
  template <typename Read>
  int Count(Read read, uint64_t recordSize) {
    // Example: 3 followed by -3 passes if 3 records of the smallest size fit in the bytes left.
    // The sum is made in 64 bits and cannot overflow. The test against the bytes left keeps a
    // damaged count from causing a huge resize.
    const int64_t count = read();
    const int64_t check = read();
    if (count + check != 0 || count < 0) return -1;
    if (static_cast<uint64_t>(count) > Left() / recordSize) return -1;
    return static_cast<int>(count);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  uint64_t position_;
};

// The smallest size of each record, by which a count is checked against the
// bytes left.
constexpr uint64_t kCityRecordMin = 2 * 2 * kGcNameUnits + 12;
// 36 bytes: a name of 32 and a 16-bit count with its check.
constexpr uint64_t kTownRecordMin = 2 * kGcNameUnits + 4;
// The 16-bit count, its check and the block number.
constexpr uint64_t kBlockRecordMin = 6;
constexpr int kFirstPrefecture = 1;
constexpr int kLastPrefecture = 47;

void ReadBlock(GcReader& in, OrvGcBlock& block) {
  const int count = in.Count([&] { return in.Int16(); }, kGcPointRecordSize);
  block.number = in.UInt16();
  if (count < 0) return;
  block.points.resize(count);
  // Each point takes 2 + 2 + 4 + 8 + 8 = 24 bytes, the size by which the count was checked.
  for (OrvGcPoint& point : block.points) {
    point.banchi = in.UInt16();
    point.go = in.UInt16();
    in.Int32();  // alignment
    point.lon = in.Double();
    point.lat = in.Double();
  }
}

void ReadTown(GcReader& in, OrvGcTown& town) {
  town.name = in.Name();
  const int count = in.Count([&] { return in.Int16(); }, kBlockRecordMin);
  if (count < 0) return;
  town.blocks.resize(count);
  for (OrvGcBlock& block : town.blocks) ReadBlock(in, block);
}

void ReadCity(GcReader& in, OrvGcCity& city) {
  city.firstName = in.Name();
  city.secondName = in.Name();
  const int count = in.Count([&] { return in.Int32(); }, kTownRecordMin);
  // Stands behind the count in the file and is read before the count is judged, so a city without
  // usable towns still has its code.
  city.code = in.Int32();
  if (count < 0) return;
  city.towns.resize(count);
  for (OrvGcTown& town : city.towns) ReadTown(in, town);
}

// Averages points. Into leaves the point untouched and answers false when nothing was added, so it
// also tells whether any point matched.
struct GcMean {
  double lon = 0, lat = 0;
  int count = 0;
  void Add(const OrvGcPoint& p) {
    lon += p.lon;
    lat += p.lat;
    ++count;
  }
  bool Into(_FPOINT& point) const {
    if (count == 0) return false;
    point = {lon / count, lat / count, 0.0};
    return true;
  }
};

// Goes from the exact point to ever wider means: banchi and go, all points of the banchi, its
// tens, hundreds and thousands, then the whole block. A missing number parses as 0, which is also
// how the block's and the banchi's own points are stored.
int LookupBlock(const OrvGcBlock& block, const OrvGcAddress& address, _FPOINT& point) {
  const int banchi = OrvGcParseNumber(address.Get(kGcBanchi));
  const int go = OrvGcParseNumber(address.Get(kGcGo));
  for (const OrvGcPoint& p : block.points)
    if (p.banchi == banchi && p.go == go) {
      point = {p.lon, p.lat, 0.0};
      // (0, 0) is the block's own point, (5, 0) the banchi's and (5, 2) a house.
      return banchi == 0 && go == 0 ? kGcLevelChome : go == 0 ? kGcLevelBanchi : kGcLevelGo;
    }
  GcMean same;
  for (const OrvGcPoint& p : block.points)
    if (p.banchi == banchi) same.Add(p);
  if (same.Into(point)) return kGcLevelBanchi;
  const int levels[] = {kGcLevelBanchiTens, kGcLevelBanchiHundreds, kGcLevelBanchiThousands};
  int unit = 10;
  for (int level : levels) {
    // Integer division drops the lower digits: 123 gives 120 and takes in 120 to 129, then 100 and
    // takes in 100 to 199. For thousands it gives 0 and is skipped, as a mean over the small
    // numbers says nothing about 123.
    const int rounded = banchi / unit * unit;
    if (rounded > 0) {
      GcMean near;
      for (const OrvGcPoint& p : block.points)
        if (p.banchi / unit * unit == rounded) near.Add(p);
      if (near.Into(point)) return level;
    }
    unit *= 10;
  }
  GcMean all;
  for (const OrvGcPoint& p : block.points) all.Add(p);
  return all.Into(point) ? kGcLevelChome : kGcLevelBlockEmpty;
}

const OrvGcBlock* FindBlock(const OrvGcTown& town, int number) {
  for (const OrvGcBlock& block : town.blocks)
    if (block.number == number) return &block;
  return nullptr;
}

// May shift the numbers in address, which is why LookupOnce hands down a copy.
int LookupTown(const OrvGcTown& town, OrvGcAddress& address, _FPOINT& point) {
  const int chome = OrvGcParseNumber(address.Get(kGcChome));
  if (chome > 0)
    if (const OrvGcBlock* block = FindBlock(town, chome)) return LookupBlock(*block, address, point);
  // Without a chome, block 0 is asked first. If the town has none, the banchi is tried as a block
  // number: banchi 3 and go 5 become chome 3 and banchi 5 when block 3 exists.
  if (address.Empty(kGcChome) && !address.Empty(kGcBanchi)) {
    if (const OrvGcBlock* block = FindBlock(town, 0)) return LookupBlock(*block, address, point);
    if (const OrvGcBlock* block = FindBlock(town, OrvGcParseNumber(address.Get(kGcBanchi)))) {
      address.MoveNumbersUp();
      return LookupBlock(*block, address, point);
    }
  }
  // Reached when no block fits the numbers. Block 0 may still give a point, but the answer is
  // lowered to town level because the chome was not matched.
  for (const OrvGcBlock& block : town.blocks)
    if (block.number == 0 && LookupBlock(block, address, point) > 0) return kGcLevelTown;
  GcMean all;
  for (const OrvGcBlock& block : town.blocks)
    for (const OrvGcPoint& p : block.points) all.Add(p);
  return all.Into(point) ? kGcLevelTown : kGcLevelTownEmpty;
}

constexpr std::u16string_view kOaza = u"大字";
constexpr std::u16string_view kNoOaza = u"大字なし";

int LookupCity(const OrvGcCity& city, OrvGcAddress& address, _FPOINT& point) {
  const std::u16string_view townSlot = address.Get(kGcTown);
  // A typed 大字 is dropped when the rest names a town: 大字中 finds 中. Otherwise the search below uses
  // the slot as it stands.
  if (townSlot.starts_with(kOaza)) {
    const std::u16string_view rest = townSlot.substr(kOaza.size());
    for (const OrvGcTown& town : city.towns)
      if (town.name == rest) return LookupTown(town, address, point);
  }
  // Runs from the back, so the last of several towns with the same name is taken. An empty slot
  // stands for the town whose name contains 大字なし, which is where an address with numbers directly
  // behind the city ends up.
  for (auto town = city.towns.rbegin(); town != city.towns.rend(); ++town) {
    const bool match = townSlot.empty() ? town->name.find(kNoOaza) != std::u16string::npos : town->name == townSlot;
    if (match) return LookupTown(*town, address, point);
  }
  return kGcLevelNoTown;
}

// Looks for both names together first, then for the second alone, which finds cities without a
// first name and addresses whose first name does not fit. The first city found decides, even if
// the town is then missing from it.
int LookupPrefecture(const OrvGcPrefecture& prefecture, OrvGcAddress& address, _FPOINT& point) {
  const std::u16string_view first = address.Get(kGcCityFirst);
  const std::u16string_view second = address.Get(kGcCitySecond);
  if (!first.empty())
    for (const OrvGcCity& city : prefecture.cities)
      if (city.firstName == first && city.secondName == second) return LookupCity(city, address, point);
  if (!second.empty())
    for (const OrvGcCity& city : prefecture.cities)
      if (city.secondName == second) return LookupCity(city, address, point);
  return kGcLevelNoCity;
}

}  // namespace

void OrvGcAddress::Clear() { std::memset(slot, 0, sizeof slot); }

void OrvGcAddress::Set(int index, std::u16string_view text) {
  std::memset(slot[index], 0, sizeof slot[index]);
  Append(index, text);
}

void OrvGcAddress::Append(int index, std::u16string_view text) {
  const std::size_t used = std::u16string_view(slot[index]).size();
  // One unit is held back for the closing zero: with 30 units used, just one more fits. The slot
  // must already be zero-terminated, as its length is found by scanning.
  const std::size_t room = kGcSlotLength - 1 - used;
  const std::size_t count = std::min(room, text.size());
  std::copy_n(text.data(), count, slot[index] + used);
  slot[index][used + count] = 0;
}

void OrvGcAddress::MoveNumbersUp() {
  // Slot 5 has to be copied before slot 6 overwrites it.
  std::memcpy(slot[kGcChome], slot[kGcBanchi], sizeof slot[0]);
  std::memcpy(slot[kGcBanchi], slot[kGcGo], sizeof slot[0]);
  std::memset(slot[kGcGo], 0, sizeof slot[0]);
}

void OrvGcAddress::MoveNumbersDown() {
  // The opposite order to MoveNumbersUp: slot 5 is saved into 6 before slot 4 overwrites it.
  std::memcpy(slot[kGcGo], slot[kGcBanchi], sizeof slot[0]);
  std::memcpy(slot[kGcBanchi], slot[kGcChome], sizeof slot[0]);
  std::memset(slot[kGcChome], 0, sizeof slot[0]);
}

std::u16string OrvGcLevelWord(int level) {
  switch (level) {
    case kGcLevelGo: return u"号まで";
    case kGcLevelBanchi: return u"番地まで";
    case kGcLevelBanchiTens:
    case kGcLevelBanchiHundreds:
    case kGcLevelBanchiThousands: return u"番地途中";
    case kGcLevelChome: return u"丁目まで";
    case kGcLevelTown: return u"大字まで";
    default: return u"";
  }
}

// Reads up to the first character that is no digit and no 十; a text that does not start with a
// number gives 0, the same as an empty slot. Worked through: 二十三 goes 2, 20, 23; 十五 goes 10, 15;
// 12番 gives 12.
int OrvGcParseNumber(std::u16string_view text) {
  static constexpr std::u16string_view kKanji = u"〇一二三四五六七八九";
  int value = 0;
  bool afterTen = false;
  for (char16_t c : text) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'０' && c <= u'９') digit = c - u'０';
    else if (const auto k = kKanji.find(c); k != std::u16string_view::npos) digit = static_cast<int>(k);
    if (digit >= 0) {
      // A digit right after 十 fills the units place that the ten left at 0, so it is added instead
      // of shifting the value.
      if (afterTen) value += digit;
      else value = value * 10 + digit;
      afterTen = false;
    } else if (c == u'十') {
      value = (value == 0 ? 1 : value) * 10;
      afterTen = true;
    } else {
      break;
    }
    // Tested after each character, so a step starts from at most 1000000 and the multiplication by
    // ten stays within int.
    if (value > 1000000) break;  // no address number is this long
  }
  return value;
}

OrvGcDictionary::OrvGcDictionary() = default;
OrvGcDictionary::~OrvGcDictionary() = default;

int OrvGcDictionary::Open(std::u16string_view path) {
  // The old contents go first, so a failed Open leaves the dictionary closed. Pointers taken from
  // Prefectures() before are then no longer valid.
  bytes_.clear();
  prefectures_.clear();
  std::u16string name(path);
  if (name.starts_with(u"file:")) {
    // Surplus slashes go in pairs: ///data/a.orgc becomes /data/a.orgc, while //host/a.orgc keeps
    // both.
    name.erase(0, 5);
    while (name.starts_with(u"//") && name.size() > 2 && name[2] == u'/') name.erase(0, 2);
  }
  std::unique_ptr<CFile> file(QyOpenMemFile(name));
  if (!file) return 0;
  const uint64_t length = file->GetLength();
  // Read takes its size as an unsigned int, so a length beyond 32 bits could not be asked for in
  // one call.
  if (length == 0 || length > 0xFFFFFFFFull) return 0;
  bytes_.resize(length);
  file->Seek(0, CFile::begin);
  if (file->Read(bytes_.data(), static_cast<unsigned>(length)) != length) {
    bytes_.clear();
    return 0;
  }
  for (int index = kFirstPrefecture; index <= kLastPrefecture; ++index) LoadSection(index, true);
  return 1;
}

int OrvGcDictionary::LoadSectionFull(int index) { return IsOpen() ? LoadSection(index, false) : 0; }

// Reads one section into its prefecture node and answers 1 when the node exists afterwards, even
// if its header was broken and it has no cities. The file header is checked on every call, before
// the section table is used.
int OrvGcDictionary::LoadSection(int index, bool headerOnly) {
  if (index < 0 || index >= kGcSectionCount || !IsOpen()) return 0;
  GcReader header(bytes_, 0);
  const int32_t size = header.Int32();
  const int32_t format = header.Int32();
  char tag[8];
  GcReader(bytes_, kGcTagOffset).Take(tag, sizeof tag);
  // Ends the tag, so that strcmp stays within the 8 bytes.
  tag[7] = 0;
  if (size != kGcHeaderSize || format != kGcFormatNumber || std::strcmp(tag, "OrvGC") != 0) return 0;
  // Each entry takes 8 bytes: section 13 has its offset at 24 + 104 = 128.
  const int64_t offset = GcReader(bytes_, kGcSectionTableOffset + 8 * index).Int64();
  if (offset == 0) return 0;
  if (offset < 0 || static_cast<uint64_t>(offset) >= bytes_.size()) return 0;

  OrvGcPrefecture* prefecture = nullptr;
  // A node that exists is reused. ParseCity calls for its own prefecture while ParseAddress loops
  // over prefectures_, so a new node here would upset that loop and leave the calling one without
  // cities.
  for (auto& node : prefectures_)
    if (node->code == index) prefecture = node.get();
  if (prefecture == nullptr) {
    prefectures_.push_back(std::make_unique<OrvGcPrefecture>());
    prefecture = prefectures_.back().get();
    prefecture->owner = this;
    prefecture->code = index;
  }
  GcReader in(bytes_, static_cast<uint64_t>(offset));
  prefecture->name = in.Name();
  const int count = in.Count([&] { return in.Int32(); }, kCityRecordMin);
  const int32_t code = in.Int32();
  // The section repeats its own number; a different one means that the offset does not lead to
  // this prefecture.
  if (count < 0 || code != index) {
    // A broken header keeps no cities.
    prefecture->cities.clear();
    return 1;
  }
  if (headerOnly) return 1;
  prefecture->cities.clear();
  prefecture->cities.resize(count);
  for (OrvGcCity& city : prefecture->cities) ReadCity(in, city);
  return 1;
}

int OrvGcDictionary::Lookup(const OrvGcAddress& address, _FPOINT& point) const {
  OrvGcAddress copy = address;
  const int level = LookupOnce(copy, point);
  // Level 2 with an empty chome means that block 0 was found but not the banchi. The number may
  // have been meant as a chome, so the search is run again with the numbers moved up, and its
  // answer is the one returned.
  if (level == kGcLevelChome && copy.Empty(kGcChome) && !copy.Empty(kGcBanchi)) {
    OrvGcAddress moved = copy;
    moved.MoveNumbersUp();
    return LookupOnce(moved, point);
  }
  return level;
}

// Tries the prefecture of the given name first and then all of them in order, which also serves
// addresses without a prefecture. Each try gets its own copy of the slots, and only a successful
// one is written back, so shifts made in a failed branch do not reach the next. When nothing fits,
// the failure level of the named prefecture is answered, or 0 without one.
int OrvGcDictionary::LookupOnce(OrvGcAddress& address, _FPOINT& point) const {
  const std::u16string_view name = address.Get(kGcPrefecture);
  const OrvGcPrefecture* named = nullptr;
  for (const auto& prefecture : prefectures_)
    if (prefecture->name == name) {
      named = prefecture.get();
      break;
    }
  int level = kGcLevelNoPrefecture;
  if (named != nullptr) {
    OrvGcAddress slots = address;
    level = LookupPrefecture(*named, slots, point);
    if (level > 0) {
      address = slots;
      return level;
    }
  }
  for (const auto& prefecture : prefectures_) {
    OrvGcAddress slots = address;
    const int result = LookupPrefecture(*prefecture, slots, point);
    if (result > 0) {
      address = slots;
      return result;
    }
  }
  return level;
}
