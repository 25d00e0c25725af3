/*
 * Builds small folder trees from OrvFolder and checks what the tree answers about positions, ids,
 * names, paths, ownership, modified state and the owning project. The trees start at a root on the
 * stack and grow through AddSubfolder, whose returned id is fed to GetSubfolder to reach the new
 * folder. Positions run through a folder's own items first and then through its subfolders, so the
 * expected indexes depend on the order of the adding calls. By default a folder deletes its items,
 * which is why many tests add items from a bare new, and a test deletes by hand what it has taken
 * out or replaced. Tests about destroyed items use borrowed ones instead, because there the object
 * must die while its entry stays in the folder.
 */
#include "project/folder_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "folder_test_items.h"
#include "layers/orv_layer.h"

using folder_test::PlainItem;
using folder_test::RegItem;

namespace {

using PlainFolder = OrvFolder<PlainItem>;
using RegFolder = OrvFolder<RegItem>;

// A folder whose items are owned by the test (flag word 0), so that items
// can be destroyed elsewhere while the folder still lists them.
struct BorrowedTree {
  // Members are destroyed in reverse order, so the items go first and the root is then torn down
  // while it still lists them. That works because flag word 0 keeps the folder from deleting its
  // items; keep both the order and the flag in mind when changing this struct.
  RegFolder root;
  std::vector<std::unique_ptr<RegItem>> items;
  // Subfolders take the flag word of their parent when they are added, so setting it here, before
  // there are any, makes later ones borrow their items too.
  BorrowedTree() { root.SetFlagWord(0, kOrvFolderAllLevels); }
  // The vector may move its unique_ptrs when it grows but not the items, so pointers returned
  // earlier stay valid. An item's index in the vector is the order of its Make call, which tests
  // use to destroy a particular one.
  RegItem* Make(const char16_t* title) {
    items.push_back(std::make_unique<RegItem>(title));
    return items.back().get();
  }
};

TEST(FolderTreeTest, EmptyFolderAnswersNothing) {
  PlainFolder root;
  EXPECT_EQ(root.CountItems(0), 0);
  EXPECT_EQ(root.CountItems(kOrvFolderAllLevels), 0);
  EXPECT_EQ(root.CountSubfolders(kOrvFolderAllLevels), 0);
  EXPECT_EQ(root.GetItemAt(0), nullptr);
  // Ids use 0 for "none", whereas IndexOfItem uses -1, because 0 is a valid position.
  EXPECT_EQ(root.GetItemIdAt(0), 0u);
  EXPECT_EQ(root.IndexOfItem(1), -1);
  EXPECT_EQ(root.FirstItem(), nullptr);
  EXPECT_EQ(root.FindByPath(u"\\A\\B"), nullptr);
  EXPECT_EQ(root.FindByPath(nullptr), nullptr);
  EXPECT_EQ(root.GetItemFullName(1), u"");
  // CollectItems appends and returns the resulting size of the vector, not the number it found:
  // two null entries beforehand plus no items gives 2.
  std::vector<PlainItem*> collected(2, nullptr);
  EXPECT_EQ(root.CollectItems(collected), 2);
  EXPECT_EQ(root.GetPath(), u"\\");
  ASSERT_NE(root.GetAttributeObject(), nullptr);
  EXPECT_EQ(root.GetFlagWord(), 1);
}

TEST(FolderTreeTest, PositionsCountOwnItemsThenSubfoldersInOrder) {
  PlainFolder root;
  PlainItem* a = new PlainItem(u"a");
  PlainItem* b = new PlainItem(u"b");
  ASSERT_EQ(root.AddItem(a), 1);
  ASSERT_EQ(root.AddItem(b), 1);
  // AddSubfolder(nullptr) creates the folder and returns its id. The second argument of
  // GetSubfolder chooses how the first is read: 0 means an id, 1 a position.
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  ASSERT_NE(sub, nullptr);
  PlainItem* c = new PlainItem(u"c");
  PlainItem* d = new PlainItem(u"d");
  PlainItem* e = new PlainItem(u"e");
  for (PlainItem* item : {c, d, e}) ASSERT_EQ(sub->AddItem(item), 1);

  // Depth 0 covers the folder's own items, a and b. With the subfolder's c, d and e the count is
  // 5, and d, for example, sits at position 2 + 1 = 3.
  EXPECT_EQ(root.CountItems(0), 2);
  EXPECT_EQ(root.CountItems(kOrvFolderAllLevels), 5);
  PlainItem* expected[] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(root.GetItemAt(i), expected[i]) << i;
    EXPECT_EQ(root.GetItemIdAt(i), static_cast<uint32_t>(expected[i]->GetObjectId())) << i;
    EXPECT_EQ(root.IndexOfItem(expected[i]->GetObjectId()), i) << i;
    EXPECT_EQ(root.GetItem(i, 1), expected[i]);
    EXPECT_EQ(root.GetItem(expected[i]->GetObjectId(), 0), expected[i]);
  }
  EXPECT_EQ(root.GetItemAt(5), nullptr);
  EXPECT_EQ(root.GetItemAt(-1), nullptr);
  EXPECT_EQ(root.FindFolderOfItem(d->GetObjectId()), sub);
  EXPECT_EQ(root.FirstItem(), a);
  std::vector<PlainItem*> all;
  EXPECT_EQ(root.CollectItems(all), 5);
  EXPECT_EQ(all, std::vector<PlainItem*>(std::begin(expected), std::end(expected)));
}

TEST(FolderTreeTest, SubfolderPositionsAndCounts) {
  PlainFolder root;
  PlainFolder* first = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainFolder* second = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainFolder* nested = first->GetSubfolder(first->AddSubfolder(nullptr), 0);
  // Direct subfolders are numbered before deeper ones: first is 0, second is 1, and nested is 2
  // although it lies inside first.
  EXPECT_EQ(root.GetSubfolderAt(0), first);
  EXPECT_EQ(root.GetSubfolderAt(1), second);
  EXPECT_EQ(root.GetSubfolderAt(2), nested);
  EXPECT_EQ(root.GetSubfolderAt(3), nullptr);
  EXPECT_EQ(root.GetSubfolderAt(-1), nullptr);
  EXPECT_EQ(root.CountSubfolders(0), 2);
  EXPECT_EQ(root.CountSubfolders(kOrvFolderAllLevels), 3);
  EXPECT_EQ(root.GetSubfolder(1, 1), second);
  EXPECT_EQ(root.GetSubfolder(nested->GetFolderId(), 0), nested);
  // The search by id begins with the folder it is called on, so a folder finds itself.
  EXPECT_EQ(root.FindSubfolderById(root.GetFolderId()), &root);
  EXPECT_EQ(root.FindSubfolderById(nested->GetFolderId()), nested);
  EXPECT_EQ(nested->GetParent(), first);
}

TEST(FolderTreeTest, DeadEntryKeepsItsPositionAndIsPassedOver) {
  BorrowedTree tree;
  RegItem* a = tree.Make(u"a");
  RegItem* dead = tree.Make(u"dead");
  RegItem* c = tree.Make(u"c");
  for (RegItem* item : {a, dead, c}) ASSERT_EQ(tree.root.AddItem(item), 1);
  RegFolder* sub = tree.root.GetSubfolder(tree.root.AddSubfolder(nullptr), 0);
  RegItem* inSub = tree.Make(u"s");
  ASSERT_EQ(sub->AddItem(inSub), 1);
  // The id has to be read now, since the object is gone after the next statement.
  const int deadId = dead->GetObjectId();
  tree.items[1].reset();  // destroyed outside the tree

  // The entry outlives its object. The positions stay a = 0, dead = 1, c = 2, and the subfolder's
  // item is at 3, so callers stepping through positions must expect null in the middle of the
  // range.
  EXPECT_EQ(tree.root.CountItems(0), 3);
  EXPECT_EQ(tree.root.GetItemAt(1), nullptr);
  EXPECT_EQ(tree.root.GetItemIdAt(1), 0u);
  EXPECT_EQ(tree.root.GetItemAt(2), c);
  EXPECT_EQ(tree.root.GetItemAt(3), inSub);
  EXPECT_EQ(tree.root.FindById(deadId), nullptr);
  EXPECT_EQ(tree.root.IndexOfItem(deadId), -1);
  EXPECT_EQ(tree.root.FindByName(u"dead", kOrvFolderAllLevels), nullptr);
  // Removing by position refuses a dead entry and leaves it in place, so the count stays at 3.
  EXPECT_EQ(tree.root.RemoveItemAt(1, 0), 0);
  EXPECT_EQ(tree.root.CountItems(0), 3);
  std::vector<RegItem*> live;
  // Unlike CountItems, collecting skips the dead entry: a, c and the subfolder's item make 3.
  EXPECT_EQ(tree.root.CollectItems(live), 3);
  tree.root.SetProject(nullptr);  // must not reach the destroyed item
  EXPECT_EQ(tree.root.IsModified(kOrvFolderAllLevels), 1);
  // These two calls walk the entries as well; what matters is that they get past the destroyed
  // item without touching it.
  tree.root.SetModified(0, 1, kOrvFolderAllLevels);
  tree.root.ClearModified();

  // A dead entry in a subfolder gives null at its position.
  RegItem* gone = tree.Make(u"gone");
  ASSERT_EQ(sub->AddItem(gone), 1);
  tree.items.back().reset();
  // Position 4 is the root's three entries, the dead one included, then inSub at 3, then the
  // destroyed item.
  EXPECT_EQ(tree.root.GetItemAt(4), nullptr);
  EXPECT_EQ(tree.root.RemoveItemAt(4, 0), 0);
}

TEST(FolderTreeTest, FirstItemNeverHandsOutADestroyedObject) {
  BorrowedTree tree;
  RegItem* first = tree.Make(u"first");
  ASSERT_EQ(tree.root.AddItem(first), 1);
  ASSERT_EQ(tree.root.AddItem(tree.Make(u"second")), 1);
  tree.items[0].reset();
  // The answer is null rather than "second": FirstItem looks at the first entry and does not move
  // on to the next live one.
  EXPECT_EQ(tree.root.FirstItem(), nullptr);
}

TEST(FolderTreeTest, NamesCompareExactlyAndOwnItemsComeFirst) {
  PlainFolder root;
  PlainItem* own = new PlainItem(u"Roads");
  ASSERT_EQ(root.AddItem(own), 1);
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainItem* deep = new PlainItem(u"Deep");
  PlainItem* twin = new PlainItem(u"Roads");
  ASSERT_EQ(sub->AddItem(twin), 1);
  PlainFolder* subsub = sub->GetSubfolder(sub->AddSubfolder(nullptr), 0);
  ASSERT_EQ(subsub->AddItem(deep), 1);

  EXPECT_EQ(root.FindByName(u"Roads", kOrvFolderAllLevels), own);
  EXPECT_EQ(root.FindByName(u"roads", kOrvFolderAllLevels), nullptr);
  EXPECT_EQ(root.FindByName(nullptr, kOrvFolderAllLevels), nullptr);
  // The depth is the number of levels to go down. "Deep" lies two below the root, so depths 0 and
  // 1 miss it and 2 finds it.
  EXPECT_EQ(root.FindByName(u"Deep", 0), nullptr);
  EXPECT_EQ(root.FindByName(u"Deep", 1), nullptr);
  EXPECT_EQ(root.FindByName(u"Deep", 2), deep);
  // An empty name is an ordinary name that matches an untitled item, so it finds nothing until one
  // is added below. A null name matches nothing.
  EXPECT_EQ(root.FindByName(u"", 0), nullptr);
  PlainItem* untitled = new PlainItem(u"");
  ASSERT_EQ(root.AddItem(untitled), 1);
  EXPECT_EQ(root.FindByName(u"", 0), untitled);
}

TEST(FolderTreeTest, PathsLeadBackToTheirItems) {
  PlainFolder root;
  root.SetTitle(u"Root title never shows");
  PlainFolder* base = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  base->SetTitle(u"Base");
  PlainFolder* old = base->GetSubfolder(base->AddSubfolder(nullptr), 0);
  old->SetTitle(u"Old");
  PlainItem* inBase = new PlainItem(u"Roads");
  PlainItem* inRoot = new PlainItem(u"Rivers");
  PlainItem* inOld = new PlainItem(u"Rails");
  ASSERT_EQ(base->AddItem(inBase), 1);
  ASSERT_EQ(root.AddItem(inRoot), 1);
  ASSERT_EQ(old->AddItem(inOld), 1);

  EXPECT_EQ(root.GetPath(), u"\\");
  EXPECT_EQ(base->GetPath(), u"\\Base\\");
  EXPECT_EQ(old->GetPath(), u"\\Base\\Old\\");
  EXPECT_EQ(root.GetItemFullName(inBase->GetObjectId()), u"\\Base\\Roads");
  EXPECT_EQ(root.GetItemFullName(inRoot->GetObjectId()), u"\\Rivers");
  EXPECT_EQ(root.GetItemFullName(inOld->GetObjectId()), u"\\Base\\Old\\Rails");

  struct Case {
    const char16_t* path;
    PlainItem* expected;
  };
  // The last part of a path names an item and the parts before it name folders, starting at the
  // root. Empty parts are dropped, so "Base\\Roads" with doubled or trailing separators still
  // works. "Roads" alone fails because that item is not directly in the root, and "Base\Old" fails
  // because Old is a folder.
  const Case cases[] = {
      {u"\\Base\\Roads", inBase}, {u"Base\\Roads", inBase},  {u"Base\\\\Roads\\", inBase},
      {u"Roads", nullptr},        {u"Rivers", inRoot},       {u"\\Base\\Old\\Rails", inOld},
      {u"\\\\\\", nullptr},       {u"", nullptr},            {u"Roads\\Base", nullptr},
      {u"base\\Roads", nullptr},  {u"Base\\Old", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root.FindByPath(c.path), c.expected) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  for (PlainItem* item : {inBase, inRoot, inOld})
    EXPECT_EQ(root.FindByPath(root.GetItemFullName(item->GetObjectId()).c_str()), item);
}

TEST(FolderTreeTest, AddingRefusesWhatTheTreeAlreadyHolds) {
  PlainFolder root;
  PlainItem* item = new PlainItem(u"x");
  EXPECT_EQ(root.AddItem(nullptr), 0);
  EXPECT_EQ(root.AddItem(item), 1);
  EXPECT_EQ(root.AddItem(item), 0);
  EXPECT_EQ(root.CountItems(0), 1);
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  // The subfolder's own tree does not see its parent's items.
  EXPECT_EQ(sub->AddItem(item), 1);
  // The item is now listed by both root and sub, and both own their items. It must leave sub
  // undeleted (second argument 0), or it would be deleted twice when the tree goes.
  sub->RemoveItemById(item->GetObjectId(), 0);
  EXPECT_EQ(root.AddItem(item), 0);

  auto* loose = new PlainFolder();
  const uint32_t id = root.AddSubfolder(loose);
  EXPECT_EQ(id, loose->GetFolderId());
  // An id of 0 reports refusal, here for a folder already in the tree and then for the root
  // itself.
  EXPECT_EQ(root.AddSubfolder(loose), 0u);
  EXPECT_EQ(root.AddSubfolder(&root), 0u);
  EXPECT_EQ(root.CountSubfolders(0), 2);
  EXPECT_EQ(loose->GetParent(), &root);
}

TEST(FolderTreeTest, FolderIdsCountFromOnePerClass) {
  // The first folder of a class gets 1 whatever other classes hold; ids
  // are never reused.
  struct OwnClassItem : OrvBase {};
  // The item type is local to this test, so no other test can draw ids from its class and the
  // exact numbers can be expected.
  OrvFolder<OwnClassItem> first(kOrvFolderNoAttributeObject);
  EXPECT_EQ(first.GetFolderId(), 1u);
  EXPECT_EQ(first.GetAttributeObject(), nullptr);
  uint32_t secondId;
  {
    OrvFolder<OwnClassItem> second;
    secondId = second.GetFolderId();
    EXPECT_EQ(secondId, 2u);
    EXPECT_EQ(OrvFolderClassOf<OwnClassItem>().FindRegistered(2), &second);
  }
  // Leaving the block destroyed the second folder, which took it out of the class's register; its
  // id 2 is still not given out again.
  EXPECT_EQ(OrvFolderClassOf<OwnClassItem>().FindRegistered(2), nullptr);
  OrvFolder<OwnClassItem> third;
  EXPECT_EQ(third.GetFolderId(), 3u);
  EXPECT_GE(third.AddSubfolder(nullptr), 4u);
}

TEST(FolderTreeTest, OwnershipFollowsTheFlagWord) {
  const int before = PlainItem::Live();
  {
    PlainFolder root;
    root.AddItem(new PlainItem(u"owned"));
    PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
    EXPECT_EQ(sub->GetFlagWord(), 1);
    sub->AddItem(new PlainItem(u"owned too"));
  }
  EXPECT_EQ(PlainItem::Live(), before);

  PlainItem keptRoot(u"kept");
  PlainItem keptSub(u"kept in sub");
  PlainItem* ownedByOwningSub = new PlainItem(u"goes");
  {
    PlainFolder root;
    // The flag is cleared before the subfolder is added, so that sub starts with 0 as well. The
    // kept items are on the stack and must not be deleted by a folder.
    root.SetFlagWord(0, 0);
    root.AddItem(&keptRoot);
    PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
    EXPECT_EQ(sub->GetFlagWord(), 0);
    sub->AddItem(&keptSub);
    PlainFolder* owning = sub->GetSubfolder(sub->AddSubfolder(nullptr), 0);
    // Each folder goes by its own flag word, so this one deletes its item although the folders
    // above it do not. Of the three items made here, the two kept ones remain, hence before + 2.
    owning->SetFlagWord(1, 0);
    owning->AddItem(ownedByOwningSub);
  }
  EXPECT_EQ(PlainItem::Live(), before + 2);

  PlainFolder tree;
  tree.SetFlagWord(0, kOrvFolderAllLevels);
  PlainFolder* sub = tree.GetSubfolder(tree.AddSubfolder(nullptr), 0);
  tree.SetFlagWord(1, kOrvFolderAllLevels);
  EXPECT_EQ(sub->GetFlagWord(), 1);
  // With depth 0 the change stops at the root, and the subfolder keeps the 1 it was given before.
  tree.SetFlagWord(0, 0);
  EXPECT_EQ(sub->GetFlagWord(), 1);
}

TEST(FolderTreeTest, ReplaceSwapAndRemove) {
  PlainFolder root;
  PlainItem* a = new PlainItem(u"a");
  PlainItem* b = new PlainItem(u"b");
  root.AddItem(a);
  root.AddItem(b);
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainItem* c = new PlainItem(u"c");
  sub->AddItem(c);
  // Clearing every flag first lets the checks below show which folder a change marks.
  root.SetModified(0, 1, kOrvFolderAllLevels);

  EXPECT_EQ(root.SwapItems(0, 1), 1);
  EXPECT_EQ(root.GetItemAt(0), b);
  EXPECT_EQ(root.SwapItems(1, 1), 0);
  // Position 2 is c in the subfolder. Swapping works among the folder's own items, so it is
  // refused even though the position exists in the tree.
  EXPECT_EQ(root.SwapItems(0, 2), 0);
  EXPECT_EQ(root.SwapItems(-1, 0), 0);
  EXPECT_EQ(root.GetModifiedFlag(), 0);

  PlainItem* replacement = new PlainItem(u"c2");
  // The replacement takes over c's position inside sub, and sub is marked as modified rather than
  // the root. The old item is handed back alive, so the test deletes c itself.
  EXPECT_EQ(root.ReplaceItem(c->GetObjectId(), replacement), 1);
  EXPECT_EQ(root.GetItemAt(2), replacement);
  EXPECT_EQ(sub->GetModifiedFlag(), 1);
  EXPECT_EQ(root.GetModifiedFlag(), 0);
  EXPECT_EQ(root.ReplaceItem(c->GetObjectId(), nullptr), 0);
  delete c;

  root.SetModified(0, 1, kOrvFolderAllLevels);
  // The removal below deletes the item (second argument 1), so its id is saved for the later
  // calls.
  const int replacementId = replacement->GetObjectId();
  EXPECT_EQ(root.RemoveItemById(replacementId, 1), 1);
  EXPECT_EQ(root.IsModified(kOrvFolderAllLevels), 1);
  EXPECT_EQ(root.IsModified(0), 0);
  EXPECT_EQ(root.CountSubfolders(0), 1);
  EXPECT_EQ(root.RemoveItemById(replacementId, 1), 0);

  // Here the second argument 1 makes the first a position, and the third, 0, keeps the object
  // alive. The later call passes an id and has the item deleted.
  EXPECT_EQ(root.RemoveItem(0, 1, 0), 1);  // b, kept alive
  EXPECT_EQ(root.GetItemAt(0), a);
  delete b;
  EXPECT_EQ(root.RemoveItem(a->GetObjectId(), 0, 1), 1);
  EXPECT_EQ(root.CountItems(kOrvFolderAllLevels), 0);
  EXPECT_EQ(root.RemoveItemAt(-1, 0), 0);
}

TEST(FolderTreeTest, RemoveItemAtWalksIntoSubfolders) {
  PlainFolder root;
  root.AddItem(new PlainItem(u"a"));
  PlainFolder* first = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainFolder* second = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  first->AddItem(new PlainItem(u"b"));
  PlainItem* c = new PlainItem(u"c");
  second->AddItem(c);
  EXPECT_EQ(root.RemoveItemAt(3, 1), 0);
  // The positions are a = 0, b = 1 in the first subfolder and c = 2 in the second, so the walk
  // passes over two folders' items before it removes c.
  EXPECT_EQ(root.RemoveItemAt(2, 0), 1);
  EXPECT_EQ(second->CountItems(0), 0);
  delete c;
}

TEST(FolderTreeTest, ModifiedStateToADepth) {
  PlainFolder root;
  PlainItem* own = new PlainItem(u"own");
  root.AddItem(own);
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  PlainItem* inSub = new PlainItem(u"sub");
  sub->AddItem(inSub);
  own->SetModified(1);
  inSub->SetModified(1);
  sub->GetAttributeObject()->SetModified(1);

  root.SetModified(1, 1, kOrvFolderAllLevels);
  EXPECT_EQ(root.GetModifiedFlag(), 1);
  EXPECT_EQ(own->IsModified(), 1);

  // The middle argument says whether items are included. With 0, the folders and their attribute
  // objects are cleared while the items keep their flags.
  root.SetModified(0, 0, kOrvFolderAllLevels);
  EXPECT_EQ(root.GetModifiedFlag(), 0);
  EXPECT_EQ(sub->GetModifiedFlag(), 0);
  EXPECT_EQ(sub->GetAttributeObject()->IsModified(), 0);
  EXPECT_EQ(own->IsModified(), 1);
  EXPECT_EQ(inSub->IsModified(), 1);
  // Depth -1 asks about the folder and its attribute object without its items; depth 0 adds the
  // own items, and depth 1 those of the direct subfolders.
  EXPECT_EQ(root.IsModified(-1), 0);
  EXPECT_EQ(root.IsModified(0), 1);

  own->SetModified(0);
  EXPECT_EQ(root.IsModified(0), 0);
  EXPECT_EQ(root.IsModified(1), 1);
  root.SetModified(0, 1, kOrvFolderAllLevels);
  EXPECT_EQ(inSub->IsModified(), 0);
  EXPECT_EQ(root.IsModified(kOrvFolderAllLevels), 0);

  root.GetAttributeObject()->SetModified(1);
  EXPECT_EQ(root.IsModified(-1), 1);
  inSub->SetModified(1);
  root.ClearModified();
  EXPECT_EQ(root.IsModified(kOrvFolderAllLevels), 0);

  root.SetTitle(u"Layers");
  EXPECT_EQ(root.GetModifiedFlag(), 1);
  EXPECT_EQ(root.GetAttributeObject()->GetTitle(), u"Layers");
  root.SetTitle(nullptr);
  EXPECT_EQ(root.GetTitle(), u"");
}

TEST(FolderTreeTest, OwnerProjectGoesToItemsAndNewSubfolders) {
  PlainItem project;
  project.SetObjectId(4242);
  PlainFolder root;
  PlainItem* before = new PlainItem(u"before");
  root.AddItem(before);
  // The return value counts direct subfolders, so it is 0 here even though an item received the
  // project.
  EXPECT_EQ(root.SetProject(&project), 0);
  EXPECT_EQ(before->GetOwnerProjectId(), 4242);
  PlainItem* after = new PlainItem(u"after");
  root.AddItem(after);
  EXPECT_EQ(after->GetOwnerProjectId(), 4242);
  PlainFolder* sub = root.GetSubfolder(root.AddSubfolder(nullptr), 0);
  EXPECT_EQ(sub->GetOwnerProject(), &project);
  // The answer counts the direct subfolders only; the hand-over reaches
  // the deeper ones.
  PlainFolder* deeper = sub->GetSubfolder(sub->AddSubfolder(nullptr), 0);
  ASSERT_NE(root.GetSubfolder(root.AddSubfolder(nullptr), 0), nullptr);
  PlainItem deeperProject;
  // The two direct subfolders are counted and deeper is not. deeperProject is declared after root
  // and so destroyed before it; the last SetProject call points the whole tree back at project,
  // which outlives root.
  EXPECT_EQ(root.SetProject(&deeperProject), 2);
  EXPECT_EQ(deeper->GetOwnerProject(), &deeperProject);
  EXPECT_EQ(sub->SetProject(&project), 1);
  EXPECT_EQ(root.SetProject(&project), 2);
  // The attribute object is not told.
  EXPECT_EQ(root.GetAttributeObject()->GetOwnerProjectId(), 0);
  // Replacing does not hand the new item the project; removing keeps it.
  PlainItem* replacement = new PlainItem(u"r");
  root.ReplaceItem(after->GetObjectId(), replacement);
  EXPECT_EQ(replacement->GetOwnerProjectId(), 0);
  root.RemoveItemById(before->GetObjectId(), 0);
  EXPECT_EQ(before->GetOwnerProjectId(), 4242);
  delete before;
  delete after;
}

TEST(FolderTreeTest, ReKeyedItemIsLiveAgainOnceRenewed) {
  BorrowedTree tree;
  RegItem* item = tree.Make(u"pic");
  ASSERT_EQ(tree.root.AddItem(item), 1);
  RegFolder* sub = tree.root.GetSubfolder(tree.root.AddSubfolder(nullptr), 0);
  RegItem* inSub = tree.Make(u"sub pic");
  ASSERT_EQ(sub->AddItem(inSub), 1);
  // Changing an item's id behind the folder's back makes its entry count as dead, so even the new
  // id finds nothing until RenewItemId is called. Calling that on the root also reaches an item in
  // a subfolder.
  item->SetObjectId(900001);
  inSub->SetObjectId(900002);
  EXPECT_EQ(tree.root.FindById(900001), nullptr);
  EXPECT_EQ(tree.root.RenewItemId(item), 1);
  EXPECT_EQ(tree.root.RenewItemId(inSub), 1);
  EXPECT_EQ(tree.root.FindById(900001), item);
  EXPECT_EQ(tree.root.GetItemAt(1), inSub);
}

TEST(FolderTreeTest, LayerAndTableFoldersTestTheRegistries) {
  OrvFolder<OrvLayer> layers;
  // The layer belongs to the unique_ptr, so the folder must not delete it as well.
  layers.SetFlagWord(0, 0);
  auto layer = std::make_unique<OrvLayer>();
  ASSERT_EQ(layers.AddItem(layer.get()), 1);
  ASSERT_NE(layers.GetAttributeObject(), nullptr);
  EXPECT_EQ(layers.GetItemAt(0), layer.get());
  // The folder is not told of this. The lookup notices by itself that the layer is gone, while the
  // entry still counts.
  layer.reset();
  EXPECT_EQ(layers.GetItemAt(0), nullptr);
  EXPECT_EQ(layers.CountItems(0), 1);

  OrvFolder<OrvDb> tables;
  OrvDb* table = new OrvDb();
  ASSERT_EQ(tables.AddItem(table), 1);
  EXPECT_EQ(tables.FindById(table->GetObjectId()), table);
}

}  // namespace
