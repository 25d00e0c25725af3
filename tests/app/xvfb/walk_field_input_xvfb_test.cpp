// The surveyor fills in a point on the spot, under a real X server: on the
// shipped program and sample project, every field of the record is filled
// by taps, double taps and typing on its row of the field list and in the
// dialogs it opens (the choice, the multiple choice, the dictionary menu and
// the dictionary list, the keypad, the text, the colour bar and the colour chooser, the date and
// the date-and-time dialogs, the photo menu, a relation text). Registering
// with a required item missing is refused first and accepted once the item
// is filled; the values are read back from the saved project. The point is
// registered by the staff chosen in the status bar and exported through the
// 出力 menu (KML, Shapefile) and the command pad (CSV with its column types
// and field definitions): GDAL reads every item kind's value without a
// warning.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"
#include "walk_command_pad.h"

#include <QDate>
#include <QDateTime>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include <cmath>

#include "survey/db_list_box.h"
#include "survey/field_check_script.h"
#include "survey/field_groups.h"
#include "survey/gui/color_sel_dlg.h"
#include "survey/gui/db_list_box_widget.h"
#include "ui/gui/qy_color_dialogs.h"

namespace acceptance_walk {
namespace {

// Runs the hand once the next modal dialog or popup over the main window
// shows.
void WhenShown(std::function<void(QWidget*)> hand) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, hand = std::move(hand)] {
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown) shown = QApplication::activeModalWidget();
    if (!shown || !shown->isVisible() || dynamic_cast<CVelunorDlg*>(shown)) return;
    poll->stop();
    poll->deleteLater();
    QCoreApplication::processEvents();
    hand(shown);
  });
  poll->start();
}

QWidget* Item(QWidget* dialog, int id) { return plat::FindDlgItem(dialog, id); }

// Types the text into the widget as a keyboard's input method does.
void Type(QWidget* widget, const QString& text) {
  widget->setFocus();
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QCoreApplication::processEvents();
}

// The field list as the pane shows it.
DBListBoxWidget* FieldListOf(CVelunorDlg& dialog) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  for (DBListBoxWidget* widget : xvfb_program::ChildrenOfType<DBListBoxWidget>(dialog.GetDbListWnd()))
    if (widget->Model() == pane.GetFieldList() && widget->isVisible()) return widget;
  return nullptr;
}

// The field's member row in the list.
int RowOfField(DbListWnd& pane, int field) {
  const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
  DBListBox* list = pane.GetFieldList();
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t m = 0; m < groups[g].members.size(); ++m)
      if (groups[g].members[m] == field)
        for (int row = 0; row < list->GetCount(); ++row)
          if (list->GetRowCode(row) == FieldRowCode(static_cast<int>(g), static_cast<int>(m + 1))) return row;
  return -1;
}

// Scrolls the row into view with the wheel and answers a point inside it.
QPoint PointOfRow(DBListBoxWidget* list, int row) {
  for (int turn = 0; turn < 40; ++turn) {
    int first = -1, last = -1;
    for (int y = 1; y < list->height() - 1; y += 2) {
      const int at = list->RowAt(y);
      if (at == row) return QPoint(list->width() / 2, y + 6);
      if (at >= 0 && first < 0) first = at;
      if (at >= 0) last = at;
    }
    const int delta = row < first ? 120 : -120;
    QWheelEvent wheel(QPointF(20, 20), list->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    QCoreApplication::processEvents();
    (void)last;
  }
  return QPoint(-1, -1);
}

// Answers No to the first message box, yes to the others; keeps the texts.
class NoThenYes {
 public:
  NoThenYes()
      : previous_(SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
          texts.push_back(r.text);
          return texts.size() == 1 ? mb::kIdNo : mb::kIdYes;
        })) {}
  ~NoThenYes() { SetMessageBoxPresenter(previous_); }
  std::vector<std::u16string> texts;

 private:
  MessageBoxPresenter previous_;
};

double TodaySerial() { return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

TEST_F(AcceptanceWalk, FillingEveryFieldOfAPointOnTheSpot) {
  int record = 0, staffId = 0;
  std::u16string uid, staffName;
  NoThenYes answers;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb* table = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    ASSERT_NE(table, nullptr);
    const int endFlg = table->FindField(u"EndFlg");

    // A point not yet surveyed, chosen in the record list.
    record = TapOpenPoint(dialog);
    ASSERT_GT(record, 0) << "no open point in view";
    uid = pane.GetCurrentUid();
    DBListBoxWidget* list = FieldListOf(dialog);
    ASSERT_NE(list, nullptr);
    Shot("field-1-list-open-groups");

    // Registering with the required items empty is refused.
    QAbstractButton* enter = ButtonNamed(&dialog, QStringLiteral("登録"));
    ASSERT_NE(enter, nullptr);
    Click(enter);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_NE(answers.texts[0].find(u"現況"), std::u16string::npos);
    EXPECT_NE(answers.texts[0].find(u"未入力項目があります"), std::u16string::npos);
    EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 0) << "the registration was not refused";

    auto field = [&](const char16_t* name) {
      const int index = table->FindField(name);
      EXPECT_GE(index, 0) << plat::ToUtf8(name);
      return index;
    };
    auto tap = [&](int index) {
      const QPoint at = PointOfRow(list, RowOfField(pane, index));
      ASSERT_GE(at.y(), 0) << "row of field " << index << " not reached";
      Click(list, at);
    };
    auto edit = [&](const char16_t* name) { return table->CellText(field(name), kEditRowRecord); };

    // The choice: one tap.
    tap(field(u"@良好"));
    EXPECT_EQ(table->GetCellInt(field(u"@良好"), kEditRowRecord, 0), 1);

    // The dictionary menu: a tap, then the entry.
    WhenShown([](QWidget* popup) {
      Shot("field-2-dictionary-menu");
      QAbstractButton* entry = ButtonNamed(popup, QStringLiteral("[2] 街灯"));
      ASSERT_NE(entry, nullptr) << "no entry 街灯 in the dictionary menu";
      Click(entry);
    });
    tap(field(u"@種別"));
    EXPECT_EQ(table->GetCellInt(field(u"@種別"), kEditRowRecord, 0), 2);

    // The long dictionary opens the list dialog.
    WhenShown([](QWidget* dicKey) {
      auto* entries = qobject_cast<QListWidget*>(Item(dicKey, 3501));
      ASSERT_NE(entries, nullptr);
      EXPECT_EQ(entries->count(), 26);  // 25 entries and the typed text
      QListWidgetItem* keyaki = entries->item(2);
      ASSERT_NE(keyaki, nullptr);
      Click(entries->viewport(), entries->visualItemRect(keyaki).center());
      Shot("field-3-dictionary-list");
      Click(Item(dicKey, 1));
    });
    tap(field(u"@樹種"));
    EXPECT_EQ(edit(u"@樹種"), u"3");

    // The keypad: 5, the point, 5.
    WhenShown([](QWidget* keypad) {
      for (int key : {3305, 3313, 3305}) Click(Item(keypad, key));
      Shot("field-4-keypad");
      Click(Item(keypad, 1));
    });
    tap(field(u"@幅員m"));
    EXPECT_DOUBLE_EQ(table->GetCellDouble(field(u"@幅員m"), kEditRowRecord, 0), 5.5);

    // The text, typed.
    WhenShown([](QWidget* text) {
      Type(Item(text, 3101), QStringLiteral("支柱に傾きあり"));
      Shot("field-5-text");
      Click(Item(text, 1));
    });
    tap(field(u"@所見"));
    EXPECT_EQ(edit(u"@所見"), u"支柱に傾きあり");

    // The multiple choice: a tap ticks 柵; a double tap on 看板 ticks and
    // unticks it, one more tap ticks it.
    tap(field(u"@柵"));
    const QPoint sign = PointOfRow(list, RowOfField(pane, field(u"@看板")));
    Click(list, sign);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(sign), QPointF(list->mapToGlobal(sign)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &twice);
    EXPECT_EQ(table->GetCellInt(field(u"@看板"), kEditRowRecord, 0), 0);
    // The keys: up to 柵 and down again to 看板, Space ticks it.
    Key(list, Qt::Key_Up);
    Key(list, Qt::Key_Down);
    EXPECT_EQ(table->GetCellInt(field(u"@柵"), kEditRowRecord, 0), 1) << "moving the selection changed a value";
    Key(list, Qt::Key_Space);
    EXPECT_EQ(table->GetCellInt(field(u"@柵"), kEditRowRecord, 0), 1);
    EXPECT_EQ(table->GetCellInt(field(u"@看板"), kEditRowRecord, 0), 1);

    // The group 付属物 closes and opens again by taps on its header.
    const std::vector<FieldGroup>& groups = pane.GetFieldGroups();
    int accessories = -1;
    for (size_t g = 0; g < groups.size(); ++g)
      if (groups[g].label == u"付属物") accessories = static_cast<int>(g);
    ASSERT_GE(accessories, 0);
    int header = -1;
    for (int row = 0; row < pane.GetFieldList()->GetCount(); ++row)
      if (pane.GetFieldList()->GetRowCode(row) == FieldRowCode(accessories, 0)) header = row;
    Click(list, PointOfRow(list, header));
    EXPECT_EQ(groups[static_cast<size_t>(accessories)].closed, 1);
    EXPECT_EQ(pane.GetFieldList()->GetRowHeight(RowOfField(pane, field(u"@柵"))), 0);
    Shot("field-5a-group-closed");
    Click(list, PointOfRow(list, header));
    EXPECT_EQ(groups[static_cast<size_t>(accessories)].closed, 0);

    // The colour bar: the red cell; then the colour chooser behind
    // "その他...": its pipette takes the red of the current-colour swatch off
    // the screen, and the blue cell is chosen. The history keeps blue.
    WhenShown([](QWidget* colours) {
      auto* bar = static_cast<QyColorBar*>(Item(colours, CColorSelDlg::kColorBarId));
      ASSERT_NE(bar, nullptr);
      int red = -1;
      for (size_t i = 0; i < bar->Colors().size(); ++i)
        if (bar->Colors()[i] == 0x0000FFu) red = static_cast<int>(i);
      ASSERT_GE(red, 0);
      Click(bar, bar->CellRect(red).center());
      Shot("field-6-colour");
      ASSERT_NE(bar->OtherButton(), nullptr);
      WhenModalShows<QyBCGPColorDialog>([](QyBCGPColorDialog& chooser) {
        auto* pipette = qobject_cast<QPushButton*>(Item(&chooser, QyBCGPColorDialog::kPipetteId));
        ASSERT_NE(pipette, nullptr);
        EXPECT_TRUE(pipette->isVisible());
        EXPECT_FALSE(pipette->icon().isNull()) << "the pipette shows its picture";
        ShotOfDialog(chooser, "field-6b-colour-chooser");
        QyColorBar* cells = chooser.Cells();
        int blue = -1;
        for (size_t i = 0; i < cells->Colors().size(); ++i)
          if (cells->Colors()[i] == 0xFF0000u) blue = static_cast<int>(i);
        ASSERT_GE(blue, 0);
        Click(cells, cells->CellRect(blue).center());
        EXPECT_EQ(chooser.GetColor(), 0xFF0000u);
        Click(pipette);
        EXPECT_TRUE(chooser.Picking());
        QWidget* current = Item(&chooser, QyBCGPColorDialog::kCurrentSwatchId);
        ASSERT_NE(current, nullptr);
        Click(&chooser, current->geometry().center());
        EXPECT_FALSE(chooser.Picking());
        EXPECT_EQ(chooser.GetColor(), 0x0000FFu) << "the pipette took the swatch's red";
        Click(cells, cells->CellRect(blue).center());
        Shot("field-6c-colour-chosen");
        Click(Item(&chooser, plat::IDOK));
      });
      Click(bar->OtherButton());
      EXPECT_EQ(bar->GetColor(), 0xFF0000u);
      Click(Item(colours, 1));
    });
    tap(field(u"@塗装色"));
    EXPECT_EQ(table->GetCellInt(field(u"@塗装色"), kEditRowRecord, 0), 0xFF0000);
    EXPECT_EQ(QyGetProfileColor(u"ColorCustom", u"History1", ~0u), 0xFF0000u) << "the history keeps the choice";

    // The date: its calendar offers OK, Cancel and 今日; then the dialog's
    // "今日"; the date and time: "現在の日時".
    WhenShown([](QWidget* date) {
      EXPECT_EQ(date->windowTitle(), QStringLiteral("点検日"));
      auto* drop = date->findChild<QAbstractButton*>(QStringLiteral("CalendarButton"));
      ASSERT_NE(drop, nullptr);
      WhenShown([](QWidget* calendar) {
        QStringList captions;
        for (QPushButton* b : calendar->findChildren<QPushButton*>()) captions << b->text();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("今日")}));
        Shot("field-7a-date-calendar");
        Click(ButtonNamed(calendar, QStringLiteral("今日")));
        Click(ButtonNamed(calendar, QStringLiteral("OK")));
      });
      Click(drop);
      Click(Item(date, 3302));
      Shot("field-7-date");
      Click(Item(date, 1));
    });
    tap(field(u"@点検日"));
    EXPECT_DOUBLE_EQ(std::floor(table->GetCellDouble(field(u"@点検日"), kEditRowRecord, 0)), TodaySerial());
    WhenShown([](QWidget* date) {
      Click(Item(date, 3302));
      Shot("field-8-date-time");
      Click(Item(date, 1));
    });
    tap(field(u"@点検日時"));
    EXPECT_GT(table->GetCellDouble(field(u"@点検日時"), kEditRowRecord, 0), TodaySerial());

    // The photo field's menu: a name typed in.
    WhenShown([](QWidget* popup) {
      Shot("field-9-photo-menu");
      QAbstractButton* text = ButtonNamed(popup, QStringLiteral("文字入力・ファイルから選択する"));
      ASSERT_NE(text, nullptr);
      WhenShown([](QWidget* dialog) {
        EXPECT_TRUE(Item(dialog, 3302)->isVisible()) << "no file button for a photo";
        Type(Item(dialog, 3101), QStringLiteral("DSC0001.JPG"));
        Click(Item(dialog, 1));
      });
      Click(text);
    });
    tap(field(u"@状況写真1"));
    EXPECT_EQ(edit(u"@状況写真1"), u"DSC0001.JPG");

    // A relation text: the text dialog with its file button.
    WhenShown([](QWidget* text) {
      EXPECT_TRUE(Item(text, 3302)->isVisible());
      Type(Item(text, 3101), QStringLiteral("図面/街区12.pdf"));
      Click(Item(text, 1));
    });
    tap(field(u"@図面"));
    EXPECT_EQ(edit(u"@図面"), u"図面/街区12.pdf");
    EXPECT_EQ(pane.GetEditFlag(), 1);
    Shot("field-10-filled");

    // The second member of the staff is surveying: registering stamps them.
    QAbstractButton* staff = ButtonNamed(&dialog, QStringLiteral("調査員"));
    ASSERT_NE(staff, nullptr);
    OrvDb* staffTable = dialog.GetProject()->FindDb(u"M_Staff");
    ASSERT_NE(staffTable, nullptr);
    ASSERT_GE(staffTable->GetCount(0), 2);
    staffId = staffTable->GetCellInt(0, 2, 1);
    staffName = staffTable->CellText(1, 2);
    EXPECT_TRUE(ChooseFromMenu(staff, QString::fromStdU16String(staffTable->CellText(1, 2))));

    // Registered now without a question.
    Click(enter);
    EXPECT_EQ(answers.texts.size(), 1u) << "a question came again";
    EXPECT_EQ(table->GetCellInt(endFlg, record, 0), 1);
    EXPECT_TRUE(WaitFor([&] { return pane.GetEditedQueue().empty(); }, 10000));

    // Out through the 出力 menu as KML and Shapefile, and through the
    // command pad as CSV with its column types and field definitions.
    QAbstractButton* out = ButtonNamed(&dialog, QStringLiteral("出力"));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("KML 出力")));
    EXPECT_TRUE(ChooseFromMenu(out, QStringLiteral("シェープファイル出力")));
    CCommandPadDlg* pad = OpenCommandPad(dialog);
    ASSERT_NE(pad, nullptr);
    RunFromPad(pad, QStringLiteral("SaveCSV -utf8 -csvt -def"));
    pad->close();
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
  });

  // The saved project read back.
  ASSERT_GT(record, 0);
  OrvMgr saved(1);
  int code = 0;
  ASSERT_TRUE(saved.OpenFile(plat::FromUtf8(project.string()), &code, nullptr)) << code;
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(&saved);
  ASSERT_NE(survey, nullptr);
  OrvDb* table = survey->GetKindDb(kOrvKindPoint);
  auto value = [&](const char16_t* name) { return table->CellText(table->FindField(name), record); };
  EXPECT_EQ(value(u"UID"), uid);
  EXPECT_EQ(value(u"EndFlg"), u"1");
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@良好"), record, 0), 1);
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@種別"), record, 0), 2);
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@樹種"), record, 0), 3);
  EXPECT_DOUBLE_EQ(table->GetCellDouble(table->FindField(u"@幅員m"), record, 0), 5.5);
  EXPECT_EQ(value(u"@所見"), u"支柱に傾きあり");
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@柵"), record, 0), 1);
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@看板"), record, 0), 1);
  EXPECT_EQ(table->GetCellInt(table->FindField(u"@塗装色"), record, 0), 0xFF0000);
  EXPECT_DOUBLE_EQ(std::floor(table->GetCellDouble(table->FindField(u"@点検日"), record, 0)), TodaySerial());
  EXPECT_GT(table->GetCellDouble(table->FindField(u"@点検日時"), record, 0), TodaySerial());
  EXPECT_EQ(value(u"@状況写真1"), u"DSC0001.JPG");
  EXPECT_EQ(value(u"@図面"), u"図面/街区12.pdf");

  // The exports read back by GDAL, the registered point by its UID.
  const std::vector<fs::path> kml = FilesWithExtension(site, ".kml");
  const std::vector<fs::path> shp = FilesWithExtension(site, ".shp");
  const std::vector<fs::path> csv = FilesWithExtension(site, ".csv");
  ASSERT_EQ(kml.size(), 1u);
  ASSERT_EQ(shp.size(), 1u);
  ASSERT_EQ(csv.size(), 1u);
  const std::string where = " -where \"UID='" + plat::ToUtf8(uid) + "'\" ";
  const std::string shpInfo = Output("ogrinfo -ro -al -q" + where + "'" + shp[0].string() + "' 2>&1");
  const std::string csvInfo = Output("ogrinfo -ro -al -q" + where + "'" + csv[0].string() + "' 2>&1");
  const std::string kmlInfo = Output("ogrinfo -ro -al -q '" + kml[0].string() + "' 2>&1");
  // Kept beside the screenshots for a person to open.
  for (const fs::path& file : {kml[0], shp[0], csv[0]})
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
      if (entry.is_regular_file() && entry.path().string().rfind(file.parent_path() / file.stem(), 0) == 0)
        fs::copy_file(entry.path(), fs::path(Shots()) / entry.path().filename(), fs::copy_options::overwrite_existing);
  for (const std::string* info : {&shpInfo, &csvInfo, &kmlInfo}) {
    EXPECT_EQ(info->find("Warning"), std::string::npos) << *info;
    EXPECT_EQ(info->find("ERROR"), std::string::npos) << *info;
  }
  // What each item kind holds: the Shapefile the stored values (a code
  // list's code, a staff code), the CSV the values as the pane shows them.
  const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
  // A date and time kept as text has its month and day unpadded ("2027/1/1").
  const std::string todayText = QDate::currentDate().toString(QStringLiteral("yyyy/M/d")).toStdString();
  struct Held {
    const char* item;
    std::string shp, csv;
  };
  const Held held[] = {
      {"choice", "良好 (String) = T\n", "@良好 (String) = 1\n"},
      {"choice, not chosen", "要補修 (String) = F\n", "@要補修 (String) = 0\n"},
      {"multiple choice", "柵 (String) = T\n", "@柵 (String) = 1\n"},
      {"multiple choice", "看板 (String) = T\n", "@看板 (String) = 1\n"},
      {"text", "所見 (String) = 支柱に傾きあり\n", "@所見 (String) = 支柱に傾きあり\n"},
      {"number", "幅員m (Real) = 5.50\n", "@幅員m (Real) = 5.50\n"},
      {"date", "点検日 (Date) = " + today + "\n", "@点検日 (Date) = " + today + "\n"},
      {"date and time", "点検日時 (String) = " + todayText + " ", "@点検日時 (DateTime) = " + today + " "},
      {"colour", "塗装色 (String) = 0:   0: 255\n", "@塗装色 (String) =   0:   0: 255\n"},
      {"dictionary", "種別 (Integer) = 2\n", "@種別 (String) = 街灯\n"},
      {"dictionary", "樹種 (Integer) = 3\n", "@樹種 (String) = ケヤキ\n"},
      {"attachment", "状況写真1 (String) = DSC0001.JPG\n", "@状況写真1 (String) = DSC0001.JPG\n"},
      {"relation text", "図面 (String) = 図面/街区12.pdf\n", "@図面 (String) = 図面/街区12.pdf\n"},
      // The staff: the Shapefile its code, the CSV the name of the code.
      {"staff", "StaffID (Integer) = " + std::to_string(staffId) + "\n",
       "StaffID (String) = " + plat::ToUtf8(staffName) + "\n"},
  };
  for (const Held& h : held) {
    EXPECT_NE(shpInfo.find("  " + h.shp), std::string::npos) << h.item << "\n" << shpInfo;
    EXPECT_NE(csvInfo.find("  " + h.csv), std::string::npos) << h.item << "\n" << csvInfo;
  }
  // The KML's description table of the registered point names its staff
  // and its dictionary items' texts.
  const std::string uidRow = "<tr><td>UID</td><td>" + plat::ToUtf8(uid) + "</td></tr>";
  const size_t placemark = kmlInfo.find(uidRow);
  ASSERT_NE(placemark, std::string::npos) << kmlInfo;
  const size_t staffRow = kmlInfo.find("<tr><td>StaffID</td><td>", placemark);
  ASSERT_NE(staffRow, std::string::npos) << kmlInfo;
  EXPECT_EQ(staffRow, kmlInfo.find("<tr><td>StaffID</td><td>" + plat::ToUtf8(staffName) + "</td></tr>", placemark))
      << kmlInfo.substr(staffRow, 80);
  const size_t kindRow = kmlInfo.find("<tr><td>種別</td><td>", placemark);
  ASSERT_NE(kindRow, std::string::npos) << kmlInfo;
  EXPECT_EQ(kindRow, kmlInfo.find("<tr><td>種別</td><td>街灯</td></tr>", placemark)) << kmlInfo.substr(kindRow, 80);
  // The field definitions, in code page 932: every field by name and type.
  const std::string definition =
      Output("iconv -f CP932 -t UTF-8 '" + (csv[0].parent_path() / (csv[0].stem().string() + ".csv.def")).string() + "'");
  std::vector<std::string> lines;
  std::istringstream definitionLines(definition);
  for (std::string line; std::getline(definitionLines, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << definition;
  EXPECT_EQ(lines[0].rfind("UIDNo,UIDSub,UID,StaffID,@@@現況,@良好,", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find(",実数型,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(",カラー型,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(",日付時刻型,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(",文字型,"), std::string::npos) << "a dictionary field shows texts: " << lines[2];
  EXPECT_EQ(lines[3].rfind("SYSTEM,SYSTEM,SYSTEM,SYSTEM,択一項目,択一項目A,", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find(",複数選択項目PHOTO,"), std::string::npos) << lines[3];
}

}  // namespace
}  // namespace acceptance_walk
