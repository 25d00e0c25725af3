/*
 * Checks listing, copying, deleting and changing attributes over whole folder trees, mostly by
 * doing the same job with find, cp, diff or stat and comparing the results. A shared sample tree
 * holds the difficult entries, and a folder beside it shows whether a call followed a link out.
 * Command output is split and sorted before it is compared, so the order in which a tool walks a
 * folder doesn't matter. Copies are also watched through a progress object that keeps each report
 * and can cancel at a chosen position.
 */
#include "foundation/qy_folder_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// The single quotes keep the shell from splitting or expanding the path. This holds for paths that
// contain no single quote themselves.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Empty lines are dropped and a last line without a newline still counts: "b\n\na" gives {"a",
// "b"}. Expected lists written by hand must therefore be in byte order.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// find's view of a tree: relative path, type, mode, size, link text, and for
// files and links the modification time to the nanosecond.
std::vector<std::string> FindView(const std::string& root) {
  // The cd makes the paths relative, so trees under different roots can compare equal. Folders are
  // printed without size and time, which leaves those two out of the comparison for them.
  return Lines(RunCommand("cd " + Quote(root) + " && find . -mindepth 1 \\( -type d -printf '%P %y %m\\n' \\) -o " +
                          "\\( -printf '%P %y %m %s %l %T@\\n' \\)"));
}

std::vector<std::string> Utf8(const std::vector<std::u16string>& list) {
  std::vector<std::string> out;
  for (const std::u16string& item : list) out.push_back(plat::ToUtf8(item));
  return out;
}

// A project folder as the office has them: hidden and read-only files,
// Japanese names, a link inside the tree and links that leave it.
struct ProjectTree {
  // The scratch folder holds both the tree and the outside folder, which lie side by side.
  // keep.txt is thus reached from the tree only through a link, and a change to it shows that a
  // link was followed.
  TestScratch dir;
  std::string root, outside;
  ProjectTree() {
    root = dir.Path("現場A");
    outside = dir.Path("outside");
    dir.Write("outside/keep.txt", "not ours");
    dir.Write("現場A/.hidden", "h");
    dir.Write("現場A/A.txt", "upper");
    dir.Write("現場A/b.txt", "lower");
    dir.Write("現場A/測量データ/点.csv", "1,2,3\n");
    dir.Write("現場A/測量データ/深い/記録.txt", std::string(200000, 'k'));
    dir.Write("現場A/ro.txt", "read only");
    ::chmod((root + "/ro.txt").c_str(), 0444);
    ::symlink("測量データ/点.csv", (root + "/inside-link").c_str());
    ::symlink(outside.c_str(), (root + "/outside-folder").c_str());
    ::symlink((outside + "/keep.txt").c_str(), (root + "/測量データ/outside-file").c_str());
    // No file is written in this folder, so it has to be created by itself.
    std::filesystem::create_directories(root + "/empty");
  }
  std::u16string Wide(const std::string& name = "") const { return plat::FromUtf8(name.empty() ? root : root + "/" + name); }
};

TEST(QyListFiles, SortsByCodeUnitsAndListsFoldersOnRequest) {
  TestScratch dir;
  dir.Write("d/b.txt");
  dir.Write("d/A.txt");
  dir.Write("d/sub/x.txt");
  std::vector<std::u16string> list;
  EXPECT_EQ(QyListFiles(dir.Wide("d/*.*"), list, 1), 3);
  // By code units 'A' (0x41) comes before 'b' (0x62), and both before 's'. The folder is named but
  // not entered: x.txt is not in the list.
  EXPECT_EQ(list, (std::vector<std::u16string>{dir.Wide("d/A.txt"), dir.Wide("d/b.txt"), dir.Wide("d/sub")}));
  list.clear();
  EXPECT_EQ(QyListFiles(dir.Wide("d/*.TXT"), list, 0), 2);  // case ignored
  EXPECT_EQ(QyListFiles(dir.Wide("missing/*.*"), list, 1), 0);
  EXPECT_EQ(QyListFiles(u"", list, 1), 0);
  // The calls that found nothing left the two earlier entries in place, so a caller who reuses a
  // list has to clear it.
  EXPECT_EQ(list.size(), 2u);
}

TEST(QyListFilesDeep, ListsDeepestFirstAndDescendsOnlyThroughMatchingFolders) {
  TestScratch dir;
  dir.Write("d/b.txt");
  dir.Write("d/A.txt");
  dir.Write("d/sub/x.txt");
  std::vector<std::u16string> list;
  // The answer is 3 although the list gets 4 entries, so take the number of entries from the list
  // and not from the answer. What lies in a folder comes before the folder's own name, an order in
  // which a caller can delete entries one by one.
  EXPECT_EQ(QyListFilesDeep(dir.Wide("d/*.*"), list, 1), 3);
  EXPECT_EQ(list, (std::vector<std::u16string>{dir.Wide("d/sub/x.txt"), dir.Wide("d/A.txt"), dir.Wide("d/b.txt"),
                                               dir.Wide("d/sub")}));
  list.clear();
  EXPECT_EQ(QyListFilesDeep(dir.Wide("d/*.txt"), list, 5), 2);
  EXPECT_EQ(list.size(), 2u);  // "sub" does not match: not entered
  list.clear();
  EXPECT_EQ(QyListFilesDeep(dir.Wide("d/*.*"), list, 0), 2);  // depth 0: files only
}

// The last level reached lists its files alone, as `find -maxdepth` with
// files below it: a folder is named only where depth remains to enter it.
TEST(QyListFilesDeep, TheLastLevelReachedNamesNoFolders) {
  TestScratch dir;
  dir.Write("d/a.txt");
  dir.Write("d/sub/x.txt");
  dir.Write("d/sub/deeper/y.txt");
  std::vector<std::u16string> list;
  // Depth 1 allows one step down, into sub. There no depth remains, so deeper is neither named nor
  // entered and y.txt is not found.
  EXPECT_EQ(QyListFilesDeep(dir.Wide("d/*.*"), list, 1), 2);
  EXPECT_EQ(list, (std::vector<std::u16string>{dir.Wide("d/sub/x.txt"), dir.Wide("d/a.txt"), dir.Wide("d/sub")}));
}

TEST(QyListFilesDeep, NamesWhatFindNamesAndNeverLeavesTheTree) {
  ProjectTree tree;
  std::vector<std::u16string> list;
  QyListFilesDeep(tree.Wide() + u"/*.*", list, 9999);
  std::vector<std::string> ours = Utf8(list);
  std::sort(ours.begin(), ours.end());
  // find names links but does not follow them by default, so equal lists mean that the links
  // appear here as plain entries too.
  EXPECT_EQ(ours, Lines(RunCommand("find " + Quote(tree.root) + " -mindepth 1")));
  // Following outside-folder would add a path that ends in keep.txt. The link outside-file points
  // to that file but doesn't carry its name.
  for (const std::string& path : ours) EXPECT_EQ(path.find("keep.txt"), std::string::npos) << path;
}

TEST(QyCopyFolder, CopiesWhatCpArchiveCopies) {
  ProjectTree tree;
  const std::string ours = tree.dir.Path("ours"), theirs = tree.dir.Path("theirs");
  ASSERT_EQ(QyCopyFolder(tree.Wide(), plat::FromUtf8(ours), nullptr, nullptr, 9999), 1);
  // The target must not exist yet: cp would otherwise put the copy inside it, one level too deep.
  RunCommand("cp -a " + Quote(tree.root) + " " + Quote(theirs));
  const std::vector<std::string> expected = FindView(theirs);
  // Two empty views would be equal as well. The sample tree has 12 entries below its root, so more
  // than 10 shows that the commands really listed it.
  ASSERT_GT(expected.size(), 10u);
  EXPECT_EQ(FindView(ours), expected);
  // The view compares names, modes, sizes and times; diff adds the contents. The echo gives a
  // positive answer to test, since diff prints nothing for equal trees.
  EXPECT_EQ(RunCommand("diff -r --no-dereference " + Quote(ours) + " " + Quote(theirs) + " && echo same"), "same\n");
}

TEST(QyCopyFolder, SkipsInstallMediaKeepsFilteredFilesAndHonoursDepth) {
  TestScratch dir;
  for (const char* name : {"src/AutoRun.inf", "src/setup.EXE", "src/start.BAT", "src/a.tif", "src/sub/b.tif", "src/sub/c.txt"})
    dir.Write(name);
  ASSERT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("all"), nullptr, nullptr, 9999), 1);
  // AutoRun.inf and start.BAT are left behind, while setup.EXE is copied like any other file.
  EXPECT_EQ(Lines(RunCommand("cd " + Quote(dir.Path("all")) + " && find . -type f")),
            (std::vector<std::string>{"./a.tif", "./setup.EXE", "./sub/b.tif", "./sub/c.txt"}));
  // Depth 0 copies the files of the top folder and doesn't create its subfolders.
  ASSERT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("flat"), nullptr, nullptr, 0), 1);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("flat/sub")));
  EXPECT_TRUE(TestScratch::Exists(dir.Path("flat/a.tif")));
  // The plus sign turns the lambda into a plain function pointer. A nonzero answer keeps the file.
  auto onlyTif = +[](const char16_t* path) { return std::u16string(path).ends_with(u".tif") ? 1 : 0; };
  ASSERT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("tif"), nullptr, onlyTif, 9999), 1);
  // The name sub doesn't end in .tif, yet sub/b.tif arrives, so the filter doesn't hold back
  // folders.
  EXPECT_EQ(Lines(RunCommand("cd " + Quote(dir.Path("tif")) + " && find . -type f")),
            (std::vector<std::string>{"./a.tif", "./sub/b.tif"}));
  EXPECT_EQ(QyCopyFolder(u"", dir.Wide("x"), nullptr, nullptr, 9999), 0);
  EXPECT_EQ(QyCopyFolder(dir.Wide("missing"), dir.Wide("x"), nullptr, nullptr, 9999), 0);
}

TEST(QyCopyFolder, AFileThatCannotBeCopiedEndsTheCopy) {
  TestScratch dir;
  dir.Write("src/b.txt");
  // The pipe's name sorts before b.txt, so b.txt is still uncopied when the pipe ends the copy.
  ASSERT_EQ(::mkfifo(dir.Path("src/a.pipe").c_str(), 0600), 0);  // no file to copy
  dir.Write("ro/a.txt", "old");
  ::chmod(dir.Path("ro/a.txt").c_str(), 0444);
  EXPECT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("dst"), nullptr, nullptr, 9999), 0);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("dst/b.txt")));
  dir.Write("src2/a.txt", "new");
  EXPECT_EQ(QyCopyFolder(dir.Wide("src2"), dir.Wide("ro"), nullptr, nullptr, 9999), 0);  // read-only target
  EXPECT_EQ(TestScratch::ReadFile(dir.Path("ro/a.txt")), "old");
}

// Records what a copy reports and answers cancel at the position given.
class CopyRecorder : public QyProgress {
 public:
  // The default of -1 is never reached by the positions in these tests, which start at 1, so such
  // a recorder doesn't cancel.
  explicit CopyRecorder(int64_t stopAt = -1) : stopAt_(stopAt) {}
  void SetText(const char16_t* text) override { texts.emplace_back(text); }
  int SetProgress(int64_t done, int64_t total) override {
    positions.emplace_back(done, total);
    return done == stopAt_ ? 1 : 0;
  }
  std::vector<std::u16string> texts;
  std::vector<std::pair<int64_t, int64_t>> positions;

 private:
  int64_t stopAt_;
};

TEST(QyCopyFolder, ReportsEachFileAgainstTheCountedTotal) {
  TestScratch dir;
  dir.Write("src/a.txt", "aa");
  dir.Write("src/sub/b.txt", "bbb");
  dir.Write("src/sub/deeper/c.txt", "c");
  CopyRecorder progress;
  ASSERT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("dst"), &progress, nullptr, 9999), 1);
  EXPECT_EQ(TestScratch::ReadFile(dir.Path("dst/sub/deeper/c.txt")), "c");
  EXPECT_EQ(TestScratch::ReadFile(dir.Path("dst/sub/b.txt")), "bbb");
  ASSERT_EQ(progress.texts.size(), 3u);
  // rfind with position 0 tests only the start of the text, so this checks that each text begins
  // with the source folder's path.
  for (const std::u16string& text : progress.texts) EXPECT_EQ(text.rfind(dir.Wide("src"), 0), 0u) << plat::ToUtf8(text);
  // A small file counts one unit; each report follows its file.
  ASSERT_EQ(progress.positions.size(), 3u);
  // The expected reports are (1, 3), (2, 3) and (3, 3). The total is right from the first one, so
  // the files are counted before the copying starts.
  for (size_t i = 0; i < progress.positions.size(); ++i)
    EXPECT_EQ(progress.positions[i], (std::pair<int64_t, int64_t>{static_cast<int64_t>(i) + 1, 3}));
}

TEST(QyCopyFolder, AProgressAnsweringCancelStopsTheCopy) {
  TestScratch dir;
  for (const char* name : {"src/1.txt", "src/2.txt", "src/3.txt", "src/4.txt"}) dir.Write(name);
  CopyRecorder progress(2);
  EXPECT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("dst"), &progress, nullptr, 9999), 0);
  int copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path("dst"))) copied += entry.is_regular_file();
  // The cancel answers the report made after the second file, so that file is already complete.
  // Finished files stay in the target.
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(progress.positions.back(), (std::pair<int64_t, int64_t>{2, 4}));
}

TEST(QyCopyFolder, ACancelInsideALargeFileRemovesTheCutFileAndAnswersCancel) {
  TestScratch dir;
  dir.Write("src/big.bin", std::string(3 << 20, 'b'));  // 48 units of 64 KiB, + 1
  CopyRecorder progress(17);                             // 1 MiB copied: 16 units + 1
  EXPECT_EQ(QyCopyFolder(dir.Wide("src"), dir.Wide("dst"), &progress, nullptr, 9999), 0);
  EXPECT_FALSE(TestScratch::Exists(dir.Path("dst/big.bin")));
  ASSERT_FALSE(progress.positions.empty());
  // The first report comes at 17 of 49, not at 1, so positions inside a large file are told only
  // after a full 1 MiB.
  EXPECT_EQ(progress.positions.front(), (std::pair<int64_t, int64_t>{17, 49}));
}

TEST(QyDeleteFolderTree, KeepsReadOnlyFilesAndNeverFollowsALinkOut) {
  ProjectTree tree;
  // The answer is 0 because something is left, not because the work stopped: all that could be
  // deleted is gone, and only ro.txt and the folder that holds it remain.
  EXPECT_EQ(QyDeleteFolderTree(tree.Wide()), 0);  // ro.txt stays
  EXPECT_EQ(Lines(RunCommand("find " + Quote(tree.root))),
            (std::vector<std::string>{tree.root, tree.root + "/ro.txt"}));
  EXPECT_EQ(TestScratch::ReadFile(tree.outside + "/keep.txt"), "not ours");
  EXPECT_EQ(QyDeleteFolderTree(u""), 0);
}

TEST(QyDeleteFolder, RemovesWhatCanGoNowWhenAskedAndKeepsFilesOnRequest) {
  ProjectTree tree;
  // The three deletions work on the same tree, each on what the one before left, so their order
  // matters. This first one answers 0 because the folders that hold files remain.
  EXPECT_EQ(QyDeleteFolder(tree.Wide(), kQyKeepFiles), 0);
  EXPECT_FALSE(TestScratch::Exists(tree.root + "/empty"));  // empty folders go
  EXPECT_TRUE(TestScratch::Exists(tree.root + "/測量データ/深い/記録.txt"));
  EXPECT_EQ(QyDeleteFolder(tree.Wide(), 0), 0);  // the read-only file holds its folder
  EXPECT_TRUE(TestScratch::Exists(tree.root + "/ro.txt"));
  // With this flag the read-only file goes too, and at once: the root no longer exists when the
  // call returns.
  EXPECT_EQ(QyDeleteFolder(tree.Wide(), kQyDeleteAtRestart), 1);
  EXPECT_FALSE(TestScratch::Exists(tree.root));
  EXPECT_EQ(TestScratch::ReadFile(tree.outside + "/keep.txt"), "not ours");
}

TEST(QySetAttributesTree, ClearsReadOnlyThroughTheTreeButNotThroughLinks) {
  ProjectTree tree;
  ::chmod((tree.root + "/測量データ/点.csv").c_str(), 0444);
  ::chmod((tree.outside + "/keep.txt").c_str(), 0444);
  // The first mask is cleared and the second set, and 0x01 is the read-only bit. Clearing it takes
  // 444 to 644, so write permission comes back for the owner alone. The nested 点.csv changes as
  // well, while keep.txt, reached only through links, stays at 444.
  QySetAttributesTree(tree.Wide(), 0x01, 0, 1);
  EXPECT_EQ(RunCommand("stat -c %a " + Quote(tree.root + "/ro.txt") + " " + Quote(tree.root + "/測量データ/点.csv") +
                       " " + Quote(tree.outside + "/keep.txt")),
            "644\n644\n444\n");
  // With the masks the other way round, the bit is set, and b.txt loses its write permission.
  EXPECT_EQ(QySetFileAttributes(tree.Wide("b.txt"), 0, 0x01), 1);
  EXPECT_EQ(RunCommand("stat -c %a " + Quote(tree.root + "/b.txt")), "444\n");
  EXPECT_EQ(QySetFileAttributes(tree.Wide("missing"), 0x01, 0), 0);
  // Successes are not told; entries that refuse are, with the error number:
  // the kernel's read-only status files refuse even their owner.
  std::vector<std::pair<std::u16string, int>> failed;
  QySetAttributesTree(tree.Wide(), 0x01, 0, 1, [&](const std::u16string& path, int error) {
    failed.emplace_back(path, error);
  });
  EXPECT_TRUE(failed.empty());
  QySetAttributesTree(u"/proc/sys/fs", 0x01, 0, 0, [&](const std::u16string& path, int error) {
    failed.emplace_back(path, error);
  });
  ASSERT_FALSE(failed.empty());
  // Other entries may refuse too, and which ones exist depends on the kernel, so the test looks
  // for one known entry and not for an exact list.
  EXPECT_NE(std::find(failed.begin(), failed.end(), std::pair<std::u16string, int>(u"/proc/sys/fs/file-nr", EPERM)),
            failed.end());
}

TEST(QyMakeDirs, CreatesEveryLevelAndAgain) {
  TestScratch dir;
  EXPECT_EQ(QyMakeDirs(dir.Wide("a/b/c/")), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("a/b/c")));
  // A tree that is already there counts as success, so callers needn't check for it first.
  EXPECT_EQ(QyMakeDirs(dir.Wide("a/b/c")), 1);
  EXPECT_EQ(QyMakeDirs(u""), 0);
  dir.Write("file");
  EXPECT_EQ(QyMakeDirs(dir.Wide("file/x")), 0);
  EXPECT_EQ(QyMakeDirsEx(dir.Wide("shared/one"), 1), 1);
  // 2775 is full access for owner and group plus the set-group-ID bit, which makes new entries
  // take the folder's group. Both levels must have it, not just the last. A mode passed to mkdir
  // is reduced by the umask: with 022, 775 would become 755.
  EXPECT_EQ(RunCommand("stat -c %a " + Quote(dir.Path("shared")) + " " + Quote(dir.Path("shared/one"))), "2775\n2775\n");
}

}  // namespace
