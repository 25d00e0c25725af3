// Drawing elements: construction by tag and kind, identity, keys and copies.
#include "shapes/eshape_elements.h"

#include <cstring>

#include "core/orv_xml_write.h"
#include "platform/plat_logfont.h"
#include "shapes/shape_identity.h"
#include "shapes/shape_xml_support.h"

using shape_xml::SameNoCase;

// Builds drawing elements from an XML tag or a kind code through one table of factories, and looks
// after the identity and the key list that elements carry. A factory leaves uID and uTm at 0, so a
// caller that needs an identity follows up with NewIdentity, or with SetUid and SetTime, where 0
// asks for a fresh value. Duplicate combines Clone and NewIdentity.
_EShapeTextPack::_EShapeTextPack() : font(OrvDefaultGuiFont()) {}

namespace {

template <class T>
std::unique_ptr<OrvEShapeElm> Make() {
  return std::make_unique<T>();
}

struct KindEntry {
  const char16_t* tag;
  int32_t type;
  std::unique_ptr<OrvEShapeElm> (*make)();
};

// Every class once; the polyline also answers kind 13.
const KindEntry kKinds[] = {
    {u"Polyline", OrvEShapeElm::kPolyline, &Make<OrvEShapeElmLine>},
    {u"Polygon", OrvEShapeElm::kPolygon, &Make<OrvEShapeElmArea>},
    {u"Spline", OrvEShapeElm::kSpline, &Make<OrvEShapeSpline>},
    {u"CirCR", OrvEShapeElm::kCirCR, &Make<OrvEShapeCirCR>},
    {u"CirP3", OrvEShapeElm::kCirP3, &Make<OrvEShapeCirP3>},
    {u"ArcP3", OrvEShapeElm::kArcP3, &Make<OrvEShapeArcP3>},
    {u"FanP3", OrvEShapeElm::kFanP3, &Make<OrvEShapeFan>},
    {u"Ellipse", OrvEShapeElm::kEllipse, &Make<OrvEShapeEllipse>},
    {u"EllipseArc", OrvEShapeElm::kEllipseArc, &Make<OrvEShapeEllipseArc>},
    {u"Text", OrvEShapeElm::kText, &Make<OrvEShapeText>},
    {u"Point", OrvEShapeElm::kPoint, &Make<OrvEShapePoint>},
    {u"Group", OrvEShapeElm::kGroup, &Make<OrvEShapeGroup>},
};

}  // namespace

std::unique_ptr<OrvEShapeElm> OrvEShapeElm::CreateByTag(const char16_t* tag) {
  if (!tag) return nullptr;
  for (const KindEntry& k : kKinds)
    if (SameNoCase(tag, k.tag)) return k.make();
  return nullptr;
}

std::unique_ptr<OrvEShapeElm> OrvEShapeElm::CreateByType(int32_t type) {
  // Kind 13 has no table row and shares the polyline class, whose constructor sets Type to 1. The
  // code is therefore stored after construction; without this branch the search below would answer
  // null for 13.
  if (type == kArrowLine) {
    auto line = std::make_unique<OrvEShapeElmLine>();
    line->Type = kArrowLine;
    return line;
  }
  for (const KindEntry& k : kKinds)
    if (k.type == type) return k.make();
  return nullptr;
}

std::unique_ptr<OrvEShapeElm> OrvEShapeElm::Duplicate() const {
  std::unique_ptr<OrvEShapeElm> copy = Clone();
  // Clone copies uID and uTm too, so both must be replaced before two elements share one identity.
  copy->NewIdentity();
  return copy;
}

void OrvEShapeElm::NewIdentity() {
  uID = ShapeNewUid();
  uTm = ShapeNowSeconds();
}

void OrvEShapeElm::SetUid(uint64_t value) { uID = value != 0 ? value : ShapeNewUid(); }
void OrvEShapeElm::SetTime(int64_t value) { uTm = value != 0 ? value : ShapeNowSeconds(); }

void OrvEShapeElm::SetKey(const std::u16string& name, const char16_t* value, int32_t flags) {
  if (name.empty()) return;
  for (auto it = Keys.begin(); it != Keys.end(); ++it) {
    if (it->name != name) continue;
    if (!value) {
      // Erasing invalidates the iterator; the return below leaves the loop before it is advanced.
      Keys.erase(it);
    } else {
      it->value = value;
      it->flags = flags;
    }
    return;
  }
  // Removing a name that is not in the list changes nothing.
  if (value) Keys.push_back({name, value, flags});
}
