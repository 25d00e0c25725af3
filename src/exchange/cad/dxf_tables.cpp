// The TABLES, BLOCKS and OBJECTS sections: layer definitions, line types,
// vertical text styles, the block store with its playback, groups and
// raster image definitions.
#include <cmath>
#include <memory>

#include "attrdb/orv_db.h"
#include "exchange/cad/cad_picture_path.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// The position plus one is the line type number that FindLineType returns, so the order is fixed,
// and its loop bound of 24 has to match the length.
const char16_t* const kBuiltInLineTypes[] = {
    u"DASHED",  u"DASHED2",   u"DASHEDX2",  u"HIDDEN",  u"HIDDEN2",  u"HIDDENX2", u"CENTER",   u"CENTER2",
    u"CENTERX2", u"PHANTOM",  u"PHANTOM2",  u"PHANTOMX2", u"DOT",    u"DOT2",     u"DOTX2",    u"DASHDOT",
    u"DASHDOT2", u"DASHDOTX2", u"BORDER",   u"BORDER2", u"BORDERX2", u"DIVIDE",   u"DIVIDE2",  u"DIVIDEX2"};

// Handle columns by entity kind; the group names go into the column after each. FinishProject in
// dxf_reader.cpp removes the columns by the same numbers.
constexpr int kArcHandleField = 3, kPointHandleField = 6, kPolygonHandleField = 2;

std::u16string Cut(const std::u16string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// Filled in two steps by ReadObjects: a dictionary entry supplies name and handle, and the GROUP
// object with that handle supplies the members.
struct DxfGroup {
  std::u16string name, handle;
  std::vector<std::u16string> members;
};

}  // namespace

// ---- DxfBlock

int DxfBlock::StoreText(const std::u16string& value) {
  if (value.empty()) return -1;
  const int offset = static_cast<int>(pool_.size());
  pool_.append(value);
  pool_.push_back(u'\0');
  return offset;
}

int DxfBlock::AddGroup(int code, const std::u16string& value) {
  const int offset = StoreText(value);
  if (offset < 0) return 0;
  body_.push_back({code, offset});
  return 1;
}

// Saves the block's own position and origin before starting over, so nested playbacks unwind in
// reverse order. If the file inserts A and A inserts B, B remembers A, and A keeps its position
// just behind the insert.
void DxfBlock::BeginPlayback(DxfBlock* from) {
  saved_.emplace_back(enteredFrom_, position_);
  enteredFrom_ = from;
  position_ = 0;
  ++active_;
}

int DxfBlock::ReadGroup(std::u16string& value) {
  if (position_ >= static_cast<int>(body_.size())) return -1;
  const _DXFKEY& key = body_[position_++];
  value.assign(pool_.c_str() + key.offset);
  return key.code;
}

// Returns the block that playback continues in, or null for the file, and restores what the
// matching BeginPlayback saved.
DxfBlock* DxfBlock::EndPlayback() {
  DxfBlock* from = enteredFrom_;
  if (!saved_.empty()) {
    enteredFrom_ = saved_.back().first;
    position_ = saved_.back().second;
    saved_.pop_back();
  }
  if (active_ > 0) --active_;
  return from;
}

// ---- Tables

_LayerDef* DxfImport::AddLayerDef() {
  // The pointer is for the definition being read; ReadTables lets go of it at the next 0 group,
  // before another is added.
  layerDefs.emplace_back();
  return &layerDefs.back();
}

// The drawing's own types come first and are numbered from lineTypeBase; the built-in names give 1
// to 24, and an empty or unknown name gives 0. "dashed2", when the drawing does not define it,
// gives 2.
int DxfImport::FindLineType(const std::u16string& name) const {
  if (name.empty()) return 0;
  for (size_t i = 0; i < lineTypes.size(); ++i)
    if (DxfEqualNoCase(lineTypes[i].name, name)) return lineTypeBase + static_cast<int>(i);
  for (int i = 0; i < 24; ++i)
    if (DxfEqualNoCase(kBuiltInLineTypes[i], name)) return i + 1;
  return 0;
}

void DxfImport::ReadTables() {
  enum Kind { kOther, kLayer, kViewport, kLineType, kStyle } kind = kOther;
  _LayerDef* layer = nullptr;
  int currentLineType = -1;
  std::u16string styleName;
  std::u16string value;
  for (;;) {
    const int code = ReadGroup(value);
    if (code < 0) return;
    if (code == 0) {
      if (DxfEqualNoCase(value, u"ENDSEC")) return;
      layer = nullptr;
      currentLineType = -1;
      if (DxfEqualNoCase(value, u"LAYER")) {
        kind = kLayer;
        layer = AddLayerDef();
      } else if (DxfEqualNoCase(value, u"VPORT")) {
        kind = kViewport;
      } else if (DxfEqualNoCase(value, u"LTYPE")) {
        kind = kLineType;
        lineTypes.emplace_back();
        currentLineType = static_cast<int>(lineTypes.size()) - 1;
      } else if (DxfEqualNoCase(value, u"STYLE")) {
        kind = kStyle;
        styleName.clear();
      } else {
        // TABLE and ENDTAB land here too, so the name and flags of a table itself are not taken
        // for those of an entry.
        kind = kOther;
      }
      continue;
    }
    if (kind == kLayer && layer) {
      if (code == 2) {
        layer->name = value;
      } else if (code == 6) {
        // Resolved at once, so only line types read before this layer are found by the drawing's
        // own definition.
        layer->lineType = FindLineType(value);
      } else if (code == 62) {
        const int color = DxfToInt(value);
        // The sign of the colour number is the on/off switch: -7 is colour 7 on a layer that is
        // turned off.
        layer->color = static_cast<int>(DxfAciToRgb(std::abs(color)));
        if (color < 0) layer->visible = 0;
      } else if (code == 70) {
        if (DxfToInt(value) & 1) layer->visible = 0;
      } else if (code == 370) {
        // The weight comes in hundredths of a millimetre: 25 becomes 0.25.
        layer->width = DxfToDouble(value) / 100;
      }
    } else if (kind == kLineType && currentLineType >= 0) {
      __LINETYPE& entry = lineTypes[currentLineType];
      if (code == 2) {
        // BYBLOCK and BYLAYER refer to another object's type and have no pattern of their own. Of
        // several types with the same name the first is kept.
        bool drop = DxfEqualNoCase(value, u"BYBLOCK") || DxfEqualNoCase(value, u"BYLAYER");
        for (int i = currentLineType - 1; i >= 0 && !drop; --i)
          if (DxfEqualNoCase(lineTypes[i].name, value)) drop = true;
        if (drop) {
          // The entry is the last in the list, so erasing it changes no number already given out.
          // With the index at -1 the dashes that follow are ignored.
          lineTypes.erase(lineTypes.begin() + currentLineType);
          currentLineType = -1;
        } else {
          const std::u16string name = Cut(value, 127);
          std::copy(name.begin(), name.end(), entry.name);
          entry.name[name.size()] = 0;
        }
      } else if (code == 49 && entry.dashCount < 12) {
        // Gaps are negative in the drawing; the absolute value turns -6.35 into a length of 6.35
        // before scaling. Dashes beyond the twelfth are dropped.
        entry.dashes[entry.dashCount++] = static_cast<float>(std::fabs(DxfToDouble(value)) * xScale);
      }
    } else if (kind == kStyle) {
      if (code == 2) styleName = value;
      else if (code == 70 && (DxfToInt(value) & 4) && !styleName.empty()) verticalStyles.push_back(styleName);
    }
  }
}

// ---- Blocks

void DxfImport::AddBlock(std::unique_ptr<DxfBlock> block) { blocks.push_back(std::move(block)); }

void DxfImport::ReadBlocks() {
  std::u16string value;
  for (;;) {
    int code = ReadGroup(value);
    if (code < 0) return;
    if (code != 0) continue;
    if (DxfEqualNoCase(value, u"ENDSEC")) return;
    if (!DxfEqualNoCase(value, u"BLOCK")) continue;
    auto block = std::make_unique<DxfBlock>();
    bool body = false;
    for (;;) {
      code = ReadGroup(value);
      if (code < 0) return;  // the unfinished block is discarded
      if (code == 0) {
        if (DxfEqualNoCase(value, u"ENDBLK")) break;
        // The first 0 group ends the block's own header. From there on the groups are stored as
        // read, including this one, and are interpreted only when the block is played back. Codes
        // such as 8 and 10 therefore belong to the entities from here on.
        body = true;
      }
      if (body) {
        block->AddGroup(code, value);
      } else if (code == 2 || code == 3) {
        block->SetName(value);
      } else if (code == 8) {
        block->SetLayer(value);
      } else if (code == 10) {
        block->SetBaseX(DxfToDouble(value));
      } else if (code == 20) {
        block->SetBaseY(DxfToDouble(value));
      } else if (code == 30) {
        block->SetBaseZ(DxfToDouble(value));
      }
    }
    AddBlock(std::move(block));
  }
}

// Makes the first block of that name the source of ReadGroup. After a 1 the caller has to call
// EndBlockPlayback once the block is done; after a 0, for an unknown or cut-off block, it must
// not, or it would end the enclosing playback.
int DxfImport::StartBlockPlayback(const std::u16string& name) {
  for (const auto& block : blocks) {
    if (!DxfEqualNoCase(block->GetName(), name)) continue;
    // A block already being played back inserts itself, directly or through
    // others: the insert is cut off so that the block is drawn once.
    if (block->GetActiveCount() > 0) {
      ++cutInserts;
      return 0;
    }
    block->BeginPlayback(currentBlock);
    currentBlock = block.get();
    return 1;
  }
  return 0;
}

void DxfImport::EndBlockPlayback() {
  if (currentBlock) currentBlock = currentBlock->EndPlayback();
}

// ---- Objects

void DxfImport::ReadObjects() {
  enum Kind { kOther, kDictionary, kGroup, kImageDef, kMLineStyle } kind = kOther;
  std::vector<DxfGroup> filed;
  std::unique_ptr<DxfGroup> pending;
  // Points into filed, so nothing may be added to filed while it is in use. The 0 group clears it,
  // and a pending entry is filed before the group's handle is looked up.
  DxfGroup* current = nullptr;
  std::u16string imageHandle;
  auto file = [&]() {
    if (pending) filed.push_back(*pending);
    pending.reset();
  };
  std::u16string value;
  for (;;) {
    const int code = ReadGroup(value);
    if (code < 0) break;
    if (code == 0) {
      if (DxfEqualNoCase(value, u"ENDSEC")) break;
      current = nullptr;
      if (DxfEqualNoCase(value, u"DICTIONARY")) {
        file();
        kind = kDictionary;
      } else if (DxfEqualNoCase(value, u"GROUP")) {
        file();
        kind = kGroup;
      } else if (DxfEqualNoCase(value, u"IMAGEDEF")) {
        kind = kImageDef;
        imageHandle.clear();
      } else if (DxfEqualNoCase(value, u"MLINESTYLE")) {
        kind = kMLineStyle;
        mlineStyles.emplace_back();
      } else {
        kind = kOther;
      }
      continue;
    }
    if (kind == kDictionary) {
      if (code == 3) {
        file();
        pending = std::make_unique<DxfGroup>();
        pending->name = value;
      } else if (code == 350 && pending) {
        pending->handle = value;
      }
    } else if (kind == kGroup) {
      if (code == 5) {
        current = nullptr;
        for (DxfGroup& group : filed)
          if (DxfEqualNoCase(group.handle, value)) current = &group;
      } else if (code == 340 && current) {
        current->members.push_back(value);
      }
    } else if (kind == kImageDef) {
      if (code == 5) imageHandle = Cut(value, 255);
      else if (code == 1) AddImage(imageHandle, value);
    } else if (kind == kMLineStyle) {
      if (code == 5) mlineStyles.back().handle = Cut(value, 255);
      else if (code == 2) mlineStyles.back().name = Cut(value, 255);
      else if (code == 70) mlineStyles.back().flags = DxfToInt(value);
    }
  }
  BuildMLineStyles();
  // A leading '*' marks an unnamed group, whose generated name would tell the user nothing.
  for (const DxfGroup& group : filed)
    if (!group.members.empty() && !group.name.empty() && group.name[0] != u'*') ApplyGroupName(group.name, group.members);
}

// Works on the handle columns of all layers, so it must run before FinishProject removes them.
// Records count from 1.
void DxfImport::ApplyGroupName(const std::u16string& name, const std::vector<std::u16string>& members) {
  if (!project) return;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (!layer) continue;
    const std::pair<int, int> tables[] = {{1, kArcHandleField}, {4, kPointHandleField}, {3, kPolygonHandleField}};
    for (const auto& [kind, field] : tables) {
      OrvDb* table = layer->GetKindDb(kind);
      if (!table) continue;
      const int count = table->GetCount(0);
      for (int record = 1; record <= count; ++record) {
        char16_t handle[1024] = {};
        table->GetCellText(field, record, handle, 1024, 0);
        if (!handle[0]) continue;
        bool member = false;
        for (const std::u16string& m : members) member = member || DxfEqualNoCase(m, handle);
        if (!member) continue;
        char16_t old[1024] = {};
        table->GetCellText(field + 1, record, old, 1024, 0);
        std::u16string text = old;
        // An entity may belong to several groups; their names are joined with blanks, as in "ROOF
        // WALL".
        if (!text.empty()) text += u" ";
        text += name;
        table->SetCellParsed(field + 1, record, text.c_str(), 0);
        // Tells FinishProject to keep the group name columns.
        groupsAssigned = 1;
      }
    }
  }
}

// An image definition places its file as an image picture over the IMAGE's
// rectangle; a file that does not open leaves the outline and the file name
// on the layer of the IMAGE instead.
int DxfImport::AddImage(const std::u16string& handle, const std::u16string& fileName) {
  const _DXFIMAGEINFO* info = nullptr;
  for (const _DXFIMAGEINFO& placement : imagePlacements)
    if (DxfEqualNoCase(placement.handle, handle)) {
      info = &placement;
      break;
    }
  // A definition that no IMAGE placed has no position, so there is nothing to draw.
  if (!info || !project) return 0;
  // Only a regular file inside the drawing's folder is opened, as for the
  // pictures of other drawings.
  const QySplitPath drawing(path);
  const std::u16string resolved = CadPicturePath(drawing.Drive() + drawing.Folder(), fileName);
  auto image = std::make_unique<OrvImage>();
  if (!resolved.empty() && image->OpenFile(resolved, nullptr, nullptr)) {
    if (info->u.x < 0) {
      // If no turned copy can be made, the image stays as it was opened.
      if (OrvImage* copy = image->RotateFlipCopy(3, nullptr, nullptr)) image.reset(copy);
    }
    if (info->v.y < 0) {
      if (OrvImage* copy = image->RotateFlipCopy(4, nullptr, nullptr)) image.reset(copy);
    }
  } else {
    image.reset();
    ++missingPictures;
  }
  auto picture = std::make_unique<OrvPicture>();
  if (image) picture->SetImage(image.release(), kOrvPictureReleaseOld);
  picture->SetTitle(QySplitPath(fileName).Name().c_str());

  // u and v are the steps of one pixel, width and height the pixel counts. With u = (0.5, 0), v =
  // (0, 0.5) and 200 by 100 pixels, W is 100 and H is 50.
  const double uLength = std::hypot(info->u.x, info->u.y), vLength = std::hypot(info->v.x, info->v.y);
  double W = uLength * info->width, H = vLength * info->height;
  picture->SetRotation(QyDirectionAngle(info->u.x, info->u.y));
  const _FPOINT centre((info->width * info->u.x + info->height * info->v.x) / 2 + info->insertion.x,
                       (info->width * info->u.y + info->height * info->v.y) / 2 + info->insertion.y);
  // The unrotated rectangle is laid around the centre and the rotation applies about that centre.
  // For the insertion point (10, 20), W 100 and H 50 the centre is (60, 45) and the corner is (10,
  // 20) again. Conversion follows only now, so that all of the above stays in drawing units.
  double lx = centre.x - W / 2, ly = centre.y - H / 2;
  ConvertLength(lx);
  ConvertLength(ly);
  ConvertLength(W);
  ConvertLength(H);
  CoordBlock block;
  OrvObjectGetCoordBlock(*picture, &block);
  block.Type = static_cast<uint8_t>(coordType);
  if (block.Type == kCoordPaper) {
    block.PaperWidth = W;
    block.PaperHeight = H;
    block.PaperOrigin = _FPOINT(lx / 1000 * block.PaperScaleDenomi, ly / 1000 * block.PaperScaleDenomi, 0);
  } else {
    block.RectRotMode = 0;
    block.Rotated = 0;
    block.RectQP[0] = _FPOINT(lx, ly, 0);
    block.RectQP[2] = _FPOINT(lx + W, ly + H, 0);
    block.RectKei = coordInfo.GetRectKei();
  }
  OrvObjectSetCoordBlock(*picture, block);
  // The other corners follow from the two set.
  picture->Recompute();
  // The project takes over a picture that has content. Otherwise the picture object serves only to
  // work out the corners for the outline below.
  if (picture->GetContent()) {
    project->AddPicture(picture.release());
    return 1;
  }

  OrvLayer* layer = OrvFindLayerById(info->layerId);
  if (!layer) return 0;
  _FPOINT corners[4];
  if (!picture->GetCorners(corners)) return 0;
  std::vector<_FPOINT> ring(corners, corners + 4);
  // The first corner is repeated to close the outline, giving five points.
  ring.push_back(ring.front());
  const int arc = layer->AddArc(ring.data(), static_cast<int>(ring.size()), 0, 0);
  if (arc <= 0) return 0;
  OrvDb* table = layer->GetKindDb(1);
  int field = table->FindField(u"画像パス名");
  if (field < 0) field = table->EnsureField(u"画像パス名", 0, 0, 0);
  table->SetCellParsed(field, arc, fileName.c_str(), 0);
  // The result tells whether a picture was placed, so an outline alone still returns 0.
  return 0;
}
