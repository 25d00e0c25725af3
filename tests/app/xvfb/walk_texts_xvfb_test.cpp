// The walk's texts scene: what the main window, the menus of its buttons, a
// file dialog and the three pages of the management tool show is Japanese,
// with no English word but the names of formats and systems, and no Windows
// path or instruction that only means something on Windows.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cctype>
#include <fstream>
#include <map>
#include <set>

#include "acceptance_walk.h"
#include "app/gui/kanri_sheet.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/record_folders.h"

namespace acceptance_walk {
namespace walk_texts {

// The words the program shows as they stand: names of formats, systems and
// units, and the captions its dialogs are given in these very letters.
const std::set<QString>& AllowedWords() {
  static const std::set<QString> words = {
      "GPS", "KML", "KMZ", "PDF", "CSV", "UID", "DXF", "SXF", "TIFF", "GeoTIFF", "PNG", "JPEG", "JPG", "BMP",
      "GML", "XML", "HTML", "URL", "NMEA", "ID", "GIS", "TIN", "DB", "km", "OK", "Cancel", "UNDO", "REDO",
      "Excel", "Web", "WMS", "WMTS", "QR", "SHP", "Shape", "orv", "orvex", "csv", "txt", "mm", "USB", "API",
      // The program's name and the form of its title.
      "Velunor", "Version",
      // The web maps the map links open, by their own names.
      "Google", "Bing", "Yahoo", "OpenStreetMap",
      // The serial receiver's settings as the management tool names them.
      "COM", "Baud", "Garmin",
  };
  return words;
}

struct Shown {
  std::string where;
  QString text;
};

void Add(std::vector<Shown>* shown, const std::string& where, const QString& text) {
  if (!text.trimmed().isEmpty()) shown->push_back({where, text});
}

void CollectMenu(QMenu* menu, const std::string& where, std::vector<Shown>* shown, int depth = 0) {
  if (menu == nullptr || depth > 4) return;
  Add(shown, where, menu->title());
  for (QAction* action : menu->actions()) {
    if (!action->isVisible() || action->isSeparator()) continue;
    Add(shown, where + " > " + action->text().toStdString(), action->text());
    CollectMenu(action->menu(), where + " > " + action->text().toStdString(), shown, depth + 1);
  }
}

// Every text a user can read in the window: its title, the captions of its
// buttons and their menus, labels, group titles, tabs, list entries, column
// headings, tooltips and the values in edit fields, of the controls that are
// shown.
void CollectTexts(QWidget* window, const std::string& where, std::vector<Shown>* shown) {
  Add(shown, where + " (title)", window->windowTitle());
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (!widget->isVisibleTo(window)) continue;
    const std::string name = where + " / " + widget->metaObject()->className();
    Add(shown, name + " (tip)", widget->toolTip());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      Add(shown, name, button->text());
      if (auto* push = qobject_cast<QPushButton*>(widget)) CollectMenu(push->menu(), name + " " + push->text().toStdString(), shown);
      if (auto* tool = qobject_cast<QToolButton*>(widget)) CollectMenu(tool->menu(), name, shown);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QString text = label->text();
      text.remove(QRegularExpression("<[^>]*>"));
      Add(shown, name, text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      Add(shown, name, group->title());
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) Add(shown, name, tabs->tabText(i));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      if (!combo->isEditable())
        for (int i = 0; i < combo->count(); ++i) Add(shown, name, combo->itemText(i));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      Add(shown, name + " (hint)", edit->placeholderText());
      // A value the program puts there by default is its own text as well:
      // a program or folder of this system, never one of Windows.
      Add(shown, name + " (value)", edit->text());
    } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
      if (QAbstractItemModel* model = header->model())
        for (int i = 0; i < model->columnCount(); ++i)
          if (!header->isSectionHidden(i)) Add(shown, name, model->headerData(i, header->orientation()).toString());
    }
  }
}

// The rows of a file dialog's detail view: each file's kind and date, as the
// view shows them.
void CollectFileRows(QFileDialog& files, const std::string& where, std::vector<Shown>* shown) {
  auto* view = files.findChild<QTreeView*>("treeView");
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  const QModelIndex root = view->rootIndex();
  ASSERT_TRUE(WaitFor([&] { return model->rowCount(root) > 0; })) << "the dialog lists no file";
  for (int row = 0; row < model->rowCount(root); ++row) {
    for (int column = 2; column <= 3; ++column) {
      Add(shown, where + " row " + std::to_string(row) + " column " + std::to_string(column),
          model->data(model->index(row, column, root)).toString());
    }
  }
}

// The captions of the shipped command buttons that open a menu: the buttons
// whose id has more than one line in the command definitions.
std::vector<QString> MenuButtonCaptions() {
  std::ifstream in(VELUNOR_SOURCE_DIR "/resources/Command.prm");
  std::map<int, std::vector<QString>> lines;
  std::vector<int> order;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line[0] == '@' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const QStringList fields = QString::fromStdString(line).split(',');
    if (fields.size() < 2) continue;
    const int id = fields[0].toInt();
    if (lines[id].empty()) order.push_back(id);
    lines[id].push_back(QString(fields[1]).replace("\\n", "\n"));
  }
  std::vector<QString> captions;
  for (int id : order)
    if (lines[id].size() > 1) captions.push_back(lines[id].front());
  return captions;
}

// What is wrong with a text shown: its English words and its Windows paths
// and instructions; empty when nothing is.
// The names the project gives (its title, its layers') are the user's own
// and left out; a folder of this system is a path, not words.
QString Faults(const QString& text, const std::vector<QString>& projectNames = {}) {
  QStringList faults;
  QString plain = text;
  plain.remove('&');
  for (const QString& name : projectNames)
    if (!name.isEmpty()) plain.replace(name, QStringLiteral("　"));
  const bool path = plain.trimmed().startsWith('/');
  static const QRegularExpression word("[A-Za-z]+");
  for (auto match = word.globalMatch(plain); !path && match.hasNext();) {
    const QString w = match.next().captured();
    if (w.size() > 1 && AllowedWords().count(w) == 0) faults << "English \"" + w + "\"";
  }
  static const QRegularExpression windowsPath(R"([A-Za-z]:[\\/]|%[A-Za-z0-9_()]+%|\\|\.exe\b)");
  if (windowsPath.match(plain).hasMatch()) faults << "a Windows path";
  for (const char16_t* windowsOnly : {u"Windows", u"DirectShow", u"ストアアプリ", u"スタートメニュー"})
    if (plain.contains(QString::fromUtf16(windowsOnly))) faults << "Windows only";
  return faults.join(", ");
}

std::string Report(const std::vector<Shown>& shown, const std::vector<QString>& projectNames) {
  std::string report;
  for (const Shown& s : shown)
    if (const QString faults = Faults(s.text, projectNames); !faults.isEmpty())
      report += "\n  " + s.where + ": \"" + s.text.toStdString() + "\": " + faults.toStdString();
  return report;
}

// The checker itself: it finds what it must and lets the program's own
// Japanese pass.
TEST(WalkTexts, TheCheckerFindsEnglishWordsAndWindowsPaths) {
  const struct {
    const char16_t* text;
    bool faulty;
  } cases[] = {
      {u"その他...", false},
      {u"Other...", true},
      {u"GPS 移動方向に画面を回転させる", false},
      {u"Camera Roll", true},
      {u"%ProgramW6432%\\Windows Journal\\Journal.exe", true},
      {u"C:/Program Files", true},
      {u"ストアアプリ（Windows8以降）のカメラアプリを利用する", true},
      {u"（DirectShow)ビデオキャプチャーを利用する", true},
      {u"2026/12/29 9:00", false},
      {u"29 Dec 2026 09:00", true},
      {u"フォルダー", false},
      {u"Folder", true},
      {u"km/h", false},
      {u"Y=-7,318.6", false},
      {u"/home/user/Pictures/Camera Roll/", false},
      {u"/home/user/Journal.exe", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!Faults(QString::fromUtf16(c.text)).isEmpty(), c.faulty) << QString::fromUtf16(c.text).toStdString();
}

// Runs what opens a menu, at once or later from the program's queue, reads
// the menu once it shows and closes it without a choice; false when no menu
// showed. With a name, a screenshot of the open menu is taken.
bool ReadPopupOpenedBy(const std::function<void()>& open, const std::string& where, std::vector<Shown>* shown,
                       const std::string& shot) {
  bool read = false;
  QTimer probe;
  probe.setInterval(50);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (read || menu == nullptr || !menu->isVisible()) return;
    read = true;
    CollectMenu(menu, where, shown);
    if (!shot.empty()) Shot(shot);
    menu->close();
  });
  probe.start();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  open();
  return WaitFor([&] { return read && QApplication::activePopupWidget() == nullptr; });
}

TEST_F(AcceptanceWalk, EveryWindowAndMenuSpeaksJapaneseWithoutWindowsPaths) {
  std::vector<Shown> shown;
  std::vector<QString> projectNames;
  RunProgram([&](CVelunorDlg& dialog) {
    OrvMgr* project = dialog.GetProject();
    ASSERT_NE(project, nullptr);
    projectNames.push_back(QString::fromStdU16String(project->GetTitle()));
    for (int i = 0; i < project->GetLayerCount(); ++i)
      if (OrvLayer* layer = project->GetLayerAt(i)) {
        projectNames.push_back(QString::fromStdU16String(layer->GetTitle()));
      }
    std::vector<OrvDb*> tables;
    OrvDbRegistryForEach(&tables);
    for (const OrvDb* table : tables) projectNames.push_back(QString::fromStdU16String(table->GetTitle()));
    // The longest first, so that a name inside another goes with it.
    std::sort(projectNames.begin(), projectNames.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    CollectTexts(&dialog, "main window", &shown);
    // The six buttons between the record pane and the map, which have no
    // caption, show their pictures.
    for (int id = 1010; id <= 1015; ++id) {
      auto* button = dialog.findChild<QAbstractButton*>(QString("Button%1").arg(id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_TRUE(button->isVisible()) << id;
      EXPECT_FALSE(button->icon().isNull()) << "button " << id << " shows neither caption nor picture";
    }
    // The menu of every button that opens one, as the hand opens it.
    int menus = 0;
    for (const QString& caption : MenuButtonCaptions()) {
      QAbstractButton* button = ButtonNamed(&dialog, caption);
      if (button == nullptr) continue;
      ClickOpeningPopup<QMenu>(button, button->rect().center(), [&](QMenu& menu) {
        CollectMenu(&menu, "menu of " + caption.toStdString(), &shown);
        ++menus;
        menu.close();
      });
    }
    EXPECT_GE(menus, 10) << "few button menus opened";

    // The menus that only a click builds: the attachment strip's menu of
    // a photo, a voice memo and another file of the current record, and the
    // map's menu of a quick right click.
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    OrvLayer* survey = pane.GetSurveyLayer();
    ASSERT_NE(survey, nullptr);
    const std::string folder =
        plat::ToUtf8(GetRecordFolderPath(survey, pane.GetCurrentUid(), pane.GetCurrentRecord(), 0));
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/photo.jpg"), "JPEG"));
    std::ofstream(folder + "/memo.wav") << "RIFF";
    std::ofstream(folder + "/note.txt") << "note";
    AttachmentStripWidget* strip = dialog.GetDbListWnd()->AttachmentStrip();
    ASSERT_NE(strip, nullptr);
    strip->Refresh();
    ASSERT_EQ(strip->Items().size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return strip->Cells().size() == 3; })) << "the strip lays out no cells";
    for (size_t i = 0; i < strip->Cells().size(); ++i) {
      const PaneRect& cell = strip->Cells()[i];
      const std::string where = "attachment strip menu of " + plat::ToUtf8(strip->Items()[i].name);
      const QPoint at(cell.x + cell.w / 2, cell.y + cell.h / 2);
      EXPECT_TRUE(ReadPopupOpenedBy([&] { Click(strip, at); }, where, &shown, i == 0 ? "texts-3-strip-menu" : ""))
          << where;
    }
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    const QPoint middle = map->rect().center();
    EXPECT_TRUE(ReadPopupOpenedBy(
        [&] {
          SendMouse(map, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
          SendMouse(map, QEvent::MouseButtonRelease, middle, Qt::RightButton, Qt::NoButton);
        },
        "map's right-click menu", &shown, "texts-4-map-menu"));

    // The windows the menus open: a modal one is read and cancelled, the
    // windows that stay beside the map are read and closed.
    const struct {
      const char16_t* button;
      const char16_t* item;  // null: the button itself
      const char* shot = nullptr;  // a screenshot of what it opened, by this name
    } opens[] = {
        {u"作図", u"作図パレット"},
        {u"作図", u"ポイント作図"},
        {u"検索", u"属性検索..."},
        {u"ツール", u"GPS ログ再生"},
        {u"ツール", u"住所検索"},
        {u"付箋紙", u"付箋紙管理"},
        {u"編集", u"調査状況の集計"},
        {u"クイック", nullptr},
        // Items that open a menu of their own, and a window beside the map
        // that waits for a receiver.
        {u"検索", u"表示の絞り込み...", "texts-5-filter-menu"},
        {u"背景", u"背景メニュー...", "texts-6-background-menu"},
        {u"GPS\nモニター", nullptr, "texts-7-gps-monitor"},
    };
    int menusOfItems = 0;
    for (const auto& open : opens) {
      const QString caption = QString::fromUtf16(open.button);
      const std::string where = caption.toStdString() + (open.item ? " / " + QString::fromUtf16(open.item).toStdString() : "");
      QAbstractButton* button = ButtonNamed(&dialog, caption);
      if (button == nullptr) {
        ADD_FAILURE() << "no button " << where;
        continue;
      }
      QList<QPointer<QWidget>> before;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) before.push_back(top);
      // The hand looks for a modal window of this item only while the item is done.
      auto looking = std::make_shared<bool>(true);
      // A menu the item opens in turn is read and closed without a choice.
      QTimer menuProbe;
      menuProbe.setInterval(50);
      QObject::connect(&menuProbe, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible() || open.item == nullptr) return;
        for (QAction* action : menu->actions())
          if (action->text() == QString::fromUtf16(open.item)) return;  // the button's own menu
        CollectMenu(menu, where + " menu", &shown);
        if (open.shot != nullptr) Shot(open.shot);
        ++menusOfItems;
        menu->close();
      });
      menuProbe.start();
      WhenModalAccepted([&, looking](QWidget& window) { return *looking && &window != &dialog; },
                        [&](QWidget& window) {
                          CollectTexts(&window, where, &shown);
                          if (auto* asked = qobject_cast<QDialog*>(&window)) asked->reject(); else window.close();
                        });
      if (open.item == nullptr)
        Click(button);
      else
        EXPECT_TRUE(ChooseFromMenu(button, QString::fromUtf16(open.item))) << where;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
      *looking = false;
      if (open.shot != nullptr && open.item == nullptr) Shot(open.shot);
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (before.contains(QPointer<QWidget>(top)) || !top->isVisible() || top->windowType() == Qt::Popup ||
            top->windowType() == Qt::ToolTip)
          continue;
        CollectTexts(top, where, &shown);
        top->close();
      }
    }

    EXPECT_EQ(menusOfItems, 2) << "the items that open a menu of their own opened none";
    // The GPS monitor opened and closed again, with no receiver behind it.
    EXPECT_TRUE(WaitFor([&] { return !ButtonNamed(&dialog, QString::fromUtf16(u"GPS\nモニター"))->isChecked(); }));

    // A file dialog in its detail view, over the project's folder.
    QAbstractButton* search = ButtonNamed(&dialog, QStringLiteral("検索"));
    ASSERT_NE(search, nullptr);
    bool listed = false;
    std::function<void()> answer = [&] {
      QFileDialog* files = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(top); found != nullptr && found->isVisible()) files = found;
      if (files == nullptr) {
        QTimer::singleShot(100, answer);
        return;
      }
      files->setDirectory(QString::fromStdString(site.string()));
      files->setViewMode(QFileDialog::Detail);
      CollectTexts(files, "file dialog", &shown);
      CollectFileRows(*files, "file dialog", &shown);
      Shot("texts-1-file-dialog");
      listed = true;
      files->reject();
    };
    QTimer::singleShot(300, answer);
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("CSV 検索...")));
    ASSERT_TRUE(WaitFor([&] { return listed; })) << "no file dialog";

    // The management tool's three pages.
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);
    bool walked = false;
    WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
      for (int page = 0; page < sheet.GetPageCount(); ++page) {
        ASSERT_TRUE(sheet.SetActivePage(page));
        QCoreApplication::processEvents();
        CollectTexts(&sheet, "management tool page " + std::to_string(page + 1), &shown);
        if (page == 1) ShotOfDialog(sheet, "texts-2-management-camera");
      }
      walked = true;
      QAbstractButton* cancel = ButtonNamed(&sheet, QString::fromUtf16(u"キャンセル"));
      ASSERT_NE(cancel, nullptr);
      Click(cancel);
    });
    ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール"));
    EXPECT_TRUE(WaitFor([&] { return walked; }));
  });
  if (std::getenv("VELUNOR_WALK_TEXTS_DUMP") != nullptr)
    for (const Shown& s : shown) std::printf("%s: %s\n", s.where.c_str(), s.text.toStdString().c_str());
  EXPECT_EQ(Report(shown, projectNames), "");
}

}  // namespace walk_texts
}  // namespace acceptance_walk
