// Map bookmarks: saved views of a project (area, coordinate system, scale,
// time), kept in a tree of lists. One bookmark of a tree is the selected one:
// the project's initial view. The tree is stored as a section of the project
// file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_rect.h"

class CFile;
class OrvBase;
struct OrvBlockEntry;
struct OrvBlockEntry16;

// A block a bookmark carries (its display mode or its print settings): the
// object made by the reader's maker, or, without a maker, the stored bytes
// kept as they are and written back unchanged.
struct OrvBookMarkBlock {
  std::unique_ptr<OrvBase> object;
  std::vector<uint8_t> bytes;
  bool Present() const { return object != nullptr || !bytes.empty(); }
  void Reset();
};

// Makers of the objects of the carried blocks; a null maker keeps the bytes.
struct OrvBookMarkMakers {
  OrvBase* (*dispMode)() = nullptr;
  OrvBase* (*printInfo)() = nullptr;
};

class OrvBookMark {
 public:
  OrvBookMark();
  ~OrvBookMark();
  OrvBookMark(const OrvBookMark&) = delete;
  OrvBookMark& operator=(const OrvBookMark&) = delete;

  // Sets every value; takes the display mode (may be null), drops the print
  // settings, marks the bookmark set and stamps it with the current time.
  void SetBookMark(const char16_t* title, const QyRotRect& view, int epsg, OrvBase* dispMode,
                   const char16_t* secondText, int valueByte, const char16_t* thirdText);
  // Copies what is asked for; answers the title.
  const std::u16string& GetView(QyRotRect* view, int* epsg, double* scale) const;

  // One record with its texts and blocks at the file's position; 1 when read.
  int Read(CFile* file, const OrvBookMarkMakers* makers = nullptr);
  void Write(CFile* file) const;

  int32_t id;
  int32_t isSet = 0;
  int32_t selected = 0;
  std::u16string title;
  int32_t epsg = 0;
  QyRotRect view;
  double scale = 0;
  double timeStamp;  // OLE date
  OrvBookMarkBlock dispMode;
  std::u16string secondText;
  OrvBookMarkBlock printInfo;
  int32_t valueByte = 0;
  std::u16string thirdText;
};

class OrvBookMarkList {
 public:
  OrvBookMarkList();
  ~OrvBookMarkList();
  OrvBookMarkList(const OrvBookMarkList&) = delete;
  OrvBookMarkList& operator=(const OrvBookMarkList&) = delete;

  // A new bookmark of the view; epsg is the code of the view's coordinate
  // system (0 for none). The display mode is taken (may be null).
  OrvBookMark* AddBookMark(const char16_t* title, const QyRotRect& view, int epsg, OrvBase* dispMode,
                           const char16_t* secondText);
  // The same at an index (a negative index counts as 0).
  OrvBookMark* InsertBookMark(int index, const char16_t* title, const QyRotRect& view, int epsg,
                              OrvBase* dispMode, const char16_t* secondText);
  // Takes a sub-list.
  void AddSubList(OrvBookMarkList* list);
  // Appends a bookmark or a sub-list (the list takes it).
  void TakeBookMark(std::unique_ptr<OrvBookMark> bookmark) { bookmarks_.push_back(std::move(bookmark)); }
  void TakeSubList(std::unique_ptr<OrvBookMarkList> list) { subLists_.push_back(std::move(list)); }

  int CountAll(int deep) const;
  // The n-th bookmark, own ones first, then each sub-list's tree in order;
  // it becomes the only selected one of the tree. Null out of range (every
  // selection cleared all the same).
  OrvBookMark* GetAt(int n);
  // The same without selecting; without deep only the own bookmarks count.
  OrvBookMark* FindAt(int n, int deep) const;
  void ClearSelection();
  // The first selected bookmark, own ones first, then depth first.
  OrvBookMark* GetSelected() const;

  int GetBookMarkCount() const { return static_cast<int>(bookmarks_.size()); }
  OrvBookMark* GetBookMark(int i) const { return bookmarks_[static_cast<size_t>(i)].get(); }
  int GetSubListCount() const { return static_cast<int>(subLists_.size()); }
  OrvBookMarkList* GetSubList(int i) const { return subLists_[static_cast<size_t>(i)].get(); }

  // The project file's section: appended to this list; 1 when read.
  int ReadSection(CFile* file, const OrvBlockEntry& entry, int64_t base,
                  const OrvBookMarkMakers* makers = nullptr);
  int ReadBlock(CFile* file, const OrvBlockEntry16& entry, int64_t base, const OrvBookMarkMakers* makers);
  // Writes the list and fills the entry; a list without bookmarks of its own
  // writes nothing and leaves the entry as it was.
  void WriteSection(CFile* file, OrvBlockEntry* entry, int64_t base) const;

  int32_t id;
  std::u16string title;

 private:
  // budget: the list blocks and records the file can still hold, so that
  // entries pointing back at lists already read cannot make the read endless.
  int ReadAt(CFile* file, int32_t count, int64_t offset, int64_t base, const OrvBookMarkMakers* makers,
             int64_t* budget);

  std::vector<std::unique_ptr<OrvBookMark>> bookmarks_;
  std::vector<std::unique_ptr<OrvBookMarkList>> subLists_;
};

// The project's initial view: an untitled bookmark of the view appended to
// the list and made the selected one of its tree.
OrvBookMark* OrvAddInitialView(OrvBookMarkList& list, const QyRotRect& view, int epsg);
