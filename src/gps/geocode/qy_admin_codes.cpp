/*
 * Translates between Japanese area names and their codes. A name is looked for in the cache, then
 * among the prefectures, the designated cities and the municipality list, and the first hit wins.
 * CodeFromAddress changes the cache without a lock, so calls on the shared instance must not
 * overlap.
 */
#include "gps/geocode/qy_admin_codes.h"

#include <algorithm>
#include <array>

namespace {

// The order is the code: 東京都 at index 12 has code 13, so entries must not move.
constexpr std::array<std::u16string_view, 47> kPrefectures = {
    u"北海道", u"青森県", u"岩手県", u"宮城県", u"秋田県", u"山形県", u"福島県", u"茨城県", u"栃木県", u"群馬県",
    u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県", u"石川県", u"福井県", u"山梨県", u"長野県",
    u"岐阜県", u"静岡県", u"愛知県", u"三重県", u"滋賀県", u"京都府", u"大阪府", u"兵庫県", u"奈良県", u"和歌山県",
    u"鳥取県", u"島根県", u"岡山県", u"広島県", u"山口県", u"徳島県", u"香川県", u"愛媛県", u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県", u"宮崎県", u"鹿児島県", u"沖縄県"};

struct DesignatedCity {
  int code;
  int from;
  int to;  // excluded
  std::u16string_view name;
};

// The ranges must not overlap, because CityOfWard returns the first that fits.
constexpr std::array<DesignatedCity, 20> kDesignatedCities = {{
    {1100, 1100, 1199, u"札幌市"},      {4100, 4100, 4199, u"仙台市"},     {11100, 11100, 11199, u"さいたま市"},
    {12100, 12100, 12199, u"千葉市"},   {14100, 14100, 14129, u"横浜市"},  {14130, 14130, 14139, u"川崎市"},
    {14150, 14150, 14159, u"相模原市"}, {15100, 15100, 15119, u"新潟市"},  {22100, 22100, 22119, u"静岡市"},
    {22130, 22130, 22139, u"浜松市"},   {23100, 23100, 23199, u"名古屋市"}, {26100, 26100, 26199, u"京都市"},
    {27100, 27100, 27139, u"大阪市"},   {27140, 27140, 27149, u"堺市"},    {28100, 28100, 28199, u"神戸市"},
    {33100, 33100, 33199, u"岡山市"},   {34100, 34100, 34199, u"広島市"},  {40100, 40100, 40129, u"北九州市"},
    {40130, 40130, 40139, u"福岡市"},   {43100, 43100, 43139, u"熊本市"},
}};

// Dividing a local code by this gives its prefecture: 14100 / 1000 is 14.
constexpr int kPrefectureFactor = 1000;

}  // namespace

int QyAdminCodes::CodeFromAddress(std::u16string_view text) {
  if (text.empty()) return 0;
  // The transparent comparator of the map finds a view without building a string.
  if (const auto cached = cache_.find(text); cached != cache_.end()) return cached->second;
  int code = 0;
  for (std::size_t i = 0; i < kPrefectures.size() && code == 0; ++i)
    if (kPrefectures[i] == text) code = static_cast<int>(i) + 1;
  for (const DesignatedCity& city : kDesignatedCities)
    if (code == 0 && city.name == text) code = city.code;
  if (code == 0) {
    int prefecture = 0;
    std::u16string_view rest = text;
    for (std::size_t i = 0; i < kPrefectures.size() && prefecture == 0; ++i)
      if (text.starts_with(kPrefectures[i])) {
        prefecture = static_cast<int>(i) + 1;
        rest = text.substr(kPrefectures[i].size());
      }
    for (auto entry = municipalities_.rbegin(); entry != municipalities_.rend() && code == 0; ++entry) {
      if (prefecture != 0 && entry->code / kPrefectureFactor != prefecture) continue;
      const std::u16string_view name = std::u16string_view(names_).substr(entry->namePosition);
      if (name.substr(0, name.find(u'\0')) == rest) code = entry->code;
    }
  }
  // Unknown texts are not stored, so they are searched again on each call. The key is a copy
  // because the caller's view may not last.
  if (code != 0) cache_.emplace(std::u16string(text), code);
  return code;
}

int QyAdminCodes::NameFromCode(int code, char16_t* out, int capacity) const {
  if (out == nullptr || capacity <= 0) return 0;
  // Emptied before the search, so a failed lookup leaves a valid empty string.
  out[0] = 0;
  const auto found = nameIndex_.find(code);
  if (found == nameIndex_.end()) return 0;
  std::u16string_view name = std::u16string_view(names_).substr(found->second);
  // One place is kept for the closing zero. If no zero is found, npos is the larger value and the
  // capacity decides.
  name = name.substr(0, std::min<std::size_t>(name.find(u'\0'), static_cast<std::size_t>(capacity - 1)));
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  return 1;
}

// 14104 gives 14100, while 14129 comes back unchanged because the upper end is excluded. A city's
// own code maps to itself.
int QyAdminCodes::CityOfWard(int code) {
  for (const DesignatedCity& city : kDesignatedCities)
    if (city.from <= code && code < city.to) return city.code;
  return code;
}

QyAdminCodes& GetAdminCodes() {
  // Built on the first call, and the cache lives until the program ends.
  static QyAdminCodes codes;
  return codes;
}
