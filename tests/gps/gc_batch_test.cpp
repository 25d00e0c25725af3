// Batch geocoding of a table: progress at records 1, 9 and 17, a cancel that
// still finishes its run of eight, records kept when they hold coordinates
// in Japan, the written fields and the selection of the records not found.
#include "gps/geocode/gc_batch.h"

#include <gtest/gtest.h>

#include "../support/gc_dictionary_writer.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "gps/geocode/orv_gc_dictionary.h"

namespace {

// Each test gets its own dictionary file and a table of twenty records, numbered from 1, whose
// address is split over fields 0 and 1. Four records cannot be found, and the counts expected
// below follow from that.
class GcBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestScratch::WriteBytes(scratch_.Path("OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
    ASSERT_EQ(dictionary_.Open(scratch_.Wide("OrvGC.orgc")), 1);
    table_.AddFieldNamed(0, u"市区町村", 0, 0);
    table_.AddFieldNamed(0, u"番地", 0, 0);
    table_.AppendRecords(20, -99);
    for (int r = 1; r <= 20; ++r) {
      const bool found = r % 5 != 0;  // records 5, 10, 15 and 20 name no known place
      table_.SetCellParsed(0, r, found ? u"千代田区霞が関" : u"港区芝公園", 0);
      // Odd records go down to the house number and even ones stop at the lot, which gives the two
      // matching levels read from records 1 and 2.
      table_.SetCellParsed(1, r, r % 2 ? u"３丁目１２－３" : u"１丁目１２", 0);
    }
  }
  // The cells begin with the ward, so the prefecture has to come from the prefix.
  GcBatchOptions Options() const {
    GcBatchOptions options;
    options.prefix = u"東京都";
    options.fields = {0, 1};
    return options;
  }
  TestScratch scratch_;
  OrvGcDictionary dictionary_;
  OrvDb table_;
};

TEST_F(GcBatchTest, EveryRecordIsGeocodedAndTheMissingOnesSelected) {
  std::vector<int> reports;
  // Returning false lets the batch go on. The reports come at the start of each run of eight, so
  // the third, at 17, opens a last run of only four records.
  const GcBatchResult result = GcGeocodeTable(table_, dictionary_, Options(), [&](int done, int total) {
    reports.push_back(done);
    EXPECT_EQ(total, 20);
    return false;
  });
  EXPECT_EQ(reports, (std::vector<int>{1, 9, 17}));
  EXPECT_EQ(result.processed, 20);
  EXPECT_EQ(result.failed, 4);
  const int lat = table_.FindField(u"@緯度"), lon = table_.FindField(u"@経度"), level = table_.FindField(u"@マッチングレベル");
  // The address fields are 0 and 1, so the new ones follow them. ASSERT ends the test on a wrong
  // index before GetField's result is dereferenced.
  ASSERT_EQ(lat, 2);
  ASSERT_EQ(lon, 3);
  ASSERT_EQ(level, 4);
  EXPECT_EQ(table_.GetField(lat)->BackColorSet, 1);
  EXPECT_EQ(table_.GetField(lat)->BackColor, 0xE6FFE6u);
  EXPECT_EQ(table_.GetField(level)->BackColor, 0xE6E6FFu);
  EXPECT_EQ(table_.CellText(lat, 1), u"35.7");
  EXPECT_EQ(table_.CellText(lon, 1), u"139.7");
  EXPECT_EQ(table_.CellText(level, 1), u"号まで");
  EXPECT_EQ(table_.CellText(lon, 2), u"139.12");
  EXPECT_EQ(table_.CellText(level, 2), u"番地まで");
  // A record that is not found is still written: latitude 0 and an empty level.
  EXPECT_EQ(table_.CellText(lat, 5), u"0");
  EXPECT_EQ(table_.CellText(level, 5), u"");
  std::vector<int32_t> selected;
  table_.GetSelectionVector(&selected);
  EXPECT_EQ(selected, (std::vector<int32_t>{5, 10, 15, 20}));
  EXPECT_EQ(GcBatchSummary(result), u"20 レコード中 4件のデータで住所変換できませんでした");
  // A second run finds the fields it made.
  GcGeocodeTable(table_, dictionary_, Options(), nullptr);
  EXPECT_EQ(table_.GetFieldCount(), 5);
}

TEST_F(GcBatchTest, ACancelStopsAtTheNextReport) {
  bool cancelled = false;
  // The report with done 1 returns false, so records 1 to 8 run. The next has done 9 and returns
  // true before record 9 is touched. Of the eight, only record 5 names no known place.
  const GcBatchResult result = GcGeocodeTable(table_, dictionary_, Options(), [&](int done, int) {
    if (done > 3) cancelled = true;  // the user cancelled during record 3
    return cancelled;
  });
  EXPECT_EQ(result.processed, 8);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(table_.CellText(table_.FindField(u"@マッチングレベル"), 9), u"");
  EXPECT_EQ(table_.CellText(table_.FindField(u"@経度"), 9), u"");
}

TEST_F(GcBatchTest, KeptRecordsAreNeitherProcessedNorFailed) {
  // The fields are made before the run so that the test can put coordinates in them; the batch
  // then finds them by name.
  const int lat = GcEnsureField(table_, u"@緯度", 0, kGcCoordinateColour);
  const int lon = GcEnsureField(table_, u"@経度", 0, kGcCoordinateColour);
  table_.SetCellParsed(lon, 5, u"139.7", 0);
  table_.SetCellParsed(lat, 5, u"35.6", 0);
  // A longitude of 0 is outside Japan, so the latitude alone does not keep record 6.
  table_.SetCellParsed(lon, 6, u"0", 0);
  table_.SetCellParsed(lat, 6, u"35.6", 0);
  GcBatchOptions options = Options();
  options.keepExisting = true;
  const GcBatchResult result = GcGeocodeTable(table_, dictionary_, options, nullptr);
  // Record 5 is kept, which leaves 20 - 1 = 19. It is also one of the four without a known place,
  // so only 10, 15 and 20 fail.
  EXPECT_EQ(result.processed, 19);
  EXPECT_EQ(result.failed, 3);
  EXPECT_EQ(table_.CellText(lon, 5), u"139.7");  // kept
  EXPECT_EQ(table_.CellText(lon, 6), u"139.12");  // geocoded
}

TEST(GcBatch, SummaryWhenAllWereFound) {
  EXPECT_EQ(GcBatchSummary({12, 0}), u"12 レコードの住所変換を行いました");
}

}  // namespace
