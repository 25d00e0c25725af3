#include "foundation/qy_profile.h"

#include "foundation/qy_profile_values.h"

QyProfile::QyProfile(const char16_t* section, const char16_t* key)
    : section_(section ? section : u""), key_(key ? key : u"") {}

std::u16string QyProfile::GetString(const char16_t* key, const char16_t* default_value) {
  if (section_.empty()) return default_value ? default_value : u"";
  value_ = QyGetProfileString(section_.c_str(), key ? key : key_.c_str(), default_value, nullptr);
  return value_;
}

void QyProfile::WriteString(const char16_t* value, const char16_t* key) {
  if (section_.empty()) return;
  QyWriteProfileString(section_.c_str(), key ? key : key_.c_str(), value, nullptr);
}
