// The feature comments of an SXF drawing: "/*SXF", one instance
// "#n = keyword(arguments)", "SXF*/". Every argument is quoted: numbers as
// '12.5', texts as \'text\' (or 'text'), lists as '(1,2,3)'. Texts are
// Shift_JIS and stay so. The file lists an assembly's members before the
// record that closes it: the features since the last assembly record belong
// to the next composite figure or sheet; a composite curve takes the run of
// curve features just before it. Table records may stand anywhere; their
// codes follow from their order and, for predefined ones, their names.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_set>

#include "exchange/cad/sxflib/sxf_drawing.h"
#include "exchange/cad/sxflib/sxf_text.h"
#include "exchange/cad/sxflib/sxf_part21_scan.h"
#include "foundation/qy_codepage.h"

namespace sxflib {
namespace {

std::u16string Wide(std::string_view text) { return QyMultiByteToWideStr(text, kShiftJis); }
std::u16string Number(long long value) { return Wide(std::to_string(value)); }

// One argument: a value, a text or a list of values. A plainly quoted
// argument that looks like a list ('(1,2)') keeps its text as well: a text
// field takes it as written ('(m)', '(1)').
struct Arg {
  enum Kind { kValue, kText, kList } kind = kValue;
  std::string value;
  std::vector<std::string> items;
  bool quotedList = false;
};

size_t SkipSpace(std::string_view text, size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

void SplitList(std::string_view inside, std::vector<std::string>& items) {
  inside = Trim(inside);
  if (inside.empty()) return;
  size_t start = 0;
  while (true) {
    const size_t comma = inside.find(',', start);
    items.emplace_back(Trim(inside.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// The arguments from the opening parenthesis at `at`; false when they do
// not parse, with the reason.
bool ParseArgs(std::string_view text, size_t at, std::vector<Arg>& args, std::u16string* reason) {
  if (at >= text.size() || text[at] != '(') return *reason = u"引数の '(' がありません", false;
  ++at;
  at = SkipSpace(text, at);
  if (at < text.size() && text[at] == ')') return SkipSpace(text, at + 1) == text.size();
  while (true) {
    at = SkipSpace(text, at);
    if (at >= text.size()) return *reason = u"引数が途中で終わっています", false;
    Arg arg;
    if (text.compare(at, 2, "\\'") == 0) {
      // \'text\': ends at the \' before a ',' or the closing ')'.
      size_t j = at + 2;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] == '\'') {
          const size_t next = SkipSpace(text, j + 2);
          if (next >= text.size() || text[next] == ',' || text[next] == ')') {
            closed = true;
            break;
          }
        }
        j += IsLeadByte(static_cast<unsigned char>(text[j])) ? 2 : 1;
      }
      if (!closed) return *reason = u"文字列が閉じていません", false;
      arg.kind = Arg::kText;
      arg.value = std::string(text.substr(at + 2, j - at - 2));
      at = j + 2;
    } else if (text[at] == '\'') {
      size_t j = at + 1;
      std::string body;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '\'') {
          if (j + 1 < text.size() && text[j + 1] == '\'') {
            body += '\'';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        const size_t step = IsLeadByte(static_cast<unsigned char>(text[j])) && j + 1 < text.size() ? 2 : 1;
        body.append(text.substr(j, step));
        j += step;
      }
      if (!closed) return *reason = u"引数の引用符が閉じていません", false;
      const std::string_view inside = Trim(body);
      if (!inside.empty() && inside.front() == '(' && inside.back() == ')') {
        arg.kind = Arg::kList;
        arg.quotedList = true;
        SplitList(inside.substr(1, inside.size() - 2), arg.items);
      }
      arg.value = body;
      at = j + 1;
    } else if (text[at] == '(') {
      const size_t end = text.find(')', at);
      if (end == std::string_view::npos) return *reason = u"リストが閉じていません", false;
      arg.kind = Arg::kList;
      SplitList(text.substr(at + 1, end - at - 1), arg.items);
      at = end + 1;
    } else {
      size_t j = at;
      while (j < text.size() && text[j] != ',' && text[j] != ')') ++j;
      arg.value = std::string(Trim(text.substr(at, j - at)));
      at = j;
    }
    args.push_back(std::move(arg));
    at = SkipSpace(text, at);
    if (at >= text.size()) return *reason = u"引数の ')' がありません", false;
    if (text[at] == ')') {
      if (SkipSpace(text, at + 1) != text.size()) return *reason = u"')' の後に余分な記述があります", false;
      return true;
    }
    if (text[at] != ',') return *reason = u"引数の区切りが読めません", false;
    ++at;
  }
}

bool ReadDouble(std::string_view text, double* value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(*value);
}

bool ReadInt(std::string_view text, int32_t* value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return true;
  double d = 0;
  if (!ReadDouble(text, &d) || d != std::floor(d) || std::fabs(d) > 2147483647.0) return false;
  *value = static_cast<int32_t>(d);
  return true;
}

bool IsCurveMember(const FeatureLayout* layout) {
  return layout->typeName == "ARC" || layout->typeName == "ELLIPSE_ARC" || layout->typeName == "POLYLINE" ||
         layout->typeName == "SPLINE";
}

bool IsArea(const FeatureLayout* layout) {
  return layout->typeName == "FILL_AREA_STYLE_HATCHING" || layout->typeName == "FILL_AREA_STYLE_TILES" ||
         layout->typeName == "EXTERNALLY_DEFINED_HATCH" || layout->typeName == "FILL_AREA_STYLE_COLOUR";
}

class SfcReader {
 public:
  SfcReader(Drawing& drawing) : drawing_(drawing) {}

  void Comment(const Part21Piece& comment) {
    std::string_view body = Trim(comment.text);
    if (body.compare(0, 3, "SXF") != 0) return;
    body.remove_prefix(3);
    while (!body.empty() && (std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.'))
      body.remove_prefix(1);
    body = Trim(body);
    // The closing "SXF" (with its version) before "*/".
    const size_t last = body.rfind("SXF");
    if (last != std::string_view::npos) {
      bool tail = true;
      for (char c : body.substr(last + 3)) tail = tail && (std::isdigit(static_cast<unsigned char>(c)) || c == '.');
      if (tail) body = Trim(body.substr(0, last));
    }
    // The line of the instance itself, inside the comment.
    line_ = comment.line;
    for (const char* c = comment.text.data(); c < body.data(); ++c) line_ += *c == '\n';
    Instance(body);
  }

  void Finish() {
    if (pending_.empty() && drawing_.assemblies[kAssemblySheet].empty() &&
        !drawing_.assemblies[kAssemblyFigure].empty())
      drawing_.Error(0, 0, "", u"図面シートも複合図形の配置もありません。複合図形を置く所がありません");
    if (!pending_.empty()) {
      std::vector<StoredAssembly>& sheets = drawing_.assemblies[kAssemblySheet];
      if (sheets.empty()) {
        drawing_.Error(0, 0, "", u"図面シート (drawing_sheet_feature) がありません。それまでの要素を一枚の図面として読みました");
        StoredAssembly sheet;
        sheet.head.layout = LayoutOfAssembly(kAssemblySheet);
        sheet.head.bytes.assign(static_cast<size_t>(sheet.head.layout->size), 0);
        sheet.head.PutInt(260, 1);  // A1
        sheet.head.PutInt(264, 1);  // landscape
        sheets.push_back(std::move(sheet));
      } else {
        drawing_.Error(0, 0, "", u"図面シートの後に要素があります。そのシートの要素として読みました");
      }
      for (StoredFeature& feature : pending_) sheets.back().members.push_back(std::move(feature));
      pending_.clear();
    }
    CheckReferences();
  }

 private:
  void Error(int32_t id, std::string_view keyword, const std::u16string& what) {
    drawing_.Error(line_, id, keyword, what);
  }

  void Instance(std::string_view body) {
    if (body.empty() || body.front() != '#') return Error(0, "", u"フィーチャコメントにインスタンス名 (#番号) がありません");
    int32_t id = 0;
    const auto result = std::from_chars(body.data() + 1, body.data() + body.size(), id);
    if (result.ec != std::errc() || id <= 0) return Error(0, "", u"インスタンス番号が読めません");
    size_t at = SkipSpace(body, static_cast<size_t>(result.ptr - body.data()));
    if (at >= body.size() || body[at] != '=') return Error(id, "", u"'=' がありません");
    at = SkipSpace(body, at + 1);
    size_t end = at;
    while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) ++end;
    const std::string_view keyword = body.substr(at, end - at);
    if (keyword.empty()) return Error(id, "", u"フィーチャ名がありません");
    const FeatureLayout* layout = LayoutOfKeyword(keyword);
    if (layout == nullptr) return Error(id, keyword, u"未知のフィーチャです。読み飛ばしました");
    if (!ids_.insert(id).second) return Error(id, keyword, u"インスタンス番号が重なっています。読み飛ばしました");
    std::vector<Arg> args;
    std::u16string reason;
    if (!ParseArgs(body, SkipSpace(body, end), args, &reason)) return Error(id, keyword, reason);

    StoredFeature feature;
    feature.id = id;
    feature.layout = layout;
    feature.bytes.assign(static_cast<size_t>(layout->size), 0);
    const bool filled = layout->typeName == "FILL_AREA_STYLE_HATCHING" ? FillHatching(feature, args)
                                                                        : Fill(feature, args);
    if (!filled) return;
    CheckCounts(feature);
    Place(std::move(feature));
  }

  bool Bad(const StoredFeature& f, const std::u16string& what) {
    Error(f.id, f.layout->keyword, what + u"。読み飛ばしました");
    return false;
  }

  bool Field(StoredFeature& f, const FieldSpec& spec, const Arg& arg, size_t index) {
    const std::u16string where = u"引数 " + Number(static_cast<long long>(index + 1));
    switch (spec.kind) {
      case FieldKind::kInt: {
        int32_t v = 0;
        if (arg.kind == Arg::kList || !ReadInt(arg.value, &v)) return Bad(f, where + u" が整数ではありません");
        f.PutInt(spec.offset, v);
        return true;
      }
      case FieldKind::kDouble: {
        double v = 0;
        if (arg.kind == Arg::kList || !ReadDouble(arg.value, &v)) return Bad(f, where + u" が数値ではありません");
        f.PutDouble(spec.offset, v);
        return true;
      }
      case FieldKind::kText:
        if (arg.kind == Arg::kList && !arg.quotedList) return Bad(f, where + u" が文字列ではありません");
        if (arg.value.size() >= static_cast<size_t>(kTextBytes))
          Error(f.id, f.layout->keyword, where + u" の文字列が 256 バイトを超えています。切り詰めました");
        f.PutText(spec.offset, arg.value);
        return true;
      case FieldKind::kDoubleArray:
      case FieldKind::kIntArray:
      case FieldKind::kPitch8: {
        if (arg.kind != Arg::kList) return Bad(f, where + u" がリストではありません");
        StoredArray array;
        array.offset = spec.offset;
        array.ints = spec.kind == FieldKind::kIntArray;
        for (const std::string& item : arg.items) {
          if (array.ints) {
            int32_t v = 0;
            if (!ReadInt(item, &v)) return Bad(f, where + u" のリストに整数でない値があります");
            array.intValues.push_back(v);
          } else {
            double v = 0;
            if (!ReadDouble(item, &v)) return Bad(f, where + u" のリストに数値でない値があります");
            array.doubles.push_back(v);
          }
        }
        if (spec.kind == FieldKind::kPitch8) {
          if (array.doubles.size() > 8) return Bad(f, where + u" のピッチが 8 個を超えています");
          for (size_t i = 0; i < array.doubles.size(); ++i)
            f.PutDouble(spec.offset + static_cast<int32_t>(8 * i), array.doubles[i]);
          return true;
        }
        f.arrays.push_back(std::move(array));
        return true;
      }
      default:
        return true;
    }
  }

  bool Fill(StoredFeature& f, const std::vector<Arg>& args) {
    const std::vector<FieldSpec>& fields = f.layout->fields;
    if (args.size() != fields.size())
      return Bad(f, u"引数の数が " + Number(static_cast<long long>(args.size())) + u" 個です (" +
                        Number(static_cast<long long>(fields.size())) + u" 個のはず)");
    for (size_t i = 0; i < fields.size(); ++i)
      if (!Field(f, fields[i], args[i], i)) return false;
    return true;
  }

  // layer, family count, one '(colour,type,width,x,y,spacing,angle)' per
  // family, outer ring, hole count, '(holes)'.
  bool FillHatching(StoredFeature& f, const std::vector<Arg>& args) {
    int32_t families = 0;
    if (args.size() < 2 || !ReadInt(args[1].value, &families) || families < 0 || families > kHatchFamilies)
      return Bad(f, u"ハッチング線の数が読めないか 4 を超えています");
    const size_t expected = 2 + static_cast<size_t>(families) + 3;
    if (args.size() != expected)
      return Bad(f, u"引数の数が " + Number(static_cast<long long>(args.size())) + u" 個です (" +
                        Number(static_cast<long long>(expected)) + u" 個のはず)");
    const FieldSpec layer{FieldKind::kInt, hatching::kLayer};
    if (!Field(f, layer, args[0], 0)) return false;
    f.PutInt(hatching::kFamilies, families);
    for (int32_t k = 0; k < families; ++k) {
      const Arg& pattern = args[2 + static_cast<size_t>(k)];
      double values[7] = {};
      bool good = pattern.kind == Arg::kList && pattern.items.size() == 7;
      for (size_t i = 0; good && i < 7; ++i) good = ReadDouble(pattern.items[i], &values[i]);
      if (!good) return Bad(f, u"ハッチング線 " + Number(k + 1) + u" の (色,線種,線幅,x,y,間隔,角度) が読めません");
      f.PutInt(hatching::kColour + 4 * k, static_cast<int32_t>(values[0]));
      f.PutInt(hatching::kLineType + 4 * k, static_cast<int32_t>(values[1]));
      f.PutInt(hatching::kLineWidth + 4 * k, static_cast<int32_t>(values[2]));
      f.PutDouble(hatching::kX + 8 * k, values[3]);
      f.PutDouble(hatching::kY + 8 * k, values[4]);
      f.PutDouble(hatching::kSpacing + 8 * k, values[5]);
      f.PutDouble(hatching::kAngle + 8 * k, values[6]);
    }
    const size_t tail = 2 + static_cast<size_t>(families);
    return Field(f, FieldSpec{FieldKind::kInt, hatching::kOuter}, args[tail], tail) &&
           Field(f, FieldSpec{FieldKind::kInt, hatching::kHoleCount}, args[tail + 1], tail + 1) &&
           Field(f, FieldSpec{FieldKind::kIntArray, hatching::kHoles}, args[tail + 2], tail + 2);
  }

  // The int before a feature's first array member counts its values; a
  // count above what the lists hold is an error (the lists are what the
  // file holds and what the reader takes).
  void CheckCounts(const StoredFeature& f) {
    if (f.arrays.empty()) return;
    const FieldSpec* count = nullptr;
    for (const FieldSpec& spec : f.layout->fields) {
      if (spec.offset == f.arrays.front().offset) break;
      if (spec.kind == FieldKind::kInt) count = &spec;
    }
    if (f.layout->typeName == "FILL_AREA_STYLE_HATCHING") {
      static const FieldSpec holeCount{FieldKind::kInt, hatching::kHoleCount};
      count = &holeCount;
    }
    if (count == nullptr) return;
    const int32_t said = f.Int(count->offset);
    size_t held = f.arrays.front().Size();
    for (const StoredArray& array : f.arrays) held = std::min(held, array.Size());
    if (f.arrays.size() == 2 && f.arrays[0].Size() != f.arrays[1].Size())
      Error(f.id, f.layout->keyword, u"x と y の座標の数が違います");
    if (said < 0 || static_cast<size_t>(said) > held)
      Error(f.id, f.layout->keyword, u"数 " + Number(said) + u" がリストの値の数 " +
                                         Number(static_cast<long long>(held)) + u" を超えています");
  }

  void Place(StoredFeature feature) {
    const FeatureLayout* layout = feature.layout;
    if (layout->role == FeatureRole::kTable) return Table(std::move(feature));
    if (layout->role == FeatureRole::kElement) {
      if (IsArea(layout)) areas_.push_back({feature.id, line_, feature.Int(AreaOuterOffset(layout)),
                                            AreaHoles(feature)});
      // The reader takes the last title block of a sheet: an earlier one
      // of the same sheet or figure is dropped, so that a file of title
      // blocks does not hold 2,328 bytes for each.
      if (layout->typeName == "ATTRIBUTE") {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
          if (it->layout == layout) {
            Error(feature.id, layout->keyword, u"表題欄が二つあります。後のものを読みました");
            pending_.erase(it);
            break;
          }
      }
      if (layout->typeName == "SFIG_LOCATE") {
        const std::string name = feature.Text(4);
        if (!figureNames_.count(name)) Error(feature.id, layout->keyword, u"配置する複合図形がそれまでに定義されていません");
      }
      pending_.push_back(std::move(feature));
      return;
    }
    StoredAssembly assembly;
    if (layout->code == kAssemblyCurve) {
      // The run of curve features just before the record.
      size_t first = pending_.size();
      while (first > 0 && IsCurveMember(pending_[first - 1].layout)) --first;
      assembly.members.assign(std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(first)),
                              std::make_move_iterator(pending_.end()));
      pending_.resize(first);
      if (assembly.members.empty()) Error(feature.id, layout->keyword, u"複合曲線に構成要素がありません");
      curveIds_.insert(feature.id);
    } else {
      assembly.members = std::move(pending_);
      pending_.clear();
      if (layout->code == kAssemblyFigure) figureNames_.insert(feature.Text(0));
    }
    assembly.head = std::move(feature);
    drawing_.assemblies[layout->code].push_back(std::move(assembly));
  }

  static int32_t AreaOuterOffset(const FeatureLayout* layout) {
    if (layout->typeName == "FILL_AREA_STYLE_HATCHING") return hatching::kOuter;
    // The outer ring is the int two fields before the hole list.
    const std::vector<FieldSpec>& fields = layout->fields;
    return fields[fields.size() - 3].offset;
  }

  static std::vector<int32_t> AreaHoles(const StoredFeature& feature) {
    return feature.arrays.empty() ? std::vector<int32_t>() : feature.arrays.back().intValues;
  }

  void Table(StoredFeature feature) {
    const int code = feature.layout->code;
    int32_t tableId = 0;
    switch (code) {
      case kTablePredefinedColour:
      case kTablePredefinedLineType: {
        const std::vector<std::string_view>& names =
            code == kTablePredefinedColour ? PredefinedColourNames() : PredefinedLineTypeNames();
        const std::string name(Trim(feature.Text(0)));
        for (size_t i = 0; i < names.size() && tableId == 0; ++i)
          if (SameIgnoringCase(names[i], name)) tableId = static_cast<int32_t>(i + 1);
        if (tableId == 0) return Error(feature.id, feature.layout->keyword, u"既定義の名前ではありません。読み飛ばしました");
        break;
      }
      case kTableUserColour:
        tableId = kFirstUserColour + userColours_++;
        break;
      case kTableUserLineType:
        tableId = kFirstUserLineType + userLineTypes_++;
        break;
      case kTableLineWidth: {
        const double width = feature.Double(0);
        const std::vector<double>& widths = PredefinedWidths();
        for (size_t i = 0; i < widths.size() && tableId == 0; ++i)
          if (std::fabs(widths[i] - width) < 1e-9) tableId = static_cast<int32_t>(i + 1);
        if (tableId == 0) tableId = kFirstUserWidth + userWidths_++;
        break;
      }
      case kTableLayer:
        tableId = ++layers_;
        break;
      case kTableTextFont:
        tableId = ++fonts_;
        break;
      default:
        return;
    }
    drawing_.tables[code].push_back(TableRecord{tableId, std::move(feature.bytes)});
  }

  // Areas name composite curves by their instance numbers.
  void CheckReferences() {
    for (const AreaRef& area : areas_) {
      if (!curveIds_.count(area.outer))
        drawing_.Error(area.line, area.id, "", u"外形の複合曲線 #" + Number(area.outer) + u" がありません");
      for (int32_t hole : area.holes)
        if (!curveIds_.count(hole))
          drawing_.Error(area.line, area.id, "", u"中抜きの複合曲線 #" + Number(hole) + u" がありません");
    }
  }

  struct AreaRef {
    int32_t id;
    int line;
    int32_t outer;
    std::vector<int32_t> holes;
  };

  Drawing& drawing_;
  int line_ = 0;
  std::vector<StoredFeature> pending_;
  std::unordered_set<int32_t> ids_;
  std::unordered_set<int32_t> curveIds_;
  std::set<std::string> figureNames_;
  std::vector<AreaRef> areas_;
  int32_t userColours_ = 0, userLineTypes_ = 0, userWidths_ = 0, layers_ = 0, fonts_ = 0;
};

}  // namespace

void ReadFeatureComments(const Part21File& file, Drawing& drawing) {
  SfcReader reader(drawing);
  for (const Part21Piece& comment : file.comments) reader.Comment(comment);
  reader.Finish();
}

}  // namespace sxflib
