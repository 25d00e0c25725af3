// The GSI's mesh-level map sets: the mesh level for a view, the level the
// background prefers, and the set name, version, kind folder and extension
// of the set drawn at a level, with its title.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/plat_utf8.h"
#include "webmap/orv_cjbk.h"

namespace {

constexpr double kMeshPixels = 300;
constexpr double kLevelSeconds = 7.5;
constexpr double kTopSeconds = 61440;
constexpr int kTopLevel = 30720;

// The format must hold exactly one int conversion, and its literal must be UTF-8, since the result
// is decoded as such.
std::u16string Printf(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return plat::FromUtf8(text);
}

// The mesh span in arc-seconds of a level's set names.
std::u16string Span(const char* format, int level) { return Printf(format, level / 2 * 15); }

struct MeshNames {
  std::u16string set, version, folder, extension;
};

MeshNames Png(std::u16string set, std::u16string version) { return {std::move(set), std::move(version), u"img", u".png"}; }
MeshNames Jpeg(std::u16string set, std::u16string version) {
  return {std::move(set), std::move(version), u"ort", u".jpg"};
}

// The version of the disaster-area photo selectors 9 and 10.
std::u16string DisasterVersion(int selector) { return selector == 9 ? u"0311" : u"0601"; }

// The photo sets of levels 1, 2 and 4 by selector (8 orthophotos, 9 and 10
// disaster areas, 11 to 14 the national land images); false for another.
bool PhotoSet(int selector, const char16_t* span, MeshNames* names) {
  // Nothing is written to names unless the selector matches. Selector 12 with span 7.5 gives set
  // 7.5nlii, version 2: the versions of 11 to 14 run from 1 to 4.
  const std::u16string s = span;
  if (selector == 8) *names = Jpeg(s + u"ort", u"");
  else if (selector == 9 || selector == 10) *names = Jpeg(s + u"toh", DisasterVersion(selector));
  else if (selector >= 11 && selector <= 14) *names = Jpeg(s + u"nlii", Printf("%d", selector - 10));
  else return false;
  return true;
}

}  // namespace

// The numbers serve both the selectors held in MeshMapSelect and the fixed titles 4, 5 and 7 that
// MeshSetNames gives the coarser levels.
std::u16string MeshMapSetTitle(int selector, int agencyMapNumber, int saboMapNumber) {
  switch (selector) {
    case 0: return u"災害復興計画基図";
    case 1: return Printf("代理発信地図:%05d", agencyMapNumber);
    case 2: return Printf("砂防基盤図:%02d", saboMapNumber);
    case 3: return u"2500レベル基盤地図情報";
    case 4: return u"電子国土基本図（地図情報）";
    case 5: return u"小縮尺地図（200000）";
    case 6: return u"小縮尺地図（1000000）";
    case 7: return u"小縮尺地図（日本全図）";
    case 8: return u"電子国土基本図（オルソ画像）";
    case 9: return u"東日本大震災被災地オルソ画像（2011年3～4月撮影）";
    case 10: return u"東日本大震災被災地復興オルソ画像（2011年5～9月撮影）";
    case 11: return u"国土画像情報（第1期：1974～1978年）";
    case 12: return u"国土画像情報（第2期：1979～1983年）";
    case 13: return u"国土画像情報（第3期：1984～1986年）";
    case 14: return u"国土画像情報（第4期：1988～1990年）";
    default: return u"";
  }
}

// Doubles the level until its meshes cover the span, then keeps that level if it covers at most
// 1.5 times the span, else takes the one below. A kept level is doubled once more because the
// return halves it. 600 pixels are 2 meshes: for 45 seconds level 4 covers 60 and is kept; for 36
// seconds 60 exceeds 54, so level 2 is answered.
int OrvCJBK::MeshLevelForResolution(int pixels, double span) const {
  const double meshes = std::abs(static_cast<double>(pixels)) / kMeshPixels;
  const double seconds = std::abs(span * 3600);
  int level = 1;
  while (level * kLevelSeconds < kTopSeconds) {
    const double covered = meshes * level * kLevelSeconds;
    if (covered >= seconds) {
      if (covered - seconds <= 2 * seconds - covered) level *= 2;
      break;
    }
    level *= 2;
  }
  // Halving level 1 gives 0, the 3 arc-second maps, which are offered only with a map selection.
  return HasMapSelection() ? level / 2 : std::max(level / 2, 1);
}

int OrvCJBK::ClampMeshLevel(int level) const {
  const int low = HasMapSelection() ? 0 : 1;
  // The default of -1, like any preference not above low, leaves the level as it is. Otherwise
  // level 8 with a preference of 64 becomes 16, and with 2 becomes 4.
  if (PreferredMeshLevel <= low || PreferredMeshLevel > kTopLevel) return level;
  return std::clamp(static_cast<int>(PreferredMeshLevel), std::max(level / 2, low), std::min(2 * level, kTopLevel));
}

int OrvCJBK::MeshSetNames(int level, std::u16string* set, std::u16string* version, std::u16string* folder,
                          std::u16string* extension) {
  // Emptying Caption makes GetCaption build it anew from the title and level; without a map
  // selection the title stays empty, and so does the caption.
  CaptionLevel = level;
  Caption.clear();
  MapSetTitle.clear();
  set->clear();
  version->clear();
  MeshNames names;
  bool found = true;
  if (!HasMapSelection()) {
    switch (ServiceKind) {
      case 1:
        // Span divides whole numbers, so level 1 would print 0; hence the literal 7.5. Level 8
        // gives 60nti and level 4096 gives 30720.
        if (level <= 1) names = Png(u"7.5fgd", u"new");
        else if (level <= 8) names = Png(Span("%dnti", level), u"new");
        else if (level <= 512) names = Png(Span("%dbafd", level), u"new");
        else if (level <= 4096) names = Png(Span("%d", level), u"new");
        else found = false;
        break;
      case 2:
      case 3:
      case 4: {
        // This version hides the output parameter of the same name until the case ends; the
        // parameter is filled from names after the branches.
        const std::u16string version = ServiceKind == 2 ? u"" : ServiceKind == 3 ? u"0311" : u"0601";
        const std::u16string kind = ServiceKind == 2 ? u"ort" : u"toh";
        if (level <= 1) names = Jpeg(u"7.5" + kind, version);
        else if (level == 2) names = Jpeg(u"15" + kind, version);
        else if (level <= 8) names = Jpeg(u"30" + kind, version);
        else found = false;
        break;
      }
      // Any other service kind still answers 1, with all four strings empty.
      default:
        names = MeshNames{u"", u"", u"", u""};
        break;
    }
    if (!found) {
      *folder = u"", *extension = u"";
      return 0;
    }
  } else {
    // Levels 0, 1, 2 and 4 each have their own hex digit of MeshMapSelect, lowest first. The
    // default 0x4430 thus gives selectors 0, 3, 4 and 4.
    const int shift = level == 0 ? 0 : level == 1 ? 4 : level == 2 ? 8 : level == 4 ? 12 : -1;
    if (shift < 0) {
      // The coarser levels: the base maps and the small-scale maps.
      int titled = 4;
      if (level <= 8) names = Png(Span("%dnti", level), u"new"), titled = 4;
      else if (level <= 64) names = Png(Span("%dbafd", level), u"new"), titled = 5;
      else if (level <= 512) names = Png(Span("%dbafd", level), u"new"), titled = 7;
      else if (level <= 4096) names = Png(Span("%d", level), u"new"), titled = 7;
      else found = false;
      if (!found) {
        *folder = u"", *extension = u"";
        return 0;
      }
      MapSetTitle = MeshMapSetTitle(titled, AgencyMapNumber, SaboMapNumber);
    } else {
      const int selector = (MeshMapSelect >> shift) & 0xF;
      // The title is set before the lookup, so a selector with no set at this level, such as 4 at
      // level 1, keeps its title while the names come out empty.
      MapSetTitle = MeshMapSetTitle(selector, AgencyMapNumber, SaboMapNumber);
      // Levels 0 and 1: the disaster-recovery, proxy-issued and
      // erosion-control maps share one set with a version of their own.
      auto recovery = [&](const char16_t* set) {
        // Called only for selectors 0 to 2. Agency number 12 gives version 00012dm.
        if (selector == 0) names = Png(set, u"rcvr1");
        else if (selector == 1) names = Png(set, Printf("%05ddm", AgencyMapNumber));
        else names = Png(set, Printf("%02dsabo", SaboMapNumber));
      };
      bool listed = true;
      if (level == 0) {
        if (selector <= 2) recovery(u"3dm");
        else if (selector == 8) names = Jpeg(u"3ort", u"");
        else if (selector == 9 || selector == 10) names = Jpeg(u"3toh", DisasterVersion(selector));
        else listed = false;
      } else if (level == 1) {
        if (selector <= 2) recovery(u"7.5dm");
        else if (selector == 3) names = Png(u"7.5fgd", u"new");
        else listed = PhotoSet(selector, u"7.5", &names);
      } else {
        const char16_t* span = level == 2 ? u"15" : u"30";
        if (selector == 4) names = Png(std::u16string(span) + u"nti", u"new");
        else listed = PhotoSet(selector, span, &names);
      }
      if (!listed) names = MeshNames{u"", u"", u"", u""};
    }
  }
  *set = names.set;
  *version = names.version;
  *folder = names.folder;
  *extension = names.extension;
  return 1;
}
