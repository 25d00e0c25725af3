// The program-wide protection mask of the attribute tables: a word tested
// against a field's protection byte by the readers that hide protected
// fields (0 by default: nothing is hidden).
#pragma once
#include <cstdint>

extern uint32_t OrvDbProtectionMask;
// The mask's bit that keeps enciphered fields out of field lists and of
// exported files.
constexpr uint32_t kOrvDbHideEncipheredFields = 2;
