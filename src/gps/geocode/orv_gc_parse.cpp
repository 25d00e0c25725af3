// Splitting a typed address into the slots of an OrvGcAddress, guided by the
// names of the dictionary.
#include <array>

#include "gps/geocode/orv_gc_dictionary.h"
#include "gps/geocode/orv_gc_text.h"

namespace {

constexpr int kNormalCapacity = 1024;
constexpr int kCanonicalCapacity = 128;
constexpr int kTownNameCapacity = 64;
constexpr int kHokkaido = 1;
constexpr std::u16string_view kSubprefecture = u"支庁";
constexpr std::u16string_view kIsland = u"島";
// Street-entry words of Kyoto addresses, searched in this order.
constexpr std::array<std::u16string_view, 6> kStreetWords = {u"上ル", u"下ル", u"東入", u"西入", u"東入リ", u"西入リ"};

std::u16string_view SkipBlanks(std::u16string_view text) {
  while (!text.empty() && (text[0] == u' ' || text[0] == u'\t' || text[0] == 0x3000)) text.remove_prefix(1);
  return text;
}

// The name matched at the start of text, or -1.
int MatchName(std::u16string_view text, const std::u16string& name) {
  // An empty name is no match; otherwise a city without a first name would fit every text.
  if (name.empty() || name.size() > text.size()) return -1;
  return OrvGcMatchPrefix(text, name);
}

// The converted text after canonical character index last, or empty when
// that index lies outside the canonical text.
std::u16string_view After(const OrvGcCanonical& form, int last) {
  // Leads from the canonical text back to the converted one, whose lengths may differ: if
  // canonical character 2 came from position 4, the rest starts at position 5.
  if (last < 0 || last >= static_cast<int>(form.positions.size())) return {};
  const std::size_t start = static_cast<std::size_t>(form.positions[last]) + 1;
  if (start >= form.converted.size()) return {};
  return std::u16string_view(form.converted).substr(start);
}

}  // namespace

// Finds the town that best fits the start of the text and hands what follows it to
// OrvGcParseBlocks. A town's score also serves as the number of canonical characters it covers,
// which is how the start of the rest is found. 0 means that neither a town nor a leading number
// was found.
int OrvGcCity::ParseTown(std::u16string_view text, OrvGcAddress& address) const {
  text = SkipBlanks(text);
  if (text.empty()) return 0;
  const OrvGcCanonical c0 = OrvGcCanonicalize(text, kCanonicalCapacity, 0);
  const OrvGcCanonical c1 = OrvGcCanonicalize(text, kCanonicalCapacity, 1);
  // The second form is consulted only when it begins with another character than the first.
  const bool firstDiffers = !c0.text.empty() && !c1.text.empty() && c0.text[0] != c1.text[0];
  const OrvGcTown* candidate = nullptr;
  const OrvGcCanonical* form = &c0;
  int best = 0;
  for (const OrvGcTown& town : towns) {
    const std::u16string name = OrvGcCanonicalize(town.name, kTownNameCapacity, 0).text;
    const int score = OrvGcTownScore(c0.text, name);
    // The comparison is strict, so of two towns with equal scores in the first form the earlier
    // one stays.
    if (score > best) {
      candidate = &town, form = &c0, best = score;
    } else if (firstDiffers) {
      if (const int score1 = OrvGcTownScore(c1.text, name); score1 > 0) candidate = &town, form = &c1, best = score1;
    }
  }
  std::u16string_view rest;
  if (candidate != nullptr) {
    rest = After(*form, best - 1);
  } else {
    // A town named behind a street-entry word: the numbers follow the town.
    for (std::u16string_view word : kStreetWords) {
      const std::size_t found = c0.text.find(word);
      if (found == std::u16string::npos) continue;
      const std::size_t behind = found + 2;
      const std::u16string_view tail = std::u16string_view(c0.text).substr(std::min(behind, c0.text.size()));
      for (const OrvGcTown& town : towns) {
        const int score = OrvGcTownScore(tail, OrvGcCanonicalize(town.name, kTownNameCapacity, 0).text);
        if (score > 0) {
          candidate = &town;
          rest = After(c0, static_cast<int>(behind) + score - 1);
          break;
        }
      }
      // The first word of the list that occurs in the text decides; the others are not tried, even
      // if no town follows it.
      break;
    }
  }
  if (candidate != nullptr) {
    address.Set(kGcTown, candidate->name);
    return rest.empty() ? 1 : OrvGcParseBlocks(rest, address);
  }
  // Numbers directly behind the city: they go into the banchi slot and the town slot stays empty,
  // which LookupCity takes to the town 大字なし.
  if (!c0.text.empty() && OrvGcIsNumeral(c0.text[0])) {
    address.Set(kGcBanchi, c0.text);
    return 1;
  }
  address.Set(kGcTown, u"");
  return 0;
}

// Tries the first and second names together, then the second name alone, then the second name
// behind an 島, and last, for a named prefecture, the towns of every city. Whatever city is found
// gets the remaining text through ParseTown.
int OrvGcPrefecture::ParseCity(std::u16string_view text, OrvGcAddress& address, bool notNamed) {
  text = SkipBlanks(text);
  if (text.empty()) return 0;
  // Fills the cities of this same object. It has to happen before found points into the vector,
  // because loading clears and resizes it.
  if (cities.empty() && owner != nullptr) owner->LoadSectionFull(code);
  if (code == kHokkaido)
    if (const std::size_t at = text.find(kSubprefecture); at != std::u16string_view::npos)
      text = text.substr(at + kSubprefecture.size());

  const OrvGcCity* found = nullptr;
  std::u16string_view rest;
  bool firstMatched = false;
  for (std::size_t c = 0; c < cities.size() && !firstMatched; ++c) {
    const int end = MatchName(text, cities[c].firstName);
    if (end < 0) continue;
    // Stops the outer loop and shuts out the searches by second name alone: once a first name
    // fits, the city has to be one of those that share it.
    firstMatched = true;
    const std::u16string_view after = text.substr(end);
    // Starting at c is enough, since an earlier city with this first name would have matched
    // already.
    for (std::size_t k = c; k < cities.size(); ++k) {
      if (cities[k].firstName != cities[c].firstName) continue;
      // A city without a second name fits with length 0, so the whole remaining text goes on to
      // its towns.
      const int second = cities[k].secondName.empty() ? 0 : MatchName(after, cities[k].secondName);
      if (second >= 0) {
        found = &cities[k];
        rest = after.substr(second);
        break;
      }
    }
  }
  if (!firstMatched)
    for (const OrvGcCity& city : cities)
      if (const int end = MatchName(text, city.secondName); end >= 0) {
        found = &city;
        rest = text.substr(end);
        break;
      }
  if (!firstMatched && found == nullptr)
    if (const std::size_t at = text.find(kIsland); at != std::u16string_view::npos) {
      // For an island name put before the municipality: 大島大島町 is searched again as 大島町.
      const std::u16string_view island = text.substr(at + kIsland.size());
      for (const OrvGcCity& city : cities)
        if (const int end = MatchName(island, city.secondName); end >= 0) {
          found = &city;
          rest = island.substr(end);
          break;
        }
    }
  if (found != nullptr) {
    address.Set(kGcCityFirst, found->firstName);
    address.Set(kGcCitySecond, found->secondName);
    return found->ParseTown(rest, address);
  }
  address.Set(kGcCityFirst, u"");
  address.Set(kGcCitySecond, u"");
  // Without a prefecture a town name alone is not accepted, as it would be taken from whichever
  // prefecture comes first.
  if (notNamed) return 0;
  // The first city whose ParseTown succeeds is taken, and its names are filled in afterwards.
  for (const OrvGcCity& city : cities) {
    const int result = city.ParseTown(text, address);
    if (result > 0) {
      address.Set(kGcCityFirst, city.firstName);
      address.Set(kGcCitySecond, city.secondName);
      return result;
    }
  }
  return 0;
}

int OrvGcDictionary::ParseAddress(std::u16string_view text, OrvGcAddress& address) {
  address.Clear();
  text = SkipBlanks(text);
  const std::u16string normal = OrvGcNormalizeText(text, kNormalCapacity);
  for (const auto& prefecture : prefectures_)
    if (!prefecture->name.empty() && std::u16string_view(normal).starts_with(prefecture->name)) {
      address.Set(kGcPrefecture, prefecture->name);
      // The answer of a named prefecture is final: with 0 the others are not tried, and the
      // prefecture slot stays filled.
      return prefecture->ParseCity(std::u16string_view(normal).substr(prefecture->name.size()), address, false);
    }
  // Without a named prefecture each is asked in turn, and those asked load their cities on the
  // way, so the first such address can take far longer than later ones.
  for (const auto& prefecture : prefectures_) {
    const int result = prefecture->ParseCity(normal, address, true);
    if (result > 0) {
      address.Set(kGcPrefecture, prefecture->name);
      return result;
    }
  }
  // Removes what failed tries may have left in the slots.
  address.Clear();
  return 0;
}
