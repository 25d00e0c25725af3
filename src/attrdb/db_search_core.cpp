#include "attrdb/db_search_core.h"

#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_file.h"

namespace {

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

int AttrInt(const COXAttribute* a) {
  if (a->GetType() == QyXmlAttrInteger) return a->GetIntValue();
  const std::u16string text = QyXmlUnescape(a->GetStringValue());
  const char16_t* p = text.c_str();
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  int64_t v = 0;
  for (; *p >= u'0' && *p <= u'9' && v <= 0x80000000LL; ++p) v = v * 10 + (*p - u'0');
  return static_cast<int>(negative ? -v : v);
}

std::u16string AttrText(const COXAttribute* a) {
  if (a->GetType() == QyXmlAttrInteger) {
    const std::string digits = std::to_string(a->GetIntValue());
    return std::u16string(digits.begin(), digits.end());
  }
  return QyXmlUnescape(a->GetStringValue());
}

}  // namespace

void DbSearchCoreOptions::Reset() {
  spareNumber = 0;
  conditions.assign(10, DbSearchCondition());
  conditions[0].KeyCheck = 1;
  title.clear();
  clearMark = 0;
  markedOnly = 0;
  mode = -1;
  modeChosen_ = false;
  selectDisp = 0;
  linkKeySearch = 0;
}

int DbSearchCoreOptions::ReadXml(const COXParserElement* element) {
  if (!element || !element->IsElement() || !element->GetName() || !element->GetName()[0]) return 0;
  const char16_t* name = element->GetName();
  if (SameNoCase(name, u"[Root]") || SameNoCase(name, u"DbSearchCore")) {
    for (int i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* child = element->GetObject(i);
      if (child && child->IsElement()) ReadXml(static_cast<const COXParserElement*>(child));
    }
    return 1;
  }
  if (SameNoCase(name, u"Title")) {
    title = QyXmlUnescape(QyXmlElementTextPtr(element));
    return 1;
  }
  if (SameNoCase(name, u"Options")) {
    for (int i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      const std::u16string_view n = a->GetName();
      if (n == u"Mode") {
        mode = AttrInt(a);
        modeChosen_ = false;
      }
      else if (n == u"ClearMark") clearMark = AttrInt(a);
      else if (n == u"MarkedOnly") markedOnly = AttrInt(a);
      else if (n == u"SelectDisp") selectDisp = AttrInt(a);
      else if (n == u"LinkKeySearch") linkKeySearch = AttrInt(a);
    }
    return 1;
  }
  if (SameNoCase(name, u"SKEY")) {
    DbSearchCondition c;
    int id = -1;
    for (int i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      const std::u16string_view n = a->GetName();
      if (n == u"ID") id = AttrInt(a);
      else if (n == u"KeyCheck") c.KeyCheck = AttrInt(a);
      else if (n == u"Field") c.Field = AttrInt(a);
      else if (n == u"RefKey") c.RefKey = AttrInt(a);
      else if (n == u"RefFlag") c.RefFlag = AttrInt(a);
      else if (n == u"Mode") c.Mode = AttrInt(a);
      else if (n == u"AndOr") c.AndOr = AttrInt(a);
      else if (n == u"DbID") c.DbID = AttrInt(a);
      else if (n == u"FieldName") c.FieldName = AttrText(a);
      else if (n == u"RefKeyName") c.RefKeyName = AttrText(a);
      else if (n == u"Key") c.Key = AttrText(a);
    }
    if (id >= 1 && id <= static_cast<int>(conditions.size()))
      conditions[id - 1] = c;
    else
      conditions.push_back(c);
    return 1;
  }
  return 0;
}

int DbSearchCoreOptions::WriteXml(QyXmlWrite* writer) const {
  writer->BeginElement(u"DbSearchCore");
  writer->BeginElement(u"Title");
  writer->SetText(u"%s", title.c_str());
  writer->EndElement();
  writer->BeginElement(u"Options");
  writer->AddAttribute(u"Mode", u"%d", modeChosen_ && mode == ChooseMode() ? -1 : mode);
  writer->AddAttribute(u"ClearMark", u"%d", clearMark);
  writer->AddAttribute(u"MarkedOnly", u"%d", markedOnly);
  writer->AddAttribute(u"SelectDisp", u"%d", selectDisp);
  writer->AddAttribute(u"LinkKeySearch", u"%d", linkKeySearch);
  writer->EndElement();
  for (size_t i = 0; i < conditions.size(); ++i) {
    const DbSearchCondition& c = conditions[i];
    if (!c.IsInUse()) continue;
    writer->BeginElement(u"SKEY");
    writer->AddAttribute(u"ID", u"%d", static_cast<int>(i + 1));
    writer->AddAttribute(u"KeyCheck", u"%d", c.KeyCheck);
    writer->AddAttribute(u"Field", u"%d", c.Field);
    writer->AddAttribute(u"FieldName", u"%s", c.FieldName.c_str());
    writer->AddAttribute(u"RefKey", u"%d", c.RefKey);
    writer->AddAttribute(u"RefKeyName", u"%s", c.RefKeyName.c_str());
    writer->AddAttribute(u"RefFlag", u"%d", c.RefFlag);
    writer->AddAttribute(u"Key", u"%s", c.Key.c_str());
    writer->AddAttribute(u"Mode", u"%d", c.Mode);
    writer->AddAttribute(u"AndOr", u"%d", c.AndOr);
    writer->AddAttribute(u"DbID", u"%d", c.DbID);
    writer->EndElement();
  }
  writer->EndElement();
  return 1;
}

int DbSearchCoreOptions::WriteBlock(CFile* file) const {
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetPath(file->GetFilePath());
  writer.SetIndentChar(u' ');
  writer.SetEncoding(2);
  writer.WriteDeclaration();
  WriteXml(&writer);
  return 1;
}

int DbSearchCoreOptions::ReadBlock(CFile* file, uint64_t length) {
  // A section longer than the file cannot be whole; it is read no further
  // than the file's end.
  const uint64_t position = file->GetPosition();
  const uint64_t size = file->GetLength();
  if (position > size) length = 0;
  else if (length > size - position) length = size - position;
  std::vector<unsigned char> buffer(static_cast<size_t>(length) + 16, 0);
  const unsigned got = length ? file->Read(buffer.data(), static_cast<unsigned>(length)) : 0;
  Reset();
  QyXmlParser parser;
  int result = 0;
  if (got > 0 && parser.ParseBuffer(buffer.data(), got) && parser.GetRoot()) result = ReadXml(parser.GetRoot());
  const bool unset = mode < 0;
  ResolveFieldNames(table);
  modeChosen_ = unset;
  return result;
}

void DbSearchCoreOptions::ResolveFieldNames(const OrvDb* db) {
  if (db) {
    for (DbSearchCondition& c : conditions) {
      if (!c.FieldName.empty()) {
        const int index = db->FindField(c.FieldName.c_str());
        if (index >= 0) c.Field = index;
      }
      if (!c.RefKeyName.empty()) {
        const int index = db->FindField(c.RefKeyName.c_str());
        if (index >= 0) c.RefKey = index;
      }
    }
  }
  if (mode < 0) mode = ChooseMode();
}
