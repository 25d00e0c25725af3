// The resource folder that the CAD readers take their built-in symbol sets
// from ("RenderParams/DXF_RENDER.txt"; the SXF set is a resource of QyResources).
#pragma once
#include <string>

// The folder (ending with a separator): the program folder's "resources/"
// unless set. Setting answers the previous folder; an empty folder restores
// the default.
std::u16string CadSetResourceFolder(const std::u16string& folder);
std::u16string CadResourceFolder();
