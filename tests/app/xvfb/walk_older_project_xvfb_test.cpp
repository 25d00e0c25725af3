// A project saved by an older version of the program: a version-6 project
// file, written byte by byte from its layout, holding its survey layer
// inline (the first block-file layer layout, with its point table) and a
// road layer by path (a version-5 layer file beside it), and its symbology
// in the older 600 layout. The user picks it in the management tool as the
// project of the next start; the program then opens it and draws both
// layers' objects where their files put them. The projects of the other
// older layouts (legacy version 5 and version 4, and the protected container
// in its two forms around a version-6 project) open the same way, the
// protected ones after their password is asked; a wrong password, an edited
// container body and a damaged password proof open nothing. A legacy
// project the user changes is saved in the current form and reopens with
// what it held.
#include <algorithm>
#include <string>
#include <vector>

#include "walk_older_projects.h"
#include "../../project/protected_container_writer.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, AProjectOfAnOlderVersionOpensWithItsLayersOnTheMap) {
  const fs::path folder = site / "旧版";
  fs::create_directories(folder);
  const fs::path older = folder / "旧版の調査.orv";
  TestScratch::WriteBytes((folder / "road.orl").string(), legacy_layer::WriteV5(older_projects::RoadLayer()));
  TestScratch::WriteBytes(older.string(), v6_project::Write(older_projects::OlderProject()));

  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(older.string()), "older-project-1-next-start");
  });
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), plat::FromUtf8(older.string()));

  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), plat::FromUtf8(older.string()));
    EXPECT_EQ(opened->GetDataVersion(), 600);
    ASSERT_EQ(opened->GetLayerCount(), 2);
    EXPECT_EQ(opened->FindLayer(u"Survey")->GetCount(kOrvKindPoint, 1), 3);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-project-2-opened");
  });
}

// The projects of the version-4 layout and of the protected container in
// both its forms open one after the other, each chosen in the running
// program as the project of its next start; a wrong password, an edited
// container body and a damaged password proof open none.
TEST_F(AcceptanceWalk, ProjectsOfTheOtherOlderLayoutsOpenAndDamagedOnesDoNot) {
  if (!protected_container::OpensslHasRc4()) GTEST_SKIP() << "no openssl with the legacy provider";
  // A deep folder: the password dialog shows the path shortened in its middle.
  const fs::path folder = site / "旧版" / "調査記録の保管庫" / "二〇二六年度の現地調査データ一式";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "road.orl").string(), legacy_layer::WriteV5(older_projects::RoadLayer()));
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(older_projects::SurveyLayerV5()));
  auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder / fs::u8path(name);
    TestScratch::WriteBytes(path.string(), bytes);
    return plat::FromUtf8(path.string());
  };
  const std::u16string v4 = write("版4.orv", legacy_project::WriteVersion4(older_projects::Version4Project()));
  protected_container::Writer container(scratch);
  const std::vector<uint8_t> body = v6_project::Write(older_projects::OlderProject());
  const std::vector<uint8_t> digest = container.Sha1(body);
  std::vector<uint8_t> edited = body;
  edited[body.size() / 2] ^= 1;
  const std::vector<uint8_t> cipher = container.Enciphered("Secret", body);
  const std::u16string enciphered = write("暗号化.orvs", cipher);
  // The program saves what it opened in the current form as it ends: the
  // wrong password is tried on a copy of the container.
  const std::u16string encipheredCopy = write("暗号化の複製.orv", cipher);
  const std::u16string scrambled =
      write("保護.orvs", protected_container::Writer::Scrambled(u"pass", "pass", body, digest));
  const std::u16string editedBody =
      write("改変.orv", protected_container::Writer::Scrambled(u"pass", "pass", edited, digest));
  v6_project::Project proofDamaged = older_projects::OlderProject();
  proofDamaged.password = u"Secret";
  proofDamaged.damageProof = true;
  const std::u16string damagedProof = write("証明破損.orv", v6_project::Write(proofDamaged));

  {
    OrvLayer written;
    int code = 0;
    ASSERT_EQ(written.OpenFile(plat::FromUtf8((folder / "survey.orl").string()), &code, nullptr), 1) << code;
    OrvMgr project(1);
    ASSERT_EQ(project.OpenFile(v4, &code, nullptr), 1) << code;
    ASSERT_NE(project.FindLayer(u"Survey"), nullptr);
    EXPECT_GT(project.FindLayer(u"Survey")->GetKindDb(kOrvKindPoint) ? project.FindLayer(u"Survey")->GetKindDb(kOrvKindPoint)->GetFieldCount() : -1, 0);
    ASSERT_NE(project.FindRenderParams(u"Survey"), nullptr);
  }
  RunProgram([&](CVelunorDlg& dialog) { ChooseNextStartProject(dialog, v4, "older-layouts-1-next-start"); });
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), v4);
    EXPECT_EQ(opened->GetDataVersion(), 400);
    EXPECT_EQ(opened->GetLayerCount(), 2);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"版4の調査", "older-layouts-2-version-4");
    ChooseNextStartProject(dialog, enciphered, "older-layouts-3-next-start");
  });
  // Cancel at the password opens nothing and asks nothing more.
  {
    PasswordAnswers cancelled({}, "older-layouts-4-password-cancelled");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(cancelled.asked.size(), 1u);
  }
  {
    PasswordAnswers answers({QStringLiteral("Secret")}, "older-layouts-4-password", true);
    RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
      EXPECT_EQ(opened->GetPathName(), enciphered);
      EXPECT_EQ(opened->GetLayerCount(), 2);
      older_projects::ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-layouts-5-enciphered-container");
      ChooseNextStartProject(dialog, scrambled, "older-layouts-6-next-start");
    });
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].startsWith(QString::fromStdU16String(enciphered))) << answers.asked[0].toStdString();
    EXPECT_TRUE(answers.asked[0].endsWith(QString::fromUtf16(u"を開くにはパスワードが必要です。")));
    // The long path on one line: its start, an ellipsis and the whole file name.
    ASSERT_EQ(answers.shownNames.size(), 1u);
    const QString shown = answers.shownNames[0];
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf16(u"/暗号化.orvs"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QString::fromStdU16String(enciphered).left(4))) << shown.toStdString();
    EXPECT_TRUE(answers.nameFormats[0] & kDtSingleLine);
    // The keyboard switch clicked in the dialog is kept.
    EXPECT_EQ(QyGetProfileInt(u"PasswdDlg", u"OSKCheck", 0), 1);
  }
  {
    PasswordAnswers answers({QStringLiteral("pass")}, "");
    RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
      EXPECT_EQ(opened->GetPathName(), scrambled);
      EXPECT_EQ(opened->GetLayerCount(), 2);
      older_projects::ExpectOlderLayers(dialog, map, opened, u"旧版の調査", "older-layouts-7-scrambled-container");
      // An enciphered container is next, with a wrong password.
      ChooseNextStartProject(dialog, encipheredCopy, "older-layouts-8-next-start");
    });
    EXPECT_EQ(answers.asked.size(), 1u);
  }
  // Saved as the program ended, the protected projects are protected still.
  for (const std::u16string& saved : {enciphered, scrambled}) {
    OrvMgr project(1);
    int code = 0;
    EXPECT_EQ(project.OpenFile(saved, &code, nullptr), 0) << plat::ToUtf8(saved);
    EXPECT_EQ(code, kOrvErrorPassword) << plat::ToUtf8(saved);
  }
  // A wrong password is asked again, three times, and nothing opens.
  {
    PasswordAnswers answers({QStringLiteral("SecreT"), QStringLiteral("secret"), QStringLiteral("Secret ")},
                            "older-layouts-9-wrong-password");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(texts, std::vector<std::u16string>{}) << "giving up at the password asks nothing more";
  }
  // An edited body behind the right password is refused with its message.
  QyWriteProfileString(u"App", u"Project", editedBody.c_str());
  {
    PasswordAnswers answers({QStringLiteral("pass")}, "");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_LE(answers.asked.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"プロジェクトファイル(" + editedBody +
                            u")を開くことができませんでした。\r\n  管理ツールを開いて起動プロジェクトを変更しますか？");
  }
  // A damaged proof refuses the right password as it refuses a wrong one.
  QyWriteProfileString(u"App", u"Project", damagedProof.c_str());
  {
    PasswordAnswers answers({QStringLiteral("Secret"), QStringLiteral("Secret"), QStringLiteral("Secret")}, "");
    const std::vector<std::u16string> texts = RunProgramRefused();
    EXPECT_EQ(answers.asked.size(), 3u);
    EXPECT_EQ(texts, std::vector<std::u16string>{});
  }
}

// What a project holds, to compare a saved project with what it was.
struct Held {
  std::vector<std::u16string> layers;  // title, point and arc counts
  std::vector<std::u16string> tables;  // title and the record count
  std::vector<std::u16string> symbology, pictures;
  std::u16string mode, pointTexts, tableValue;
};

Held HeldBy(OrvMgr& project) {
  Held held;
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i))
      held.layers.push_back(layer->GetTitle() + u" " + plat::FromUtf8(std::to_string(layer->GetCount(kOrvKindPoint, 1))) +
                            u" " + plat::FromUtf8(std::to_string(layer->GetCount(kOrvKindArc, 1))));
  for (int i = 0; i < project.GetDbCount(); ++i)
    if (OrvDb* table = project.GetDbAt(i))
      held.tables.push_back(table->GetTitle() + u" " + plat::FromUtf8(std::to_string(table->GetCount(0))));
  if (OrvDb* table = project.GetDbCount() > 0 ? project.GetDbAt(0) : nullptr)
    held.tableValue = plat::FromUtf8(std::to_string(table->GetCellInt(0, 2, 1)));
  OrvFolder<RenderParams>* folder = project.GetRenderParamsFolder();
  for (int i = 0; i < folder->CountItems(9999); ++i) {
    RenderParams* params = folder->GetItem(i, 1);
    held.symbology.push_back(params->GetTitle() + u" " + plat::FromUtf8(std::to_string(params->GetArcPenCount())));
  }
  for (int i = 0; i < project.GetPictureCount(); ++i)
    held.pictures.push_back(project.GetPicture(i)->GetTitle() + u" " + plat::FromUtf8(std::to_string(project.GetPicture(i)->Type)));
  if (project.GetDispMode() != nullptr) held.mode = project.GetDispMode()->GetTitle();
  if (OrvLayer* survey = project.FindLayer(u"Survey"); survey && survey->GetKindDb(kOrvKindPoint))
    for (int n = 1; n <= survey->GetKindDb(kOrvKindPoint)->GetCount(0); ++n)
      held.pointTexts += survey->GetKindDb(kOrvKindPoint)->CellText(0, n) + u";";
  return held;
}

void ExpectSame(const Held& a, const Held& b) {
  EXPECT_EQ(a.layers, b.layers);
  EXPECT_EQ(a.tables, b.tables);
  EXPECT_EQ(a.tableValue, b.tableValue);
  EXPECT_EQ(a.symbology, b.symbology);
  EXPECT_EQ(a.pictures, b.pictures);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.pointTexts, b.pointTexts);
}

// A legacy project opens with its layers, table, symbology, display mode and
// picture; the user duplicates a point, and the program saves the project
// as it ends, in the current form: at the next start it opens with all it
// held.
TEST_F(AcceptanceWalk, ALegacyProjectIsSavedInTheCurrentFormAndReopensWithWhatItHeld) {
  const fs::path folder = site / "旧版";
  fs::create_directories(folder);
  TestScratch::WriteBytes((folder / "survey.orl").string(), legacy_layer::WriteV5(older_projects::SurveyLayerV5()));
  const fs::path legacy = folder / "版5.orv";
  TestScratch::WriteBytes(legacy.string(), legacy_project::Write(older_projects::LegacyProject()));
  const std::u16string path = plat::FromUtf8(legacy.string());

  RunProgram([&](CVelunorDlg& dialog) { ChooseNextStartProject(dialog, path, "legacy-project-1-next-start"); });
  Held atClose;
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), path);
    EXPECT_EQ(opened->GetDataVersion(), 500);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"版5の調査", "legacy-project-2-opened");
    const Held read = HeldBy(*opened);
    EXPECT_EQ(read.symbology.size(), 2u);
    EXPECT_EQ(read.pictures, std::vector<std::u16string>{u"縮尺記号 11"});
    EXPECT_EQ(read.tables, std::vector<std::u16string>{u"旧表 2"});
    EXPECT_EQ(read.tableValue, u"12");
    EXPECT_EQ(read.mode, u"旧表示");
    // The second point duplicated through the record pane's 編集 menu.
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    UIDListBoxWidget* list = nullptr;
    for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
      if (widget->Model() == pane.GetRecordList() && widget->isVisible()) list = widget;
    ASSERT_NE(list, nullptr);
    Click(list, QPoint(20, list->Model()->GetRowHeight(0) * 3 / 2));
    EXPECT_EQ(pane.GetCurrentUid(), u"U2");
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点を複製")));
    EXPECT_EQ(opened->FindLayer(u"Survey")->GetCount(kOrvKindPoint, 1), 4);
    Shot("legacy-project-3-point-duplicated");
    atClose = HeldBy(*opened);
  });
  // The file is now of the current form.
  {
    OrvMgr saved(1);
    int code = 0;
    ASSERT_EQ(saved.OpenFile(path, &code, nullptr), 1) << code;
    EXPECT_EQ(saved.GetDataVersion(), 700);
  }
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), path);
    EXPECT_EQ(opened->GetDataVersion(), 700);
    ExpectSame(HeldBy(*opened), atClose);
    older_projects::ExpectOlderLayers(dialog, map, opened, u"版5の調査", "legacy-project-4-reopened");
  });
}

}  // namespace
}  // namespace acceptance_walk
