// Quick shapes and drawing elements in their project: made with the project,
// stored in sections 28 and 38, reopened with their elements, written back
// byte for byte while unchanged, and carried as stored without the codecs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "eshape_fixture.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"
#include "shapes/orv_qshape.h"
#include "shapes/shape_project_members.h"
#include "sketch_fixture.h"
#include "../support/project_section_image.h"

namespace {

// The tests read sections through this one call; an empty vector stands for a section that stores
// nothing.
std::vector<uint8_t> SectionImage(const std::u16string& path, int section) {
  return ProjectSectionImage(path, section);
}

// Codecs and project finder are set through free functions that hand back the former setting. The
// fixture keeps those three values so that a test may replace them, as the one without codecs
// does, and still leave the next test what it found.
class ProjectMembers : public SketchFixture {
 protected:
  void SetUp() override {
    SketchFixture::SetUp();
    // Setting an empty codec first is only a way to get at the former one; the real codec goes in
    // two lines further down. The finder is handled the same way with a null pointer.
    previousQ = OrvSetQuickShapeCodec(OrvSketchCodec{});
    previousE = OrvSetDrawingElementCodec(OrvSketchCodec{});
    OrvSetQuickShapeCodec(ShapeQuickShapeCodec());
    OrvSetDrawingElementCodec(ShapeDrawingElementCodec());
    previousFinder = OrvSetProjectFinder(nullptr);
    OrvSetProjectFinder(&OrvFindRegisteredProject);
  }
  void TearDown() override {
    OrvSetProjectFinder(previousFinder);
    OrvSetQuickShapeCodec(previousQ);
    OrvSetDrawingElementCodec(previousE);
    SketchFixture::TearDown();
  }
  // A project of one layer with quick shapes and drawing elements, saved.
  void SaveFilled(const std::string& name) {
    // The ASSERTs in here end only this helper, not the test that called it, so a failed save
    // shows up again in the caller's first check of the section bytes.
    OrvMgr project;
    project.AddLayer(new OrvLayer);
    auto* quick = dynamic_cast<OrvQShape*>(project.GetQShape());
    ASSERT_NE(quick, nullptr);
    auto line = std::make_unique<QShapeV>();
    line->Type = QShapeElm::kArrow;
    // The arrow spans 20 by 20, so its length is the root of 800, about 28.28. The memo's $LEN$
    // has to give that number after reopening.
    line->Points = {{10, 20}, {30, 40}};
    line->Memo.Text = u"@$LEN$ m";
    // Positions count from 1. The hidden text goes in at 2, and the reopening test looks for Hide
    // at that same position.
    quick->InsertElement(1, std::move(line));
    auto text = std::make_unique<QShapeT>();
    text->Type = 91, text->Text = u"注記", text->Hide = 1;
    quick->InsertElement(2, std::move(text));
    auto* drawing = dynamic_cast<OrvEShape*>(project.GetEShape());
    ASSERT_NE(drawing, nullptr);
    // The reopening test relies on this call giving 12 elements with a group as the last one; a
    // change to the set of kinds has to be followed there.
    AddEveryKind(*drawing);
    drawing->SetModified(1);
    int code = 0;
    ASSERT_EQ(project.SaveFile(dir.Wide(name), &code, nullptr), 1) << code;
  }
  OrvSketchCodec previousQ, previousE;
  OrvProjectFinder previousFinder = nullptr;
};

}  // namespace

TEST_F(ProjectMembers, ANewProjectHasBothObjectsAndStoresNothingForThem) {
  OrvMgr project;
  project.AddLayer(new OrvLayer);
  // The objects are there before anything is added because SetUp installed the codecs.
  ASSERT_NE(dynamic_cast<OrvQShape*>(project.GetQShape()), nullptr);
  ASSERT_NE(dynamic_cast<OrvEShape*>(project.GetEShape()), nullptr);
  EXPECT_EQ(project.GetQShape()->GetOwnerProject(), &project);
  int code = 0;
  ASSERT_EQ(project.SaveFile(dir.Wide("empty.orv"), &code, nullptr), 1) << code;
  // An object without elements must leave its section empty, not store a record with an empty
  // document behind it.
  EXPECT_TRUE(SectionImage(dir.Wide("empty.orv"), kOrvSectionQShape).empty());
  EXPECT_TRUE(SectionImage(dir.Wide("empty.orv"), kOrvSectionEShape).empty());
}

TEST_F(ProjectMembers, ReopenedProjectKeepsBothAndWritesTheSameSections) {
  SaveFilled("first.orv");
  const std::vector<uint8_t> q1 = SectionImage(dir.Wide("first.orv"), kOrvSectionQShape);
  const std::vector<uint8_t> e1 = SectionImage(dir.Wide("first.orv"), kOrvSectionEShape);
  // 66 is the 64-byte record plus the two closing zero bytes, so a larger size means there is XML
  // between them. The drawing section likewise needs data after its first 64 bytes.
  ASSERT_GT(q1.size(), 66u);
  ASSERT_GT(e1.size(), 64u);
  // Section 28: the record, the XML document and two zero bytes.
  OrvQShapeRecord record;
  ASSERT_EQ(record.LoadFrom(q1.data()), 1);
  EXPECT_EQ(record.pathLength, 0);
  // inlineLength counts the XML alone: a document of 500 bytes makes a section of 566.
  EXPECT_EQ(static_cast<size_t>(record.inlineLength) + 66, q1.size());
  // The XML declaration is 38 characters long and has to start directly behind the record.
  EXPECT_EQ(std::string(q1.begin() + 64, q1.begin() + 64 + 38), "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  EXPECT_EQ(q1[q1.size() - 1], 0);
  EXPECT_EQ(q1[q1.size() - 2], 0);

  OrvMgr loaded(1);
  int code = 0;
  ASSERT_EQ(loaded.OpenFile(dir.Wide("first.orv"), &code, nullptr), 1) << code;
  auto* quick = dynamic_cast<OrvQShape*>(loaded.GetQShape());
  ASSERT_NE(quick, nullptr);
  ASSERT_EQ(quick->GetCount(), 2);
  EXPECT_EQ(quick->ExpandMemo(1), u"28.28 m");
  EXPECT_EQ(quick->GetValidElement(2)->Hide, 1);
  auto* drawing = dynamic_cast<OrvEShape*>(loaded.GetEShape());
  ASSERT_NE(drawing, nullptr);
  ASSERT_EQ(drawing->GetElementCount(), 12);
  EXPECT_EQ(drawing->GetElement(12)->Type, OrvEShapeElm::kGroup);
  ASSERT_EQ(loaded.SaveFile(dir.Wide("second.orv"), &code, nullptr), 1) << code;
  // Sections are compared rather than whole files, so only the bytes of these two objects have to
  // agree.
  EXPECT_EQ(SectionImage(dir.Wide("second.orv"), kOrvSectionQShape), q1);
  EXPECT_EQ(SectionImage(dir.Wide("second.orv"), kOrvSectionEShape), e1);

  // A change writes the object anew; the next reopening sees it.
  quick->RemoveElement(1, 1);
  // Nothing calls SetModified after the removal, so RemoveElement itself must make this save write
  // the object anew instead of repeating the stored bytes. Of two shapes one is left.
  ASSERT_EQ(loaded.SaveFile(dir.Wide("third.orv"), &code, nullptr), 1) << code;
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(dir.Wide("third.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(dynamic_cast<OrvQShape*>(again.GetQShape())->GetCount(), 1);
}

// Section 38 inflates with Python's zlib into text that xmllint accepts.
TEST_F(ProjectMembers, DrawingSectionIsAZlibStreamOfTheXml) {
  // Only a missing xmllint skips the test; Python has to be at the path used below.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  SaveFilled("z.orv");
  const std::vector<uint8_t> e = SectionImage(dir.Wide("z.orv"), kOrvSectionEShape);
  ASSERT_GT(e.size(), 64u);
  {
    // The inner block closes the stream, so the packed bytes are on disk before the command reads
    // them.
    std::ofstream out(dir.Path("packed.bin"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(e.data()) + 64, static_cast<std::streamsize>(e.size() - 64));
  }
  // The steps are joined by &&, so the first one that fails sets the exit status. A document
  // xmllint accepts prints nothing, which leaves the output of grep: the number of lines holding
  // the element. The space after the name keeps longer names with the same beginning out of the
  // count.
  const std::string command = "/usr/bin/python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(open('" +
                              dir.Path("packed.bin") + "','rb').read()))\" > '" + dir.Path("e.xml") +
                              "' && xmllint --noout '" + dir.Path("e.xml") + "' 2>&1 && grep -c '<EllipseArc ' '" +
                              dir.Path("e.xml") + "'";
  int status = 0;
  const std::string out = ShellOutput(command, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "1\n");
}

TEST_F(ProjectMembers, WithoutTheCodecsTheSectionsAreCarriedUnchanged) {
  SaveFilled("a.orv");
  const std::vector<uint8_t> q = SectionImage(dir.Wide("a.orv"), kOrvSectionQShape);
  const std::vector<uint8_t> e = SectionImage(dir.Wide("a.orv"), kOrvSectionEShape);
  // The codecs go only after the file is written, so it holds real sections that the next project
  // has no reader for.
  OrvSetQuickShapeCodec(OrvSketchCodec{});
  OrvSetDrawingElementCodec(OrvSketchCodec{});
  {
    OrvMgr carried(1);
    int code = 0;
    ASSERT_EQ(carried.OpenFile(dir.Wide("a.orv"), &code, nullptr), 1) << code;
    // No object is made without a codec; the saved sections can then only come from the stored
    // bytes.
    EXPECT_EQ(carried.GetQShape(), nullptr);
    ASSERT_EQ(carried.SaveFile(dir.Wide("b.orv"), &code, nullptr), 1) << code;
  }
  EXPECT_EQ(SectionImage(dir.Wide("b.orv"), kOrvSectionQShape), q);
  EXPECT_EQ(SectionImage(dir.Wide("b.orv"), kOrvSectionEShape), e);
}

TEST(ShapeZlib, RoundTripAndDamagedStreams) {
  std::vector<uint8_t> text(5000);
  // The pattern has ten characters, and the remainder by 10 keeps the index off the literal's
  // closing zero.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("<a>xyz</a>"[i % 10]);
  std::vector<uint8_t> packed, back;
  ASSERT_EQ(ShapeDeflate(text, &packed), 1);
  ASSERT_EQ(ShapeInflate(packed.data(), packed.size(), &back), 1);
  EXPECT_EQ(back, text);
  // A stream cut in half never reaches its end, so the answer must be 0 and not a partial success.
  EXPECT_EQ(ShapeInflate(packed.data(), packed.size() / 2, &back), 0);
  packed[3] ^= 0x55;
  ShapeInflate(packed.data(), packed.size(), &back);  // no crash, whatever it answers
}
