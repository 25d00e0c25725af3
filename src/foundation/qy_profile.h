// A remembered setting of the default profile: a section, a key and the last
// value read. The file and folder dialogs keep their last folder with it.
#pragma once
#include <string>

class QyProfile {
 public:
  // Null texts become empty.
  QyProfile(const char16_t* section, const char16_t* key);
  virtual ~QyProfile() = default;

  // The value of the key given (the object's own key when null) in the
  // object's section, kept as the last value; with an empty section the
  // default (empty for null) without reading.
  std::u16string GetString(const char16_t* key = nullptr, const char16_t* default_value = nullptr);
  // Writes the value under the key given (or the object's own key); nothing
  // with an empty section.
  void WriteString(const char16_t* value, const char16_t* key = nullptr);

  const std::u16string& Section() const { return section_; }
  const std::u16string& Key() const { return key_; }
  const std::u16string& LastValue() const { return value_; }

 private:
  std::u16string section_;
  std::u16string key_;
  std::u16string value_;
};
