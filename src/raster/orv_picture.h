// OrvPicture: an object a project places on its map by a rectangle in its own
// coordinate system: a raster image, a metafile, a legend, a scale bar, a
// compass, a nested project or an attribute table. The CoordInfo part places
// it; Type says what it shows, and the content child (owned for kinds 1, 2,
// 3, 101 and 102) holds what it draws.
//
// This module owns image pictures (kind 1) with their OrvImage content in
// full. The content classes of kinds 2, 3, 101 and 102 live in modules above
// this one: a picture of those kinds keeps its path, and a content stored
// inside its block is carried as the stored bytes and written back unchanged.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_image_disp_params.h"
#include "core/orv_scale_disp_control.h"
#include "crs/coord_info.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib_fwd.h"
#include "platform/plat_bitmap_info.h"

class OrvImage;
class OrvMetafile;
class RenderParams;
class OrvDb;
class OrvMgr;

// Picture kinds (field Type).
enum OrvPictureKind : int32_t {
  kOrvPictureNone = 0,
  kOrvPictureImage = 1,
  kOrvPictureMetafile = 2,
  kOrvPicturePalette = 3,
  kOrvPictureScaleBar = 11,
  kOrvPictureCompass = 12,
  kOrvPicturePaletteSlave = 13,
  kOrvPictureProject = 101,
  kOrvPictureDb = 102,
  kOrvPictureDb2 = 103,
  kOrvPictureKind201 = 201,
};

// Content setter flags.
inline constexpr uint32_t kOrvPictureReleaseOld = 0x1;  // delete the old content, answer null
inline constexpr uint32_t kOrvPictureKeepFrame = 0x2;   // keep kind, title and coordinate block
inline constexpr uint32_t kOrvPictureRefit = 0x4;       // projects: always refit the view rectangle
inline constexpr uint32_t kOrvPictureSlave = 0x1000;    // palettes: follow the parameters as kind 13

// The values a kind-201 picture carries unchanged through its block form.
struct OrvPictureKind201Values {
  std::u16string text;
  int32_t values[2] = {0, 0};
  double rect[5] = {0, 0, 0, 0, 0};
  double extra = 0;
};

class OrvPicture : public OrvBase, public CoordInfo {
  template <class Content>
  Content* ReadOwnedContent(int32_t kind, Content*& made, Content* (*read)(OrvPicture&, OrvBase**));

 public:
  static const OrvRuntimeClass kRuntimeClass;

  OrvPicture();
  ~OrvPicture() override;
  OrvPicture(const OrvPicture&) = delete;
  OrvPicture& operator=(const OrvPicture&) = delete;

  const OrvRuntimeClass* GetRuntimeClass() const override;
  void SetObjectId(int id) override;
  void SetOwnerProject(OrvBase* project) override;
  std::u16string GetPathName() override;
  void SetPathName(const char16_t* path) override;
  std::u16string GetStoredPathName() const override;
  int SetTitle(const char16_t* title) override;
  int IsUntitled() const override;
  void SetUntitled(int untitled) override;
  int IsModified() const override;
  void SetModified(int modified) override;

  // ---- Block form ----
  // The whole block, content included (a picture with a path stores only the
  // path). 1, or 0 with error 103 when the file fails.
  int SaveBinary(CFile* file, int* error, QyProgress* progress) override;
  // ReadBinary with the path of the file being read.
  int LoadBinary(CFile* file, int* error, QyProgress* progress) override;
  // Reads the block at the file's position; `sourcePath` is the file whose
  // folder a stored path is resolved against. 0 for a head of no known size,
  // a content that does not read, or a picture left with neither path nor
  // content whose kind needs one.
  int ReadBinary(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath);
  // The head and the small sub-blocks only: the stored path as written, no
  // content read, no validity test; the parameter "@ReadInfo" is set to 1.
  int ReadInfo(CFile* file);
  // The older heads (orv_picture_block_old.cpp), each handing a head of
  // another size to the next older reader: version 600 (1140 bytes),
  // version 500 (740 bytes) and version 400 (96 bytes). A path is kept and
  // its content loaded when asked for; of the older contents only images
  // (and the kind-11 and kind-12 marks) are read. 1 or 0 as ReadBinary.
  int ReadBinary600(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath);
  int ReadBinary500(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath);
  int ReadBinary400(CFile* file, int* error, QyProgress* progress);

  // ---- XML form ----
  // <OrvPicture>: title, kind name, status, level, placement and the
  // options of the kind; an image picture adds its <OrvImage> unless the
  // writer's option "NoData" is set. Kind 0 writes nothing and answers 0.
  // The content elements of kinds 2, 3, 101 and 102 are not written.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  // Reads the element's children; an <OrvImage> becomes the content.
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;

  // ---- Content ----
  // The setters make the argument the content (see the flags above) and
  // answer the old content, or null when it was released.
  OrvBase* SetType(int32_t kind, uint32_t flags);
  OrvImage* SetImage(OrvImage* image, uint32_t flags);
  // Kind 2: unless flag 2 keeps the frame, the picture takes the metafile's
  // coordinate block and title.
  OrvBase* SetMetafile(OrvMetafile* metafile, uint32_t flags);
  // Kinds 3, 101 and 102, whose classes live above this module: the content
  // services' setters (setPalette, setProject, setDb) do the work; without
  // them nothing changes and null is answered. A palette with flag 0x1000
  // makes a kind-13 picture without content that follows the parameters by
  // their id.
  OrvBase* SetPalette(RenderParams* params, uint32_t flags);
  OrvBase* SetProject(OrvMgr* project, uint32_t flags);
  OrvBase* SetDb(OrvDb* table, uint32_t flags);
  // Deletes owned content (kinds 1, 2, 3, 101, 102); other kinds only forget it.
  void ReleaseContent();
  // Releases the content when MemFixMode is 1 (the picture cache's unload).
  void UnloadCachedImage();
  // The content child, whatever its kind; null when none is loaded.
  OrvBase* GetContent() const { return m_content; }
  // Loads the content from a file by its extension (compared in any case):
  // ".emf" and ".wmf" a metafile, ".orp" rendering parameters, ".orv" a
  // project and ".ndv" a table through the content services; one of those
  // that does not open is read from a connected server-linked owner
  // project's server. Any other file, or one the server did not give, as an
  // image: from the server (".jpg", ".jpeg", ".png", ".nai" decoded in
  // memory, others through a temporary copy), from a web address ("http:",
  // "https:") through a temporary file, else from the file. Flags as for
  // the setters. 1 when content was loaded.
  int OpenContentFile(const std::u16string& path, int* error, QyProgress* progress, uint32_t flags);
  // OpenContentFile with flags 1: the content gives the picture its kind,
  // title and coordinate block.
  int OpenFile(const std::u16string& path, int* error, QyProgress* progress) override;
  // Saves an image picture's image with the picture's placement; 0 without
  // content or for kinds without a file form.
  int SaveFile(const std::u16string& path, int* error, QyProgress* progress) override;
  // The image of a kind-1 picture, loaded from its path the first time it
  // is asked for and given the picture's placement; null otherwise.
  OrvImage* GetImage();
  // The metafile of a kind-2 picture, read the first time it is asked for
  // from the stored content bytes or the picture's file; null otherwise.
  OrvMetafile* GetMetafile();
  // 1 when the content of the picture's kind is at hand (loaded on demand).
  int EnsureContent();
  // The 40-byte header cached when the image was last fetched; null when
  // none is cached.
  const BITMAPINFOHEADER* GetCachedImageHeader() const;

  // ---- Reduced images (orv_picture_sub_images.cpp) ----
  // Kind 1: the image's 40-byte header: ImageHeader when it holds one, else
  // read from the picture's file without its pixels and kept in
  // ImageHeader; null without a path or when the file gives none.
  const BITMAPINFOHEADER* GetImageHeader();
  // A reduced copy of the image to draw at `scale` (device pixels per image
  // pixel) instead of the full image, or null: taken from the memory cache,
  // the disk cache, or made from the full image (every 2nd, 4th, 16th, 40th
  // or 80th pixel) and kept in both. Only for scales below 0.4 and images
  // larger than 1024 pixels both ways. `callerFrees` tells whether the block
  // is the caller's to free (QyDibFree) after drawing: a copy (new or from
  // disk) that did not fit the memory budget; blocks the picture or its
  // image holds are not. It may not be null.
  PackedDib* GetSubImage(double scale, bool* callerFrees);
  // The reduced copy of the factor from memory, else from a disk-cache file
  // that is no older than "SubImageCacheDay" days, newer than the picture's
  // file, whole and of the expected size, kept in memory then; null
  // otherwise, and for a disk copy that does not fit the memory budget.
  PackedDib* FindSubImage(int factor);
  // Keeps the block as the copy of the factor (freeing one held before)
  // when it fits the memory budget, and with `writeToDisk` writes it to the
  // disk cache. 1 when the picture took the block; with 0 the caller keeps
  // it.
  int StoreSubImage(int factor, PackedDib* block, int writeToDisk);
  // The number of reduced copies held in memory.
  size_t GetSubImageCount() const { return SubImages.size(); }
  // Kind 3: the picture's own rendering parameters, made on first use from
  // the stored content or the picture's file; null for other kinds or when
  // they cannot be read.
  RenderParams* GetPalette();
  // Reads the stored content bytes (else the file of the stored path,
  // resolved against the owner project's folder) into the object; 1 when it
  // read. The picture's own frame is left as it is.
  int ReadContentInto(OrvBase& content);
  // Kind 13: the rendering parameters the picture follows, found by the
  // remembered id, else by the stored "\\project\folder\title"; null when none.
  RenderParams* GetMasterPalette();
  // Kind 102: the picture's own table, made on first use from the stored
  // content or the picture's file; null for other kinds or when it cannot be
  // read.
  OrvDb* GetDb();
  // Kind 103: the open table named by LinkedDbName; null when none.
  OrvDb* GetLinkedDb();
  // Kind 101: the nested project, made on first use from the stored content
  // or opened from the picture's file (OpenContentFile, the frame kept);
  // null for other kinds or when it cannot be read.
  OrvMgr* GetProject();
  // Makes `content` (the same object seen as its class) the content of its
  // kind: with flag 1 the old content is released and null answered, else
  // the old content is answered; unless flag 2 keeps the frame the kind is
  // set. The content services use them; they give the picture its frame.
  OrvBase* AdoptContent(OrvBase* content, RenderParams* palette, uint32_t flags);
  OrvBase* AdoptContent(OrvBase* content, OrvDb* table, uint32_t flags);
  OrvBase* AdoptContent(OrvBase* content, OrvMgr* project, uint32_t flags);

  // ---- Geometry and fields ----
  // 1 for kinds 3 and 13, 0 for kind 11, else SuspendRotation.
  int IsRotationSuspended() const;
  int GetStatus() const override { return Status; }
  void SetStatus(int status) override { Status = status; }
  int GetTransparent() const { return Transparent; }
  uint32_t GetTransparentColor() const { return TpColor; }
  int GetAlphaFlag() const { return AlphaFlag; }
  int GetAlpha() const { return Alpha; }
  double GetRotation() const { return Rotation; }
  void SetRotation(double radians) { Rotation = radians; }
  int32_t GetDrawOrder() const { return DrawOrder; }
  void SetDrawOrder(int32_t order);
  void SetScaleDispControl(const ScaleDispControl& control);
  int IsCmyk() const { return ImageIsCmyk; }
  void GetCoordBlock(CoordBlock* block) const { *block = GetBlock(); }
  // Writes the type into the block and normalises it through a CoordInfo.
  void SetCoordType(int type);
  // The picture's centre, size and rotation in its own system (the extent
  // of its coordinate block); 0 when the block gives no extent.
  int GetExtent(QyRotRect* extent) const;
  // The extent's corners turned counter-clockwise about its centre by its
  // own angle and the picture's rotation: lower-left, upper-left,
  // upper-right, lower-right before the turn. 0 when there is no extent or
  // it is empty.
  int GetCorners(_FPOINT corners[4]) const;

  // Fields, named as stored. Defaults in the constructor.
  BITMAPINFOHEADER ImageHeader{};
  uint8_t LogFont[92] = {};  // LOGFONTW of the table text
  int32_t SizeFix = 0;
  uint32_t TextColor = 0;
  int32_t Frame = 0;
  uint32_t FrameColor = 0;
  float FrameWidth = 0.5f;
  int32_t Line = 0;
  uint32_t LineColor = 0;
  float LineWidth = 0.25f;
  int32_t Fill = 0;
  uint32_t FillColor = 0x80FFFFFFu;
  int32_t FieldName = 0;
  int32_t SelectedRec = 0;
  std::u16string LinkedDbName;
  QyRotRect ProjectViewRect;
  OrvPictureKind201Values Kind201;
  int32_t SlaveLayoutFlags = 3;
  int32_t MasterPaletteId = 0;
  std::u16string MasterPaletteName;
  int32_t Status = 1;
  int32_t Type = kOrvPictureNone;
  int32_t Level = 0;
  int32_t Transparent = 0;
  int32_t SuspendRotation = 0;
  double Rotation = 0;
  int32_t NoGDIPlus = 0;
  int32_t MemFixMode = 0;
  ScaleDispControl ScaleDisp;
  uint32_t TransparentEx = 0;
  uint32_t ImageColor = 0x808080;
  uint32_t TpColor = 0xFFFFFF;
  OrvImageDispParams DispParams;
  int32_t AlphaFlag = 0;
  int32_t Alpha = 128;
  int32_t ClearBackground = 0;
  int32_t ImageIsCmyk = 0;
  int32_t DrawOrder = 0;

  // The stored block of a content whose class this module does not hold
  // (kinds 2, 3, 101, 102), written back as it was read.
  std::vector<uint8_t> carriedContent;

 private:
  bool OwnsContentOfKind() const;
  void FillHead(uint8_t* head) const;
  void TakeHead(const uint8_t* head);
  int ReadCurrent(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath, bool infoOnly);
  // The palette behind an oldest head, through the content services.
  int ReadOldestPalette(CFile* file, int* error, QyProgress* progress);

  OrvBase* m_content = nullptr;
  // The content seen as rendering parameters (kind 3) or as a table (kind
  // 102), once made.
  RenderParams* m_palette = nullptr;
  OrvDb* m_db = nullptr;
  OrvMgr* m_project = nullptr;
  // The metafile read from the stored content bytes or the file for
  // drawing; the stored bytes stay what the picture saves.
  OrvMetafile* m_metafile = nullptr;
  // The owner project when it is server-linked and connected, else null.
  OrvBase* ServerProject() const;
  // The image branch of OpenContentFile: the given path and its full form.
  int OpenImageFile(const std::u16string& path, const std::u16string& full, int* error, QyProgress* progress,
                    uint32_t flags);
  bool m_headerCached = false;
  // The reduced copies by factor, owned; their bytes count in the
  // process-wide total.
  std::map<int, PackedDib*> SubImages;
  void FreeSubImages();
  // FindSubImage, answering also a disk copy beyond the budget, which is
  // then the caller's to free.
  PackedDib* FindSubImage(int factor, bool* callerFrees);
  // The picture's file as a full path (a stored relative one resolved
  // against the owner project's folder); empty without a path.
  std::u16string ImageFilePath();
  OrvBase* Adopt(int32_t kind, OrvBase* content, uint32_t flags);
  OrvBase* SwapContent(OrvBase* content, uint32_t flags);
};

// The content classes of rendering parameters live above this module: the
// project module reaches them for the picture through these services,
// installed at start-up. Setting answers the previous ones.
struct OrvPictureContentServices {
  // Reads kind-3 content from the picture's stored bytes or its file; the
  // new object (owned by the picture afterwards) goes to `owner`.
  RenderParams* (*readPalette)(OrvPicture& picture, OrvBase** owner) = nullptr;
  // Finds the rendering parameters a kind-13 picture names; null when none.
  RenderParams* (*findMaster)(OrvPicture& picture) = nullptr;
  // Reads kind-102 content as readPalette does.
  OrvDb* (*readDb)(OrvPicture& picture, OrvBase** owner) = nullptr;
  // Finds the open table a kind-103 picture names; null when none.
  OrvDb* (*findLinkedDb)(OrvPicture& picture) = nullptr;
  // Reads kind-101 content from the picture's stored bytes as readPalette
  // does.
  OrvMgr* (*readProject)(OrvPicture& picture, OrvBase** owner) = nullptr;
  // Opens the file (a full path) as content of the kind (3, 101 or 102) and
  // makes it the picture's content with the setter flags; 1 when it opened.
  int (*openContent)(OrvPicture& picture, int32_t kind, const std::u16string& path, int* error,
                     QyProgress* progress, uint32_t flags) = nullptr;
  // Reads kind-3 content at the file's position (the oldest picture block
  // holds it behind its head, of no stored length) and makes it the
  // picture's content; 1 when it read.
  int (*readPaletteAt)(OrvPicture& picture, CFile* file, int* error, QyProgress* progress) = nullptr;
  // The setters of kinds 3, 101 and 102 (OrvPicture::SetPalette, SetProject,
  // SetDb): make the object the content by the setter flags and answer the
  // old content, or null when it was released.
  OrvBase* (*setPalette)(OrvPicture& picture, RenderParams* params, uint32_t flags) = nullptr;
  OrvBase* (*setProject)(OrvPicture& picture, OrvMgr* project, uint32_t flags) = nullptr;
  OrvBase* (*setDb)(OrvPicture& picture, OrvDb* table, uint32_t flags) = nullptr;
  // Reads content of the kind (3, 101 or 102) from a stream of the owner
  // project's server at its start and makes it the content by the setter
  // flags; 1 when it read.
  int (*loadContent)(OrvPicture& picture, int32_t kind, CFile* stream, int* error, uint32_t flags) = nullptr;
};
OrvPictureContentServices SetOrvPictureContentServices(const OrvPictureContentServices& services);

// The settings of reduced images (section "OrvPicture"), read when the
// first picture is made: "SubImageCache" (level, default 3; 1 memory
// lookups only, 2 and more also making copies and using the disk cache),
// "SubImageCacheDay" (30) and "SubImageCacheMB" (512). Reading them again
// takes changed values (tests change them).
void OrvPictureReadSubImageSettings();
// The bytes of the reduced copies all pictures hold in memory.
uint64_t OrvPictureSubImageBytes();

// "Image" 1, "Metafile" 2, "Palette" 3, "ScaleBar" 11, "Compass" 12,
// "PaletteSlave" 13, "Project" 101, "DB" 102, "DB2" 103 (any case); any
// other name, and an empty one, 0.
int32_t OrvPictureKindFromName(const std::u16string& name);

// The registered picture of an id, or null.
OrvPicture* OrvFindPicture(int id);
// 1 when the pointer is not null and the registry maps its id to it.
int OrvIsLivePicture(const OrvPicture* picture);
// The 692-byte coordinate block of a spatial object, out and in (the setter
// copies without recomputing).
void OrvObjectGetCoordBlock(const CoordInfo& object, CoordBlock* block);
void OrvObjectSetCoordBlock(CoordInfo& object, const CoordBlock& block);
