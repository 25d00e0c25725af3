// Pictures and shapes placed on a sheet's drawing by position and size in
// points, the way a spreadsheet program places an inserted picture or a
// pasted shape: anchored at the cell under its top-left corner.
#pragma once
#include <string>

class WorkbookSheet;

struct WorkbookBox {
  double left = 0, top = 0, width = 0, height = 0;  // points
};

// The box of cells col1..col2 by row1..row2 on the sheet.
WorkbookBox WorkbookCellBox(const WorkbookSheet& sheet, int col1, int row1, int col2, int row2);

// Adds the picture file's bytes as a new picture in the box; false when the
// bytes are no PNG, JPEG, GIF or TIFF picture.
bool WorkbookInsertPicture(WorkbookSheet& sheet, const std::string& bytes, const WorkbookBox& box);
// The size of a picture's bytes in pixels; false when not recognised.
bool WorkbookPictureSize(const std::string& bytes, int* width, int* height);

// Copies the shape of that name from the shape sheet's drawing into the
// sheet's drawing at the box; false when the shape sheet has no such shape.
bool WorkbookCopyShape(WorkbookSheet& sheet, WorkbookSheet& shapeSheet, const std::string& name,
                       const WorkbookBox& box);
