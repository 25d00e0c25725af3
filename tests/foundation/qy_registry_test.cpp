// The in-memory registry: paths, case, kinds, deletion and read-only mode.
#include "foundation/qy_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Every test works below a key of its own in the process-wide tree.
class QyRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    QyRegistry cleaner;
    cleaner.DeleteKey(u"Workspace", 0);
    cleaner.DeleteKey(u"Other", 0);
  }
};

}  // namespace

TEST_F(QyRegistryTest, NamesCompareWithoutCaseAndTheTreeOutlivesItsRegistries) {
  {
    QyRegistry writer;
    ASSERT_EQ(1, writer.CreateKey(u"Workspace\\Bars"));
    EXPECT_EQ(1, writer.Write(u"Visible", std::int32_t{5}));
    EXPECT_EQ(1, writer.Write(u"Title", std::u16string(u"作図バー")));
  }
  QyRegistry reader;
  ASSERT_EQ(1, reader.Open(u"workspace\\BARS"));
  std::int32_t visible = 0;
  EXPECT_EQ(1, reader.Read(u"visible", &visible));
  EXPECT_EQ(5, visible);
  std::u16string title;
  EXPECT_EQ(1, reader.Read(u"TITLE", &title));
  EXPECT_EQ(u"作図バー", title);
  // A text read of an integer empties the output and answers 0; an integer
  // read of a text sets 0.
  title = u"x";
  EXPECT_EQ(0, reader.Read(u"Visible", &title));
  EXPECT_TRUE(title.empty());
  visible = 9;
  EXPECT_EQ(0, reader.Read(u"Title", &visible));
  EXPECT_EQ(0, visible);
  std::vector<std::u16string> names;
  EXPECT_EQ(1, reader.ReadKeyValues(names));
  EXPECT_EQ((std::vector<std::u16string>{u"Visible", u"Title"}), names);
  // Writing again keeps the one value.
  EXPECT_EQ(1, reader.Write(u"VISIBLE", std::uint32_t{7}));
  names.clear();
  reader.ReadKeyValues(names);
  EXPECT_EQ(2u, names.size());
  std::uint32_t unsignedValue = 0;
  EXPECT_EQ(1, reader.Read(u"Visible", &unsignedValue));
  EXPECT_EQ(7u, unsignedValue);
}

TEST_F(QyRegistryTest, BytesAndEightByteValues) {
  QyRegistry registry;
  ASSERT_EQ(1, registry.CreateKey(u"Workspace\\Layout"));
  const std::uint8_t bytes[] = {1, 2, 3, 0, 255};
  EXPECT_EQ(1, registry.WriteBytes(u"Blob", bytes, 5));
  std::uint8_t* read = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(1, registry.ReadBytes(u"blob", &read, &length));
  ASSERT_EQ(5, length);
  EXPECT_EQ(0, std::memcmp(read, bytes, 5));
  EXPECT_EQ(0, read[5]);  // one byte more, zero
  std::free(read);
  // A null pointer writes nothing; a length of 0 empties the block, which
  // then reads as nothing.
  EXPECT_EQ(0, registry.WriteBytes(u"Null", nullptr, 4));
  EXPECT_EQ(0, registry.VerifyValue(u"Null"));
  EXPECT_EQ(1, registry.WriteBytes(u"Blob", bytes, 0));
  EXPECT_EQ(0, registry.ReadBytes(u"Blob", &read, &length));
  EXPECT_EQ(nullptr, read);
  EXPECT_EQ(0, length);
  const double value = 1234.5;
  EXPECT_EQ(1, registry.Write8Bytes(u"Rect", &value));
  double back = 0;
  EXPECT_EQ(1, registry.Read8Bytes(u"Rect", &back));
  EXPECT_EQ(value, back);
  EXPECT_EQ(1, registry.WriteBytes(u"Five", bytes, 5));
  EXPECT_EQ(0, registry.Read8Bytes(u"Five", &back));  // only a block of exactly 8 bytes
}

TEST_F(QyRegistryTest, DeletingAKeyTakesItsTreeAndClosesItInEveryRegistry) {
  QyRegistry a, b;
  ASSERT_EQ(1, a.CreateKey(u"Workspace\\Bars\\Deep"));
  a.Write(u"N", std::int32_t{1});
  ASSERT_EQ(1, b.Open(u"Workspace\\Bars"));
  std::vector<std::u16string> keys;
  EXPECT_EQ(1, b.ReadSubKeys(keys));
  EXPECT_EQ(std::vector<std::u16string>{u"Deep"}, keys);
  QyRegistry deleter;
  EXPECT_EQ(0, deleter.DeleteKey(u"Workspace", 1));  // the administrative form is refused
  EXPECT_EQ(1, deleter.DeleteKey(u"WORKSPACE", 0));
  EXPECT_EQ(0, deleter.Open(u"Workspace\\Bars"));
  EXPECT_EQ(0, deleter.Open(u"Workspace"));
  // Both registries that had keys of the deleted tree open have none now.
  EXPECT_EQ(nullptr, a.CurrentKey());
  EXPECT_EQ(nullptr, b.CurrentKey());
  std::int32_t n = 5;
  EXPECT_EQ(0, a.Read(u"N", &n));
  EXPECT_EQ(0, a.Write(u"N", std::int32_t{2}));
  EXPECT_EQ(0, deleter.DeleteKey(u"Workspace", 0));  // gone already
}

TEST_F(QyRegistryTest, ReadOnlyRegistriesReadButNeverWrite) {
  {
    QyRegistry writer;
    writer.CreateKey(u"Workspace\\Menus");
    writer.Write(u"Count", std::int32_t{3});
  }
  QyRegistry readOnly(true);
  EXPECT_EQ(0, readOnly.CreateKey(u"Workspace\\New"));
  ASSERT_EQ(1, readOnly.Open(u"Workspace\\Menus"));
  EXPECT_EQ(0, readOnly.Write(u"Count", std::int32_t{4}));
  EXPECT_EQ(0, readOnly.Write(u"Other", std::u16string(u"x")));
  EXPECT_EQ(0, readOnly.DeleteKey(u"Workspace", 0));
  std::int32_t count = 0;
  EXPECT_EQ(1, readOnly.Read(u"Count", &count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(0, readOnly.VerifyValue(u"Other"));
  EXPECT_EQ(0, QyRegistry::Root().FindKey(u"Workspace")->FindKey(u"New") != nullptr);
}

TEST_F(QyRegistryTest, PathsWithoutAComponentFindAndMakeNothing) {
  QyRegKey& root = QyRegistry::Root();
  struct Case {
    const char16_t* path;
  } cases[] = {{u""}, {u"\\"}, {u"\\Workspace"}, {u"\\\\Workspace\\Bars"}};
  for (const Case& c : cases) {
    EXPECT_EQ(nullptr, root.FindKey(c.path));
    EXPECT_EQ(nullptr, root.CreateKey(c.path, 1));
    EXPECT_EQ(nullptr, root.GetValue(c.path, 1));
    EXPECT_EQ(0, root.WriteInt(c.path, 1));
    EXPECT_EQ(0, root.DeleteKey(c.path));
  }
  std::vector<std::u16string> names;
  root.ListSubKeyNames(names);
  EXPECT_TRUE(names.empty());
  // A trailing backslash ends the last component; without reuse a key of the
  // same name is made beside the first, and lookups take the first.
  QyRegKey* first = root.CreateKey(u"Other\\Same\\", 1);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(u"Same", first->Name());
  QyRegKey* second = root.CreateKey(u"Other\\same", 0);
  ASSERT_NE(first, second);
  EXPECT_GT(second->Id(), first->Id());
  EXPECT_EQ(first, root.FindKey(u"Other\\SAME"));
  EXPECT_EQ(first->Parent(), second->Parent());
  // A component is cut at 4,095 characters.
  const std::u16string longName(5000, u'a');
  QyRegKey* cut = root.CreateKey(u"Other\\" + longName, 1);
  ASSERT_NE(nullptr, cut);
  EXPECT_EQ(4095u, cut->Name().size());
  EXPECT_EQ(cut, root.FindKey(u"Other\\" + std::u16string(4095, u'A')));
}
