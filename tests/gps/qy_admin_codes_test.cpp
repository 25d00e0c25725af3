// Administrative area codes: prefecture and designated-city names to codes,
// ward codes to their city, and the cache of answers.
#include "gps/geocode/qy_admin_codes.h"

#include <gtest/gtest.h>

namespace {

// Checks the lookups from names to area codes and from ward codes to their city, and how the cache
// of answers grows. Names must be complete: 横浜 without its 市 answers 0, and so does a prefecture
// joined to a city.
TEST(AdminCodes, NamesAnswerTheirCodes) {
  QyAdminCodes codes;
  const std::pair<std::u16string, int> cases[] = {
      {u"大阪府", 27},   {u"大阪市", 27100},  {u"大阪府大阪市", 0}, {u"北海道", 1},     {u"沖縄県", 47},
      {u"東京都", 13},   {u"札幌市", 1100},   {u"熊本市", 43100},   {u"さいたま市", 11100}, {u"横浜", 0},
      {u"東京", 0},      {u"千代田区", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(codes.CodeFromAddress(text), code);
  // Eight of the twelve texts have a code; the four that answer 0 are not cached.
  EXPECT_EQ(codes.CacheSize(), 8u);  // the recognised texts
  EXPECT_EQ(codes.CodeFromAddress(u"大阪府"), 27);
  EXPECT_EQ(codes.CacheSize(), 8u);
  EXPECT_EQ(codes.CodeFromAddress(u""), 0);
  EXPECT_EQ(codes.CacheSize(), 8u);
}

TEST(AdminCodes, WardsBelongToTheirDesignatedCity) {
  // Cities are not simply steps of a hundred: 14135 goes to 14130, but 14129 belongs to none. A
  // code without a city comes back unchanged, zero and negatives included.
  const std::pair<int, int> cases[] = {
      {1101, 1100},   {1100, 1100},   {1199, 1199},   {13101, 13101}, {14135, 14130}, {14129, 14129},
      {14110, 14100}, {27141, 27140}, {40131, 40130}, {43138, 43100}, {0, 0},         {-5, -5},
  };
  for (const auto& [ward, city] : cases) EXPECT_EQ(QyAdminCodes::CityOfWard(ward), city) << ward;
}

TEST(AdminCodes, NoMunicipalityNamesAreKnown) {
  // The buffer starts with junk so that the test sees the empty answer being written. A null
  // buffer must be accepted even with a size of 16.
  char16_t name[16] = u"junk";
  EXPECT_EQ(GetAdminCodes().NameFromCode(13101, name, 16), 0);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(GetAdminCodes().NameFromCode(27, nullptr, 16), 0);
  EXPECT_EQ(&GetAdminCodes(), &GetAdminCodes());
}

}  // namespace
