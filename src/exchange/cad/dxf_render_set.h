// The built-in symbology of DXF drawings, "DXF_RENDER": the text resource
// "RenderParams/DXF_RENDER.txt" of the CAD resource folder
// (cad_resource_folder.h), read into a RenderParams
// titled as the resource says ("DXF", the render-set name of the reader's
// layers).
#pragma once
#include <string>

class RenderParams;

// The resource in the CAD resource folder.
std::u16string DxfRenderSetPath();
// The set read from the file (owned by the caller), or null when the file
// cannot be read or holds no pen.
RenderParams* DxfLoadRenderSet(const std::u16string& path);
