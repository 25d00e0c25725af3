// The rendering parameters a legend picture shows, read for the picture
// from the content stored in its block or from its own file.
#pragma once

class OrvBase;
class OrvPicture;
class RenderParams;

// Reads the picture's stored content bytes (else the file of its stored
// path, resolved against its owner project's folder) as a RenderParams; the
// new object also goes to `owner`. Null when neither reads.
RenderParams* ReadPictureRenderParams(OrvPicture& picture, OrvBase** owner);
