// The program's file dialog driven like a user does: a save box's name
// follows the type chosen and the type follows a selected file, open boxes
// take several files, and the remembered boxes start where the last choice
// was made.
#include "ui/gui/qy_file_dialog2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kTypes[] = u"CSV (*.csv)|*.csv|Text (*.txt)|*.txt;*.text||";

QLineEdit* NameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }
QComboBox* TypeList(QFileDialog* dialog) { return dialog->findChild<QComboBox*>("fileTypeCombo"); }

// Picks the entry of the type list as a user does.
void ChooseType(QFileDialog* dialog, int index) {
  QComboBox* types = TypeList(dialog);
  ASSERT_NE(types, nullptr);
  types->setCurrentIndex(index);
  // A click on an entry: the list reports the index and the text.
  Q_EMIT types->activated(index);
  Q_EMIT types->textActivated(types->itemText(index));
  QCoreApplication::processEvents();
}

void Accept(QFileDialog* dialog) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open)
      ->click();
}

class FileDialog2Test : public ::testing::Test {
 protected:
  FileDialog2Test() {
    for (const char* name : {"b.txt", "c.csv", "d.csv", "e.csv"}) std::ofstream(scratch.Path(name)) << "x";
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~FileDialog2Test() override { QyResetProfileStore(); }
  TestScratch scratch;
};

TEST_F(FileDialog2Test, ASaveBoxsNameFollowsTheChosenTypeAndTheTypeASelectedFile) {
  QyFileDialog2 box(false, u"csv", u"a.csv", kTypes, nullptr, scratch.Wide(""));
  QFileDialog* dialog = box.Dialog();
  int result = 0;
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("a.csv"));
    ChooseType(dialog, 1);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("a.txt"));
    EXPECT_EQ(box.TypeIndex(), 2);
    ChooseType(dialog, 0);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("a.csv"));
    // Selecting an existing file picks its type.
    EXPECT_EQ(box.SelectTypeForName(u"b.txt"), 2);
    EXPECT_EQ(TypeList(dialog)->currentIndex(), 1);
    EXPECT_EQ(box.SelectTypeForName(u"noext"), 0);
    EXPECT_EQ(box.SelectTypeForName(u"x.png"), 0);
    NameBox(dialog)->setText(QStringLiteral("report"));
    Accept(dialog);
  });
  result = box.DoModal();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(box.GetPathName(), scratch.Wide("report.csv")) << "the default extension is added";
  EXPECT_EQ(box.RunMultiSelect(), 0) << "a save box takes no several files";
}

TEST_F(FileDialog2Test, TheProposedNamesTypeComesFirst) {
  QyFileDialog2 box(false, u"", u"x.txt", kTypes, nullptr);
  ASSERT_EQ(box.Types().size(), 2u);
  EXPECT_EQ(box.Types()[0].first, u"Text (*.txt)");
  QyFileDialog2 open(true, u"", u"x.txt", kTypes, nullptr);
  EXPECT_EQ(open.Types()[0].first, u"CSV (*.csv)") << "open boxes keep the order";
}

// The type order of each form: the first pattern holding the name's
// extension comes first (one that is first already leaves the order); the
// classic form compares whole extensions and orders open boxes too.
TEST_F(FileDialog2Test, EachFormPutsTheTypeOfTheNameFirst) {
  constexpr char16_t kThree[] = u"A|*.a|Backup|*.bak|B|*.b;*.bb||";
  struct Case {
    bool open, classic;
    const char16_t* types;
    const char16_t* name;
    const char16_t* first;
  } const cases[] = {
      {false, false, kThree, u"x.b", u"Backup"},  // a substring of "*.bak"
      {false, true, kThree, u"x.b", u"B"},
      {true, true, kThree, u"x.B", u"B"},
      {true, false, kThree, u"x.b", u"A"},
      {false, true, kThree, u"x.bb", u"B"},
      {false, true, kThree, u"x.c", u"A"},
      {false, false, u"T|*.txt|U|*.txt||", u"x.txt", u"T"},  // first already: no change
  };
  for (const Case& c : cases) {
    QyFileDialog2 box(c.open, u"", c.name, c.types, nullptr, {}, {}, c.classic);
    ASSERT_FALSE(box.Types().empty());
    EXPECT_EQ(box.Types()[0].first, c.first) << c.open << c.classic << plat::ToUtf8(c.name);
  }
  QyFileDialog2 second(false, u"", u"x.txt", u"T|*.txt|U|*.txt||", nullptr);
  EXPECT_EQ(second.Types()[1].first, u"U");
}

// The classic form makes a doubled separator of the proposed name's folder
// one, so the box starts in that folder.
TEST_F(FileDialog2Test, TheClassicFormCleansTheProposedFolder) {
  const std::string doubled = scratch.Path("") + "//b.txt";
  QyFileDialog2 box(true, u"txt", plat::FromUtf8(doubled), kTypes, nullptr, {}, {}, true);
  EXPECT_EQ(QDir::cleanPath(box.Dialog()->directory().absolutePath()).toStdString(),
            QDir::cleanPath(QString::fromStdString(scratch.Path(""))).toStdString());
  EXPECT_EQ(box.Types()[0].first, u"Text (*.txt)");
}

// Pickers without a remembered folder are classic under "Mode" 0 only;
// the remembered ones never are.
TEST_F(FileDialog2Test, TheModeSettingMakesThePlainPickersClassic) {
  std::vector<QyPickRequest> asked;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request);
    return std::u16string();
  });
  QyPickRequest open;
  for (int mode : {1, 0, -1, 9}) {
    QyWriteProfileInt(u"FileDialog", u"Mode", mode);
    asked.clear();
    QyPick(nullptr, open);
    QyPickFiles(nullptr, open);
    QyFileDialogRemembered(1, u"", u"", kTypes, u"", u"", u"TestDlg", u"Key", 0, nullptr);
    QyFileDialogRemembered(0, u"", u"", kTypes, u"", u"", u"", u"", 0, nullptr);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].classic, mode == 0) << mode;
    EXPECT_EQ(asked[1].classic, mode == 0) << mode;
    EXPECT_FALSE(asked[2].classic) << mode;
    EXPECT_EQ(asked[3].classic, mode == 0) << mode << " no remembered folder";
  }
  QySetPickerHook(previous);
}

// A proposed name whose folder exists starts the dialog there with the bare
// name, over a start folder of the caller's or a kept one; a name in a
// missing folder leaves name and start alone. The classic form takes both
// as given.
TEST_F(FileDialog2Test, AProposedNamesFolderStartsTheDialogOnlyWhenItExists) {
  fs::create_directories(scratch.Path("named"));
  fs::create_directories(scratch.Path("kept"));
  QyWriteProfileString(u"TestDlg", u"Kept", scratch.Wide("kept").c_str());
  std::vector<QyPickRequest> asked;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request);
    return std::u16string();
  });
  const std::u16string named = scratch.Wide("named/a.csv");
  const std::u16string missing = scratch.Wide("gone/a.csv");
  struct Case {
    int mode;
    std::u16string name, start, section, wantStart, wantName;
  } const cases[] = {
      {1, named, u"", u"TestDlg", scratch.Wide("named/"), u"a.csv"},
      {1, named, scratch.Wide("kept"), u"", scratch.Wide("named/"), u"a.csv"},
      {1, missing, u"", u"TestDlg", scratch.Wide("kept"), missing},
      {1, missing, scratch.Wide("kept"), u"", scratch.Wide("kept"), missing},
      {1, u"a.csv", u"", u"TestDlg", scratch.Wide("kept"), u"a.csv"},
      {0, named, u"", u"", u"", named},
      {0, named, u"", u"TestDlg", scratch.Wide("named/"), u"a.csv"},
  };
  for (const Case& c : cases) {
    QyWriteProfileInt(u"FileDialog", u"Mode", c.mode);
    asked.clear();
    QyFileDialogRemembered(0, u"csv", c.name, kTypes, u"", c.start, c.section, u"Kept", 0, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].startFolder, c.wantStart) << c.mode << " " << plat::ToUtf8(c.name);
    EXPECT_EQ(asked[0].proposedName, c.wantName) << c.mode << " " << plat::ToUtf8(c.name);
  }
  QyWriteProfileInt(u"FileDialog", u"Mode", 1);
  QyPickRequest plain;
  plain.kind = QyPickKind::kSaveFile;
  plain.proposedName = named;
  asked.clear();
  QyPick(nullptr, plain);
  plain.proposedName = missing;
  QyPick(nullptr, plain);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].startFolder, scratch.Wide("named/"));
  EXPECT_EQ(asked[0].proposedName, u"a.csv");
  EXPECT_EQ(asked[1].startFolder, u"");
  EXPECT_EQ(asked[1].proposedName, missing);
  QySetPickerHook(previous);
}

// The picker of several files starts in the current folder when its start
// folder is none or does not exist, under every "Mode".
TEST_F(FileDialog2Test, SeveralFilesStartInTheCurrentFolderForAMissingStart) {
  std::vector<QyPickRequest> asked;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    asked.push_back(request);
    return std::u16string();
  });
  const std::u16string current = QDir::currentPath().toStdU16String();
  struct Case {
    std::u16string start, want;
  } const cases[] = {
      {scratch.Wide(""), scratch.Wide("")},
      {scratch.Wide("gone"), current},
      {scratch.Wide("b.txt"), current},
      {u"", current},
  };
  for (int mode : {1, 0}) {
    QyWriteProfileInt(u"FileDialog", u"Mode", mode);
    for (const Case& c : cases) {
      QyPickRequest request;
      request.startFolder = c.start;
      asked.clear();
      EXPECT_TRUE(QyPickFiles(nullptr, request).empty());
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].kind, QyPickKind::kOpenFiles);
      EXPECT_EQ(asked[0].startFolder, c.want) << mode << " " << plat::ToUtf8(c.start);
    }
  }
  QyWriteProfileInt(u"FileDialog", u"Mode", 1);
  QySetPickerHook(previous);
}

TEST_F(FileDialog2Test, AnOpenBoxKeepsItsNameAndTakesSeveralFiles) {
  QyFileDialog2 box(true, u"", u"", kTypes, nullptr, scratch.Wide(""));
  QFileDialog* dialog = box.Dialog();
  QTimer::singleShot(0, [&] {
    NameBox(dialog)->setText(QStringLiteral("\"c.csv\" \"d.csv\" \"e.csv\""));
    ChooseType(dialog, 1);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("\"c.csv\" \"d.csv\" \"e.csv\""));
    EXPECT_EQ(box.SelectTypeForName(u"b.txt"), -1);
    ChooseType(dialog, 0);
    NameBox(dialog)->setText(QStringLiteral("\"c.csv\" \"d.csv\" \"e.csv\""));
    Accept(dialog);
  });
  ASSERT_EQ(box.RunMultiSelect(), 1);
  std::vector<std::u16string> paths;
  ASSERT_EQ(box.GetPathNames(paths), 3);
  for (const char* name : {"c.csv", "d.csv", "e.csv"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), scratch.Wide(name)), paths.end()) << name;
  EXPECT_EQ(box.Folder(), scratch.Wide());
}

TEST_F(FileDialog2Test, RememberedBoxesStartWhereTheLastChoiceWasMade) {
  fs::create_directories(scratch.Path("photos"));
  std::ofstream(scratch.Path("photos/p1.csv")) << "x";
  std::vector<QString> starts;
  const auto answer = [&](const QString& name) {
    QTimer::singleShot(0, [&, name] {
      auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      starts.push_back(dialog->directory().absolutePath());
      NameBox(dialog)->setText(name);
      Accept(dialog);
    });
  };
  answer(QString::fromStdString(scratch.Path("photos/p1.csv")));
  EXPECT_EQ(QyFileDialogRemembered(1, u"csv", u"", kTypes, u"写真を開く", u"", u"TestDlg", u"PhotoFolder", 0, nullptr),
            scratch.Wide("photos/p1.csv"));
  EXPECT_EQ(QyGetProfileString(u"TestDlg", u"PhotoFolder", u""), scratch.Wide("photos/"));
  answer(QStringLiteral("p1.csv"));
  EXPECT_EQ(QyFileDialogRemembered(1, u"csv", u"", kTypes, u"写真を開く", u"", u"TestDlg", u"PhotoFolder", 0, nullptr),
            scratch.Wide("photos/p1.csv"));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].toStdString(), fs::path(scratch.Path("photos")).string()) << "the second box starts there";
}

}  // namespace
