// A PostgreSQL link's SQL text read and checked by the server: the role it
// connects with, the plan of the text and the text written out again from
// its parse, and the cursor its rows come from.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <simdjson.h>

#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"

namespace {

// The server reads the text, held in a setting of the transaction, as the
// query of a cursor: a text that is not one query that gives rows is
// refused there, before any of it runs. EXPLAIN plans it without running
// it, and the plan is kept in another setting of the transaction.
constexpr const char* kHoldQuery = "SELECT pg_catalog.set_config('velunor.link_query', ?, true)";
constexpr const char* kExplainQuery =
    "DO $velunor$\n"
    "DECLARE plan_cursor refcursor; plan_text text;\n"
    "BEGIN\n"
    "  PERFORM pg_catalog.set_config('standard_conforming_strings', 'on', true);\n"
    "  OPEN plan_cursor NO SCROLL FOR EXECUTE\n"
    "    'EXPLAIN (VERBOSE, FORMAT JSON) ' || pg_catalog.current_setting('velunor.link_query');\n"
    "  FETCH plan_cursor INTO plan_text;\n"
    "  CLOSE plan_cursor;\n"
    "  PERFORM pg_catalog.set_config('velunor.link_plan', plan_text, true);\n"
    "END\n"
    "$velunor$";
constexpr const char* kReadPlan = "SELECT pg_catalog.current_setting('velunor.link_plan')";
// The plan leaves some of a query's expressions unshown (the lists of
// VALUES, LIMIT and OFFSET, window frames): the server writes the whole
// query out again from its parse, as the definition of a temporary view
// made (and rolled back) on a connection of its own. (The text is known
// by then to be one query; a query whose columns share a name is given
// names for as many first columns as it takes.)
constexpr const char* kDeparseQuery =
    "DO $velunor$\n"
    "DECLARE names text := ''; n integer := 0;\n"
    "BEGIN\n"
    "  PERFORM pg_catalog.set_config('standard_conforming_strings', 'on', true);\n"
    "  LOOP\n"
    "    BEGIN\n"
    "      EXECUTE 'CREATE TEMP VIEW velunor_link_view' || names || ' AS '\n"
    "        || pg_catalog.current_setting('velunor.link_query');\n"
    "      EXIT;\n"
    "    EXCEPTION WHEN duplicate_column THEN\n"
    "      n := n + 1;\n"
    "      SELECT ' (' || pg_catalog.string_agg('c' || i, ', ') || ')' INTO names\n"
    "        FROM pg_catalog.generate_series(1, n) AS i;\n"
    "    END;\n"
    "  END LOOP;\n"
    "  PERFORM pg_catalog.set_config('velunor.link_view',\n"
    "    pg_catalog.pg_get_viewdef('pg_temp.velunor_link_view'::pg_catalog.regclass, false), true);\n"
    "END\n"
    "$velunor$";
constexpr const char* kReadDeparse = "SELECT pg_catalog.current_setting('velunor.link_view')";
// The cursor of the checked text, open until the transaction ends: the
// query within one of ours that stops on the server at a row larger than
// its cap, or once the rows given pass the total cap, before they are sent
// (the total counted in a setting of the transaction as each row is made;
// the text's own ";" at its end left off, a line end after it ending a
// comment at its end). Known by then to be one query, the text stays one
// inside it.
constexpr const char* kHoldRun =
    "SELECT pg_catalog.set_config('velunor.link_run', ?, true), pg_catalog.set_config('velunor.link_total', '0', true)";
constexpr const char* kOpenQuery =
    "DO $velunor$\n"
    "DECLARE link_cursor refcursor := 'velunor_link';\n"
    "BEGIN\n"
    "  OPEN link_cursor NO SCROLL FOR EXECUTE pg_catalog.current_setting('velunor.link_run');\n"
    "END\n"
    "$velunor$";
std::string CappedQuery(std::string sql, long long rowBytes, long long totalBytes) {
  while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back())))) sql.pop_back();
  std::string query = "SELECT velunor_q.* FROM (\n" + sql + "\n) AS velunor_q";
  if (rowBytes <= 0 && totalBytes <= 0) return query;
  std::string over;
  if (rowBytes > 0) over = "velunor_s.b > " + std::to_string(rowBytes);
  if (totalBytes > 0)
    over += std::string(over.empty() ? "" : " OR ") +
            "pg_catalog.set_config('velunor.link_total', (pg_catalog.current_setting('velunor.link_total')::bigint + "
            "velunor_s.b)::text, true)::bigint > " + std::to_string(totalBytes);
  return query + ", LATERAL (SELECT pg_catalog.octet_length(velunor_q::text) AS b) AS velunor_s WHERE CASE WHEN " +
         over + " THEN (velunor_s.b::text || ' " + kOrvPgRowCapMark + "')::integer = 0 ELSE true END";
}

// A listed name that a function outside pg_catalog (and outside PostGIS)
// also bears, where the query could reach it.
constexpr const char* kShadowedName =
    "SELECT n.nspname || '.' || p.proname FROM pg_catalog.pg_proc p "
    "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
    "WHERE p.proname = ANY (pg_catalog.string_to_array(?, ',')) AND n.nspname <> 'pg_catalog' "
    "AND pg_catalog.pg_function_is_visible(p.oid) "
    "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid "
    "WHERE d.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND d.objid = p.oid AND d.deptype = 'e' "
    "AND e.extname = 'postgis') LIMIT 1";
constexpr int kMaxJsonDepth = 512;

// ---- the plan's JSON: every string value with the name of its member
// (an array's strings take the member that holds the array), read by
// simdjson; false for a text that is no JSON or nests too deep.

using PlanVisit = std::function<void(const std::string&, const std::string&)>;

bool WalkPlanJson(const simdjson::dom::element& value, const std::string& key, int depth, const PlanVisit& visit) {
  if (depth > kMaxJsonDepth) return false;
  switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
      std::string_view text;
      if (value.get(text) != simdjson::SUCCESS) return false;
      visit(key, std::string(text));
      return true;
    }
    case simdjson::dom::element_type::OBJECT: {
      simdjson::dom::object object;
      if (value.get(object) != simdjson::SUCCESS) return false;
      for (const simdjson::dom::key_value_pair member : object)
        if (!WalkPlanJson(member.value, std::string(member.key), depth + 1, visit)) return false;
      return true;
    }
    case simdjson::dom::element_type::ARRAY: {
      simdjson::dom::array array;
      if (value.get(array) != simdjson::SUCCESS) return false;
      for (const simdjson::dom::element item : array)
        if (!WalkPlanJson(item, key, depth + 1, visit)) return false;
      return true;
    }
    default:  // numbers, true, false, null
      return true;
  }
}

// ---- an expression as the server writes it in a plan

struct PlanToken {
  enum Kind { kWord, kQuoted, kString, kOther } kind;
  std::string text;
};

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The tokens of an expression the server wrote: names bare (lower case) or
// in double quotes, constants in single quotes (standard strings; E'' with
// escapes), keywords of its syntax in upper case.
bool TokenizePlanText(const std::string& s, std::vector<PlanToken>* tokens) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '\'' || ((c == 'E' || c == 'e') && i + 1 < s.size() && s[i + 1] == '\'' &&
                             !(i > 0 && IsWordChar(static_cast<unsigned char>(s[i - 1]))))) {
      const bool escapes = c != '\'';
      size_t j = escapes ? i + 2 : i + 1;
      for (;;) {
        if (j >= s.size()) return false;
        if (escapes && s[j] == '\\') {
          j += 2;
          continue;
        }
        if (s[j] == '\'') {
          if (j + 1 < s.size() && s[j + 1] == '\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      tokens->push_back({PlanToken::kString, {}});
      i = j + 1;
    } else if (c == '"') {
      std::string name;
      size_t j = i + 1;
      for (;;) {
        if (j >= s.size()) return false;
        if (s[j] == '"') {
          if (j + 1 < s.size() && s[j + 1] == '"') {
            name += '"';
            j += 2;
            continue;
          }
          break;
        }
        name += s[j++];
      }
      tokens->push_back({PlanToken::kQuoted, name});
      i = j + 1;
    } else if (IsWordStart(c)) {
      size_t j = i;
      while (j < s.size() && IsWordChar(static_cast<unsigned char>(s[j]))) ++j;
      tokens->push_back({PlanToken::kWord, s.substr(i, j - i)});
      i = j;
    } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      tokens->push_back({PlanToken::kOther, "::"});
      i += 2;
    } else {
      tokens->push_back({PlanToken::kOther, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return true;
}

bool IsName(const PlanToken& t) { return t.kind == PlanToken::kWord || t.kind == PlanToken::kQuoted; }
bool Is(const std::vector<PlanToken>& t, size_t at, const char* text) {
  return at < t.size() && t[at].kind == PlanToken::kOther && t[at].text == text;
}
// A keyword of the server's syntax: a bare word with a capital letter
// (bare names are in lower case; others are quoted).
bool IsKeyword(const PlanToken& t) {
  if (t.kind != PlanToken::kWord) return false;
  for (char c : t.text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// Whether the "(" at `open` is followed, after its closing one, by AS
// [NOT] [MATERIALIZED] "(": the column list of a WITH query's name.
bool IsQueryColumnList(const std::vector<PlanToken>& t, size_t open) {
  int depth = 0;
  size_t at = open;
  for (; at < t.size(); ++at) {
    if (Is(t, at, "(")) ++depth;
    if (Is(t, at, ")") && --depth == 0) break;
  }
  auto word = [&](size_t i, const char* w) { return i < t.size() && t[i].kind == PlanToken::kWord && t[i].text == w; };
  if (!word(++at, "AS")) return false;
  ++at;
  if (word(at, "NOT")) ++at;
  if (word(at, "MATERIALIZED")) ++at;
  return Is(t, at, "(");
}

// The calls of one expression, or with `statement` of a whole query as the
// server writes it out, where a name and "(" after ")", after another name
// or after AS is an alias with its column names ("FROM f(1) g(n)",
// "pts p(a, b)"), and a WITH query's name may have its column names.
void CallsOf(const std::vector<PlanToken>& t, std::vector<std::string>* calls, bool statement = false) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (Is(t, i, "::")) {
      // A type, with its modifiers: "::character varying(10)[]".
      size_t j = i + 1;
      while (j < t.size() && (IsName(t[j]) || Is(t, j, "."))) ++j;
      if (Is(t, j, "(")) {
        int depth = 0;
        for (; j < t.size(); ++j) {
          if (Is(t, j, "(")) ++depth;
          if (Is(t, j, ")") && --depth == 0) break;
        }
        ++j;
        while (j < t.size() && t[j].kind == PlanToken::kWord && !IsKeyword(t[j])) ++j;
      }
      i = j - 1;
      continue;
    }
    if (!IsName(t[i]) || !Is(t, i + 1, "(")) continue;
    if (statement && !IsKeyword(t[i]) && i > 0 &&
        (Is(t, i - 1, ")") || (IsName(t[i - 1]) && !IsKeyword(t[i - 1])) ||
         (t[i - 1].kind == PlanToken::kWord && t[i - 1].text == "AS")))
      continue;
    if (statement && !IsKeyword(t[i]) && IsQueryColumnList(t, i + 1)) continue;
    if (IsKeyword(t[i])) {
      // An operator of a schema: OPERATOR(schema.op).
      if (t[i].text == "OPERATOR" && i + 3 < t.size() && IsName(t[i + 2]) && Is(t, i + 3, ".") &&
          t[i + 2].text != "pg_catalog") {
        std::string op;
        for (size_t j = i + 4; j < t.size() && !Is(t, j, ")"); ++j) op += t[j].text;
        calls->push_back("OPERATOR(" + t[i + 2].text + "." + op + ")");
      }
      continue;
    }
    std::string name = t[i].text;
    if (i > 1 && Is(t, i - 1, ".") && IsName(t[i - 2])) name = t[i - 2].text + "." + name;
    if (t[i].kind == PlanToken::kQuoted && name.empty()) name = "\"\"";
    calls->push_back(name);
  }
}

// The members of a plan that hold names as they are, not expressions.
bool IsNameMember(const std::string& key) {
  for (const char* name : {"Node Type", "Parent Relationship", "Relation Name", "Schema", "Alias", "Index Name",
                           "CTE Name", "Subplan Name", "Strategy", "Join Type", "Partial Mode", "Scan Direction",
                           "Operation", "Command", "Tuplestore Name", "Sort Method", "Sort Space Type", "Setop"})
    if (key == name) return true;
  return false;
}

void Refused(OrvDbErrorInfo* error, const std::u16string& message) {
  const std::u16string text = OrvDbReportRefusal(message);
  if (!error) return;
  error->Clear();
  error->kind = 4;
  error->code = -1;
  error->description = text;
  error->message = text;
  error->refused = true;
}

void ServerFailed(OrvAdoConnection& connection, const std::string& sql, OrvDbErrorInfo* error) {
  OrvAdoRecordset failed;
  failed.last = connection.last;
  failed.query = sql;
  OrvDbErrorFromAdoRecordset(failed, error);
}

}  // namespace

bool OrvPgPlanCalls(const std::string& planJson, std::vector<std::string>* calls) {
  bool readable = true;
  const std::function<void(const std::string&, const std::string&)> visit = [&](const std::string& key,
                                                                                const std::string& value) {
    if (key == "Node Type" && value == "ModifyTable") calls->push_back("ModifyTable");
    if (key == "Function Name") calls->push_back(value);
    if (IsNameMember(key)) return;
    std::vector<PlanToken> tokens;
    if (!TokenizePlanText(value, &tokens)) {
      readable = false;
      return;
    }
    CallsOf(tokens, calls);
  };
  simdjson::dom::parser parser;
  simdjson::dom::element document;
  if (parser.parse(planJson).get(document) != simdjson::SUCCESS) return false;
  if (!WalkPlanJson(document, {}, 0, visit)) return false;
  return readable;
}

bool OrvPgQueryCalls(const std::string& query, std::vector<std::string>* calls) {
  std::vector<PlanToken> tokens;
  if (!TokenizePlanText(query, &tokens)) return false;
  CallsOf(tokens, calls, true);
  return true;
}

std::string OrvPgFirstUnlistedCall(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    std::string name = call;
    if (name.rfind("pg_catalog.", 0) == 0) name.erase(0, 11);
    // A listed function: a name in lower case (one with a capital letter
    // was quoted: another function), of no other schema.
    bool lower = true;
    for (char c : name) lower &= !(c >= 'A' && c <= 'Z');
    if (!lower || name.find_first_of(".()") != std::string::npos || !plat::IsPlainSqlFunctionName(name)) return call;
  }
  return {};
}

int OrvDbPgRoleIsSuperuser(OrvAdoConnection& connection, std::u16string* role) {
  plat::OdbcRows rows;
  // (A role that may become a superuser by SET ROLE counts as one.)
  if (!connection.db.Query("SELECT rolsuper OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles s WHERE s.rolsuper AND "
                           "pg_catalog.pg_has_role(current_user, s.oid, 'MEMBER')), current_user "
                           "FROM pg_catalog.pg_roles WHERE rolname = current_user",
                           &rows, &connection.last) ||
      rows.rows.size() != 1 || rows.rows[0].size() != 2 || !rows.rows[0][0])
    return -1;
  if (role && rows.rows[0][1]) *role = plat::FromUtf8(*rows.rows[0][1]);
  const std::string& super = *rows.rows[0][0];
  return super == "1" || super == "t" || super == "true" ? 1 : 0;
}

int OrvDbOpenCheckedPgQuery(OrvAdoConnection& connection, const std::string& connectText, const std::string& sql,
                            long long rowBytes, long long totalBytes, const std::u16string& linkName,
                            OrvDbErrorInfo* error) {
  const std::u16string link = u"「" + linkName + u"」のデータベースリンクのSQL";
  if (sql.find('\0') != std::string::npos) {
    Refused(error, link + u"は1つのSELECT文ではないため実行しませんでした。");
    return 0;
  }
  plat::OdbcRows rows;
  if (!connection.db.Query(kHoldQuery, {sql}, &rows, &connection.last)) {
    ServerFailed(connection, kHoldQuery, error);
    return -1;
  }
  if (!connection.db.Execute(kExplainQuery, {}, &connection.last)) {
    // The server did not read one query from the text (or could not plan
    // it): nothing of it ran.
    const std::u16string why = plat::FromUtf8(connection.last.message);
    Refused(error, link + u"はデータベースで1つの問い合わせとして解釈できないため実行しませんでした。\r\n" + why);
    return 0;
  }
  if (!connection.db.Query(kReadPlan, &rows, &connection.last) || rows.rows.size() != 1 || !rows.rows[0][0]) {
    ServerFailed(connection, kReadPlan, error);
    return -1;
  }
  std::vector<std::string> calls;
  if (!OrvPgPlanCalls(*rows.rows[0][0], &calls)) {
    Refused(error, link + u"はデータベースの実行計画を確認できないため実行しませんでした。");
    return 0;
  }
  const std::string unlisted = OrvPgFirstUnlistedCall(calls);
  if (unlisted == "ModifyTable") {
    Refused(error, link + u"は1つのSELECT文ではないため実行しませんでした。");
    return 0;
  }
  if (!unlisted.empty()) {
    Refused(error, link + u"は使用できない関数(" + plat::FromUtf8(unlisted) + u")を呼び出すため実行しませんでした。");
    return 0;
  }
  // The whole query as the server writes it out, on a connection of its
  // own that may make (and roll back) a temporary view.
  {
    OrvAdoConnection writer;
    OrvDbSetAdoConnectionTimeout(writer, 0);
    plat::OdbcError failure;
    bool read = writer.db.Connect(connectText, &failure) && writer.db.BeginTrans(&failure) &&
                writer.db.Query(kHoldQuery, {sql}, &rows, &failure);
    bool parsed = read && writer.db.Execute(kDeparseQuery, {}, &failure);
    read = parsed && writer.db.Query(kReadDeparse, &rows, &failure) && rows.rows.size() == 1 && rows.rows[0][0];
    const std::string deparsed = read ? *rows.rows[0][0] : std::string();
    if (writer.db.IsOpen()) writer.db.Rollback();
    if (!read) {
      connection.last = failure;
      if (!parsed && !failure.message.empty() && failure.state != "08001") {
        Refused(error, link + u"はデータベースで1つの問い合わせとして解釈できないため実行しませんでした。\r\n" +
                           plat::FromUtf8(failure.message));
        return 0;
      }
      ServerFailed(connection, kDeparseQuery, error);
      return -1;
    }
    std::vector<std::string> written;
    if (!OrvPgQueryCalls(deparsed, &written)) {
      Refused(error, link + u"はデータベースの解釈を確認できないため実行しませんでした。");
      return 0;
    }
    const std::string off = OrvPgFirstUnlistedCall(written);
    if (!off.empty()) {
      Refused(error, link + u"は使用できない関数(" + plat::FromUtf8(off) + u")を呼び出すため実行しませんでした。");
      return 0;
    }
    calls.insert(calls.end(), written.begin(), written.end());
  }
  std::string names;
  for (const std::string& call : calls) {
    const std::string name = call.rfind("pg_catalog.", 0) == 0 ? call.substr(11) : call;
    if (names.find("," + name + ",") != std::string::npos) continue;
    names += (names.empty() ? "," : "") + name + ",";
  }
  if (!names.empty()) {
    if (!connection.db.Query(kShadowedName, {names.substr(1, names.size() - 2)}, &rows, &connection.last)) {
      ServerFailed(connection, kShadowedName, error);
      return -1;
    }
    if (!rows.rows.empty() && rows.rows[0][0]) {
      Refused(error, link + u"は使用できない関数(" + plat::FromUtf8(*rows.rows[0][0]) + u")を呼び出すため実行しませんでした。");
      return 0;
    }
  }
  if (!connection.db.Query(kHoldRun, {CappedQuery(sql, rowBytes, totalBytes)}, &rows, &connection.last) ||
      !connection.db.Execute(kOpenQuery, {}, &connection.last)) {
    ServerFailed(connection, kOpenQuery, error);
    return -1;
  }
  return 1;
}

std::unique_ptr<OrvAdoRecordset> OrvDbFetchPgQueryRows(OrvAdoConnection& connection, long long rows,
                                                       OrvDbErrorInfo* error) {
  auto recordset = OrvDbOpenAdoQuery(connection, "FETCH FORWARD " + std::to_string(rows) + " FROM velunor_link", error);
  if (recordset) recordset->rereadable = false;
  return recordset;
}
