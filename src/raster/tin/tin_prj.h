// The coordinate system of a triangle text file as ESRI well-known text: the
// text written beside the file, and the system read back from one.
#pragma once
#include <string>

class CoordInfo;
struct CoordBlock;

// The text for a degree, plane-zone or UTM system with its datum; empty for
// any other system.
std::string TinBuildPrjText(CoordInfo& system);
// Applies the system the text names (read by ShpPrj) to the block.
void TinApplyPrjText(const std::string& text, CoordBlock* block);
