// SafReader: the attribute file of an SXF drawing (".saf" beside it, an XML
// file of root "SxfAttributeXML"). It reads the shared attribute sets and
// the figures with their sets, groups and attributes, and writes them into
// the attribute tables of the elements that carry an attribute figure's
// name ("$$ATRF$$<id>$...") in their field "複合図形".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class OrvBase;
class OrvDb;
class OrvLayer;
class OrvMgr;
class QyProgress;
class QyXmlReader;

struct SafSetDefinition {
  std::u16string number, name, version, designedBy;
};
struct SafAttr {
  std::u16string type, name, unit, value;
};
struct SafAttrGroup {
  std::u16string name;
  std::vector<SafAttr> attributes;
};
struct SafAttributeSet {
  std::u16string name, version, designedBy;
  std::vector<SafAttrGroup> groups;
};
struct SafFigure {
  std::u16string id, name;
  std::vector<SafAttributeSet> sets;
};

// Results of SafReader::Read.
enum SafReadResult : int {
  kSafNotRead = 0,     // no file, no XML reader, not XML, or cancelled
  kSafRead = 1,        // the whole file
  kSafIncomplete = 2,  // reading stopped at an error; what came before is kept
};

class SafReader {
 public:
  SafReader();
  virtual ~SafReader();
  SafReader(const SafReader&) = delete;
  SafReader& operator=(const SafReader&) = delete;

  // Reads the file; progress (may be null) hears the byte position and may
  // stop the reading.
  int Read(const std::u16string& path, QyProgress* progress);
  // Writes the root's four texts as parameters of the project, its layers
  // and their tables, and each attribute figure's attributes into the
  // records that name it.
  int ApplyToProject(OrvMgr* project);
  void ApplyToLayer(OrvLayer* layer);
  void ApplyToTable(OrvDb* table);
  // The value into the record's field of that name, the field made when
  // missing (integer for "INN" values that are whole numbers, 9 for "RNN",
  // else text; the unit as its tail text and the type as its head text).
  static void SetAttribute(OrvDb* table, int record, const std::u16string& field, const std::u16string& value,
                           const std::u16string& type, const std::u16string& unit);

  // Where reading stopped early: the reader's message, line and column.
  const std::u16string& ErrorText() const { return errorText; }

  std::map<std::u16string, SafSetDefinition> setDefinitions;
  std::map<std::u16string, SafFigure> figures;
  std::u16string date, sxfFile, version, application;

 private:
  // Each reads the element the reader stands on to its end; false when
  // reading must end (an error, the end of the input or a stop).
  bool ReadRoot();
  // The root's children, and the children of an element inside it that is
  // neither a figure nor a set definition.
  bool ReadRootChildren();
  bool ReadSetDefinition();
  bool ReadFigure();
  bool ReadAttributeSet(SafFigure& figure);
  bool ReadAttrGroup(SafAttributeSet& set);
  bool ReadAttr(SafAttr& attr);
  // Skips the element the reader stands on with everything inside it.
  bool SkipElement();
  // The next node inside the current element: 1 a child element start, 0
  // the element's end, -1 when reading must end. Text goes to text.
  int NextChild(std::u16string* text);
  std::u16string Attribute(const char16_t* name);
  bool Is(const char16_t* name) const;
  void ReportProgress();
  void SetParams(OrvBase* object) const;

  std::unique_ptr<QyXmlReader> reader;
  std::u16string path;
  QyProgress* progress = nullptr;
  double progressScale = 1.0;
  int stopFlag = 0;
  std::u16string errorText;
};
