// Drawing elements of every kind with fields away from their defaults.
#pragma once
#include <memory>
#include <vector>

#include "shapes/orv_eshape.h"

// One element of each of the twelve kinds added to the object (the group
// last, over the first two); answers the count added.
inline int AddEveryKind(OrvEShape& shape) {
  auto line = std::make_unique<OrvEShapeElmLine>();
  line->Type = OrvEShapeElm::kArrowLine;
  line->Points = {{0, 0, 1}, {10, 5, 2}, {20, -3.25, 0}};
  line->SetKey(u"名前", u"道路", 2);
  line->SetKey(u"memo", u"a<b>&c", 0);
  line->LinePack.width = 0.35f, line->LinePack.col = 0xff102030u;
  auto area = std::make_unique<OrvEShapeElmArea>();
  // The first point is repeated at the end to close the ring; an open polygon is never hit inside.
  area->Points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  area->FillPack.type = 3, area->FillPack.col = 0x80ff8040u;
  area->Layer = 1, area->Par = 1, area->Flags = 7;
  auto spline = std::make_unique<OrvEShapeSpline>();
  spline->Points = {{0, 0}, {5, 8}, {10, 0}, {15, 8}, {20, 0}};
  spline->Options = 1;
  auto cirCR = std::make_unique<OrvEShapeCirCR>();
  // A centre and a point on the rim: the offset (3, 4) gives a radius of 5.
  cirCR->Points = {{100, 100}, {103, 104}};
  auto cirP3 = std::make_unique<OrvEShapeCirP3>();
  cirP3->Points = {{1, 0}, {0, 1}, {-1, 0}};
  auto arc = std::make_unique<OrvEShapeArcP3>();
  arc->Points = {{1, 0}, {0, 1}, {-1, 0}};
  auto fan = std::make_unique<OrvEShapeFan>();
  fan->Points = {{51, 50}, {50, 51}, {49, 50}};
  auto ellipse = std::make_unique<OrvEShapeEllipse>();
  ellipse->Points = {{0, 0}, {3, 4}, {-1.6, 1.2}, {3, 4}};  // axes 5 and 2, turned
  auto ellipseArc = std::make_unique<OrvEShapeEllipseArc>();
  ellipseArc->Points = {{0, 0}, {4, 0}, {0, 2}, {4, 0}, {-4, 0}, {0, 2}};
  auto text = std::make_unique<OrvEShapeText>();
  // The z of 3 is part of the binary form, but the XML form writes x and y only, so it comes back
  // from there as 0.
  text->Position = {12.5, -7.125, 3};
  text->String = u"境界杭 No.3";
  text->Angle1 = 1.5f, text->Angle2 = 30.25f, text->Align = 2, text->Direction = 1;
  text->TextPack.size[0] = 3.5f, text->TextPack.bylayer = 0;
  auto point = std::make_unique<OrvEShapePoint>();
  point->Position = {-3, 4, 0};
  point->PointPack.symbol = 12, point->PointPack.angle = 45;
  std::vector<std::unique_ptr<OrvEShapeElm>> all;
  all.push_back(std::move(line)), all.push_back(std::move(area)), all.push_back(std::move(spline));
  all.push_back(std::move(cirCR)), all.push_back(std::move(cirP3)), all.push_back(std::move(arc));
  all.push_back(std::move(fan)), all.push_back(std::move(ellipse)), all.push_back(std::move(ellipseArc));
  all.push_back(std::move(text)), all.push_back(std::move(point));
  uint64_t uid = 0x1000;
  for (auto& e : all) {
    e->uID = ++uid;
    e->uTm = 0x65000000;
    // The object takes ownership and e is null afterwards, so the uid and time are set first.
    shape.AddElement(std::move(e));
  }
  auto group = std::make_unique<OrvEShapeGroup>();
  group->uID = 0x2000, group->uTm = 0x65000001;
  // Members are element indices counted from 1. They name the line and the area only if the object
  // was empty before.
  group->Members = {1, 2};
  // A group without an owner has no bounds.
  group->OwnerId = shape.GetObjectId();
  shape.AddElement(std::move(group));
  // The object's whole element count, which is 12 when it started empty.
  return shape.GetElementCount();
}
