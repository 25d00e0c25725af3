// The process heap's handling of freed memory.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Keeps up to keepBytes of freed heap memory in the process for reuse
// instead of handing it back to the system, and serves blocks of up to 32 MiB
// from the heap rather than from fresh mappings. A program that decodes,
// frees and decodes again many images of a few hundred KiB (map tiles) then
// reuses pages it has touched before; first touches of fresh pages cost far
// more than the decoding on some machines. Answers false when the C library
// refuses a setting.
bool KeepFreedMemory(std::size_t keepBytes);

// The free bytes the heap holds for reuse (returned neither to the system nor
// to a caller).
std::size_t HeldFreeBytes();
// The machine's physical memory in bytes (0 when the system does not say).
std::uint64_t PhysicalMemoryBytes();
// The memory that can be had without swapping: free pages and the caches
// the system can drop (MemAvailable), or only the free pages when the
// system does not say; 0 when neither is known.
std::uint64_t AvailableMemoryBytes();

}  // namespace plat
