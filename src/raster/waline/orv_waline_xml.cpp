// The XML forms of the wide-area line set and its slots: <OrvWaLine> with
// the cache limit, the layer-order flag and the slots up to the last one
// holding entries; <OrvWvecSlot> with its title, status, flags and one
// <WvecLayerInfo> line per entry. Reading a slot ends with the refresh of
// its entries from their layer files.
#include <cstring>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_fs.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"

namespace {

// The set and its slots are written as nested elements and read back by parser callbacks, with
// names compared without regard to case. While reading, the set adds a new slot for each slot
// element and pushes it as the parser's target, so that the elements inside go to the slot's
// ReadXml. A missing attribute leaves a set or slot value as it was, and a ReadXml answers 0 for a
// name it does not know. Both ends of reading set the modified flag to 0.
bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && plat::EqualIgnoreCase(name, want); }

std::u16string Compact(double value) { return QyFormatDoubleCompact(value); }

}  // namespace

// ---- the set ----

int OrvWaLine::WriteXml(OrvXmlWrite* writer, int level, int options) {
  // A set without layers writes nothing, not even its cache limit, and still reports success.
  if (GetTotalLayerCount() == 0) return 1;
  writer->WriteLine(level, u"<OrvWaLine>");
  writer->WriteLine(level + 1, u"<Cache Num=\"%d\" />", m_cacheLimit);
  writer->WriteLine(level + 1, u"<LayerOrder Flag=\"%d\" />", m_layerOrder);
  // Empty slots before the last filled one are written too, because a slot is known by its
  // position on reading. With layer counts 3, 0, 2, 0 the last is 2, and slots 0, 1 and 2 are
  // written.
  int last = -1;
  for (int i = 0; i < GetSlotCount(); ++i)
    if (m_slots[static_cast<size_t>(i)]->GetLayerCount() > 0) last = i;
  for (int i = 0; i <= last; ++i) {
    writer->SetOption(u"OrvWvecSlot", i);
    m_slots[static_cast<size_t>(i)]->WriteXml(writer, level + 1, options);
  }
  writer->WriteLine(level, u"</OrvWaLine>\r\n");
  return 1;
}

int OrvWaLine::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr) return 0;
  const char16_t* name = element->GetName();
  if (Is(name, u"Cache")) {
    if (const COXAttribute* a = element->FindAttributeNoCase(u"Num")) SetCacheLimit(QyXmlAttrInt(a));
    return 1;
  }
  if (Is(name, u"LayerOrder")) {
    if (const COXAttribute* a = element->FindAttributeNoCase(u"Flag")) SetLayerOrder(QyXmlAttrInt(a));
    return 1;
  }
  // The set's own element is handled as the end of reading, after its children have set their
  // values.
  if (Is(name, u"OrvWaLine")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  return 0;
}

void OrvWaLine::OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr || !Is(element->GetName(), u"OrvWvecSlot")) return;
  // Slots are appended, not matched to existing ones. The owner project is set before the slot
  // becomes the target, so it is in place when the slot reads its entries and refreshes them.
  OrvWvecSlot* slot = MakeSlot();
  slot->SetOwnerProject(GetOwnerProject());
  parser->PushTarget(slot);
}

void OrvWaLine::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}

void OrvWaLine::OnXmlReadEnd(OrvBaseParser*) { SetModified(0); }

// ---- a slot ----

int OrvWvecSlot::WriteXml(OrvXmlWrite* writer, int level, int) {
  const int in = level + 1;
  writer->WriteLine(level, u"<OrvWvecSlot>");
  writer->WriteLineAt(in, u"<Title>" + QyXmlEscape(GetTitle(), 1) + u"</Title>");
  writer->WriteLine(in, u"<Status>%d</Status>", GetStatus());
  // The scale control is reduced to 0 or 1, and of m_noAttrInq just the lowest bit is written: 3
  // becomes 1 and 2 becomes 0. The entries' own ScaleCtrl below is written unchanged.
  writer->WriteLine(in,
                    u"<Flags ScaleCtrl=\"%d\" ScaleMinDenomi=\"%s\" ScaleMaxDenomi=\"%s\" NoAttrInq=\"%d\" "
                    u"NoTextAlign=\"%d\" TextInScreen=\"%d\"  LayerSlave=\"%d\"/>",
                    m_scale.Ctrl != 0 ? 1 : 0, Compact(m_scale.MinDenomi).c_str(), Compact(m_scale.MaxDenomi).c_str(),
                    m_noAttrInq & 1, m_noTextAlign, m_textInScreen, m_layerSlave);
  const std::u16string base = OrvWvecSlotProjectFolder(this);
  for (int i = 0; i < GetLayerCount(); ++i) {
    const _OrvLayerInfoSt& entry = m_entries[static_cast<size_t>(i)];
    std::u16string path;
    GetLayerPath(i, &path);
    // A file that is not found is still written as a full path against the
    // project's folder, so that reading the document elsewhere keeps it.
    if (!path.empty() && path[0] != u'@') {
      path = QyResolvePath(path, base);
      if (!base.empty()) path = QyMakeAbsolutePath(path, base + u"/");
    }
    // An entry's title, coordinates and display records are not part of the line, so a document
    // does not carry them.
    writer->WriteLine(in,
                      u"<WvecLayerInfo Status=\"%d\" Path=\"%s\" ScaleCtrl=\"%d\" ScaleMinDenomi=\"%s\" "
                      u"ScaleMaxDenomi=\"%s\" />",
                      entry.Status, QyXmlEscape(path, 1).c_str(), entry.ScaleCtrl, Compact(entry.ScaleMinDenomi).c_str(),
                      Compact(entry.ScaleMaxDenomi).c_str());
  }
  writer->WriteLine(level, u"</OrvWvecSlot>");
  return 1;
}

// The Index element is accepted and ignored, so it does not count as unknown.
int OrvWvecSlot::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr) return 0;
  const char16_t* name = element->GetName();
  if (Is(name, u"Title")) {
    SetTitle(QyXmlElementText(element).c_str());
  } else if (Is(name, u"Status")) {
    SetStatus(QyXmlElementInt(element));
  } else if (Is(name, u"Index")) {
  } else if (Is(name, u"Flags")) {
    // The field is written when the attribute is there, so flags absent from the element keep
    // their present values.
    auto number = [&](const char16_t* key, int32_t* field) {
      if (const COXAttribute* a = element->FindAttributeNoCase(key)) *field = QyXmlAttrInt(a);
    };
    number(u"ScaleCtrl", &m_scale.Ctrl);
    if (const COXAttribute* a = element->FindAttributeNoCase(u"ScaleMinDenomi"))
      m_scale.MinDenomi = static_cast<float>(QyXmlAttrDouble(a));
    if (const COXAttribute* a = element->FindAttributeNoCase(u"ScaleMaxDenomi"))
      m_scale.MaxDenomi = static_cast<float>(QyXmlAttrDouble(a));
    number(u"NoAttrInq", &m_noAttrInq);
    number(u"NoTextAlign", &m_noTextAlign);
    number(u"TextInScreen", &m_textInScreen);
    number(u"LayerSlave", &m_layerSlave);
  } else if (Is(name, u"WvecLayerInfo")) {
    _OrvLayerInfoSt entry;
    // Attributes that are missing leave zeros behind, and a Path of 0 stands for no text.
    std::memset(&entry, 0, sizeof entry);
    if (const COXAttribute* a = element->FindAttributeNoCase(u"Status")) entry.Status = QyXmlAttrInt(a);
    if (const COXAttribute* a = element->FindAttributeNoCase(u"ScaleCtrl")) entry.ScaleCtrl = QyXmlAttrInt(a);
    if (const COXAttribute* a = element->FindAttributeNoCase(u"ScaleMinDenomi"))
      entry.ScaleMinDenomi = static_cast<float>(QyXmlAttrDouble(a));
    if (const COXAttribute* a = element->FindAttributeNoCase(u"ScaleMaxDenomi"))
      entry.ScaleMaxDenomi = static_cast<float>(QyXmlAttrDouble(a));
    if (const COXAttribute* a = element->FindAttributeNoCase(u"Path")) {
      std::u16string path = QyXmlAttrText(a);
      // Paths are resolved through the parser before they are interned; without a parser they are
      // kept as written.
      if (!path.empty() && path[0] != u'@' && parser != nullptr) path = parser->ResolvePath(path);
      // The number stored in Path refers to this slot's text pool, so the text must be interned in
      // the same slot that receives the entry.
      entry.Path = path.empty() ? 0 : static_cast<int32_t>(InternText(path.c_str()));
    }
    AddOrReplaceLayerInfo(entry);
  } else if (Is(name, u"OrvWvecSlot")) {
    // The parser ends the slot's element with OnXmlReadEnd.
  } else {
    return 0;
  }
  return 1;
}

void OrvWvecSlot::OnXmlChildElement(COXParserElement*, OrvBaseParser*) {}

void OrvWvecSlot::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}

void OrvWvecSlot::OnXmlReadEnd(OrvBaseParser*) {
  // The refresh runs once the entries have been read, and before the flag is cleared, so a change
  // mark it may set does not outlast loading.
  RefreshLayerInfos();
  OrvBase::SetModified(0);
}
