// The table's search options in their XML and block forms, the named record
// lists and the outside-database error record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "attrdb/db_search_core.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_record_lists.h"
#include "net/qy_xml_parser.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"

namespace {

std::string BlockText(const DbSearchCoreOptions& options) {
  CMemFile file;
  options.WriteBlock(&file);
  const uint64_t length = file.GetLength();
  std::string bytes(length, '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(length));
  return bytes;
}

int ReadText(DbSearchCoreOptions& options, const std::u16string& xml) {
  QyXmlParser parser;
  if (!parser.ParseText(xml.c_str())) return -1;
  return options.ReadXml(parser.GetRoot());
}

}  // namespace

TEST(DbSearchCore, AResetObjectWritesItsDefaults) {
  DbSearchCoreOptions options;
  EXPECT_EQ(BlockText(options),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<DbSearchCore>\r\n"
            " <Title/>\r\n"
            " <Options Mode=\"-1\" ClearMark=\"0\" MarkedOnly=\"0\" SelectDisp=\"0\" LinkKeySearch=\"0\"/>\r\n"
            " <SKEY ID=\"1\" KeyCheck=\"1\" Field=\"-1\" FieldName=\"\" RefKey=\"-1\" RefKeyName=\"\" RefFlag=\"0\" "
            "Key=\"\" Mode=\"0\" AndOr=\"0\" DbID=\"0\"/>\r\n"
            "</DbSearchCore>\r\n");
}

TEST(DbSearchCore, ReadsConditionsByIdAndAppendsTheOthers) {
  DbSearchCoreOptions options;
  ASSERT_EQ(ReadText(options,
                     u"<DbSearchCore><Title>a&amp;b</Title>"
                     u"<Options Mode=\"2\" ClearMark=\"1\" keycheck=\"5\"/>"
                     u"<SKEY ID=\"3\" KeyCheck=\"1\" Key=\"x&lt;y\" FieldName=\"名称\"/>"
                     u"<SKEY ID=\"15\" Mode=\"4\"/>"
                     u"<SKEY keycheck=\"7\" AndOr=\"1\"/>"
                     u"</DbSearchCore>"),
            1);
  EXPECT_EQ(options.title, u"a&b");
  EXPECT_EQ(options.mode, 2);
  EXPECT_EQ(options.clearMark, 1);
  ASSERT_EQ(options.conditions.size(), 12u);
  EXPECT_EQ(options.conditions[2].Key, u"x<y");
  EXPECT_EQ(options.conditions[2].FieldName, u"名称");
  EXPECT_EQ(options.conditions[10].Mode, 4);
  EXPECT_EQ(options.conditions[11].KeyCheck, 0);  // attribute names compare exactly
  EXPECT_EQ(options.conditions[11].AndOr, 1);
  QyXmlParser parser;
  ASSERT_TRUE(parser.ParseText(u"<Other/>"));
  EXPECT_EQ(options.ReadXml(static_cast<const COXParserElement*>(parser.GetRoot()->GetObject(0))), 0);
}

TEST(DbSearchCore, BlockSectionsRoundTripAndResolveAgainstTheTable) {
  OrvDb db;
  db.AddFieldNamed(0, u"名称", 0, 16);
  db.AddFieldNamed(1, u"番号", 0, 16);
  DbSearchCoreOptions options;
  options.title = u"検索 \"一\"";
  options.conditions[4].RefKeyName = u"番号";
  options.conditions[4].Key = u"12";
  options.markedOnly = 1;
  const std::string text = BlockText(options);
  CMemFile file;
  file.Write(text.data(), static_cast<unsigned>(text.size()));
  file.SeekToBegin();
  DbSearchCoreOptions back;
  back.table = &db;
  EXPECT_EQ(back.ReadBlock(&file, text.size()), 1);
  EXPECT_EQ(back.title, u"検索 \"一\"");
  EXPECT_EQ(back.conditions[4].RefKey, 1);
  EXPECT_EQ(back.conditions[4].Field, -1);
  EXPECT_EQ(back.mode, 2);  // chosen: marked only
  // A section that is not well-formed leaves the reset values, mode 0.
  CMemFile bad;
  bad.Write("<DbSearchCore><Title>x", 22);
  bad.SeekToBegin();
  EXPECT_EQ(back.ReadBlock(&bad, 22), 0);
  EXPECT_EQ(back.title, u"");
  EXPECT_EQ(back.mode, 0);
  ASSERT_EQ(back.conditions.size(), 10u);
  EXPECT_EQ(back.conditions[0].KeyCheck, 1);
  // A length beyond the file's end reads what is there.
  bad.SeekToBegin();
  EXPECT_EQ(back.ReadBlock(&bad, 1u << 30), 0);
}

TEST(OrvDbRecordLists, DeletingRecordsRenumbersTheLists) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.AppendRecords(5, -99);
  OrvDbRecordList a, b;
  a.name = u"a";
  a.records = {1, 3, 5};
  b.name = u"b";
  b.records = {2, 4};
  db.recordLists.lists = {a, b};
  db.DeleteRecords(4, 1, 0);
  db.DeleteRecords(2, 1, 0);
  EXPECT_EQ(db.recordLists.lists[0].records, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(db.recordLists.lists[1].records.empty());
}

TEST(OrvDbRecordLists, ADamagedListCutsTheCollection) {
  OrvDbRecordLists lists;
  for (const char16_t* name : {u"一", u"二", u"三", u"四"}) {
    OrvDbRecordList list;
    list.name = name;
    list.records = {7, 9};
    lists.lists.push_back(list);
  }
  lists.lists[3].records.clear();
  CMemFile file;
  lists.WriteBlock(&file);
  OrvDbRecordLists back;
  file.SeekToBegin();
  ASSERT_EQ(back.ReadBlock(&file), 1);
  ASSERT_EQ(back.GetCount(), 4);
  EXPECT_EQ(back.lists[1].name, u"二");
  EXPECT_EQ(back.lists[2].records, (std::vector<int32_t>{7, 9}));
  EXPECT_TRUE(back.lists[3].records.empty());
  // Damage the third list's head length.
  const uint64_t length = file.GetLength();
  std::vector<uint8_t> bytes(length);
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(length));
  size_t third = 192;
  for (int i = 0; i < 2; ++i) third += 192 + 4 + 2 + 8;  // head, one-unit name, two numbers
  ASSERT_EQ(bytes[third], 192);
  bytes[third] = 0;
  CMemFile damaged(bytes.data(), bytes.size());
  int code = 0;
  EXPECT_EQ(back.ReadBlock(&damaged, &code), 0);
  EXPECT_EQ(code, 102);
  EXPECT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.lists[1].records, (std::vector<int32_t>{7, 9}));
  // A collection cut inside its head reports the same.
  CMemFile cut(bytes.data(), 100);
  code = 0;
  EXPECT_EQ(back.ReadBlock(&cut, &code), 0);
  EXPECT_EQ(code, 102);
}

TEST(OrvDbRecordLists, ATableWhoseListsAreCutReports102AndKeepsItsRecords) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.AppendRecords(3, -99);
  for (int r = 1; r <= 3; ++r) db.SetCellInt(0, r, r * 11);
  OrvDbRecordList first, second;
  first.name = u"一覧甲";
  first.records = {1, 3};
  second.name = u"一覧乙";
  second.records = {2};
  db.recordLists.lists = {first, second};
  CMemFile file;
  int code = 0;
  ASSERT_EQ(db.SaveBinary(&file, &code, nullptr), 1);
  const size_t length = static_cast<size_t>(file.GetLength());
  std::vector<uint8_t> bytes(length);
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(length));
  // The second list's head lies before its counted name.
  const std::u16string name = u"一覧乙";
  const uint8_t* units = reinterpret_cast<const uint8_t*>(name.data());
  auto found = std::search(bytes.begin(), bytes.end(), units, units + 2 * name.size());
  ASSERT_NE(found, bytes.end());
  const size_t head = static_cast<size_t>(found - bytes.begin()) - 4 - 192;
  ASSERT_EQ(bytes[head], 192);
  bytes[head] = 0;
  CMemFile damaged(bytes.data(), bytes.size());
  OrvDb back;
  code = 0;
  EXPECT_EQ(back.LoadBinary(&damaged, &code, nullptr), 0);
  EXPECT_EQ(code, 102);
  EXPECT_EQ(back.GetCount(0), 3);
  EXPECT_EQ(back.GetCellInt(0, 3, 1), 33);
  ASSERT_EQ(back.recordLists.GetCount(), 1);
  EXPECT_EQ(back.recordLists.lists[0].records, (std::vector<int32_t>{1, 3}));
}

TEST(OrvDbErrorInfo, FilledFromDaoAndComErrors) {
  OrvDbErrorInfo info;
  plat::DaoException dao;
  dao.errorCode = kOrvDaoErrorBadPassword;
  dao.description = u"パスワード";
  dao.message = std::u16string(5000, u'x');
  info.FromDaoException(dao);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.code, 3031);
  EXPECT_EQ(info.message.size(), 4095u);
  plat::ComError com;
  com.result = static_cast<int32_t>(0x80004005);
  com.description = u"ignored without error information";
  com.systemMessage = u"Unspecified error";
  info.Clear();
  info.FromComError(com);
  EXPECT_EQ(info.kind, 3);
  EXPECT_EQ(info.description, u"");
  EXPECT_EQ(info.message, u"Unspecified error");
}

// Tables read from their block form (as a layer's tables are when a layer
// file is loaded into an existing layer) keep unset search settings unset:
// written again they store Mode -1, not the mode chosen at the read.
TEST(DbSearchCore, AnUnsetModeReadFromABlockIsStoredUnsetAgain) {
  struct Case {
    int32_t clearMark, markedOnly, chosen;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}};
  for (const Case& c : cases) {
    OrvDb db;
    db.AddFieldNamed(1, u"番号", 0, 16);
    db.AppendRecords(2, -99);
    db.searchOptions.clearMark = c.clearMark;
    db.searchOptions.markedOnly = c.markedOnly;
    CMemFile first;
    ASSERT_EQ(db.SaveBinary(&first, nullptr, nullptr), 1);
    first.SeekToBegin();
    OrvDb loaded;
    int code = -1;
    ASSERT_EQ(loaded.LoadBinary(&first, &code, nullptr), 1);
    EXPECT_EQ(loaded.searchOptions.mode, c.chosen);
    EXPECT_NE(BlockText(loaded.searchOptions).find("Mode=\"-1\""), std::string::npos) << c.chosen;
    EXPECT_EQ(BlockText(loaded.searchOptions), BlockText(db.searchOptions));
    // A mode set after the read is stored as set.
    loaded.searchOptions.mode = c.chosen == 2 ? 0 : 2;
    EXPECT_EQ(BlockText(loaded.searchOptions).find("<Options Mode=\"-1\""), std::string::npos);
  }
  // A mode stored as chosen stays chosen.
  DbSearchCoreOptions set;
  set.mode = 0;
  const std::string text = BlockText(set);
  CMemFile file;
  file.Write(text.data(), static_cast<unsigned>(text.size()));
  file.SeekToBegin();
  DbSearchCoreOptions back;
  ASSERT_EQ(back.ReadBlock(&file, text.size()), 1);
  EXPECT_EQ(BlockText(back), text);
}
