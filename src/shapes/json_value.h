// A small JSON reader that keeps the members of every object in the order
// in which they stand in the document (the sketch reader needs that order)
// and tells integers from other numbers. Comments (// and /* */) are read as
// blanks; nesting deeper than 512 levels is refused as an error.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
  // A member of an object: its name and value (a pair of its own, since a
  // std::pair may not hold the type being defined).
  struct Member;
  enum class Kind { kNull, kBool, kInt, kUint, kDouble, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  int64_t integer = 0;    // kInt
  uint64_t unsignedValue = 0;  // kUint: integers above INT64_MAX
  double number = 0;      // every number
  std::string text;       // kString, UTF-8
  std::vector<JsonValue> items;                              // kArray
  std::vector<Member> members;    // kObject, document order

  bool IsNumber() const { return kind == Kind::kInt || kind == Kind::kUint || kind == Kind::kDouble; }
  // The first member of the name, or null.
  const JsonValue* Find(std::string_view name) const;
};

struct JsonValue::Member {
  std::string first;  // the name
  JsonValue second;   // the value
  Member(std::string name, JsonValue value) : first(std::move(name)), second(std::move(value)) {}
};

// Parses the whole text (blanks around the root allowed); false on any
// syntax error, with `root` unspecified.
bool ParseJson(std::string_view text, JsonValue* root);
