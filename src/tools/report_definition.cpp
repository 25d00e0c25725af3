/*
 * Reads and writes a report definition as XML and works out which sheet cell each table field and
 * photo slot belongs to. Loading parses the file into a list of mappings in file order, from the
 * current form or an older settings form, and saving writes the current form. ResolveCells then
 * matches the table's fields against that list by name and stored index through ResolvePosition.
 * Two free functions work on a loaded definition and the table: one renames mappings of former
 * field names and should run before cells are resolved, the other lists mappings that have a cell
 * but no field.
 */
#include "tools/report_definition.h"

#include <memory>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "platform/plat_file.h"

namespace {

// Folds ASCII letters only; other characters must match exactly.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  // Both texts must have ended, so "add" does not match "adds".
  return *a == *b;
}

// A value the parser typed as an integer is turned back into digits, so a field or cell given as a
// plain number still arrives as text.
std::u16string AttrText(const COXAttribute* attr) {
  if (attr->GetType() == QyXmlAttrInteger) {
    const std::string digits = std::to_string(attr->GetIntValue());
    return std::u16string(digits.begin(), digits.end());
  }
  return QyXmlUnescape(attr->GetStringValue());
}

}  // namespace

// Mappings store this text as their field name and are compared with it exactly, so its form must
// not change. The number takes two places: 1 gives a space and "1", 10 gives "10".
std::u16string ExcelToolPhotoMarker(int n) {
  std::u16string marker = u"@@【写真データ ";
  marker += n < 10 ? u' ' : static_cast<char16_t>(u'0' + n / 10 % 10);
  marker += static_cast<char16_t>(u'0' + n % 10);
  marker += u"】@@";
  return marker;
}

// When the file cannot be opened, the definition stays as it was.
int ExcelToolDef::LoadFile(const std::u16string& path) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return 0;
  return Read(file.get());
}

int ExcelToolDef::SaveFile(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return 0;
  Write(file.get());
  file->Close();
  return 1;
}

int ExcelToolDef::Read(CFile* file) {
  const uint64_t length = file->GetLength();
  // Sixteen zero bytes follow the content as a margin; the parser is told only the number of bytes
  // read.
  std::vector<unsigned char> buffer(static_cast<size_t>(length) + 16, 0);
  file->SeekToBegin();
  const unsigned count = length ? file->Read(buffer.data(), static_cast<unsigned>(length)) : 0;
  // The list is emptied before parsing, so a file that does not parse leaves no mappings, while
  // the key field and column widths keep their values until an element replaces them.
  mappings.clear();
  QyXmlParser parser;
  if (!parser.ParseBuffer(buffer.data(), count)) return 0;
  ReadElement(parser.GetRoot());
  return 1;
}

// Looks at the children of the given element and calls itself for the container names, so both
// forms are found at whatever depth these containers nest. Unknown elements are skipped.
void ExcelToolDef::ReadElement(const COXParserElement* element) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const char16_t* name = child->GetName();
    if (SameNoCase(name, u"ExcelToolDef") || SameNoCase(name, u"configuration") || SameNoCase(name, u"appSettings")) {
      ReadElement(child);
    } else if (SameNoCase(name, u"fcd")) {
      ExcelToolMapping mapping;
      bool hasIndex = false;
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* attr = child->GetAttribute(a);
        const std::u16string attrName = attr->GetName();
        // Attribute names are compared exactly, unlike the element names.
        if (attrName == u"field") mapping.field = AttrText(attr);
        else if (attrName == u"cell") mapping.cell = AttrText(attr);
        else if (attrName == u"op") mapping.op = AttrText(attr);
        else if (attrName == u"fidx") {
          const std::u16string text = AttrText(attr);
          mapping.fieldIndex = static_cast<int>(std::wcstol(std::wstring(text.begin(), text.end()).c_str(), nullptr, 10));
          hasIndex = true;
        }
      }
      if (mapping.field.empty()) continue;
      // Without a usable index a mapping takes its own place in the list: the third one kept gets
      // 2. Entries dropped for lack of a field name do not count.
      if (!hasIndex || mapping.fieldIndex < 0) mapping.fieldIndex = static_cast<int>(mappings.size());
      mappings.push_back(std::move(mapping));
    } else if (SameNoCase(name, u"keyfield")) {
      keyField = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"colwidth1")) {
      colWidth1 = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"colwidth2")) {
      colWidth2 = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"colwidth3")) {
      colWidth3 = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"add")) {
      std::u16string field, cell;
      bool named = false;
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* attr = child->GetAttribute(a);
        const std::u16string attrName = attr->GetName();
        if (attrName == u"key") {
          const std::u16string key = AttrText(attr);
          // In the older form the field name is the rest of the key: "cell_name_Owner" names the
          // field Owner. The 10 below is the length of the prefix.
          const size_t at = key.find(u"cell_name_");
          if (at != std::u16string::npos) {
            field = key.substr(at + 10);
            named = !field.empty();
          }
        } else if (attrName == u"value" && named) {
          cell = AttrText(attr);
        }
      }
      // The index -1 marks the older form, which ResolvePosition then resolves by position and
      // name.
      if (named) mappings.push_back(ExcelToolMapping{-1, field, cell, u""});
    }
  }
}

// The root name written here is one ReadElement descends into. A mapping saved with index -1 gets
// its list position when it is read again.
int ExcelToolDef::Write(CFile* file) {
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetIndentChar(u' ');
  writer.SetEncoding(2);
  writer.WriteDeclaration();
  writer.BeginElement(u"ExcelToolDef");
  for (const ExcelToolMapping& mapping : mappings) {
    writer.BeginElement(u"fcd");
    writer.AddAttribute(u"field", u"%s", mapping.field.c_str());
    writer.AddAttribute(u"fidx", u"%d", mapping.fieldIndex);
    writer.AddAttribute(u"cell", u"%s", mapping.cell.c_str());
    // Leaving out an empty op loses nothing, since reading starts from an empty one.
    if (!mapping.op.empty()) writer.AddAttribute(u"op", u"%s", mapping.op.c_str());
    writer.EndElement();
  }
  writer.AddElement(u"keyfield", u"%d", keyField);
  writer.AddElement(u"colwidth1", u"%d", colWidth1);
  writer.AddElement(u"colwidth2", u"%d", colWidth2);
  writer.AddElement(u"colwidth3", u"%d", colWidth3);
  writer.EndElement();
  writer.WriteGeneratedComment();
  return 1;
}

// Copies the same members that IsDifferent compares; a new member belongs in both, and in reading
// and writing.
void ExcelToolDef::Assign(const ExcelToolDef& other) {
  mappings = other.mappings;
  keyField = other.keyField;
  colWidth1 = other.colWidth1;
  colWidth2 = other.colWidth2;
  colWidth3 = other.colWidth3;
}

int ExcelToolDef::IsDifferent(const ExcelToolDef& other) const {
  if (mappings.size() != other.mappings.size()) return 1;
  // Compares place by place, so the same mappings in another order count as different.
  for (size_t i = 0; i < mappings.size(); ++i) {
    const ExcelToolMapping &a = mappings[i], &b = other.mappings[i];
    if (a.field != b.field || a.fieldIndex != b.fieldIndex || a.cell != b.cell || a.op != b.op) return 1;
  }
  return keyField != other.keyField || colWidth1 != other.colWidth1 || colWidth2 != other.colWidth2 ||
         colWidth3 != other.colWidth3;
}

// Returns an index into mappings, or -2 when no mapping has the name. A field of -1 means that the
// name has no field number, as for photo slots. The mismatch flag is only ever raised, so the
// caller must clear it first.
int ExcelToolDef::ResolvePosition(const std::u16string& name, int field, bool* mismatch) const {
  int position = -1;
  int entry = -1;
  for (size_t i = 0; i < mappings.size(); ++i) {
    if (mappings[i].field != name) continue;
    // The first mapping of the name is the fallback, and one whose index equals the field wins.
    // With two mappings of a name, indexed 3 and 7, field 7 gets the second one and field 5 starts
    // from the first.
    if (entry < 0) position = mappings[i].fieldIndex, entry = static_cast<int>(i);
    if (field >= 0 && mappings[i].fieldIndex == field) {
      position = field;
      entry = static_cast<int>(i);
      break;
    }
  }
  if (entry < 0) return -2;
  if (position < 0 && field >= 0) {
    // Mappings of the older form carry no index: the mapping at the field's
    // own position when it names the field, else the first that does.
    if (field < static_cast<int>(mappings.size()) && mappings[static_cast<size_t>(field)].field == name) return field;
    return entry;
  }
  // A hand-written index that points at another field's mapping would give
  // this field that field's cell: the field takes its own entry instead.
  if (position >= 0 && position < static_cast<int>(mappings.size()) &&
      mappings[static_cast<size_t>(position)].field != name) {
    *mismatch = true;
    return entry;
  }
  return position;
}

// Appends one cell and one op per table field, in field order, then ten more for the photos if
// asked, so given empty lists the index is the field number. With 12 fields, photo 1 is at 12 and
// photo 10 at 21. Returns how many names had a mapping.
int ExcelToolDef::ResolveCells(OrvDb* table, std::vector<std::u16string>& cells, std::vector<std::u16string>& ops,
                               int photoFlag, std::vector<std::u16string>* mismatches) const {
  if (!table) return 0;
  int found = 0;
  auto append = [&](int position) {
    // A stored index can lie beyond the list. Such a position adds a blank pair, which keeps both
    // lists in step with the fields.
    if (position >= 0 && position < static_cast<int>(mappings.size())) {
      cells.push_back(mappings[static_cast<size_t>(position)].cell);
      ops.push_back(mappings[static_cast<size_t>(position)].op);
    } else {
      cells.emplace_back();
      ops.emplace_back();
    }
  };
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const char16_t* name = table->GetFieldName(i);
    bool mismatch = false;
    const int position = ResolvePosition(name ? name : u"", i, &mismatch);
    if (mismatch && mismatches) mismatches->push_back(name ? name : u"");
    // A field without a mapping still takes up its place, or the cells of later fields would
    // shift.
    if (position == -2) {
      append(-1);
      continue;
    }
    append(position);
    ++found;
  }
  // Only the lowest bit of the flag asks for the photo slots.
  if (photoFlag & 1)
    for (int k = 1; k <= 10; ++k) {
      bool mismatch = false;
      const int position = ResolvePosition(ExcelToolPhotoMarker(k), -1, &mismatch);
      if (mismatch && mismatches) mismatches->push_back(ExcelToolPhotoMarker(k));
      if (position == -2) {
        append(-1);
        continue;
      }
      append(position);
      ++found;
    }
  return found;
}

namespace {

struct FormerFieldName {
  const char16_t* former;
  const char16_t* current;
};
// The standard fields of the survey template that were renamed.
constexpr FormerFieldName kFormerFieldNames[] = {{u"調査員", u"StaffID"}};

// Found as the report finds a field when it fills a sheet.
bool HasFieldNamed(OrvDb& table, const std::u16string& name) { return table.FindField(name.c_str()) >= 0; }

}  // namespace

int ExcelToolAdoptFormerFieldNames(ExcelToolDef& definition, OrvDb* table) {
  if (!table) return 0;
  int renamed = 0;
  for (const FormerFieldName& names : kFormerFieldNames) {
    // Renames only when the table lacks the former name and has the current one; a table that
    // still has the old field keeps its mappings.
    if (HasFieldNamed(*table, names.former) || !HasFieldNamed(*table, names.current)) continue;
    // A current name that already has a cell takes precedence, and the former mapping then keeps
    // its name.
    bool currentHasCell = false;
    for (const ExcelToolMapping& mapping : definition.mappings)
      if (mapping.field == names.current && !mapping.cell.empty()) currentHasCell = true;
    if (currentHasCell) continue;
    for (ExcelToolMapping& mapping : definition.mappings)
      if (mapping.field == names.former) {
        mapping.field = names.current;
        ++renamed;
      }
  }
  return renamed;
}

// Gives one "field : cell" line for each placed mapping that matches neither a photo slot nor a
// table field. Without a table, every placed mapping other than the photo slots is listed.
std::vector<std::u16string> ExcelToolUnplacedMappings(const ExcelToolDef& definition, OrvDb* table) {
  std::vector<std::u16string> unplaced;
  for (const ExcelToolMapping& mapping : definition.mappings) {
    // A mapping without a cell would put nothing on the sheet, so there is nothing to report.
    if (mapping.cell.empty()) continue;
    bool slot = false;
    for (int k = 1; k <= 10 && !slot; ++k) slot = mapping.field == ExcelToolPhotoMarker(k);
    if (slot || (table && HasFieldNamed(*table, mapping.field))) continue;
    unplaced.push_back(mapping.field + u" : " + mapping.cell);
  }
  return unplaced;
}
