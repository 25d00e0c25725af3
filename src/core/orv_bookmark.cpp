/*
 * Builds and searches a tree in which each list owns its bookmarks and sub-lists. Insertion fills
 * a new bookmark through SetBookMark and returns a pointer that the list goes on owning. Lookup
 * and counting both take a list's own bookmarks before its sub-lists, and FindAt relies on
 * CountAll to step over a sub-list. Selection is a flag on the bookmark itself, which GetAt clears
 * before setting one.
 */
#include "core/orv_bookmark.h"

#include <algorithm>

#include "core/orv_base.h"

namespace {

// Lists and bookmarks draw their ids from one process-wide counter.
int32_t NextBookMarkId() {
  // Counting up before returning makes 1 the first id. The record does not store it, so a bookmark
  // read from a file keeps the id its constructor drew.
  static int32_t counter = 0;
  return ++counter;
}

}  // namespace

void OrvBookMarkBlock::Reset() {
  object.reset();
  bytes.clear();
}

OrvBookMark::OrvBookMark() : id(NextBookMarkId()), timeStamp(OrvCurrentOleDate()) {}

OrvBookMark::~OrvBookMark() = default;

void OrvBookMark::SetBookMark(const char16_t* newTitle, const QyRotRect& newView, int code, OrvBase* mode,
                              const char16_t* second, int value, const char16_t* third) {
  title = newTitle != nullptr ? newTitle : u"";
  secondText = second != nullptr ? second : u"";
  view = newView;
  dispMode.Reset();
  // Reset deletes the object held so far, so mode must not be that same object.
  dispMode.object.reset(mode);
  isSet = 1;
  timeStamp = OrvCurrentOleDate();
  printInfo.Reset();
  // Only the low byte is kept, since the record has one byte for it: 300 becomes 44.
  valueByte = value & 0xff;
  thirdText = third != nullptr ? third : u"";
  epsg = code;
}

const std::u16string& OrvBookMark::GetView(QyRotRect* out, int* code, double* outScale) const {
  if (out) *out = view;
  if (code) *code = epsg;
  if (outScale) *outScale = scale;
  return title;
}

OrvBookMarkList::OrvBookMarkList() : id(NextBookMarkId()) {}

OrvBookMarkList::~OrvBookMarkList() = default;

OrvBookMark* OrvBookMarkList::AddBookMark(const char16_t* newTitle, const QyRotRect& view, int epsg,
                                          OrvBase* dispMode, const char16_t* secondText) {
  return InsertBookMark(GetBookMarkCount(), newTitle, view, epsg, dispMode, secondText);
}

OrvBookMark* OrvBookMarkList::InsertBookMark(int index, const char16_t* newTitle, const QyRotRect& view, int epsg,
                                             OrvBase* dispMode, const char16_t* secondText) {
  auto bookmark = std::make_unique<OrvBookMark>();
  bookmark->SetBookMark(newTitle, view, epsg, dispMode, secondText, 0, nullptr);
  // With three bookmarks, index -2 becomes 0 and index 9 becomes 3, which appends.
  const size_t at = static_cast<size_t>(std::clamp(index, 0, GetBookMarkCount()));
  OrvBookMark* added = bookmark.get();
  bookmarks_.insert(bookmarks_.begin() + static_cast<std::ptrdiff_t>(at), std::move(bookmark));
  return added;
}

void OrvBookMarkList::AddSubList(OrvBookMarkList* list) {
  if (list != nullptr) subLists_.emplace_back(list);
}

int OrvBookMarkList::CountAll(int deep) const {
  int count = GetBookMarkCount();
  if (deep)
    for (const auto& list : subLists_) count += list->CountAll(deep);
  return count;
}

OrvBookMark* OrvBookMarkList::FindAt(int n, int deep) const {
  if (n < 0) return nullptr;
  if (n < GetBookMarkCount()) return bookmarks_[static_cast<size_t>(n)].get();
  if (!deep) return nullptr;
  n -= GetBookMarkCount();
  for (const auto& list : subLists_) {
    if (OrvBookMark* found = list->FindAt(n, deep)) return found;
    // With two own bookmarks and sub-lists of three and four, n = 6 becomes 4, misses the first
    // sub-list, becomes 1 and finds bookmark 1 of the second.
    n -= list->CountAll(deep);
  }
  return nullptr;
}

OrvBookMark* OrvBookMarkList::GetAt(int n) {
  // Clearing reaches this list and those below it, not a parent list.
  ClearSelection();
  OrvBookMark* found = FindAt(n, 1);
  if (found) found->selected = 1;
  return found;
}

void OrvBookMarkList::ClearSelection() {
  for (const auto& bookmark : bookmarks_) bookmark->selected = 0;
  for (const auto& list : subLists_) list->ClearSelection();
}

OrvBookMark* OrvBookMarkList::GetSelected() const {
  for (const auto& bookmark : bookmarks_)
    if (bookmark->selected) return bookmark.get();
  for (const auto& list : subLists_)
    if (OrvBookMark* found = list->GetSelected()) return found;
  return nullptr;
}

OrvBookMark* OrvAddInitialView(OrvBookMarkList& list, const QyRotRect& view, int epsg) {
  const int before = list.CountAll(1);
  list.AddBookMark(u"", view, epsg, nullptr, nullptr);
  return list.GetAt(before);
}
