/*
 * Reads JSON text by recursive descent into a tree of JsonValue. ParseJson resets the root and
 * hands it to a Parser, whose Document reads one value and then accepts nothing but blanks up to
 * the end. The parsing methods share one cursor, pos_, and each moves it past what it has read. A
 * false from any of them passes straight up and ends the parse. Values are written into the tree
 * as they are read, so a failed parse leaves a partial tree.
 */
#include "shapes/json_value.h"

#include <charconv>
#include <cstdlib>

namespace {

// Bounds the recursion of Value so that deep nesting cannot exhaust the stack. The root has depth
// 0, so a value at depth 512 is still read and one at 513 is refused.
constexpr int kMaxDepth = 512;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Document(JsonValue* root) {
    if (!Value(root, 0)) return false;
    SkipBlanks();
    return ok_ && pos_ == text_.size();
  }

 private:
  // False means only an unclosed block comment. Reaching the end of the text is a success, so
  // callers check pos_ themselves before reading a character.
  bool SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        const size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return ok_ = false;
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool Literal(std::string_view word) {
    // Needs pos_ within the text, since substr throws beyond the end; Value has checked that. The
    // character after the word is not looked at: in "truex" the word matches and the x is refused
    // by whatever reads on.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Writes one to four bytes depending on the size of the code. For example 0x20AC falls in the
  // three-byte range and gives E2 82 AC.
  static void AppendUtf8(std::string* out, uint32_t code) {
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | code >> 6);
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | code >> 12);
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | code >> 18);
      *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Moves pos_ even when a digit is bad, so a caller that wants to carry on must restore it. The
  // value is set only on success.
  bool Hex4(uint32_t* value) {
    if (pos_ + 4 > text_.size()) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
      else return false;
    }
    *value = v;
    return true;
  }

  bool String(std::string* out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
      // negative there and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(&code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const size_t keep = pos_;
            pos_ += 2;
            uint32_t low = 0;
            if (Hex4(&low) && low >= 0xDC00 && low < 0xE000) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else pos_ = keep;
          }
          if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone surrogate
          AppendUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool Number(JsonValue* value) {
    const size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    bool integral = true;
    size_t digits = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_, ++digits;
    if (digits == 0) return false;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      integral = false;
      ++pos_;
      size_t fraction = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_, ++fraction;
      if (fraction == 0) return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      size_t exponent = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_, ++exponent;
      if (exponent == 0) return false;
    }
    // strtod needs a terminated string, which a view into the text is not.
    const std::string number(text_.substr(start, pos_ - start));
    // Set for integers as well, but a double cannot hold every integer above 2^53 exactly, hence
    // the separate integer fields.
    value->number = std::strtod(number.c_str(), nullptr);
    value->kind = JsonValue::Kind::kDouble;
    // Signed is tried first, then unsigned, and what fits neither stays a double.
    // 9223372036854775807 becomes kInt, 9223372036854775808 kUint and 18446744073709551616
    // kDouble. A fraction or exponent makes a number kDouble even when its value is whole, as in
    // 1.0.
    if (integral) {
      const char* first = number.c_str();
      const char* last = first + number.size();
      if (std::from_chars(first, last, value->integer).ec == std::errc() ) {
        value->kind = JsonValue::Kind::kInt;
      } else if (number[0] != '-' && std::from_chars(first, last, value->unsignedValue).ec == std::errc()) {
        value->kind = JsonValue::Kind::kUint;
      }
    }
    return true;
  }

  bool Value(JsonValue* value, int depth) {
    if (depth > kMaxDepth) return false;
    if (!SkipBlanks() || pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') {
      value->kind = JsonValue::Kind::kObject;
      ++pos_;
      if (!SkipBlanks()) return false;
      if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
      for (;;) {
        // A name is required after each comma too, so {"a":1,} fails here.
        if (!SkipBlanks() || pos_ >= text_.size() || text_[pos_] != '"') return false;
        std::string name;
        if (!String(&name)) return false;
        if (!SkipBlanks() || pos_ >= text_.size() || text_[pos_++] != ':') return false;
        // The member is added first and its value parsed in place. The pointer to it stays good
        // because the recursion grows only vectors inside that value. Repeated names are all kept.
        value->members.emplace_back(std::move(name), JsonValue{});
        if (!Value(&value->members.back().second, depth + 1)) return false;
        if (!SkipBlanks() || pos_ >= text_.size()) return false;
        if (text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (text_[pos_] == '}') return ++pos_, true;
        return false;
      }
    }
    if (c == '[') {
      value->kind = JsonValue::Kind::kArray;
      ++pos_;
      if (!SkipBlanks()) return false;
      if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
      for (;;) {
        value->items.emplace_back();
        // After a trailing comma, as in [1,], this call meets the bracket and fails in Number for
        // want of a digit.
        if (!Value(&value->items.back(), depth + 1)) return false;
        if (!SkipBlanks() || pos_ >= text_.size()) return false;
        if (text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (text_[pos_] == ']') return ++pos_, true;
        return false;
      }
    }
    if (c == '"') {
      value->kind = JsonValue::Kind::kString;
      return String(&value->text);
    }
    if (Literal("true")) return value->kind = JsonValue::Kind::kBool, value->boolean = true, true;
    if (Literal("false")) return value->kind = JsonValue::Kind::kBool, value->boolean = false, true;
    if (Literal("null")) return value->kind = JsonValue::Kind::kNull, true;
    // Anything unrecognised ends up here and is refused unless it starts like a number.
    return Number(value);
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

// A linear search, so of repeated names the earliest wins. A value that is no object has no
// members and gives null. The pointer leads into members and holds only while that vector is
// unchanged.
const JsonValue* JsonValue::Find(std::string_view name) const {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue* root) {
  *root = JsonValue{};
  return Parser(text).Document(root);
}
