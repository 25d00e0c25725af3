// Whole-sketch copies and sketches in their project: the project's list of
// sketches, their storage in the project file, and the conversion without
// an importer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_sketch_codec.h"
#include "core/orv_block_header.h"
#include "project/project_file_layout.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "shapes/cj_shape.h"
#include "shapes/zq_shape.h"
#include "sketch_fixture.h"

namespace {

using Shape = ZQShape;

std::unique_ptr<Shape::ZQElm> Point(const char16_t* name, double x, double y) {
  auto point = std::make_unique<Shape::ZQPoint>();
  point->Name = name;
  point->Position = {x, y, 0};
  return point;
}

std::unique_ptr<Shape::ZQElm> Line(const char16_t* name) {
  auto line = std::make_unique<Shape::ZQLine>();
  line->Name = name;
  line->Points = {{139.0, 35.0, 0}, {139.5, 35.5, 0}};
  line->DashType = 1;
  return line;
}

// Joins the names in list order with a semicolon after each. Elements set not live still count in
// GetCount, so they appear here until they are purged.
std::u16string Names(const ZQShape& shape) {
  std::u16string names;
  for (int i = 1; i <= shape.GetCount(); ++i) names += shape.GetElement(i)->Name + u";";
  return names;
}

using SketchCopies = SketchFixture;

// The stored form leaves out elements that are not live, so the copy has two of the three elements
// while its text still equals the source's. The copy gets an object id of its own, which a project
// needs in order to hold both.
TEST_F(SketchCopies, DuplicateHoldsWhatTheStoredFormHolds) {
  ZQShape shape;
  shape.AddElement(Point(u"a", 139.25, 35.5));
  shape.AddElement(Line(u"b"));
  shape.GetElement(1)->HideState = 1;
  shape.AddElement(Point(u"gone", 1, 2));
  shape.GetElement(3)->SetLive(0);
  std::unique_ptr<ZQShape> copy(shape.Duplicate());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->GetObjectId(), shape.GetObjectId());
  EXPECT_EQ(Names(*copy), u"a;b;");
  EXPECT_EQ(Text(*copy), Text(shape));
  EXPECT_EQ(copy->GetElement(1)->HideState, 1);
  EXPECT_EQ(static_cast<Shape::ZQLine*>(copy->GetElement(2))->DashType, 1);
}

TEST_F(SketchCopies, AppendingCopiesTakesOnlyLiveElements) {
  ZQShape target, source;
  target.AddElement(Point(u"t", 0, 0));
  source.AddElement(Point(u"a", 1, 1));
  source.AddElement(Point(u"b", 2, 2));
  source.AddElement(Line(u"c"));
  source.GetElement(2)->SetLive(0);
  // Cleared after the setup, so the flag checked below is raised by the append itself.
  target.ClearModified();
  EXPECT_EQ(target.AppendLiveCopies(source), 2);
  EXPECT_EQ(Names(target), u"t;a;c;");
  EXPECT_TRUE(target.IsModified());
  // The copies are the target's own.
  static_cast<Shape::ZQPoint*>(source.GetElement(1))->Position.x = 99;
  // The source's point was moved to 99 just before; the target still has 1, so the elements were
  // copied and not shared.
  EXPECT_EQ(static_cast<Shape::ZQPoint*>(target.GetElement(2))->Position.x, 1);
  // A sketch appended to itself doubles once.
  EXPECT_EQ(target.AppendLiveCopies(target), 3);
  // The three elements present at the start are copied once; copies added along the way are not
  // copied again, which would otherwise never end.
  EXPECT_EQ(Names(target), u"t;a;c;t;a;c;");

  ZQShape empty;
  empty.ClearModified();
  EXPECT_EQ(empty.AppendLiveCopies(ZQShape()), 0);
  // Appending nothing must not make an untouched sketch look changed.
  EXPECT_FALSE(empty.IsModified());
}

TEST_F(SketchCopies, PurgingDropsWhatIsNotLiveWithoutMarkingTheSketch) {
  ZQShape shape;
  shape.AddElement(Point(u"A", 0, 0));
  shape.AddElement(Point(u"B", 0, 0));
  shape.AddElement(Point(u"C", 0, 0));
  shape.GetElement(2)->SetLive(0);
  // Cleared after SetLive, so a mark seen at the end could only come from the purge.
  shape.ClearModified();
  shape.PurgeDeleted();
  EXPECT_EQ(Names(shape), u"A;C;");
  EXPECT_FALSE(shape.IsModified());
}

TEST_F(SketchCopies, NoImporterNoProject) {
  // The setter hands back the importer it replaces. It is kept and put back at the end, because
  // the setting outlives this test. The check in between is an EXPECT, which lets the restoring
  // line run even when it fails.
  const ZQGeoJsonLayerImporter before = ZQSetGeoJsonLayerImporter(nullptr);
  ZQShape shape;
  shape.AddElement(Point(u"a", 139, 35));
  EXPECT_EQ(shape.ConvertToProject(), nullptr);
  ZQSetGeoJsonLayerImporter(before);
}

// Each test installs the sketch codec and puts back what was there.
class ProjectSketches : public SketchFixture {
 protected:
  // A project file holds at least one layer.
  static void AddLayer(OrvMgr& project) { project.AddLayer(new OrvLayer); }
  void SetUp() override {
    SketchFixture::SetUp();
    // Installing an empty codec is the way to learn which one was there, since the setter returns
    // the one it replaces.
    previous = OrvSetSketchCodec(OrvSketchCodec{});
    OrvSetSketchCodec(ZQProjectSketchCodec());
  }
  // Undoes SetUp in reverse order: first the codec, then the base fixture.
  void TearDown() override {
    OrvSetSketchCodec(previous);
    SketchFixture::TearDown();
  }
  OrvSketchCodec previous;
};

// AddZQShape returns the sketch's object id, or 0 when it refuses a null pointer or a sketch
// already in the list. GetZQShape reads its first argument as a zero-based index when the second
// is 1, and as an object id when it is 0.
TEST_F(ProjectSketches, TheListFindsByIndexAndByIdAndRefusesAnIdTwice) {
  OrvMgr project;
  auto* first = new ZQShape();
  auto* second = new ZQShape();
  EXPECT_EQ(project.AddZQShape(nullptr), 0u);
  project.ClearModified();
  EXPECT_EQ(project.AddZQShape(first), static_cast<uint32_t>(first->GetObjectId()));
  EXPECT_TRUE(project.IsModified());
  EXPECT_EQ(project.AddZQShape(first), 0u);
  project.AddZQShape(second);
  EXPECT_EQ(project.GetZQShapeCount(), 2);
  EXPECT_EQ(project.GetZQShape(1, 1), second);
  EXPECT_EQ(project.GetZQShape(2, 1), nullptr);
  // As an unsigned index, -1 becomes the largest value, which must be refused like any other index
  // past the end.
  EXPECT_EQ(project.GetZQShape(static_cast<uint32_t>(-1), 1), nullptr);
  EXPECT_EQ(project.GetZQShape(static_cast<uint32_t>(first->GetObjectId()), 0), first);
  EXPECT_EQ(ZQGetProjectShape(project, 0), first);
  EXPECT_EQ(ZQGetProjectShape(project, -1), nullptr);

  // Taken out without deleting: the caller keeps it.
  EXPECT_EQ(project.RemoveZQShape(static_cast<uint32_t>(first->GetObjectId()), 0, 0), 1);
  // With a last argument of 0 the removal leaves the object alive, so ownership passes to the test
  // here. The next line can therefore still ask it for its id.
  std::unique_ptr<ZQShape> kept(first);
  EXPECT_EQ(project.RemoveZQShape(static_cast<uint32_t>(first->GetObjectId()), 0, 0), 0);
  // After the first removal the second sketch has moved up to index 0. The middle argument 1
  // selects by index, and the last one has the project delete the sketch.
  EXPECT_EQ(project.RemoveZQShape(0, 1, 1), 1);
  EXPECT_EQ(project.GetZQShapeCount(), 0);
}

// The expected texts are taken before saving, because the sketches die with their project at the
// end of the inner block. What is compared later therefore comes from the file alone.
TEST_F(ProjectSketches, SketchesRoundTripThroughTheProjectFile) {
  std::string firstText, secondText;
  {
    OrvMgr project;
    AddLayer(project);
    auto* first = new ZQShape();
    first->AddElement(Point(u"点", 139.75, 35.6875));
    first->AddElement(Line(u"線"));
    auto* second = new ZQShape();  // an empty sketch stays in its place
    project.AddZQShape(first);
    project.AddZQShape(second);
    firstText = Text(*first);
    secondText = Text(*second);
    int code = 0;
    ASSERT_EQ(project.SaveFile(dir.Wide("sketches.orv"), &code, nullptr), 1) << code;
  }
  OrvMgr loaded(1);
  int code = 0;
  ASSERT_EQ(loaded.OpenFile(dir.Wide("sketches.orv"), &code, nullptr), 1) << code;
  ASSERT_EQ(loaded.GetZQShapeCount(), 2);
  EXPECT_EQ(Text(*ZQGetProjectShape(loaded, 0)), firstText);
  EXPECT_EQ(Text(*ZQGetProjectShape(loaded, 1)), secondText);
  EXPECT_EQ(Names(*ZQGetProjectShape(loaded, 0)), u"点;線;");
  // Loading builds the sketch element by element, yet it must not count as a change.
  EXPECT_FALSE(ZQGetProjectShape(loaded, 0)->IsModified());
}

TEST_F(ProjectSketches, WithoutTheCodecTheSectionIsCarriedUnchanged) {
  std::string text;
  {
    OrvMgr project;
    AddLayer(project);
    auto* shape = new ZQShape();
    shape->AddElement(Point(u"kept", 1.5, 2.5));
    text = Text(*shape);
    project.AddZQShape(shape);
    int code = 0;
    ASSERT_EQ(project.SaveFile(dir.Wide("a.orv"), &code, nullptr), 1) << code;
  }
  {
    const OrvSketchCodec installed = OrvSetSketchCodec(OrvSketchCodec{});
    OrvMgr carried(1);
    int code = 0;
    ASSERT_EQ(carried.OpenFile(dir.Wide("a.orv"), &code, nullptr), 1) << code;
    EXPECT_EQ(carried.GetZQShapeCount(), 0);
    ASSERT_EQ(carried.SaveFile(dir.Wide("b.orv"), &code, nullptr), 1) << code;
    // The codec has to be back before b.orv is opened, or the last load would find no sketches
    // either. If an ASSERT above leaves the test early, TearDown still restores the codec from
    // before the test.
    OrvSetSketchCodec(installed);
  }
  OrvMgr loaded(1);
  int code = 0;
  ASSERT_EQ(loaded.OpenFile(dir.Wide("b.orv"), &code, nullptr), 1) << code;
  ASSERT_EQ(loaded.GetZQShapeCount(), 1);
  EXPECT_EQ(Text(*ZQGetProjectShape(loaded, 0)), text);
}

}  // namespace

namespace {

// The stored items of a section of a project file.
std::vector<std::vector<uint8_t>> SectionItems(const std::u16string& path, int section) {
  // Stays empty if the file does not open or its head or item table cannot be read, so callers
  // should check the size before comparing two results.
  std::vector<std::vector<uint8_t>> out;
  std::unique_ptr<QyFile> file(QyOpenFile(path));
  if (!file) return out;
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  if (!OrvReadProjectImageHead(file.get(), &block, &header, &code)) return out;
  std::vector<OrvSectionEntry> items;
  if (!OrvReadItemTable(file.get(), header.sections[section], 0, &items)) return out;
  for (const OrvSectionEntry& item : items) {
    std::vector<uint8_t> bytes(static_cast<size_t>(item.length));
    // An item of length zero needs no read but is still added below, so positions in the result
    // match those in the section.
    if (OrvSeekToItem(file.get(), item, 0) && !bytes.empty())
      file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    out.push_back(std::move(bytes));
  }
  return out;
}

// Web-map drawing layers travel through the project file as drawing
// objects; a second save of the reopened project writes the same section.
class ProjectDrawings : public ProjectSketches {
 protected:
  // Builds on the base SetUp, so the sketch codec and the drawing codec are both installed during
  // these tests.
  void SetUp() override {
    ProjectSketches::SetUp();
    previousDrawings = OrvSetWebDrawingCodec(OrvSketchCodec{});
    OrvSetWebDrawingCodec(CJProjectDrawingCodec());
  }
  void TearDown() override {
    OrvSetWebDrawingCodec(previousDrawings);
    ProjectSketches::TearDown();
  }
  OrvSketchCodec previousDrawings;
};

// Follows one project through three files: first.orv is saved from new objects, second.orv from
// the reopened first, and third.orv from the reopened second. The drawing section must be the same
// in all three.
TEST_F(ProjectDrawings, DrawingLayersRoundTripAndSaveAgainToTheSameBytes) {
  {
    OrvMgr project;
    AddLayer(project);
    auto* drawing = new CJShape();
    drawing->SetTitle(u"作図");
    auto text = std::make_unique<CJShape::CJText>();
    text->Name = u"注意";
    text->Position = {139.7, 35.6};
    drawing->AddElement(std::move(text));
    auto circle = std::make_unique<CJShape::CJCircle>();
    circle->SetCentreRadius({139.7, 35.6}, 75.5);
    drawing->AddElement(std::move(circle));
    project.AddCJShape(drawing);
    project.AddCJShape(new CJShape());  // an empty layer is kept too
    int code = 0;
    ASSERT_EQ(project.SaveFile(dir.Wide("first.orv"), &code, nullptr), 1) << code;
  }
  OrvMgr loaded(1);
  int code = 0;
  ASSERT_EQ(loaded.OpenFile(dir.Wide("first.orv"), &code, nullptr), 1) << code;
  ASSERT_EQ(loaded.GetCJShapeCount(), 2);
  // The project hands out a base pointer; the checked cast shows that the codec really built a
  // CJShape.
  auto* drawing = dynamic_cast<CJShape*>(loaded.GetCJShape(0));
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetTitle(), u"作図");
  ASSERT_EQ(drawing->GetElementCount(), 2);
  EXPECT_EQ(drawing->GetElement(1)->Name, u"注意");
  // 75.5 has an exact binary form, so plain equality is fair here.
  EXPECT_EQ(static_cast<CJShape::CJCircle*>(drawing->GetElement(2))->Radius, 75.5);
  EXPECT_FALSE(drawing->IsModified());
  ASSERT_EQ(loaded.SaveFile(dir.Wide("second.orv"), &code, nullptr), 1) << code;
  OrvMgr again(1);
  ASSERT_EQ(again.OpenFile(dir.Wide("second.orv"), &code, nullptr), 1) << code;
  ASSERT_EQ(again.SaveFile(dir.Wide("third.orv"), &code, nullptr), 1) << code;
  const auto second = SectionItems(dir.Wide("second.orv"), kOrvSectionCJShape);
  // Without this check and the next, two failed reads or two empty items would compare as equal.
  ASSERT_EQ(second.size(), 2u);
  EXPECT_FALSE(second[0].empty());
  EXPECT_EQ(second, SectionItems(dir.Wide("third.orv"), kOrvSectionCJShape));
  EXPECT_EQ(second, SectionItems(dir.Wide("first.orv"), kOrvSectionCJShape));
}

}  // namespace

// A sketch block read through a temporary file gives what reading the same
// bytes from a file of their own gives; a block cut by the end of the file
// reads nothing, and no temporary file stays behind.
TEST_F(SketchCopies, BlockThroughATemporaryFile) {
  ZQShape source;
  source.AddElement(Point(u"杭", 139.25, 35.5));
  source.AddElement(Line(u"線"));
  std::vector<uint8_t> bytes;
  source.SaveToBytes(&bytes);
  QyMemFile file;
  // Two foreign bytes put the block at offset 2, so the read succeeds only if it starts at the
  // file's current position and not at its beginning.
  file.Write("ab", 2);
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(2, 0);
  ZQShape read;
  ASSERT_EQ(read.LoadBlockViaTempFile(&file, bytes.size(), nullptr, nullptr), 1);
  EXPECT_EQ(Text(read), Text(source));
  // The first read moved the position, so it is set back to the start of the block.
  file.Seek(2, 0);
  ZQShape cut;
  // Asks for one byte more than the file has left after offset 2. The call must return 0 and leave
  // the sketch empty instead of keeping the part it could read.
  EXPECT_EQ(cut.LoadBlockViaTempFile(&file, bytes.size() + 1, nullptr, nullptr), 0);
  EXPECT_EQ(cut.GetCount(), 0);
}

// A stored item of kind 1 is read through a temporary file, any other kind
// straight from its bytes; both give the sketch that was stored, and a cut
// item of kind 1 gives none.
TEST_F(SketchCopies, TheProjectCodecReadsFileItemsThroughATemporaryFile) {
  ZQShape source;
  source.AddElement(Point(u"杭", 139.25, 35.5));
  source.AddElement(Line(u"線"));
  std::vector<uint8_t> bytes;
  source.SaveToBytes(&bytes);
  const OrvSketchCodec codec = ZQProjectSketchCodec();
  for (int32_t kind : {1, 0, 2}) {
    // Adds the kind to any failure message, since the same checks run for each of the three kinds.
    SCOPED_TRACE(kind);
    ZQShape read;
    ASSERT_EQ(codec.read(&read, kind, bytes), 1);
    EXPECT_EQ(Text(read), Text(source));
  }
  ZQShape empty;
  EXPECT_EQ(codec.read(&empty, 1, std::vector<uint8_t>{}), 0) << "an empty item is no GeoJSON text";
}
