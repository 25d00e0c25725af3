/*
 * Checks that ZQRemoveNamedElements removes the elements of a given name from the project's first
 * sketch and returns how many live ones it took out. The project gets two sketches, so the test
 * can see that the second keeps its matching element.
 */
#include "shapes/zq_shape_named_elements.h"

#include <gtest/gtest.h>

#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

std::unique_ptr<ZQShape::ZQElm> Line(const char16_t* name) {
  auto line = std::make_unique<ZQShape::ZQLine>();
  line->Name = name;
  return line;
}

std::vector<std::u16string> Names(const ZQShape& shape) {
  std::vector<std::u16string> names;
  for (int n = 1; n <= shape.GetCount(); ++n) names.push_back(shape.GetElement(n)->Name);
  return names;
}

TEST(NamedSketchElements, RoutesAndToursLeaveTheOtherElements) {
  OrvMgr project;
  EXPECT_EQ(ZQRemoveNamedElements(project, u"TSPGA", false), 0);  // no sketch shape
  auto* first = new ZQShape();
  for (const char16_t* name : {u"TSPGA", u"RouteMin", u"memo", u"TSPGA", u"RouteMin"}) first->AddElement(Line(name));
  first->GetElement(5)->SetLive(0);  // a deleted route stays out of the count
  auto* second = new ZQShape();
  second->AddElement(Line(u"TSPGA"));
  // The project takes over both sketches, while the raw pointers stay usable for checking as long
  // as it lives.
  project.AddZQShape(first);
  project.AddZQShape(second);

  EXPECT_EQ(ZQRemoveNamedElements(project, u"TSPGA", false), 2);
  EXPECT_EQ(Names(*first), (std::vector<std::u16string>{u"RouteMin", u"memo", u"RouteMin"}));
  // Two elements of this name leave the list, but only the live one is counted.
  EXPECT_EQ(ZQRemoveNamedElements(project, u"RouteMin", true), 1);
  EXPECT_EQ(Names(*first), (std::vector<std::u16string>{u"memo"}));  // purged, the deleted one too
  EXPECT_EQ(ZQRemoveNamedElements(project, u"RouteMin", true), 0);
  EXPECT_EQ(second->GetCount(), 1);  // only the first sketch shape
}

}  // namespace
