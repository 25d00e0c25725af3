#include <gtest/gtest.h>

#include <cstring>

#include "core/orv_base.h"
#include "core/orv_block_io.h"
#include "core/orv_key_pair.h"
#include "core/orv_le.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_text_coder.h"
#include "net/qy_xml_object.h"

TEST(OrvKeyList, SettingAndRemoving) {
  OrvKeyList list;
  EXPECT_EQ(OrvSetKeyPairValue(u"a", nullptr, &list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(OrvSetKeyPairValue(u"", u"v", &list), 0);
  OrvSetKeyPairValue(u"a", u"1", &list);
  OrvSetKeyPairValue(u"B", u"2", &list);
  OrvSetKeyPairValue(u"a", u"3", &list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].value, u"3");
  EXPECT_EQ(OrvGetKeyPairValue(u"b", list, u"none"), u"none");  // keys compare exactly
  OrvSetKeyPairValue(u"a", nullptr, &list);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(OrvSetKeyPairValue(u"", nullptr, &list), 1);
  EXPECT_TRUE(list.empty());
  OrvSetKeyPairValue(u"x", u"1", &list);
  EXPECT_EQ(OrvSetKeyPairValue(nullptr, u"v", &list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(OrvGetKeyPairValue(nullptr, list, u"d"), u"");
  EXPECT_EQ(OrvGetKeyPairValue(u"x", list, nullptr), u"");
}

TEST(OrvKeyList, ReferencesExpand) {
  OrvKeyList list;
  OrvSetKeyPairValue(u"x", u"%%y%%!", &list);
  OrvSetKeyPairValue(u"y", u"ok", &list);
  OrvSetKeyPairValue(u"z", u"a%%y%%b%%y%%c %%open", &list);
  OrvSetKeyPairValue(u"self", u"<%%self%%>", &list);
  EXPECT_EQ(OrvGetKeyPairValue(u"x", list, nullptr), u"ok!");
  EXPECT_EQ(OrvGetKeyPairValue(u"z", list, nullptr), u"aokbokc %%open");
  const std::u16string self = OrvGetKeyPairValue(u"self", list, nullptr);
  EXPECT_NE(self.find(u"%%self%%"), std::u16string::npos);  // stopped by the nesting limit
  EXPECT_EQ(self, std::u16string(12, u'<') + u"%%self%%" + std::u16string(12, u'>'));
}

TEST(OrvParams, TypedValues) {
  OrvBase object;
  object.SetParamInt(u"n", -42);
  EXPECT_EQ(object.GetParam(u"n"), u"-42");
  EXPECT_EQ(object.GetParamInt(u"n", 5), -42);
  EXPECT_EQ(object.GetParamInt(u"missing", 5), 5);
  object.SetParam(u"big", u"12345678901234 rest");
  EXPECT_EQ(object.GetParamInt64(u"big", 0), 12345678901234);
  object.SetParam(u"word", u"abc");
  EXPECT_EQ(object.GetParamInt(u"word", 9), 0);

  object.SetParamColor(u"c", 0x00302010);
  EXPECT_EQ(object.GetParam(u"c"), u"RGB(16,32,48)");
  EXPECT_EQ(object.GetParamColor(u"c", 0), 0x00302010u);
  object.SetParam(u"c2", u"RGB(10, 20, 300)");
  EXPECT_EQ(object.GetParamColor(u"c2", 0), 10u | (20u << 8) | (44u << 16));
  object.SetParam(u"c3", u"RGB(1,2)");  // the appended space is the third token
  EXPECT_EQ(object.GetParamColor(u"c3", 7), 0x0201u);
  object.SetParam(u"c4", u"RGB(1)");
  EXPECT_EQ(object.GetParamColor(u"c4", 7), 7u);

  const double tricky = 0.1 + 0.2;
  object.SetParamDouble(u"d", tricky);
  EXPECT_EQ(object.GetParamDouble(u"d", 0), tricky);  // bit for bit
  EXPECT_EQ(object.GetParam(u"d").rfind(u"0.3", 0), 0u);
  object.SetParam(u"plain", u"2.75");
  EXPECT_EQ(object.GetParamDouble(u"plain", 0), 2.75);
  EXPECT_EQ(object.GetParamDouble(u"none", 1.5), 1.5);

  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kParameterValues);
  object.SetParam(u"secret", QyEncodeScrambledText(u"hidden", key.c_str()).c_str());
  EXPECT_EQ(object.GetKeyPairCyript(u"secret", u"d"), u"hidden");
  EXPECT_EQ(object.GetKeyPairCyript(u"absent", u"d"), u"d");

  object.SetMemo(u"A=1\r\nB=2\r\n");
  object.SetParamAndMemoLine(u"A=", u"9");
  EXPECT_EQ(object.GetParam(u"A"), u"9");
  EXPECT_EQ(object.GetMemo(), u"B=2\r\nA=9\r\n");
}

TEST(OrvParams, NamedTextsAndBlocks) {
  OrvBase object;
  object.SetNamedText(u"\tbad", u"x");
  EXPECT_EQ(object.GetNamedText(u"\tbad", nullptr), 0);
  object.SetNamedText(u"n", nullptr);
  EXPECT_EQ(object.GetNamedText(u"n", nullptr), 0);
  object.SetNamedText(u"n", u"v");
  std::u16string text;
  ASSERT_EQ(object.GetNamedText(u"n", &text), 1);
  EXPECT_EQ(text, u"v");
  object.SetNamedText(u"n", nullptr);
  EXPECT_EQ(object.GetNamedText(u"n", &text), 0);

  auto* blob = new QyMemFile();
  blob->Write("abc", 3);
  object.SetNamedBlob(u"b", blob);
  QyMemFile* got = object.GetNamedBlob(u"b");
  ASSERT_EQ(got, blob);
  EXPECT_EQ(got->GetPosition(), 0u);
  object.SetNamedBlob(u"", new QyMemFile());  // deleted at once
  object.SetIdBlob(7, new QyMemFile());
  EXPECT_NE(object.GetIdBlob(7), nullptr);
  object.SetIdBlob(7, nullptr);
  EXPECT_EQ(object.GetIdBlob(7), nullptr);

  object.SetScriptText(u"run();", 0);
  EXPECT_EQ(object.IsModified(), 1);
  object.ClearModified();
  object.SetScriptText(u"run();", 1);
  EXPECT_EQ(object.IsModified(), 0);
  object.SetScriptOption(3, 0);
  EXPECT_EQ(object.IsModified(), 0);
  object.SetScriptOption(3, 4);
  EXPECT_EQ(object.GetScriptOption(3), 4);
  EXPECT_EQ(object.IsModified(), 1);
}

TEST(OrvParams, SubBlocksRoundTrip) {
  OrvBase object;
  object.SetParam(u"@DrawOrder", u"1,2");
  object.SetParam(u"empty", u"");
  object.SetNamedText(u"title", u"名前");
  auto* blob = new QyMemFile();
  blob->Write("\x01\x02\x03", 3);
  object.SetNamedBlob(u"bytes", blob);
  auto* idBlob = new QyMemFile();
  idBlob->Write("zz", 2);
  object.SetIdBlob(-4, idBlob);
  for (int i = 0; i < 4; ++i) object.SetAccessThreshold(i, static_cast<uint8_t>(10 * (i + 1)));
  object.SetAccessOptions(1);

  QyMemFile file;
  file.Write("base", 4);
  const int64_t base = 4;
  OrvBlockEntry params, texts, blobs, ids, access;
  EXPECT_EQ(object.WriteParamsBlock(&file, &params, base), 1);
  EXPECT_EQ(object.WriteNamedTextsBlock(&file, &texts, base), 1);
  EXPECT_EQ(object.WriteNamedBlobsBlock(&file, &blobs, base), 1);
  EXPECT_EQ(object.WriteIdBlobsBlock(&file, &ids, base), 1);
  EXPECT_EQ(object.WriteAccessBlock(&file, &access, base), 1);
  EXPECT_EQ(params.count, 2);
  EXPECT_EQ(params.offset, 0);
  EXPECT_EQ(access.length, 148);

  OrvBase back;
  EXPECT_EQ(back.ReadParamsBlock(&file, &params, base), 1);
  EXPECT_EQ(back.ReadNamedTextsBlock(&file, &texts, base), 1);
  EXPECT_EQ(back.ReadNamedBlobsBlock(&file, &blobs, base), 1);
  EXPECT_EQ(back.ReadIdBlobsBlock(&file, &ids, base), 1);
  EXPECT_EQ(back.ReadAccessBlock(&file, &access, base), 1);
  ASSERT_EQ(back.GetKeyPairs().size(), 2u);
  EXPECT_EQ(back.GetParam(u"@DrawOrder"), u"1,2");
  EXPECT_EQ(back.GetKeyPairs()[1].key, u"empty");
  std::u16string text;
  ASSERT_EQ(back.GetNamedText(u"title", &text), 1);
  EXPECT_EQ(text, u"名前");
  ASSERT_NE(back.GetNamedBlob(u"bytes"), nullptr);
  EXPECT_EQ(back.GetNamedBlob(u"bytes")->GetLength(), 3u);
  ASSERT_NE(back.GetIdBlob(-4), nullptr);
  EXPECT_EQ(back.GetIdBlob(-4)->GetLength(), 2u);
  EXPECT_EQ(back.GetAccessThreshold(3), 40);
  EXPECT_EQ(back.GetAccessOptions(), 1);

  // Empty tables write nothing.
  OrvBase empty;
  OrvBlockEntry none;
  EXPECT_EQ(empty.WriteParamsBlock(&file, &none, base), 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(empty.WriteNamedTextsBlock(&file, &none, base), 0);
  EXPECT_EQ(back.ReadParamsBlock(&file, &none, base), 0);
}

TEST(OrvParams, DamagedAccessBlock) {
  OrvBase object;
  object.SetAccessThreshold(0, 5);
  QyMemFile file;
  OrvBlockEntry entry;
  object.WriteAccessBlock(&file, &entry, 0);
  // A record in the clear with a wrong digest.
  uint8_t record[148] = {};
  orv_le::PutI32(record, 148);
  record[8] = 1;
  QyMemFile clear;
  OrvBlockEntry clearEntry;
  OrvBlockWriteArray(&clear, &clearEntry, record, 148, 1, 0, 0);
  OrvBase back;
  EXPECT_EQ(back.ReadAccessBlock(&clear, &clearEntry, 0), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.GetAccessThreshold(i), 200);
  EXPECT_EQ(back.GetAccessOptions(), 0);
  EXPECT_EQ(back.TestAccessA(199), 0);
  OrvBase fresh;
  OrvBlockEntry zero;
  EXPECT_EQ(fresh.ReadAccessBlock(&file, &zero, 0), 0);
  EXPECT_EQ(fresh.GetAccessThreshold(0), 0);
  EXPECT_EQ(fresh.ReadAccessBlock(&file, &entry, 0), 1);
  EXPECT_EQ(fresh.GetAccessThreshold(0), 5);
}

TEST(OrvParams, XmlObjectBlock) {
  OrvBase object;
  QyMemFile file;
  OrvBlockEntry entry;
  entry.count = 5;
  EXPECT_EQ(object.WriteXmlObjectBlock(&file, &entry, 0), 0);
  EXPECT_EQ(entry.count, 0);
  auto* tree = new QyXmlObject(u"Settings", u"top");
  tree->AddChild(new QyXmlObject(u"Item", u"値"));
  object.SetXmlObject(tree);
  object.SetXmlObject(tree);  // the same object is kept
  file.Write("xxxx", 4);
  ASSERT_EQ(object.WriteXmlObjectBlock(&file, &entry, 4), 1);
  EXPECT_EQ(entry.count, 1);
  EXPECT_EQ(entry.offset, 0);
  OrvBase back;
  ASSERT_EQ(back.ReadXmlObjectBlock(&file, &entry, 4), 1);
  ASSERT_NE(back.GetXmlObject(), nullptr);
  EXPECT_EQ(back.GetXmlObject()->GetName(), u"Settings");
  ASSERT_EQ(back.GetXmlObject()->GetChildCount(), 1);
  EXPECT_EQ(back.GetXmlObject()->GetChild(0)->GetData(), u"値");
  OrvBlockEntry bad = entry;
  bad.count = 0;
  OrvBase none;
  EXPECT_EQ(none.ReadXmlObjectBlock(&file, &bad, 4), 0);
  EXPECT_EQ(none.GetXmlObject(), nullptr);
}

#include <map>

namespace {
std::map<std::u16string, std::u16string> g_scriptFiles;
int ReadScript(const std::u16string& path, std::u16string* text, int* mode) {
  auto found = g_scriptFiles.find(path);
  if (found == g_scriptFiles.end()) return 0;
  *text = found->second;
  *mode = 4;
  return 1;
}
int WriteScript(const std::u16string& path, const std::u16string& text, int) {
  g_scriptFiles[path] = text;
  return 1;
}
}  // namespace

TEST(OrvParams, ScriptBlocks) {
  OrvBase object;
  object.SetScriptText(u"alert('x');", 1);
  object.SetScriptOption(2, 20);
  object.SetScriptOption(1, 10);
  QyMemFile file;
  object.WriteScriptBlock(&file);
  EXPECT_EQ(file.GetLength(), 160u + 4 + 2 * 11 + 16);
  std::vector<uint8_t> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 12), 2);
  EXPECT_NE(bytes[164], 'a');  // scrambled text
  file.SeekToBegin();
  OrvBase back;
  EXPECT_EQ(back.ReadScriptBlock(&file, nullptr, nullptr, 0), 1);
  EXPECT_EQ(back.GetScriptText(), u"alert('x');");
  EXPECT_EQ(back.GetScriptOption(1), 10);
  EXPECT_EQ(back.GetScriptOption(2), 20);

  // External scripts go through the installed script-file functions.
  {
    QyScopedHook scriptFiles(&OrvSetScriptFileHooks, OrvScriptFileHooks{&ReadScript, &WriteScript});
    OrvBase external;
    external.SetScriptText(u"run();", 0);
    external.SetScriptFile(1, u"/scripts/a.js");
    QyMemFile externalFile;
    external.WriteScriptBlock(&externalFile);
    EXPECT_EQ(g_scriptFiles[u"/scripts/a.js"], u"run();");
    externalFile.SeekToBegin();
    OrvBase read;
    std::u16string stored;
    EXPECT_EQ(read.ReadScriptBlock(&externalFile, nullptr, &stored, 0), 1);
    EXPECT_EQ(stored, u"/scripts/a.js");
    EXPECT_EQ(read.GetScriptText(), u"run();");
    EXPECT_EQ(read.IsScriptExternal(), 1);
    EXPECT_EQ(read.GetScriptFlags(), 4);
  }

  // The older 128-byte form.
  QyMemFile older;
  uint8_t head[128] = {};
  orv_le::PutI32(head, 128);
  older.Write(head, 128);
  const std::u16string text = u"old";
  OrvWriteCountedString(&older, &text, 0);
  older.SeekToBegin();
  OrvBase old;
  EXPECT_EQ(old.ReadScriptBlock(&older, nullptr, nullptr, 0), 1);
  EXPECT_EQ(old.GetScriptText(), u"old");
  QyMemFile foreign;
  foreign.Write(head + 4, 100);
  foreign.SeekToBegin();
  EXPECT_EQ(old.ReadScriptBlock(&foreign, nullptr, nullptr, 0), 0);
}
