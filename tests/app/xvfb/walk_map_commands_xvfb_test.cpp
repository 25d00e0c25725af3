// The map pane's further commands, reached through their buttons and menus
// and through a typed command line: the place on the map opens in outside
// web maps (with a recording opener instead of the browser, its position
// checked by cs2cs), its address shows as a QR code (read back by zbarimg),
// the point labels go off and on, the patrol tour asks for its road network,
// the compass looks for its sensor, the hand-memo program of the settings
// starts, and the project folder is backed up through rsync into the user's
// home.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

#include "../../support/scoped_env.h"
#include "acceptance_walk.h"
#include "media/gui/image_show_frame.h"
#include "app/gui/command_pad_dlg.h"
#include "app/gui/html_pane.h"
#include "cs2cs_degrees.h"
#include "gps/gui/magnet_compass_dlg.h"
#include "mapview/map_web_link.h"

namespace acceptance_walk {
namespace {

std::vector<std::u16string> g_opened;
bool RecordOpening(const std::u16string& address) {
  g_opened.push_back(address);
  return true;
}

// The outside opener replaced for the scene, so that no browser starts.
struct RecordingOpener {
  RecordingOpener() : previous(MapSetWebOpener(&RecordOpening)) { g_opened.clear(); }
  ~RecordingOpener() { MapSetWebOpener(previous); }
  MapWebOpener previous;
};

// The main dialog's HTML pane as a page of a web map would leave it: its
// address only, no browser.
std::u16string g_paneAddress;
struct AddressPane : HtmlPane {
  using HtmlPane::HtmlPane;
  std::u16string GetUrl() const override { return g_paneAddress; }
};
HtmlPane* MakeAddressPane(QWidget* parent) { return new AddressPane(parent); }
struct AddressPaneMaker {
  AddressPaneMaker() : previous(SetHtmlPaneMaker(&MakeAddressPane)) {}
  ~AddressPaneMaker() { SetHtmlPaneMaker(previous); }
  HtmlPaneMaker previous;
};

QWidget* TopLevelNamed(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->objectName() == name) return top;
  return nullptr;
}

// Picks the item of the popup menu that opens next.
void ChooseNextPopupItem(const QString& item) {
  QTimer::singleShot(200, [item] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions())
      if (action->text() == item) return Click(menu, menu->actionGeometry(action).center());
    menu->close();
  });
}

TEST_F(AcceptanceWalk, MapLinksToursLabelsAndBackup) {
  ScopedEnv home("HOME", scratch.Path("home"));
  fs::create_directories(scratch.Path("home"));
  AddressPaneMaker paneMaker;
  RunProgram([&](CVelunorDlg& dialog) {
    RecordingOpener opener;
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));

    // The OpenStreetMap item opens the centre of the map at its zoom level.
    QAbstractButton* links = ButtonNamed(&dialog, QString::fromUtf16(u"地図リンク"));
    ASSERT_NE(links, nullptr) << "no web-map link button";
    QTimer::singleShot(100, [] { Shot("map-commands-0-link-menu"); });
    EXPECT_TRUE(ChooseFromMenu(links, QStringLiteral("OpenStreetMap")));
    ASSERT_TRUE(WaitFor([] { return !g_opened.empty(); }));
    const QUrl osm(QString::fromStdU16String(g_opened.back()));
    EXPECT_EQ(osm.scheme(), "https");
    EXPECT_EQ(osm.host(), "www.openstreetmap.org");
    const QUrlQuery query(osm);
    QyRotRect area;
    ASSERT_NE(map->View()->GetViewRect(&area), 0);
    const auto degrees = Cs2csToDegrees(scratch.Path(), {{area.cx, area.cy}});
    ASSERT_EQ(degrees.size(), 1u) << "cs2cs gave no answer";
    EXPECT_NEAR(query.queryItemValue("mlat").toDouble(), degrees[0].second, 1e-6);
    EXPECT_NEAR(query.queryItemValue("mlon").toDouble(), degrees[0].first, 1e-6);
    EXPECT_EQ(query.queryItemValue("zoom").toInt(), WebMapZoomLevel(u"osm", map->View()->GetScaleDenominator()));

    // Its QR form opens a window titled with the Google Maps address.
    EXPECT_TRUE(ChooseFromMenu(links, QString::fromUtf16(u"QR コード (Google マップ)")));
    QWidget* qr = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (qr = TopLevelNamed("UrlQrWindow")) != nullptr; }));
    EXPECT_TRUE(qr->windowTitle().startsWith("https://www.google.com/maps/@"));
    // The image viewer frame, 500 x 500 and centred on the main window.
    ASSERT_NE(dynamic_cast<CImageShowFrame*>(qr), nullptr);
    EXPECT_EQ(qr->size(), QSize(500, 500));
    EXPECT_LE((qr->geometry().center() - dialog.geometry().center()).manhattanLength(), 2);
    const QImage code = qr->grab().toImage();
    // zbarimg, an outside reader, reads the address back from the picture.
    const std::string codePath = scratch.Path("qr.png");
    ASSERT_TRUE(code.save(QString::fromStdString(codePath)));
    std::string read = Output("zbarimg --raw -q '" + codePath + "'");
    while (!read.empty() && (read.back() == '\n' || read.back() == '\r')) read.pop_back();
    EXPECT_EQ(read, qr->windowTitle().toStdString());
    Shot("map-commands-1-qr-code");
    qr->close();
    EXPECT_EQ(g_opened.size(), 1u);  // the QR code opened no browser

    // A typed command line in the command pad reaches the same commands.
    ChooseNextPopupItem(QString::fromUtf16(u"コマンドパッド"));
    QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
    QApplication::sendEvent(&dialog, &altSpace);
    CCommandPadDlg* pad = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CCommandPadDlg*>(top); found && found->isVisible()) pad = found;
      return pad != nullptr;
    })) << "the command pad did not open";
    pad->Combo()->lineEdit()->setText("GoogleMaps mapion");
    Key(pad->Combo()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return g_opened.size() == 2; }));
    EXPECT_TRUE(g_opened.back().starts_with(u"https://www.mapion.co.jp/m2/"));
    // "MapView" while the HTML pane shows a page of Bing puts the record pane
    // back and opens nothing; a page of another site, or the pane hidden,
    // and it opens Bing's address of the view.
    QWidget* pane = dialog.findChild<QWidget*>("HtmlWnd");
    ASSERT_NE(dynamic_cast<AddressPane*>(pane), nullptr);
    const struct {
      std::u16string shown;
      bool paneShown;
      std::size_t opened;
    } mapViews[] = {
        {u"https://WWW.BING.COM/maps/?v=2&cp=35~139", true, 2},
        {u"https://www.bing.co/maps/?v=2", true, 3},
        {u"https://www.bing.com/maps/?v=2", false, 4},
    };
    for (const auto& c : mapViews) {
      g_paneAddress = c.shown;
      dialog.ShowHtmlPane(c.paneShown);
      pad->Combo()->lineEdit()->setText("MapView");
      Key(pad->Combo()->lineEdit(), Qt::Key_Return);
      QApplication::processEvents();
      if (c.opened == 2) {
        ASSERT_TRUE(WaitFor([&] { return pane->isHidden(); })) << "the record pane was not put back";
      } else {
        ASSERT_TRUE(WaitFor([&] { return g_opened.size() == c.opened; }));
        EXPECT_TRUE(g_opened.back().starts_with(u"https://www.bing.com/maps/?v=2&cp="));
      }
      EXPECT_EQ(g_opened.size(), c.opened);
    }
    dialog.ShowHtmlPane(false);
    pad->close();

    // The point labels of every layer go off and come back.
    OrvDispMode* mode = dialog.GetProject()->GetDispMode();
    QAbstractButton* background = ButtonNamed(&dialog, QString::fromUtf16(u"背景"));
    ASSERT_NE(background, nullptr);
    // The state rules reach the menu: the sample has no background line
    // data, so its items are disabled; the label items are available.
    std::map<QString, int> states = MenuStates(background);
    EXPECT_EQ(states[QString::fromUtf16(u"背景ラインを表示")], -1);
    EXPECT_EQ(states[QString::fromUtf16(u"背景ラインを消す")], -1);
    EXPECT_NE(states.count(QString::fromUtf16(u"点の属性を消す")), 0u);
    EXPECT_NE(states[QString::fromUtf16(u"点の属性を消す")], -1);
    EXPECT_NE(states.count(QString::fromUtf16(u"点の属性を表示")), 0u);
    EXPECT_NE(states[QString::fromUtf16(u"点の属性を表示")], -1);

    const QImage labelled = map->grab().toImage();
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"点の属性を消す")));
    EXPECT_TRUE(WaitFor([&] { return map->grab().toImage() != labelled; })) << "the map kept its labels";
    EXPECT_EQ(mode->GetSwitches().Get(kDmForeground + 11), 0);
    EXPECT_EQ(mode->GetSwitches().Get(kDmBackground + 11), 0);
    Shot("map-commands-2-labels-off");
    EXPECT_TRUE(ChooseFromMenu(background, QString::fromUtf16(u"点の属性を表示")));
    EXPECT_EQ(mode->GetSwitches().Get(kDmForeground + 11), 1);
    EXPECT_EQ(mode->GetSwitches().Get(kDmBackground + 11), 1);

    // The sample project has no road network: the tour of the selection
    // says so.
    QAbstractButton* tour = ButtonNamed(&dialog, QString::fromUtf16(u"選択"));
    ASSERT_NE(tour, nullptr);
    boxes.texts.clear();
    EXPECT_TRUE(ChooseFromMenu(tour, QString::fromUtf16(u"巡回ルート")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"この機能を実行するには道路ネットワークレイヤーが必要です");
    EXPECT_TRUE(ChooseFromMenu(tour, QString::fromUtf16(u"巡回ルートを消す")));  // nothing to remove
    EXPECT_EQ(boxes.texts.size(), 1u);

    // The compass needs the device's heading sensor; without one the user is
    // told so.
    boxes.texts.clear();
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"コンパス")));
    if (MagnetCompassWindow() == nullptr) {
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_EQ(boxes.texts[0], kNoCompassSensor);
    } else {
      MagnetCompassWindow()->close();
    }

    // The hand memo starts the program of the settings with no shell between.
    const std::string memoOut = scratch.Path("memo-started");
    const std::string memo = scratch.Write("memo app/memo", "#!/bin/sh\necho started > '" + memoOut + "'\n");
    fs::permissions(memo, fs::perms::owner_all);
    QyWriteProfileString(u"App", u"HandMemo", plat::FromUtf8(memo).c_str());
    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"手書きメモ")));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(memoOut); })) << "the memo program did not start";

    // The backup saves the project and copies its folder into the home.
    EXPECT_TRUE(ChooseFromMenu(tools, QString::fromUtf16(u"データをバックアップ")));
    QWidget* copy = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (copy = TopLevelNamed("FolderCopyWindow")) != nullptr; }));
    auto* output = copy->findChild<QPlainTextEdit*>();
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitFor([&] { return output->toPlainText().contains(QString::fromUtf16(u"コピーが終わりました")); }, 20000))
        << output->toPlainText().toStdString();
    Shot("map-commands-3-backup");
    const fs::path backup = fs::path(scratch.Path("home")) / "Velunor-backup";
    EXPECT_EQ(FolderBytes(backup), FolderBytes(site));
    copy->close();
  });
}

}  // namespace
}  // namespace acceptance_walk
