// The Japanese era (gengō) table: Meiji, Taishō, Shōwa, Heisei and Reiwa with
// their first days in the Gregorian calendar, names and letters. Dates from
// the first day of an era up to the day before the next belong to it; the
// first year of an era is its year 1 (元年), counted from the era's first day
// to the end of that Gregorian year.
#pragma once
#include <span>
#include <string_view>

struct QyJapaneseEra {
  int year;                   // first day of the era (Gregorian)
  int month;
  int day;
  const char16_t* name;       // 明治
  const char16_t* short_name; // 明
  const char16_t* english;    // Meiji
  char16_t letter;            // M
};

// The eras, oldest first.
std::span<const QyJapaneseEra> QyJapaneseEras();

// The era of a Gregorian date, or null before the first era.
const QyJapaneseEra* QyFindJapaneseEra(int year, int month, int day);

// The year of the era for a Gregorian year inside it (1 for its first year).
int QyJapaneseEraYear(const QyJapaneseEra& era, int year);

// The Gregorian year of a year of the era.
int QyJapaneseEraToGregorianYear(const QyJapaneseEra& era, int era_year);

// The era named by its name (明治), short name (明), English name (Meiji,
// Taisho or Taishō, Showa or Shōwa; case ignored) or letter (M, case ignored),
// or null.
const QyJapaneseEra* QyFindJapaneseEraByName(std::u16string_view name);
