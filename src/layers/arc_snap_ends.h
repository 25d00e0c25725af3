// The short-link test of arc end snapping.
#pragma once

class OrvLayer;

// 1 when an arc at v and an arc at u are both two-vertex arcs and either
// the same arc or (unless both nodes have more than two arcs) lead to the
// same far node.
int ShortArcLinkExists(const OrvLayer* layer, int u, int v);
