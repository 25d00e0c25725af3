// The project definition file: a comma-separated text in which office staff
// describe the survey layers of a field-survey project (input items with
// their fields and code lists, point symbols, attribute colour), the survey
// staff and the memo-drawing symbols. ParseDefinition turns one into a new
// project: a full copy of the system project in which the template survey
// layer "Survey" is duplicated once per defined layer and given the defined
// fields. It never writes files; its messages go to a text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OrvBase;
class OrvDb;
class OrvMgr;

// One entry of a code list.
struct DictionaryEntry {
  std::u16string text;
  int code = 0;
  int rFlag = 0;
  bool codeGiven = true;  // false: the line gave no code
};

// One input item: a header field and its sub-fields.
struct InputItemDefinition {
  int kind = 0;
  int number = 0;
  std::u16string name;
  std::vector<std::u16string> subNames;
  std::vector<int> subTypes;  // -1: none given
  std::vector<std::vector<DictionaryEntry>> dictionaries;
};

struct LayerDefinition {
  std::u16string name;
  std::vector<InputItemDefinition> items;
  std::vector<std::u16string> symbolFiles;
  std::vector<std::u16string> symbolTitles;
  int64_t color = -1;  // red in the low byte; -1 when not given
  int64_t uidOffset = 0;
};

// Line kinds of the definition file (the first column's keyword).
enum DefinitionLineKind : int {
  kDefSubField = 0,
  kDefSingleChoice = 1,
  kDefMultiChoice = 2,
  kDefTextInput = 3,
  kDefNumberInput = 4,
  kDefColorInput = 5,
  kDefDateInput = 6,
  kDefDictionaryInput = 7,
  kDefPhotoInput = 8,
  kDefTextInputR = 13,
  kDefDictionaryEntry = 91,
  kDefDictionaryEntryR = 92,
  kDefStaff = 101,
  kDefMemoSymbol = 102,
  kDefSymbols = 201,
  kDefSymbolTitles = 202,
  kDefAttributeColor = 203,
  kDefLayerName = 1000,  // "レイヤー名"
};

// Type-code flag bits taken from a sub-field line's flags column.
constexpr uint32_t kDefTypeDispKeys = 1u << 30;
constexpr uint32_t kDefTypeZeroNul = 1u << 28;
constexpr uint32_t kDefTypeSpare = 1u << 29;

namespace project_def {

// Equal texts, letter case ignored.
bool SameText(std::u16string_view a, std::u16string_view b);

// The code of the table of line kinds; 0 for any other text.
int InputKindFromName(const std::u16string& text);
// The type code of a sub-field line, or -1.
int FieldTypeFromName(const std::u16string& typeName, const std::u16string& size, const std::u16string& flags);
// Adds the field (and its code table when the dictionary is not empty) to
// the point table; 1 when an entry of the dictionary carries the R flag.
int AddDefinedField(OrvMgr& project, OrvDb& table, int typeCode, const std::u16string& name,
                    const std::vector<DictionaryEntry>& dictionary, int* fieldIndex);

// Loads the fresh object (taken) from the binary form of the source; the
// copy, or null when saving or loading fails.
OrvBase* CopyThroughBinary(OrvBase& source, OrvBase* fresh);

// A whole copy of the project (OrvMgr::DuplicateWithMode, self-contained);
// null when the copy fails.
OrvMgr* DuplicateProject(OrvMgr& project);
// A copy of the table through its binary form (owned by the caller), or null.
OrvDb* DuplicateTable(OrvDb& table);

// The new project (owned by the caller) or null. uidStart: decimal 64-bit
// text; zone: 1 to 19 plane zone, 0 longitude and latitude, negative paper.
OrvMgr* ParseDefinition(OrvMgr& systemProject, const std::u16string& path, const std::u16string& uidStart,
                        int zone, std::u16string& messages);

}  // namespace project_def
