// The stored form of the drawing-element and quick-shape objects: an XML
// document in UTF-8 written straight into the file, and read back from the
// file's position to its end.
#pragma once
#include <functional>

#include "core/orv_base.h"

// The declaration, body(writer) (the object's element at level 0) and the
// generated-on comment. 1, or 0 when the file failed or the body answered
// 0; the object's modified flag is cleared after a whole document.
int ShapeWriteXmlDocument(OrvBase& object, CFile* file, const std::function<int(OrvXmlWrite*)>& body);

// Reads the rest of the file into the object through its XML reader and
// clears the modified flag; the reader's answer.
int ShapeReadXmlDocument(OrvBase& object, CFile* file);
