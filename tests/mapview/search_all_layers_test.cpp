// The search over all layers: each match mode finds the records that SQLite
// finds with LIKE (contains, starts with; ASCII case ignored) and = (case
// kept) over the same cell texts; the result limit acts between kinds and
// layers only; the kinds boxes, the skipped field types, the stop request
// and where the view goes to show what was found.
#include "mapview/search_all_layers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace {

using Key = std::tuple<uint32_t, int, uint32_t, std::u16string>;  // layer, kind, record, field

// Encodes UTF-16 as UTF-8 for SQLite and for the failure messages. A surrogate pair is joined to
// one code point first: D842 DFB7 gives 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7, written as F0 A0
// AE B7. A lone low surrogate, such as the key \xDFB7 further down, takes the three byte branch.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The way back, for decimal numbers and SQLite's column texts. The lead byte tells how many bytes
// follow, and 0x3F >> more keeps its payload bits: E6 9D AD has two to follow, keeps the 6 and
// becomes 0x676D. The input must be non-null and end with a null after a complete sequence,
// because continuation bytes are taken unchecked.
std::u16string FromUtf8(const char* s) {
  std::u16string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
    char32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3F >> more;
    while (more-- > 0) c = (c << 6) | (*p++ & 0x3F);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The names hold abc at the start, in the middle, at the end and alone, in several cases, beside
// an empty cell and full-width letters that the ASCII key bc must not find.
const char16_t* const kNames[] = {u"XABCY", u"Abcd", u"xabc", u"abc", u"ABC", u"測量点abc", u"測量点",
                                  u"杭12", u"a", u"", u"bc", u"道路台帳", u"abcabc", u"ｂｃ"};
const char16_t* const kRoads[] = {u"国道abc", u"県道", u"ABC線", u"abc", u"市道12"};

// Three layers carry the same names and roads in rotated order, and an SQLite table holds the same
// cell texts as an independent reference. The tests search project and compare the hits with
// queries on db.
class SearchAll : public ::testing::Test {
 protected:
  SearchAll() {
    project = new OrvMgr(1);
    for (int l = 0; l < 3; ++l) {
      auto* layer = new OrvLayer;
      layer->SetTitle(l == 0 ? u"測量" : l == 1 ? u"道路" : u"台帳");
      auto* points = new OrvDb;
      points->AddFieldNamed(kOrvFieldString, u"名称", 0, 0);
      points->AddFieldNamed(kOrvFieldInteger, u"コード", 0, 0);
      points->AddFieldNamed(kOrvFieldBool, u"済", 0, 0);
      points->AddFieldNamed(kOrvFieldColor, u"色", 0, 0);
      layer->SetKindDb(kOrvKindPoint, points, 1);
      auto* arcs = new OrvDb;
      arcs->AddFieldNamed(kOrvFieldString, u"路線", 0, 0);
      layer->SetKindDb(kOrvKindArc, arcs, 1);
      const int n = static_cast<int>(std::size(kNames));
      for (int i = 0; i < n; ++i) {
        const _FPOINT p(i * 10.0 + l, 5.0);
        const int record = layer->AddPoint(1, &p, -999);
        // Each layer starts three names further on, so equal texts sit at different points: abc is
        // the fourth point of the first layer and the first point of the second.
        const std::u16string name = kNames[(i + l * 3) % n];
        points->SetCellParsed(0, record, name.c_str(), 0);
        const std::u16string code = FromUtf8(std::to_string(12 * (i + 1) + l).c_str());
        points->SetCellParsed(1, record, code.c_str(), 0);
        points->SetCellParsed(2, record, i % 2 ? u"1" : u"0", 0);
      }
      for (int i = 0; i < static_cast<int>(std::size(kRoads)); ++i) {
        const _FPOINT v[2] = {{i * 10.0, 0}, {i * 10.0 + 5, 8}};
        const int record = layer->AddArc(v, 2, -999, 0);
        arcs->SetCellParsed(0, record, kRoads[(i + l) % std::size(kRoads)], 0);
      }
      project->AddLayer(layer);
      layers.push_back(layer);
    }
    project->RebuildLayerList();
    // The middle layer is made current, so that a search starting with the current layer differs
    // from one in plain list order.
    project->SetCurrentLayer(static_cast<uint32_t>(layers[1]->GetObjectId()), 0);
    FillSqlite();
  }
  ~SearchAll() override {
    // The layers are not deleted here, as AddLayer handed them to the project.
    sqlite3_close(db);
    delete project;
  }

  // The searched cells as the layers give their text, one row per cell.
  void FillSqlite() {
    // ASSERT returns from the function it stands in, which a constructor does not allow; a failure
    // ends FillSqlite but not the constructor that called it.
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE cells(layer INT, kind INT, record INT, field TEXT, value TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cells VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    for (OrvLayer* layer : layers)
      for (int kind : {kOrvKindArc, kOrvKindPoint}) {
        OrvDb* table = layer->GetKindDb(kind);
        for (int field = 0; field < table->GetFieldCount(); ++field) {
          const int type = table->GetCellType(field, 1, 10);
          // The BOOL and colour cells stay out, as the search must skip them. If it read them,
          // extra hits would show, for instance for the key 1 in the BOOL cells.
          if (type != kOrvFieldString && type != kOrvFieldInteger) continue;
          for (int record = 1; record <= table->GetCount(0); ++record) {
            const std::string value = Utf8(table->CellText(field, record));
            // No key queried is empty, so leaving out the empty cells changes no result.
            if (value.empty()) continue;
            sqlite3_bind_int64(insert, 1, layer->GetObjectId());
            sqlite3_bind_int(insert, 2, kind);
            sqlite3_bind_int(insert, 3, record);
            // The temporary string dies at the end of this statement, before the step, so
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            sqlite3_bind_text(insert, 4, Utf8(table->GetFieldName(field)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, value.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            // A stepped statement must be reset before its parameters can be bound again.
            sqlite3_reset(insert);
          }
        }
      }
    sqlite3_finalize(insert);
  }

  std::multiset<Key> Sqlite(const std::u16string& key, int mode) {
    // Indexed by mode. LIKE ignores the case of ASCII letters by default, while = compares
    // exactly. A % or _ in the key would act as a wildcard, so keys for this reference must
    // contain neither.
    static const char* const kQueries[] = {
        "SELECT layer, kind, record, field FROM cells WHERE value LIKE '%' || ?1 || '%'",
        "SELECT layer, kind, record, field FROM cells WHERE value LIKE ?1 || '%'",
        "SELECT layer, kind, record, field FROM cells WHERE value = ?1"};
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, kQueries[mode], -1, &query, nullptr);
    sqlite3_bind_text(query, 1, Utf8(key).c_str(), -1, SQLITE_TRANSIENT);
    // A multiset, so that a cell reported twice does not equal one reported once. A record that
    // matches in two fields gives two keys.
    std::multiset<Key> found;
    while (sqlite3_step(query) == SQLITE_ROW)
      found.insert({static_cast<uint32_t>(sqlite3_column_int64(query, 0)), sqlite3_column_int(query, 1),
                    static_cast<uint32_t>(sqlite3_column_int(query, 2)),
                    FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 3)))});
    sqlite3_finalize(query);
    return found;
  }

  static std::multiset<Key> Found(const SearchAllLayers& search) {
    std::multiset<Key> found;
    for (const SearchAllHit& hit : search.Results())
      found.insert({hit.item.layer, hit.item.kind, hit.item.number, hit.fieldName});
    return found;
  }

  OrvMgr* project = nullptr;
  std::vector<OrvLayer*> layers;
  sqlite3* db = nullptr;
};

TEST_F(SearchAll, EachModeFindsWhatSqliteFinds) {
  // LIKE folds ASCII letters only, while the search also folds others such as Greek, so the keys
  // keep to ASCII and kanji, where both must agree. The key xyz finds nothing.
  const char16_t* const keys[] = {u"abc", u"ABC", u"Abcd", u"測量点", u"12", u"bc", u"a", u"道", u"xyz", u"1"};
  // The table holds what the layers hold: the key abc is in all three modes.
  ASSERT_GT(Sqlite(u"abc", 0).size(), Sqlite(u"abc", 1).size());
  // In each layer 10 cells contain abc, 6 start with it and 2 equal it, so the three layers give
  // 30, 18 and 6. Without these checks two empty results would pass as agreement.
  ASSERT_GT(Sqlite(u"abc", 1).size(), Sqlite(u"abc", 2).size());
  ASSERT_FALSE(Sqlite(u"abc", 2).empty());
  for (int mode = 0; mode < 3; ++mode)
    for (const char16_t* key : keys) {
      SearchAllLayers search;
      search.key = key;
      search.mode = mode;
      // Far above the 96 cells of the reference, so the limit does not cut the result.
      search.limit = 100000;
      search.SearchAll(project);
      EXPECT_EQ(Found(search), Sqlite(key, mode)) << "mode " << mode << " key " << Utf8(key);
    }
}

TEST_F(SearchAll, TheCurrentLayerComesFirstThenTheOthersInOrderArcsBeforePoints) {
  SearchAllLayers search;
  search.key = u"abc";
  search.limit = 100000;
  search.SearchAll(project);
  std::vector<std::pair<uint32_t, int>> order;
  // A run of hits of one layer and kind shrinks to one entry; coming back to a pair later would
  // add another entry and fail the comparison.
  for (const SearchAllHit& hit : search.Results())
    if (order.empty() || order.back() != std::make_pair(hit.item.layer, static_cast<int>(hit.item.kind)))
      order.push_back({hit.item.layer, hit.item.kind});
  const auto id = [&](int l) { return static_cast<uint32_t>(layers[l]->GetObjectId()); };
  const std::vector<std::pair<uint32_t, int>> expected = {{id(1), 1}, {id(1), 4}, {id(0), 1},
                                                          {id(0), 4}, {id(2), 1}, {id(2), 4}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(search.Results().front().layerTitle, u"道路");
}

TEST_F(SearchAll, TheMatchModesCaseRules) {
  const struct {
    const char16_t* text;
    int mode;
    bool match;
  } cases[] = {
      {u"XABCY", 0, true}, {u"xabc", 0, true},  {u"ab", 0, false},   {u"Abcd", 1, true},
      {u"xabc", 1, false}, {u"ABC", 1, true},   {u"abc", 2, true},   {u"ABC", 2, false},
      {u"abcd", 2, false}, {u"", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchAllMatches(c.text, u"abc", c.mode), c.match) << Utf8(c.text);
}

// The search's own comparison gives what the text matcher gives, for keys
// with and without case partners: Latin, Latin-1, Greek, Cyrillic and
// full-width letters, digits, kana and kanji, surrogate pairs.
TEST(SearchAllMatch, AgreesWithTheTextMatcherInEveryMode) {
  const std::u16string texts[] = {
      u"Kijun-03-1234321", u"kijun-03", u"KIJUN", u"ÉCOLE école", u"ΑΒΓ αβγ", u"ДОМ дом", u"ＡＢＣ ａｂｃ",
      u"測量点abc", u"ﾃｽﾄ テスト", u"𠮷野家 𠮷", u"x", u"", u"abcabcABC", u"4321", u"A-43-21",
  };
  // \xDFB7 is the second half of 𠮷 on its own. The test sets no answer for it, only that both
  // matchers give the same one.
  const std::u16string keys[] = {u"4321", u"kijun-0", u"KIJUN", u"école", u"ÉCOLE", u"αβγ", u"ДОМ",  u"ａｂｃ",
                                 u"ＡＢ",  u"abc",     u"測量",  u"テスト", u"𠮷",     u"\xDFB7", u"-", u"x"};
  for (int mode = 0; mode < 3; ++mode)
    for (const std::u16string& key : keys)
      for (const std::u16string& text : texts)
        EXPECT_EQ(SearchAllMatches(text, key, mode), QyMatchText(nullptr, key.c_str(), text.c_str(), mode) != 0)
            << "mode " << mode << " key " << Utf8(key) << " text " << Utf8(text);
  // Agreement alone would also hold if both matchers were wrong alike, so these lines fix the
  // result itself: case is folded beyond ASCII.
  EXPECT_TRUE(SearchAllMatches(u"ΑΒΓ", u"αβ", kSearchAllStartsWith));
  EXPECT_TRUE(SearchAllMatches(u"ＡＢＣ", u"ｂｃ", kSearchAllContains));
  EXPECT_FALSE(SearchAllMatches(u"ＡＢＣ", u"ｂｃ", kSearchAllExact));
}

// A cell is compared over the 999 characters the search reads of it.
TEST(SearchAllMatch, ALongCellIsComparedOverItsFirst999Characters) {
  auto* project = new OrvMgr(1);
  auto* layer = new OrvLayer;
  auto* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldString, u"memo", 0, 0);
  layer->SetKindDb(kOrvKindPoint, table, 1);
  const _FPOINT at(1, 1);
  const int record = layer->AddPoint(1, &at, -999);
  // These are 1000 characters, with b as the 999th and c as the 1000th. So ab is found at the very
  // end of what is read, and bc is not, as its c is cut off.
  const std::u16string text = std::u16string(998, u'a') + u"bc";
  table->SetCellParsed(0, record, text.c_str(), 0);
  project->AddLayer(layer);
  project->RebuildLayerList();
  for (const auto& [key, mode, found] : {std::tuple{u"ab", 0, true}, std::tuple{u"bc", 0, false},
                                         std::tuple{u"AAB", 0, true}, std::tuple{u"a", 1, true}}) {
    SearchAllLayers search;
    search.key = key;
    search.mode = mode;
    search.SearchAll(project);
    ASSERT_EQ(search.Results().size(), found ? 1u : 0u) << Utf8(key);
    if (found) EXPECT_EQ(search.Results()[0].value, text.substr(0, 999));
  }
  delete project;
}

TEST_F(SearchAll, OnlyTextNumberAngleAndDateFieldsAreSearched) {
  for (int type = 0; type <= kOrvFieldEnum; ++type) {
    const bool searched = type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 6 ||
                          type == 16 || type == 23;
    EXPECT_EQ(SearchAllSearchesFieldType(type), searched) << type;
  }
  // The BOOL cells hold 1 on every other point; the key 1 finds codes only.
  SearchAllLayers search;
  search.key = u"1";
  // Exact mode matters here, as in contains mode the key 1 would find codes such as 12. The codes
  // begin at 12 and no name is 1, so neither can give a hit.
  search.mode = kSearchAllExact;
  search.SearchAll(project);
  EXPECT_TRUE(search.Results().empty());
}

TEST_F(SearchAll, TheLimitStopsBetweenKindsAndLayersOnly) {
  // The current layer's points named with an a: more than the limit after one kind.
  SearchAllLayers search;
  search.key = u"a";
  search.kinds[0] = 0;
  search.limit = 3;
  search.SearchAll(project);
  // This holds the hits of all three layers; the loop below picks out those of the current one.
  const auto inCurrent = Sqlite(u"a", 0);
  size_t currentPoints = 0;
  for (const Key& k : inCurrent)
    if (std::get<0>(k) == static_cast<uint32_t>(layers[1]->GetObjectId()) && std::get<1>(k) == kOrvKindPoint)
      ++currentPoints;
  // Of the names, 8 contain an a in either case. The search passes the limit of 3 within this
  // kind, still delivers all 8 and stops before the next layer.
  ASSERT_GT(currentPoints, 3u);
  EXPECT_EQ(search.Results().size(), currentPoints);  // all of that kind, nothing of later layers
  for (const SearchAllHit& hit : search.Results())
    EXPECT_EQ(hit.item.layer, static_cast<uint32_t>(layers[1]->GetObjectId()));

  // Exactly the limit after the arcs still lets the points be searched.
  SearchAllLayers exact;
  exact.key = u"abc";
  exact.mode = kSearchAllExact;
  size_t arcs = 0;
  for (const Key& k : Sqlite(u"abc", 2))
    if (std::get<0>(k) == static_cast<uint32_t>(layers[1]->GetObjectId()) && std::get<1>(k) == kOrvKindArc) ++arcs;
  ASSERT_EQ(arcs, 1u);
  // The one arc reaches the limit but does not exceed it, so the search goes on to the points,
  // where the point named abc becomes the second hit.
  exact.limit = 1;
  exact.SearchAll(project);
  ASSERT_GE(exact.Results().size(), 2u);
  EXPECT_EQ(exact.Results()[0].item.kind, kOrvKindArc);
  EXPECT_EQ(exact.Results()[1].item.kind, kOrvKindPoint);
}

TEST_F(SearchAll, WithOnlyThePointsBoxNoArcIsFound) {
  SearchAllLayers search;
  search.key = u"abc";
  search.kinds[0] = search.kinds[1] = 0;
  search.limit = 100000;
  search.SearchAll(project);
  ASSERT_FALSE(search.Results().empty());
  for (const SearchAllHit& hit : search.Results()) EXPECT_EQ(hit.item.kind, kOrvKindPoint);
}

TEST_F(SearchAll, AStopEndsTheSearchAtTheNextCheckAndKeepsTheRows) {
  SearchAllLayers search;
  search.key = u"abc";
  search.limit = 100000;
  int hits = 0;
  search.onHit = [&](const SearchAllHit&) { ++hits; };
  // Returning true asks for the stop. The counter ends the search only because onHit runs before
  // the next pump.
  search.pump = [&] { return hits >= 1; };  // the stop button pressed after the first row
  search.SearchAll(project);
  EXPECT_TRUE(search.Stopped());
  // The rows found before the stop are kept, and onHit was called once for each.
  EXPECT_EQ(static_cast<int>(search.Results().size()), hits);
  EXPECT_LT(search.Results().size(), Sqlite(u"abc", 0).size());

  SearchAllLayers empty;
  empty.SearchAll(project);
  EXPECT_TRUE(empty.Results().empty());
}

TEST(SearchAllTarget, TheViewMovesOnlyForObjectsOutsideIt) {
  const QyDRect visible(0, 0, 100, 50);
  const struct {
    const char* name;
    QyDRect found;
    bool moves;
    // In the second case the centre of found, (200, 100), becomes the centre of an area of the
    // view's size, 100 x 50: 150 to 250 and 75 to 125. In the third, 300 is wider than the view,
    // and the target is found itself: its height stays 40 and is not extended to the view's 50.
    QyDRect target;
  } cases[] = {
      {"inside: only a redraw", {10, 10, 20, 20}, false, {0, 0, 100, 50}},
      {"outside but fits: a pan at the scale", {190, 90, 210, 110}, true, {150, 75, 250, 125}},
      {"larger than the view: the union", {0, 0, 300, 40}, true, {0, 0, 300, 40}},
  };
  for (const auto& c : cases) {
    // Preset to the wrong answer, so the call must write the flag in each case, even when nothing
    // moves.
    bool moves = !c.moves;
    const QyDRect t = SearchAllTargetArea(c.found, visible, &moves);
    EXPECT_EQ(moves, c.moves) << c.name;
    EXPECT_DOUBLE_EQ(t.x1, c.target.x1) << c.name;
    EXPECT_DOUBLE_EQ(t.y1, c.target.y1) << c.name;
    EXPECT_DOUBLE_EQ(t.x2, c.target.x2) << c.name;
    EXPECT_DOUBLE_EQ(t.y2, c.target.y2) << c.name;
  }
}

}  // namespace
