// The surveyor's first hour with the shipped program, under a real X server:
// the program starts through its own start-up (the shell of the program, the
// resources, command definitions and system project beside the built
// executable) on a copy of the shipped sample project, and is driven only by
// what a user does: clicks on the record list, arrow keys in it, clicks on
// the buttons of both panes and on the items of their menus. A point is
// chosen, stepped past and back, photographed and registered; its map symbol
// changes; the survey data goes out as KML and Shapefile, read back by
// ogrinfo; the program is closed by its window and started again, and the
// registration and the photo are still there.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, AFirstHourWithTheShippedProgram) {
  std::u16string uid;
  int record = 0;
  int endFlagAfter = -1;
  int pointCount = 0;
  int staffId = 0;
  std::string surveyTitle;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; })) << "no survey layer in the pane";
    OrvLayer* layer = pane.GetSurveyLayer();
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    ASSERT_NE(table, nullptr);
    pointCount = layer->GetCount(kOrvKindPoint, 1);
    surveyTitle = plat::ToUtf8(layer->GetTitle());
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    Shot("1-started");

    // A tap on the third row of the record list makes its point current;
    // the arrow keys step to the next point and back.
    UIDListBoxWidget* list = nullptr;
    for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
      if (widget->Model() == pane.GetRecordList() && widget->isVisible()) list = widget;
    ASSERT_NE(list, nullptr) << "no record list shown";
    ASSERT_GE(list->Model()->GetCount(), 5);
    const int rowHeight = list->Model()->GetRowHeight(0);
    const int endFlg = table->FindField(u"EndFlg");
    ASSERT_GE(endFlg, 0) << "the survey layer has no EndFlg field";
    // The first row in view of a point not yet surveyed, not the last row.
    int row = -1, y = 0;
    for (y = rowHeight / 2; y < list->height() - rowHeight; y += rowHeight) {
      const int at = list->RowAt(y);
      if (at >= 0 && at + 1 < list->Model()->GetCount() &&
          table->GetCellInt(endFlg, list->Model()->GetItemData(at), 0) == 0) {
        row = at;
        break;
      }
    }
    ASSERT_GE(row, 0) << "no open point in view";
    Click(list, QPoint(20, y));
    EXPECT_EQ(pane.GetCurrentRow(), row);
    const int chosen = pane.GetCurrentRecord();
    Key(list, Qt::Key_Down);
    EXPECT_EQ(pane.GetCurrentRow(), row + 1);
    EXPECT_NE(pane.GetCurrentRecord(), chosen);
    Key(list, Qt::Key_Up);
    EXPECT_EQ(pane.GetCurrentRow(), row);
    record = pane.GetCurrentRecord();
    EXPECT_EQ(record, chosen);
    uid = pane.GetCurrentUid();
    ASSERT_FALSE(uid.empty());
    const int endFlagBefore = table->GetCellInt(endFlg, record, 0);

    // The point on the map before the registration.
    const OrvPointRecord* point = layer->GetPoint(record, 0);
    ASSERT_NE(point, nullptr);
    const _FPOINT where(point->P[0], point->P[1]);
    // The pane has centred the map on its current point; the 縮尺 menu
    // brings it to 1:1000, where the point shows its red "not surveyed"
    // symbol.
    QAbstractButton* scale = ButtonNamed(&dialog, QStringLiteral("縮尺"));
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/1000")));
    EXPECT_NEAR(map->View()->GetScaleDenominator(), 1000, 1);
    POINT at{};
    ASSERT_TRUE(map->View()->DataToClient(where, &at));
    const QPoint spot(at.x, at.y);
    ASSERT_TRUE(map->rect().contains(spot)) << "the current point is not in view";
    std::vector<QRgb> before;
    EXPECT_TRUE(WaitFor([&] {
      before = SymbolRim(map->grab().toImage(), spot);
      return HoldsHue(before, kRed);
    })) << "the open point is not drawn red";
    Shot("2-point-chosen");

    // The surveyor says who is surveying: the first member of the staff.
    QAbstractButton* staff = ButtonNamed(&dialog, QStringLiteral("調査員"));
    ASSERT_NE(staff, nullptr);
    OrvDb* staffTable = dialog.GetProject()->FindDb(u"M_Staff");
    ASSERT_NE(staffTable, nullptr);
    ASSERT_GE(staffTable->GetCount(0), 1);
    staffId = staffTable->GetCellInt(0, 1, 1);
    EXPECT_TRUE(ChooseFromMenu(staff, QString::fromStdU16String(staffTable->CellText(1, 1))));
    EXPECT_EQ(GetVelunorApp().GetStaffId(), staffId);

    // A layer hidden and shown again through the layer menu.
    QAbstractButton* layers = ButtonNamed(&dialog, QStringLiteral("レイヤー"));
    ASSERT_NE(layers, nullptr);
    OrvLayer* other = nullptr;
    for (int i = 0; i < dialog.GetProject()->GetLayerCount() && other == nullptr; ++i) {
      OrvLayer* candidate = dialog.GetProject()->GetLayerAt(i);
      const std::u16string title = candidate->GetTitle();
      if (candidate != dialog.GetProject()->GetCurrentLayer() && !title.empty() && title[0] != u'@' &&
          candidate->GetStatus() != 0)
        other = candidate;
    }
    ASSERT_NE(other, nullptr) << "no second layer to hide";
    const QString otherTitle = QString::fromStdU16String(other->GetTitle());
    EXPECT_TRUE(ChooseFromMenu(layers, otherTitle));
    EXPECT_EQ(other->GetStatus(), 0);
    Shot("2a-layer-hidden");
    EXPECT_TRUE(ChooseFromMenu(layers, otherTitle));
    EXPECT_NE(other->GetStatus(), 0);

    // The background picture off and on again through the 背景 menu.
    QAbstractButton* background = ButtonNamed(&dialog, QStringLiteral("背景"));
    ASSERT_NE(background, nullptr);
    OrvDispMode* display = dialog.GetProject()->GetDispMode();
    ASSERT_NE(display, nullptr);
    // The menu ticks the one of its two items that holds.
    const auto ticks = [&] {
      std::map<QString, int> states = MenuStates(background);
      return std::make_pair(states[QStringLiteral("背景画像を表示")], states[QStringLiteral("背景画像を消す")]);
    };
    EXPECT_EQ(ticks(), std::make_pair(1, 0));
    EXPECT_TRUE(ChooseFromMenu(background, QStringLiteral("背景画像を消す")));
    EXPECT_EQ(display->GetSwitches().Get(kDmWai), 0);
    EXPECT_EQ(ticks(), std::make_pair(0, 1));
    EXPECT_TRUE(ChooseFromMenu(background, QStringLiteral("背景画像を表示")));
    EXPECT_EQ(display->GetSwitches().Get(kDmWai), 1);
    EXPECT_EQ(ticks(), std::make_pair(1, 0));

    // A photo arrives in the camera folder; the photo button takes it into
    // the record's folder.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const fs::path shot = camera / "DSC0001.JPG";
    ASSERT_TRUE(picture.save(QString::fromStdString(shot.string()), "JPEG"));
    QAbstractButton* photo = ButtonNamed(&dialog, QStringLiteral("写真"));
    ASSERT_NE(photo, nullptr);
    Click(photo);
    EXPECT_FALSE(fs::exists(shot)) << "the photo stayed in the camera folder";
    std::vector<fs::path> photos = FilesWithExtension(site, ".JPG");
    ASSERT_EQ(photos.size(), 1u) << "the photo did not reach the record folder";
    EXPECT_EQ(photos[0].filename().string().rfind(plat::ToUtf8(uid) + "-", 0), 0u) << photos[0];

    // Registration by the pane's button; missing items are registered
    // anyway (the question is answered yes).
    QAbstractButton* enter = ButtonNamed(&dialog, QStringLiteral("登録"));
    ASSERT_NE(enter, nullptr);
    Click(enter);
    endFlagAfter = table->GetCellInt(endFlg, record, 0);
    EXPECT_NE(endFlagAfter, endFlagBefore);
    EXPECT_TRUE(endFlagAfter == 1 || endFlagAfter == 2) << endFlagAfter;
    EXPECT_EQ(pane.GetCurrentRecord(), record);

    // The map draws the registered point with another symbol.
    const int expectedColour = endFlagAfter == 1 ? kGreen : kBlue;
    EXPECT_FALSE(HoldsHue(before, expectedColour));
    std::vector<QRgb> after;
    const bool changed = WaitFor([&] {
      after = SymbolRim(map->grab().toImage(), spot);
      return HoldsHue(after, expectedColour);
    });
    EXPECT_TRUE(changed) << "the registered point's symbol did not change";
    Shot("3-registered");

    // At 1:2500 a tap on another point of the map brings its record up.
    EXPECT_TRUE(ChooseFromMenu(scale, QStringLiteral("1/2500")));
    POINT centre{};
    ASSERT_TRUE(map->View()->DataToClient(where, &centre));
    const QPoint registeredAt(centre.x, centre.y);
    int tapped = 0;
    QPoint tapAt;
    for (int n = 1; n <= pointCount && tapped == 0; ++n) {
      const OrvPointRecord* other = layer->GetPoint(n, 0);
      POINT pixel{};
      if (n == record || other == nullptr || !map->View()->DataToClient(_FPOINT(other->P[0], other->P[1]), &pixel))
        continue;
      const QPoint candidate(pixel.x, pixel.y);
      if (map->rect().adjusted(30, 30, -30, -30).contains(candidate) && (candidate - registeredAt).manhattanLength() > 60) {
        tapped = n;
        tapAt = candidate;
      }
    }
    ASSERT_NE(tapped, 0) << "no other point in view";
    Click(map, tapAt);
    EXPECT_EQ(pane.GetCurrentRecord(), tapped);
    Shot("3a-point-tapped");

    // Survey data out through the map's 出力 menu: KML and Shapefile beside
    // the project.
    QAbstractButton* out = ButtonNamed(&dialog, QStringLiteral("出力"));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("KML 出力")));
    EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("シェープファイル出力")));

    // The delayed save writes the registration.
    EXPECT_TRUE(WaitFor([&] { return pane.GetEditedQueue().empty(); }, 10000));
    Shot("4-exported");

    // ツール → 終了 ends the program (the question answered yes).
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); })) << "the program did not end";
  });

  // The exports read back by GDAL: every survey point, the registered one
  // with its flag.
  const std::vector<fs::path> kml = FilesWithExtension(site, ".kml");
  const std::vector<fs::path> shp = FilesWithExtension(site, ".shp");
  ASSERT_EQ(kml.size(), 1u);
  ASSERT_EQ(shp.size(), 1u);
  // Kept beside the screenshots for a person to open.
  for (const fs::path& file : {kml[0], shp[0]})
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
      if (entry.is_regular_file() && entry.path().stem() == file.stem())
        fs::copy_file(entry.path(), fs::path(Shots()) / entry.path().filename(), fs::copy_options::overwrite_existing);
  const std::string points = "Feature Count: " + std::to_string(pointCount) + "\n";
  const std::string kmlInfo = Output("ogrinfo -ro -al -so '" + kml[0].string() + "' 2>&1");
  EXPECT_NE(kmlInfo.find("Layer name: " + surveyTitle + "\n"), std::string::npos) << kmlInfo;
  EXPECT_NE(kmlInfo.find(points), std::string::npos) << kmlInfo;
  const std::string shpInfo = Output("ogrinfo -ro -al -so '" + shp[0].string() + "' 2>&1");
  EXPECT_NE(shpInfo.find("Geometry: Point"), std::string::npos) << shpInfo;
  EXPECT_NE(shpInfo.find(points), std::string::npos) << shpInfo;
  const std::string registered =
      Output("ogrinfo -ro -al -q -where \"UID='" + plat::ToUtf8(uid) + "'\" '" + shp[0].string() + "' 2>&1");
  EXPECT_NE(registered.find("EndFlg (Integer) = " + std::to_string(endFlagAfter) + "\n"), std::string::npos)
      << registered;
  EXPECT_NE(registered.find("StaffID (Integer) = " + std::to_string(staffId) + "\n"), std::string::npos)
      << registered;

  // Started again: the same project, the registration and the photo kept.
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    EXPECT_EQ(table->GetCellInt(table->FindField(u"EndFlg"), record, 0), endFlagAfter);
    EXPECT_EQ(table->CellText(table->FindField(u"UID"), record), uid);
    EXPECT_EQ(FilesWithExtension(site, ".JPG").size(), 1u);
    Shot("5-started-again");
  });

  // The copy was worked on, the shipped sample left byte for byte.
  EXPECT_NE(FolderBytes(site), original);
  EXPECT_TRUE(FolderBytes(SampleProject().parent_path()) == original) << "the shipped sample changed";
}

}  // namespace
}  // namespace acceptance_walk
