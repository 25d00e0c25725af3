// The address search box: the history of searches in its settings, a search
// that centres the map on the address found, a notice for one that is not,
// one window per process; and the batch dialog's refusal without fields and
// its closing, the table untouched, without a dictionary.
#include "gps/gui/addr_jump_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QCheckBox>
#include <QImage>

#include <map>

#include "../support/gc_dictionary_writer.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_font.h"
#include "gps/geocode/orv_gc_dictionary.h"
#include "gps/gui/gcoord_dlg.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_logfont.h"
#include "ui/gui/qy_log_font.h"
#include "ui/gui/qy_list_controls.h"

namespace {

// Gives each test its own settings file and an opened sample dictionary, so searches and saved
// choices do not reach from one test into the next.
class AddrJumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is emptied before it is pointed at the new file, so values held from an earlier
    // test cannot answer for this one.
    QyResetProfileStore();
    QySetProfileFile(scratch_.Wide("velunor.ini").c_str());
    // The dictionary has to be on disk before Open; if opening fails, the ASSERT in SetUp keeps
    // the test body from running.
    TestScratch::WriteBytes(scratch_.Path("OrvGC.orgc"), GcDictionaryWriter().Build(GcSampleDictionary()));
    ASSERT_EQ(dictionary_.Open(scratch_.Wide("OrvGC.orgc")), 1);
  }
  void TearDown() override { QyResetProfileStore(); }
  TestScratch scratch_;
  // Declared after scratch_, so it is destroyed first, while the scratch object that gave its
  // file's path still exists.
  OrvGcDictionary dictionary_;
};

TEST_F(AddrJumpTest, HistoryKeepsTheNewestFirstAndNoTwins) {
  // An empty search text leaves no entry.
  SaveAddrJumpHistory(u"");
  EXPECT_TRUE(LoadAddrJumpHistory().empty());
  SaveAddrJumpHistory(u"千代田区霞が関");
  SaveAddrJumpHistory(u"奥多摩町氷川");
  // Searching an address again moves it to the front instead of adding it twice, so two entries
  // remain after three saves.
  SaveAddrJumpHistory(u"千代田区霞が関");
  EXPECT_EQ(LoadAddrJumpHistory(), (std::vector<std::u16string>{u"千代田区霞が関", u"奥多摩町氷川"}));
  EXPECT_EQ(QyGetProfileString(kAddrJumpSection, u"Key0", u""), u"千代田区霞が関");
  // Thirty different texts, the units digit first: i = 0 gives ００ and i = 29 gives ９２. The history
  // keeps the newest 20, those of i = 29 down to 10, and the two addresses saved before drop out.
  for (int i = 0; i < 30; ++i) SaveAddrJumpHistory(u"住所" + std::u16string(1, static_cast<char16_t>(u'０' + i % 10)) +
                                                   std::u16string(1, static_cast<char16_t>(u'０' + i / 10)));
  const std::vector<std::u16string> history = LoadAddrJumpHistory();
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history[0], u"住所９２");
  // The keys run from Key0 to Key19, so Key20 falls back to the default given here.
  EXPECT_EQ(QyGetProfileString(kAddrJumpSection, u"Key20", u"none"), u"none");
}

TEST_F(AddrJumpTest, ASearchCentresTheMapOrTellsTheUser) {
  std::vector<std::pair<double, double>> centred;
  std::vector<std::u16string> notices;
  AddrJumpHooks hooks;
  hooks.dictionary = [this] { return &dictionary_; };
  hooks.centre = [&](double lon, double lat) {
    centred.emplace_back(lon, lat);
    return true;
  };
  hooks.notice = [&](const std::u16string& text) { notices.push_back(text); };
  // The answer is 4 when the window is created and 1 when it is already open; the second call
  // below must leave the same window in place.
  ASSERT_EQ(ShowAddrJumpDlg(nullptr, hooks), 4);
  QWidget* window = AddrJumpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf16(u"住所検索"));
  EXPECT_EQ(ShowAddrJumpDlg(nullptr, hooks), 1);
  EXPECT_EQ(AddrJumpWindow(), window);

  auto* combo = window->findChild<QComboBox*>("AddressText");
  ASSERT_NE(combo, nullptr);
  QPushButton* search = nullptr;
  // Found by its text, so the check does not depend on the order in which the buttons were
  // created.
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf16(u"検索")) search = button;
  ASSERT_NE(search, nullptr);
  combo->setEditText(QString::fromUtf16(u"東京都千代田区霞が関３丁目１２－３"));
  // click() runs the search before it returns, so the hooks' records can be checked at once.
  search->click();
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_DOUBLE_EQ(centred[0].first, 139.7);
  EXPECT_DOUBLE_EQ(centred[0].second, 35.7);
  EXPECT_TRUE(notices.empty());

  combo->setEditText(QString::fromUtf16(u"沖縄県那覇市泉崎１－１"));
  // Return sent to the window itself must search just as the button does, wherever the focus is.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  // Still the one centring from the first search: an address not found leaves the map where it was
  // and gives the notice instead.
  EXPECT_EQ(centred.size(), 1u);
  EXPECT_EQ(notices, (std::vector<std::u16string>{kAddressNotFound}));
  // A search that finds nothing still enters the history, newest first.
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QString::fromUtf16(u"沖縄県那覇市泉崎１－１"));

  window->close();
  // Deletion put off by deleteLater waits for an event loop, and none runs here. Delivering it by
  // hand makes the window go now, so AddrJumpWindow() turns null and the next test creates a
  // window of its own.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(AddrJumpWindow(), nullptr);
}

// The three buttons show their pictures with magenta drawn transparent and
// take the UI font; without a picture a button keeps its text only.
TEST_F(AddrJumpTest, TheButtonsShowTheirPicturesInTheUiFont) {
  // RGB32 carries no transparency, so a clear pixel in the button can only come from the dialog's
  // handling of magenta. The green square covers 4 to 11 in both directions.
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 255));
  for (int x = 4; x < 12; ++x)
    for (int y = 4; y < 12; ++y) picture.setPixelColor(x, y, QColor(0, 128, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch_.Path("find.png"))));
  ASSERT_TRUE(picture.save(QString::fromStdString(scratch_.Path("03.png"))));
  std::vector<std::u16string> asked;
  AddrJumpHooks hooks;
  hooks.dictionary = [this] { return &dictionary_; };
  hooks.findImage = [&](const std::u16string& name) {
    asked.push_back(name);
    // An empty path stands for a picture that is not there; the other two names lead to the files
    // saved above.
    return name == u"cancel.png" ? std::u16string() : scratch_.Wide(QString::fromStdU16String(name).toStdString());
  };
  ASSERT_EQ(ShowAddrJumpDlg(nullptr, hooks), 4);
  QWidget* window = AddrJumpWindow();
  ASSERT_NE(window, nullptr);
  // Each picture is asked for once, in this order, also the one that has no file.
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"find.png", u"cancel.png", u"03.png"}));
  LOGFONTW uiFont{};
  QyGetUiFont(&uiFont);
  // The expected face goes through the same conversion to a Qt font, so the test holds whichever
  // UI font the system has.
  const QString face = QyFontFromLogFont(uiFont).family();
  std::map<QString, QAbstractButton*> byText;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) byText[button->text()] = button;
  const struct {
    const char16_t* text;
    bool picture;
  } rows[] = {{u"検索", true}, {u"閉じる", false}, {u"キーボード", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
    // A text that no button has yields a null pointer from the map, which the next line catches.
    QAbstractButton* button = byText[QString::fromUtf16(row.text)];
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->font().family(), face);
    EXPECT_EQ(button->icon().isNull(), !row.picture);
    if (!row.picture) continue;
    // Asked for at the picture's own size, so (0, 0) is the magenta border and (8, 8) lies inside
    // the green square.
    const QImage shown = button->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(shown.pixel(8, 8)), QColor(0, 128, 0));
  }
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two records whose first field holds an address the test dictionary knows.
void AddTwoAddresses(OrvDb& table) {
  // Fields count from 0 but records from 1, so the two records are 1 and 2. Both callers add field
  // 0 before they call this.
  table.AppendRecords(2, -99);
  table.SetCellParsed(0, 1, u"東京都千代田区霞が関３丁目１２－３", 0);
  table.SetCellParsed(0, 2, u"東京都千代田区霞が関１丁目１２", 0);
}

// Batch hooks that keep the messages (each answered 1) and the notices.
GCoordHooks RecordingHooks(std::vector<std::u16string>& messages, std::vector<std::u16string>& notices) {
  GCoordHooks hooks;
  hooks.message = [&messages](const std::u16string& text, unsigned) {
    messages.push_back(text);
    return 1;
  };
  hooks.notice = [&notices](const std::u16string& text) { notices.push_back(text); };
  return hooks;
}

TEST_F(AddrJumpTest, TheBatchDialogAsksForAnAddressField) {
  OrvDb table;
  table.AddFieldNamed(0, u"住所", 0, 0);
  const std::u16string longName = u"調査票に記入された所在地（都道府県・市区町村・字・番地・建物名を含む全文）";
  table.AddFieldNamed(0, longName.c_str(), 0, 0);
  AddTwoAddresses(table);
  std::vector<std::u16string> messages, notices;
  GCoordHooks hooks = RecordingHooks(messages, notices);
  hooks.dictionary = [this] { return &dictionary_; };
  bool askedTwice = false;
  // RunGCoordDlg blocks in the dialog's own event loop, so the clicks are queued beforehand. The
  // timer fires once that loop runs, when the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* ok = dialog->findChild<QPushButton*>();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "OK") ok = button;
    ok->click();  // no field ticked: the dialog stays
    askedTwice = dialog->isVisible();
    // The address fields are the dialog template's check list: the
    // library's control, with a tip for the name too long for it.
    auto* fields = dynamic_cast<QyCheckListBox*>(plat::FindDlgItem(dialog, 3501));
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields, dialog->findChild<QListWidget*>("AddressFields"));
    ASSERT_EQ(fields->count(), 2);
    EXPECT_EQ(fields->item(1)->text().toStdU16String(), longName);
    // A name that fits has no tip at all, a null string; only the long one gives its full text.
    EXPECT_TRUE(fields->GetItemToolTip(0).isNull());
    EXPECT_EQ(fields->GetItemToolTip(1).toStdU16String(), longName);
    EXPECT_EQ(fields->GetCheck(0), 0);
    fields->SetCheck(0, 1);
    // With a field ticked the same button now runs the batch and lets the dialog close, so
    // RunGCoordDlg returns.
    ok->click();
  });
  EXPECT_TRUE(RunGCoordDlg(table, nullptr, hooks));
  EXPECT_TRUE(askedTwice);
  // One message only, from the first OK; the second found a ticked field.
  EXPECT_EQ(messages, (std::vector<std::u16string>{kNoAddressField}));
  EXPECT_EQ(notices, (std::vector<std::u16string>{u"2 レコードの住所変換を行いました"}));
  EXPECT_EQ(table.CellText(table.FindField(u"@経度"), 2), u"139.12");
  // The default 5 is not the value expected, so reading 0 proves that the dialog wrote the
  // setting.
  EXPECT_EQ(QyGetProfileInt(kGCoordSection, u"Check", 5), 0);
}

// While the batch runs, its progress holds the dialog: the bar (at the last
// report, record 1 of 2) and its cancel button show, every other control but
// the notice is off; when the run ends they come back.
TEST_F(AddrJumpTest, TheBatchsProgressHoldsTheDialogWhileItRuns) {
  OrvDb table;
  table.AddFieldNamed(0, u"住所", 0, 0);
  AddTwoAddresses(table);
  std::vector<std::u16string> messages, notices;
  GCoordHooks hooks = RecordingHooks(messages, notices);
  hooks.dictionary = [this] { return &dictionary_; };
  QWidget* dialog = nullptr;
  // The starting values of during are the opposite of what is expected, so its checks fail if no
  // notice ever comes.
  struct Seen {
    bool bar = false, cancelRun = false, ok = true, list = true, notice = false;
    int value = -1;
  } during, after;
  // The pointer is captured by reference because it is still null here; the timer below fills it
  // in before either look.
  auto look = [&dialog](Seen& seen) {
    auto* bar = qobject_cast<QProgressBar*>(plat::FindDlgItem(dialog, 3801));
    seen.bar = bar != nullptr && bar->isVisible();
    seen.value = bar != nullptr ? bar->value() : -1;
    seen.cancelRun = plat::FindDlgItem(dialog, 3303)->isVisible();
    seen.ok = plat::FindDlgItem(dialog, plat::IDOK)->isEnabled();
    seen.list = plat::FindDlgItem(dialog, 3501)->isEnabled();
    seen.notice = plat::FindDlgItem(dialog, 3751)->isEnabled();
  };
  // Replaces the recording notice, so it has to keep the text itself. The notice comes while the
  // batch still holds the dialog, which makes it the moment to look at the running state.
  hooks.notice = [&](const std::u16string& text) {
    notices.push_back(text);
    look(during);
  };
  QTimer::singleShot(0, [&] {
    dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dynamic_cast<QyCheckListBox*>(plat::FindDlgItem(dialog, 3501))->SetCheck(0, 1);
    // Connected before the click that starts the run, or the end could be missed. QDialog hides
    // itself before it sends finished, so only enabled states, not visibility, are checked for
    // after.
    QObject::connect(qobject_cast<QDialog*>(dialog), &QDialog::finished, dialog, [&] { look(after); });
    qobject_cast<QPushButton*>(plat::FindDlgItem(dialog, plat::IDOK))->click();
  });
  EXPECT_TRUE(RunGCoordDlg(table, nullptr, hooks));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(during.bar);
  EXPECT_EQ(during.value, 50);
  EXPECT_TRUE(during.cancelRun);
  EXPECT_FALSE(during.ok);
  EXPECT_FALSE(during.list);
  EXPECT_TRUE(during.notice);
  EXPECT_TRUE(after.ok);
  EXPECT_TRUE(after.list);
}

// Without a dictionary (its owner has told the user why) the batch closes
// at OK as cancelled: the table gains no fields and its caller marks nothing.
TEST_F(AddrJumpTest, TheBatchDialogClosesUntouchedWithoutADictionary) {
  OrvDb table;
  table.AddFieldNamed(0, u"住所", 0, 0);
  table.AppendRecords(1, -99);
  table.SetCellParsed(0, 1, u"東京都千代田区霞が関３丁目１２－３", 0);
  int asked = 0;
  std::vector<std::u16string> messages, notices;
  GCoordHooks hooks = RecordingHooks(messages, notices);
  // Counts its calls: the dialog must ask once and, on null, give up without asking again.
  hooks.dictionary = [&]() -> OrvGcDictionary* {
    ++asked;
    return nullptr;
  };
  bool closed = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* fields = dynamic_cast<QyCheckListBox*>(plat::FindDlgItem(dialog, 3501));
    ASSERT_NE(fields, nullptr);
    // A ticked field takes OK past the check for an address field, so the missing dictionary is
    // what ends the run.
    fields->SetCheck(0, 1);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
    closed = !dialog->isVisible();
    // Reached only if OK left the dialog open: closing it lets RunGCoordDlg return, so the test
    // fails on closed instead of hanging.
    if (!closed) dialog->close();
  });
  EXPECT_FALSE(RunGCoordDlg(table, nullptr, hooks));
  EXPECT_TRUE(closed);
  EXPECT_EQ(asked, 1);
  // The dialog adds no message or notice of its own.
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(table.GetFieldCount(), 1);
  // FindField answers a negative index for a name the table lacks, so no longitude field was
  // added.
  EXPECT_LT(table.FindField(u"@経度"), 0);
  // The choices made are kept for the next run all the same.
  EXPECT_EQ(QyGetProfileInt(kGCoordSection, u"Check", 5), 0);
}

}  // namespace
