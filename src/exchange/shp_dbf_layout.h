// The byte layout the Shapefile writer and reader share with the table
// import: the 32-byte dBASE field descriptor of the attribute file.
#pragma once
#include "attrdb/orv_dbf_file.h"
