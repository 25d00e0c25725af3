// A small attribute table for the expression tests: named fields of a type
// (0 text, 1 integer, 4 real), text cells per record, calculated fields
// evaluated on every read as the table's cell reader does, rank fields,
// linked values and named parameters.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "attrdb/expr_compiler.h"
#include "attrdb/expr_evaluator.h"
#include "attrdb/expr_table.h"
#include "attrdb/expr_token.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_parse.h"
#include "platform/plat_utf8.h"

// What an evaluation gave: its result kind (-1 when the compile failed), the
// number and the text.
struct ExprOutcome {
  int kind;
  double number;
  std::string text;
};

// Serves the compiler and evaluator as their table: they call back into the overrides, and a
// calculated cell read there starts another nested evaluation on this same object.
class ExprFakeTable : public OrvCalcTable {
 public:
  struct Field {
    std::u16string name;
    int type = 4;
    int calc_mode = 0;
    // Any value but 0 makes reads take the cell's text instead of evaluating, even in mode 1 or 3.
    int stored = 0;
    bool has_block = true;
    OrvCalcBlock block;
    std::u16string rank_ref;
    int32_t rank_source = -1;
    std::vector<OrvCalcRank> ranks;
    std::map<int, std::vector<OrvCalcCellValue>> linked;  // by record
  };

  // Growing the vector can move the fields, so references from GetFieldDef and pointers given out
  // by GetCalcFieldInfo must not be kept across this call.
  int AddField(const std::u16string& name, int type) {
    fields_.push_back(Field{});
    fields_.back().name = name;
    fields_.back().type = type;
    for (auto& row : cells_) row.resize(fields_.size());
    return static_cast<int>(fields_.size()) - 1;
  }
  // A calculated field in a mode (1 or 3), compiled; the compile's answer in `compiled`.
  int AddCalc(const std::u16string& name, const std::u16string& expression, int calc_mode = 3, int* compiled = nullptr) {
    const int index = AddField(name, 4);
    fields_[index].calc_mode = calc_mode;
    fields_[index].block.fieldCalc = expression;
    // The field is added before its expression compiles and stays in the table when the compile
    // fails, so later indexes still count it.
    const int answer = OrvCalcCompile(*this, index);
    if (compiled) *compiled = answer;
    return index;
  }
  // Compiles the text as a calculated field (CalcMode 3: mode 1, 1: mode 0)
  // and evaluates it for record 1.
  ExprOutcome Run(const std::u16string& text, int calc_mode = 3) {
    int compiled = 0;
    // The count is taken before the field is added, so the name carries the field's own index:
    // with two fields present, Calc2 gets index 2.
    const int field = AddCalc(u"Calc" + plat::FromUtf8(std::to_string(GetFieldCount())), text, calc_mode, &compiled);
    if (!compiled) return {-1, 0, ""};
    return Evaluate(field, 1);
  }
  // The field evaluated for the record; an untouched text stays "?".
  ExprOutcome Evaluate(int field, int record) {
    // The -1 here and the "?" below are start values that show whether the evaluator wrote a
    // result.
    double number = -1;
    std::u16string out(OrvCalcTextLength(), u'\0');
    out[0] = u'?';
    const int kind = OrvCalcEvaluateNested(*this, field, record, &number, out.data());
    // Cuts the fixed-length buffer at its first NUL, so the text compares without its padding.
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return {kind, number, plat::ToUtf8(out)};
  }
  // The field must already exist. Rows are added up to the record: record 3 in an empty table
  // makes rows 0 to 3, each with one empty cell per field.
  void SetCell(int field, int record, const std::u16string& text) {
    if (static_cast<int>(cells_.size()) <= record) cells_.resize(record + 1, std::vector<std::u16string>(fields_.size()));
    cells_[record][field] = text;
  }
  Field& GetFieldDef(int index) { return fields_[index]; }
  void SetParameter(int level, const std::u16string& name, const std::u16string& value) { params_[level][name] = value; }
  void SetRecordOverride(int record) { override_ = record; }
  // Counts GetCellLinkedText calls only; number reads and GetCalcCellValue leave it alone.
  int cell_text_reads = 0;

  // The table's cell reader: a calculated cell is evaluated on every read.
  int GetFieldCount() const override { return static_cast<int>(fields_.size()); }
  // The match is exact, case included, and the first of two equal names wins.
  int FindField(const char16_t* name) const override {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  bool GetCalcFieldInfo(int field, OrvCalcFieldInfo& info) override {
    if (field < 0 || field >= GetFieldCount()) return false;
    Field& f = fields_[field];
    info.CalcMode = f.calc_mode;
    info.stored = f.stored;
    info.calc = f.has_block ? &f.block : nullptr;
    info.rank_ref = f.rank_ref.c_str();
    info.rank_source = &f.rank_source;
    info.rank_count = static_cast<int32_t>(f.ranks.size());
    info.ranks = f.ranks.empty() ? nullptr : f.ranks.data();
    return true;
  }
  // The evaluation's answer and text are dropped, so the result stays 0 unless a number is
  // written.
  double GetCellDouble(int field, int record, int) override {
    if (IsCalc(field)) {
      double number = 0;
      std::u16string text(OrvCalcTextLength(), u'\0');
      OrvCalcEvaluateNested(*this, field, record, &number, text.data());
      return number;
    }
    return QyParseNumber(Cell(field, record).c_str());
  }
  int GetCellLinkedText(int field, int record, char16_t* out, int size, int, int) override {
    ++cell_text_reads;
    std::u16string text;
    if (IsCalc(field)) {
      double number = 0;
      text.assign(OrvCalcTextLength(), u'\0');
      // An answer of 0 counts as no result, and whatever was left in the buffer is discarded.
      if (!OrvCalcEvaluateNested(*this, field, record, &number, text.data())) text.clear();
      text.resize(std::char_traits<char16_t>::length(text.c_str()));
    } else {
      text = Cell(field, record);
    }
    // The size includes the terminator and must be at least 1: with size 4, "abcde" is written as
    // "abc" and a NUL.
    const size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    text.copy(out, n);
    out[n] = 0;
    return 1;
  }
  int GetCellType(int field, int, int) override { return fields_[field].type; }
  int GetRecordOverride() const override { return override_; }
  OrvCalcBufferPool& GetCalcBufferPool() override { return pool_; }
  // Reads the stored text even for a calculated field, without evaluating it. A missing record
  // returns false, where the text read gives an empty string and 1.
  bool GetCalcCellValue(int field, int record, int, OrvCalcCellValue& value) override {
    if (record < 0 || record >= static_cast<int>(cells_.size())) return false;
    value.text = Cell(field, record);
    value.number = QyParseNumber(value.text.c_str());
    value.is_text = fields_[field].type == 0;
    return true;
  }
  void GetCalcLinkedValues(int field, int record, int, std::vector<OrvCalcCellValue>& values) override {
    values.clear();
    auto it = fields_[field].linked.find(record);
    if (it != fields_[field].linked.end()) values = it->second;
  }
  // A missing name and an empty value both give an empty string. The level must be 0 to 2.
  std::u16string GetCalcParameter(int level, const char16_t* name) override {
    auto it = params_[level].find(name);
    return it == params_[level].end() ? std::u16string() : it->second;
  }
  void SetFilePath(int level, const std::u16string& path) { paths_[level] = path; }
  std::u16string GetCalcFilePath(int level) override { return level >= 0 && level < 3 ? paths_[level] : u""; }

 private:
  bool IsCalc(int field) const {
    return (fields_[field].calc_mode == 1 || fields_[field].calc_mode == 3) && fields_[field].stored == 0;
  }
  std::u16string Cell(int field, int record) const {
    if (record < 0 || record >= static_cast<int>(cells_.size())) return {};
    return cells_[record][field];
  }

  std::vector<Field> fields_;
  // Indexed by record, then field. AddField and SetCell keep every row as wide as the field list,
  // which lets Cell check the record alone.
  std::vector<std::vector<std::u16string>> cells_;
  std::map<std::u16string, std::u16string> params_[3];
  std::u16string paths_[3];
  int override_ = -9999;
  // One pool serves every evaluation on this table, nested ones included.
  OrvCalcBufferPool pool_;
};
