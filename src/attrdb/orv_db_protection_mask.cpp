#include "attrdb/orv_db_protection_mask.h"

uint32_t OrvDbProtectionMask = 0;
