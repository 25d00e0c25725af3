// The wide-area line set's slots, entries, scale test, drawing order and
// layer cache.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_profile_values.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "waline_fixture.h"

TEST(WaLineSlots, ANewSetHoldsFourEmptySlotsWithTheDefaultSettings) {
  OrvWaLine set;
  ASSERT_EQ(4, set.GetSlotCount());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(u"SLOT-" + std::u16string(1, static_cast<char16_t>(u'1' + i)), set.GetSlot(i)->GetTitle());
    EXPECT_EQ(0, set.GetSlot(i)->GetLayerCount());
    EXPECT_EQ(&set, set.GetSlot(i)->GetContainer());
    EXPECT_EQ(0, set.GetSlot(i)->IsModified());
  }
  EXPECT_EQ(nullptr, set.GetSlot(4));
  EXPECT_EQ(nullptr, set.GetSlot(-1));
  EXPECT_EQ(128, set.GetCacheLimit());
  EXPECT_EQ(1, set.IsRelativePaths());
  EXPECT_EQ(0, set.GetLayerOrder());
  EXPECT_EQ(2, set.FindSlotByTitle(u"SLOT-3"));
  EXPECT_EQ(-1, set.FindSlotByTitle(u"slot-3"));
  EXPECT_EQ(5, set.AddSlot(u""));
  EXPECT_EQ(u"SLOT-5", set.GetSlot(4)->GetTitle());
  EXPECT_EQ(6, set.AddSlot(u"道路"));
  EXPECT_EQ(5, set.FindSlotByTitle(u"道路"));
  EXPECT_EQ(1, set.IsModified());
}

TEST(WaLineSlots, AnEntryDifferingOnlyInCaseReplacesAndLeavesTheModifiedFlag) {
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  EXPECT_EQ(0, slot.AddOrReplaceLayerInfo(Entry(slot, u"/data/Roads.nav", u"roads")));
  EXPECT_EQ(1, slot.IsModified());
  slot.ClearModified();
  _OrvLayerInfoSt other = Entry(slot, u"/DATA/roads.NAV", u"second", 0);
  EXPECT_EQ(0, slot.AddOrReplaceLayerInfo(other));
  EXPECT_EQ(1, slot.GetLayerCount());
  EXPECT_EQ(0, slot.IsModified());
  EXPECT_EQ(u"second", slot.GetLayerTitle(slot.GetLayerInfo(0)));
  EXPECT_EQ(1, slot.AddOrReplaceLayerInfo(Entry(slot, u"/data/rivers.nav", u"second")));
  // Two entries of one title: the later one is found.
  EXPECT_EQ(1, slot.FindLayerInfoByTitle(u"second", nullptr));
  EXPECT_EQ(-1, slot.FindLayerInfoByTitle(u"Second", nullptr));
  std::u16string path;
  EXPECT_EQ(0, slot.GetLayerPath(2, &path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(0, slot.IsLayerVisibleAtScale(5, 1000));
}

TEST(WaLineSlots, TheScaleTestRoundsTheDenominatorAndOpensBoundsOfZero) {
  struct Case {
    int ctrl;
    float minDenomi, maxDenomi;
    double denominator;
    int shown;
  } cases[] = {
      {1, 25000, 0, 25000, 1},       {1, 25000, 0, 25000.0000005, 1}, {1, 25000, 0, 25001, 0},
      {1, 10, 0, 9.96, 1},           {1, 9.9f, 0, 9.96, 0},           {1, 0, 5000, 4999, 0},
      {1, 0, 5000, 5000, 1},         {0, 100, 200, 1e9, 1},           {1, 100, 200, 0, 1},
      {1, 50000, 10000, 20000, 1},   {1, 50000, 10000, 60000, 0},     {1, 0, 0, 123, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shown, OrvLayerInfoInScale(c.ctrl, c.minDenomi, c.maxDenomi, c.denominator))
        << c.minDenomi << " " << c.maxDenomi << " at " << c.denominator;
}

TEST(WaLineSlots, SlotsAreDrawnInDescendingIndexThenByOrderKey) {
  OrvWaLine set;
  std::vector<int> order;
  set.GetSlot(3)->SetOrderKey(0);
  set.GetSlot(2)->SetOrderKey(5);
  EXPECT_EQ(4, set.GetSlotDrawOrder(0, &order));
  EXPECT_EQ((std::vector<int>{3, 1, 0, 2}), order);
  set.GetSlot(1)->AddOrReplaceLayerInfo(Entry(*set.GetSlot(1), u"a.nav", u"a"));
  EXPECT_EQ(1, set.GetSlotDrawOrder(1, &order));
  EXPECT_EQ((std::vector<int>{1}), order);
}

TEST(WaLineSlots, ThreeSlotsWithKeysZeroZeroFiveDrawOneZeroTwo) {
  QyWriteProfileInt(u"SystemEnvMgr", u"WalineSlotNum", 3);
  QyWriteProfileInt(u"SystemEnvMgr", u"WalineCache", 40);
  OrvWaLine set;
  QyWriteProfileString(u"SystemEnvMgr", u"WalineSlotNum", nullptr);
  QyWriteProfileString(u"SystemEnvMgr", u"WalineCache", nullptr);
  ASSERT_EQ(3, set.GetSlotCount());
  EXPECT_EQ(40, set.GetCacheLimit());
  set.GetSlot(2)->SetOrderKey(5);
  std::vector<int> order;
  set.GetSlotDrawOrder(0, &order);
  EXPECT_EQ((std::vector<int>{1, 0, 2}), order);
}

TEST(WaLineCache, AFullCacheEvictsByStampAgeAndALimitOfZeroOnlyEmptiesIt) {
  OrvWaLine set;
  set.SetCacheLimit(3);
  OrvWaLine::SetUseCounter(0);
  for (const char16_t* path : {u"a", u"b", u"c"}) set.CacheInsert(new OrvLayer(), path);
  EXPECT_EQ(0, set.CacheStampOf(u"a"));
  EXPECT_EQ(1, set.CacheStampOf(u"b"));
  EXPECT_EQ(2, set.CacheStampOf(u"c"));
  set.CacheInsert(new OrvLayer(), u"d");
  EXPECT_EQ(3, set.CacheStampOf(u"d"));
  EXPECT_EQ(2, set.GetCacheCount());
  EXPECT_EQ(nullptr, set.CacheFind(u"a"));
  EXPECT_EQ(nullptr, set.CacheFind(u"b"));
  ASSERT_NE(nullptr, set.CacheFind(u"c"));
  EXPECT_EQ(4, set.CacheStampOf(u"c"));
  EXPECT_EQ(nullptr, set.CacheFind(u"C"));
  // The same path again replaces the object held there.
  auto* fresh = new OrvLayer();
  set.CacheInsert(fresh, u"c");
  EXPECT_EQ(fresh, set.CacheFind(u"c"));
  EXPECT_EQ(2, set.GetCacheCount());
  set.SetCacheLimit(0);
  EXPECT_EQ(0, set.GetCacheCount());
  EXPECT_EQ(3, set.GetCacheLimit());
  set.CacheInsert(new OrvLayer(), u"x");
  set.CacheInsert(new OrvLayer(), u"y");
  set.SetCacheLimit(1);
  EXPECT_EQ(0, set.GetCacheCount());
  EXPECT_EQ(1, set.GetCacheLimit());
}

TEST(WaLineCache, AFoundCopyIsMarkedCachedAndClearingASlotEmptiesTheWholeCache) {
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  slot.AddOrReplaceLayerInfo(Entry(slot, u"/x/a.nav", u"a"));
  _OrvLayerInfoSt copy;
  ASSERT_EQ(0, slot.FindLayerInfoByTitle(u"a", &copy));
  EXPECT_EQ(0, copy.Status & kLayerInfoCached);
  set.CacheInsert(new OrvLayer(), u"/x/a.nav");
  set.CacheInsert(new OrvLayer(), u"/other/b.nav");
  ASSERT_EQ(0, slot.FindLayerInfoByTitle(u"a", &copy));
  EXPECT_EQ(kLayerInfoCached | 1, copy.Status);
  EXPECT_EQ(1, slot.GetLayerInfo(0)->Status);
  set.GetSlot(1)->ClearLayerInfos();  // no entries: untouched
  EXPECT_EQ(2, set.GetCacheCount());
  slot.ClearModified();
  slot.ClearLayerInfos();
  EXPECT_EQ(0, set.GetCacheCount());
  EXPECT_EQ(0, slot.GetLayerCount());
  EXPECT_EQ(1, slot.IsModified());
  EXPECT_EQ(4u, slot.Pool().GetUsed());
}
