// The XML elements of the symbology records: <ArcPen>, <PolBrush>, <PntPat>
// and the vector symbol <VSymbol> that pens, brushes and point patterns may
// carry. Pattern bitmaps go into files beside the XML (<BitmapFile>).
//
// Depth is how deeply an element stands in vector symbols: 0 for an element
// of a list, one more inside each symbol. <ScaleDispControl> is written only
// at depth 0 or less, and a brush not at all at depth 4 or more.
//
// The readers clear the record first (the record is taken as holding no
// blocks) and always answer 1; the bitmap or symbol they read belongs to the
// record from then on.
#pragma once
#include <cstdint>
#include <string>

#include "render/symbology/symbol_records.h"

class COXParserElement;
class OrvBaseParser;
class OrvXmlWrite;

// The style attributes of a pen: Style, and for a geometric pen (bit 16)
// Geometric, EndCap, Join and its hatch Pattern.
std::u16string OrvPenStyleText(uint32_t style, int32_t pattern);
// The Pattern (or ExHatch for the codes 10-62) and Mode attributes of a brush.
std::u16string OrvBrushPatternText(int pattern, int mode);

void WriteArcPen(OrvXmlWrite* writer, int level, const ArcPen& pen, int depth);
void WritePolBrush(OrvXmlWrite* writer, int level, const PolBrush& brush, int depth);
void WritePntPat(OrvXmlWrite* writer, int level, const PntPat& pattern, int depth = 0);
// The symbol block of `size` bytes; parts that would run past it are left out.
void WriteVSymbol(OrvXmlWrite* writer, int level, const uint8_t* block, uint32_t size, int depth);

int ReadArcPen(OrvBaseParser* parser, const COXParserElement* element, ArcPen* pen);
int ReadPolBrush(OrvBaseParser* parser, const COXParserElement* element, PolBrush* brush);
int ReadPntPat(OrvBaseParser* parser, const COXParserElement* element, PntPat* pattern);
// A new symbol block (owned by the caller) and its length; null and 0 when
// the element is not a <VSymbol>.
uint8_t* ReadVSymbol(OrvBaseParser* parser, const COXParserElement* element, uint32_t* length);
