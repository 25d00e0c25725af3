// The XML form of a layer's eight LayerDisp records (index kind x 2 + BK, the
// kinds NODE 0, ARC 1, POL 2, PNT 3): one <LayerDisp Type=".." BK=".."> element
// per record holding <LDShape>, <LDAttrib>, <LDOptions> and the label <Font>.
#pragma once

class COXParserElement;
class LayerDisp;
class OrvXmlWrite;

constexpr int kLayerDispCount = 8;

// The eight <LayerDisp> elements, kinds in the order ARC, NODE, POL, PNT and
// BK 0 before 1 within each.
void WriteLayerDisps(OrvXmlWrite* writer, int level, const LayerDisp* records);
// The four lines of one record: <LDShape>, <LDAttrib>, <LDOptions>, <Font>.
void WriteLayerDisp(OrvXmlWrite* writer, int level, const LayerDisp& record);
// Updates the record that the element's Type and BK choose from its children
// (the record is not cleared first). 1 when read; 0, nothing changed, for an
// element not named LayerDisp, without Type or BK, or with an unknown Type.
int ReadLayerDisp(const COXParserElement* element, LayerDisp* records);
