// The drawing-element object: its new state and XML, holes, moves, layers,
// groups, attaching to a project, and round trips of all twelve kinds
// through the stored form, checked by xmllint.
#include "shapes/orv_eshape.h"

#include <gtest/gtest.h>

#include <fstream>

#include "eshape_fixture.h"
#include "layers/orv_undo_buffer.h"
#include "project/orv_mgr.h"
#include "qshape_support.h"
#include "sketch_fixture.h"

namespace {

// The stored text without its comment, so that the bodies of two objects can be compared as
// strings.
std::string Body(OrvEShape& shape) { return WithoutComment(StoredText(shape)); }

// The uid tells the lines apart after they change places, since their points are all the same.
std::unique_ptr<OrvEShapeElmLine> Line(uint64_t uid) {
  auto e = std::make_unique<OrvEShapeElmLine>();
  e->uID = uid;
  e->Points = {{0, 0}, {1, 1}};
  return e;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(OrvEShape, NewObjectAndItsXml) {
  OrvEShape shape;
  // A new object can be found by its id at once, with no project involved.
  EXPECT_EQ(OrvFindEShapeById(shape.GetObjectId()), &shape);
  const std::string id = std::to_string(shape.GetObjectId());
  // The id is plain digits, so widening it char by char gives the same text in UTF-16.
  EXPECT_EQ(shape.GetTitle(), u"EShape-" + std::u16string(id.begin(), id.end()));
  ASSERT_EQ(shape.GetLayerCount(), 1);
  EXPECT_EQ(shape.GetLayer(0)->title, u"default");
  EXPECT_EQ(shape.GetElementCount(), 0);
  EXPECT_EQ(shape.IsModified(), 0);
  EXPECT_EQ(shape.GetBlock().Type, 1);
  const std::string xml = Body(shape);
  EXPECT_TRUE(Has(xml, "\t<EShapeLayer id=\"0\" title=\"default\" refscale=\"1000\" status=\"1\">\r\n"));
  EXPECT_TRUE(Has(xml, "\t\t<linepack type=\"0\" arrowS=\"2\" arrowE=\"1\" width=\"0.1\" arrowSS=\"5\" "
                       "arrowES=\"5\" col=\"255,0,0,0\" fix=\"0\"/>"));
  EXPECT_TRUE(Has(xml, "\t\t<fillpack type=\"0\" col=\"255,255,0,0\" col2=\"255,255,255,255\"/>"));
  EXPECT_TRUE(Has(xml, "\t\t<textpack size=\"2.5, 0, 0\" fix=\"0\" frame=\"0\" mask=\"0\" shadow=\"0\" "
                       "col=\"255,0,0,0\" col2=\"255,255,255,255\" facename=\""));
  EXPECT_TRUE(Has(xml, "\t\t<pointpack size=\"2.5\" angle=\"0\" fix=\"0\" type=\"0\" symbol=\"0\" "
                       "col=\"255,0,0,255\" bylayer=\"0\"/>"));
  EXPECT_TRUE(Has(xml, "\t<OrvKeyList>\r\n\t</OrvKeyList>\r\n</OrvEShape>\r\n"));
  EXPECT_TRUE(Has(xml, "<CoordInfo>"));
}

TEST(OrvEShape, RemovalLeavesAHoleThatTheXmlCloses) {
  OrvEShape shape;
  // Uid and index agree at the start, both counted from 1.
  for (uint64_t uid : {1u, 2u, 3u}) shape.AddElement(Line(uid));
  EXPECT_EQ(shape.IsModified(), 0);  // adding does not mark
  EXPECT_EQ(shape.RemoveElement(4, 1), 0);
  EXPECT_EQ(shape.RemoveElement(2, 1), 1);
  // The count still includes the emptied slot, so the third element keeps index 3 and anything
  // that refers to it by index stays right.
  EXPECT_EQ(shape.GetElementCount(), 3);
  EXPECT_EQ(shape.GetElement(2), nullptr);
  EXPECT_EQ(shape.IsModified(), 1);
  // The hole is not written, so after loading uid 3 stands at index 2.
  OrvEShape again;
  EXPECT_EQ(LoadText(again, StoredText(shape)), 1);
  ASSERT_EQ(again.GetElementCount(), 2);
  EXPECT_EQ(again.GetElement(1)->uID, 1u);
  EXPECT_EQ(again.GetElement(2)->uID, 3u);
  EXPECT_EQ(again.IsModified(), 0);
  // A slot's element of Type 0 counts as absent.
  again.GetElement(1)->Type = 0;
  EXPECT_EQ(again.GetElement(1), nullptr);
  // The search by uid still finds the slot that GetElement now reports as empty.
  EXPECT_EQ(again.FindElementByUid(1), 1);
}

TEST(OrvEShape, MovesRewriteGroupsAndParents) {
  // Indices count from 1. A target of 0 means the front, -1 or one beyond the end means the last
  // place, and otherwise it is the position the element ends up at. Answer 0 means nothing moved:
  // the first element is already in front, or the source index 0 or 4 does not exist.
  struct Case {
    int from, to, answer;
    std::vector<uint64_t> order;
  } cases[] = {
      {1, 0, 0, {1, 2, 3}}, {3, 0, 1, {3, 1, 2}}, {1, -1, 1, {2, 3, 1}}, {1, 3, 1, {2, 3, 1}},
      {2, 9, 1, {1, 3, 2}}, {0, 1, 0, {1, 2, 3}}, {4, 1, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    OrvEShape shape;
    for (uint64_t uid : {1u, 2u, 3u}) shape.AddElement(Line(uid));
    EXPECT_EQ(shape.MoveElement(c.from, c.to), c.answer) << c.from << "->" << c.to;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(shape.GetElement(i)->uID, c.order[static_cast<size_t>(i - 1)]);
  }
  OrvEShape shape;
  for (uint64_t uid : {1u, 2u, 3u}) shape.AddElement(Line(uid));
  auto group = std::make_unique<OrvEShapeGroup>();
  // The move below gives both members new numbers, and the parent set on element 2 names a moved
  // element too, so a reference left alone would show.
  group->Members = {1, 3};
  shape.AddElement(std::move(group));
  shape.GetElement(2)->Par = 1;
  // Moving the first to third over 4 elements: old 1 -> 3, 2 -> 1, 3 -> 2.
  EXPECT_EQ(shape.MoveElement(1, 3), 1);
  EXPECT_EQ(static_cast<OrvEShapeGroup*>(shape.GetElement(4))->Members, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(shape.GetElement(1)->Par, 3);  // the element that was 2 names the old first, now 3
}

// A move of an element of a project's drawing object goes into the
// project's undo history: undo moves it back, with the groups renumbered
// again, redo moves it once more; a move of an object outside a project is
// not recorded.
TEST(OrvEShape, AMoveIsUndoneAndRedoneThroughTheProjectsHistory) {
  // The mover and the project finder are global hooks. Their earlier values are kept here and put
  // back at the end, so that other tests do not run with these.
  const OrvUndoElementMover before = OrvUndoSetElementMover(&OrvEShapeMoveForUndo);
  const OrvProjectFinder previousFinder = OrvSetProjectFinder(nullptr);
  OrvSetProjectFinder(&OrvFindRegisteredProject);
  OrvMgr project;
  OrvEShape shape;
  for (uint64_t uid : {1u, 2u, 3u}) shape.AddElement(Line(uid));
  auto group = std::make_unique<OrvEShapeGroup>();
  group->Members = {1, 3};
  shape.AddElement(std::move(group));
  // The owner links the object to the project's history; the loose object further down has none
  // and leaves no record.
  shape.SetOwnerProject(&project);
  // Lists the three lines only; the group stays at index 4 through all the moves here.
  const auto order = [&shape] {
    std::vector<uint64_t> uids;
    for (int i = 1; i <= 3; ++i) uids.push_back(shape.GetElement(i)->uID);
    return uids;
  };
  // Answers a copy of the member list, read afresh at each call.
  const auto members = [&shape] { return static_cast<OrvEShapeGroup*>(shape.GetElement(4))->Members; };
  // The step is opened before the move, whose record goes into it under this title.
  ASSERT_EQ(project.BeginUndoStep(u"図形の移動"), 1);
  ASSERT_EQ(shape.MoveElement(1, 3), 1);
  EXPECT_EQ(order(), (std::vector<uint64_t>{2, 3, 1}));
  std::u16string title;
  project.GetUndoTitle(&title);
  EXPECT_EQ(title, u"図形の移動");
  EXPECT_EQ(project.Undo(), 1);
  EXPECT_EQ(order(), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(members(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(project.GetUndoBuffer()->GetStepCount(), 0);  // undoing recorded no new step
  EXPECT_EQ(project.Redo(), 1);
  EXPECT_EQ(order(), (std::vector<uint64_t>{2, 3, 1}));
  EXPECT_EQ(members(), (std::vector<int32_t>{3, 2}));
  // Brings the order back to 1, 2, 3 as the start for the next part.
  EXPECT_EQ(project.Undo(), 1);
  EXPECT_EQ(order(), (std::vector<uint64_t>{1, 2, 3}));
  // Without a mover the record restores nothing and the order stays.
  ASSERT_EQ(project.BeginUndoStep(u"移動"), 1);
  // Uid 3 goes to the front, giving 3, 1, 2.
  shape.MoveElement(3, 0);
  // Taken away only after the move is recorded, so that the undo finds a record but nothing to
  // carry it out.
  OrvUndoSetElementMover(nullptr);
  EXPECT_EQ(project.Undo(), 0);
  EXPECT_EQ(order(), (std::vector<uint64_t>{3, 1, 2}));
  OrvUndoSetElementMover(&OrvEShapeMoveForUndo);
  // Outside a project nothing is recorded.
  OrvEShape loose;
  for (uint64_t uid : {1u, 2u}) loose.AddElement(Line(uid));
  // The used length would also show a record added to a step that is already open, which the
  // number of steps would not.
  const int32_t used = project.GetUndoBuffer()->GetUsedLength();
  EXPECT_EQ(loose.MoveElement(1, 2), 1);
  EXPECT_EQ(project.GetUndoBuffer()->GetUsedLength(), used);
  // The link is dropped while both objects still exist; at the end of the scope the shape is
  // destroyed before the project.
  shape.SetOwnerProject(nullptr);
  OrvUndoSetElementMover(before);
  OrvSetProjectFinder(previousFinder);
}

TEST(OrvEShape, LayersMergeByTitleWithIdsInOrder) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<OrvEShape>\r\n<Title>T</Title>\r\n"
      "<EShapeLayer id=\"0\" title=\"default\" refscale=\"500\" status=\"0\"><Keys Name=\"a\">1</Keys>"
      "<Keys Name=\"\">x</Keys><Keys Name=\"a\" flags=\"3\">2</Keys></EShapeLayer>\r\n"
      "<EShapeLayer id=\"7\" title=\"道路\"><linepack type=\"5\" width=\"0.5\"/></EShapeLayer>\r\n"
      "<Point Layer=\"7\"><pos>1, 2</pos></Point>\r\n"
      "</OrvEShape>\r\n";
  OrvEShape shape;
  EXPECT_EQ(LoadText(shape, doc), 1);
  EXPECT_EQ(shape.GetTitle(), u"T");
  // The stored "default" layer is merged into the one every new object has, so there are two
  // layers and not three.
  ASSERT_EQ(shape.GetLayerCount(), 2);
  EXPECT_EQ(shape.GetLayer(0)->refscale, 500);
  EXPECT_EQ(shape.GetLayer(0)->IsVisible(), 0);
  ASSERT_EQ(shape.GetLayer(0)->keys.size(), 2u);  // two keys of one name; the empty name ignored
  EXPECT_EQ(shape.GetLayer(0)->keys[1].flags, 3);
  // The stored id 7 is replaced by the next one in order.
  EXPECT_EQ(shape.GetLayer(1)->id, 1u);
  EXPECT_EQ(shape.GetLayer(1)->title, u"道路");
  EXPECT_EQ(shape.GetLayer(1)->line.type, 5);
  EXPECT_FLOAT_EQ(shape.GetLayer(1)->line.width, 0.5f);
  EXPECT_EQ(shape.GetLayer(1)->line.arrowS, 2);  // absent attributes keep their values
  // The point is kept although it still names layer 7, and it falls back to the first layer.
  ASSERT_NE(shape.GetElement(1), nullptr);
  EXPECT_EQ(shape.LayerOf(*shape.GetElement(1)), shape.GetLayer(0));  // layer 7 no longer exists
}

TEST(OrvEShape, GroupsResolveMembersReadBeforeThem) {
  const std::string doc =
      "<OrvEShape>\r\n"
      "<Group><member>A</member></Group>\r\n"
      "<Polyline uID=\"A\"><points>0,0,0 1,1,0</points></Polyline>\r\n"
      "<Polyline uID=\"B\"><points>0,0,0 1,1,0 2</points></Polyline>\r\n"
      "<Group uID=\"C\"><member>A B A\r\nFFFF</member></Group>\r\n"
      "<Group><member>FFFF</member></Group>\r\n"
      "</OrvEShape>\r\n";
  OrvEShape shape;
  LoadText(shape, doc);
  // Members are given by uID and looked up among the elements already read. The first group comes
  // before A and the last names only an unknown FFFF, so both end up without members.
  ASSERT_EQ(shape.GetElementCount(), 3);  // the first and last groups are dropped
  const auto* group = static_cast<const OrvEShapeGroup*>(shape.GetElement(3));
  // Members become indices in the order written: A is 1 and B is 2, the repeated A stays and the
  // unknown FFFF is left out.
  EXPECT_EQ(group->Members, (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(group->OwnerId, shape.GetObjectId());
  QyDRect r;
  // The bounds come from the members, which the group can reach because loading set its owner.
  // Both lines run from 0 to 1.
  EXPECT_EQ(shape.GetElementBounds(3, &r), 1);
  EXPECT_EQ(r.x2, 1);
  // The lone "2" at the end of the list does not make a full point and is ignored.
  EXPECT_EQ(static_cast<const OrvEShapeCurveElm*>(shape.GetElement(2))->Points.size(), 2u);
}

TEST(OrvEShape, AllKindsRoundTripThroughTheStoredForm) {
  OrvEShape shape;
  ASSERT_EQ(AddEveryKind(shape), 12);
  shape.SetParam(u"作成者", u"測量班");
  // The fixture's area lies on layer 1, so that layer has to exist before the object is saved.
  shape.CreateLayer(1, u"注記");
  const std::string first = Body(shape);
  OrvEShape again;
  EXPECT_EQ(LoadText(again, StoredText(shape)), 1);
  ASSERT_EQ(again.GetElementCount(), 12);
  // Written again: the same text, title and all.
  std::string second = Body(again);
  // Comparing the whole text also covers the fields that are not checked one by one below.
  EXPECT_EQ(second, first);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(again.GetElement(i)->Type, shape.GetElement(i)->Type) << i;
    EXPECT_EQ(again.GetElement(i)->uID, shape.GetElement(i)->uID) << i;
  }
  const auto& line = static_cast<const OrvEShapeElmLine&>(*again.GetElement(1));
  EXPECT_EQ(line.Type, 13);
  ASSERT_EQ(line.Keys.size(), 2u);
  // The XML form keeps key flags, which the binary form does not store.
  EXPECT_EQ(line.Keys[0].flags, 2);
  // The value holds markup characters, so this fails if they are not escaped on writing and
  // restored on reading.
  EXPECT_EQ(line.Keys[1].value, u"a<b>&c");
  EXPECT_EQ(line.Points[1].z, 2);
  const auto& text = static_cast<const OrvEShapeText&>(*again.GetElement(10));
  EXPECT_EQ(text.String, u"境界杭 No.3");
  EXPECT_EQ(text.Angle2, 30.25f);
  EXPECT_EQ(text.Position.z, 0);  // "pos" is written with x and y only
  EXPECT_EQ(again.GetParam(u"作成者"), u"測量班");
  EXPECT_EQ(static_cast<const OrvEShapeGroup&>(*again.GetElement(12)).Members, (std::vector<int32_t>{1, 2}));

  // The checks above have already run at this point; only the xmllint part is left out, though the
  // test is then reported as skipped.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  TestScratch dir;
  {
    // Binary mode keeps the line ends of the stored text as they are.
    std::ofstream out(dir.Path("e.xml"), std::ios::binary);
    out << StoredText(shape);
  }
  int status = 0;
  // With no schema given, xmllint only checks that the XML is well formed, and its exit status is
  // 0 if it is.
  const std::string lint = ShellOutput("xmllint --noout '" + dir.Path("e.xml") + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
}

TEST(OrvEShapeXml, ElementReadingRules) {
  const std::string doc =
      "<OrvEShape>\r\n"
      "<Polyline Type=\"12\"><points>0,0,0 1,1,0</points></Polyline>\r\n"
      "<Text><pos>1, 2</pos></Text>\r\n"
      "<Text><pos>1, 2</pos><string></string></Text>\r\n"
      "<Text><pos>1, 2, 5</pos><string>x</string></Text>\r\n"
      "<Spline><points>0,0,0 1,1,0 2,0,0</points></Spline>\r\n"
      "<Spline><points>0,0,0 1,1,0 2,0,0 3,1,0</points><options sptype=\"1\" close=\"1\"/></Spline>\r\n"
      "<CirP3><points>0,0,0 1,1,0 2,0,0 9,9,9</points><unknown/></CirP3>\r\n"
      "<ArcP3 Type=\"4\"><points>0,0,0 1,1,0</points></ArcP3>\r\n"
      "</OrvEShape>\r\n";
  OrvEShape shape;
  LoadText(shape, doc);
  // Eight elements are read and four stay. The text without a string, the one with an empty
  // string, the spline of three points and the arc of two points are dropped.
  ASSERT_EQ(shape.GetElementCount(), 4);
  // The Type of 12 in the file is not taken over for this polyline, which becomes kind 1.
  EXPECT_EQ(shape.GetElement(1)->Type, 1);
  const auto& text = static_cast<const OrvEShapeText&>(*shape.GetElement(2));
  // A third number in "pos" is read as z, although writing never produces one.
  EXPECT_EQ(text.Position.z, 5);
  EXPECT_EQ(text.Angle1, 0);
  EXPECT_EQ(text.Align, 0);
  // The spline type 1 is held in the low bits and "close" sets 0x8000, together 0x8001.
  EXPECT_EQ(static_cast<const OrvEShapeSpline&>(*shape.GetElement(3)).Options, 0x8001u);
  // The fourth point is cut off and the unknown child element does no harm.
  EXPECT_EQ(static_cast<const OrvEShapeCurveElm&>(*shape.GetElement(4)).Points.size(), 3u);  // leading three
}
