// Stand-in for the system's text comparison with folding flags
// (CompareStringW): texts are folded by the requested flags and then compared
// code point by code point; the result is 1 (less), 2 (equal) or 3
// (greater), 0 for bad arguments. The order of the user's locale collation
// is plat::CollateCompare (plat_collate.h).
#pragma once

namespace plat {

constexpr unsigned kNormIgnoreCase = 0x00000001;
constexpr unsigned kNormIgnoreNonSpace = 0x00000002;
constexpr unsigned kNormIgnoreSymbols = 0x00000004;
constexpr unsigned kSortStringSort = 0x00001000;
constexpr unsigned kNormIgnoreKanaType = 0x00010000;
constexpr unsigned kNormIgnoreWidth = 0x00020000;

constexpr int kCompareLess = 1;
constexpr int kCompareEqual = 2;
constexpr int kCompareGreater = 3;

// Lengths of -1 mean zero-terminated.
int CompareStringW(unsigned flags, const char16_t* a, int length_a, const char16_t* b,
                   int length_b);

// One UTF-16 unit in lower case (ASCII, Latin-1, Greek, Cyrillic and the
// full-width Latin letters): the order of the C run time's case-insensitive
// comparisons, which compare lower-cased units ('_' sorts before letters).
char16_t FoldCase(char16_t c);

}  // namespace plat
