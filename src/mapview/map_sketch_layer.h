// The layer the sketch tool draws on and the tool's start on a view. While
// the sketch tool runs, the project's current layer is a longitude/latitude
// layer: the current one when it is in degrees, else the layer titled
// "@ZqShape" (made when missing), which gives the old current layer back
// when the tool ends.
#pragma once

class MapCtrlView;
class MapLayerStack;
struct SketchToolStart;

// Makes a longitude/latitude layer current as above; 1 when "@ZqShape" was
// pushed onto the stack, 0 when the current layer stays.
int EnsureSketchLayer(MapCtrlView& view, MapLayerStack& stack);
// Starts the sketch tool on the view; 4 started, 0 refused, -2 without a
// project. The stack (may be null) takes and gives back the sketch layer.
int StartSketchToolOn(MapCtrlView& view, MapLayerStack* stack, const SketchToolStart& start);
