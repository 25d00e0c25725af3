// The XML lines of the drawing elements' packs, point lists and keys, shared
// by the elements and the layers of the drawing-element object.
#pragma once
#include <vector>

#include "shapes/eshape_elements.h"
#include "shapes/shape_xml_support.h"

namespace eshape_xml {

using shape_xml::ForEachAttr;
using shape_xml::ForEachChild;
using shape_xml::SameNoCase;

// Pack lines at the level given; readers set only the attributes present.
void WriteLinePack(OrvXmlWrite* w, int level, const _EShapeLinePack& p);
void ReadLinePack(const COXParserElement* node, _EShapeLinePack* p);
void WriteFillPack(OrvXmlWrite* w, int level, const _EShapeFillPack& p);
void ReadFillPack(const COXParserElement* node, _EShapeFillPack* p);
void WriteTextPack(OrvXmlWrite* w, int level, const _EShapeTextPack& p);
// A text element's pack also gives the text's angles, align and direction.
void ReadTextPack(const COXParserElement* node, _EShapeTextPack* p, OrvEShapeText* text);
void ReadTextOptions(const char16_t* name, const COXAttribute* a, OrvEShapeText* text);
void WritePointPack(OrvXmlWrite* w, int level, const _EShapePointPack& p);
void ReadPointPack(const COXParserElement* node, _EShapePointPack* p);
// "<points>", one "x,y,z" line per point one level deeper, "</points>";
// the reader appends a point for every whole triple.
void WritePoints(OrvXmlWrite* w, int level, const std::vector<_FPOINT>& points);
void ReadPoints(const COXParserElement* node, std::vector<_FPOINT>* points);
// "<Keys Name=... [flags=...]>value</Keys>" lines.
void WriteKeys(OrvXmlWrite* w, int level, const std::vector<_EShapePair>& keys, bool withFlags);
// A "Keys" child as a pair (flags 0 when absent); false for another node.
bool ReadKey(const COXParserElement* node, _EShapePair* key);

}  // namespace eshape_xml
