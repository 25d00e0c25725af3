#include "attrdb/day_serial_hooks.h"

#include "attrdb/day_serial.h"
#include "attrdb/orv_db_date_hooks.h"

void OrvInstallDaySerialHooks() { OrvSetDateTextHooks(&OrvFormatSerialText, &OrvParseDateTime); }
