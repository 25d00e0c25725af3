// Finding a file whose stored path no longer holds: candidate paths are built
// from the base folder (the folder of the storing file) and the parts of the
// stored name under the search options (QySetSearchOptions), and the first
// one that exists wins. Names made on Windows resolve too: candidates are
// looked up with both separators and, when the exact name is missing, with
// each folder and file name matched without regard to case.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The candidates of one resolve, each tested once; kept in the order tested.
class QyTriedPaths {
 public:
  bool Contains(const std::u16string& path) const { return set_.count(path) != 0; }
  void Add(const std::u16string& path) {
    if (set_.insert(path).second) order_.push_back(path);
  }
  const std::vector<std::u16string>& InOrder() const { return order_; }

 private:
  std::unordered_set<std::u16string> set_;
  std::vector<std::u16string> order_;
};

// The found path, or the name unchanged. UNC names ("\\srv\...") are returned
// at once unless bit 0x1 of the resolve options is set.
std::u16string QyResolvePath(std::u16string_view name, std::u16string_view baseFolder);

// The first place a name is found: the name as it stands (a relative one
// against the current folder), else QyResolvePath (name, base) for each base
// in turn. The path found, as found; empty when nothing exists.
std::u16string QyFindInFolders(std::u16string_view name, const std::vector<std::u16string>& bases);

// The full form (plat::GetFullPathName: "." and ".." resolved, Windows forms
// kept) of QyFindInFolders (name, bases): 1 with it in out; 0 when nothing
// exists, out untouched.
int QyResolveInFolders(std::u16string_view name, const std::vector<std::u16string>& bases, std::u16string& out);

// When tryAbsoluteFirst is set and the absolute form of the name against base
// exists, that form; otherwise QyResolvePath (name, base).
std::u16string QyFindFilePath(std::u16string_view name, std::u16string_view base,
                              int tryAbsoluteFirst);

// A stored absolute name looked for beside the storing file before its
// stored place is taken: the folder of base (a folder ending with a
// separator, or a file standing for its folder) joined with the name's
// folders, from all of them down to none (the file in that folder itself),
// the first that exists, as it stands on disk. Files copied to another
// folder together with the file that refers to them are so found in the
// copy, and the copy never reaches back into the folder it came from. Empty
// for a relative name, an address, an empty base, or when nothing by that
// name lies beside the base.
std::u16string QyFindBesideBase(std::u16string_view name, std::u16string_view base);

// The file of a member that a storing file refers to (a project's layers,
// tables, pictures; a layer's image): QyFindBesideBase first, else
// QyFindFilePath (name, base, tryAbsoluteFirst).
std::u16string QyFindMemberPath(std::u16string_view name, std::u16string_view base, int tryAbsoluteFirst);

// Searches the candidates in order. 1 with the found path in out (as it
// stands on disk, '/' separated, for a candidate found by the search), or 0
// with out = the name unquoted (no base, or search off) or the name as given
// (nothing found). Candidates not found are added to tried.
int QyResolveInFolder(std::u16string_view name, std::u16string_view baseFolder, std::u16string& out,
                      QyTriedPaths& tried);
