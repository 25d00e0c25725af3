// The map window's buttons, drop-down menus and layout, headless.
#include "mapview/gui/map_ctrl_wnd.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>

#include "map_command_fakes.h"
#include "mapview/map_ctrl_view.h"
#include "road_project_fixture.h"
#include "mapview/gui/map_gps_window.h"
#include "mapview/gui/quick_menu_frame.h"
#include "mapview/map_gps_follow.h"
#include "mapview/map_status_panes.h"
#include "mapview/orv_track_zoom.h"
#include "ui/qy_track.h"
#include "ui/command_defs.h"
#include "ui/gui/qy_balloon_tip.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_values.h"

namespace {

// Fixture for the tests below. Each one writes its own Command.prm through Build and gets a fresh
// window. The window is the last member, so it is destroyed before the definitions, shell and
// record pane handed to it; keep it last.
class MapWindow : public ::testing::Test {
 protected:
  // The three bytes put before the text are the UTF-8 byte order mark. The ASSERT returns from
  // this helper alone: if loading fails, the test body goes on with a null window, so look at that
  // failure first.
  void Build(const std::string& prm, int dpi = 96) {
    ASSERT_GT(defs.Load(plat::FromUtf8(scratch.Write("Command.prm", "\xEF\xBB\xBF" + prm))), 0);
    // The window asks for its pictures through this callback, which captures the fixture, so image
    // names resolve inside the scratch directory.
    window = std::make_unique<MapCtrlWnd>(defs, dpi, [this](const std::u16string& name) { return Find(name); },
                                          shell, nullptr);
    window->SetRecordPane(&records);
    // The size is fixed because tests compare exact pixel positions worked out from 800 by 600.
    window->resize(800, 600);
    window->LayoutChildren();  // a hidden window gets its resize event only when shown
  }
  // Answers the full path of a picture, or an empty name when neither spelling is a regular file.
  std::u16string Find(const std::u16string& name) {
    // The name as it is, then with ".png".
    const std::string bare = scratch.Path(plat::ToUtf8(name));
    // The order matters when both exist: "fit" wins over "fit.png".
    for (const std::string& file : {bare, bare + ".png"})
      if (std::filesystem::is_regular_file(file)) return plat::FromUtf8(file);
    return {};
  }

  TestScratch scratch;
  CommandDefs defs;
  FakeShell shell;
  FakeRecordPane records;
  std::unique_ptr<MapCtrlWnd> window;
};

// The positions follow from the window's 800 by 600. The first button leaves 2 pixels at the right
// edge: 800 - 60 - 2 = 738. Going left there are 6 pixels between neighbours: the separator ends
// at 725 + 7 = 732, button 103 at 659 + 60 = 719 and button 106 at 593 + 60 = 653.
TEST_F(MapWindow, BarsFromTheRightWithGapsAndSeparators) {
  Build("@buttonsize,60,40\n"
        "101,全体,ZoomFit,,0,全体を表示します\n"
        "102,@Separator,\"\"\n"
        "103,Sort,Sort\n"
        "105,@None,\"\"\n"
        "106,Six,nop\n"
        "201,Bottom,nop\n");
  QPushButton* first = window->Button(101);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->geometry(), QRect(738, 1, 60, 40));
  EXPECT_EQ(first->text(), QString::fromUtf16(u"全体"));
  QPushButton* separator = window->Button(102);
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->geometry(), QRect(725, 1, 7, 40));
  EXPECT_FALSE(separator->isEnabled());
  EXPECT_EQ(window->Button(103)->geometry().x(), 659);
  // "@None" makes no button at all, whereas "@Separator" makes a disabled one that can still be
  // looked up by its id.
  EXPECT_EQ(window->Button(105), nullptr);
  EXPECT_EQ(window->Button(106)->geometry().x(), 593);
  // The 200s go to the bottom bar, which starts again from the right edge. 558 + 40 = 598 leaves 2
  // pixels below it.
  EXPECT_EQ(window->Button(201)->geometry(), QRect(738, 558, 60, 40));
  EXPECT_EQ(window->HelpTexts().Find(101), u"全体を表示します");
  // The map fills what the bars leave, 2 pixels away from both: the top bar ends at 41 and the map
  // starts at 43; it ends at 43 + 513 = 556 and the bottom bar starts at 558.
  EXPECT_EQ(window->findChild<QWidget*>("MapView")->geometry(), QRect(0, 43, 800, 513));
}

// "@buttonsize" is given for 96 dpi and scaled by dpi / 96. At 144 that is 1.5, so 60 by 40
// becomes 90 by 60.
TEST_F(MapWindow, ButtonSizeFollowsTheScreenDpi) {
  Build("@buttonsize,60,40\n101,A,nop\n", 144);
  EXPECT_EQ(window->Button(101)->size(), QSize(90, 60));
}

// The command text is split at the blank into a name and an option, and the record pane receives
// the tokens with the button's id. The id carries kHandedOverBit, so a comparison with plain 101
// would fail.
TEST_F(MapWindow, ButtonRunsItsCommandThroughTheExecutor) {
  Build("101,Sort,Sort -desc\n");
  records.results[u"Sort"] = 1;
  window->Button(101)->click();
  ASSERT_EQ(records.executed.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(records.executed[0].id), 101u | kHandedOverBit);
  EXPECT_EQ(records.executed[0].tokens, (std::vector<std::u16string>{u"Sort", u"-desc"}));
}

// Rows sharing an id form one menu: the first row is the button itself and the three after it
// become the items. Items are numbered from 10001 in their order, so "Sorted" is 10002. A state of
// -1 greys an item, 1 checks it, and "Other", for which no state was set, stays enabled and
// unchecked.
TEST_F(MapWindow, DropDownItemsTakeTheirStates) {
  Build("120,Menu,Menu\n"
        "120,Fit,ZoomFit,,0,全体表示\n"
        "120,Sorted,Sort\n"
        "120,Plain,Other\n");
  records.states[u"Sort"] = 1;
  // The caller owns the menu that BuildDropDown returns, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(window->BuildDropDown(120));
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_FALSE(actions[0]->isEnabled());  // no project: -1 greys it
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_TRUE(actions[2]->isEnabled());
  EXPECT_FALSE(actions[2]->isChecked());
  EXPECT_EQ(actions[0]->data().toInt(), 10001);
  EXPECT_EQ(window->MenuCommands().at(10002), u"Sort");
  EXPECT_EQ(window->HelpTexts().Find(10001), u"全体表示");
  // An item without a help column answers an empty text.
  EXPECT_EQ(window->HelpTexts().Find(10002), u"");
  // The chosen item's command runs with the item's id once the menu is closed.
  actions[1]->trigger();
  // Triggering merely queues the command. Nothing may have run before the event loop turns, or it
  // would run while the menu is still open.
  EXPECT_TRUE(records.executed.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(records.executed.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(records.executed[0].id), 10002u | kHandedOverBit);
  EXPECT_EQ(records.executed[0].tokens, std::vector<std::u16string>{u"Sort"});
}

// The balloon belongs to the window, not to the menu, so the menu's hiding has to clear it;
// otherwise the help of the last hovered item would stay on screen.
TEST_F(MapWindow, ADropDownItemsHelpShowsWhileItIsHoveredAndGoesWithTheMenu) {
  Build("120,Menu,Menu\n"
        "120,Fit,ZoomFit,,0,全体表示\n"
        "120,Plain,Other\n");
  std::unique_ptr<QMenu> menu(window->BuildDropDown(120));
  ASSERT_NE(menu, nullptr);
  // The menu is really popped up, since hide() on a menu that was never shown would give no hide
  // event to react to.
  menu->popup(QPoint(20, 20));
  QCoreApplication::processEvents();
  const auto actions = menu->actions();
  const QyBalloonTip& balloon = window->ItemHelpBalloon();
  actions[0]->hover();
  EXPECT_EQ(balloon.Text(), QString::fromUtf16(u"全体表示"));
  // An item without help hides it.
  actions[1]->hover();
  EXPECT_TRUE(balloon.Text().isEmpty());
  actions[0]->hover();
  ASSERT_FALSE(balloon.Text().isEmpty());
  menu->hide();
  EXPECT_TRUE(balloon.Text().isEmpty());
  // The popup widget outlives the hiding. It has to be both fully transparent and invisible.
  ASSERT_NE(balloon.Popup(), nullptr);
  EXPECT_EQ(balloon.Popup()->windowOpacity(), 0.0);
  EXPECT_FALSE(balloon.Popup()->isVisible());
}

// UpdateButtonStates asks for the state of each button's command. ZoomFit answers -1 without a
// project and is disabled, while Sort answers 1 and is checked. Qt ignores setChecked on a button
// that is not checkable, which is why row 102 has 1 in its fifth column.
TEST_F(MapWindow, ButtonStatesFollowTheStateQuery) {
  Build("101,Fit,ZoomFit\n102,Sort,Sort,,1\n");
  records.states[u"Sort"] = 1;
  window->UpdateButtonStates();
  EXPECT_FALSE(window->Button(101)->isEnabled());  // no project
  EXPECT_TRUE(window->Button(102)->isChecked());
}

TEST_F(MapWindow, ImagesLoadWithMagentaTransparent) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  image.setPixelColor(3, 3, Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(scratch.Path("fit.png"))));
  // "fit" is found through the ".png" step of Find, while "missing" matches no file and leaves its
  // button without an icon.
  Build("101,Fit,ZoomFit,fit\n102,None,nop,missing\n");
  EXPECT_FALSE(window->Button(101)->icon().isNull());
  EXPECT_TRUE(window->Button(102)->icon().isNull());
  EXPECT_EQ(window->Button(102)->text(), "None");  // a text-only button
}

// Pane texts as the status bar would get them.
struct Panes : MapStatusPanes {
  // Keeps the last text and colour given to a pane, so a later notice overwrites an earlier one.
  void SetPaneText(int pane, const std::u16string& text, uint32_t color) override {
    texts[pane] = text;
    colors[pane] = color;
  }
  int GetCurrentStaffId() override { return 0; }
  std::u16string GetCurrentSurveyLayerTitle() override { return {}; }
  std::map<int, std::u16string> texts;
  std::map<int, uint32_t> colors;
};

// Notice 2 shows the "gpsoff" picture and a warning text, notice 1 the "gpson" picture and a text
// naming the receiver chosen by the second argument. The pictures are told apart by the colour of
// a pixel in their middle.
TEST_F(MapWindow, GpsNoticesChangeTheGpsMenuButtonsAndTheMessagePane) {
  for (const char* name : {"gpson.png", "gpsoff.png"}) {
    QImage image(8, 8, QImage::Format_RGB32);
    // The fifth letter decides: "gpson" has 'n' there and is filled green, "gpsoff" has 'f' and is
    // filled red.
    image.fill(name[4] == 'n' ? Qt::green : Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(scratch.Path(name))));
  }
  Build("101,GPS,gpsmenu\n102,Other,nop\n103,GPS2,GpsMenu\n");
  // The buttons are recognised by their command whatever its case, "gpsmenu" as well as "GpsMenu".
  // Button 102 runs something else and must keep its empty icon.
  EXPECT_EQ(window->GpsMenuButtons(), (std::vector<int>{101, 103}));
  Panes panes;
  // The panes are set globally and this object is local, so the previous ones are put back at the
  // end of the test.
  MapStatusPanes* previous = SetMapStatusPanes(&panes);
  window->OnGpsNotice(2, 0);
  EXPECT_EQ(panes.texts[0], u"GPS受信できていません");
  EXPECT_EQ(panes.colors[0], 0x400080u);
  const QImage off = window->Button(101)->icon().pixmap(8, 8).toImage();
  EXPECT_EQ(off.pixelColor(4, 4), QColor(Qt::red));
  EXPECT_TRUE(window->Button(102)->icon().isNull());
  window->OnGpsNotice(1, 2);
  EXPECT_EQ(panes.texts[0], u"GPS(Garmin)受信しました");
  EXPECT_EQ(window->Button(103)->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::green));
  // Emptied first, so that a text left by the notice before cannot pass for one written by the
  // unknown number.
  panes.texts.clear();
  window->OnGpsNotice(7, 1);  // not a notice
  EXPECT_TRUE(panes.texts.empty());
  SetMapStatusPanes(previous);
}

// Lets queued closes and deferred deletions happen.
void Settle() {
  QCoreApplication::processEvents();
  // processEvents called outside an event loop does not carry out deleteLater requests, so they
  // are sent explicitly. It comes second because closing a window may be what requests the
  // deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows one quick menu through opening, running, refreshing and closing. FindQuickMenu looks the
// frame up by the id of the button that opened it and answers null once it is gone.
TEST_F(MapWindow, QuickMenuOpensWithItsButtonsAndASecondPressClosesIt) {
  Build("120,Quick,QuickMenu 20 10\n"
        "120,Fit,ZoomFit\n"
        "120,Sorted,Sort\n"
        "120,Close,HIDE\n");
  records.states[u"Sort"] = 1;
  window->Button(120)->click();
  CQuickMenuFrame* frame = FindQuickMenu(120);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Buttons().size(), 3u);
  // The "20 10" of the row does not become the pixel size as it stands: the buttons come out 24
  // high and at least 32 wide.
  EXPECT_EQ(frame->Buttons()[0]->height(), 24);
  EXPECT_GE(frame->Buttons()[0]->width(), 32);
  EXPECT_FALSE(frame->Buttons()[0]->isEnabled());  // no project
  EXPECT_TRUE(frame->Buttons()[1]->isChecked());
  // Its button runs the command through the map window with id 0.
  frame->Buttons()[1]->click();
  ASSERT_FALSE(records.executed.empty());
  EXPECT_EQ(static_cast<uint32_t>(records.executed.back().id), kHandedOverBit);
  // The states follow the map window's refresh.
  records.states[u"Sort"] = 0;
  window->UpdateButtonStates();
  EXPECT_FALSE(frame->Buttons()[1]->isChecked());

  window->Button(120)->click();
  Settle();
  EXPECT_EQ(FindQuickMenu(120), nullptr);
  // Closing a menu that is not open is harmless and answers 0.
  EXPECT_EQ(CloseQuickMenu(120), 0);

  window->Button(120)->click();
  // Looked up again, because the frame found before was destroyed with the first menu.
  frame = FindQuickMenu(120);
  ASSERT_NE(frame, nullptr);
  // Sort already ran once above, so the test compares the count before and after instead of
  // expecting an empty list.
  const size_t runs = records.executed.size();
  frame->Buttons()[2]->click();  // "HIDE" closes and runs nothing
  Settle();
  EXPECT_EQ(FindQuickMenu(120), nullptr);
  EXPECT_EQ(records.executed.size(), runs);
}

// Without numbers after "QuickMenu" the height is 48 at 96 dpi, and 48 * 144 / 96 = 72 here.
TEST_F(MapWindow, QuickMenuWithoutSizeKeepsTheScaledDefault) {
  Build("121,Quick,QuickMenu\n121,A,nop\n", 144);
  window->Button(121)->click();
  CQuickMenuFrame* frame = FindQuickMenu(121);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Buttons()[0]->height(), 72);
  // Closed and settled before the test ends, so that no frame stays findable for the tests that
  // follow.
  frame->close();
  Settle();
}

// The place is kept in the profile section "QuickMenuFrame", read on opening and written on
// closing together with the size. Coordinates are taken from the monitor's corner, as the primary
// screen need not start at 0, 0.
TEST_F(MapWindow, QuickMenuOpensAtItsStoredPlaceAndStoresItWhenClosed) {
  Build("122,Quick,QuickMenu\n122,A,nop\n");
  const QRect monitor = QGuiApplication::primaryScreen()->geometry();
  QyWriteProfileInt(u"QuickMenuFrame", u"XPos", monitor.left() + 140);
  QyWriteProfileInt(u"QuickMenuFrame", u"YPos", monitor.top() + 90);
  window->Button(122)->click();
  CQuickMenuFrame* frame = FindQuickMenu(122);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->frameGeometry().topLeft(), monitor.topLeft() + QPoint(140, 90));
  frame->move(monitor.topLeft() + QPoint(160, 110));
  // Measured before closing, because Settle destroys the frame.
  const QSize size = frame->frameGeometry().size();
  frame->close();
  Settle();
  EXPECT_EQ(QyGetProfileInt(u"QuickMenuFrame", u"XPos", -1), monitor.left() + 160);
  EXPECT_EQ(QyGetProfileInt(u"QuickMenuFrame", u"YPos", -1), monitor.top() + 110);
  EXPECT_EQ(QyGetProfileInt(u"QuickMenuFrame", u"XSize", -1), size.width());
  EXPECT_EQ(QyGetProfileInt(u"QuickMenuFrame", u"YSize", -1), size.height());
  // Far outside the monitor it opens 50 pixels in from its corner.
  QyWriteProfileInt(u"QuickMenuFrame", u"XPos", monitor.left() - 500);
  window->Button(122)->click();
  frame = FindQuickMenu(122);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->frameGeometry().topLeft(), monitor.topLeft() + QPoint(50, 50));
  frame->close();
  Settle();
}

}  // namespace

// Two views on two separate projects. Moving the main view and redrawing it must carry the slave
// view to the same centre, as long as view sync is on.
TEST_F(MapWindow, ARedrawOfOneViewBringsTheOtherToItsArea) {
  Build("101,全体,ZoomFit\n");
  OrvMgr first, second;
  BuildRoadProject(first);
  BuildRoadProject(second);
  window->AttachProject(&first);
  window->AttachSlaveProject(&second);
  MapCtrlView& main = *window->GetView();
  MapCtrlView& slave = *window->GetSecondView();
  QyRotRect area;
  ASSERT_EQ(1, main.GetViewRect(&area));
  // A shift of a quarter of the width is far larger than the 1e-6 tolerance, so a slave that did
  // not move cannot pass.
  area.cx += area.width / 4;
  main.SetViewRect(area, 0);
  main.paintPending = 0;
  main.Redraw(kRedrawLater);
  QyRotRect followed;
  ASSERT_EQ(1, slave.GetViewRect(&followed));
  // Read back from the view, so the two views are compared as they really stand.
  ASSERT_EQ(1, main.GetViewRect(&area));
  EXPECT_NEAR(area.cx, followed.cx, 1e-6);
  EXPECT_NEAR(area.cy, followed.cy, 1e-6);

  // With view sync off the other view stays.
  window->SetViewSync(0);
  area.cx += area.width / 4;
  main.SetViewRect(area, 0);
  main.paintPending = 0;
  main.Redraw(kRedrawLater);
  ASSERT_EQ(1, slave.GetViewRect(&followed));
  // The main view moved on by a quarter of the width and the slave should still be where it was.
  // Half of that shift is enough to prove it and leaves room for rounding.
  EXPECT_GT(std::fabs(area.cx - followed.cx), area.width / 8);
  // The projects are locals and die before the fixture's window, so they are detached first;
  // otherwise the window would be left pointing at destroyed objects.
  window->AttachProject(nullptr);
  window->AttachSlaveProject(nullptr);
}

namespace {

// A GPS window that reports one fix.
struct OneFixSource : MapGpsSource {
  // A recognisable value, which the test expects back unchanged from GpsStart.
  int Start() override { return 0x0101; }
  bool GetPosition(MapGpsFix* fix) override {
    fix->lonLat = _FPOINT(139.767, 35.681, 12.5);
    fix->course = 45;
    fix->ageMs = 800;
    return true;
  }
  void CloseSources() override {}
};

// Before GpsStart there is no source and GetGpsFix answers false. Afterwards the window makes its
// source through the factory and passes the source's fix on.
TEST_F(MapWindow, TheGpsFixComesFromTheGpsWindowOnceItRuns) {
  Build("101,GPS,GpsMenu\n");
  MapGpsFix fix;
  EXPECT_FALSE(window->GetGpsFix(&fix));
  // The factory is global. The one it replaces is returned here and moved back at the end, so
  // other tests do not get the fake source.
  MapGpsWindowFactory previous = SetMapGpsWindowFactory(
      [](QWidget*, plat::MessageTarget*) -> std::unique_ptr<MapGpsSource> { return std::make_unique<OneFixSource>(); });
  EXPECT_EQ(window->GpsStart(), 0x0101);
  ASSERT_TRUE(window->GetGpsFix(&fix));
  EXPECT_DOUBLE_EQ(fix.lonLat.y, 35.681);
  EXPECT_DOUBLE_EQ(fix.lonLat.z, 12.5);
  EXPECT_EQ(fix.ageMs, 800u);
  SetMapGpsWindowFactory(std::move(previous));
}

}  // namespace

#include <QApplication>
#include <QTimer>

#include "mapview/map_gps_log_menu.h"
#include "mapview/map_view_input.h"
#include "platform/gui/plat_window.h"

namespace {

// The commands are found by item id. The playback item answers "GpsLogPlay" while 10003 answers
// nothing, so its id is not 10003 even though it is the third command of the menu.
TEST(GpsLogMenu, ItemsRunTheirCommands) {
  const std::vector<MapMenuItem> items = GpsLogMenuItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"GPSログ 軌跡表示");
  EXPECT_EQ(items[1].text, u"GPSログ 軌跡消去");
  EXPECT_EQ(items[2].id, 0);  // a separator
  EXPECT_EQ(items[3].text, u"GPSログ プレイバック");
  EXPECT_EQ(GpsLogMenuCommand(items[0].id), u"GpsLogTrace");
  EXPECT_EQ(GpsLogMenuCommand(items[1].id), u"GpsLogClear");
  EXPECT_EQ(GpsLogMenuCommand(items[3].id), u"GpsLogPlay");
  EXPECT_EQ(GpsLogMenuCommand(10003), u"");
}

// The view's quick right click reaches the window as a posted message to
// the view's frame, and the window opens the GPS-log menu.
TEST_F(MapWindow, TheViewsGpsLogMessageOpensTheMenu) {
  Build("101,全体,ZoomFit\n");
  window->show();
  QStringList shown;
  // The menu blocks inside processEvents until it is closed, so the timer has to be set
  // beforehand. It fires within the menu's own event loop, notes the texts and closes the menu,
  // which lets the test go on.
  QTimer::singleShot(100, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) shown << action->text();
      menu->close();
    }
  });
  QWidget* frame = window->findChild<QWidget*>("MapView");
  ASSERT_NE(frame, nullptr);
  // Posted events belong to Qt, which deletes them after delivery, so the event must come from
  // new.
  QCoreApplication::postEvent(frame, new plat::MessageEvent(kMapMsgGpsLogMenu, 20, 30));
  QCoreApplication::processEvents();
  // The separator shows up as an empty text between the entries.
  EXPECT_EQ(shown, (QStringList{QString::fromUtf16(u"GPSログ 軌跡表示"), QString::fromUtf16(u"GPSログ 軌跡消去"), "",
                                QString::fromUtf16(u"GPSログ プレイバック")}));
}

}  // namespace

namespace {

// The result tells whether the button was dealt with: -1 for no command or an unknown id, -3 for a
// hidden button, 1 once the state was applied.
TEST_F(MapWindow, SetButtonStateAnswersAndSetsTheButton) {
  Build("101,Sort,Sort,,1\n102,Other,nop\n");
  records.states[u"Sort"] = 1;
  QPushButton* sort = window->Button(101);
  ASSERT_NE(sort, nullptr);
  ASSERT_TRUE(sort->isCheckable());
  struct Case {
    int id;
    std::vector<std::u16string> tokens;
    int result;
  };
  for (const Case& c : {Case{101, {}, -1}, Case{150, {u"Sort"}, -1}, Case{101, {u"Sort"}, 1}})
    EXPECT_EQ(window->SetButtonState(c.id, c.tokens), c.result) << c.id;
  EXPECT_TRUE(sort->isChecked());
  records.states[u"Sort"] = -1;
  // The result is still 1, because it reports that the button was set and not the state of the
  // command. The -1 shows up as the button being disabled.
  EXPECT_EQ(window->SetButtonState(101, {u"Sort"}), 1);
  EXPECT_FALSE(sort->isEnabled());
  sort->hide();
  records.states[u"Sort"] = 0;
  // State 0 would enable the button again. The window was never shown, so isVisible was already
  // false for the calls that answered 1; it is the button's own hide() that makes the difference.
  EXPECT_EQ(window->SetButtonState(101, {u"Sort"}), -3);
  EXPECT_FALSE(sort->isEnabled());  // a hidden button keeps its state
}

}  // namespace

// A tool left running when the window goes ends while its view still
// exists: nothing is left on the tool chain to be ended over a lost view.
TEST_F(MapWindow, AToolLeftRunningEndsWithTheWindow) {
  Build("101,全体表示,ZoomFit,,0,\n");
  auto* tool = new OrvTrackZoom();
  // The tool holds the window's view, which is destroyed along with the window further down.
  tool->AttachView(window->GetView());
  ASSERT_EQ(QyTrackPush(tool), 1);
  tool->Activate();
  window.reset();
  // After the reset the test asks the tool chain alone and leaves the tool pointer untouched,
  // since the tool has ended by then.
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
  EXPECT_EQ(QyTrackQueuedCount(), 0u);
}
