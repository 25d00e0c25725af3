// Movable-memory blocks as the clipboard and data exchange of the other
// system pass them: here a block is a heap block whose handle is its
// address, registered in a process-wide table of live blocks with its size
// and lock count, so that a handle can be checked without touching memory.
#pragma once
#include <cstddef>

using QyGlobalHandle = void*;

// A new block of `size` bytes (zero-filled when asked); null for size 0 or
// when there is no memory.
QyGlobalHandle QyAllocGlobal(size_t size, int zero);
// The size of a live block, 0 for any other handle.
size_t QyGlobalSize(QyGlobalHandle handle);
// The block's bytes, its lock count raised; null for a handle that is not live.
void* QyLockGlobal(QyGlobalHandle handle);
// Lowers the lock count; 1 while the block stays locked.
int QyUnlockGlobal(QyGlobalHandle handle);

// 1 when the handle is non-null, a multiple of 4 and a live block of a size
// above 0 (the table answers; the handle is never read through).
int QyIsValidGlobal(QyGlobalHandle handle);
// A new block of the same size holding the same bytes; null for a handle
// that is not valid.
QyGlobalHandle QyCopyGlobal(QyGlobalHandle handle);
// Unlocks a valid block as often as it is locked and frees it.
void QyFreeGlobal(QyGlobalHandle handle);
// The same for the block that holds a pointer into it.
void QyFreeGlobalPtr(const void* pointer);
