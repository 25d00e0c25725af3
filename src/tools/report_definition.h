// The report definition: which field of the survey table goes into which
// cells of the report template, with the paste attribute of each mapping,
// the key field that names the output files and sheets, and the widths of
// the mapping grid's columns. Kept as ".exdef" XML files and read from the
// older ".config" application-settings form as well.
#pragma once
#include <string>
#include <vector>

class CFile;
class COXParserElement;
class OrvDb;

struct ExcelToolMapping {
  int fieldIndex = -1;  // -1 for mappings of the older form
  std::u16string field;
  std::u16string cell;
  std::u16string op;
};

// "@@【写真データ %2d】@@" for photo slot n (1 to 10).
std::u16string ExcelToolPhotoMarker(int n);

class ExcelToolDef {
 public:
  ExcelToolDef() = default;
  virtual ~ExcelToolDef() = default;
  // 1 when the file (a path, or an "http:", "https:", "ftp:" or "file:"
  // address) was read.
  virtual int LoadFile(const std::u16string& path);
  virtual int SaveFile(const std::u16string& path);
  // Parses the whole file; 0 when it is not XML (the mappings are then
  // empty). Key field and widths keep their values when not given.
  virtual int Read(CFile* file);
  virtual int Write(CFile* file);

  void Assign(const ExcelToolDef& other);
  int IsDifferent(const ExcelToolDef& other) const;
  // One cell text and one op text per table field, then (photo flag bit 0)
  // per photo slot; the number of names found. A name whose stored index
  // points at a mapping of another name takes its own mapping, and is listed
  // in mismatches (may be null).
  int ResolveCells(OrvDb* table, std::vector<std::u16string>& cells, std::vector<std::u16string>& ops,
                   int photoFlag, std::vector<std::u16string>* mismatches = nullptr) const;

  int keyField = 0;
  int colWidth1 = 0, colWidth2 = 0, colWidth3 = 0;
  std::vector<ExcelToolMapping> mappings;

 private:
  void ReadElement(const COXParserElement* element);
  // The mapping position a name resolves to for table field `field` (-1
  // for a slot), or -2 when no mapping has the name; *mismatch is set when
  // the stored index named another field's mapping.
  int ResolvePosition(const std::u16string& name, int field, bool* mismatch) const;
};

// A definition saved for an older survey table names the staff code by the
// field's former name "調査員": such mappings take the current name
// "StaffID" when the table has StaffID and no 調査員, and no mapping of
// StaffID holds a cell already. Answers how many mappings were renamed.
int ExcelToolAdoptFormerFieldNames(ExcelToolDef& definition, OrvDb* table);

// The mappings with a cell that neither a field of the table (by its exact
// name) nor a photo slot takes, as "name : cell", in definition order: what
// the mapping grid cannot show and a save would drop.
std::vector<std::u16string> ExcelToolUnplacedMappings(const ExcelToolDef& definition, OrvDb* table);
