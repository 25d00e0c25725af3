#include "foundation/qy_japanese_era.h"

#include <iterator>

#include "platform/plat_compare_string.h"
#include "platform/plat_fs.h"

namespace {

// Meiji counts from 1868-01-01, as the calendars of desktop systems do: the
// era was proclaimed late in 1868 and applied back to the start of that year.
constexpr QyJapaneseEra kEras[] = {
    {1868, 1, 1, u"明治", u"明", u"Meiji", u'M'},
    {1912, 7, 30, u"大正", u"大", u"Taisho", u'T'},
    {1926, 12, 25, u"昭和", u"昭", u"Showa", u'S'},
    {1989, 1, 8, u"平成", u"平", u"Heisei", u'H'},
    {2019, 5, 1, u"令和", u"令", u"Reiwa", u'R'},
};

// English names with the long vowel written out.
constexpr const char16_t* kMacronNames[] = {u"Meiji", u"Taishō", u"Shōwa", u"Heisei", u"Reiwa"};

// Ō and ō fold together for the comparison of the English names.
bool EqualEnglish(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t ca = a[i] == u'Ō' ? u'ō' : plat::FoldCase(a[i]);
    char16_t cb = b[i] == u'Ō' ? u'ō' : plat::FoldCase(b[i]);
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace

std::span<const QyJapaneseEra> QyJapaneseEras() { return kEras; }

const QyJapaneseEra* QyFindJapaneseEra(int year, int month, int day) {
  const long key = (static_cast<long>(year) * 100 + month) * 100 + day;
  const QyJapaneseEra* found = nullptr;
  for (const QyJapaneseEra& era : kEras) {
    const long start = (static_cast<long>(era.year) * 100 + era.month) * 100 + era.day;
    if (key >= start) found = &era;
  }
  return found;
}

int QyJapaneseEraYear(const QyJapaneseEra& era, int year) { return year - era.year + 1; }

int QyJapaneseEraToGregorianYear(const QyJapaneseEra& era, int era_year) {
  return era.year + era_year - 1;
}

const QyJapaneseEra* QyFindJapaneseEraByName(std::u16string_view name) {
  for (size_t i = 0; i < std::size(kEras); ++i) {
    const QyJapaneseEra& era = kEras[i];
    if (name == era.name || name == era.short_name || plat::EqualIgnoreCase(name, era.english) ||
        EqualEnglish(name, kMacronNames[i]) ||
        (name.size() == 1 && plat::FoldCase(name[0]) == plat::FoldCase(era.letter)))
      return &era;
  }
  return nullptr;
}
