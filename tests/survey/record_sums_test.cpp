// The smaller record commands run from command strings: the survey status
// counts, the sum over the search hits, the record list switch, printing and
// closing, and points made from photos tagged with exiftool, whose
// positions are checked against PROJ's cs2cs.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../support/run_command.h"
#include "crs/coord_info.h"
#include "foundation/qy_number_format.h"
#include "mapview/map_command_codes.h"
#include "media/jpeg_info.h"
#include "support/record_edit_fixture.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folders.h"

using namespace record_edit_fixture;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kEditButton = 306;

// GoogleTest builds a new fixture object for each test, so points, settings and recorded calls do
// not carry over from one test to the next.
struct RecordCommandsTest : ::testing::Test {
  EditRig edit;
  int Run(const std::u16string& command) { return edit.Pane().RunCommandString(kEditButton, command); }
};

// Plane easting and northing of JGD2011 zone IX by cs2cs.
void Cs2csZone9(double lon, double lat, double* easting, double* northing) {
  std::ostringstream command;
  // The stream's default of six significant digits would cut a longitude such as 139.12345 to
  // 139.123.
  command.precision(12);
  command << "echo " << lon << ' ' << lat << " | cs2cs -f %.4f +proj=longlat +ellps=GRS80 +to EPSG:6677";
  std::istringstream out(RunCommand(command.str()));
  // EPSG:6677 puts northing before easting and cs2cs prints in that order, while the longlat side
  // takes longitude first. Swapping the two reads would exchange the coordinates.
  out >> *northing >> *easting;
}

// Small JPEGs in the scratch folder, each tagged as given (none: untagged)
// by one run of exiftool.
std::vector<std::string> TaggedPhotos(const TestScratch& scratch,
                                      const std::vector<std::pair<std::string, std::string>>& namesAndTags) {
  std::vector<std::string> paths;
  std::string command = "exiftool -q -overwrite_original";
  bool first = true;
  for (const auto& [name, tags] : namesAndTags) {
    paths.push_back(scratch.Path(name));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    picture.save(QString::fromStdString(paths.back()), "JPG");
    // An untagged picture is still written and returned; it just gets no part in the exiftool
    // command.
    if (tags.empty()) continue;
    // -execute separates the commands of one exiftool run, so it goes before each tagged photo but
    // the first. The flag tracks that instead of the loop index because the first photo may be
    // untagged.
    command += (first ? " " : " -execute ") + tags + " '" + paths.back() + "'";
    first = false;
  }
  RunCommand(command);
  return paths;
}

}  // namespace

TEST_F(RecordCommandsTest, SumEndFlgCountsOtherStatusesAsNotSurveyed) {
  // The records get statuses 0, 1, 2, 3 and 1. With the fifth deleted, 0 and the unlisted 3 make
  // the 2 not surveyed, and 1 and 2 leave one in each of the other lines.
  for (int status : {0, 1, 2, 3, 1}) edit.table->SetCellInt(kEndFlg, edit.AddPoint(status + 1), status);
  edit.layer->DeletePoint(5);  // a deleted point does not count
  edit.Bind();
  edit.rig.shell.editable = false;  // not an editing command
  ASSERT_EQ(Run(u"SumEndFlg"), command_result::kDone);
  EXPECT_EQ(edit.rig.shell.messages.back(),
            u"未調査     2 件\r\n調査済み     1 件\r\n調査済み（不完全）     1 件\r\n");
  pane_fixture::PaneRig bare;
  EXPECT_EQ(bare.Make().RunCommandString(kEditButton, u"SumEndFlg"), command_result::kEmptyOrOutOfRange);
}

TEST_F(RecordCommandsTest, CalcSumListsTheSearchHitsAndTheirTotal) {
  const int a = edit.AddPoint(11), b = edit.AddPoint(12);
  edit.AddPoint(13);
  edit.table->AddFieldNamed(kOrvFieldReal, u"Area", 0, 0);
  const int area = edit.table->FindField(u"Area");
  edit.table->SetCellDouble(area, a, 1.005);
  edit.table->SetCellDouble(area, b, 2);
  // Record 3 is never marked as a hit, so its 100 would show up in the total if the command summed
  // the whole table.
  edit.table->SetCellDouble(area, 3, 100);
  edit.Bind();
  EXPECT_EQ(Run(u"CalcSum Area"), command_result::kNotAvailableNow);  // no search hits yet
  edit.layer->SetRecordFlags(kOrvKindPoint, a, 0, kSearchMark);
  edit.layer->SetRecordFlags(kOrvKindPoint, b, 0, kSearchMark);
  // The missing and the unknown field name fail without opening a dialog. The lower-case area
  // finds the field Area, so the name is matched without regard to case.
  struct Case {
    const char16_t* command;
    int expected;
  } cases[] = {{u"CalcSum", command_result::kEmptyOrOutOfRange},
               {u"CalcSum Nothing", command_result::kEmptyOrOutOfRange},
               {u"CalcSum area", command_result::kDone}};
  for (const Case& c : cases) EXPECT_EQ(Run(c.command), c.expected);
  ASSERT_EQ(edit.rig.shell.textDialogs.size(), 1u);
  // One line per hit with UID and value, then the total 1.005 + 2 = 3.005. The expected text uses
  // the same formatter, so the rounding of 1.005 is not fixed here.
  EXPECT_EQ(edit.rig.shell.textDialogs[0], u"11\t" + QyFormatDouble(1.005, 2) + u"\r\n12\t2\r\n合計\t" +
                                               QyFormatDouble(3.005, 2) + u"\r\n");
}

TEST_F(RecordCommandsTest, HideUidListPrintAndClose) {
  edit.Bind();
  // The order of the cases matters: without a number the command flips the state left by the case
  // before, so 0 turns to 1 and then back to 0.
  struct Case {
    const char16_t* command;
    int hidden;
  } cases[] = {{u"HideUIDList 1", 1}, {u"HideUIDList 0", 0}, {u"HideUIDList", 1}, {u"HideUIDList", 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.command), command_result::kDone);
    EXPECT_EQ(edit.Pane().GetHideRecordList(), c.hidden);
    EXPECT_EQ(edit.rig.shell.ints[u"App/HideUIDList"], c.hidden);
  }
  // At least one layout for each of the four switches; the bound is a minimum, so layouts from
  // elsewhere do not matter.
  EXPECT_EQ(edit.rig.host.layouts >= 4, true);
  ASSERT_EQ(Run(u"Print"), command_result::kDone);
  edit.rig.shell.shiftDown = true;
  ASSERT_EQ(Run(u"Print"), command_result::kDone);
  EXPECT_EQ(edit.rig.shell.printedAreas, (std::vector<int>{3, 2}));
  ASSERT_EQ(Run(u"Close"), command_result::kDone);
  EXPECT_EQ(edit.rig.shell.closeRequests, 1);
  EXPECT_TRUE(edit.rig.shell.mapCommands.empty());
}

TEST_F(RecordCommandsTest, JpegPntMakesPointsFromTaggedPhotosInPlaneZoneNine) {
  CoordBlock& block = edit.layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  edit.layer->Recompute();
  // New UIDs count up from this base: 501 for the first point made, 502 for the second.
  edit.table->SetParam(u"UIDBase", u"500");
  edit.AddPoint(20);
  const std::vector<std::string> photos = TaggedPhotos(
      edit.rig.scratch, {{"east.jpg",
                          "-GPSLatitude=35.5 -GPSLatitudeRef=N -GPSLongitude=139.5 -GPSLongitudeRef=E "
                          "-GPSImgDirection=90 -GPSImgDirectionRef=T"},
                         {"none.jpg", ""},
                         {"plain.jpg", "-GPSLatitude=36.1 -GPSLatitudeRef=N -GPSLongitude=140.2 -GPSLongitudeRef=E"}});
  for (const std::string& photo : photos) edit.rig.shell.chosenFiles.push_back(plat::FromUtf8(photo));
  // The fake reader passes real files to the JPEG reader, so the tags written by exiftool are
  // parsed for real. It returns false for the untagged photo, which must then make no point.
  edit.rig.shell.photoReader = [](const std::u16string& path, PhotoGps* gps) {
    JpegExifRecord record;
    if (JpegReadGps(path, &record, 0) != 1) return false;
    *gps = {record.latitude, record.longitude, record.altitude,
            (record.exifFlags & jpeg_exif_flag::kImageDirection) != 0, record.imageDirection};
    return true;
  };
  edit.Bind();
  ASSERT_EQ(Run(u"JpegPnt"), command_result::kDone);
  EXPECT_EQ(edit.rig.shell.fileDialogs[0].second, u"JPEGファイル（位置情報つき）|*.jpg||");
  EXPECT_EQ(edit.rig.shell.texts[u"JpegPnt/JpegPath"], edit.rig.shell.chosenFiles[0]);
  // The start flags negated, one step for each of the three files, the untagged one included, and
  // 0 for the end.
  EXPECT_EQ(edit.rig.shell.progress, (std::vector<int>{-17, 0, 1, 2, 0}));

  ASSERT_EQ(edit.layer->GetCount(kOrvKindPoint, 1), 3);
  struct Expected {
    int record;
    int64_t uid;
    double lon, lat;
  } expected[] = {{2, 501, 139.5, 35.5}, {3, 502, 140.2, 36.1}};
  // Record 1 is the point added by hand, so the photo points are records 2 and 3.
  for (const Expected& e : expected) {
    EXPECT_EQ(edit.table->GetCellInt64(kNo, e.record, 1), e.uid);
    double easting = 0, northing = 0;
    Cs2csZone9(e.lon, e.lat, &easting, &northing);
    const OrvPointRecord* point = edit.layer->GetPoint(e.record, 1);
    EXPECT_NEAR(point->P[0], easting, 0.01) << e.uid;
    EXPECT_NEAR(point->P[1], northing, 0.01) << e.uid;
    const std::u16string folder = GetRecordFolderPath(edit.layer, edit.Pane().GetRecordUid(e.record), e.record, 0);
    ASSERT_TRUE(fs::is_directory(plat::ToUtf8(folder)));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(plat::ToUtf8(folder))) {
      ++files;
      EXPECT_EQ(entry.path().filename().string().rfind(std::to_string(e.uid) + "-", 0), 0u);
      EXPECT_EQ(entry.path().extension(), ".jpg");
    }
    EXPECT_EQ(files, 1);
  }
  // The first photo looks east: an arc 5 m long to the east, naming the
  // UID and the copied photo.
  ASSERT_EQ(edit.layer->GetCount(kOrvKindArc, 0), 1);
  std::vector<_FPOINT> ends;
  ASSERT_TRUE(edit.layer->GetArcVertices(1, ends));
  ASSERT_EQ(ends.size(), 2u);
  // The direction is laid off on the plane axes: correcting for meridian convergence at 139.5
  // degrees would move the end about 0.017 m north or south, far beyond 1e-9.
  EXPECT_NEAR(ends[1].x - ends[0].x, 5.0, 1e-9);
  EXPECT_NEAR(ends[1].y - ends[0].y, 0.0, 1e-9);
  EXPECT_EQ(edit.arcs->CellText(0, 1), u"501");
  EXPECT_EQ(fs::path(plat::ToUtf8(edit.arcs->CellText(1, 1))).parent_path().filename(), "501");
  EXPECT_EQ(edit.Pane().GetAttachmentQueue().count(2), 1u);
}

// A photo whose GPS tag names no place (a crafted latitude past the pole,
// or not a number) makes no point; the tagged photo beside it does.
TEST_F(RecordCommandsTest, JpegPntMakesNoPointOfATagThatNamesNoPlace) {
  CoordBlock& block = edit.layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  edit.layer->Recompute();
  edit.table->SetParam(u"UIDBase", u"500");
  edit.AddPoint(20);
  const std::vector<PhotoGps> tags = {{95.0, 139.5, 0, false, 0}, {std::nan(""), 139.5, 0, false, 0},
                                      {35.5, 139.5, 0, false, 0}};
  for (size_t i = 0; i < tags.size(); ++i)
    edit.rig.shell.chosenFiles.push_back(u"/no/such/photo/p" + plat::FromUtf8(std::to_string(i)));
  // Reading succeeds for each path, even with the bad positions, so the command itself has to
  // reject them. The index is what follows the last p, as in /no/such/photo/p2.
  edit.rig.shell.photoReader = [&tags](const std::u16string& path, PhotoGps* gps) {
    *gps = tags.at(static_cast<size_t>(std::stoi(plat::ToUtf8(path.substr(path.rfind(u'p') + 1)))));
    return true;
  };
  edit.Bind();
  ASSERT_EQ(Run(u"JpegPnt"), command_result::kDone);
  ASSERT_EQ(edit.layer->GetCount(kOrvKindPoint, 1), 2);
  double easting = 0, northing = 0;
  Cs2csZone9(139.5, 35.5, &easting, &northing);
  const OrvPointRecord* point = edit.layer->GetPoint(2, 1);
  EXPECT_NEAR(point->P[0], easting, 0.01);
  EXPECT_NEAR(point->P[1], northing, 0.01);
  // The two rejected photos use up no UID and no record: the third photo gets record 2 and 501.
  EXPECT_EQ(edit.table->GetCellInt64(kNo, 2, 1), 501);
}

TEST_F(RecordCommandsTest, JpegPntCancelledOrWithoutSurveyLayer) {
  edit.Bind();
  EXPECT_EQ(Run(u"JpegPnt"), command_result::kCancelled);  // no file chosen
  edit.rig.shell.chosenFiles = {u"/no/such.jpg", u"/no/other.jpg"};
  edit.rig.shell.photoReader = [](const std::u16string&, PhotoGps* gps) {
    gps->latitude = 35;
    gps->longitude = 139;
    return true;
  };
  // The step for file 1 answers cancel, after file 0 has made its point. The command still reports
  // done, not cancelled.
  edit.rig.shell.cancelAtStep = 1;
  EXPECT_EQ(Run(u"JpegPnt"), command_result::kDone);
  EXPECT_EQ(edit.layer->GetCount(kOrvKindPoint, 1), 1);  // the points made before the cancel stay
  pane_fixture::PaneRig bare;
  EXPECT_EQ(bare.Make().RunCommandString(kEditButton, u"JpegPnt"), command_result::kNotAvailableNow);
}
