// The surveyor sketches one of every kind the map bar's 作図 menu offers: a
// point with its icon, a text (a point without an icon), a line, a polygon,
// a circle and a free-hand stroke, each named in the element dialog, and a
// point from the sketch palette; the points are drawn with their icons and
// their names beside them. 全体表示
// then shows the sample's own extent, after a line sketch finished by a
// stray tap, after a restart and after すべての作図を削除 too. Late in a long
// session of sketches, a note, a search and a GPS log import, 矩形で選択
// over four points selects those four.
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

#include "acceptance_walk.h"
#include "walk_sketching.h"
#include "mapview/gui/sketch_palette_dlg.h"
#include "mapview/gui/zq_shape_menu_dlg.h"
#include "mapview/orv_track_area_select.h"
#include "mapview/orv_track_zq_shape.h"
#include "raster/orv_picture.h"
#include "shapes/zq_shape.h"
#include "survey/gui/find_by_attr_dlg.h"
#include "ui/qy_track.h"
#include "walk_record_list.h"

namespace acceptance_walk {
namespace sketch_kinds {

// The mark that an area selection sets on the survey points it selects.
constexpr uint32_t kSelectedByArea = 0x20000;

// The map as drawn now.
QImage MapPicture(MapCtrlViewWidget* map) {
  map->View()->Redraw(1);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return map->grab().toImage().scaled(map->size());
}

// Pixels of the box whose colour is a dark blue of the sketch texts.
int TextBluePixels(const QImage& image, const QRect& box) {
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!image.valid(x, y)) continue;
      const QRgb p = image.pixel(x, y);
      n += qBlue(p) > 110 && qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60 ? 1 : 0;
    }
  return n;
}

// Pixels in which the two pictures differ inside the box.
int ChangedPixels(const QImage& before, const QImage& after, const QRect& box) {
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (before.valid(x, y) && after.valid(x, y)) n += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
  return n;
}

// The client pixel of a position of the layer, whatever layer is current.
bool PixelOf(MapCtrlViewWidget* map, OrvLayer& layer, const _FPOINT& at, QPoint* out) {
  OrvLayer* current = map->View()->GetCurrentLayer();
  if (current == nullptr) return false;
  _FPOINT shown = at;
  if (current != &layer && !CoordInfo::ConvertPoints(layer, &at, *current, &shown, 1)) return false;
  POINT pixel{};
  if (!map->View()->DataToClient(shown, &pixel)) return false;
  *out = QPoint(pixel.x, pixel.y);
  return true;
}

// The scale denominator after 全体表示.
double FullExtentScale(CVelunorDlg& dialog, MapCtrlViewWidget* map) {
  QAbstractButton* full = ButtonNamed(&dialog, QStringLiteral("全体表示"));
  if (full == nullptr) return 0;
  Click(full);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return map->View()->GetScaleDenominator();
}

ZQShape::ZQElm* LastElement(ZQShape& sketch) { return sketch.GetElement(sketch.GetCount()); }

TEST_F(AcceptanceWalk, EverySketchKindIsDrawnWithItsIconAndName) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);
    OrvDispMode* display = project->GetDispMode();
    ASSERT_NE(display, nullptr);
    // The white ground right of the sample's survey area, below the overview map.
    const int w = map->width(), h = map->height();
    const QPoint pointAt(w * 64 / 100, h * 30 / 100), textAt(w * 64 / 100, h * 42 / 100);
    const QImage before = MapPicture(map);
    Shot("sketch-kinds-0-before");
    ElementDialogAnswers answers;

    answers.name = u"杭A";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ポイント作図")));
    Click(map, pointAt);
    ZQShape* sketch = ZQGetProjectShape(*project, 0);
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->CountLiveElements(), 1);
    auto* point = static_cast<ZQShape::ZQPoint*>(LastElement(*sketch));
    ASSERT_EQ(point->Kind, ZQShape::kPoint);
    EXPECT_EQ(point->Name, u"杭A");
    EXPECT_NE(point->Url, u"0") << "the point has no icon";
    // Sketching shows the sketches with the names of their points (3).
    EXPECT_EQ(display->GetSwitches().Get(kDmSketchDisp), 3);

    answers.name = u"注記";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("テキスト作図")));
    Click(map, textAt);
    ASSERT_EQ(sketch->CountLiveElements(), 2);
    auto* text = static_cast<ZQShape::ZQPoint*>(LastElement(*sketch));
    ASSERT_EQ(text->Kind, ZQShape::kPoint);
    EXPECT_EQ(text->Name, u"注記");
    EXPECT_EQ(text->Url, u"0") << "the text took an icon";
    EXPECT_EQ(text->TextFactor, 2.0);

    answers.name = u"水路";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ライン作図")));
    const QPoint lineA(w * 60 / 100, h * 52 / 100), lineB(w * 70 / 100, h * 58 / 100), lineC(w * 80 / 100, h * 52 / 100);
    Click(map, lineA);
    Click(map, lineB);
    DoubleTap(map, lineC);
    ASSERT_EQ(sketch->CountLiveElements(), 3);
    EXPECT_EQ(LastElement(*sketch)->Kind, ZQShape::kLine);
    EXPECT_EQ(LastElement(*sketch)->Name, u"水路");

    answers.name = u"区画";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ポリゴン作図")));
    const QPoint ring[3] = {{w * 60 / 100, h * 64 / 100}, {w * 72 / 100, h * 64 / 100}, {w * 72 / 100, h * 74 / 100}};
    Click(map, ring[0]);
    Click(map, ring[1]);
    DoubleTap(map, ring[2]);
    ASSERT_EQ(sketch->CountLiveElements(), 4);
    EXPECT_EQ(LastElement(*sketch)->Kind, ZQShape::kPolygon);
    EXPECT_EQ(LastElement(*sketch)->Name, u"区画");

    answers.name = u"範囲";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("円作図")));
    const QPoint centre(w * 86 / 100, h * 66 / 100);
    Click(map, centre);
    Click(map, centre + QPoint(30, 0));
    ASSERT_EQ(sketch->CountLiveElements(), 5);
    EXPECT_EQ(LastElement(*sketch)->Name, u"範囲");

    // The free-hand stroke: dragged, then finished by a double tap.
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("フリーハンド作図")));
    const QPoint strokeFrom(w * 60 / 100, h * 82 / 100), strokeTo(w * 80 / 100, h * 86 / 100);
    DragHeld(map, strokeFrom, strokeTo);
    Release(map, strokeTo);
    DoubleTap(map, strokeTo);
    ASSERT_EQ(sketch->CountLiveElements(), 6);
    EXPECT_EQ(LastElement(*sketch)->Kind, ZQShape::kMultiLine);
    // A point from the palette (メモ作図): its ポイント追加 button, a tap.
    answers.name = u"標識";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図パレット")));
    ASSERT_TRUE(WaitFor([] { return SketchPalette() != nullptr && SketchPalette()->isVisible(); }));
    Click(SketchPalette()->GetDlgItem(CZQShapeDlg::kFirstButton));
    const QPoint paletteAt(w * 86 / 100, h * 42 / 100);
    Click(map, paletteAt);
    ASSERT_EQ(sketch->CountLiveElements(), 7);
    auto* fromPalette = static_cast<ZQShape::ZQPoint*>(LastElement(*sketch));
    ASSERT_EQ(fromPalette->Kind, ZQShape::kPoint);
    EXPECT_EQ(fromPalette->Name, u"標識");
    EXPECT_EQ(answers.answered, 6);
    Click(SketchPalette()->GetDlgItem(CZQShapeDlg::kCloseButton));
    EXPECT_TRUE(WaitFor([] { return SketchPalette() == nullptr; }));
    SendMouse(map, QEvent::MouseMove, QPoint(w / 2, h / 2), Qt::NoButton, Qt::NoButton);
    while (CurrentSketchTool() != nullptr) {
      QyTrackPop();
      QyTrackDeleteFinished();
    }

    const QImage after = MapPicture(map);
    after.save(QString::fromStdString(Shots() + "/sketch-kinds-map.png"));
    map->repaint();
    Shot("sketch-kinds-1-every-kind");
    QPoint at;
    // The point: its icon at the point, its name in the text colour beside it.
    ASSERT_TRUE(PixelOf(map, *map->View()->GetCurrentLayer(), [&] {
      _FPOINT data;
      map->View()->GetCurrentLayer()->LonLatToSystem(point->Position, data);
      return data;
    }(), &at));
    EXPECT_LE((at - pointAt).manhattanLength(), 2);
    EXPECT_GT(ChangedPixels(before, after, QRect(at - QPoint(6, 6), QSize(13, 13))), 40) << "no icon at the point";
    const QRect pointName(at.x() + 8, at.y() - 8, 50, 16);
    EXPECT_GT(TextBluePixels(after, pointName) - TextBluePixels(before, pointName), 15) << "no name beside the point";
    // The text: its name right of the place and nothing at the place itself.
    const QRect textName(textAt.x() + 2, textAt.y() - 12, 60, 24);
    EXPECT_GT(TextBluePixels(after, textName) - TextBluePixels(before, textName), 30) << "the text is not drawn";
    EXPECT_EQ(ChangedPixels(before, after, QRect(textAt - QPoint(8, 4), QSize(6, 8))), 0) << "an icon at the text";
    // The palette's point, drawn as the menu's.
    const QRect paletteIcon(paletteAt - QPoint(6, 6), QSize(13, 13));
    EXPECT_GT(ChangedPixels(before, after, paletteIcon), 40) << "no icon at the palette's point";
    const QRect paletteName(paletteAt.x() + 8, paletteAt.y() - 8, 50, 16);
    EXPECT_GT(TextBluePixels(after, paletteName) - TextBluePixels(before, paletteName), 15);
    // The line, the polygon's fill, the circle and the stroke.
    EXPECT_GT(ChangedPixels(before, after, QRect((lineA + lineB) / 2 - QPoint(3, 3), QSize(7, 7))), 10);
    EXPECT_GT(ChangedPixels(before, after, QRect(QPoint(w * 69 / 100, h * 66 / 100), QSize(7, 7))), 20);
    EXPECT_GT(ChangedPixels(before, after, QRect(centre + QPoint(27, -3), QSize(7, 7))), 5);
    EXPECT_GT(ChangedPixels(before, after, QRect((strokeFrom + strokeTo) / 2 - QPoint(3, 3), QSize(7, 7))), 5);
  });
}

TEST_F(AcceptanceWalk, TheFullExtentStaysTheSamplesAfterALineSketchARestartAndDeletingTheSketches) {
  double own = 0;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr*) {
    own = FullExtentScale(dialog, map);
    // The sample's survey area fills the map at about 1/2,400.
    EXPECT_GT(own, 1500);
    EXPECT_LT(own, 4000);
    // A line of two taps and a double tap, 作図情報 answered with OK, then
    // a tap on the map beside the small tool window.
    ElementDialogAnswers answers;
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ライン作図")));
    const int w = map->width(), h = map->height();
    Click(map, QPoint(w / 3, h / 3));
    Click(map, QPoint(w / 2, h / 2));
    DoubleTap(map, QPoint(w * 2 / 3, h / 3));
    EXPECT_EQ(answers.answered, 1);
    Click(map, QPoint(w / 2, h * 3 / 4));
    EXPECT_NEAR(FullExtentScale(dialog, map), own, own * 0.01) << "全体表示 after a line sketch";
    Shot("sketch-extent-1-after-line");
  });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    ASSERT_NE(project->FindLayer(kSketchLayerTitle), nullptr) << "the sketch layer was not kept";
    EXPECT_NEAR(FullExtentScale(dialog, map), own, own * 0.01) << "全体表示 after a restart";
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("すべての作図を削除")));
    ZQShape* sketch = ZQGetProjectShape(*project, 0);
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->CountLiveElements(), 0);
    EXPECT_NEAR(FullExtentScale(dialog, map), own, own * 0.01) << "全体表示 after すべての作図を削除";
    Shot("sketch-extent-2-after-restart-and-delete");
  });
}

// A note's picture: a white sheet with a green bar.
QImage NotePicture() {
  QImage picture(200, 150, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.fillRect(20, 60, 160, 30, QColor(0, 160, 0));
  return picture;
}

TEST_F(AcceptanceWalk, ARectangleSelectsFourPointsLateInALongSession) {
  PrepareGpsLogFolder(site, scratch);
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* survey = pane.GetSurveyLayer();
    const int w = map->width(), h = map->height();
    ElementDialogAnswers answers;
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);

    // Sketches: a line and a point.
    answers.name = u"水路";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ライン作図")));
    Click(map, QPoint(w / 3, h / 3));
    Click(map, QPoint(w / 2, h / 2));
    DoubleTap(map, QPoint(w * 2 / 3, h / 3));
    answers.name = u"杭";
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ポイント作図")));
    Click(map, QPoint(w / 3, h * 2 / 3));
    Click(map, QPoint(w / 2, h * 3 / 4));
    EXPECT_EQ(answers.answered, 2);

    // A note pasted from the clipboard and kept.
    QAbstractButton* notes = ButtonNamed(&dialog, QStringLiteral("付箋紙"));
    ASSERT_NE(notes, nullptr);
    QGuiApplication::clipboard()->setImage(NotePicture());
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->image().width() == 200; }));
    const int pictures = project->GetPictureCount();
    ASSERT_TRUE(ChooseFromMenu(notes, QStringLiteral("付箋紙を貼る")));
    ASSERT_TRUE(WaitFor([&] { return project->GetPictureCount() == pictures + 1; })) << "no note pasted";
    if (QPushButton* confirm = PanelButton("FixConfirm")) Click(confirm);

    // A search by a field's value, then every point listed again.
    QAbstractButton* search = ButtonNamed(&dialog, QStringLiteral("検索"));
    ASSERT_NE(search, nullptr);
    bool searched = false;
    WhenModalShows<CFindByAttrMDlg>([&](CFindByAttrMDlg& find) {
      QComboBox* fields = find.Combo(CFindByAttrMDlg::kFieldCombo);
      QComboBox* values = find.Combo(CFindByAttrMDlg::kValueCombo);
      fields->setFocus();
      for (int i = 1; i < fields->count() && values->count() == 0; ++i) Key(fields, Qt::Key_Down);
      if (values->count() > 0) Key(values, Qt::Key_Down);
      searched = values->count() > 0;
      Click(ButtonNamed(&find, QStringLiteral("検索")));
    });
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("属性検索...")));
    EXPECT_TRUE(searched);
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("選択解除")));

    // The GPS log of the walk imported from the ツール menu: the trace layer
    // becomes current and the map shows the track.
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    bool chosen = false;
    ChooseFileWhenAsked(QStringLiteral("track_own.log"), &chosen);
    ASSERT_TRUE(ChooseFromMenu(tools, QStringLiteral("GPSログ 軌跡表示")));
    ASSERT_TRUE(WaitFor([&] { return chosen && project->FindLayer(u"@GPS") != nullptr; })) << "no GPS log imported";
    EXPECT_EQ(map->View()->GetCurrentLayer(), project->FindLayer(u"@GPS"));

    // Back over the survey points (初期表示), the trace layer still current:
    // a rectangle around four of them.
    QAbstractButton* home = ButtonNamed(&dialog, QStringLiteral("初期表示"));
    ASSERT_NE(home, nullptr);
    Click(home);
    EXPECT_EQ(map->View()->GetCurrentLayer(), project->FindLayer(u"@GPS"));
    std::vector<std::pair<QPoint, int>> pixels;
    for (int n = 1; n <= survey->GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* p = survey->GetPoint(n, 0);
      QPoint at;
      if (p != nullptr && p->Valid && PixelOf(map, *survey, _FPOINT(p->P[0], p->P[1]), &at) &&
          map->rect().adjusted(20, 20, -20, -20).contains(at))
        pixels.emplace_back(at, n);
    }
    // The band from the first point's corner that holds the four nearest
    // points and no other.
    std::vector<int> four;
    QRect band;
    for (size_t i = 0; i < pixels.size() && four.empty(); ++i) {
      std::vector<std::pair<int, size_t>> near;
      for (size_t j = 0; j < pixels.size(); ++j)
        near.emplace_back((pixels[j].first - pixels[i].first).manhattanLength(), j);
      std::sort(near.begin(), near.end());
      if (near.size() < 4) break;
      QRect box(pixels[i].first, QSize(1, 1));
      for (size_t k = 0; k < 4; ++k) box = box.united(QRect(pixels[near[k].second].first, QSize(1, 1)));
      box.adjust(-12, -12, 12, 12);
      std::vector<int> inside;
      for (const auto& [at, n] : pixels)
        if (box.contains(at)) inside.push_back(n);
      if (inside.size() == 4) {
        four = inside;
        band = box;
      }
    }
    Shot("sketch-session-0-survey-area");
    ASSERT_EQ(four.size(), 4u) << "no four points lie apart from the others among " << pixels.size();
    std::sort(four.begin(), four.end());
    ASSERT_TRUE(ChooseFromMenu(ButtonNamed(&dialog, QStringLiteral("選択")), QStringLiteral("矩形で選択")));
    ASSERT_NE(dynamic_cast<OrvTrackAreaSelect*>(OrvTrackGetCurrent()), nullptr);
    DragHeld(map, band.topLeft(), band.bottomRight());
    Shot("sketch-session-1-rectangle");
    Release(map, band.bottomRight());
    std::vector<int> selected;
    survey->CollectByFlag(kOrvKindPoint, kSelectedByArea, selected);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, four);
    EXPECT_EQ(LastPopupNoticeText(), u"4 点　選択しました");
    Shot("sketch-session-2-selected");
  });
}

}  // namespace sketch_kinds
}  // namespace acceptance_walk
