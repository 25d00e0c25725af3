/*
 * Turns address text into forms that can be compared, scored and split into block numbers, with no
 * state kept between calls. Half-width digits must be widened first, as OrvGcNormalizeText does,
 * because the numeral tests know only full-width digits and kanji. Name matching and town scoring
 * both rest on OrvGcSameChar, while OrvGcCanonicalize and OrvGcParseBlocks get their digits from
 * OrvGcKanjiToDigits. Positions reported by OrvGcCanonicalize refer to its converted text, not to
 * the source.
 */
#include "gps/geocode/orv_gc_text.h"

#include <algorithm>

#include "foundation/qy_kana_width.h"
#include "foundation/qy_variant_kanji.h"
#include "gps/geocode/orv_gc_dictionary.h"

namespace {

constexpr std::u16string_view kSmallKatakana = u"ァィゥェォヵヶッャュョ";
constexpr std::u16string_view kJoinKatakana = u"カガケノツヤ";
constexpr std::u16string_view kJoinHiragana = u"かがのけやつ";
constexpr std::u16string_view kDashes = u"―‐－ー";
// The index of a character is its value, so 三 must stay at index 3.
constexpr std::u16string_view kKanjiDigits = u"〇一二三四五六七八九";
constexpr char16_t kBar = u'―';
constexpr char16_t kNo = u'之';
// Distance from a hiragana to the same katakana: か is U+304B and カ is U+30AB.
constexpr char16_t kKanaShift = 0x60;

bool In(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }
// The range ends at ン, so ヵ and ヶ do not count as katakana when a neighbour is tested.
bool IsKatakana(char16_t c) { return c >= 0x30A1 && c <= 0x30F3; }
bool IsHiragana(char16_t c) { return c >= 0x3041 && c <= 0x3093; }
bool IsFullDigit(char16_t c) { return c >= u'０' && c <= u'９'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; }
bool IsOptionalKana(char16_t c) { return In(kSmallKatakana, c) || In(kJoinKatakana, c); }

// Skips the optional characters at position i of s: small and connecting
// katakana between two characters that are not katakana, then one 之 that is
// neither first nor last.
std::size_t SkipOptional(std::u16string_view s, std::size_t i) {
  while (i > 0 && i + 1 < s.size() && IsOptionalKana(s[i]) && !IsKatakana(s[i - 1]) && !IsKatakana(s[i + 1])) ++i;
  // Comes after the kana loop, so one call can pass a kana and then 之. The i + 1 bound keeps the
  // result inside s.
  if (i > 0 && i + 1 < s.size() && s[i] == kNo) ++i;
  return i;
}

bool SameOrKana(char16_t a, char16_t b) {
  return OrvGcSameChar(a, b) || (IsHiragana(a) && a + kKanaShift == b) || (IsHiragana(b) && b + kKanaShift == a);
}

}  // namespace

bool OrvGcSameChar(char16_t a, char16_t b) { return a == b || QyIsVariantKanji(a, b) != 0; }

bool OrvGcIsNumeral(char16_t c) { return IsFullDigit(c) || In(kKanjiDigits, c) || c == u'十'; }

std::u16string OrvGcNormalizeText(std::u16string_view source, int capacity) {
  std::size_t start = 0;
  while (start < source.size() && (IsBlank(source[start]) || source[start] == u',')) ++start;
  std::u16string out;
  // Capacity 10 allows 8 characters; a capacity of 2 or less gives an empty result.
  const std::size_t limit = capacity > 2 ? static_cast<std::size_t>(capacity - 2) : 0;
  for (std::size_t i = start; i < source.size() && out.size() < limit; ++i) {
    char16_t c = source[i];
    const char16_t wide = QyToFullWidthChar(c);
    if (wide != c) {
      c = wide;
    } else if (In(kDashes, c)) {
      c = kBar;
    } else if (c == u'，' || c == u'、') {
      continue;
    }
    // Tested after widening, so a space that has just become U+3000 is dropped too.
    if (IsBlank(c) || c == u'△') continue;
    out.push_back(c);
  }
  while (!out.empty() && IsBlank(out.back())) out.pop_back();
  return out;
}

// Walks both strings in step. With 霞ヶ関一 and 霞関, 霞 pairs off, ヶ is skipped, 関 pairs off and 3 is
// returned.
int OrvGcMatchPrefix(std::u16string_view t, std::u16string_view n) {
  std::size_t i = 0, j = 0;
  while (i < t.size() && j < n.size()) {
    // Equal characters pair off before anything is skipped, so an optional kana that both sides
    // have stays a pair.
    if (OrvGcSameChar(t[i], n[j])) {
      ++i, ++j;
      continue;
    }
    i = SkipOptional(t, i);
    j = SkipOptional(n, j);
    if (j >= n.size()) return static_cast<int>(i);
    if (i >= t.size() || !SameOrKana(t[i], n[j])) return -1;
    ++i, ++j;
  }
  return static_cast<int>(i);
}

std::u16string OrvGcKanjiToDigits(std::u16string_view s, int capacity) {
  std::u16string out;
  const std::size_t limit = capacity > 4 ? static_cast<std::size_t>(capacity - 4) : 0;
  bool inNumber = false;
  // Removes the ordinal mark in front of a number: 第三 becomes ３. Inside a number the last
  // character is a digit, so nothing happens.
  auto dropOrdinal = [&] {
    if (!out.empty() && out.back() == u'第') out.pop_back();
  };
  for (std::size_t i = 0; i < s.size() && out.size() < limit; ++i) {
    const char16_t c = s[i];
    const bool last = i + 1 == s.size();
    if (const auto digit = kKanjiDigits.find(c); digit != std::u16string_view::npos && digit > 0) {
      dropOrdinal();
      out.push_back(static_cast<char16_t>(u'０' + digit));
      inNumber = true;
    } else if (c == u'十') {
      if (inNumber) {
        if (last || s[i + 1] == u'地') out.push_back(u'０');
      } else if (last || !OrvGcIsNumeral(s[i + 1])) {
        dropOrdinal();
        out += u"１０";
      } else {
        dropOrdinal();
        // 十 before another numeral writes only the tens digit and the next character adds the
        // units: 十五 gives １５.
        out.push_back(u'１');
      }
      inNumber = true;
    } else {
      out.push_back(c);
      inNumber = false;
    }
  }
  // １０ adds two characters at once and can pass the limit by one.
  if (out.size() > limit) out.resize(limit);
  return out;
}

OrvGcCanonical OrvGcCanonicalize(std::u16string_view source, int capacity, int mode) {
  OrvGcCanonical result;
  // Mode 0 turns 三田 into ３田, mode 1 leaves it. The 255 makes room for the kept character, so both
  // modes stop at 252 characters.
  if (mode == 1 && !source.empty())
    result.converted = std::u16string(1, source[0]) + OrvGcKanjiToDigits(source.substr(1), 255);
  else
    result.converted = OrvGcKanjiToDigits(source, 256);
  const std::u16string& buffer = result.converted;
  // A leading 大字 is passed over, so the first position is then 2.
  std::size_t k = std::u16string_view(buffer).starts_with(u"大字") ? 2 : 0;
  const std::size_t limit = capacity > 2 ? static_cast<std::size_t>(capacity - 2) : 0;
  char16_t lastWritten = 0;
  for (; k < buffer.size() && result.text.size() < limit; ++k) {
    const char16_t c = buffer[k];
    // False at both ends of the name, where a connecting kana or 之 is therefore kept.
    const bool between = lastWritten != 0 && k + 1 < buffer.size();
    const char16_t next = between ? buffer[k + 1] : 0;
    // Unlike the connecting kana, these go wherever they stand, ends included.
    if (In(kSmallKatakana, c)) continue;
    // 丸ノ内 becomes 丸内, but a ノ with a katakana on either side stays.
    if (In(kJoinKatakana, c) && between && !IsKatakana(lastWritten) && !IsKatakana(next)) continue;
    if (In(kJoinHiragana, c) && between && !IsHiragana(lastWritten) && !IsHiragana(next)) continue;
    if (c == kNo && between) continue;
    // Holds the character before its shift to katakana, because the hiragana test on the next
    // round needs the original.
    lastWritten = c;
    result.text.push_back(IsHiragana(c) ? static_cast<char16_t>(c + kKanaShift) : c);
    result.positions.push_back(static_cast<int>(k));
  }
  if (const auto cut = result.text.find(u"地割"); cut != std::u16string::npos) {
    result.text.resize(cut);
    // Cut together with the text to keep one position for each character.
    result.positions.resize(cut);
  }
  return result;
}

int OrvGcTownScore(std::u16string_view a, std::u16string_view b) {
  if (b.size() > a.size()) return 0;
  std::vector<bool> aMatched(a.size(), false), bMatched(b.size(), false);
  std::size_t next = 0;
  int unmatched = 0;
  const std::size_t walk = std::min<std::size_t>(a.size(), 16);
  for (std::size_t i = 0; i < walk && next < b.size(); ++i) {
    // One text character without a partner is tolerated; after a second, the next round gives up.
    if (unmatched > 1) return 0;
    // The search starts behind the last match, so matches keep their order. A miss leaves next
    // where it was.
    std::size_t k = next;
    while (k < b.size() && !OrvGcSameChar(a[i], b[k])) ++k;
    if (k < b.size()) {
      aMatched[i] = bMatched[k] = true;
      next = k + 1;
    } else {
      ++unmatched;
    }
  }
  auto numberMark = [](std::u16string_view s, std::size_t i) { return s[i] == u'番' && i > 0 && IsFullDigit(s[i - 1]); };
  // Starts at the full length of the town name and loses one for each tolerated gap: 丸内１ against
  // 丸ノ内 scores 2.
  int score = static_cast<int>(b.size());
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (bMatched[k]) continue;
    if (numberMark(b, k) || b[k] == u'字' || b[k] == u'ノ') --score;
    else return 0;
  }
  // Only as many text characters as the score are checked for extras. An extra 字 or ノ is free, 番
  // after a digit costs one, others reject the town.
  const std::size_t head = std::min<std::size_t>(a.size(), std::max(score, 0));
  int result = score;
  for (std::size_t i = 0; i < head; ++i) {
    if (aMatched[i]) continue;
    if (numberMark(a, i)) --result;
    else if (a[i] != u'字' && a[i] != u'ノ') return 0;
  }
  return result;
}

// １丁目２番３号 fills chome, banchi and go and returns kGcRest. Without a numeral nothing is read and
// kGcChome is returned.
int OrvGcParseBlocks(std::u16string_view text, OrvGcAddress& address) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  while (i < text.size() && !OrvGcIsNumeral(text[i])) ++i;
  int slot = kGcChome;
  bool chomeSeen = false, banchiSeen = false, slotEnded = false;
  auto at = [&](std::u16string_view word) { return text.substr(i).starts_with(word); };
  while (i < text.size() && slot < kGcRest) {
    const char16_t c = text[i];
    if (OrvGcIsNumeral(c)) {
      std::size_t end = i;
      while (end < text.size() && OrvGcIsNumeral(text[end])) ++end;
      address.Append(slot, OrvGcKanjiToDigits(text.substr(i, end - i), 256));
      // A number behind 丁目 counts as a banchi even without 番地.
      if (chomeSeen) banchiSeen = true;
      slotEnded = false;
      i = end;
    } else if (at(u"丁目")) {
      ++slot;
      chomeSeen = slotEnded = true;
      i += 2;
    } else if (at(u"番地") || at(u"番号")) {
      ++slot;
      banchiSeen = slotEnded = true;
      i += 2;
    } else if (In(kDashes, c) || c == u'ノ' || c == u'の' || c == u'号' || c == u'番' || IsBlank(c)) {
      // A run of separators moves on by one slot only, so の after 番地 does not skip a slot.
      if (!slotEnded) ++slot;
      slotEnded = true;
      ++i;
    } else {
      break;
    }
  }
  // ５, ５番地, １－２ and ５番地２ all start in the chome slot and have to move; １－２－３ fills go and stays.
  const bool chome = !address.Empty(kGcChome), banchi = !address.Empty(kGcBanchi), go = !address.Empty(kGcGo);
  // Numbers read without a chome marker are banchi and go.
  if ((!banchiSeen && !chomeSeen && chome && !go) || (banchiSeen && chome && !banchi && !go) ||
      (banchiSeen && !chomeSeen && chome && banchi && !go))
    address.MoveNumbersDown();
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size()) {
    // １－２－３－４ leaves ４ here, since the third dash already ends the numbered slots.
    address.Set(kGcRest, text.substr(i));
    return 8;
  }
  return slot;
}
