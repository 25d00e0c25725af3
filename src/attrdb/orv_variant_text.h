// Values of outside databases (OLE VARIANTs) as text for the importers.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_variant.h"

// The text of a VARIANT: numbers, dates, texts and decimals by their type,
// the names of types without a text form, and the object or package path of
// an OLE object field of a desktop database.
std::u16string OrvVariantToText(const plat::VARIANT& v);
// For a VT_ARRAY of VT_I1 or VT_UI1 with a safe array: its data and element
// count (also the result); 0 otherwise.
uint32_t OrvVariantByteArray(const plat::VARIANT& v, const uint8_t** data, uint32_t* length);
