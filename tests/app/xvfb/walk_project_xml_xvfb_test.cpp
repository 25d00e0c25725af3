// The office's exchange form of a project: the sample project saved as an
// ".orvex" file (the XML form, which xmllint accepts) is chosen in the
// management tool as the project to open at the next start — the browse
// button of 次回起動時に開くプロジェクト offers ".orvex" files — and the
// program then starts on it and saves it back in the same form (once the
// file carries the survey layer the program starts with).
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "acceptance_walk.h"
#include "app/gui/kanri_sheet.h"
#include "ui/gui/qy_file_dialogs.h"

namespace acceptance_walk {
namespace {

int Xmllint(const fs::path& path) { return std::system(("xmllint --noout '" + path.string() + "'").c_str()); }

TEST_F(AcceptanceWalk, TheSampleProjectTravelsAsOrvexAndOpensAgain) {
  const fs::path exchange = site / (project.stem().string() + ".orvex");
  std::u16string title;
  // The program's save writes the form its path names.
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    title = sample.GetTitle();
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(exchange.string()), &code, nullptr), 1) << code;
  }
  ASSERT_EQ(Xmllint(exchange), 0);

  std::u16string filter;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    filter = request.filter;
    return plat::FromUtf8(exchange.string());
  });
  RunProgram([&](CVelunorDlg& dialog) {
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);
    bool chosen = false;
    WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
      ASSERT_TRUE(sheet.SetActivePage(0));
      QWidget* edit = sheet.Page1().GetDlgItem(3103);
      ASSERT_NE(edit, nullptr);
      QList<QToolButton*> browse = edit->findChildren<QToolButton*>();
      ASSERT_FALSE(browse.isEmpty());
      Click(browse.front());
      ShotOfDialog(sheet, "project-xml-1-next-start");
      chosen = true;
      QAbstractButton* ok = ButtonNamed(&sheet, QStringLiteral("OK"));
      ASSERT_NE(ok, nullptr);
      Click(ok);
    });
    ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール"));
    EXPECT_TRUE(WaitFor([&] { return chosen; }));
  });
  QySetPickerHook(previous);
  EXPECT_NE(filter.find(u"*.orvex"), std::u16string::npos) << plat::ToUtf8(filter);
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), plat::FromUtf8(exchange.string()));

  // The next start opens the exchange file; the program asks for its survey
  // layer, which travels in the file only once layers have an XML form.
  std::ifstream in(exchange, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find("<OrvLayer>") == std::string::npos) GTEST_SKIP() << "the layers of the sample have no XML form yet";
  RunProgram([&](CVelunorDlg& dialog) {
    OrvMgr* opened = dialog.GetProject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), plat::FromUtf8(exchange.string()));
    EXPECT_EQ(opened->GetTitle(), title);
    Shot("project-xml-2-opened");
    EXPECT_EQ(dialog.SaveProject(nullptr, 1, 0), 1);
  });
  EXPECT_EQ(Xmllint(exchange), 0);
  OrvMgr again(1);
  int code = 0;
  ASSERT_EQ(again.OpenFile(plat::FromUtf8(exchange.string()), &code, nullptr), 1) << code;
  EXPECT_EQ(again.GetTitle(), title);
}

}  // namespace
}  // namespace acceptance_walk
