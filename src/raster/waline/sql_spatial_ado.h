// The spatial database reader: the features of one PostGIS (or SQL Server)
// table, their geometry fetched as well-known binary, into a new vector
// layer, the other columns as the attribute values of the objects, the
// layer's coordinate system from the first row's SRID. Connection texts are
// rebuilt from their allowed parts before a driver sees them
// (plat_odbc_connect_text.h); names are quoted and values bound.
// Diagnostics collect in the reader's log (GetErrorText).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "crs/coord_info.h"

class OrvLayer;
class OrvDb;
class QyProgress;
struct OrvAdoConnection;
namespace plat {
class OdbcCursor;
}  // namespace plat

// LoadLayer's error codes.
enum : int {
  kSqlSpatialNoGeometryColumn = 1,
  kSqlSpatialNoUsableGeometry = 2,
};

// Sets the block's type, datum and zones from an EPSG SRID of the reader's
// table; 0 (the block unchanged) for an SRID outside it.
int SetCoordFromSrid(CoordBlock* block, int srid);

class SQLSpatialADO {
 public:
  SQLSpatialADO();
  virtual ~SQLSpatialADO();
  SQLSpatialADO(const SQLSpatialADO&) = delete;
  SQLSpatialADO& operator=(const SQLSpatialADO&) = delete;

  // A null driver keeps the one set before.
  void SetServer(const char16_t* server, const char16_t* database, const char16_t* driver);
  void SetLogin(int trusted, const char16_t* user, const char16_t* password);
  void SetDefaultCoord(int type, int planeZone, int utmZone, int datum);
  void SetMode(int mode) { mode_ = mode; }
  // The file the source came from, named when the connection is refused.
  void SetOrigin(const std::u16string& origin) { origin_ = origin; }

  // The connection text of the Part's three forms (PostgreSQL with login;
  // trusted; with login), each value in braces where it could end a part.
  std::string ConnectText() const;
  int Connect(int create);
  int IsPostgreSql() const { return postgreSql_; }

  // The table's features (inside the box x1, y1, x2, y2 when one is given)
  // as a new layer owned by the caller; null with the code (kSqlSpatial...)
  // and a log line, or for a failed connection.
  OrvLayer* LoadLayer(const char16_t* table, int* error, QyProgress* progress, const double* box);
  // The connection's last error description, then the log.
  std::u16string GetErrorText() const;
  const std::u16string& Log() const { return log_; }
  // The statement of the last read (the features' query, with its page).
  const std::string& LastQuery() const { return lastQuery_; }
  // Whether the last read was stopped by its progress object.
  bool Cancelled() const { return cancelled_; }

  // The table expression of a name: PostgreSQL quotes the schema and the
  // table each on its own; SQL Server takes the name in brackets.
  std::string TableExpression(const std::u16string& name) const;
  // The 0-based position among the table's columns of its first PostGIS
  // geometry column (found by its type's name, the table bound as a
  // parameter) and its name; -1 when there is none.
  int FindPgGeometryColumn(const std::string& table, std::string* name);
  // The layer's block from the defaults (type, datum, zones).
  void ApplyDefaultCoord(OrvLayer* layer) const;
  // The rows of the table expression, or -1.
  long long CountRows(const std::string& table);
  // The rows of one record set into the layer; the number of rows added.
  // Every 1,024 rows the count goes to the progress object (of the page's
  // size when paging, else of the table's rows); a cancel answer ends the
  // record set and the read (Cancelled).
  int LoadFeatures(OrvLayer* layer, plat::OdbcCursor* rows, int firstPage, QyProgress* progress);

 private:
  std::string Quote(const std::string& name) const;
  std::string BoxClause(const std::string& column, const double* box) const;
  void AddLog(const std::u16string& line) { log_ += line; }

  // The open connection, with the time-outs of the settings "ADOTimeOut"
  // and (PostgreSQL) "PostgreSQLTimeout".
  std::unique_ptr<OrvAdoConnection> connection_;
  std::u16string server_, database_, driver_, user_, password_, origin_;
  int trusted_ = 1;
  int postgreSql_ = 0;
  int defaultType_ = 2, defaultPlaneZone_ = 9, defaultUtmZone_ = 54;
  uint8_t defaultDatum_ = 1;
  std::u16string log_;
  std::string lastError_;
  int mode_ = 0;
  // The table being read, and (in the direct query) its geometry column.
  std::u16string table_;
  std::string geometryName_;
  std::string lastQuery_;
  // The row total of the per-row reports of the record set being read (0
  // when unknown), and whether a report asked to stop.
  long long rowTotal_ = 0;
  bool cancelled_ = false;
};
