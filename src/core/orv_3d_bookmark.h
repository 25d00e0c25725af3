// 3-D view bookmarks: stored sets of 3-D view values, kept in a tree of
// lists beside the map bookmarks and stored as a section of the project
// file. Nothing in the program reads or changes the values: the project
// carries them through its file as they are.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
struct OrvBlockEntry;
struct OrvBlockEntry16;

class Orv3DBookMark {
 public:
  static constexpr int kSwitchCount = 256;

  // The next id of the 3-D counter, the time stamp now, and the defaults of
  // every view value.
  Orv3DBookMark();

  // One 696-byte record and its title at the file's position; 1 when read.
  int Read(CFile* file);
  void Write(CFile* file) const;

  int32_t id;
  int32_t flagA = 0;
  int32_t flagB = 0;
  int32_t valueC = 1;
  std::u16string title;
  double timeStamp;  // OLE date
  double factorD = 1.0;
  double valueE = 0.0;
  double p1[3] = {0, 0, -2};
  double p2[3] = {-45, 0, 0};
  double p3[3] = {0, 0, 0};
  uint8_t switches[kSwitchCount];
  int32_t valueF = 0;
  double valueG = 0.0;
};

class Orv3DBookMarkList {
 public:
  Orv3DBookMarkList();
  ~Orv3DBookMarkList();
  Orv3DBookMarkList(const Orv3DBookMarkList&) = delete;
  Orv3DBookMarkList& operator=(const Orv3DBookMarkList&) = delete;

  // Own bookmarks, and with deep those of every sub-list too.
  int CountAll(int deep) const;
  int GetBookMarkCount() const { return static_cast<int>(bookmarks_.size()); }
  Orv3DBookMark* GetBookMark(int i) const { return bookmarks_[static_cast<size_t>(i)].get(); }
  int GetSubListCount() const { return static_cast<int>(subLists_.size()); }
  Orv3DBookMarkList* GetSubList(int i) const { return subLists_[static_cast<size_t>(i)].get(); }
  // Appends a bookmark or a sub-list (the list takes it).
  void TakeBookMark(std::unique_ptr<Orv3DBookMark> bookmark) { bookmarks_.push_back(std::move(bookmark)); }
  void TakeSubList(std::unique_ptr<Orv3DBookMarkList> list) { subLists_.push_back(std::move(list)); }

  // The project file's section: appended to this list; 1 when read.
  int ReadSection(CFile* file, const OrvBlockEntry& entry, int64_t base);
  int ReadBlock(CFile* file, const OrvBlockEntry16& entry, int64_t base);
  // Writes the list and fills the entry; a list without bookmarks of its own
  // writes nothing and leaves the entry as it was.
  void WriteSection(CFile* file, OrvBlockEntry* entry, int64_t base) const;

  int32_t id;
  std::u16string title;

 private:
  int ReadAt(CFile* file, int32_t count, int64_t offset, int64_t base);

  std::vector<std::unique_ptr<Orv3DBookMark>> bookmarks_;
  std::vector<std::unique_ptr<Orv3DBookMarkList>> subLists_;
};
