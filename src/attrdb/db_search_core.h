// DbSearchCoreOptions: the search settings of one attribute table (a title,
// five switches and a list of search conditions), stored with the table as
// the DbSearchCore element of its XML form and as an XML document of its own
// inside its block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CFile;
class COXParserElement;
class OrvDb;
class QyXmlWrite;

struct DbSearchCondition {
  int32_t KeyCheck = 0;
  int32_t Field = -1;
  std::u16string FieldName;
  int32_t RefKey = -1;
  std::u16string RefKeyName;
  int32_t RefFlag = 0;
  std::u16string Key;
  int32_t Mode = 0;
  int32_t AndOr = 0;
  int32_t DbID = 0;

  bool IsInUse() const { return KeyCheck != 0 || Field != -1 || RefKey != -1 || RefFlag != 0 || !Key.empty(); }
};

class DbSearchCoreOptions {
 public:
  DbSearchCoreOptions() { Reset(); }

  void Reset();
  // 1 when the element was taken ([Root], DbSearchCore, Title, Options,
  // SKEY), 0 for any other.
  int ReadXml(const COXParserElement* element);
  int WriteXml(QyXmlWrite* writer) const;
  // The block section: a whole XML document (UTF-8, space indentation).
  int ReadBlock(CFile* file, uint64_t length);
  int WriteBlock(CFile* file) const;
  // Fills field indexes from field names and chooses the mode when unset.
  void ResolveFieldNames(const OrvDb* table);
  // The mode the switches choose for unset settings: 2 marked only, 1 clear
  // mark, else 0.
  int32_t ChooseMode() const { return markedOnly ? 2 : clearMark ? 1 : 0; }

  int32_t spareNumber = 0;
  std::vector<DbSearchCondition> conditions;
  std::u16string title;
  int32_t clearMark = 0;
  int32_t markedOnly = 0;
  int32_t mode = -1;
  int32_t selectDisp = 0;
  int32_t linkKeySearch = 0;
  std::u16string spareText;
  const OrvDb* table = nullptr;  // not owned

 private:
  // The block read found the mode unset and chose it: it is stored as
  // unset (-1) again while it is still the one the switches choose, so that
  // settings read and written again keep their stored form.
  bool modeChosen_ = false;
};
