// The administrative area codes that the expression functions GyCode, GyName
// and GyCodeX read; the geocoding module answers them.
#pragma once
#include <string>
#include <string_view>

struct OrvCalcAdminCodes {
  int (*code_from_address)(std::u16string_view text) = nullptr;  // 0 when not recognised
  std::u16string (*name_from_code)(int code) = nullptr;         // empty when unknown
  int (*city_of_ward)(int code) = nullptr;                       // the code itself when no ward
};

// Installs the lookups and answers those installed before.
OrvCalcAdminCodes OrvCalcSetAdminCodes(OrvCalcAdminCodes codes);
