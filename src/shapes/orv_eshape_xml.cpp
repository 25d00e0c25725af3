// The drawing-element object's XML element (its stored form) and its
// layers' elements.
#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_progress.h"
#include "net/qy_xml_values.h"
#include "platform/plat_file.h"
#include "shapes/eshape_xml_support.h"
#include "shapes/orv_eshape.h"
#include "shapes/shape_xml_document.h"

using namespace eshape_xml;

void EShapeLayer::WriteXml(OrvXmlWrite* w, int level) const {
  w->WriteLine(level, u"<EShapeLayer id=\"%u\" title=\"%s\" refscale=\"%s\" status=\"%d\">", id,
               QyXmlEscape(title, 1).c_str(), QyFormatDouble(refscale, 1).c_str(), status);
  WriteLinePack(w, level + 1, line);
  WriteFillPack(w, level + 1, fill);
  WriteTextPack(w, level + 1, text);
  WritePointPack(w, level + 1, point);
  WriteKeys(w, level + 1, keys, false);
  w->WriteLine(level, u"</EShapeLayer>");
}

// Attributes that are absent leave the fields alone, so a fresh layer keeps refscale 1000 and
// status 1. Keys are appended, not replaced; reading twice into one layer would collect both sets.
int EShapeLayer::ReadXml(const COXParserElement* node) {
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"id")) id = static_cast<uint32_t>(QyXmlAttrInt64(a));
    else if (SameNoCase(name, u"title")) title = QyXmlUnescape(QyXmlAttrTextPtr(a));
    else if (SameNoCase(name, u"refscale")) refscale = QyXmlAttrDouble(a);
    else if (SameNoCase(name, u"status")) status = QyXmlAttrInt(a);
  });
  ForEachChild(node, [&](const COXParserElement* child) {
    const char16_t* name = child->GetName();
    _EShapePair key;
    if (SameNoCase(name, u"linepack")) ReadLinePack(child, &line);
    else if (SameNoCase(name, u"fillpack")) ReadFillPack(child, &fill);
    else if (SameNoCase(name, u"textpack")) ReadTextPack(child, &text, nullptr);
    else if (SameNoCase(name, u"pointpack")) ReadPointPack(child, &point);
    else if (ReadKey(child, &key) && !key.name.empty()) keys.push_back(std::move(key));
  });
  return 1;
}

int OrvEShape::WriteXml(OrvXmlWrite* w, int level, int) { return WriteXmlWithProgress(w, level, nullptr); }

// Title, coordinate system and layers come before the elements, and groups come last. The reader
// handles each element as it arrives, so this order matters when the text is read back.
int OrvEShape::WriteXmlWithProgress(OrvXmlWrite* w, int level, QyProgress* progress) {
  w->WriteLine(level, u"<OrvEShape>");
  w->WriteLine(level + 1, u"<Title>%s</Title>", QyXmlEscape(GetTitle(), 1).c_str());
  CoordInfo::WriteXml(w, level + 1);
  for (const auto& layer : m_layers) layer->WriteXml(w, level + 1);
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(m_count), 0) : 0;
  bool cancelled = false;
  for (int i = 1; i <= m_count && !cancelled; ++i) {
    // Progress is reported only where the masked index equals 1: a mask of 255, for instance,
    // reports at 1, 257 and 513. A cancellation at an index still lets that element be written and
    // then ends the loop.
    if (progress && (static_cast<unsigned>(i) & mask) == 1 && progress->SetProgress(i, m_count)) cancelled = true;
    const OrvEShapeElm* e = GetElement(i);
    if (e && e->Type != OrvEShapeElm::kGroup) e->WriteXml(w, level + 1);
  }
  // Groups name their members by uID, which the reader resolves against the
  // elements read before them.
  for (int i = 1; i <= m_count; ++i) {
    const OrvEShapeElm* e = GetElement(i);
    if (e && e->Type == OrvEShapeElm::kGroup) e->WriteXml(w, level + 1);
  }
  WriteKeyListXml(w, 1);
  w->WriteLine(level, u"</OrvEShape>");
  // A cancelled run still writes the groups, the key list and the end tag, so the element is
  // closed; only the result tells the caller that elements are absent.
  return cancelled ? 0 : 1;
}

// Takes one node at a time and answers 1 when its tag is known, 0 otherwise. The object's own tag
// counts as the end of reading and clears the modified flag, which merging layers may have set on
// the way.
int OrvEShape::ReadXml(COXParserElement* node, OrvBaseParser* parser) {
  if (!node || !node->IsElement() || !node->GetName()) return 0;
  const char16_t* name = node->GetName();
  if (SameNoCase(name, u"OrvEShape")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  if (SameNoCase(name, u"Title")) {
    OrvBase::SetTitle(QyXmlElementText(node).c_str());
    return 1;
  }
  if (SameNoCase(name, u"CoordInfo")) {
    CoordInfo::ReadXml(node);
    return 1;
  }
  if (SameNoCase(name, u"EShapeLayer")) {
    EShapeLayer read;
    read.ReadXml(node);
    MergeLayer(read);
    return 1;
  }
  if (SameNoCase(name, u"OrvKeyList")) {
    ReadKeyListXml(node);
    return 1;
  }
  std::unique_ptr<OrvEShapeElm> element = OrvEShapeElm::CreateByTag(name);
  if (!element) return 0;
  // The group needs the object's id before its ReadXml, because its members are looked up by uID
  // among the elements already added here.
  if (element->Type == OrvEShapeElm::kGroup) static_cast<OrvEShapeGroup*>(element.get())->OwnerId = GetObjectId();
  // An element that does not read is dropped, yet the answer stays 1 because the tag itself was
  // recognised.
  if (element->ReadXml(node)) AddElement(std::move(element));
  return 1;
}

void OrvEShape::OnXmlReadEnd(OrvBaseParser*) { ClearModified(); }

int OrvEShape::SaveBinary(CFile* file, int*, QyProgress* progress) {
  return ShapeWriteXmlDocument(*this, file, [&](OrvXmlWrite* w) { return WriteXmlWithProgress(w, 0, progress); });
}

int OrvEShape::LoadBinary(CFile* file, int*, QyProgress*) { return ShapeReadXmlDocument(*this, file); }
