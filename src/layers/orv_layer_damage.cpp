/*
 * Turns the damage counts of a load into display texts and supplies the all-zero test for stored
 * records.
 */
#include "layers/orv_layer_damage.h"

#include <algorithm>

namespace {

// Indexed by the Kind enum, so both must keep the same order.
constexpr const char16_t* kKindNames[OrvLayerDamageTally::kKinds] = {
    u"ノード", u"ライン", u"ポリゴン", u"ポイント", u"方向付きポイント", u"複合図形", u"属性テーブル"};

std::u16string Decimal(int n) {
  std::u16string text;
  // The body runs once even for 0, giving "0"; 305 grows as "5", "05", "305".
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return text;
}

}  // namespace

std::vector<std::u16string> OrvLayerDamageTally::Texts() const {
  std::vector<std::u16string> texts;
  for (int kind = 0; kind < kKinds; ++kind)
    if (counts_[kind] > 0) texts.push_back(std::u16string(kKindNames[kind]) + u" " + Decimal(counts_[kind]) + u" 個");
  return texts;
}

bool OrvLayerDamageTally::IsAllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}
