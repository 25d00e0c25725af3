// The safe save of an object split in two, so that the slow part can leave
// the thread that owns the object: that thread makes the file image (the
// bytes SaveFileSafely would write) and later applies the outcome to the
// object; any thread writes the image the safe way in between.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

class OrvBase;
class QyProgress;

// A file image: one block of the C heap (the memory file's own block, taken
// over without a copy) and its length.
struct OrvFileImage {
  struct Free {
    void operator()(uint8_t* block) const { std::free(block); }
  };
  std::unique_ptr<uint8_t[], Free> data;
  size_t size = 0;
  // The image holds a secret: its file is written with mode 0600.
  bool secret = false;
  bool Empty() const { return data == nullptr; }
};

// Whether a save of the object to path can be split: the object holds no
// file lock, the path is not zipped, replaced files are not moved to the
// trash, and an existing file at the path is not held by another process
// (then false with code 65637, as SaveFileSafely answers). With ownLockMoves
// the object's own lock on that very file is no hindrance:
// OrvCompleteSplitSave takes it again on the new file.
bool OrvCanSplitSave(const OrvBase& object, const std::u16string& path, int* code, bool ownLockMoves = false);

// The object's file image, as SaveFileSafely writes it (flags bit 0: the
// protected form under the object's password); 0 with the code on failure.
// sizeHint: the expected size (the last image's), so that the block seldom
// has to grow. Also stamps the save time, as SaveFileSafely does before its
// rename.
int OrvMakeFileImage(OrvBase& object, int flags, OrvFileImage* image, int* code, QyProgress* progress,
                     size_t sizeHint = 0);

// Writes the image to path the way SaveFileSafely puts a file in place:
// "name-.ext" beside the target, synced to the disk, renamed over the target
// in one step, the folder synced, the old file's mode and owner carried
// over. Touches no object, so that it may run on any thread; it waits for a
// safe save of the process that is under way (they share the temporary name). 1, or 0 with the code (101 not creatable, 111 write failed);
// a failed write leaves the target as it was and no temporary file.
int OrvWriteImageSafely(const std::u16string& path, const OrvFileImage& image, int* code);

// After the image reached path: the object takes the path as its own and
// watches it, and a lock it held goes over to the new file (what
// SaveFileSafely does after its rename, apart from the modified flag, which
// the caller owns while the write runs).
void OrvCompleteSplitSave(OrvBase& object, const std::u16string& path);
