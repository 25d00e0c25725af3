// The program's built-in symbology sets ("DXF_RENDER", "SXF_RENDER" of type
// "RenderParams"), loaded from its resources for the bases of new projects.
#pragma once

class RenderParams;

// The set stored as that resource, in its block-file form or as the text
// table the CAD readers keep it in; a new set owned by the caller, or null
// when the resource is missing or does not load.
RenderParams* LoadBuiltInRenderParams(const char16_t* name, const char16_t* type);
