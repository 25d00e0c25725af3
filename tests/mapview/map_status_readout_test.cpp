// The status-bar read-outs of the view: the texts and colours of the modes,
// the scale's rounding, checks of the coordinate conversions against PROJ's
// cs2cs, and the panes a refresh writes (staff, survey layer, second pane).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../crs/cs2cs_runner.h"
#include "layers/orv_layer_records.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/tin/orv_tin.h"
#include "map_view_test_host.h"
#include "staff_fixture.h"

namespace {

// Each non-ASCII unit becomes one '?', so positions found in the narrowed text are the same as in
// the original and the numbers around it still parse.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Degrees of a "D:MM:SS.ss" text after its hemisphere letter.
double DmsDegrees(const std::string& text) {
  // Zeros stand in for the parts that sscanf does not reach, so a text without minutes or seconds
  // still gives a defined value.
  int d = 0, m = 0;
  double s = 0;
  std::sscanf(text.c_str() + 1, "%d:%d:%lf", &d, &m, &s);
  const double value = d + m / 60.0 + s / 3600.0;
  // The sign goes on after the parts are summed, so minutes and seconds count away from zero as
  // well: "N35:30:36.0" gives 35 + 0.5 + 0.01 = 35.51, and "W10:30:00.0" gives -10.5.
  return text[0] == 'W' || text[0] == 'S' ? -value : value;
}

// The two numbers of a grouped "a b" or "X=a Y=b" text after `skip` characters.
std::pair<double, double> Numbers(std::string text, size_t skip) {
  std::string clean;
  // Commas are dropped, not blanked, so that "2,000.25" stays one number. Capitals and '=' turn
  // into spaces, so "X=2,000.25 Y=1,000.50 (m)" becomes "  2000.25   1000.50 (m)".
  for (size_t i = skip; i < text.size(); ++i)
    if (text[i] != ',') clean.push_back(text[i] == '=' || (text[i] >= 'A' && text[i] <= 'Z') ? ' ' : text[i]);
  double a = 0, b = 0;
  // Reading ends after the second number, so the unit in brackets needs no cleaning. A text that
  // does not parse leaves 0, 0.
  std::sscanf(clean.c_str(), "%lf %lf", &a, &b);
  return {a, b};
}

TEST(MapReadout, ThePlaneLayersReadOutShowsTheNorthingFirst) {
  AttachedView v;
  // The point holds the easting in x (1000.5) and the northing in y (2000.25). The read-out swaps
  // them, because the plane system's X axis points north.
  const MapReadout r = v.view.FormatReadout(_FPOINT(1000.5, 2000.25), v.project, 0, 2, nullptr);
  EXPECT_EQ(u"X=2,000.25 Y=1,000.50 (m)", r.text);
  EXPECT_EQ(kPaneBlack, r.color);
  // The same point in paper millimetres of a paper layer.
  v.view.GetCurrentLayer()->Block().Type = kCoordPaper;
  // Paper coordinates are not swapped: x comes first. 2000.25 is exact in binary and so a true tie
  // at one decimal; the expected 2,000.3 needs ties rounded away from zero, not to the even digit.
  EXPECT_EQ(u"1,000.5 2,000.3 (mm)", v.view.FormatReadout(_FPOINT(1000.5, 2000.25), v.project, 0, 1, nullptr).text);
}

TEST(MapReadout, TheScaleIsRoundedToItsFirstTwoDigits) {
  struct Case {
    double scale;
    const char16_t* text;
  };
  // From 99.5 up two digits are kept, so 12345.6 gives 12,000 and 99.5 already reads 100. Below
  // that three digits are shown: 99.4, 10.0, 7.50. A scale under 1 is turned round, 0.5 becoming
  // 2.00 / 1 padded to five characters. Zero and negative scales have no ratio and give asterisks.
  const Case cases[] = {{12345.6, u"1 / 12,000"}, {24999.6, u"1 / 25,000"}, {1234567, u"1 / 1,200,000"},
                        {99.5, u"1 / 100"},        {99.4, u"1 / 99.4"},      {10, u"1 / 10.0"},
                        {7.5, u"1 / 7.50"},        {1, u"1 / 1.00"},         {0.5, u" 2.00 / 1"},
                        {0.01, u"100.00 / 1"},     {0, u"******"},           {-3, u"******"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, MapCtrlView::FormatScaleText(c.scale)) << c.scale;
}

TEST(MapReadout, ModesWithTheirColours) {
  AttachedView v;
  // A denominator of 1000 makes metres of ground and millimetres of paper the same number, so the
  // paper row can be compared directly with the metre rows.
  v.view.SetScaleDenominator(1000, 0, 0);
  const _FPOINT centre(v.view.viewArea.cx, v.view.viewArea.cy);
  struct Case {
    int mode;
    const char16_t* text;
    uint32_t color;
  };
  // One point serves all rows. Its easting is -5,900 and its northing -35,400, so the paper row
  // names the easting first and the plane rows the northing first. The pixel row ends in .50
  // because the centre falls between two pixels.
  const Case cases[] = {
      {5, u"399.50 299.50 (pixel)", kPaneBlue},
      {1, u"-5,900.00 -35,400.00 (mm)", kPaneNavy},  // metres x 1000 / 1000
      {7, u" ***** ", kPaneDarkRed},
      {12, u"1 / 1,000", kPaneBlack},
      {2, u"[09] X=-35,400.00 Y=-5,900.00 (m)", kPaneBlack},
      {8, u"(W) -35,400.00 -5,900.00 (m)", kPaneBlack},  // a JGD layer: already the world datum
      {6, u"", kPaneBlack},                                // grid off
      {50, u"", kPaneBlack},
  };
  for (const Case& c : cases) {
    const MapReadout r = v.view.FormatReadout(centre, v.project, c.mode, 2, nullptr);
    EXPECT_EQ(c.text, r.text) << c.mode;
    EXPECT_EQ(c.color, r.color) << c.mode;
  }
}

TEST(MapReadout, TheGridIntervalByItsUnitKind) {
  AttachedView v;
  MapDisplaySwitches& grid = v.view.DisplaySwitches();
  // Mode 6 gives an empty text while the grid is off, so the switch has to be set before any
  // interval shows.
  grid.GridOn = 1;
  grid.GridIntervalX = 100;
  grid.GridIntervalY = 250;
  struct Case {
    int kind;
    const char16_t* text;
  };
  // Kind 1 prints the Y interval twice and ignores the 100 of X; the other kinds print each
  // interval in its own place. Kinds 1, 3 and 4 pad the numbers to seven characters, kind 0 pads
  // nothing and names no unit.
  const Case cases[] = {{1, u"  250.0   250.0 (m)"}, {3, u"  100.0   250.0 (m)"}, {4, u" 100.00  250.00 (mm)"},
                        {0, u"100.00 250.00"}};
  for (const Case& c : cases) {
    grid.GridUnitKind = c.kind;
    // The decimals argument is 0, yet one or two decimals are expected: here the unit kind decides
    // them, not the caller.
    EXPECT_EQ(c.text, v.view.FormatReadout(_FPOINT(), v.project, 6, 0, nullptr).text) << c.kind;
  }
}

TEST(MapReadout, SelectionCountsOfTheCurrentLayer) {
  AttachedView v;
  OrvLayer* roads = v.view.GetCurrentLayer();
  // Arcs 1 and 3 are flagged and no polygon is. The counts go by record kind, hence 2 arcs and 0
  // polygons from the same layer.
  roads->SetRecordFlags(kOrvKindArc, 1, 0, kOrvFlagSelected);
  roads->SetRecordFlags(kOrvKindArc, 3, 0, kOrvFlagSelected);
  EXPECT_EQ(u"選択アーク 2", v.view.FormatReadout(_FPOINT(), v.project, 14, 2, nullptr).text);
  EXPECT_EQ(u"選択ポリゴン 0", v.view.FormatReadout(_FPOINT(), v.project, 16, 2, nullptr).text);
  const std::u16string all = v.view.FormatReadout(_FPOINT(), v.project, 13, 2, nullptr).text;
  EXPECT_EQ(0u, all.find(u"選択要素 "));
}

// Three cursor positions of the road view: centre, a corner, elsewhere.
const POINT kCursorPoints[] = {{400, 300}, {10, 590}, {777, 33}};

TEST(MapReadout, LongitudeAndLatitudeAgreeWithCs2cs) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  AttachedView v;
  std::vector<CoordPair> plane;
  std::vector<std::u16string> texts;
  for (const POINT& c : kCursorPoints) {
    _FPOINT data;
    ASSERT_EQ(1, v.view.ClientToData(c.x, c.y, &data));
    // EPSG:6677 has its northing axis first, so y is handed to cs2cs before x.
    plane.push_back({data.y, data.x});
    texts.push_back(v.view.FormatReadout(data, v.project, 4, 3, nullptr).text);
  }
  const std::vector<CoordPair> lonlat = RunCs2cs("EPSG:6677", "EPSG:6668", plane);
  // The loop below indexes both lists by the same i, so a cs2cs run that returned fewer points
  // must stop the test here.
  ASSERT_EQ(plane.size(), lonlat.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string text = Narrow(texts[i]);
    const size_t space = text.find(' ');
    // Without a space, space + 1 would wrap round to 0 and the second half would silently parse
    // the first one again.
    ASSERT_NE(std::string::npos, space) << text;
    // EPSG:6668 puts the latitude first, so the longitude, which the read-out names first, is
    // compared with .second. The tolerance is 0.002 seconds of arc, about 6 cm on the ground along
    // a meridian.
    EXPECT_NEAR(lonlat[i].second, DmsDegrees(text.substr(0, space)), 0.002 / 3600) << text;
    EXPECT_NEAR(lonlat[i].first, DmsDegrees(text.substr(space + 1)), 0.002 / 3600) << text;
  }
}

TEST(MapReadout, PlaneZoneAndUtmReadOutsAgreeWithCs2cs) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  AttachedView v;
  std::vector<CoordPair> plane;
  std::vector<std::string> zoneX, utm;
  for (const POINT& c : kCursorPoints) {
    _FPOINT data;
    ASSERT_EQ(1, v.view.ClientToData(c.x, c.y, &data));
    plane.push_back({data.y, data.x});
    // The word is passed by address, and a zone already in it is used and left as it is. With a
    // null pointer the layer's own zone appears instead, as the "[09]" of the mode table shows.
    int zoneWord = 10;  // asked for zone X
    zoneX.push_back(Narrow(v.view.FormatReadout(data, v.project, 2, 3, &zoneWord).text));
    EXPECT_EQ(10, zoneWord);
    utm.push_back(Narrow(v.view.FormatReadout(data, v.project, 3, 3, nullptr).text));
  }
  const std::vector<CoordPair> inZoneX = RunCs2cs("EPSG:6677", "EPSG:6678", plane);
  // JGD2011 / UTM zone 54N, easting first.
  const std::vector<CoordPair> inUtm = RunCs2cs("EPSG:6677", "EPSG:6691", plane);
  ASSERT_EQ(plane.size(), inZoneX.size());
  ASSERT_EQ(plane.size(), inUtm.size());
  for (size_t i = 0; i < plane.size(); ++i) {
    ASSERT_EQ(0u, zoneX[i].find("[10] X=")) << zoneX[i];
    // Skipping the five characters of "[10] " is necessary: sscanf would stop at the bracket and
    // leave both numbers 0.
    const auto xy = Numbers(zoneX[i], 5);
    EXPECT_NEAR(inZoneX[i].first, xy.first, 0.01) << zoneX[i];
    EXPECT_NEAR(inZoneX[i].second, xy.second, 0.01) << zoneX[i];
    // The S is the MGRS latitude band from 32 to 40 degrees north, not a mark for the southern
    // hemisphere.
    ASSERT_EQ(0u, utm[i].find("54S ")) << utm[i];
    // The skip keeps the zone number 54 from being read as the easting.
    const auto en = Numbers(utm[i], 4);
    EXPECT_NEAR(inUtm[i].first, en.first, 0.01) << utm[i];
    EXPECT_NEAR(inUtm[i].second, en.second, 0.01) << utm[i];
  }
  // Grids of the UTM kinds show the plane read-out as UTM.
  v.view.DisplaySwitches().GridType = 12;
  _FPOINT data;
  v.view.ClientToData(400, 300, &data);
  EXPECT_EQ(0u, Narrow(v.view.FormatReadout(data, v.project, 2, 3, nullptr).text).find("54S "));
}

// The UTM read-out names the MGRS latitude band of the point: none from
// 84 N (cs2cs puts X 5,450 km of zone IX at 84.93 N, 5,300 km at 83.59 N).
TEST(MapReadout, TheUtmReadOutHasNoBandFrom84North) {
  AttachedView v;
  // Easting 0 lies on the central meridian of zone IX, inside UTM zone 54. Without a band a space
  // takes the letter's place, so the head is four characters long in both cases.
  struct Case {
    double north;
    const char* head;
  } cases[] = {{5300000, "54X "}, {5450000, "54  "}};
  for (const Case& c : cases) {
    const std::string text = Narrow(v.view.FormatReadout(_FPOINT(0, c.north), v.project, 3, 0, nullptr).text);
    EXPECT_EQ(0u, text.find(c.head)) << text;
  }
}

TEST(MapStatusPanes, ARefreshWritesTheCoordinateTheScaleTheStaffAndTheSurveyLayer) {
  AttachedView v;
  // The recorder is never handed to the view, so it has to exist before the refresh whose writes
  // it is to catch.
  RecordingPanes panes;
  panes.staffId = 9;
  panes.surveyLayer = u"調査";
  AddStaffTable(*v.project);
  const _FPOINT at(1000.5, 2000.25);
  v.view.UpdateStatusPanes(&at);
  EXPECT_EQ(u"X=2,000.25 Y=1,000.50 (m)", panes.texts[3]);
  // Only the start is compared, because the number depends on the scale the view opened with.
  EXPECT_EQ(0u, panes.texts[4].find(u"1 / "));
  EXPECT_EQ(u"佐藤", panes.texts[1]);
  EXPECT_EQ(kPaneNavy, panes.colors[1]);
  EXPECT_EQ(u"調査", panes.texts[2]);
  EXPECT_EQ(kPaneGreen, panes.colors[2]);

  panes.staffId = 3;  // no such record
  // A null point still refreshes the staff pane; it needs the staff number but no position.
  v.view.UpdateStatusPanes(nullptr);
  EXPECT_EQ(u"クリックして調査員設定", panes.texts[1]);
  EXPECT_EQ(kPaneDarkRed, panes.colors[1]);
}

TEST(MapStatusPanes, WithoutAStaffTableThePromptShows) {
  AttachedView v;
  RecordingPanes panes;
  panes.staffId = 7;
  // Clearing goes through the staff pane too. Number 7 cannot be looked up without a table, so the
  // prompt appears just as for an unknown number.
  v.view.ClearReadout();
  EXPECT_EQ(u"クリックして調査員設定", panes.texts[1]);
  EXPECT_EQ(0, panes.writes[3]);  // no point, no coordinate
}

TEST(MapStatusPanes, TheHeightPaneNeedsAPointAndShowsStarsWithoutHeights) {
  AttachedView v;
  RecordingPanes panes;
  v.view.SysEnv().StatusBar3 = 1;
  const _FPOINT at(kRoadCx, kRoadCy);
  v.view.UpdateStatusPanes(&at);
  EXPECT_EQ(u" ***** ", panes.texts[4]);
  EXPECT_EQ(kPaneDarkRed, panes.colors[4]);
  // The count is compared, not the text: a second write of the same stars would leave the text
  // unchanged and go unnoticed.
  const int writes = panes.writes[4];
  v.view.Redraw(kRedrawLater);
  v.view.UpdateStatusPanes(nullptr);
  EXPECT_EQ(writes, panes.writes[4]);
}

// A TIN of two triangles over the square of side 200 around the centre,
// rising 0.1 m per metre eastwards from 10 m.
OrvTin* TinAround(double cx, double cy) {
  auto* tin = new OrvTin();
  const double xs[4] = {cx - 100, cx + 100, cx + 100, cx - 100};
  const double ys[4] = {cy - 100, cy - 100, cy + 100, cy + 100};
  // The height depends on x alone: 10 m on the west side, 20 m at the centre, 30 m on the east
  // side.
  for (int i = 0; i < 4; ++i) tin->AppendPoint(xs[i], ys[i], 10 + 0.1 * (xs[i] - (cx - 100)));
  // Triangles name their points from 1 in the order of appending: 1 south-west, 2 south-east, 3
  // north-east, 4 north-west. The two share the diagonal from 1 to 3, on which the centre lies.
  tin->AppendTriangle(1, 2, 3);
  tin->AppendTriangle(1, 3, 4);
  tin->OrientTriangles();
  return tin;
}

TEST(MapStatusPanes, TheHeightPaneShowsTheFirstTinsHeightFromTheProjectsSetting) {
  AttachedView v;
  RecordingPanes panes;
  v.project->AddTin(TinAround(kRoadCx, kRoadCy));
  v.project->AddTin(TinAround(kRoadCx + 1000, kRoadCy));  // not asked
  // The setting comes with the project.
  v.project->SysEnv().StatusBar3 = 1;
  v.project->SysEnv().StatusBar3_Decimal = 2;
  // The view takes over the settings here, so they must be in the project before this call, even
  // though the project itself is the same one.
  v.view.SetProject(v.project);
  EXPECT_EQ(1, v.view.SysEnv().StatusBar3);
  struct Case {
    double dx, dy;
    const char16_t* text;
    int color;
  };
  // At 55.5 m east the height is 10 + 0.1 x 155.5 = 25.55, whatever dy is. At 150 m the point has
  // left the first TIN, which ends at 100.
  const Case cases[] = {
      {0, 0, u"H: 20.00 (m)", kPaneBlack},         // on the shared edge
      {-100, -100, u"H: 10.00 (m)", kPaneBlack},   // a corner
      {55.5, 20, u"H: 25.55 (m)", kPaneBlack},     // inside
      {150, 0, u" ***** ", kPaneDarkRed},          // outside the first TIN
  };
  for (const Case& c : cases) {
    const _FPOINT at(kRoadCx + c.dx, kRoadCy + c.dy);
    v.view.UpdateStatusPanes(&at);
    EXPECT_EQ(c.text, panes.texts[4]) << c.dx << " " << c.dy;
    EXPECT_EQ(c.color, panes.colors[4]) << c.dx << " " << c.dy;
  }
}

// Outside the TIN the project's elevation meshes give the height: a mesh of
// 12 m east of it, in the layer's own plane zone.
TEST(MapStatusPanes, OutsideTheTinTheElevationMeshesGiveTheHeight) {
  AttachedView v;
  RecordingPanes panes;
  v.project->AddTin(TinAround(kRoadCx, kRoadCy));
  auto* meshes = new OrvHMeshMgr;
  // The block is set before Recompute so that the meshes are read in the same plane zone as the
  // layer's points.
  meshes->SetBlock(v.view.GetCurrentLayer()->GetBlock());
  meshes->Recompute();
  auto* mesh = new OrvHMesh;
  ASSERT_EQ(mesh->Allocate(4, 4, 12), 1);
  // The mesh starts 20 m east of the TIN's edge, so no point has both. Four cells over 200 m make
  // the 50 m a cell set below.
  mesh->SetExtent(QyDRect(kRoadCx + 120, kRoadCy - 100, kRoadCx + 320, kRoadCy + 100), kHMeshPlane);
  mesh->SetUpp(50);
  mesh->SetDatum(v.view.GetCurrentLayer()->GetBlock().JGD);
  meshes->AddMesh(mesh);
  v.project->AddHMeshMgr(meshes);
  v.project->SysEnv().StatusBar3 = 1;
  v.project->SysEnv().StatusBar3_Decimal = 2;
  v.view.SetProject(v.project);
  // 55.5 lies in the TIN, 150 only in the mesh (120 to 320), 400 in neither.
  const struct {
    double dx;
    const char16_t* text;
  } cases[] = {{55.5, u"H: 25.55 (m)"}, {150, u"H: 12.00 (m)"}, {400, u" ***** "}};
  for (const auto& c : cases) {
    const _FPOINT at(kRoadCx + c.dx, kRoadCy);
    v.view.UpdateStatusPanes(&at);
    EXPECT_EQ(c.text, panes.texts[4]) << c.dx;
  }
}

TEST(MapStatusPanes, TheSecondPaneByItsSettingAndTheSecondaryViewLeavesStaffAndLayer) {
  struct Case {
    int setting;
    bool writes;
    const char16_t* start;
  };
  // The setting is not a mode number of FormatReadout: 0 gives the scale, which is mode 12 there,
  // and 4 the arc count of mode 14. Settings 8 and -1 leave the pane untouched.
  const Case cases[] = {{0, true, u"1 / "}, {2, true, u""}, {4, true, u"選択アーク 0"}, {999, true, u""}, {8, false, u""},
                        {-1, false, u""}};
  for (const Case& c : cases) {
    // A new view and recorder for each case start the write counts at 0.
    AttachedView v;
    RecordingPanes panes;
    v.view.SysEnv().StatusBar3 = c.setting;
    v.view.isSlave = 1;
    v.view.UpdateStatusPanes(nullptr);
    EXPECT_EQ(c.writes ? 1 : 0, panes.writes[4]) << c.setting;
    // An empty start is found at 0 in every text, so for those rows the write count is the real
    // check.
    EXPECT_EQ(0u, panes.texts[4].find(c.start)) << c.setting;
    EXPECT_EQ(0, panes.writes[1]);
    EXPECT_EQ(0, panes.writes[2]);
  }
}

TEST(MapStatusPanes, TheCoordinatePaneKeepsItsZoneWord) {
  AttachedView v;
  RecordingPanes panes;
  v.view.SysEnv().StatusBar2 = 2;
  // A word of 0 names no zone. The refresh fills in the layer's zone 9 and the view keeps it for
  // the next one.
  v.view.SysEnv().zoneWordPane3 = 0;
  const _FPOINT at(kRoadCx, kRoadCy);
  v.view.UpdateStatusPanes(&at);
  EXPECT_EQ(9, v.view.SysEnv().zoneWordPane3);
  EXPECT_EQ(0u, panes.texts[3].find(u"[09] X="));
}

}  // namespace
