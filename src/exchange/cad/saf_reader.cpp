/*
 * Pulls an XML attribute file through a forward-only reader into maps of set definitions and
 * figures, then copies them into the attribute tables of a project. Read has to come before
 * ApplyToProject, which works from those maps and the root's four texts. While reading, the
 * methods for nested elements share one reader position: each is entered on an element's start and
 * returns true once that element is used up, and false climbs through all callers and ends the
 * reading. A cancel travels the same way, through stopFlag.
 */
#include "exchange/cad/saf_reader.h"

#include <cstdlib>
#include <set>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_reader.h"
#include "project/orv_mgr.h"

namespace {

constexpr char16_t kFigureField[] = u"複合図形";
constexpr char16_t kAttributeFigureMark[] = u"$$ATRF$$";
// Cells are cut to this length before the mark is looked for, so a mark or id beyond it is not
// seen.
constexpr size_t kFigureCellLength = 255;
// Limit for the unit and type texts that go into a field's Tail and Head.
constexpr size_t kFieldTextLength = 31;
// Elements nested deeper than this neither report progress nor notice a cancel; the next shallower
// one does.
constexpr int kProgressDepth = 6;
// Field types of created attribute fields.
constexpr int32_t kTextField = 0;
constexpr int32_t kIntegerField = 1;
constexpr int32_t kRealField = 9;

// Folds A to Z only; full-width and accented letters compare as they are.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Text of blanks only gives an empty string: first runs up to last, and substr at the very end is
// valid.
std::u16string Trimmed(const std::u16string& text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Characters outside ASCII become '?', which no decimal number contains, so IsWholeNumber turns
// such text down.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A whole number written back in decimal gives the same text.
bool IsWholeNumber(const std::u16string& value) {
  // "12" and "-3" come back unchanged and pass. "007" comes back as "7", "1.0" as "1" and an empty
  // text as "0", so these fail and keep their spelling in a text field.
  const std::string text = Narrow(value);
  const int number = std::atoi(text.c_str());
  return std::to_string(number) == text;
}

std::u16string Cut(const std::u16string& text) { return text.substr(0, kFieldTextLength); }

// Numbered(u"GName", 2) gives "GName2".
std::u16string Numbered(const char16_t* name, int number) {
  const std::string digits = std::to_string(number);
  return name + std::u16string(digits.begin(), digits.end());
}

}  // namespace

SafReader::SafReader() = default;
SafReader::~SafReader() = default;

int SafReader::Read(const std::u16string& filePath, QyProgress* progressObject) {
  progress = progressObject;
  path = filePath;
  stopFlag = 0;
  errorText.clear();
  // Asked before the reader object is made; without XML support nothing is opened.
  if (!QyXmlReaderAvailable()) return kSafNotRead;
  reader = std::make_unique<QyXmlReader>();
  if (!reader->Init(0, nullptr) || !reader->Open(path, -1)) return kSafNotRead;
  // Attribute files open with a document type line naming the outside
  // SXFV31.DTD; it is read past, never fetched.
  reader->AllowExternalDocumentType(true);
  if (progress != nullptr) progress->SetProgress(0, static_cast<int64_t>(reader->GetStreamSize()));
  bool complete = true;
  for (;;) {
    const int read = reader->Read();
    // Zero is the regular end of the input, a negative result an error; only the second makes the
    // result incomplete.
    if (read == 0) break;
    if (read < 0) {
      complete = false;
      break;
    }
    if (reader->GetNodeType() != QyXmlReaderElement) continue;
    // Any other element is read into, so that the figures inside it are read.
    const bool going = Is(u"Figure") ? ReadFigure() : Is(u"SxfAttributeXML") ? ReadRoot() : true;
    if (!going) {
      complete = false;
      break;
    }
  }
  // Tested before complete, because a stop also comes back from the helpers as false and would
  // otherwise be reported as a reading error. It also catches a stop raised in an element whose
  // method still returned true.
  if (stopFlag) return kSafNotRead;
  if (!complete) {
    const std::string where = std::to_string(reader->GetLineNumber()) + ":" + std::to_string(reader->GetLinePosition());
    errorText = reader->GetErrorText() + u" (" + std::u16string(where.begin(), where.end()) + u")";
    return kSafIncomplete;
  }
  if (progress != nullptr) progress->SetProgress(0, 0);
  return kSafRead;
}

// Compares the local name without regard to ASCII case, so a namespace prefix does not matter.
bool SafReader::Is(const char16_t* name) const {
  return SameText(reader->GetLocalName(), name);
}

std::u16string SafReader::Attribute(const char16_t* name) {
  std::u16string value;
  reader->GetAttribute(name, value);
  return value;
}

void SafReader::ReportProgress() {
  if (progress == nullptr || reader == nullptr || reader->GetDepth() > kProgressDepth) return;
  const auto done = static_cast<int64_t>(static_cast<double>(reader->GetPosition()) * progressScale);
  // A nonzero answer from the progress object is the request to stop; NextChild sees the flag
  // before its next read.
  if (progress->SetProgress(done, static_cast<int64_t>(reader->GetStreamSize())) != 0) stopFlag = 1;
}

// A child that was announced with 1 must be read to its end before the next call, or its end would
// be taken for the parent's. Callers test IsEmptyElement first, since an empty element is treated
// as having no end node to wait for.
int SafReader::NextChild(std::u16string* text) {
  for (;;) {
    if (stopFlag || reader->Read() <= 0) return -1;
    switch (reader->GetNodeType()) {
      case QyXmlReaderElement:
        return 1;
      case QyXmlReaderEndElement:
        return 0;
      case QyXmlReaderText:
      case QyXmlReaderCData:
        // Appended, not assigned: text split by a child element, a comment or a CDATA section is
        // joined again.
        if (text != nullptr) *text += reader->GetValue();
        break;
      default:
        break;
    }
  }
}

// Calls itself for each child, so the 0 that ends the loop belongs to the element it was entered
// on. Text inside is dropped.
bool SafReader::SkipElement() {
  if (reader->IsEmptyElement()) return true;
  for (;;) {
    const int next = NextChild(nullptr);
    if (next < 0) return false;
    if (next == 0) return true;
    if (!SkipElement()) return false;
  }
}

bool SafReader::ReadRoot() {
  ReportProgress();
  date = Attribute(u"date");
  sxfFile = Attribute(u"sxfFile");
  version = Attribute(u"version");
  application = Attribute(u"application");
  return ReadRootChildren();
}

bool SafReader::ReadRootChildren() {
  // No NextChild call follows for an empty element, so a stop raised by ReadRoot's progress report
  // is passed on here.
  if (reader->IsEmptyElement()) return !stopFlag;
  for (;;) {
    const int next = NextChild(nullptr);
    if (next < 0) return false;
    if (next == 0) return true;
    // Figures and set definitions are found inside other elements as well.
    const bool going = Is(u"Figure")         ? ReadFigure()
                       : Is(u"AttributeSet") ? ReadSetDefinition()
                                             : ReadRootChildren();
    if (!going) return false;
  }
}

// The set's number is the element's own text, not an attribute; ReadAttributeSet looks it up by
// the id of a reference.
bool SafReader::ReadSetDefinition() {
  ReportProgress();
  SafSetDefinition definition;
  definition.name = Attribute(u"name");
  definition.version = Attribute(u"version");
  definition.designedBy = Attribute(u"designedBy");
  std::u16string text;
  if (!reader->IsEmptyElement()) {
    for (;;) {
      const int next = NextChild(&text);
      if (next < 0) return false;
      if (next == 0) break;
      if (!SkipElement()) return false;
    }
  }
  definition.number = Trimmed(text);
  // The first definition of a number stays. One without a number is not stored, so an empty id
  // never matches a definition.
  if (!definition.number.empty()) setDefinitions.emplace(definition.number, definition);
  return true;
}

// The figure is built locally and stored only at its end: an error inside it drops this figure,
// while those before it stay.
bool SafReader::ReadFigure() {
  ReportProgress();
  SafFigure figure;
  figure.id = Attribute(u"id");
  figure.name = Attribute(u"name");
  if (!reader->IsEmptyElement()) {
    for (;;) {
      const int next = NextChild(nullptr);
      if (next < 0) return false;
      if (next == 0) break;
      // Inside a figure an AttributeSet is one of the figure's own sets and does not go into
      // setDefinitions.
      const bool going = Is(u"AttrSetRef") || Is(u"AttributeSet") ? ReadAttributeSet(figure) : SkipElement();
      if (!going) return false;
    }
  }
  // The first figure of an id stays.
  figures.emplace(figure.id, std::move(figure));
  return true;
}

bool SafReader::ReadAttributeSet(SafFigure& figure) {
  ReportProgress();
  SafAttributeSet set;
  // Looked up at once, so a definition counts only if it stands before the reference in the file.
  // Otherwise the names come from the element's own attributes.
  const auto definition = setDefinitions.find(Attribute(u"id"));
  if (definition != setDefinitions.end()) {
    set.name = definition->second.name;
    set.version = definition->second.version;
    set.designedBy = definition->second.designedBy;
  } else {
    set.name = Attribute(u"name");
    set.version = Attribute(u"version");
    set.designedBy = Attribute(u"designedBy");
  }
  SafAttrGroup loose;
  if (!reader->IsEmptyElement()) {
    for (;;) {
      const int next = NextChild(nullptr);
      if (next < 0) return false;
      if (next == 0) break;
      bool going = true;
      if (Is(u"AttrGroup")) {
        going = ReadAttrGroup(set);
      } else if (Is(u"Attr")) {
        // The entry is added first and filled in place; the reference stays valid because nothing
        // else is added to the vector during ReadAttr.
        loose.attributes.emplace_back();
        going = ReadAttr(loose.attributes.back());
      } else {
        going = SkipElement();
      }
      if (!going) return false;
    }
  }
  // Attributes outside any group make one more group with no name.
  if (!loose.attributes.empty()) set.groups.push_back(std::move(loose));
  figure.sets.push_back(std::move(set));
  return true;
}

bool SafReader::ReadAttrGroup(SafAttributeSet& set) {
  ReportProgress();
  SafAttrGroup group;
  group.name = Attribute(u"name");
  if (!reader->IsEmptyElement()) {
    for (;;) {
      const int next = NextChild(nullptr);
      if (next < 0) return false;
      if (next == 0) break;
      bool going = true;
      if (Is(u"Attr")) {
        group.attributes.emplace_back();
        going = ReadAttr(group.attributes.back());
      } else {
        going = SkipElement();
      }
      if (!going) return false;
    }
  }
  set.groups.push_back(std::move(group));
  return true;
}

// The value is kept untrimmed, and text of nested elements is left out: "ab<x>c</x>d" gives "abd".
bool SafReader::ReadAttr(SafAttr& attr) {
  ReportProgress();
  attr.name = Attribute(u"name");
  attr.type = Attribute(u"type");
  attr.unit = Attribute(u"unit");
  if (reader->IsEmptyElement()) return true;
  for (;;) {
    const int next = NextChild(&attr.value);
    if (next < 0) return false;
    if (next == 0) return true;
    if (!SkipElement()) return false;
  }
}

void SafReader::SetParams(OrvBase* object) const {
  object->SetParam(u"SxfAttributeXML_date", date.c_str());
  object->SetParam(u"SxfAttributeXML_sxfFile", sxfFile.c_str());
  object->SetParam(u"SxfAttributeXML_version", version.c_str());
  object->SetParam(u"SxfAttributeXML_application", application.c_str());
}

// The result tells only whether there was a project, not whether any record matched a figure.
int SafReader::ApplyToProject(OrvMgr* project) {
  if (project == nullptr) return 0;
  SetParams(project);
  for (int i = project->GetLayerCount() - 1; i >= 0; --i)
    if (OrvLayer* layer = project->GetLayerAt(i)) ApplyToLayer(layer);
  return 1;
}

void SafReader::ApplyToLayer(OrvLayer* layer) {
  SetParams(layer);
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint})
    if (OrvDb* table = layer->GetKindDb(kind)) ApplyToTable(table);
}

void SafReader::ApplyToTable(OrvDb* table) {
  const int figureField = table->FindField(kFigureField);
  const int records = table->GetCount(0);
  // Tables without the figure field or without records are left untouched, parameters included.
  if (figureField < 0 || records < 1) return;
  SetParams(table);
  // Holds pointers into figures, which must not change while this runs. Of several sets with one
  // name the first one met stays, and records are walked from the last to the first.
  std::map<std::u16string, const SafAttributeSet*> setsByName;
  std::set<std::u16string> groupNames;
  for (int record = records; record >= 1; --record) {
    const std::u16string cell = table->CellText(figureField, record).substr(0, kFigureCellLength);
    // The mark may stand anywhere in the cell, not only at its start.
    const size_t mark = cell.find(kAttributeFigureMark);
    if (mark == std::u16string::npos) continue;
    const size_t start = mark + std::char_traits<char16_t>::length(kAttributeFigureMark);
    const size_t end = cell.find(u'$', start);
    // For "$$ATRF$$12$abc" the mark is at 0, start is 8 and end is 10, which gives the id "12".
    // Without a closing '$' the rest of the cell is the id.
    const std::u16string id = cell.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    const auto found = figures.find(id);
    if (found == figures.end()) continue;
    const SafFigure& figure = found->second;
    SetAttribute(table, record, u"Name", figure.name, u"", u"");
    // Groups are counted over all sets of the figure, so that a later set
    // does not write over the group names of an earlier one.
    int j = 0;
    for (const SafAttributeSet& set : figure.sets) {
      setsByName.emplace(set.name, &set);
      for (const SafAttrGroup& group : set.groups) {
        // A figure with two groups in its first set and one in its second fills GName, GName2 and
        // GName3. The nameless group of loose attributes takes a number too.
        SetAttribute(table, record, j == 0 ? u"GName" : Numbered(u"GName", j + 1), group.name, u"", u"");
        ++j;
        groupNames.insert(group.name);
        // Attributes of one name share one field, so within a record the last one written stays.
        for (const SafAttr& attr : group.attributes) SetAttribute(table, record, attr.name, attr.value, attr.type, attr.unit);
      }
    }
  }
  // The parameters name the last set and group in the order of their names.
  for (const auto& [name, set] : setsByName) {
    table->SetParam(u"AttributeSetName", set->name.c_str());
    table->SetParam(u"AttributeSetVersion", set->version.c_str());
    table->SetParam(u"AttributeSetDesignedBy", set->designedBy.c_str());
  }
  for (const std::u16string& name : groupNames) table->SetParam(u"AttrGroupName", name.c_str());
}

void SafReader::SetAttribute(OrvDb* table, int record, const std::u16string& field, const std::u16string& value,
                             const std::u16string& type, const std::u16string& unit) {
  if (field.empty()) return;
  int index = table->FindField(field.c_str());
  if (index < 0) {
    int32_t fieldType = kTextField;
    // The type matters only when the field is made: the first value met decides for the whole
    // column. An "INN" value such as "12A" makes a text field.
    if (SameText(type, u"INN") && IsWholeNumber(value)) {
      fieldType = kIntegerField;
    } else if (SameText(type, u"RNN")) {
      fieldType = kRealField;
    }
    const int before = table->GetFieldCount();
    table->AddField(fieldType, 0, 1);
    // An unchanged count means that no field was added, and the value is dropped. Otherwise the
    // new field is the last one, and its index equals the old count.
    if (table->GetFieldCount() == before) return;
    index = before;
    table->SetFieldTitle(index, field.c_str());
    if (OrvDbField* definition = table->GetField(index)) {
      const std::u16string tail = Cut(unit), head = Cut(type);
      // Both arrays are cleared in full first, so no earlier text remains behind a shorter one.
      std::fill(std::begin(definition->Tail), std::end(definition->Tail), u'\0');
      std::fill(std::begin(definition->Head), std::end(definition->Head), u'\0');
      std::copy(tail.begin(), tail.end(), definition->Tail);
      std::copy(head.begin(), head.end(), definition->Head);
    }
  }
  table->SetCellParsed(index, record, value.c_str(), 0);
}
