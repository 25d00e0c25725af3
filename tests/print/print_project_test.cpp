// A project keeps its print settings: the current one and named ones in
// folders, and a bookmark's own, saved in the project file and reopened
// member by member.
#include <gtest/gtest.h>

#include "core/orv_bookmark.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_utf8.h"
#include "print/orv_print_info.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "../support/test_scratch.h"

namespace {

// Installs the print-setting maker for the test and puts the previous one
// back; members find their project by id.
class PrintInfoMakerScope {
 public:
  // The setter returns the maker it replaces, which is kept for the destructor to hand back.
  PrintInfoMakerScope() : previous_(OrvSetPrintInfoMaker(&OrvMakePrintInfo)) { OrvSetProjectFinder(&OrvFindRegisteredProject); }
  ~PrintInfoMakerScope() { OrvSetPrintInfoMaker(previous_); }

 private:
  OrvPrintInfoMaker previous_;
};

// The first frame text is built from the title, so that the reopened setting can be checked
// against its own title without a second table.
OrvPrintInfo* Named(const char16_t* title, double scale, int kind) {
  auto* setting = new OrvPrintInfo();
  setting->SetTitle(title);
  setting->Map.ScaleDenomi = scale;
  setting->CurType = kind;
  setting->Map.Frame.Texts[0].Text = std::u16string(title) + u" %SCALE%";
  return setting;
}

}  // namespace

TEST(ProjectPrintSettings, CurrentNamedAndBookmarkSettingsSurviveSaveAndOpen) {
  // Declared first and therefore destroyed last: the maker stays installed while the settings are
  // created, saved and reopened, until both projects are gone.
  PrintInfoMakerScope maker;
  TestScratch scratch;
  const std::u16string path = plat::FromUtf8(scratch.Path() + "/印刷.orv");
  {
    // The inner block destroys this project before the file is opened, so the values checked later
    // can only have come from the file.
    OrvMgr project;
    project.SetTitle(u"印刷テスト");
    auto* layer = new OrvLayer();
    layer->SetTitle(u"基準点");
    project.AddLayer(layer);
    auto* current = dynamic_cast<OrvPrintInfo*>(project.GetPrintInfo());
    ASSERT_NE(current, nullptr);
    current->SetTitle(u"現在");
    current->CurType = 1;
    current->Map.SizeX = 420;
    current->Map.Printer.DevNames = PlatMakeDevNames(u"cups", u"Velunor_PDF", u"");
    current->Aux.Real6 = 123;

    OrvFolder<OrvPrintInfoMember>* root = project.GetPrintInfoFolder();
    root->AddItem(Named(u"A4 縦", 2500, 1));
    // AddSubfolder gives the index that GetSubfolder takes. The titles set on the folders become
    // the parts of the backslash paths looked up after reopening.
    auto* sub = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
    sub->SetTitle(u"大判");
    sub->AddItem(Named(u"A3 横", 5000, 1));
    auto* deeper = sub->GetSubfolder(sub->AddSubfolder(nullptr), 0);
    deeper->SetTitle(u"画像");
    deeper->AddItem(Named(u"画像印刷", 1000, 2));

    OrvBookMark* mark = project.GetBookmarkList()->AddBookMark(u"駅前", QyRotRect{1, 2, 3, 4, 0}, 6677, nullptr, u"");
    auto* own = new OrvPrintInfo();
    own->SetTitle(u"しおりの印刷");
    own->Map.ScaleDenomi = 750;
    // The bookmark's pointer takes the setting over, so nothing here deletes it.
    mark->printInfo.object.reset(own);
    int code = 0;
    ASSERT_EQ(project.SaveFile(path, &code, nullptr), 1) << code;
  }
  OrvMgr project;
  int code = 0;
  ASSERT_EQ(project.OpenFile(path, &code, nullptr), 1) << code;
  auto* current = dynamic_cast<OrvPrintInfo*>(project.GetPrintInfo());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetTitle(), u"現在");
  EXPECT_EQ(current->CurType, 1);
  EXPECT_EQ(current->Map.SizeX, 420);
  EXPECT_EQ(current->Aux.Real6, 123);
  std::u16string driver, device, port;
  ASSERT_TRUE(PlatReadDevNames(current->Map.Printer.DevNames, &driver, &device, &port));
  EXPECT_EQ(device, u"Velunor_PDF");

  OrvFolder<OrvPrintInfoMember>* root = project.GetPrintInfoFolder();
  std::vector<OrvPrintInfoMember*> all;
  // Collecting from the root also reaches the subfolders: one setting in each of the three levels
  // makes three.
  root->CollectItems(all);
  ASSERT_EQ(all.size(), 3u);
  const struct {
    const char16_t* path;
    double scale;
    int kind;
  } expected[] = {{u"A4 縦", 2500, 1}, {u"大判\\A3 横", 5000, 1}, {u"大判\\画像\\画像印刷", 1000, 2}};
  for (const auto& e : expected) {
    auto* setting = dynamic_cast<OrvPrintInfo*>(root->FindByPath(e.path));
    ASSERT_NE(setting, nullptr) << plat::ToUtf8(e.path);
    EXPECT_EQ(setting->Map.ScaleDenomi, e.scale);
    EXPECT_EQ(setting->CurType, e.kind);
    // The field is stored as typed: %SCALE% comes back unexpanded.
    EXPECT_EQ(setting->Map.Frame.Texts[0].Text, setting->GetTitle() + u" %SCALE%");
    // Settings inside subfolders too must belong to the reopened project.
    EXPECT_EQ(setting->GetOwnerProject(), &project);
  }
  ASSERT_EQ(project.GetBookmarkList()->GetBookMarkCount(), 1);
  auto* own = dynamic_cast<OrvPrintInfo*>(project.GetBookmarkList()->GetBookMark(0)->printInfo.object.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetTitle(), u"しおりの印刷");
  EXPECT_EQ(own->Map.ScaleDenomi, 750);
  // Opening must leave the project unmodified; this has to be checked before the flags are touched
  // below.
  EXPECT_EQ(project.IsModified(), 0);
  // A named setting's change counts for the project.
  all[2]->SetModified(1);
  EXPECT_EQ(project.IsModified(), 1);
  EXPECT_GE(project.GetChangeCount(), all[2]->GetChangeCount());
  // Cleared again, so that the last check sees the change made by SetPrintInfo and not this
  // leftover flag.
  all[2]->SetModified(0);

  // Choosing a named setting copies it into the current one.
  project.SetPrintInfo(all[1]);
  EXPECT_EQ(current->GetTitle(), u"A3 横");
  EXPECT_EQ(current->Map.ScaleDenomi, 5000);
  EXPECT_EQ(project.IsModified(), 1);
}
