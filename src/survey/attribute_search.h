// The attribute search: the state of its dialog (condition rows, match
// modes, histories and check boxes, kept in the settings section
// "FindByAttrMDlg"), the fields it offers, the value lists of a row and the
// search over the points of a layer. The dialog window (gui/) shows and
// edits this form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListShell;
class OrvDb;
class OrvDbField;
class OrvLayer;
class QyProgress;

// Field codes of the candidate list: the field index in the low 12 bits and
// the group kind above.
constexpr int kSearchFieldIndexMask = 0xFFF;
constexpr int kSearchCheckGroup = 0x1000;
constexpr int kSearchGroup = 0x2000;
constexpr int kSearchDollarGroup = 0x4000;
constexpr int kSearchSharpField = 0x8000;

// Match modes of a condition row, in the order of the mode combo.
enum AttributeMatchMode : int {
  kMatchContains = 0,
  kMatchExact = 1,
  kMatchGreater = 2,
  kMatchLess = 3,
  kMatchBeginsWith = 4,
  kMatchEndsWith = 5,
  kMatchLooseEqual = 6,
  kMatchWidthFreeContains = 7,
};
constexpr int kMatchModeCount = 8;
// The mode combo's texts, in mode order.
extern const char16_t* const kMatchModeTexts[kMatchModeCount];

struct SearchCandidate {
  int code;
  std::u16string name;
};

struct AttributeSearchRow {
  int field = 0;  // 0 "(使用しない)", k the candidate k
  int mode = kMatchContains;
  std::u16string text;
  std::vector<std::u16string> history;  // newest first, at most 20
};

class AttributeSearchForm {
 public:
  static constexpr int kMaxRows = 10;
  static constexpr int kHistorySize = 20;

  // rows is limited to 1..10.
  AttributeSearchForm(DbListShell& settings, OrvDb* table, int rows, int otherLayer, int allFields,
                      int marksPresent);

  // Reads the rows, histories and check boxes from the settings and builds
  // the candidate list; the row fields are limited to the candidates.
  void Load();
  // Writes them back: each row's history starts with its text, followed by
  // the earlier different entries.
  void Save();
  // -Sel, -OSKCheck and -Mode with a value; the n-th -SField with a field
  // combo index and a mode for row n (the rows after the last one get no
  // field).
  void ApplyOptions(const std::vector<std::u16string>& args);

  // The field index of the row's chosen candidate, -1 for none.
  int FieldOfRow(int row) const;
  int CodeOfRow(int row) const;
  // The row's value list. A field linked to a dictionary offers the
  // dictionary's values (with narrowCandidates, those that agree with the
  // texts of the earlier rows, all when none agrees); any other field its
  // distinct values, none when there are more than MaxList of them.
  std::vector<std::u16string> ValuesOfRow(int row) const;

  // The records of the layer's valid points that match (ascending); none
  // when the progress is cancelled.
  std::vector<int> Search(OrvLayer& layer, QyProgress* progress);

  OrvDb* table;
  int rows;
  int otherLayer, allFields, marksPresent;
  AttributeSearchRow row[kMaxRows];
  int mode = 0;  // 0 all conditions, 1 any
  int narrow = 0, regularExpressions = 0, narrowCandidates = 0;
  int keyboard = 0, keyboardShown = 0;
  int maxList = 1000;
  std::vector<SearchCandidate> candidates;

 private:
  // How a row reads its field during a search.
  struct RowReader {
    int field = -1;
    bool storedText = false;    // a plain text field: its stored text is its display text
    bool storedNumber = false;  // a plain field: empty exactly when null
    bool textType = false;
    const OrvDbField* definition = nullptr;
    double bound = 0;  // the row text read as a number
  };
  void BuildCandidates();
  std::vector<std::u16string> DictionaryValuesOfRow(int r) const;
  RowReader ReaderOfRow(int r) const;
  bool RowMatches(int r, const RowReader& reader, int record) const;
  DbListShell& settings_;
};

// The leading number of an argument or a row text as the C library reads
// it (characters beyond ASCII end it); 0 when it has none.
double ParseDecimal(const std::u16string& text);
// 1 for "ON" (any case) or an integer above 0, else 0.
int IsOnValue(const std::u16string& text);
