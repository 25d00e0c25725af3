/*
 * Reads one table of a spatial database over ODBC into a new vector layer. LoadLayer drives the
 * work: it connects, learns the columns from a probe query, builds a feature query that ends in
 * the geometry as well-known binary and its SRID, and passes each opened page to LoadFeatures,
 * which fills the attribute tables and decodes the shapes. The setters have to run before
 * LoadLayer, because Connect reads their values. LoadLayer and LoadFeatures share geometryName_,
 * rowTotal_ and cancelled_, set for the read before the first page is loaded. Failures collect in
 * lastError_ and log_.
 */
#include "raster/waline/sql_spatial_ado.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_trace.h"
#include "layers/layer_wkb.h"
#include "layers/orv_layer.h"
#include "platform/plat_odbc.h"
#include "platform/plat_odbc_ado_type.h"
#include "platform/plat_utf8.h"

namespace {

// Stored with its braces. SpatialConnectValue takes an outer pair off before adding its own, so
// the connection text still shows a single pair.
const char16_t kSqlSpatialDefaultDriver[] = u"{SQL Server Native Client 10.0}";

// Compares without regard to ASCII case. Both texts must end together, so a prefix does not match:
// "geom" against "geometry" gives false.
bool SpatialNameIs(const std::string& name, const char* want) {
  size_t i = 0;
  for (; i < name.size() && want[i] != 0; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(want[i])))
      return false;
  return i == name.size() && want[i] == 0;
}

std::u16string SpatialText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result holds at most 511 bytes; a longer query is cut in the log line, together with
// whatever the format puts after it.
std::u16string SpatialText(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return plat::FromUtf8(buffer);
}

// A value of the connection text: in braces (a closing brace doubled)
// whenever it could end a part or begin another, always when asked.
std::string SpatialConnectValue(const std::u16string& wide, bool always) {
  std::string text = plat::ToUtf8(wide);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  // Leading and trailing blanks need braces too, not only the separators. For example a;b becomes
  // {a;b} and p}q stays bare only in its letters: it becomes {p}}q}.
  const bool plain = text.find_first_of(";{}=") == std::string::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain && !always) return text;
  std::string braced = "{";
  for (char c : text) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

// A binary value the driver gave as hexadecimal text (the ODBC conversion
// of a binary column to characters).
bool SpatialFromHex(const std::string& text, std::vector<uint8_t>* bytes) {
  // An optional \x prefix is skipped, so \x01FF starts at index 2 and yields the bytes 1 and 255.
  // On a false result the contents of bytes are not meaningful (old or partial), and the caller
  // has to clear them.
  size_t at = text.size() >= 2 && text[0] == '\\' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
  if ((text.size() - at) % 2 != 0) return false;
  bytes->clear();
  bytes->reserve((text.size() - at) / 2);
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (; at < text.size(); at += 2) {
    const int high = digit(text[at]), low = digit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

// The attribute field of a result column, by its record-set type.
void SpatialFieldOf(const plat::OdbcColumn& column, OrvDbField* field) {
  // The name is cut to 255 UTF-16 units, which leaves room for the terminating zero written below.
  const std::u16string name = plat::FromUtf8(column.name).substr(0, 255);
  std::copy(name.begin(), name.end(), field->Name);
  field->Name[name.size()] = 0;
  switch (plat::OdbcAdoTypeOf(column)) {
    case plat::kAdoSmallInt:
    case plat::kAdoInteger:
    case plat::kAdoTinyInt:
    case plat::kAdoUnsignedTinyInt:
    case plat::kAdoUnsignedSmallInt:
    case plat::kAdoUnsignedInt:
      field->Type = kOrvFieldInteger;
      break;
    // 64-bit integers get a field type of their own, apart from the narrower integers above.
    case plat::kAdoBigInt:
    case plat::kAdoUnsignedBigInt:
      field->Type = kOrvFieldInteger64;
      break;
    case plat::kAdoSingle:
    case plat::kAdoDouble:
    case plat::kAdoNumeric:
      field->Type = kOrvFieldReal;
      field->Disp1 = 12;
      field->Disp2 = 3;
      break;
    case plat::kAdoCurrency:
      field->Type = kOrvFieldReal;
      field->DispFlags |= kOrvDispCurrency;
      field->CharSize = 16;
      break;
    case plat::kAdoDate:
      field->Type = kOrvFieldDateTime;
      field->DateTimeType = 0x11;
      field->CharSize = 16;
      break;
    case plat::kAdoBoolean:
      field->Type = kOrvFieldBool;
      break;
    case plat::kAdoDbDate:
      field->Type = kOrvFieldDateTime;
      field->DateTimeType = 0x10;
      field->CharSize = 16;
      break;
    case plat::kAdoDbTime:
      field->Type = kOrvFieldDateTime;
      field->DateTimeType = 0x02;
      field->CharSize = 16;
      break;
    case plat::kAdoDbTimeStamp:
      field->Type = kOrvFieldDateTime;
      field->DateTimeType = 0x12;
      field->CharSize = 16;
      break;
    // Types not listed above are kept as text.
    default:
      field->Type = kOrvFieldString;
      field->CharSize = 16;
      break;
  }
}

// Fixed-length character columns come padded with blanks; LoadFeatures trims each cell with this
// before it is parsed.
std::string SpatialTrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace

int SetCoordFromSrid(CoordBlock* block, int srid) {
  struct Row {
    int first, last, type, datum;
    int plane;  // -1 unchanged, else the zone (a negative offset from the SRID below)
    int utm;
  };
  // With zones false the plane and UTM zones keep their earlier values; only type and datum
  // change. The constant 1 lets each range below return the call directly.
  auto set = [&](int type, int datum, int plane, int utm, bool zones) {
    block->Type = static_cast<uint8_t>(type);
    block->JGD = static_cast<uint8_t>(datum);
    if (zones) {
      block->RectKei = plane;
      block->UtmZone = utm;
    }
    return 1;
  };
  // The zone is the distance from the start of the range: 2451 gives plane zone 9, and the whole
  // range gives 1 to 19.
  if (srid >= 2443 && srid <= 2461) return set(1, 1, srid - 2442, 0, true);
  if (srid == 4019 || srid == 4326 || srid == 4612) return set(2, 1, 0, 0, false);
  if (srid == 4301) return set(2, 0, 0, 0, false);
  if (srid == 6668) return set(2, 2, 0, 0, false);
  if (srid >= 6669 && srid <= 6687) return set(1, 2, srid - 6668, 0, true);
  // Here the offset leads to UTM zones 51 to 55: 6691 - 6637 = 54.
  if (srid >= 6688 && srid <= 6692) return set(1, 2, 0, srid - 6637, true);
  // The last two digits carry the zone, so 16054 gives 54; the second remainder keeps the result
  // within 0 to 60.
  if (srid >= 16000 && srid <= 17000) return set(1, 1, 0, (srid % 100) % 61, true);
  if (srid >= 30161 && srid <= 30179) return set(1, 0, srid - 30160, 0, true);
  if (srid >= 32601 && srid <= 32660) return set(1, 1, 0, srid - 32600, true);
  if (srid >= 32701 && srid <= 32760) return set(1, 1, 0, srid - 32700, true);
  // Zero tells LoadFeatures to try its next source for the coordinate system.
  return 0;
}

SQLSpatialADO::SQLSpatialADO() = default;
SQLSpatialADO::~SQLSpatialADO() = default;

void SQLSpatialADO::SetServer(const char16_t* server, const char16_t* database, const char16_t* driver) {
  server_ = server != nullptr ? server : u"";
  database_ = database != nullptr ? database : u"";
  if (driver != nullptr) driver_ = driver;
}

// The trusted flag has no effect for a PostgreSQL driver, since ConnectText returns the login form
// before it looks at the flag.
void SQLSpatialADO::SetLogin(int trusted, const char16_t* user, const char16_t* password) {
  trusted_ = trusted;
  user_ = user != nullptr ? user : u"";
  password_ = password != nullptr ? password : u"";
}

// These values stay in force for a layer when its first row yields no SRID that SetCoordFromSrid
// knows.
void SQLSpatialADO::SetDefaultCoord(int type, int planeZone, int utmZone, int datum) {
  defaultType_ = type;
  defaultPlaneZone_ = planeZone;
  defaultUtmZone_ = utmZone;
  defaultDatum_ = static_cast<uint8_t>(datum);
}

// Changes the block only. Callers run Recompute on the layer afterwards so that it takes up the
// new values.
void SQLSpatialADO::ApplyDefaultCoord(OrvLayer* layer) const {
  CoordBlock& block = layer->Block();
  block.Type = static_cast<uint8_t>(defaultType_);
  block.JGD = defaultDatum_;
  block.RectKei = defaultPlaneZone_;
  block.UtmZone = defaultUtmZone_;
}

// Works before Connect as well, because the default driver is filled in locally. With server db1,
// database gis and a trusted login the text is Driver={SQL Server Native Client
// 10.0};Server=db1;Database=gis;Trusted_Connection=yes;
std::string SQLSpatialADO::ConnectText() const {
  const std::u16string driver = driver_.empty() ? std::u16string(kSqlSpatialDefaultDriver) : driver_;
  std::string text = "Driver=" + SpatialConnectValue(driver, true) + ";";
  if (!server_.empty()) text += "Server=" + SpatialConnectValue(server_, false) + ";";
  text += "Database=" + SpatialConnectValue(database_, false) + ";";
  const std::string login = "Uid=" + SpatialConnectValue(user_, false) + ";Pwd=" + SpatialConnectValue(password_, false) + ";";
  // This test has to precede the trusted one: the PostgreSQL form carries the login and no
  // Trusted_Connection part.
  if (driver.find(u"PostgreSQL") != std::u16string::npos) return text + login;
  if (trusted_) return text + "Trusted_Connection=yes;";
  return text + "Trusted_Connection=no;" + login;
}

// Returns 1 with connection_ open, or 0 with connection_ null and the reason in lastError_. The
// parameter is not used. An earlier connection is dropped first, so each call starts afresh.
int SQLSpatialADO::Connect(int /*create*/) {
  if (driver_.empty()) driver_ = kSqlSpatialDefaultDriver;
  // Fixed here for the whole read: quoting, query form and time-outs all depend on this flag, so
  // it must be set before TableExpression or Quote is called.
  postgreSql_ = driver_.find(u"PostgreSQL") != std::u16string::npos ? 1 : 0;
  connection_.reset();
  lastError_.clear();
  const plat::OdbcTextCheck check = plat::RebuildOdbcConnectText(ConnectText(), plat::SystemOdbcCatalog());
  if (!check.ok()) {
    const std::u16string text = OrvDbLinkRefusalText(table_, check.refusal, check.subject);
    QyTraceText(text.c_str());
    lastError_ = plat::ToUtf8(text);
    return 0;
  }
  // Consent is asked after the text has been checked, because the question needs both the
  // displayable form and the rebuilt one, and before the driver is asked to connect.
  if (!OrvDbMayConnectLink(origin_, table_, check.shown, {}, check.text)) {
    lastError_ = plat::ToUtf8(u"「" + table_ + u"」のデータベースリンクには接続しませんでした。");
    return 0;
  }
  connection_ = std::make_unique<OrvAdoConnection>();
  // The connection object keeps the form meant for display, while the driver receives check.text.
  connection_->connect = plat::FromUtf8(check.shown);
  OrvDbSetAdoConnectionTimeout(*connection_, 0);
  plat::OdbcError failure;
  if (!connection_->db.Connect(check.text, &failure)) {
    lastError_ = failure.message;
    // Dropping the object keeps the rule that a non-null connection_ is an open one; CountRows and
    // FindPgGeometryColumn rely on it.
    connection_.reset();
    return 0;
  }
  OrvDbSetAdoCommandTimeout(*connection_, 0);
  if (postgreSql_) OrvDbSetPostgreSqlTimeout(*connection_, -1);
  return 1;
}

std::u16string SQLSpatialADO::GetErrorText() const { return plat::FromUtf8(lastError_) + log_; }

// The closing quote character is doubled inside the name so that it cannot end the identifier
// early: a]b becomes [a]]b] for SQL Server, and a"b becomes "a""b" for PostgreSQL.
std::string SQLSpatialADO::Quote(const std::string& name) const {
  if (!postgreSql_) {
    std::string out = "[";
    for (char c : name) {
      out += c;
      if (c == ']') out += ']';
    }
    return out + "]";
  }
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string SQLSpatialADO::TableExpression(const std::u16string& name) const {
  const std::string text = plat::ToUtf8(name);
  if (!postgreSql_) return Quote(text);
  // Only the first dot separates: public.roads becomes "public"."roads", while a.b.c becomes
  // "a"."b.c".
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return Quote(text);
  return Quote(text.substr(0, dot)) + "." + Quote(text.substr(dot + 1));
}

// The && operator of PostGIS compares bounding boxes, so a feature can be returned although its
// shape itself does not touch the box. The box is given as x1, y1, x2, y2.
std::string SQLSpatialADO::BoxClause(const std::string& column, const double* box) const {
  char text[256];
  std::snprintf(text, sizeof text, " WHERE %s && 'BOX(%.10f %.10f, %.10f %.10f)'::box2d ", Quote(column).c_str(),
                box[0], box[1], box[2], box[3]);
  return text;
}

// Expects the quoted text made by TableExpression, because the regclass cast parses the quotes and
// the schema itself. A failed query and a table without a geometry column both give -1; only the
// former sets lastError_. Just ordinary tables are searched (relkind 'r'), so a view finds
// nothing.
int SQLSpatialADO::FindPgGeometryColumn(const std::string& table, std::string* name) {
  if (connection_ == nullptr) return -1;
  plat::OdbcRows rows;
  plat::OdbcError failure;
  // Every column in order, each with its type's name: the position is that
  // of the table's columns, and the geometry type is known by its name.
  const char* sql =
      "SELECT pa.attname, pt.typname FROM pg_class AS pc, pg_attribute AS pa, pg_type AS pt "
      "WHERE pc.oid = pa.attrelid AND pc.relkind = 'r' AND pa.attnum > 0 AND NOT pa.attisdropped "
      "AND pt.oid = pa.atttypid AND pa.attrelid = ?::regclass ORDER BY pa.attnum";
  if (!connection_->db.Query(sql, {table}, &rows, &failure)) {
    lastError_ = failure.message;
    return -1;
  }
  for (size_t i = 0; i < rows.rows.size(); ++i) {
    const auto& row = rows.rows[i];
    if (row.size() >= 2 && row[0] && row[1] && *row[1] == "geometry") {
      *name = *row[0];
      // Dropped columns are filtered out and the rows are in column order, so the index is the
      // position: for id, name, geom it is 2.
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A failed connection or probe returns null with the error code still 0, so callers need
// GetErrorText to tell why. A cancelled read is no failure: whatever usable shapes were loaded by
// then are returned, and Cancelled tells that the layer may be partial.
OrvLayer* SQLSpatialADO::LoadLayer(const char16_t* tableName, int* error, QyProgress* progress, const double* box) {
  if (error != nullptr) *error = 0;
  table_ = tableName != nullptr ? tableName : u"";
  log_.clear();
  if (!Connect(0)) return nullptr;
  // The direct query skips the probe and so saves one round trip for each box. It selects every
  // column, which is why the geometry column's name has to be known later.
  const bool direct = postgreSql_ && mode_ == 2 && box != nullptr;
  const std::string table = TableExpression(table_);
  std::string geometry;
  std::string query;
  if (postgreSql_ && box != nullptr) {
    // The box clause needs a column name, so the usual one is assumed when the catalogue names
    // none.
    if (FindPgGeometryColumn(table, &geometry) < 0) geometry = "geom";
    query = "SELECT * FROM " + table + BoxClause(geometry, box);
  } else if (postgreSql_) {
    query = "SELECT * FROM " + table + " LIMIT 1";
  } else {
    // The probe serves only to list the columns, hence a single row.
    query = "SELECT TOP 1 * FROM " + table;
  }
  plat::OdbcError failure;
  if (!direct) {
    plat::OdbcCursor probe;
    if (!probe.Open(connection_->db, query, {}, &failure)) {
      lastError_ = failure.message;
      AddLog(SpatialText("[%s] ", query.c_str()) + u"テーブルオープンエラー" + SpatialText("[%d]\r\n", postgreSql_));
      return nullptr;
    }
    // A copy, so that the list does not depend on the cursor closed on the next line.
    const std::vector<plat::OdbcColumn> columns = probe.Columns();
    probe.Close();
    if (postgreSql_ && geometry.empty() && FindPgGeometryColumn(table, &geometry) < 0) geometry.clear();
    // SQL Server always comes this way, and PostgreSQL when the catalogue search found nothing.
    // The first matching column wins.
    if (geometry.empty())
      for (const plat::OdbcColumn& column : columns)
        if ((postgreSql_ && SpatialNameIs(column.name, "geom")) || plat::OdbcAdoTypeOf(column) == plat::kAdoLongVarBinary) {
          geometry = column.name;
          break;
        }
    if (geometry.empty()) {
      if (error != nullptr) *error = kSqlSpatialNoGeometryColumn;
      AddLog(SpatialText("[%s] ", query.c_str()) + u"ジオメトリーフィールドなし\r\n");
      return nullptr;
    }
    // Each name brings its own comma, so the list can be followed directly by the geometry, even
    // when it is empty. Columns id and geom of public.roads give SELECT "id", ST_AsBinary("geom"),
    // ST_SRID("geom") FROM "public"."roads".
    std::string list;
    for (const plat::OdbcColumn& column : columns)
      if (column.name != geometry) list += Quote(column.name) + ",";
    if (postgreSql_) {
      query = "SELECT " + list + " ST_AsBinary(" + Quote(geometry) + "), ST_SRID(" + Quote(geometry) + ") FROM " + table;
      if (box != nullptr) query += BoxClause(geometry, box);
    } else {
      query = "SELECT " + list + " " + Quote(geometry) + ".STAsBinary(), " + Quote(geometry) + ".STSrid FROM " + table;
    }
  } else {
    query = "SELECT * , ST_AsBinary(" + Quote(geometry) + "), ST_SRID(" + Quote(geometry) + ") FROM " + table +
            BoxClause(geometry, box);
  }
  // Left empty after a probe, because the list built above already omits the raw geometry column.
  geometryName_ = direct ? geometry : std::string();

  auto layer = std::make_unique<OrvLayer>();
  layer->SetTitle(table_.c_str());
  ApplyDefaultCoord(layer.get());
  layer->Recompute();
  // Progress: the caller's object takes the page reports, a sub-progress
  // object of it the per-row ones; without one nothing is reported.
  QyProgress local;
  QyProgress* shown = progress != nullptr ? progress : &local;
  std::unique_ptr<QyProgress> rowProgress(progress != nullptr ? progress->CreateSubProgress() : nullptr);
  long long rowCount = 0;
  // Not counted with a box: CountRows counts the whole table, which would be the wrong total for
  // the rows inside the box.
  if (progress != nullptr && box == nullptr) rowCount = CountRows(table);
  // Large tables in pages, as linked tables are read; never with a box.
  std::u16string key;
  long long pageSize = box != nullptr ? 0 : OrvDbGetBigDataPaging(&key);
  if (pageSize > 0) {
    if (rowCount == 0) rowCount = CountRows(table);
    // A table smaller than one page is read by the plain query. With a page size of 10000, 4000
    // rows turn paging off; an unknown count leaves it on.
    if (rowCount > 0 && rowCount < pageSize) pageSize = 0;
  }
  // Pages are cut by LIMIT and OFFSET, and without a fixed order the database could repeat rows or
  // skip some from one page to the next.
  const std::string order = pageSize > 0 ? OrvQuoteOdbcKeyList(connection_->db, key) : std::string();
  cancelled_ = false;
  int step = 0;
  // With a page size of 0 the loop makes one pass. Otherwise it runs until a page adds nothing:
  // 2500 rows in pages of 1000 use the offsets 0, 1000, 2000 and a last empty page at 3000.
  for (long long offset = 0;; offset += pageSize) {
    char text[160];
    if (rowCount > 0) {
      std::snprintf(text, sizeof text, "%lld / %lld records  ( %.2f  %% )", offset, rowCount,
                    static_cast<double>(offset) / static_cast<double>(rowCount) * 100);
      shown->SetText(plat::FromUtf8(text).c_str());
      if (shown->SetProgress(offset, rowCount)) cancelled_ = true;
    } else {
      std::snprintf(text, sizeof text, "%lld  records", offset);
      shown->SetText(plat::FromUtf8(text).c_str());
      // Without a total the bar just shows movement, stepping through 0 to 99 and starting again.
      if (shown->SetProgress(step, 100)) cancelled_ = true;
      step = (step + 1) % 100;
    }
    if (cancelled_ || shown->CheckCancel()) {
      cancelled_ = true;
      break;
    }
    std::string page = query;
    if (pageSize > 0) {
      page += " ORDER BY " + order + " LIMIT " + std::to_string(pageSize);
      if (offset > 0) page += " OFFSET " + std::to_string(offset);
    }
    // Stored before the query is opened, so LastQuery also shows a statement that failed.
    lastQuery_ = page;
    plat::OdbcCursor rows;
    if (!rows.Open(connection_->db, page, {}, &failure)) {
      // A later page that does not open ends the read with what came.
      if (offset == 0) {
        // After this break the layer is still empty, so the read ends below with null and
        // kSqlSpatialNoUsableGeometry, and the log holds both messages.
        lastError_ = failure.message;
        AddLog(SpatialText("%s\r\n", query.c_str()) + u"テーブルオープンエラー2" +
               SpatialText("[%d]\r\n", postgreSql_) + plat::FromUtf8(failure.message) + u"\r\n");
      }
      break;
    }
    rowTotal_ = pageSize > 0 ? pageSize : rowCount;
    // The first-page flag makes LoadFeatures define the fields and the coordinate system; later
    // pages reuse both.
    const int added = LoadFeatures(layer.get(), &rows, offset == 0 ? 1 : 0, rowProgress.get());
    if (added == 0 || pageSize == 0 || cancelled_) break;
  }
  rowProgress.reset();
  layer->UpdateBounds();
  if (!layer->ContainsArcs() && !layer->ContainsPoints()) {
    AddLog(u" レコード有効データなし\r\n");
    if (error != nullptr) *error = kSqlSpatialNoUsableGeometry;
    // The unique_ptr frees the unfinished layer here and on any other early return.
    return nullptr;
  }
  QyDRect rect;
  if (layer->GetBoundingRect(0, 0, 0, rect)) {
    QyRotRect extent;
    extent.cx = (rect.x1 + rect.x2) / 2, extent.cy = (rect.y1 + rect.y2) / 2;
    extent.width = rect.Width(), extent.height = rect.Height();
    layer->SetExtent(extent);
  }
  // The importers' node pass for a layer without nodes. Every arc added
  // brings the nodes of its own ends, so only a layer of points comes here.
  if (!layer->ContainsNodes()) layer->RebuildNodes(0, progress);
  // LoadFeatures gives the same fields to all three tables, since the kind of shape is not known
  // beforehand. Once the rows are in, the two tables the layer does not need lose theirs. Points
  // take precedence over polygons, and polygons over arcs.
  auto clear = [&](int a, int b) {
    for (int kind : {a, b})
      if (OrvDb* db = layer->GetKindDb(kind)) db->DeleteAllFields();
  };
  if (layer->ContainsPoints()) clear(kOrvKindArc, kOrvKindPolygon);
  else if (layer->ContainsPolygons()) clear(kOrvKindArc, kOrvKindPoint);
  else if (layer->ContainsArcs()) clear(kOrvKindPolygon, kOrvKindPoint);
  return layer.release();
}

long long SQLSpatialADO::CountRows(const std::string& table) {
  return connection_ != nullptr ? OrvDbCountAdoRows(*connection_, table) : -1;
}

// Finds the geometry and SRID columns by name or type, then handles the rows one by one:
// attributes first, then the shape. It can be called repeatedly on one layer, provided that the
// first call has firstPage set and later pages have the same columns.
int SQLSpatialADO::LoadFeatures(OrvLayer* layer, plat::OdbcCursor* rows, int firstPage, QyProgress* progress) {
  const std::vector<plat::OdbcColumn>& columns = rows->Columns();
  int g = -1, s = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = columns[i].name;
    if (g < 0 && (SpatialNameIs(name, "ST_AsBinary") || SpatialNameIs(name, "STAsBinary") ||
                  plat::OdbcAdoTypeOf(columns[i]) == plat::kAdoLongVarBinary))
      g = static_cast<int>(i);
    else if (s < 0 && (SpatialNameIs(name, "ST_Srid") || SpatialNameIs(name, "STSrid")))
      s = static_cast<int>(i);
  }
  if (g < 0) return 0;
  // The feature queries select the SRID right after the geometry, so a column without a recognised
  // name is taken from there. The index may lie past the last column; it is tested again before
  // use.
  if (s < 0) s = g + 1;
  // A binary column comes as its bytes; a driver that gives the value as
  // text gives it in hexadecimal.
  const bool binaryGeometry = columns[static_cast<size_t>(g)].type == plat::OdbcColumnClass::kBinary;
  // The attribute columns: all but the geometry, the SRID and (read whole
  // in the direct query) the table's own geometry column.
  std::vector<int> attributes;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int c = static_cast<int>(i);
    if (c == g || c == s || (!geometryName_.empty() && columns[i].name == geometryName_)) continue;
    attributes.push_back(c);
  }
  static const int kTableKinds[] = {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint};
  std::vector<int> fieldBase(3, 0);
  // A later page's fields are the last ones the first page defined.
  for (int k = 0; k < 3; ++k)
    if (OrvDb* db = layer->GetKindDb(kTableKinds[k]))
      fieldBase[static_cast<size_t>(k)] =
          std::max(0, db->GetFieldCount() - (firstPage ? 0 : static_cast<int>(attributes.size())));
  // Runs after fieldBase was taken, so the base is the index of the first new field. With 2 fields
  // present and 3 attributes the base is 2; on a later page the count is 5, and 5 - 3 gives 2
  // again.
  if (firstPage)
    for (int c : attributes) {
      OrvDbField field;
      SpatialFieldOf(columns[static_cast<size_t>(c)], &field);
      for (int kind : kTableKinds)
        if (OrvDb* db = layer->GetKindDb(kind)) db->AddFieldCopy(&field);
    }
  int added = 0;
  int count = 0;
  std::vector<uint8_t> bytes;
  plat::OdbcRow row;
  plat::OdbcError failure;
  for (;;) {
    const int next = rows->Next(&row, &failure);
    if (next == 0) break;
    // A read error ends this record set, but the rows loaded before it stay in the layer.
    if (next < 0) {
      AddLog(SpatialText("[%d] ", count) + u"レコード読み込みエラー\r\n");
      break;
    }
    ++count;
    // Reports at rows 1, 1025, 2049 and so on. With an unknown total the count stands in as its
    // own total. On a cancel the row just fetched is not added.
    if (progress != nullptr && (count & 1023) == 1 && progress->SetProgress(count, rowTotal_ > 0 ? rowTotal_ : count)) {
      cancelled_ = true;
      break;
    }
    const std::optional<std::string>& value = row[static_cast<size_t>(g)];
    // A null value or unreadable hexadecimal text becomes an empty byte list, so nothing of the
    // previous row's geometry is carried over.
    if (!value) bytes.clear();
    else if (binaryGeometry) bytes.assign(value->begin(), value->end());
    else if (!SpatialFromHex(*value, &bytes)) bytes.clear();
    // The first row decides the coordinate system for the whole layer; SRIDs of later rows are not
    // looked at.
    if (count == 1 && firstPage) {
      const std::optional<std::string>& sridText = static_cast<size_t>(s) < row.size() ? row[static_cast<size_t>(s)]
                                                                                       : std::optional<std::string>();
      int known = sridText ? SetCoordFromSrid(&layer->Block(), std::atoi(sridText->c_str())) : 0;
      // Second choice: the first four bytes of the value are tried as an SRID. If that is not
      // known either, the defaults apply.
      if (!known && bytes.size() >= 4) {
        uint32_t candidate = 0;
        WkbReadInt32(bytes.data(), bytes.size(), 0, false, &candidate);
        known = SetCoordFromSrid(&layer->Block(), static_cast<int>(candidate));
      }
      if (!known) ApplyDefaultCoord(layer);
      layer->Recompute();
    }
    const int code = WkbKindCode(bytes.data(), bytes.size());
    int kind = 0;
    switch (code & 0xF) {
      case 1: kind = kOrvKindArc; break;
      case 3: kind = kOrvKindPolygon; break;
      case 4:
      case 15: kind = kOrvKindPoint; break;
      default: break;
    }
    // The row is only logged here and still goes on to DecodeWkb, which decides whether anything
    // is added.
    if (kind == 0) {
      uint8_t head[5] = {};
      for (size_t i = 0; i < 5 && i < bytes.size(); ++i) head[i] = bytes[i];
      AddLog(u"レコード タイプ不明" + SpatialText(" (%d) [%02X %02X %02X %02X %02X]\r\n", g, head[0], head[1], head[2],
                                                head[3], head[4]));
    } else if (OrvDb* db = layer->GetKindDb(kind)) {
      // The slot must follow the order of kTableKinds, since fieldBase was filled by that order.
      const int slot = kind == kOrvKindArc ? 0 : kind == kOrvKindPolygon ? 1 : 2;
      for (size_t a = 0; a < attributes.size(); ++a) {
        const std::optional<std::string>& cell = row[static_cast<size_t>(attributes[a])];
        const std::u16string text = plat::FromUtf8(cell ? SpatialTrimRight(*cell) : std::string());
        // The cells are written before DecodeWkb runs, so the values are in place when the row's
        // object is added. A null cell is passed as empty text.
        db->SetCellParsed(fieldBase[static_cast<size_t>(slot)] + static_cast<int>(a), 0, text.c_str(), 0);
      }
    }
    size_t offset = 0;
    // A row counts once, however many elements its geometry yields.
    if (DecodeWkb(layer, bytes.data(), bytes.size(), &offset, &log_) > 0) ++added;
    else AddLog(SpatialText(" ") + u"レイヤー要素追加エラー" + SpatialText("(%d)\r\n", count));
    // Decoding should use up the whole value. A difference is only logged; what was decoded
    // remains in the layer.
    if (offset != bytes.size())
      AddLog(u" 整合エラー　iptr != nByte　" + SpatialText("(%d %d)\r\n", static_cast<int>(offset),
                                                         static_cast<int>(bytes.size())));
  }
  // LoadLayer stops paging when this is 0.
  return added;
}
