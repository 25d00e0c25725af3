// DbDicTable: the choices of a dictionary field, the codes of another
// attribute table of the project (its key field) with the texts a surveyor
// reads (its value field). The list narrows by the record's earlier fields
// whose names are also fields of the dictionary table.
#pragma once
#include <string>
#include <vector>

class OrvDb;
class OrvDbField;
class QyProgress;

class DbDicTable {
 public:
  struct Entry {
    std::u16string key;
    std::u16string value;
  };
  // A survey field and the dictionary field it is compared with.
  struct __MATCHFIELD {
    int surveyField = 0;
    int dictionaryField = 0;
  };
  // A condition of the attribute search: a survey field and its value.
  struct Condition {
    int field = 0;
    std::u16string value;
  };

  // Flags of Build.
  static constexpr int kAcceptLookup = 1;
  static constexpr int kMatchedOnly = 2;
  // From this many dictionary records on, keys are not made unique.
  static constexpr int kLargeDictionary = 4001;
  // BuildForSearch refuses dictionaries of this many records or more.
  static constexpr int kSearchLimit = 1000001;

  // The entries of both lists; 0 when the field has no dictionary link, -1
  // for a lookup link without kAcceptLookup.
  int Build(OrvDb* table, int field, int record, int flags, QyProgress* progress);
  // The entries for the attribute search's value choice: only the records
  // that agree with the conditions in the match fields go to the matched
  // list; matchedOnly drops the others.
  int BuildForSearch(OrvDb* table, int field, const std::vector<Condition>& conditions, int matchedOnly,
                     QyProgress* progress);

  const std::vector<Entry>& Matched() const { return matched_; }
  const std::vector<Entry>& Other() const { return other_; }
  const std::vector<__MATCHFIELD>& MatchFields() const { return matchFields_; }
  OrvDb* Dictionary() const { return dictionary_; }

 private:
  bool HasKey(const std::u16string& key) const;

  OrvDb* table_ = nullptr;
  int field_ = -1;
  int record_ = 0;
  OrvDb* dictionary_ = nullptr;
  const OrvDbField* link_ = nullptr;
  std::vector<__MATCHFIELD> matchFields_;
  std::vector<Entry> matched_;
  std::vector<Entry> other_;
};

// A dictionary field: a link of status 2 whose mode bit 0 (lookup) is clear.
bool IsDictionaryField(const OrvDbField* field);
