// The spatial-database loader of slot entries over ODBC. An entry whose
// driver is an SQLite driver reads the table's rows and takes the geometry
// column (the first named "geom", "geometry", "shape" or "wkt", holding
// well-known text) as points, and lines and polygon rings as arcs, of the
// features whose bounds meet the rectangle. Every other entry (PostGIS, SQL
// Server) goes to the spatial database reader (sql_spatial_ado.h) in
// bounding-box mode, with the entry's login and coordinate system. The
// connection text is rebuilt from its allowed parts (plat_odbc_connect_text.h)
// and connects only with the user's yes for the entry's project
// (orv_db_link_consent.h).
#pragma once
#include <string>

#include "raster/waline/wvec_sql_source.h"

// Connection text for the source (the password only in memory).
std::string OrvSqlSpatialConnectText(const OrvSqlSpatialSource& source);
OrvLayer* OrvLoadSqlSpatialOverOdbc(const OrvSqlSpatialSource& source, const CoordBlock& system, const double* rect,
                                    std::u16string* error);
