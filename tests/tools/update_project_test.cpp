/*
 * Runs the update tool on a saved, password-protected project and checks that the new definition's
 * items are added while all the survey data stays. A helper builds the project from a first
 * definition, fills it with one or more objects of each kind and saves it. The test opens that
 * file as a reference, lets the tool rewrite it with the edited definition, then opens the result
 * and compares the two. Values are chosen to differ from what a fresh definition would give, so
 * that a lost value can't pass for a kept one. A second test covers runs refused for bad input.
 */
#include "tools/update_project.h"

#include <gtest/gtest.h>

#include "raster/orv_image.h"
#include "raster/orv_picture.h"

#include "core/orv_bookmark.h"

#include <cstring>

#include "platform/plat_wformat.h"
#include "project/orv_carried_member.h"
#include "project/project_file_layout.h"
#include "raster/orv_wai.h"
#include "project_def_fixture.h"
#include "render/symbology/render_params.h"
#include "tools/project_def_host.h"

using project_def_fixture::FieldName;
using project_def_fixture::MakeSystemProject;

namespace {

using project_def_fixture::RecordingHost;

// The items turn into fields and tables whose names begin with "@": the choice 良好 gives the field
// @良好, the number 延長m gives @延長m, and the dictionary 区分 gives the field @区分 and the code table
// @区分@dic.
const char* kFirstDefinition =
    "レイヤー名,護岸,1000\n択一項目,状態\n良好\n不良\n数値入力項目,延長\n延長m,Real,2\n"
    "辞書入力項目,区分\n区分,String\n辞書項目,A,1\n辞書項目,B,2\n";
// The edited definition: one item more, one code more.
const char* kEditedDefinition =
    "レイヤー名,護岸,1000\n択一項目,状態\n良好\n不良\n数値入力項目,延長\n延長m,Real,2\n"
    "辞書入力項目,区分\n区分,String\n辞書項目,A,1\n辞書項目,B,2\n辞書項目,C,3\n文字入力項目,備考\nメモ\n"
    "レイヤー名,新規\n文字入力項目,X\nx\n";

// Every cell of the table as text, by field name, record by record.
std::vector<std::map<std::u16string, std::u16string>> Cells(OrvDb* table) {
  // Fields count from 0 but records from 1, so row r of the result is record r + 1. Keying by name
  // lets two tables be compared although the update may have added fields or changed their order.
  std::vector<std::map<std::u16string, std::u16string>> rows;
  for (int32_t r = 1; r <= table->GetCount(0); ++r) {
    auto& row = rows.emplace_back();
    for (int f = 0; f < table->GetFieldCount(); ++f) row[FieldName(table, f)] = table->CellText(f, r);
  }
  return rows;
}

// A surveyed project: three points with values, a drawing layer, a table
// and a symbology of its own, a project setting, a carried bookmark and a
// background image.
void MakeSurveyedProject(OrvMgr& system, const TestScratch& scratch, const std::u16string& path) {
  // ASSERT_TRUE works only in a function that returns void, so the project is handed over through
  // the file saved at path.
  std::u16string messages;
  const std::string def = scratch.Write("first.txt", kFirstDefinition);
  std::unique_ptr<OrvMgr> project(project_def::ParseDefinition(system, plat::FromUtf8(def), u"0", 9, messages));
  ASSERT_TRUE(project);
  // Taking the template layer out lets the test see the update put it back, which is one of the
  // two layers it counts as added.
  project->RemoveLayer(static_cast<uint32_t>(project->FindLayer(u"Survey")->GetObjectId()), 0, 1);
  OrvLayer* bank = project->FindLayer(u"護岸");
  // The definition was parsed for zone 9. With zone 6 here the test can tell a kept zone from one
  // set anew, and the UID base 77000 does the same against the parsed "0".
  bank->Block().RectKei = 6;  // surveyed in zone VI
  bank->Recompute();
  bank->GetKindDb(kOrvKindPoint)->SetParam(u"UIDBase", u"77000");
  OrvDb* points = bank->GetKindDb(kOrvKindPoint);
  for (int i = 0; i < 3; ++i) {
    const _FPOINT at(1000.0 * i, 2000.0 + i);
    const int n = bank->AddPoint(1, &at, 0);
    // The point number that AddPoint returns is also the record number in the point table. The
    // table must have that record before its cells are set.
    points->SetRecordCount(n);
    points->SetCellInt64(0, n, 77000 + i);
    points->SetCellParsed(2, n, plat::Format(u"%d", 77000 + i).c_str(), 0);
    // The three records get 0, 1, 0 here, then the lengths 0.25, 1.25, 2.25 and the codes 1, 2, 1,
    // so mixed-up records or columns show as differences.
    points->SetCellParsed(points->FindField(u"@良好"), n, i % 2 ? u"1" : u"0", 0);
    points->SetCellParsed(points->FindField(u"@延長m"), n, plat::Format(u"%d.25", i).c_str(), 0);
    points->SetCellInt(points->FindField(u"@区分"), n, 1 + i % 2);
  }
  // From here on come objects that neither definition mentions; the update must carry them over
  // unchanged.
  auto* drawing = new OrvLayer;
  drawing->SetTitle(u"作図");
  const _FPOINT line[2] = {_FPOINT(0, 0), _FPOINT(10, 10)};
  drawing->AddArc(line, 2, 0, 0);
  project->AddLayer(drawing);
  auto* notes = new OrvDb;
  notes->SetTitle(u"Notes");
  notes->AddFieldNamed(0, u"text", 0, 0);
  notes->AppendRecords(2, 0);
  notes->SetCellParsed(0, 1, u"first", 0);
  notes->SetCellParsed(0, 2, u"second", 0);
  project->AddDb(notes);
  auto* own = new RenderParams;
  own->SetTitle(u"Own");
  project->AddRenderParams(own);
  project->SetParam(u"Surveyor", u"K. Aoki");
  // A picture (a sticky note's image) over the site.
  auto* image = new OrvImage();
  image->CreateDibFilled(4, 2, 24, 0, nullptr, 1, 0x30C0F0);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(u"現場メモ");
  project->AddPicture(picture);
  project->GetBookmarkList()->AddBookMark(u"作業範囲", QyRotRect{-1200, 3400, 500, 300, 0}, 6677, nullptr, nullptr);
  OrvWaiLayer* images = project->GetWai()->GetLayer(2);
  images->SetTitle(u"背景");
  images->Blend = 1;
  images->Alpha = 204;
  BITMAPINFOHEADER header{};
  // 40 is the size in bytes of a BITMAPINFOHEADER.
  header.biSize = 40;
  header.biWidth = header.biHeight = 256;
  header.biPlanes = 1;
  header.biBitCount = 24;
  CoordBlock block = CoordInfo().GetBlock();
  block.Type = kCoordDegrees;
  block.DegQP[0] = _FPOINT(139.75, 35.5, 0);
  block.DegQP[2] = _FPOINT(139.76, 35.51, 0);
  // Only the record of the image is added, with its path, position and header; no such file is
  // written by the test. The last argument is read back later as WE.
  images->AddImageRecord(u"WAI/Velunor/ortho.tif", block, header, 5);
  // Set before saving, so that the file on disk is protected; opening it without the password has
  // to fail.
  project->SetPassword(u"s3cret", 0);
  int code = 0;
  ASSERT_TRUE(project->SaveFile(path, &code, nullptr));
}

TEST(UpdateProject, KeepsEverythingAProjectHoldsAndAddsTheNewItems) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  const std::u16string path = scratch.Wide("site.orvs");
  MakeSurveyedProject(*system, scratch, path);

  // Read before the tool runs, since the tool writes to the same path. This object keeps the old
  // contents for the comparisons below.
  OrvMgr before(1);
  before.SetPassword(u"s3cret", 0);
  int code = 0;
  ASSERT_TRUE(before.OpenFile(path, &code, nullptr));
  before.LockFile(0);

  CUpdatePrjDlg tool;
  tool.defPath = plat::FromUtf8(scratch.Write("edited.txt", kEditedDefinition));
  // One path exists and one does not. Each gets its own message, and the missing one does not turn
  // the result of the run into a failure.
  tool.projectPaths = {path, scratch.Wide("missing.orv")};
  tool.password = u"s3cret";
  RecordingHost host;
  EXPECT_EQ(tool.OnRun(*system, host), 1);
  EXPECT_NE(host.informed.find(scratch.Wide("missing.orv") + u" 読み込み出来ませんでした"), std::u16string::npos);
  EXPECT_NE(host.informed.find(path + u" 更新しました"), std::u16string::npos);

  OrvMgr after(1);
  // The same object is then given the password and opened again, so a refused opening must leave
  // it usable.
  EXPECT_FALSE(after.OpenFile(path, &code, nullptr)) << "still protected";
  after.SetPassword(u"s3cret", 0);
  ASSERT_TRUE(after.OpenFile(path, &code, nullptr));

  // The survey layer: its zone, UID base and every record's values kept,
  // the new item there and empty.
  OrvLayer* oldBank = before.FindLayer(u"護岸");
  OrvLayer* newBank = after.FindLayer(u"護岸");
  ASSERT_TRUE(newBank);
  EXPECT_EQ(newBank->GetRectKei(), 6);
  OrvDb* oldPoints = oldBank->GetKindDb(kOrvKindPoint);
  OrvDb* newPoints = newBank->GetKindDb(kOrvKindPoint);
  EXPECT_EQ(newPoints->GetParam(u"UIDBase"), u"77000");
  EXPECT_EQ(newBank->GetCount(kOrvKindPoint, 0), 3);
  const auto oldRows = Cells(oldPoints);
  const auto newRows = Cells(newPoints);
  ASSERT_EQ(newRows.size(), oldRows.size());
  for (size_t r = 0; r < oldRows.size(); ++r) {
    // Walks the old fields only, so added fields don't count as differences. The check for the
    // name comes first because at() throws when the field is gone.
    for (const auto& [field, value] : oldRows[r]) {
      ASSERT_TRUE(newRows[r].count(field)) << plat::ToUtf8(field);
      EXPECT_EQ(newRows[r].at(field), value) << r << " " << plat::ToUtf8(field);
    }
    EXPECT_EQ(newRows[r].at(u"@メモ"), u"") << "a new field starts empty";
  }
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(newBank->GetPoint(n, 0)->P[0], oldBank->GetPoint(n, 0)->P[0]);
    EXPECT_EQ(newBank->GetPoint(n, 0)->P[1], oldBank->GetPoint(n, 0)->P[1]);
  }
  // The new code list and the new layer from the definition.
  ASSERT_TRUE(after.FindDb(u"@区分@dic"));
  // The codes A and B of the first definition plus C of the edited one.
  EXPECT_EQ(after.FindDb(u"@区分@dic")->GetCount(0), 3);
  ASSERT_TRUE(after.FindLayer(u"新規"));
  // The added layer starts with UID base 0 in zone 9, while the surveyed layer above keeps 77000
  // and zone 6: the update does not spread one layer's settings to another.
  EXPECT_EQ(after.FindLayer(u"新規")->GetKindDb(kOrvKindPoint)->GetParam(u"UIDBase"), u"0");
  EXPECT_EQ(after.FindLayer(u"新規")->GetRectKei(), 9);

  // Everything else, member by member.
  ASSERT_TRUE(after.FindLayer(u"作図"));
  EXPECT_EQ(after.FindLayer(u"作図")->GetCount(kOrvKindArc, 0), 1);
  ASSERT_TRUE(after.FindDb(u"Notes"));
  EXPECT_EQ(Cells(after.FindDb(u"Notes")), Cells(before.FindDb(u"Notes")));
  EXPECT_TRUE(after.FindRenderParams(u"Own"));
  EXPECT_EQ(after.GetParam(u"Surveyor"), u"K. Aoki");
  ASSERT_EQ(after.GetPictureCount(), before.GetPictureCount());
  ASSERT_EQ(after.GetPictureCount(), 1);
  EXPECT_EQ(after.GetPicture(0)->GetTitle(), u"現場メモ");
  ASSERT_NE(after.GetPicture(0)->GetImage(), nullptr);
  EXPECT_EQ(after.GetPicture(0)->GetImage()->GetWidth(), before.GetPicture(0)->GetImage()->GetWidth());
  ASSERT_EQ(1, before.GetBookmarkList()->CountAll(1));
  ASSERT_EQ(1, after.GetBookmarkList()->CountAll(1));
  const OrvBookMark* oldBookmark = before.GetBookmarkList()->FindAt(0, 1);
  const OrvBookMark* newBookmark = after.GetBookmarkList()->FindAt(0, 1);
  EXPECT_EQ(oldBookmark->title, newBookmark->title);
  EXPECT_EQ(oldBookmark->epsg, newBookmark->epsg);
  EXPECT_EQ(oldBookmark->view.cx, newBookmark->view.cx);
  // The time stamp has to survive as well, which shows that the bookmark was carried over and not
  // made again.
  EXPECT_EQ(oldBookmark->timeStamp, newBookmark->timeStamp);
  EXPECT_EQ(after.GetLayerCount(), before.GetLayerCount() + 2) << "the new layer and the template layer";
  const OrvWai* oldImages = before.GetWai();
  const OrvWai* newImages = after.GetWai();
  ASSERT_EQ(newImages->GetLayerCount(), oldImages->GetLayerCount());
  const OrvWaiLayer* oldLayer = oldImages->GetLayer(2);
  const OrvWaiLayer* newLayer = newImages->GetLayer(2);
  EXPECT_EQ(newLayer->GetTitle(), u"背景");
  EXPECT_EQ(newLayer->Alpha, oldLayer->Alpha);
  ASSERT_EQ(newLayer->GetImageCount(), 1);
  EXPECT_EQ(std::u16string(newLayer->GetImagePath(newLayer->GetImage(0))), u"WAI/Velunor/ortho.tif");
  EXPECT_EQ(newLayer->GetImage(0)->f.WE, 5);
  // Compares the whole fixed part of the image record byte by byte, corner coordinates included,
  // so even a rounding in the last digit would fail.
  EXPECT_EQ(std::memcmp(&newLayer->GetImage(0)->f, &oldLayer->GetImage(0)->f, sizeof(_OrvWaiImageF)), 0);
}

TEST(UpdateProject, ReportsProblemsBeforeRunning) {
  TestScratch scratch;
  auto system = MakeSystemProject();
  CUpdatePrjDlg tool;
  // Both inputs are emptied here, so the test does not depend on what a new CUpdatePrjDlg starts
  // with.
  tool.defPath.clear();
  tool.projectPaths.clear();
  RecordingHost host;
  EXPECT_EQ(tool.OnRun(*system, host), 0);
  // Both problems are reported in one run, one line each, with the definition file first.
  EXPECT_EQ(host.informed, u"定義ファイルのパス指定がありません\r\n更新対象プロジェクトファイルの指定がありません\r\n");
  // The host is used again and the next check compares its whole text, so the earlier messages
  // must go.
  host.informed.clear();
  tool.defPath = scratch.Wide("none.txt");
  // This project file does not exist either, yet only the definition file is reported: a missing
  // project is no reason to refuse the run at this point.
  tool.projectPaths = {scratch.Wide("a.orv")};
  EXPECT_EQ(tool.OnRun(*system, host), 0);
  EXPECT_EQ(host.informed, u"指定の定義ファイルがありません\r\n");
}

}  // namespace
