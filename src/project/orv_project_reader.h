// The state and the shared steps of the binary project readers (the
// current section reader and the version-6 one): the project, the file and
// its base, the section directory, the codes, the progress objects, and the
// opening of members kept in files of their own; and the byte steps every
// project reader's heads are read with.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_file.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_path.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"

class OrvHMeshMgr;
struct OrvSketchCodec;
class OrvTin;

namespace orv_project_read {

// Area maps read inside one another at this moment (at most five), and
// whether a background-project section is being read (one at a time: the
// projects read in it skip their own). Shared by the readers of every
// layout.
extern int g_areaMapReadNesting;
inline constexpr int kMaxAreaMapNesting = 5;
extern int g_backgroundSectionNesting;

// Reads count bytes at the file's position; false when the file ends first.
bool ReadExactly(CFile* file, void* buffer, size_t count);

// The little-endian int32 at byte `at` of a head read from the file.
inline int32_t I32(const uint8_t* bytes, int at) { return orv_le::GetI32(bytes + at); }

// Members read but not yet placed by their folder tree when the reader
// stops early are deleted.
template <class T>
struct QueueScope {
  std::vector<T*>& queue;
  ~QueueScope() {
    for (T* item : queue) delete item;
  }
};

// The kinds of member the older readers name when one is lost.
inline constexpr char16_t kLostLayer[] = u"レイヤー";
inline constexpr char16_t kLostTable[] = u"属性テーブル";
inline constexpr char16_t kLostSymbolSet[] = u"シンボル設定";
inline constexpr char16_t kLostDisplayMode[] = u"表示モード";
inline constexpr char16_t kLostPicture[] = u"画像";
inline constexpr char16_t kLostMesh[] = u"メッシュデータ";
inline constexpr char16_t kLostTin[] = u"TIN";
inline constexpr char16_t kLostAreaMap[] = u"エリアマップ";
inline constexpr char16_t kLostSystemPalette[] = u"システムパレット";
inline constexpr char16_t kLostPaletteWindowSet[] = u"パレットウィンドウのシンボル設定";
inline constexpr char16_t kLostNetConnect[] = u"サーバー接続設定";
inline constexpr char16_t kLostBackground[] = u"背景プロジェクト";

struct Reader {
  OrvMgr* project;
  CFile* file;
  int64_t base;
  OrvProjectHeader header;
  int* code;
  QyProgress* progress;  // the sub-progress handed to member loaders
  uint32_t mask;
  QyProgress* top;       // the caller's progress, which takes the log laps
  // The code of the first damage found inside the image (bytes that end
  // early, an item outside the file, an inline member that does not load);
  // it fails the read.
  int damage = 0;

  void Damaged(int found) {
    if (!damage) damage = found ? found : kOrvErrorMalformed;
  }
  const OrvSectionEntry& Entry(int section) const { return header.sections[section]; }
  bool Present(int section) const { return OrvIsProjectSectionPresent(section, Entry(section)) != 0; }
  bool SeekTo(int section) { return OrvSeekToSection(file, Entry(section), base) != 0; }
  // The item table of a present section; each item must lie inside the file.
  std::vector<OrvSectionEntry> Items(int section) {
    std::vector<OrvSectionEntry> items;
    if (!OrvReadItemTable(file, Entry(section), base, &items)) {
      Damaged(kOrvErrorShortRead);
      items.clear();
    }
    for (const OrvSectionEntry& item : items)
      if ((item.offset != 0 || item.length != 0) && !OrvIsEntryInside(item, base, file->GetLength()))
        Damaged(kOrvErrorShortRead);
    return items;
  }

  std::u16string OpenedFolder() const {
    const QySplitPath parts(project->GetOpenedFileName());
    return parts.GetFolder();
  }

  // The numbered form of a layer's or table's stored path: with the project
  // opened from name$n.ext (n above 0), path$n.ext when that file exists,
  // else the first existing path$k.ext for k from n + 1 up to the highest
  // number present, else the stored path.
  std::u16string NumberedPath(const std::u16string& stored) const {
    const std::u16string opened = project->GetOpenedFileName();
    const unsigned number = QyGetNameNumber(opened);
    if (number == 0 || stored.empty()) return stored;
    auto exists = [&](const std::u16string& path) { return QyPathExists(ResolvePath(path)) != 0; };
    const std::u16string own = QyMakeNumberedName(stored, number);
    if (exists(own)) return own;
    // The numbers present in the folder where the plain name is found.
    const std::u16string plain = ResolvePath(stored);
    const unsigned highest =
        QyNextNumberedName(QyPathExists(plain) ? plain : QyMakeAbsolutePath(stored, opened)) - 1;
    for (unsigned k = number + 1; k <= highest; ++k) {
      const std::u16string next = QyMakeNumberedName(stored, k);
      if (exists(next)) return next;
    }
    return stored;
  }

  // The stored path resolved against the folder the project was opened from.
  // A project copied to another folder with its member files finds them
  // beside itself before it takes the absolute paths it was saved with, so
  // that the copy never writes into the files of the original.
  std::u16string ResolvePath(const std::u16string& stored) const {
    if (project->IsNetworkProject()) return stored;
    return QyFindMemberPath(stored, project->GetOpenedFileName(), project->GetRelativePathWord());
  }

  // A member kept in a file of its own, opened from its resolved path; 1 when
  // loaded. A member that does not load keeps the path tried. A layer's
  // fetch from the server is named in the trace and the progress log; a
  // server fetch asks with `fetchFlags` (the HTTP form's flags).
  int OpenResolved(OrvBase* member, const std::u16string& resolved, int* error, QyProgress* sub,
                   bool isLayer = false, uint32_t fetchFlags = 0) {
    const std::u16string folder = OpenedFolder();
    if (project->IsNetworkProject()) {
      // A server project's members come from the server under their paths.
      std::unique_ptr<QyFile> fetched(project->OpenNetworkFile(&resolved, fetchFlags, sub));
      if (isLayer) {
        static constexpr char16_t kFetchText[] = u"OrvMgr::_Read& GetDataByNet path=<%s> return pFile=%p";
        QyTrace(kFetchText, resolved.c_str(), static_cast<void*>(fetched.get()));
        if (sub != nullptr) sub->AppendLogF(kFetchText, resolved.c_str(), static_cast<void*>(fetched.get()));
      }
      if (fetched) {
        fetched->SeekToBegin();
        if (member->LoadBinary(fetched.get(), error, sub)) {
          member->SetPathName(resolved.c_str());
          return 1;
        }
      }
    } else if (member->OpenFile(resolved, error, sub)) {
      if (!project->GetRelativePathWord() && !folder.empty()) member->MakePathAbsolute(folder);
      return 1;
    }
    member->SetPathName(resolved.c_str());
    if (error == nullptr || *error != kOrvErrorCancelled) project->AddUnloadedMember(resolved);
    return 0;
  }
  int OpenMember(OrvBase* member, const std::u16string& stored, int* error, QyProgress* sub) {
    return OpenResolved(member, ResolvePath(stored), error, sub);
  }

  // A member held in the file that could not be read and is left out: the
  // `index`-th (from 0) of its kind, or, with kWholeSection, all of them
  // (their list could not be read).
  static constexpr int kWholeSection = -1;
  void Lost(const char16_t* kind, int index) {
    project->AddDamagedMember(std::u16string(kind) +
                              (index == kWholeSection ? std::u16string(u" すべて") : u" " + NumberText(index + 1) + u" 番目"));
  }
  // A member that loaded with damage past its head (its read answered 102
  // or 1003): kept with what was read, and named.
  void KeptDamaged(const char16_t* kind, int index, int error) {
    if (error != kOrvErrorShortRead && error != kOrvErrorMalformed) return;
    project->AddDamagedMember(std::u16string(kind) + u" " + NumberText(index + 1) + u" 番目（読めた部分のみ）");
  }
  // The `index`-th member of its kind and all after it.
  void LostFrom(const char16_t* kind, int index) {
    project->AddDamagedMember(std::u16string(kind) + u" " + NumberText(index + 1) + u" 番目以降");
  }
  static std::u16string NumberText(int n) {
    std::u16string text;
    do {
      text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
      n /= 10;
    } while (n > 0);
    return text;
  }

  // The section's log lap, after a section that was selected.
  void Lap(int section, const std::u16string& extra = std::u16string()) {
    if (!top || !OrvIsProjectSectionSelected(section, mask)) return;
    const char16_t* name = OrvGetProjectSectionInfo(section).name;
    OrvMgr::LogSectionLap(top, header, section, name ? name : u"", extra.c_str());
  }
  // The extra text of a member section's lap: the member's title, or "NG"
  // when none was read.
  static std::u16string TitleOrNg(const OrvBase* member) { return member ? member->GetTitle() : u"NG"; }

  // Fails the read with the damage found; what was read stays in the project.
  int Fail() {
    if (code) *code = damage;
    return 0;
  }
  void Carry(int section);
  void ReadDispModes();
  void ReadWebTileBackground();
  void ReadBookmarks();
  void ReadSketches();
  void ReadWebDrawings();
  void ReadDrawingMember(int section, const OrvSketchCodec& codec);
  void ReadCodedItems(int section, const OrvSketchCodec& codec, bool keepUnread, bool (*add)(OrvMgr*, OrvBase*));
  void ReadScreenOverlays();
  void ReadMapServices(int section);
  void ReadShadowTables();
  void ReadClouds();
  void ReadSecondWebTileBackground();
  void ReadSysEnv();
  int ReadLayers();
  int ReadTables();
  void ReadRenderParams();
  void ReadPictures();
  void ReadPrintInfos();
  std::unique_ptr<OrvHMeshMgr> ReadMeshItem(bool withRecord);
  void ReadFirstHMeshMgr(std::vector<OrvHMeshMgr*>& queue);
  void ReadHMeshMgrs(std::vector<OrvHMeshMgr*>& queue);
  OrvTin* ReadTinItem(bool first);
  void ReadFirstTin(std::vector<OrvTin*>& queue);
  void ReadFurtherTins(std::vector<OrvTin*>& queue);
  void ReadTinColormap();
  void ReadPaletteWindow();
  void ReadAreaMap();
  void ReadBackgroundProjects();
  void ReadImageSection(int section);
  void ReadNetConnect();
  void ReadScript();
  template <class T>
  void ReadTree(int section, OrvFolder<T>* folder, std::vector<T*>& queue) {
    bool placed = false;
    if (Present(section) && SeekTo(section) && folder->LoadTree(file, queue)) {
      placed = true;
      if (Entry(section).count >= 2) folder->LoadObjects(file);
    }
    (void)placed;
    // Without a tree, and for what the tree had no place for: the root.
    for (T* item : queue)
      if (item) folder->AddItem(item);
    queue.clear();
  }
};

}  // namespace orv_project_read
