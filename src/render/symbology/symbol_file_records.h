// The file forms of the symbology records inside the record lists of the
// binary form: a compact part of fixed size (arc pen 260 bytes, polygon
// brush 188, point pattern 200) with a 63-character caption, the attached
// blocks the record owns, and, in the full form, a 652-byte extension block
// with the whole caption and the record's 128 extension bytes.
//
// Readers answer 1, or 0 when a part yields no byte at all (a null record
// also gives 0); a block that does not read is dropped and the record kept.
// Writers do nothing for a null record; file exceptions reach the caller.
#pragma once
#include "render/symbology/symbol_records.h"

class CFile;

constexpr int kArcPenCompactSize = 260;
constexpr int kPolBrushCompactSize = 188;
constexpr int kPntPatCompactSize = 200;
constexpr int kRecordExtensionBlockSize = 652;

int ReadArcPenFileRecord(CFile* file, ArcPen* pen);
void WriteArcPenFileRecord(CFile* file, const ArcPen* pen);
int ReadArcPenCompact(CFile* file, ArcPen* pen);
void WriteArcPenCompact(CFile* file, const ArcPen* pen);

int ReadPolBrushFileRecord(CFile* file, PolBrush* brush);
void WritePolBrushFileRecord(CFile* file, const PolBrush* brush);
int ReadPolBrushCompact(CFile* file, PolBrush* brush);
void WritePolBrushCompact(CFile* file, const PolBrush* brush);

int ReadPntPatFileRecord(CFile* file, PntPat* pattern);
void WritePntPatFileRecord(CFile* file, const PntPat* pattern);
int ReadPntPatCompact(CFile* file, PntPat* pattern);
void WritePntPatCompact(CFile* file, const PntPat* pattern);
