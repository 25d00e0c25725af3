#include "core/orv_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/orv_change_hook.h"
#include "core_test_util.h"
#include "foundation/qy_file.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_scoped_hook.h"

TEST(OrvBase, ConstructionDefaults) {
  OrvBase object;
  EXPECT_EQ(object.GetStatus(), 1);
  EXPECT_EQ(object.GetDataVersion(), 700);
  EXPECT_EQ(object.GetObjectId(), 0);
  EXPECT_EQ(object.IsUntitled(), 1);
  EXPECT_EQ(object.IsModified(), 0);
  EXPECT_STREQ(object.GetRuntimeClass()->className, "OrvBase");
  std::unique_ptr<OrvBase> made(object.GetRuntimeClass()->create());
  EXPECT_EQ(made->GetStatus(), 1);
  // Creation time: now, as an OLE date (days since 1899-12-30).
  const double ole = object.GetTimeValue(0);
  EXPECT_NEAR(ole, 25569.0 + static_cast<double>(QyGetCurrentTime()) / 86400.0, 1.0);
  object.SetTimeValue(4, 1.0);
  EXPECT_EQ(object.GetTimeValue(4), 0.0);
  object.SetSaveTime(2.5);
  EXPECT_EQ(object.GetTimeValue(2), 2.5);
}

TEST(OrvBase, ModificationStampsTheChangeCounter) {
  OrvBase a, b;
  a.SetModified(1);
  b.SetModified(1);
  EXPECT_EQ(b.GetChangeCount(), a.GetChangeCount() + 1);
  EXPECT_EQ(static_cast<uint32_t>(OrvGetChangeCounter()), b.GetChangeCount());
  EXPECT_NEAR(static_cast<double>(a.GetTimeStamp()), static_cast<double>(QyGetCurrentTime()), 2.0);
  const uint64_t counter = OrvGetChangeCounter();
  OrvBase readOnly;
  readOnly.SetReadOnly(1);
  readOnly.SetModified(1);
  EXPECT_EQ(readOnly.IsModified(), 0);
  EXPECT_EQ(OrvGetChangeCounter(), counter);
  a.ClearModified();
  EXPECT_EQ(a.IsModified(), 0);
  EXPECT_EQ(OrvGetChangeCounter(), counter);
  a.SetTimeStamp(1234);
  EXPECT_EQ(a.GetTimeStamp(), 1234);
}

TEST(OrvBase, Titles) {
  OrvBase object;
  EXPECT_EQ(object.SetTitle(u"layer"), 1);
  EXPECT_EQ(object.IsModified(), 1);
  object.ClearModified();
  const uint64_t counter = OrvGetChangeCounter();
  EXPECT_EQ(object.SetTitle(u"layer"), 0);
  EXPECT_EQ(object.IsModified(), 0);
  EXPECT_EQ(object.SetTitle(nullptr), 1);
  EXPECT_EQ(object.GetTitle(), u"");
  EXPECT_EQ(object.IsModified(), 1);
  EXPECT_EQ(OrvGetChangeCounter(), counter);  // titles set the flag directly
  object.ClearModified();
  EXPECT_EQ(object.SetTitle(u""), 0);
  EXPECT_EQ(object.IsModified(), 0);
  EXPECT_EQ(OrvTitleOf(nullptr), u"");
  EXPECT_EQ(OrvIsModified(nullptr), 0);
  EXPECT_EQ(OrvObjectIdOf(nullptr), 0);
}

TEST(OrvBase, PathsAndBackupNames) {
  OrvBase object;
  object.SetPathName(u"/data/proj/layer~bk~.nav");  // no path yet: stored
  EXPECT_EQ(object.GetStoredPathName(), u"/data/proj/layer~bk~.nav");
  object.SetPathName(u"/data/proj/a.nav");
  object.SetPathName(u"/data/proj/layer~bk~.nav");  // ignored now
  EXPECT_EQ(object.GetStoredPathName(), u"/data/proj/a.nav");
  object.SetPathName(u"/data/proj/~bk~.nav");  // exactly four characters: stored
  EXPECT_EQ(object.GetStoredPathName(), u"/data/proj/~bk~.nav");

  struct Case {
    const char16_t* stored;
    const char16_t* returned;
  } cases[] = {
      {u"/data/./proj/../x/a.nav", u"/data/x/a.nav"},
      {u"C:\\data\\.\\sub\\..\\a.nav", u"C:\\data\\a.nav"},
      {u"\\\\srv\\share\\d\\..\\a.nav", u"\\\\srv\\share\\a.nav"},
      {u"./rel/../a.nav", u"./rel/../a.nav"},
      {u"sub/./a.nav", u"sub/a.nav"},
      {u"http://example.com/tiles/a.png", u"http://example.com/tiles/a.png"},
  };
  for (const Case& c : cases) {
    OrvBase item;
    item.SetPathName(c.stored);
    EXPECT_EQ(item.GetPathName(), c.returned) << plat::ToUtf8(c.stored);
  }

  object.SetPathName(u"/data/proj/a.nav");
  object.SetUntitled(1);
  EXPECT_EQ(object.GetPathName(), u"");
  EXPECT_EQ(object.GetStoredPathName(), u"/data/proj/a.nav");
  object.SetPathName(u"/data/proj/b.nav");
  EXPECT_EQ(object.IsUntitled(), 0);
  object.MakePathRelative(u"/data/proj.orv");
  EXPECT_EQ(object.GetStoredPathName(), u"proj/b.nav");
  object.MakePathAbsolute(u"/other/");
  EXPECT_EQ(object.GetStoredPathName(), u"/other/proj/b.nav");
  object.SetPathName(nullptr);
  EXPECT_EQ(object.IsUntitled(), 1);
}

TEST(OrvBase, PasswordsAndOwners) {
  OrvBase object;
  char buffer[16] = {'x'};
  EXPECT_EQ(object.GetPasswordA(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  object.SetPassword(u"abc123", 7);
  EXPECT_EQ(object.GetPasswordA(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "abc123");
  EXPECT_EQ(object.GetPasswordOptions(), 7);
  object.SetPassword(nullptr, 0);
  EXPECT_EQ(object.GetPassword(), u"");

  static OrvBase* project = nullptr;
  OrvBase owner;
  owner.SetObjectId(41);
  project = &owner;
  EXPECT_EQ(object.GetOwnerProject(), nullptr);
  QyScopedHook finder(&OrvSetProjectFinder, [](int id) { return id == 41 ? project : nullptr; });
  object.SetOwnerProject(&owner);
  EXPECT_EQ(object.GetOwnerProjectId(), 41);
  EXPECT_EQ(object.GetOwnerProject(), &owner);
  object.SetOwnerProjectId(5);
  EXPECT_EQ(object.GetOwnerProject(), nullptr);
  object.SetOwnerProject(nullptr);
  EXPECT_EQ(object.GetOwnerProjectId(), 0);
}

TEST(OrvBase, AccessLevels) {
  OrvBase object;
  EXPECT_EQ(object.TestAccessA(0), 1);
  for (int i = 0; i < 4; ++i) object.SetAccessThreshold(i, 200);
  EXPECT_EQ(object.TestAccessA(199), 0);
  EXPECT_EQ(object.TestAccessB(199), 0);
  EXPECT_EQ(object.MeetsAccessLevel1(199), 0);
  EXPECT_EQ(object.MeetsAccessLevel4(200), 1);
  EXPECT_EQ(object.TestAccessA(200), 1);
  EXPECT_EQ(object.MeetsAccessLevel1(0x1C8), 1);  // only the low 8 bits count
  EXPECT_EQ(object.SetAccessFlagA(199, 0), nullptr);
  EXPECT_EQ(object.GetAccessFlags(), 0);
  EXPECT_EQ(object.SetAccessFlagA(200, 0), &object);
  EXPECT_EQ(object.TestAccessA(255), 0);
  EXPECT_EQ(object.TestAccessB(255), 1);
  EXPECT_EQ(object.SetAccessFlagB(200, 0), &object);
  EXPECT_EQ(object.GetAccessFlags(), 3);
  object.SetAccessFlagA(200, 1);
  EXPECT_EQ(object.GetAccessFlags(), 2);
  object.SetAccessFlags(199, 0);
  EXPECT_EQ(object.GetAccessFlags(), 2);
  object.SetAccessFlags(200, 0);
  EXPECT_EQ(object.GetAccessFlags(), 0);
}

TEST(OrvBase, FileLocks) {
  TestScratch dir;
  const std::u16string path = dir.Wide("layer.nav");
  core_test::WriteAllBytes(path, {1, 2, 3});
  OrvBase first, second;
  first.SetPathName(path.c_str());
  second.SetPathName(path.c_str());
  EXPECT_EQ(first.LockFile(3), 0);
  ASSERT_EQ(first.LockFile(2), 1);
  EXPECT_EQ(first.GetLockMode(0), 2);
  EXPECT_EQ(std::unique_ptr<QyFile>(QyOpenExisting(path, 1)), nullptr);
  EXPECT_EQ(second.LockFile(1), 0);  // held by the first
  EXPECT_EQ(second.GetLockMode(0), 0);
  EXPECT_EQ(second.GetLockMode(1), 1);
  ASSERT_EQ(first.LockFile(1), 1);  // shared: others may read
  std::unique_ptr<QyFile> reader(QyOpenExisting(path, 1));
  EXPECT_NE(reader, nullptr);
  reader.reset();
  EXPECT_EQ(first.UnlockFile(), 1);
  EXPECT_EQ(first.GetLockMode(1), 0);
  EXPECT_EQ(second.LockFile(2), 1);
  second.SetUntitled(1);  // releases the lock
  EXPECT_EQ(second.GetLockFile(), nullptr);
  std::unique_ptr<QyFile> writer(QyOpenExisting(path, 2));
  EXPECT_NE(writer, nullptr);
  writer.reset();

  OrvBase missing;
  missing.SetPathName(dir.Wide("none.nav").c_str());
  EXPECT_EQ(missing.LockFile(1), 1);
  EXPECT_EQ(missing.GetLockMode(1), 0);
  OrvBase untitled;
  EXPECT_EQ(untitled.LockFile(1), 0);
}

TEST(OrvBase, WatchedFile) {
  TestScratch dir;
  const std::u16string path = dir.Wide("watch.txt");
  OrvBase object;
  EXPECT_EQ(object.IsWatchedFileChanged(path), 0);
  EXPECT_EQ(object.SetWatchedFile(path.c_str()), 0);  // missing
  core_test::WriteAllBytes(path, {1});
  const auto os = plat::ToUtf8(path);
  std::filesystem::last_write_time(os, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_EQ(object.SetWatchedFile(path.c_str()), 1);
  EXPECT_EQ(object.IsWatchedFileChanged(path), 0);
  std::filesystem::last_write_time(os, std::filesystem::file_time_type::clock::now());
  EXPECT_EQ(object.IsWatchedFileChanged(path), 1);
  EXPECT_EQ(object.IsWatchedFileChanged(dir.Wide("WATCH.TXT")), 0);  // not this file here
  EXPECT_EQ(object.IsWatchedFileChanged(dir.Wide("other.txt")), 0);
  EXPECT_EQ(object.SetWatchedFile(dir.Wide("gone.txt").c_str()), 0);
  EXPECT_EQ(object.IsWatchedFileChanged(path), 1);  // the old name is kept
  EXPECT_EQ(object.SetWatchedFile(nullptr), 1);
  EXPECT_EQ(object.IsWatchedFileChanged(path), 0);
}

namespace {
int g_calls = 0;
int g_lastKind = -1;
int Callback(int32_t kind, int32_t, int32_t, int32_t, int32_t, int32_t) {
  ++g_calls;
  g_lastKind = kind;
  return 7;
}
}  // namespace

TEST(OrvChangeHook, LevelsAndScopes) {
  EXPECT_EQ(OrvNotifyChange(1, 1, 0, 1, 0, 0), 0);  // no callback
  QyScopedHook callback(&OrvSetChangeCallback, &Callback);
  g_calls = 0;
  EXPECT_EQ(OrvNotifyChange(2, 5, 0, 1, 0, 0), 7);
  EXPECT_EQ(g_lastKind, 2);
  EXPECT_EQ(OrvNotifyChange(2, 5, 0, 2, 0, 0), 0);
  {
    OrvChangeHookScope silent(0);
    EXPECT_EQ(OrvNotifyChange(2, 5, 0, 0, 0, 0), 0);
    EXPECT_EQ(OrvNotifyChange(2, 5, 0, 1, 0, 0), 0);
    OrvChangeHookScope loud(50);
    EXPECT_EQ(OrvNotifyRenderParamsChange(3, 4, 0, 0), 7);
    EXPECT_EQ(g_lastKind, 10);
  }
  EXPECT_EQ(OrvChangeHookLevel(), 1);
  OrvChangeHookPop();  // empty stack: nothing changes
  EXPECT_EQ(OrvChangeHookLevel(), 1);
  EXPECT_EQ(g_calls, 2);
}

#include "core/orv_object_registry.h"

TEST(OrvObjectRegistry, IdsCountFromOnePerClass) {
  OrvObjectRegistry<OrvBase> layers, tables;
  OrvBase a, b, c;
  EXPECT_EQ(layers.Register(&a), 1);
  EXPECT_EQ(layers.Register(&b), 2);
  EXPECT_EQ(tables.Register(&c), 1);
  EXPECT_EQ(layers.Find(2), &b);
  layers.ChangeId(2, 9, &b);
  EXPECT_EQ(layers.Find(2), nullptr);
  EXPECT_EQ(layers.Find(9), &b);
  layers.Unregister(9, &a);  // not the object under that id
  EXPECT_EQ(layers.Find(9), &b);
  layers.Unregister(9, &b);
  EXPECT_EQ(layers.Find(9), nullptr);
  EXPECT_EQ(layers.Register(&c), 3);
}
