/*
 * Loads the features of one database table, limited to a rectangle when one is given, as a new
 * layer. OrvLoadSqlSpatialOverOdbc picks the route by driver name: SQLite tables are queried here,
 * their geometry read as well-known text and filtered by rectangle in this code, while other
 * drivers go to SQLSpatialADO with the same login and coordinate system. On the SQLite route the
 * connection text is built, checked and agreed to before the driver connects. Both routes return
 * null on failure and put the reason in the error text when the caller supplies one.
 */
#include "raster/waline/wvec_sql_odbc_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "attrdb/orv_db_link_consent.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"
#include "raster/waline/sql_spatial_ado.h"

using plat::OdbcConnection;
using plat::OdbcError;
using plat::OdbcRows;

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == 0;
}

// The word has to be given in capitals, because only the text is converted. Leading blanks and
// tabs are skipped, and a prefix is enough: " Point Z (1 2 3)" starts with POINT.
bool StartsWithNoCase(const std::string& text, const char* word) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return false;
  for (size_t i = 0; word[i] != 0; ++i, ++at)
    if (at >= text.size() || std::toupper(static_cast<unsigned char>(text[at])) != word[i]) return false;
  return true;
}

// The outer loop runs over the names, so their order sets the priority: a column geom is chosen
// even if a column shape stands before it.
int GeometryColumn(const OdbcRows& rows) {
  for (const char* name : {"geom", "geometry", "shape", "wkt"})
    for (size_t i = 0; i < rows.columns.size(); ++i)
      if (EqualNoCase(rows.columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The innermost coordinate lists of a well-known text, each as its points.
std::vector<std::vector<_FPOINT>> CoordinateLists(const std::string& wkt) {
  // Each opening bracket starts a new list, so outer brackets leave nothing behind. POLYGON((0 0,4
  // 0,4 3),(1 1,2 1,2 2)) gives two lists of three points; POINT EMPTY gives none.
  std::vector<std::vector<_FPOINT>> lists;
  std::vector<_FPOINT> current;
  bool inner = false;
  const char* s = wkt.c_str();
  while (*s != 0) {
    if (*s == '(') {
      current.clear();
      inner = true;
      ++s;
    } else if (*s == ')') {
      if (inner && !current.empty()) lists.push_back(current);
      current.clear();
      inner = false;
      ++s;
    } else if (inner && (std::isdigit(static_cast<unsigned char>(*s)) || *s == '-' || *s == '+' || *s == '.')) {
      char* end = nullptr;
      const double x = std::strtod(s, &end);
      const double y = std::strtod(end, &end);
      // When neither number could be read, as with a lone minus sign, the position has not moved;
      // without this break the loop would never end.
      if (end == s) break;
      current.emplace_back(x, y, 0);
      s = end;
      while (*s == ' ' || (*s != 0 && *s != ',' && *s != ')' && *s != '(')) ++s;  // a third ordinate
    } else {
      ++s;
    }
  }
  return lists;
}

// One box is taken around all lists of the row and compared with x1, y1, x2, y2, edges included. A
// shape from x 0 to 4 meets a rectangle from x 4 to 8 if their y ranges meet too. Without a
// rectangle each row passes.
bool Meets(const std::vector<std::vector<_FPOINT>>& lists, const double* rect) {
  if (rect == nullptr) return true;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& list : lists)
    for (const _FPOINT& p : list) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  return x0 <= rect[2] && x1 >= rect[0] && y0 <= rect[3] && y1 >= rect[1];
}

// Looks for the word anywhere in the driver's name and in any case, so a braced name such as
// {SQLite3 ODBC Driver} matches as well.
bool IsSqliteDriver(const std::u16string& driver) {
  std::string text = plat::ToUtf8(driver);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("sqlite") != std::string::npos;
}

// A spatial database (PostGIS, SQL Server): the reader in bounding-box
// mode with the entry's login and coordinate system.
OrvLayer* LoadThroughSpatialReader(const OrvSqlSpatialSource& source, const CoordBlock& system, const double* rect,
                                   std::u16string* error) {
  SQLSpatialADO reader;
  // With a rectangle on PostgreSQL, mode 2 makes LoadLayer skip its probe query.
  reader.SetMode(2);
  reader.SetServer(source.server.c_str(), source.database.c_str(), source.driver.c_str());
  reader.SetLogin(0, source.user.c_str(), source.password.c_str());
  reader.SetDefaultCoord(system.Type, system.RectKei, system.UtmZone, system.JGD);
  reader.SetOrigin(source.origin);
  OrvLayer* layer = reader.LoadLayer(source.table.c_str(), nullptr, nullptr, rect);
  if (layer == nullptr && error != nullptr) *error = reader.GetErrorText();
  // Traced after a successful read too, because the log also names rows that gave no element.
  if (!reader.Log().empty()) QyTraceText(reader.Log().c_str());
  return layer;
}

}  // namespace

// The login parts appear only when a user is set. Driver SQLite3 and database a;b.db without
// server or user give Driver={SQLite3};Database={a;b.db};
std::string OrvSqlSpatialConnectText(const OrvSqlSpatialSource& source) {
  // Values go in braces (a closing brace doubled) whenever they could end an
  // attribute or begin another, so that no stored text adds attributes.
  auto value = [](const std::u16string& wide, bool always) {
    const std::string text = plat::ToUtf8(wide);
    const bool plain = text.find_first_of(";{}=") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain && !always) return text;
    std::string braced = "{";
    for (char c : text) {
      braced += c;
      if (c == '}') braced += '}';
    }
    return braced + "}";
  };
  std::string text = "Driver=" + value(source.driver.empty() ? u"SQLite3" : source.driver, true) + ";";
  if (!source.server.empty()) text += "Server=" + value(source.server, false) + ";";
  text += "Database=" + value(source.database, false) + ";";
  if (!source.user.empty()) text += "UID=" + value(source.user, false) + ";PWD=" + value(source.password, false) + ";";
  return text;
}

OrvLayer* OrvLoadSqlSpatialOverOdbc(const OrvSqlSpatialSource& source, const CoordBlock& system, const double* rect,
                                    std::u16string* error) {
  if (!IsSqliteDriver(source.driver)) return LoadThroughSpatialReader(source, system, rect, error);
  OdbcConnection connection;
  OdbcError failure;
  OdbcRows rows;
  // Stores the text if the caller wants it and returns a null pointer, so a failing step can leave
  // with a single return.
  auto fail = [&](const std::string& text) {
    if (error != nullptr) *error = plat::FromUtf8(text);
    return nullptr;
  };
  // The entry's text is rebuilt from its allowed parts, and the project it
  // came from must have the user's yes, before any driver is loaded. A
  // refusal goes to the caller's error text only: the entry is tried again
  // at every drawing, which must not bring a box each time.
  const plat::OdbcTextCheck check = plat::RebuildOdbcConnectText(OrvSqlSpatialConnectText(source),
                                                                 plat::SystemOdbcCatalog());
  if (!check.ok()) {
    const std::u16string text = OrvDbLinkRefusalText(source.table, check.refusal, check.subject);
    QyTraceText(text.c_str());
    return fail(plat::ToUtf8(text));
  }
  // Needs the result of the check above, since the question is put with the rebuilt text and its
  // displayable form.
  if (!OrvDbMayConnectLink(source.origin, source.table, check.shown, {}, check.text))
    return fail(plat::ToUtf8(u"「" + source.table + u"」のデータベースリンクには接続しませんでした。"));
  if (!connection.Connect(check.text, &failure)) return fail(failure.message);
  const std::string table = connection.QuoteIdentifier(plat::ToUtf8(source.table));
  // The query carries no rectangle: the whole table is fetched, and Meets sorts out the rows
  // afterwards.
  if (!connection.Query("SELECT * FROM " + table, &rows, &failure)) return fail(failure.message);
  const int column = GeometryColumn(rows);
  if (column < 0) return fail("no geometry column in " + plat::ToUtf8(source.table));
  auto layer = std::make_unique<OrvLayer>();
  // The coordinate system comes from the caller, as this route reads no SRID. It is set before any
  // shape is added.
  layer->SetBlock(system);
  layer->Recompute();
  layer->SetTitle(source.table.c_str());
  for (const auto& row : rows.rows) {
    const auto& cell = row[static_cast<size_t>(column)];
    if (!cell) continue;
    const std::vector<std::vector<_FPOINT>> lists = CoordinateLists(*cell);
    // Rows without readable coordinates are passed over without a message.
    if (lists.empty() || !Meets(lists, rect)) continue;
    // Both words are tested because the comparison starts at the beginning of the text, where
    // MULTIPOINT does not match POINT.
    const bool points = StartsWithNoCase(*cell, "POINT") || StartsWithNoCase(*cell, "MULTIPOINT");
    for (const auto& list : lists) {
      // A list of one coordinate cannot form a line, so it becomes a point whatever the geometry's
      // type.
      if (points || list.size() == 1) {
        for (const _FPOINT& p : list) layer->AddPoint(1, &p, 0);
      } else {
        // Each list becomes an arc of its own, polygon rings included; a polygon with one hole
        // gives two arcs.
        layer->AddArc(list.data(), static_cast<int>(list.size()), 0, 0);
      }
    }
  }
  // If no row matched, this is an empty layer and not null, unlike the spatial reader's route,
  // which returns null when nothing usable was found.
  return layer.release();
}
