// The members that the start-up gives every project from higher modules (a
// print setting of the printing module, the quick shapes of the shapes
// module) go through the project's XML form and come back as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "print/orv_print_info.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "shapes/orv_qshape.h"
#include "../support/object_xml_text.h"
#include "../support/test_scratch.h"

TEST(ProjectXmlMembers, APrintSettingAndQuickShapesComeBackThroughTheXmlForm) {
  TestScratch scratch;
  OrvMgr source(1);
  OrvPrintInfoMember* setting = OrvMakePrintInfoMember();
  ASSERT_NE(dynamic_cast<OrvPrintInfo*>(setting), nullptr);
  setting->SetTitle(u"A4 横");
  source.GetPrintInfoFolder()->AddItem(setting);
  auto* shapes = new OrvQShape();
  auto line = std::make_unique<QShapeV>();
  line->Type = 1;
  line->uID = 7;
  line->uTm = 0x5F00;
  for (int i = 0; i < 5; ++i) line->Points.push_back({i * 2.0, i * -1.0, 0});
  shapes->InsertElement(1, std::move(line));
  source.SetDrawingMember(kOrvSectionQShape, shapes, {});

  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("members.orvex"), &code, nullptr), 1) << code;
  EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path("members.orvex") + "'").c_str()), 0);
  OrvMgr copy(1);
  ASSERT_EQ(copy.OpenFile(scratch.Wide("members.orvex"), &code, nullptr), 1) << code;

  std::vector<OrvPrintInfoMember*> settings;
  copy.GetPrintInfoFolder()->CollectItems(settings);
  ASSERT_EQ(settings.size(), 1u);
  ASSERT_NE(dynamic_cast<OrvPrintInfo*>(settings[0]), nullptr);
  EXPECT_EQ(ObjectXmlText(*settings[0]), ObjectXmlText(*setting));
  auto* read = dynamic_cast<OrvQShape*>(copy.GetQShape());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetCount(), 1);
  EXPECT_EQ(ObjectXmlText(*read), ObjectXmlText(*shapes));
}
