// The stored forms of the symbology record images: the 784-byte arc-pen
// record, the 712-byte polygon-brush record and the 724-byte point-pattern
// record (also text boxes), each a 262-character caption, the fields, and a
// last block of 128 bytes.
//
// - Compact forms (260, 188 and 200 bytes): the caption cut to 63
//   characters, every field 396 bytes lower than in the record, an attached
//   pointer as 1 or 0, the last 128 bytes left out. Rendering-parameter files
//   and the circle-display cells of attribute tables store these.
// - The 652-byte extension block: the whole caption and the last 128 bytes.
// - The vector-symbol item bodies: the 108-byte pen body and the 56-byte
//   brush body, with a 15-character caption.
//
// Every conversion takes a source and a destination image and fills the
// whole destination.
#pragma once
#include <cstdint>

constexpr int kOrvPenRecordSize = 784;
constexpr int kOrvPolBrushRecordSize = 712;
constexpr int kOrvPntPatRecordSize = 724;
constexpr int kOrvPenCompactSize = 260;
constexpr int kOrvPolBrushCompactSize = 188;
constexpr int kOrvPntPatCompactSize = 200;
constexpr int kOrvSymbolExtensionSize = 652;
constexpr int kOrvSymbolPenBodySize = 108;
constexpr int kOrvSymbolBrushBodySize = 56;

void OrvCompactPenRecord(const uint8_t* record, uint8_t* compact);
void OrvExpandPenRecord(const uint8_t* compact, uint8_t* record);
void OrvCompactPolBrushRecord(const uint8_t* record, uint8_t* compact);
void OrvExpandPolBrushRecord(const uint8_t* compact, uint8_t* record);
void OrvCompactPntPatRecord(const uint8_t* record, uint8_t* compact);
void OrvExpandPntPatRecord(const uint8_t* compact, uint8_t* record);

// Into the extension block, and back into the record (whose fields between
// the caption and the last 128 bytes are kept).
void OrvWritePenExtension(const uint8_t* record, uint8_t* block);
void OrvReadPenExtension(const uint8_t* block, uint8_t* record);
void OrvWritePolBrushExtension(const uint8_t* record, uint8_t* block);
void OrvReadPolBrushExtension(const uint8_t* block, uint8_t* record);
void OrvWritePntPatExtension(const uint8_t* record, uint8_t* block);
void OrvReadPntPatExtension(const uint8_t* block, uint8_t* record);

void OrvPenToSymbolItem(const uint8_t* record, uint8_t* body);
void OrvSymbolItemToPen(const uint8_t* body, uint8_t* record);
void OrvBrushToSymbolItem(const uint8_t* record, uint8_t* body);
void OrvSymbolItemToBrush(const uint8_t* body, uint8_t* record);
void OrvCopySymbolPenBody(const uint8_t* source, uint8_t* destination);
void OrvCopySymbolBrushBody(const uint8_t* source, uint8_t* destination);
