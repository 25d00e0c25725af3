// QyAdminCodes: Japanese administrative area codes for place names: the
// prefecture codes 1 to 47 and the local government codes (without check
// digit) of the 20 designated cities, whose wards carry codes in a range
// after the city's own. One instance serves the whole run; the attribute
// expressions' GyCode, GyName and GyCodeX are its users.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QyAdminCodes {
 public:
  // The code of a prefecture or designated-city name, or of a municipality of
  // the list; 0 when the text is not recognised or empty. Answers are cached.
  int CodeFromAddress(std::u16string_view text);
  // 1 with the municipality's name copied (cut to capacity), or 0 with the
  // buffer emptied.
  int NameFromCode(int code, char16_t* out, int capacity) const;
  // The designated city whose ward range holds the code, else the code.
  static int CityOfWard(int code);
  // The number of cached texts.
  std::size_t CacheSize() const { return cache_.size(); }

 private:
  struct Municipality {
    int code;
    int namePosition;
  };
  std::map<std::u16string, int, std::less<>> cache_;
  // The municipality list and its code-to-name index; nothing fills them.
  std::vector<Municipality> municipalities_;
  std::map<int, int> nameIndex_;
  std::u16string names_;
};

// The run's instance.
QyAdminCodes& GetAdminCodes();
