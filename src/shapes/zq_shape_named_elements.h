// Removing the elements of one name (the drawn routes and patrol tours) from
// a project's first sketch shape.
#pragma once
#include <string>

class OrvMgr;

// The live elements of the first sketch shape whose name equals the name are
// removed: with purge they are marked deleted and the shape drops its
// deleted elements afterwards, without it each is removed and deleted from
// the last to the first. Answers their number (0 without a sketch shape).
int ZQRemoveNamedElements(OrvMgr& project, const std::u16string& name, bool purge);
