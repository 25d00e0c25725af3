// OrvPicture: construction, the registry, the content setters, the OrvBase
// slots passed on to the content, and the content loaded on demand.
#include "raster/orv_picture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/orv_object_registry.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/orv_metafile.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_server_image.h"
#include "raster/orv_wai.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_temp_name.h"

namespace {

// The registry is made on the first call, so a picture constructed while another source's globals
// are being set up still finds it ready.
OrvObjectRegistry<OrvPicture>& Registry() {
  static OrvObjectRegistry<OrvPicture> registry;
  return registry;
}

OrvBase* CreatePicture() { return new OrvPicture(); }

// Every service starts as a null pointer, so each use in this module tests its pointer first and
// answers null or 0 when nothing is installed.
OrvPictureContentServices& ContentServices() {
  static OrvPictureContentServices services;
  return services;
}

constexpr const char16_t* kSection = u"OrvPicture";

int Setting(const char16_t* key, int value) { return QyGetProfileInt(kSection, key, value); }

// Kinds whose content the picture owns.
bool OwnsKind(int32_t kind) {
  // Kinds 13 and 103 are left out because what they show is looked up elsewhere and belongs to
  // someone else. ReleaseContent deletes by this test, so a kind listed here must really own its
  // content.
  return kind == kOrvPictureImage || kind == kOrvPictureMetafile || kind == kOrvPicturePalette ||
         kind == kOrvPictureProject || kind == kOrvPictureDb;
}

// Kinds that stand without content or path.
bool IsFrameKind(int32_t kind) {
  return kind == kOrvPictureScaleBar || kind == kOrvPictureCompass || kind == kOrvPictureDb2 ||
         kind == kOrvPictureKind201;
}

}  // namespace

const OrvRuntimeClass OrvPicture::kRuntimeClass = {"OrvPicture", &CreatePicture};

const OrvRuntimeClass* OrvPicture::GetRuntimeClass() const { return &kRuntimeClass; }

OrvPicture* OrvFindPicture(int id) { return Registry().Find(id); }

// The pointer is compared with what the registry holds for its id, so a picture whose id now
// belongs to another object answers 0.
int OrvIsLivePicture(const OrvPicture* picture) {
  return picture != nullptr && Registry().Find(picture->GetObjectId()) == picture ? 1 : 0;
}

void OrvObjectGetCoordBlock(const CoordInfo& object, CoordBlock* block) { *block = object.GetBlock(); }

void OrvObjectSetCoordBlock(CoordInfo& object, const CoordBlock& block) { object.Block() = block; }

OrvPicture::OrvPicture() {
  CoordBlock defaults{};
  GetDefaultCoordBlock(&defaults);
  // The default block is taken only when its type is a known coordinate system; otherwise the
  // block stays as CoordInfo made it.
  if (defaults.Type >= kCoordPlane && defaults.Type <= kCoordPaper) {
    SetBlock(defaults);
    Recompute();
  }
  // Registering comes before the title because the title is built from the id: id 12 gives
  // "BkPicture-12" in a user interface that is not Japanese.
  m_objectId = Registry().Register(this);
  const std::string digits = std::to_string(m_objectId);
  m_title = (QyIsJapaneseUi() ? u"背景ピクチャー-" : u"BkPicture-") + std::u16string(digits.begin(), digits.end());
  // The stored settings replace the initial values the header gives these fields, and the last
  // argument is the built-in default for each.
  Frame = Setting(u"Frame", 0);
  Line = Setting(u"Line", 0);
  Fill = Setting(u"Fill", 0);
  Transparent = Setting(u"TP", 0);
  SuspendRotation = Setting(u"SuspendRot", 0);
  NoGDIPlus = Setting(u"NoGDIPlus", 0);
  TransparentEx = static_cast<uint32_t>(Setting(u"TPEx", 0));
  ImageColor = QyGetProfileColor(kSection, u"Color", 0x808080);
  TpColor = QyGetProfileColor(kSection, u"ColorTP", 0xFFFFFF);
  AlphaFlag = Setting(u"AlphaFlag", 0);
  Alpha = Setting(u"Alpha", 128);
  ClearBackground = Setting(u"BkClearFlag", 0);
  DispParams.Init(0);
}

OrvPicture::~OrvPicture() {
  // The registry entry goes first, so a lookup by id cannot find the picture while its content is
  // being deleted.
  Registry().Unregister(m_objectId, this);
  ReleaseContent();
  FreeSubImages();
}

void OrvPicture::SetObjectId(int id) {
  if (id == m_objectId) return;
  // The old id is still needed to find the entry, so the member changes only after the registry
  // has been told.
  Registry().ChangeId(m_objectId, id, this);
  m_objectId = id;
}

bool OrvPicture::OwnsContentOfKind() const { return OwnsKind(Type); }

// ---- Content ----

OrvPictureContentServices SetOrvPictureContentServices(const OrvPictureContentServices& services) {
  // The previous set is copied before it is overwritten, so a caller can put it back later.
  const OrvPictureContentServices previous = ContentServices();
  ContentServices() = services;
  return previous;
}

void OrvPicture::ReleaseContent() {
  // Ownership is judged by the current Type, so content must be released before Type changes. The
  // separately read metafile is always the picture's own, while the palette, table and project
  // pointers are second views of the content and are only cleared. The carried bytes stay, so the
  // content can be made again.
  if (OwnsContentOfKind()) delete m_content;
  m_content = nullptr;
  delete m_metafile;
  m_metafile = nullptr;
  m_palette = nullptr;
  m_db = nullptr;
  m_project = nullptr;
  m_headerCached = false;
}

void OrvPicture::UnloadCachedImage() {
  if (MemFixMode == 1) ReleaseContent();
}

// Adopting null empties the picture. With the keep-frame flag the old kind stays as well, so only
// the content goes.
OrvBase* OrvPicture::SetType(int32_t kind, uint32_t flags) { return Adopt(kind, nullptr, flags); }

// Puts the content in place of the old one, which is deleted when the flags
// ask it and else handed back; every content accessor starts afresh.
OrvBase* OrvPicture::SwapContent(OrvBase* content, uint32_t flags) {
  // With the release flag the new content must not be the object already held, since that one is
  // deleted before the new pointer is stored. Without the flag the caller receives the old object
  // and answers for it from then on.
  OrvBase* old = m_content;
  if (flags & kOrvPictureReleaseOld) {
    ReleaseContent();
    old = nullptr;
  }
  m_content = content;
  delete m_metafile;
  m_metafile = nullptr;
  m_palette = nullptr;
  m_db = nullptr;
  m_project = nullptr;
  m_headerCached = false;
  // The carried bytes belong to the replaced content. Left in place, they would be read in
  // preference to the path when the content is next made.
  carriedContent.clear();
  return old;
}

OrvImage* OrvPicture::SetImage(OrvImage* image, uint32_t flags) {
  OrvBase* old = SwapContent(image, flags);
  // A null image still turns the picture into an image picture, even with the keep-frame flag. A
  // later GetImage can then load from the stored path.
  if (!image) {
    Type = kOrvPictureImage;
    return static_cast<OrvImage*>(old);
  }
  // With the keep-frame flag the content alone changes. GetImage relies on this to reload an image
  // without losing the picture's placement, title and transparency settings.
  if (!(flags & kOrvPictureKeepFrame)) {
    Type = kOrvPictureImage;
    SetBlock(image->GetBlock());
    Recompute();
    // The base setter is called directly because the picture's own override would hand the title
    // back to the image it came from.
    OrvBase::SetTitle(image->GetTitle().c_str());
    // A block whose extent carries its own rotation keeps the picture's.
    if (!GetBlock().Rotated) Rotation = image->GetRotation();
    if (image->IsTransparent()) {
      Transparent = 1;
      TpColor = image->GetTransparentColor();
    }
    // The header is read after this call, so the cached copy describes the image as the call
    // leaves it.
    OrvImageReduceForDisplay(image);
    BITMAPINFOHEADER header{};
    if (image->GetHeader(&header)) {
      ImageHeader = header;
      m_headerCached = true;
    }
  }
  return static_cast<OrvImage*>(old);
}

OrvBase* OrvPicture::SetMetafile(OrvMetafile* metafile, uint32_t flags) {
  OrvBase* old = Adopt(kOrvPictureMetafile, metafile, flags);
  // The frame is taken over only after Adopt has released or detached the old content and set the
  // kind.
  if (metafile != nullptr && !(flags & kOrvPictureKeepFrame)) {
    SetBlock(metafile->GetBlock());
    Recompute();
    OrvBase::SetTitle(metafile->GetTitle().c_str());
  }
  return old;
}

OrvBase* OrvPicture::SetPalette(RenderParams* params, uint32_t flags) {
  // Null is also the answer when the old content was released, so a caller cannot tell from the
  // result alone whether a setter was installed.
  const auto set = ContentServices().setPalette;
  return set != nullptr ? set(*this, params, flags) : nullptr;
}

OrvBase* OrvPicture::SetProject(OrvMgr* project, uint32_t flags) {
  const auto set = ContentServices().setProject;
  return set != nullptr ? set(*this, project, flags) : nullptr;
}

OrvBase* OrvPicture::SetDb(OrvDb* table, uint32_t flags) {
  const auto set = ContentServices().setDb;
  return set != nullptr ? set(*this, table, flags) : nullptr;
}

OrvBase* OrvPicture::Adopt(int32_t kind, OrvBase* content, uint32_t flags) {
  // The swap must come before the kind is set, because releasing the old content looks at the old
  // Type to decide whether to delete it.
  OrvBase* old = SwapContent(content, flags);
  if (!(flags & kOrvPictureKeepFrame)) Type = kind;
  OrvBase* project = GetOwnerProject();
  if (content != nullptr && project != nullptr) content->SetOwnerProject(project);
  return old;
}

OrvBase* OrvPicture::AdoptContent(OrvBase* content, RenderParams* palette, uint32_t flags) {
  // Adopt clears the typed pointers on its way through SwapContent, so the palette can only be
  // recorded afterwards. The table and project forms below follow the same order.
  OrvBase* old = Adopt(kOrvPicturePalette, content, flags);
  m_palette = palette;
  return old;
}

OrvBase* OrvPicture::AdoptContent(OrvBase* content, OrvDb* table, uint32_t flags) {
  OrvBase* old = Adopt(kOrvPictureDb, content, flags);
  m_db = table;
  return old;
}

OrvBase* OrvPicture::AdoptContent(OrvBase* content, OrvMgr* project, uint32_t flags) {
  OrvBase* old = Adopt(kOrvPictureProject, content, flags);
  m_project = project;
  return old;
}

namespace {

// The kind of content a file holds by its extension: the text from the
// file name's last dot, when that dot is not the name's first character.
int32_t ContentKindOfPath(const std::u16string& path) {
  // For "C:\maps\a.ORP" the last separator is at 7, so the name starts at 8 and the dot at 9 lies
  // beyond it; ".ORP" is lowered to ".orp" and gives the palette kind. In "a.b\file" the dot at 1
  // comes before the name at 4, so no kind is found.
  const size_t slash = path.find_last_of(u"/\\");
  const size_t name = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot <= name || path.size() - dot >= 256) return kOrvPictureNone;
  std::u16string extension = path.substr(dot);
  // Just the letters A to Z are lowered, which is enough for the extensions compared below and
  // does not depend on the locale.
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (extension == u".orp") return kOrvPicturePalette;
  if (extension == u".emf" || extension == u".wmf") return kOrvPictureMetafile;
  if (extension == u".orv") return kOrvPictureProject;
  if (extension == u".ndv") return kOrvPictureDb;
  return kOrvPictureNone;
}

// The flag the project's server access is opened with for a content kind:
// 0 for rendering parameters, 1 for the others.
uint32_t ServerOpenFlag(int32_t kind) { return kind == kOrvPicturePalette ? 0 : 1; }

bool StartsWithNoCase(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && plat::EqualIgnoreCase(std::u16string_view(text).substr(0, prefix.size()), prefix);
}

// A file-name extension that names a file on every system the project
// files travel to: none of the characters \ / : * ? " < > | and no control
// character.
bool PortableExtension(const std::u16string& ext) {
  // An empty extension passes, as there is no character to reject.
  for (char16_t c : ext)
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  return true;
}

bool WriteAll(CFile& file, const std::vector<uint8_t>& bytes) {
  // An empty vector may have a null data pointer, so nothing is written then. Success is judged by
  // the length of the whole file, so the file must be new and empty when it is passed in.
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return file.GetLength() == bytes.size();
}

}  // namespace

// A server-linked, connected owner project.
OrvBase* OrvPicture::ServerProject() const {
  OrvBase* project = GetOwnerProject();
  return project != nullptr && OrvWaiIsNetworkProject(project) ? project : nullptr;
}

int OrvPicture::OpenContentFile(const std::u16string& path, int* error, QyProgress* progress, uint32_t flags) {
  std::u16string full = path;
  // A path is looked up from the owner project's folder for local opening. The kind is still
  // judged by the path as given, and the server is asked for that form too.
  if (OrvBase* project = GetOwnerProject()) {
    const QySplitPath parts(project->GetPathName());
    full = QyFindMemberPath(path, parts.Drive() + parts.Folder(), 0);
  }
  // Metafiles are this module's; rendering parameters, projects and tables
  // are read by their own modules. What does not open, locally or from the
  // project's server, is tried as an image.
  const int32_t kind = ContentKindOfPath(path);
  if (kind == kOrvPictureMetafile) {
    auto* metafile = new OrvMetafile();
    // The metafile belongs to this function until SetMetafile takes it, so the failing branch has
    // to delete it.
    if (metafile->OpenFile(full, error, progress)) {
      SetMetafile(metafile, flags);
      return 1;
    }
    delete metafile;
  } else if (kind != kOrvPictureNone) {
    const auto open = ContentServices().openContent;
    // The service installs the content itself, so success needs no further step here.
    if (open != nullptr && open(*this, kind, full, error, progress, flags)) return 1;
  }
  if (kind != kOrvPictureNone) {
    if (OrvBase* project = ServerProject()) {
      const OrvWaiProjectQueries& queries = OrvGetWaiProjectQueries();
      std::unique_ptr<CFile> stream(queries.openNetworkFile != nullptr
                                        ? queries.openNetworkFile(project, path, ServerOpenFlag(kind))
                                        : nullptr);
      if (stream) {
        // The load service expects the stream at its start, and the metafile reader gets it in the
        // same state.
        stream->SeekToBegin();
        if (kind == kOrvPictureMetafile) {
          auto* metafile = new OrvMetafile();
          if (metafile->LoadBinary(stream.get(), error, nullptr)) {
            SetMetafile(metafile, flags);
            return 1;
          }
          delete metafile;
          // Once the server has given a stream, a content that does not read ends the attempt with
          // 0. The image path is tried only when there was no stream.
          return 0;
        }
        const auto load = ContentServices().loadContent;
        return load != nullptr && load(*this, kind, stream.get(), error, flags) ? 1 : 0;
      }
    }
  }
  return OpenImageFile(path, full, error, progress, flags);
}

int OrvPicture::OpenImageFile(const std::u16string& path, const std::u16string& full, int* error,
                              QyProgress* progress, uint32_t flags) {
  // The image is held by a smart pointer until SetImage takes it, so every early return frees it.
  // An attempt through the server that gives nothing falls through to the web address test and at
  // last to the local file.
  auto image = std::make_unique<OrvImage>();
  // From a connected server: stream kinds decoded in memory, others opened
  // from a temporary copy.
  if (OrvBase* project = ServerProject()) {
    if (!OrvIsServerStreamImage(path)) {
      const auto copy = OrvGetWaiProjectQueries().copyNetworkFileToTemp;
      const std::u16string temporary = copy != nullptr ? copy(project, path) : std::u16string();
      if (!temporary.empty()) {
        const int opened = image->OpenFile(temporary, nullptr, nullptr);
        // The temporary copy is removed whether or not it opened, before the result is looked at.
        QyDeleteFile(temporary, 0);
        if (opened) {
          SetImage(image.release(), flags);
          return 1;
        }
      }
    } else {
      PngReadResult png;
      if (PackedDib* dib = OrvReadServerStreamImage(project, path, 0, &png)) {
        image->ExchangeDib(dib);
        // Transparency is set on the image before SetImage, which copies it to the picture unless
        // the frame is kept.
        if (png.transparent) {
          image->SetTransparent(1);
          image->SetTransparentColor(png.transparentColor);
        }
        SetImage(image.release(), flags);
        return 1;
      }
    }
  }
  // A web address: the download goes through a temporary file named by the
  // address's extension, or through a ".pic" file tried by every decoder.
  if (StartsWithNoCase(path, u"http:") || StartsWithNoCase(path, u"https:")) {
    // A download that fails leaves this branch, and the address is then handed to the image reader
    // at the end as an ordinary path.
    if (std::unique_ptr<CMemFile> download{QyOpenHttpMemFile(path)}) {
      std::vector<uint8_t> bytes(static_cast<size_t>(download->GetLength()));
      download->SeekToBegin();
      if (!bytes.empty()) download->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
      download.reset();
      const std::u16string ext = QySplitPath(path).Ext();
      if (PortableExtension(ext)) {
        const std::u16string named = QyMakeUniquePath(u"pic", ext);
        if (std::unique_ptr<QyFile> file{named.empty() ? nullptr : QyCreateOutputFile(named)}) {
          const bool whole = WriteAll(*file, bytes);
          // The file must be closed before the reader opens it by name, so that all bytes have
          // reached it. Deleting it comes last.
          file.reset();
          const int opened = whole && image->OpenFile(named, error, progress);
          QyDeleteFile(named, 0);
          // With a usable extension a failed read is final. The decoder-by-decoder attempt below
          // serves extensions that cannot name a file and cases where the named file could not be
          // created.
          if (!opened) return 0;
          // The image is named by the address it came from, because the temporary file it was read
          // from is already gone.
          image->SetPathName(path.c_str());
          // Both values are read before the pointer is released. Assigning them after SetImage
          // makes them hold with the keep-frame flag too, and also turns transparency off for an
          // image that has none.
          const int transparent = image->IsTransparent();
          const uint32_t colour = image->GetTransparentColor();
          SetImage(image.release(), flags);
          Transparent = transparent;
          TpColor = colour;
          return 1;
        }
      }
      const std::u16string sniffed = QyMakeUniquePath(u"pic", u".pic");
      if (std::unique_ptr<QyFile> file{sniffed.empty() ? nullptr : QyCreateOutputFile(sniffed)}) {
        const bool whole = WriteAll(*file, bytes);
        file.reset();
        Transparent = 0;
        TransparentEx = 0;
        TpColor = 0;
        PackedDib* dib = nullptr;
        PngReadResult png;
        if (whole) dib = PngReadDib(sniffed, &png);
        // A PNG read that failed may have filled in part of its result. Resetting it keeps a stray
        // transparency from being applied to an image found by another decoder.
        if (dib == nullptr) png = PngReadResult();
        // Each decoder runs only if those before it gave nothing, and none runs when the file was
        // not written in full.
        if (whole && dib == nullptr) {
          JpegReadResult jpeg;
          dib = JpegReadDib(sniffed, &jpeg);
        }
        if (whole && dib == nullptr) {
          TiffReadResult tiff;
          dib = TiffReadDib(sniffed, &tiff);
        }
        if (whole && dib == nullptr) {
          // Any other kind the image reader knows by its content.
          OrvImage other;
          // The block is detached from the local image, so it survives when that image is
          // destroyed at the end of this scope.
          if (other.OpenFile(sniffed, nullptr, nullptr)) dib = other.DetachDib();
        }
        QyDeleteFile(sniffed, 0);
        if (dib == nullptr) return 0;
        image->ExchangeDib(dib);
        SetImage(image.release(), flags);
        // This follows SetImage, so the PNG's transparent colour is kept even when the frame flag
        // stops SetImage from touching it.
        if (png.transparent) {
          Transparent = 1;
          TpColor = png.transparentColor;
        }
        return 1;
      }
    }
  }
  if (!image->OpenFile(full, error, progress)) return 0;
  SetImage(image.release(), flags);
  return 1;
}

int OrvPicture::OpenFile(const std::u16string& path, int* error, QyProgress* progress) {
  return OpenContentFile(path, error, progress, kOrvPictureReleaseOld);
}

OrvImage* OrvPicture::GetImage() {
  // The cached header is dropped first, so after any return without an image GetCachedImageHeader
  // answers null and not a stale header.
  ImageHeader = BITMAPINFOHEADER{};
  m_headerCached = false;
  if (Type != kOrvPictureImage) return nullptr;
  if (!m_content) {
    const std::u16string path = OrvBase::GetStoredPathName();
    if (path.empty() || !OpenContentFile(path, nullptr, nullptr, kOrvPictureReleaseOld | kOrvPictureKeepFrame))
      return nullptr;
  }
  // A path of another kind (a metafile, a project) may have made content
  // that is no image.
  auto* image = dynamic_cast<OrvImage*>(m_content);
  if (image == nullptr) return nullptr;
  // The placement is passed on at each call, since the picture may have been moved or turned since
  // the image was loaded.
  image->SetRotation(Rotation);
  image->SetBlock(GetBlock());
  image->Recompute();
  BITMAPINFOHEADER header{};
  if (image->GetHeader(&header)) {
    ImageHeader = header;
    m_headerCached = true;
  }
  ImageIsCmyk = image->IsCmyk();
  return image;
}

OrvMetafile* OrvPicture::GetMetafile() {
  if (Type != kOrvPictureMetafile) return nullptr;
  // A metafile set as the content is returned directly. Otherwise one is read once into a separate
  // member, which lives until the content is released or swapped; a failed read is not remembered,
  // so the next call tries again.
  if (m_content != nullptr && m_content->GetRuntimeClass() == &OrvMetafile::kRuntimeClass)
    return static_cast<OrvMetafile*>(m_content);
  if (m_metafile == nullptr) {
    auto* read = new OrvMetafile();
    if (!ReadContentInto(*read) || !read->HasMetafile()) {
      delete read;
      return nullptr;
    }
    m_metafile = read;
  }
  return m_metafile;
}

int OrvPicture::EnsureContent() {
  // Kinds with no content of their own to load, such as 11, 12 and 13, answer 0, so 0 does not by
  // itself mean that a file failed.
  switch (Type) {
    case kOrvPictureImage: return GetImage() != nullptr ? 1 : 0;
    case kOrvPictureMetafile: return GetMetafile() != nullptr ? 1 : 0;
    case kOrvPicturePalette: return GetPalette() != nullptr ? 1 : 0;
    case kOrvPictureDb: return GetDb() != nullptr ? 1 : 0;
    case kOrvPictureDb2: return GetLinkedDb() != nullptr ? 1 : 0;
    case kOrvPictureProject: return GetProject() != nullptr ? 1 : 0;
    default: return 0;
  }
}

// The content of a kind whose class lives above this module, made once from
// the stored bytes or the picture's file. The stored bytes stay: the content
// is made again from them after the picture cache unloads it.
template <class Content>
Content* OrvPicture::ReadOwnedContent(int32_t kind, Content*& made, Content* (*read)(OrvPicture&, OrvBase**)) {
  if (Type != kind) return nullptr;
  // The typed pointer is only a view of the content, so it counts only while the content is still
  // held.
  if (made != nullptr && m_content != nullptr) return made;
  if (read == nullptr || (carriedContent.empty() && OrvBase::GetStoredPathName().empty())) return nullptr;
  OrvBase* owner = nullptr;
  Content* content = read(*this, &owner);
  if (content == nullptr || owner == nullptr) return nullptr;
  // The old content is released only after the new one has been read, so a failed read changes
  // nothing here. `made` refers to one of the members that ReleaseContent clears, which is why it
  // is assigned afterwards.
  ReleaseContent();
  m_content = owner;
  made = content;
  if (OrvBase* project = GetOwnerProject()) m_content->SetOwnerProject(project);
  return made;
}

int OrvPicture::ReadContentInto(OrvBase& content) {
  // Stored bytes win over a path. The memory file is wound back after writing, or the read would
  // begin at its end.
  if (!carriedContent.empty()) {
    QyMemFile memory;
    memory.Write(carriedContent.data(), static_cast<unsigned>(carriedContent.size()));
    memory.SeekToBegin();
    return content.LoadBinary(&memory, nullptr, nullptr) ? 1 : 0;
  }
  std::u16string path = OrvBase::GetStoredPathName();
  if (path.empty()) return 0;
  if (OrvBase* project = GetOwnerProject()) {
    const QySplitPath parts(project->GetPathName());
    path = QyFindMemberPath(path, parts.Drive() + parts.Folder(), 0);
  }
  return content.OpenFile(path, nullptr, nullptr) ? 1 : 0;
}

int OrvPicture::ReadOldestPalette(CFile* file, int* error, QyProgress* progress) {
  const auto read = ContentServices().readPaletteAt;
  return read != nullptr && read(*this, file, error, progress) ? 1 : 0;
}

RenderParams* OrvPicture::GetPalette() {
  return ReadOwnedContent(kOrvPicturePalette, m_palette, ContentServices().readPalette);
}

OrvDb* OrvPicture::GetDb() { return ReadOwnedContent(kOrvPictureDb, m_db, ContentServices().readDb); }

OrvMgr* OrvPicture::GetProject() {
  if (Type != kOrvPictureProject) return nullptr;
  if (m_project != nullptr && m_content != nullptr) return m_project;
  // Carried bytes go to the read service, while a path goes through OpenContentFile, where the
  // service is expected to record the project through AdoptContent.
  if (!carriedContent.empty()) return ReadOwnedContent(kOrvPictureProject, m_project, ContentServices().readProject);
  const std::u16string path = OrvBase::GetStoredPathName();
  if (path.empty() || !OpenContentFile(path, nullptr, nullptr, kOrvPictureReleaseOld | kOrvPictureKeepFrame))
    return nullptr;
  // A file that opened only as an image is no project.
  if (m_project == nullptr) ReleaseContent();
  return m_project;
}

RenderParams* OrvPicture::GetMasterPalette() {
  // The parameters are searched for at each call and not kept, so the picture never holds a
  // pointer to an object it does not own. GetLinkedDb works the same way.
  if (Type != kOrvPicturePaletteSlave) return nullptr;
  const OrvPictureContentServices& services = ContentServices();
  return services.findMaster != nullptr ? services.findMaster(*this) : nullptr;
}

OrvDb* OrvPicture::GetLinkedDb() {
  if (Type != kOrvPictureDb2) return nullptr;
  const OrvPictureContentServices& services = ContentServices();
  return services.findLinkedDb != nullptr ? services.findLinkedDb(*this) : nullptr;
}

const BITMAPINFOHEADER* OrvPicture::GetCachedImageHeader() const {
  // ImageHeader is a public field, so its size member is checked as well as the flag before the
  // header is handed out.
  return m_headerCached && ImageHeader.biSize == sizeof(BITMAPINFOHEADER) ? &ImageHeader : nullptr;
}

int OrvPicture::SaveFile(const std::u16string& path, int* error, QyProgress* progress) {
  // Nothing is loaded here: an image picture whose content has not been fetched answers 0. The
  // placement is copied to the image first, so the saved file carries the picture's current
  // position.
  if (Type != kOrvPictureImage || !m_content) return 0;
  auto* image = static_cast<OrvImage*>(m_content);
  image->SetBlock(GetBlock());
  image->Recompute();
  image->SetRotation(Rotation);
  return image->SaveFile(path, error, progress);
}

// ---- OrvBase slots passed on to the content ----

void OrvPicture::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  if (m_content && OwnsContentOfKind()) m_content->SetOwnerProject(project);
}

std::u16string OrvPicture::GetPathName() {
  if (!m_content) return OrvBase::GetPathName();
  return OwnsContentOfKind() ? m_content->GetPathName() : std::u16string();
}

void OrvPicture::SetPathName(const char16_t* path) {
  // The picture keeps the path itself as well, because that copy is what the image is loaded from
  // again after its content was released.
  OrvBase::SetPathName(path);
  if (m_content && OwnsContentOfKind()) m_content->SetPathName(path);
}

std::u16string OrvPicture::GetStoredPathName() const {
  if (!m_content) return OrvBase::GetStoredPathName();
  // Unlike GetPathName, this also asks the content of a kind-103 picture, though the picture does
  // not own it.
  return OwnsContentOfKind() || Type == kOrvPictureDb2 ? m_content->GetStoredPathName() : std::u16string();
}

int OrvPicture::SetTitle(const char16_t* title) {
  OrvBase::SetTitle(title);
  if (m_content && (OwnsContentOfKind() || Type == kOrvPictureDb2)) m_content->SetTitle(title);
  return 1;
}

int OrvPicture::IsUntitled() const {
  // Scale bars, compasses and the other frame kinds have no file to be named after, so without
  // content they count as untitled whatever was set. SetUntitled skips them for the same reason.
  if (!m_content) return IsFrameKind(Type) ? 1 : OrvBase::IsUntitled();
  return OwnsContentOfKind() ? m_content->IsUntitled() : 0;
}

void OrvPicture::SetUntitled(int untitled) {
  if (m_content || !IsFrameKind(Type)) OrvBase::SetUntitled(untitled);
  if (m_content && OwnsContentOfKind()) m_content->SetUntitled(untitled);
}

int OrvPicture::IsModified() const {
  // A read-only picture never reports changes, and SetModified ignores calls on it. Once content
  // is loaded, the content's own flag gives the answer.
  if (IsReadOnly()) return 0;
  if (!m_content) return OrvBase::IsModified();
  return OwnsContentOfKind() ? m_content->IsModified() : 0;
}

void OrvPicture::SetModified(int modified) {
  if (IsReadOnly()) return;
  OrvBase::SetModified(modified);
  if (!m_content || !OwnsContentOfKind()) return;
  // A project is cleared through ClearModified, while setting the flag, and every other kind, goes
  // through SetModified.
  if (Type == kOrvPictureProject && !modified) m_content->ClearModified();
  else m_content->SetModified(modified);
}

// ---- Geometry and fields ----

int OrvPicture::IsRotationSuspended() const {
  if (Type == kOrvPicturePalette || Type == kOrvPicturePaletteSlave) return 1;
  if (Type == kOrvPictureScaleBar) return 0;
  return SuspendRotation;
}

void OrvPicture::SetDrawOrder(int32_t order) {
  if (order == DrawOrder) return;
  DrawOrder = order;
  OrvBase::SetModified(1);
}

void OrvPicture::SetScaleDispControl(const ScaleDispControl& control) {
  // The two controls are compared in their stored form, so a value that would be saved identically
  // does not mark the picture as modified.
  uint8_t now[ScaleDispControl::kSize], next[ScaleDispControl::kSize];
  ScaleDisp.StoreTo(now);
  control.StoreTo(next);
  if (std::memcmp(now, next, sizeof now) == 0) return;
  ScaleDisp = control;
  OrvBase::SetModified(1);
}

void OrvPicture::SetCoordType(int type) {
  CoordBlock block = GetBlock();
  // The type is stored in one byte, so the argument must lie between 0 and 255; 257 would become
  // 1.
  block.Type = static_cast<uint8_t>(type);
  CoordInfo normal;
  normal.SetBlock(block);
  normal.Recompute();
  Block() = normal.GetBlock();
}

int OrvPicture::GetCorners(_FPOINT corners[4]) const {
  QyRotRect e;
  if (!GetExtent(&e) || !(e.width > 0) || !(e.height > 0)) return 0;
  // Angles are in radians and add up. With centre (10, 20), size 4 by 2 and a total of a quarter
  // turn, c is 0 and s is 1, so the lower-left offset (-2, -1) gives the corner (11, 18).
  const double a = e.angle + Rotation;
  const double c = std::cos(a), s = std::sin(a);
  const double d[4][2] = {{-e.width / 2, -e.height / 2},
                          {-e.width / 2, e.height / 2},
                          {e.width / 2, e.height / 2},
                          {e.width / 2, -e.height / 2}};
  for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(e.cx + c * d[i][0] - s * d[i][1], e.cy + s * d[i][0] + c * d[i][1], 0);
  return 1;
}

int OrvPicture::GetExtent(QyRotRect* extent) const {
  const CoordBlock& b = GetBlock();
  if (b.Type < kCoordPlane || b.Type > kCoordPaper) return 0;
  // Corners lower-left, upper-left, upper-right, lower-right.
  const CoordPoint* c = b.Type == kCoordDegrees ? b.DegQP : b.RectQP;
  // Width runs along the bottom edge and height along the left one, so a turned rectangle keeps
  // its true size. Corners (0,0), (0,2), (4,2), (4,0) give centre (2, 1), width 4, height 2 and
  // angle 0; a bottom edge from (0,0) to (0,3) gives a quarter turn.
  const double ux = c[3].x - c[0].x, uy = c[3].y - c[0].y;
  const double vx = c[1].x - c[0].x, vy = c[1].y - c[0].y;
  QyRotRect r;
  r.cx = (c[0].x + c[2].x) / 2;
  r.cy = (c[0].y + c[2].y) / 2;
  r.width = std::hypot(ux, uy);
  r.height = std::hypot(vx, vy);
  r.angle = (ux == 0 && uy == 0) ? 0 : std::atan2(uy, ux);
  // A corner that is infinite or not a number makes the whole extent invalid, and the caller's
  // rectangle is left untouched. A null argument may be passed just to test whether an extent
  // exists.
  if (!std::isfinite(r.cx) || !std::isfinite(r.cy) || !std::isfinite(r.width) || !std::isfinite(r.height)) return 0;
  if (extent) *extent = r;
  return 1;
}
