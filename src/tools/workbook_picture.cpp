/*
 * Puts pictures and copied shapes into a sheet's drawing and measures cell ranges and image
 * headers for placing them. Boxes are in points; the walk over column widths and row heights turns
 * a box's corner into a zero-based cell plus an offset, written in EMU. Inserting a picture stores
 * its bytes in the package, links them through the drawing's relationships and appends an anchor
 * parsed from text. Copying a shape builds the same kind of anchor around a clone found by name.
 * Both take the element prefix from the target drawing's root, so the new markup matches what is
 * there.
 */
#include "tools/workbook_picture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/workbook.h"

namespace {

constexpr double kEmuPerPoint = 12700;
constexpr const char* kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Rounds to whole EMU, since the markup takes integers: 72 points give 914400.
long long Emu(double points) { return std::llround(points * kEmuPerPoint); }

struct PictureKind {
  const char* extension;
  const char* contentType;
};

// Judges by the leading bytes alone. On false, kind is left as it was.
bool DetectKind(const std::string& bytes, PictureKind* kind) {
  // The length is passed explicitly because the TIFF marks contain a zero byte, at which a string
  // comparison would stop.
  auto starts = [&](const char* magic, size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) *kind = {"png", "image/png"};
  else if (starts("\xff\xd8\xff", 3)) *kind = {"jpeg", "image/jpeg"};
  else if (starts("GIF8", 4)) *kind = {"gif", "image/gif"};
  else if (starts("II*\0", 4) || starts("MM\0*", 4)) *kind = {"tiff", "image/tiff"};
  else return false;
  return true;
}

uint32_t Big16(const std::string& b, size_t at) {
  return (static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]);
}
uint32_t Big32(const std::string& b, size_t at) { return (Big16(b, at) << 16) | Big16(b, at + 2); }
uint32_t Little16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}

// The cell and offset under a position: columns or rows walked from 1.
template <typename Size>
void Locate(double position, Size size, int* index, double* offset) {
  // With columns of 48 points, position 100 stops at i = 3 with start 96, giving index 2 and
  // offset 4. A position exactly on a border, such as 96, belongs to the following cell with
  // offset 0, and zero-width columns there are passed over.
  int i = 1;
  double start = 0;
  while (i < 16384) {
    const double extent = size(i);
    if (start + extent > position) break;
    start += extent;
    ++i;
  }
  *index = i - 1;
  *offset = std::max(0.0, position - start);
}

// The prefix keeps its colon, so callers can put it straight before a local name; a root without a
// prefix gives an empty text.
std::string RootPrefix(const XlsxNode& root) {
  const size_t colon = root.name.find(':');
  return colon == std::string::npos ? std::string() : root.name.substr(0, colon + 1);
}

// "a:" bound to the drawing language on the root, added when missing.
std::string MainPrefix(XlsxNode& root) {
  // Only prefixed declarations count; a default xmlns does not match the six characters.
  for (const auto& [key, value] : root.attrs)
    if (key.compare(0, 6, "xmlns:") == 0 && XlsxUnescape(value) == kMainNs) return key.substr(6) + ":";
  root.SetAttr("xmlns:va", kMainNs);
  return "va:";
}

// Returns markup that is still open after the extent: the caller must add the rest and close
// oneCellAnchor before parsing. Only the top left corner is tied to a cell; the size is absolute.
std::string AnchorStart(const WorkbookSheet& sheet, const WorkbookBox& box, const std::string& x) {
  int col = 0, row = 0;
  double colOff = 0, rowOff = 0;
  Locate(box.left, [&](int c) { return sheet.ColumnWidthPoints(c); }, &col, &colOff);
  Locate(box.top, [&](int r) { return sheet.RowHeight(r); }, &row, &rowOff);
  return "<" + x + "oneCellAnchor><" + x + "from><" + x + "col>" + std::to_string(col) + "</" + x + "col><" + x +
         "colOff>" + std::to_string(Emu(colOff)) + "</" + x + "colOff><" + x + "row>" + std::to_string(row) + "</" +
         x + "row><" + x + "rowOff>" + std::to_string(Emu(rowOff)) + "</" + x + "rowOff></" + x + "from><" + x +
         "ext cx=\"" + std::to_string(Emu(box.width)) + "\" cy=\"" + std::to_string(Emu(box.height)) + "\"/>";
}

// One above the highest id at any depth, shapes inside groups included; a drawing without shapes
// gives 1. The result reserves nothing, so append the shape before asking for another id.
int NextShapeId(const XlsxNode& drawing) {
  int next = 1;
  std::vector<const XlsxNode*> stack{&drawing};
  while (!stack.empty()) {
    const XlsxNode* node = stack.back();
    stack.pop_back();
    if (node->LocalName() == "cNvPr") next = std::max(next, std::atoi(node->Attr("id").c_str()) + 1);
    for (const auto& child : node->children) stack.push_back(child.get());
  }
  return next;
}

// The shape element of an anchor: its first child that is not a corner,
// an extent, a position or client data.
XlsxNode* AnchorShape(const XlsxNode& anchor) {
  for (const auto& child : anchor.children) {
    if (child->kind != XlsxNode::kElement) continue;
    const std::string_view local = child->LocalName();
    if (local != "from" && local != "to" && local != "ext" && local != "pos" && local != "clientData") return child.get();
  }
  return nullptr;
}

// The wrapper's name varies with the kind of shape (nvPicPr, nvSpPr, nvGrpSpPr), hence the match
// on its first two letters.
XlsxNode* ShapeNameNode(const XlsxNode& shape) {
  for (const auto& child : shape.children)
    if (child->kind == XlsxNode::kElement && child->LocalName().substr(0, 2) == "nv")
      return child->Child("cNvPr");
  return nullptr;
}

// Changes only off and ext. A group's child coordinate space stays as it was, so its members scale
// with the new extent.
void SetTransform(XlsxNode& shape, const WorkbookBox& box) {
  for (const auto& child : shape.children) {
    if (child->kind != XlsxNode::kElement) continue;
    const std::string_view local = child->LocalName();
    if (local != "spPr" && local != "grpSpPr") continue;
    if (XlsxNode* xfrm = child->Child("xfrm")) {
      if (XlsxNode* off = xfrm->Child("off"))
        off->SetAttr("x", std::to_string(Emu(box.left))).SetAttr("y", std::to_string(Emu(box.top)));
      if (XlsxNode* ext = xfrm->Child("ext"))
        ext->SetAttr("cx", std::to_string(Emu(box.width))).SetAttr("cy", std::to_string(Emu(box.height)));
    }
  }
}

}  // namespace

// Both ends are included: col1 equal to col2 gives the width of one column.
WorkbookBox WorkbookCellBox(const WorkbookSheet& sheet, int col1, int row1, int col2, int row2) {
  WorkbookBox box;
  box.left = sheet.ColumnLeft(col1);
  box.top = sheet.RowTop(row1);
  for (int c = col1; c <= col2; ++c) box.width += sheet.ColumnWidthPoints(c);
  for (int r = row1; r <= row2; ++r) box.height += sheet.RowHeight(r);
  return box;
}

// Reads the size in pixels from the header without decoding the image. TIFF is recognised but not
// measured, so it returns false here although it can be inserted.
bool WorkbookPictureSize(const std::string& b, int* width, int* height) {
  PictureKind kind{};
  if (!DetectKind(b, &kind)) return false;
  // The PNG width and height follow the 8-byte signature and the 8-byte head of the first chunk;
  // the last byte read is 23.
  if (std::strcmp(kind.extension, "png") == 0 && b.size() >= 24) {
    *width = static_cast<int>(Big32(b, 16));
    *height = static_cast<int>(Big32(b, 20));
    return true;
  }
  if (std::strcmp(kind.extension, "gif") == 0 && b.size() >= 10) {
    *width = static_cast<int>(Little16(b, 6));
    *height = static_cast<int>(Little16(b, 8));
    return true;
  }
  if (std::strcmp(kind.extension, "jpeg") == 0) {
    // Starts behind the two-byte start marker and goes from segment to segment until a frame
    // header turns up.
    size_t at = 2;
    while (at + 9 < b.size() && static_cast<uint8_t>(b[at]) == 0xFF) {
      const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
      const uint32_t length = Big16(b, at + 2);
      // C0 to CF are frame headers except C4, C8 and CC, whose segments hold no image size. The
      // height comes before the width.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        *height = static_cast<int>(Big16(b, at + 5));
        *width = static_cast<int>(Big16(b, at + 7));
        return true;
      }
      // The stored length counts its own two bytes but not the marker's: a segment at 2 with
      // length 16 leads to 20.
      at += 2 + length;
    }
  }
  return false;
}

bool WorkbookInsertPicture(WorkbookSheet& sheet, const std::string& bytes, const WorkbookBox& box) {
  PictureKind kind{};
  if (!DetectKind(bytes, &kind)) return false;
  Workbook& book = *sheet.book;
  const std::string media = book.Package().UnusedName("xl/media/image", std::string(".") + kind.extension);
  book.Package().Get(media) = bytes;
  book.SetDefaultContentType(kind.extension, kind.contentType);
  // Must come before drawingRels is dereferenced below, as that pointer is null until the drawing
  // is loaded or created.
  XlsxNode& drawing = sheet.Drawing();
  const std::string id =
      Workbook::AddRelationship(*sheet.drawingRels, kImageRel, "../media/" + media.substr(media.rfind('/') + 1));
  const std::string x = RootPrefix(drawing), a = MainPrefix(drawing);
  const int shapeId = NextShapeId(drawing);
  const std::string text =
      AnchorStart(sheet, box, x) + "<" + x + "pic><" + x + "nvPicPr><" + x + "cNvPr id=\"" + std::to_string(shapeId) +
      "\" name=\"Picture " + std::to_string(shapeId) + "\"/><" + x + "cNvPicPr><" + a +
      "picLocks noChangeAspect=\"1\"/></" + x + "cNvPicPr></" + x + "nvPicPr><" + x + "blipFill><" + a +
      "blip xmlns:r=\"" + kRelNs + "\" r:embed=\"" + id + "\"/><" + a + "stretch><" + a + "fillRect/></" + a +
      "stretch></" + x + "blipFill><" + x + "spPr><" + a + "xfrm><" + a + "off x=\"" + std::to_string(Emu(box.left)) +
      "\" y=\"" + std::to_string(Emu(box.top)) + "\"/><" + a + "ext cx=\"" + std::to_string(Emu(box.width)) +
      "\" cy=\"" + std::to_string(Emu(box.height)) + "\"/></" + a + "xfrm><" + a + "prstGeom prst=\"rect\"><" + a +
      "avLst/></" + a + "prstGeom></" + x + "spPr></" + x + "pic><" + x + "clientData/></" + x + "oneCellAnchor>";
  auto anchor = XlsxParse(text);
  if (!anchor) return false;
  drawing.Append(std::move(anchor));
  return true;
}

// Looks only at the shape directly under each anchor, so a shape nested in a group is not found by
// its name. The first exact match wins.
bool WorkbookCopyShape(WorkbookSheet& sheet, WorkbookSheet& shapeSheet, const std::string& name,
                       const WorkbookBox& box) {
  shapeSheet.book->LoadDrawing(shapeSheet);
  if (!shapeSheet.drawing) return false;
  const XlsxNode* source = nullptr;
  for (const auto& anchor : shapeSheet.drawing->children) {
    if (anchor->kind != XlsxNode::kElement) continue;
    const XlsxNode* shape = AnchorShape(*anchor);
    const XlsxNode* nameNode = shape ? ShapeNameNode(*shape) : nullptr;
    if (nameNode && nameNode->Attr("name") == name) {
      source = shape;
      break;
    }
  }
  if (!source) return false;
  XlsxNode& drawing = sheet.Drawing();
  // The clone keeps the prefixes of its source, so declarations the target root lacks are brought
  // over; existing ones are not overwritten.
  for (const auto& [key, value] : shapeSheet.drawing->attrs)
    if (key.compare(0, 6, "xmlns:") == 0 && !drawing.HasAttr(key)) drawing.attrs.emplace_back(key, value);
  const std::string x = RootPrefix(drawing);
  auto anchor = XlsxParse(AnchorStart(sheet, box, x) + "<" + x + "clientData/></" + x + "oneCellAnchor>");
  if (!anchor) return false;
  auto shape = source->Clone();
  SetTransform(*shape, box);
  // Relationship ids mean something only within their own drawing, so the targets are copied and
  // the ids in the clone renamed; the source shape stays unchanged.
  if (shapeSheet.drawingRels) XlsxCopyAnchorRels(*shape, *shapeSheet.drawingRels, *sheet.drawingRels);
  if (XlsxNode* nameNode = ShapeNameNode(*shape)) nameNode->SetAttr("id", std::to_string(NextShapeId(drawing)));
  // The parsed anchor ends with clientData, and the schema wants the shape before it, hence the
  // insertion one place from the end.
  anchor->children.insert(anchor->children.end() - 1, std::move(shape));
  drawing.Append(std::move(anchor));
  return true;
}
