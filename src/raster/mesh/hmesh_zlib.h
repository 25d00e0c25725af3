// Cells through zlib and whole reads and writes of large blocks on the
// program's file class, in pieces that fit its 32-bit counts.
#pragma once
#include <cstdint>

class CFile;

// One zlib stream of the bytes written at the file's position: the bytes
// written, or 0 when deflating failed (the file's position is then wherever
// the writing stopped).
int64_t HMeshDeflateToFile(const void* source, int64_t length, CFile* file);
// Inflates the stream of `compressed` bytes at the file's position into the
// destination: the bytes produced, or -1 for a damaged stream or one that
// ends before its end.
int64_t HMeshInflateFromFile(CFile* file, int64_t compressed, void* dest, int64_t capacity);
// Inflates a stream held in memory; the same answers.
int64_t HMeshInflateBytes(const void* source, int64_t length, void* dest, int64_t capacity);
void HMeshWriteFully(CFile* file, const void* data, int64_t length);
// 1 when every byte arrived.
int HMeshReadFully(CFile* file, void* data, int64_t length);
