// The state of one evaluation: the value stack, whose entries each hold a
// number and a text (text slot i of the scratch buffer), the result kind and
// the records. Functions and variables of the library work through it.
//
// An entry's text is made when it is first asked for: a number's text form,
// or a field's cell text, is only written when an operation, a function or
// the result reads it. What each entry holds is the same as if every text had
// been written at once.
#pragma once
#include <cstdint>

class OrvCalcTable;

// Result kinds of an evaluation.
constexpr int kOrvCalcFailed = 0;
constexpr int kOrvCalcNumber = 1;
constexpr int kOrvCalcText = 2;

// Entries of the value stack; an evaluation fails when it holds this many.
constexpr int kOrvCalcStackLimit = 255;

class OrvCalcContext {
 public:
  OrvCalcContext(OrvCalcTable& table, int field, int record, int variable_record, char16_t* scratch,
                 int text_length)
      : table_(table), field_(field), record_(record), variable_record_(variable_record), scratch_(scratch),
        text_length_(text_length) {}

  OrvCalcTable& Table() const { return table_; }
  int Field() const { return field_; }                    // the field being evaluated
  int Record() const { return record_; }                  // the record field references read
  int VariableRecord() const { return variable_record_; } // the record $ variables describe
  int TextLength() const { return text_length_; }         // L: units of every text slot

  int Size() const { return size_; }
  int ResultKind() const { return result_kind_; }
  void SetTextResult() { result_kind_ = kOrvCalcText; }

  // Entry i counts from the bottom of the stack (0); Top(k) is Size() - 1 - k.
  int Top(int k = 0) const { return size_ - 1 - k; }
  double Number(int i) const { return numbers_[i]; }
  // The entry's text (at most L - 1 units, terminated).
  const char16_t* Text(int i);
  // A writable slot for the entry's text; the entry's text is then what the
  // caller writes there.
  char16_t* TextSlot(int i) {
    state_[i] = kReady;
    return Slot(i);
  }

  // The number, with its text form of 15 digits as the text.
  void SetNumber(int i, double value) {
    numbers_[i] = value;
    state_[i] = kNumberForm;
  }
  // The number alone; the text stays what it was.
  void SetNumberKeepText(int i, double value);
  // The text, cut to L - 1 units, and the number.
  void SetText(int i, const char16_t* text, double value);

  // Pushes an entry (the caller checks the limit after each token).
  int Push() { return size_++; }
  void Pop(int count = 1) { size_ -= count; }
  // Pushes a field's cell of the evaluated record: its number, and its text
  // read when first asked for.
  void PushCell(int field, double value) {
    const int i = size_++;
    numbers_[i] = value;
    state_[i] = kCellText;
    cell_field_[i] = field;
  }

 private:
  enum : uint8_t { kReady, kNumberForm, kCellText };
  char16_t* Slot(int i) const { return scratch_ + static_cast<int64_t>(i) * text_length_; }

  OrvCalcTable& table_;
  int field_;
  int record_;
  int variable_record_;
  char16_t* scratch_;
  int text_length_;
  int size_ = 0;
  int result_kind_ = kOrvCalcNumber;
  double numbers_[kOrvCalcStackLimit + 1];
  uint8_t state_[kOrvCalcStackLimit + 1];
  int32_t cell_field_[kOrvCalcStackLimit + 1];
};
