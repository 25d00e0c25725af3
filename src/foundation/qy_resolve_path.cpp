#include "foundation/qy_resolve_path.h"

#include <optional>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

struct Parts {
  std::u16string drive, folder, name, ext;
};

Parts LibrarySplit(std::u16string_view path) {
  Parts p;
  QySplitPathParts(path, &p.drive, &p.folder, &p.name, &p.ext);
  return p;
}

Parts StandardSplit(std::u16string_view path) {
  Parts p;
  QyStdSplitPath(path, &p.drive, &p.folder, &p.name, &p.ext);
  return p;
}

std::u16string WithoutLeadingSeparator(const std::u16string& folder) {
  if (!folder.empty() && QyIsPathSeparator(folder[0])) return folder.substr(1);
  return folder;
}

// A drive counts as ready as the readiness cache says; an empty drive is ready
// only for a folder rooted at '/', the root of every path here.
bool IsReady(const std::u16string& drive, const std::u16string& folder) {
  if (drive.empty()) return !folder.empty() && folder[0] == u'/';
  return QyIsDriveReady(drive) != 0;
}

std::u16string Concat(const std::vector<std::u16string>& parts, size_t from, size_t to) {
  std::u16string out;
  for (size_t i = from; i < to; ++i) out += parts[i];
  return out;
}

class Search {
 public:
  Search(std::u16string& out, QyTriedPaths& tried) : out_(out), tried_(tried) {}

  // Tests one candidate; true when it exists (out then holds its path).
  bool Test(const std::u16string& candidate) {
    if (candidate.empty() || tried_.Contains(candidate)) return false;
    // A drive letter or a UNC share names nothing on this system; looked up,
    // such a candidate would only match folders named "C:" under the current
    // folder.
    if (!plat::IsWindowsFormPath(candidate) && QyIsDriveReady(candidate)) {
      if (auto found = plat::FindPathIgnoreCase(candidate)) {
        out_ = *found;
        return true;
      }
    }
    tried_.Add(candidate);
    return false;
  }

  // Any stretch of the base folder combined with any stretch of the name's
  // folder.
  bool Stretches(const Parts& b, const Parts& n, char16_t sep) {
    std::vector<std::u16string> baseParts, nameParts;
    QySplitFolderParts(b.folder, baseParts);
    QySplitFolderParts(n.folder, nameParts);
    const bool baseReady = IsReady(b.drive, b.folder);
    const bool nameReady = IsReady(n.drive, n.folder);
    const std::u16string file = n.name + n.ext;
    const std::u16string s(1, sep);
    for (size_t e1 = 0; e1 < baseParts.size(); ++e1) {
      for (size_t s1 = 0; s1 <= e1; ++s1) {
        const std::u16string y = Concat(baseParts, s1, e1);
        for (size_t e2 = 0; e2 < nameParts.size(); ++e2) {
          for (size_t s2 = 0; s2 <= e2; ++s2) {
            const std::u16string x = Concat(nameParts, s2, e2);
            if (baseReady) {
              const bool plain = y.empty() || x.empty() || QyIsPathSeparator(x[0]);
              if (Test(plain ? b.drive + y + x + s + file : b.drive + y + s + x + s + file)) return true;
              if (Test(b.drive + x + y + s + file)) return true;
            }
            if (nameReady) {
              if (Test(n.drive + y + x + s + file)) return true;
              if (Test(n.drive + x + y + s + file)) return true;
            }
          }
        }
      }
    }
    return false;
  }

 private:
  std::u16string& out_;
  QyTriedPaths& tried_;
};

std::u16string Unquoted(std::u16string_view name) {
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') {
    return std::u16string(name.substr(1, name.size() - 2));
  }
  return std::u16string(name);
}

}  // namespace

int QyResolveInFolder(std::u16string_view nameIn, std::u16string_view baseIn, std::u16string& out,
                      QyTriedPaths& tried) {
  const bool relative = QyIsRelativePath(nameIn);
  if (!relative && (QyGetPathKind(nameIn) >= 2 || QyFileExists(std::u16string(nameIn), 0))) {
    out = QyToLongPath(nameIn);
    return 1;
  }
  const std::u16string name = Unquoted(nameIn);
  out = name;
  const int options = QyGetSearchOptions();
  if (baseIn.empty() || options == 0) return 0;
  // An empty name names no file; every rule would find the base folder itself.
  if (name.empty()) {
    out = std::u16string(nameIn);
    return 0;
  }

  const std::u16string base = QyToLongPath(baseIn);
  const char16_t sep = QyPathSeparatorFor(base);
  const Parts bLib = LibrarySplit(base), bStd = StandardSplit(base);
  const Parts nLib = LibrarySplit(name), nStd = StandardSplit(name);
  Search search(out, tried);

  auto underBase = [&](const Parts& b, const Parts& n) {
    return search.Test(b.drive + b.folder + WithoutLeadingSeparator(n.folder) + n.name + n.ext);
  };

  // Relative rules.
  if (relative || options == 256) {
    if (underBase(bLib, nLib) || underBase(bStd, nStd)) return 1;
    if (options == 256) {
      out = std::u16string(nameIn);
      return 0;
    }
  }
  // 0x1: the name's folder under the base folder, then with its ".." steps.
  if (options & 0x1) {
    if (underBase(bLib, nLib) || underBase(bStd, nStd)) return 1;
    if (!bStd.folder.empty() && !nStd.folder.empty() &&
        search.Test(bStd.drive + QyJoinFolderSteps(bStd.folder, nStd.folder) + nStd.name + nStd.ext)) {
      return 1;
    }
  }
  // 0x2: the name's folder on the base's drive.
  if (options & 0x2) {
    const std::u16string folder = nLib.folder.empty() ? std::u16string(1, sep) : nLib.folder;
    if (search.Test(bLib.drive + folder + nLib.name + nLib.ext)) return 1;
    if (search.Test(bStd.drive + nStd.folder + nStd.name + nStd.ext)) return 1;
  }
  // 0x4: the file in the base folder itself.
  if (options & 0x4) {
    if (search.Test(bLib.drive + bLib.folder + nLib.name + nLib.ext)) return 1;
  }
  // 0x8: stretches of both folders.
  if (options & 0x8) {
    if (search.Stretches(bLib, nLib, sep) || search.Stretches(bStd, nStd, sep)) return 1;
  }
  out = std::u16string(nameIn);
  return 0;
}

std::u16string QyResolvePath(std::u16string_view name, std::u16string_view baseFolder) {
  if (!(QyGetResolveOptions() & 0x1) && name.size() > 1 && name.starts_with(u"\\\\")) {
    return std::u16string(name);
  }
  QyTriedPaths tried;
  std::u16string out;
  QyResolveInFolder(name, baseFolder, out, tried);
  return out;
}

std::u16string QyFindInFolders(std::u16string_view name, const std::vector<std::u16string>& bases) {
  if (!name.empty() && QyPathExists(name)) return std::u16string(name);
  for (const std::u16string& base : bases) {
    std::u16string found = QyResolvePath(name, base);
    if (!found.empty() && QyPathExists(found)) return found;
  }
  return {};
}

int QyResolveInFolders(std::u16string_view name, const std::vector<std::u16string>& bases, std::u16string& out) {
  const std::u16string found = QyFindInFolders(name, bases);
  if (found.empty()) return 0;
  out = plat::GetFullPathName(found);
  return 1;
}

std::u16string QyFindFilePath(std::u16string_view name, std::u16string_view base,
                              int tryAbsoluteFirst) {
  if (tryAbsoluteFirst) {
    const std::u16string absolute = QyMakeAbsolutePath(name, base);
    if (QyPathExists(absolute)) return absolute;
  }
  return QyResolvePath(name, base);
}

std::u16string QyFindBesideBase(std::u16string_view name, std::u16string_view base) {
  if (name.empty() || base.empty() || QyIsRelativePath(name) || QyGetPathKind(name) >= 2) return {};
  const Parts b = LibrarySplit(base);
  const Parts n = LibrarySplit(Unquoted(name));
  if (b.folder.empty() || (n.name.empty() && n.ext.empty())) return {};
  const char16_t sep = QyPathSeparatorFor(b.folder);
  std::vector<std::u16string> folders;
  QySplitFolderParts(n.folder, folders);
  // The trailing separator is a part of its own and names no folder.
  if (!folders.empty() && folders.back().size() == 1 && QyIsPathSeparator(folders.back()[0])) folders.pop_back();
  const std::u16string file = n.name + n.ext;
  for (size_t from = 0; from <= folders.size(); ++from) {
    std::u16string candidate = b.drive + b.folder;
    for (size_t k = from; k < folders.size(); ++k) {
      std::u16string_view part(folders[k]);
      if (!part.empty() && QyIsPathSeparator(part.front())) part.remove_prefix(1);
      if (part.empty()) continue;
      candidate.append(part);
      candidate.push_back(sep);
    }
    candidate += file;
    if (auto found = plat::FindPathIgnoreCase(candidate)) return *found;
  }
  return {};
}

std::u16string QyFindMemberPath(std::u16string_view name, std::u16string_view base, int tryAbsoluteFirst) {
  std::u16string beside = QyFindBesideBase(name, base);
  if (!beside.empty()) return beside;
  return QyFindFilePath(name, base, tryAbsoluteFirst);
}
