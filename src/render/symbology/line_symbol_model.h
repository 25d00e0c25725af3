// The records of the line-symbol library: symbol lists, symbol definitions,
// line definitions (strands), parts and the free-drawn user phases. Every
// record keeps its count fields as stored; its arrays hold exactly that many
// entries (none for a count of 0 or below).
#pragma once
#include <cstdint>
#include <vector>

// Bits of a line-symbol pen code: the list type, the list key and the
// symbol number.
inline constexpr uint32_t kLineSymbolTypeMask = 0x70000000u;
inline constexpr uint32_t kLineSymbolKeyMask = 0x0FF00000u;
inline constexpr uint32_t kLineSymbolNumberMask = 0x000FFFFFu;
inline constexpr uint32_t kLineSymbolArc = 0x10000000u;
inline constexpr uint32_t kLineSymbolPoint = 0x20000000u;
inline constexpr uint32_t kLineSymbolPolygon = 0x40000000u;
// The library's table holds at most this many lists.
inline constexpr int kLineSymbolMaxLists = 30;

// Side of a strand (`_SLINE::dir`).
enum LineSymbolDir : int32_t { kDirRight = 1, kDirCenter = 2, kDirLeft = 3, kDirRightLeft = 4 };

// Walk modes of a strand (`_SLINE::drawMode`).
enum LineSymbolDrawMode : uint32_t {
  kDrawBp = 0x1,        // every segment is a line of its own
  kDrawKahen = 0x2,     // variable pitch: the repetitions fill the line
  kDrawKoteiS = 0x4,    // fixed pitch from the start
  kDrawKoteiC = 0x8,    // fixed pitch, centred
  kDrawKoteiE = 0x10,   // fixed pitch from the end
  kDrawYohaku = 0x20,   // leftovers drawn as plain lines
  kDrawCCalc = 0x40,    // positions measured along the base line
  kDrawRoundUp = 0x80,  // one repetition more when length is left over
};

// Part function codes of arc lists.
enum LineSymbolArcFunc : int32_t {
  kArcNew = -1, kArcSpc = 1, kArcCtp = 2, kArcStp = 3, kArcEdp = 4, kArcNsp = 6, kArcRpt = 8, kArcEnd = 9,
  kArcChk = 10, kArcLin = 11, kArcVln = 12, kArcCrs = 13, kArcCir = 14, kArcTri = 15, kArcBox = 16,
  kArcSwv = 17, kArcVwv = 18, kArcArc = 19, kArcUsr = 20, kArcNln = 21, kArcColor = 22, kArcCap = 23,
};

// Part function codes of point and polygon lists.
enum LineSymbolPointFunc : int32_t {
  kPntNew = -1, kPntOff = 1, kPntLin = 11, kPntCir = 14, kPntTri = 15, kPntBox = 16, kPntSwv = 17,
  kPntVwv = 18, kPntArc = 19, kPntUsr = 20, kPntCln = 21, kPntTln = 22, kPntBln = 23, kPntElp = 24,
};

struct _SYMPOINT {
  double x = 0, y = 0, z = 0;
};

struct _USRLINE {
  double w = 0;
  int32_t n = 0;
  std::vector<_SYMPOINT> points;
};

struct _USRCIRCLE {
  double w = 0;
  double l = 0;
  int32_t n = 0;
  std::vector<_SYMPOINT> points;
};

struct _USRPHASE {
  int32_t id = 0;
  int32_t lineCount = 0;
  std::vector<_USRLINE> lines;
  int32_t circleCount = 0;
  std::vector<_USRCIRCLE> circles;
};

struct _SYMPART {
  int32_t func = 0;
  int32_t flag = 0;
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
};

struct _SLINE {
  int32_t dir = 0;
  int32_t unnamed = 0;
  double len = 0;
  uint32_t drawMode = 0;
  int32_t chkF = 0;
  int32_t partCount = 0;
  std::vector<_SYMPART> parts;
  int32_t stpCount = 0, edpCount = 0, rptCount = 0, linCount = 0, etcCount = 0;
  std::vector<int32_t> stp, edp, rpt, lin, etc;
  double rptLen = 0;
  double stpLen = 0;
  double edpLen = 0;
};

struct _SYMDEF {
  int32_t id = 0;
  int32_t attr = 0;
  char name[64] = {};
  uint32_t drawColor = 0;
  uint32_t maskColor = 0;
  int32_t lineCount = 0;
  std::vector<_SLINE> lines;
  int32_t partCount = 0;
  std::vector<_SYMPART> parts;
  double rect[4] = {};
  double dxy[2] = {};
  int32_t reserved[2] = {};
  int32_t matMode = 0;
  uint32_t maskMode = 0;
  double maskWidth[2] = {};
};

struct _SYMLIST {
  char reserved[260] = {};
  int32_t id = 0;
  char title[44] = {};
  int32_t key = 0;
  int32_t edit = 0;
  uint32_t type = 0;
  int32_t time = 0;
  int32_t defCapacity = 0;
  int32_t defCount = 0;
  std::vector<_SYMDEF> defs;
  int32_t phaseCapacity = 0;
  int32_t phaseCount = 0;
  std::vector<_USRPHASE> phases;
};

// Free a record's arrays depth-first and zero its counts; null is accepted.
void FreeSymList(_SYMLIST* list);
void FreeSymDef(_SYMDEF* def);
void FreeSLine(_SLINE* line);
void FreeUsrPhase(_USRPHASE* phase);
void FreeUsrLine(_USRLINE* line);
void FreeUsrCircle(_USRCIRCLE* circle);

// The first user phase of the list (or of the array) with that id, or null.
const _USRPHASE* FindUserPhaseIn(int count, const _USRPHASE* phases, int id);
