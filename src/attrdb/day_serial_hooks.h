// Installs the day-serial date texts into the attribute table, which reaches
// them through hooks: date-time fields format and read their values with
// OrvFormatSerialText and OrvParseDateTime. Called once at start-up.
#pragma once

void OrvInstallDaySerialHooks();
