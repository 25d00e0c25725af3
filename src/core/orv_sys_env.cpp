// OrvSysEnv: the defaults, the binary form from one slot table, copying and
// the unit tables.
#include "core/orv_sys_env.h"

#include <cstring>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_default_font.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_logfont.h"

namespace {

constexpr int32_t kFormMark = 0x6000;
constexpr int kFontSize = static_cast<int>(sizeof(plat::LOGFONTW));
constexpr uint32_t kTipBkBit = 0x1, kTipQShapeBit = 0x100;

enum class Kind { kI32, kF64, kText, kBytes, kFont, kTipFontColor, kTipBits, kCredit, kSubRecord };

struct Slot {
  int slot;
  Kind kind;
  int width;  // kBytes only
  void* (*field)(OrvSysEnv&);
};

#define FIELD(member) [](OrvSysEnv& e) -> void* { return &e.member; }

// The slots in the order their values follow one another in the form.
const Slot kSlots[] = {
    {1, Kind::kI32, 0, FIELD(CrossHair1)},
    {2, Kind::kI32, 0, FIELD(CrossHair2)},
    {3, Kind::kF64, 0, FIELD(MinTextSize)},
    {4, Kind::kF64, 0, FIELD(MaxTextSize)},
    {5, Kind::kI32, 0, FIELD(MinTextFix)},
    {6, Kind::kI32, 0, FIELD(MaxTextFix)},
    {7, Kind::kText, 0, FIELD(Separator)},
    {8, Kind::kI32, 0, FIELD(AttrInqMode)},
    {9, Kind::kF64, 0, FIELD(MinScaleDenomi)},
    {10, Kind::kF64, 0, FIELD(MinScaleRate)},
    {11, Kind::kI32, 0, FIELD(ApertureMode)},
    {12, Kind::kI32, 0, FIELD(DispAperture)},
    {13, Kind::kF64, 0, FIELD(ApertureSize)},
    {14, Kind::kI32, 0, FIELD(RotSymbol)},
    {15, Kind::kI32, 0, FIELD(RotText)},
    {16, Kind::kBytes, 8 * OrvSysEnv::kMarkCount, FIELD(markSizes)},
    {17, Kind::kI32, 0, FIELD(LengthDecimal)},
    {18, Kind::kI32, 0, FIELD(LengthRound)},
    {19, Kind::kF64, 0, FIELD(LengthUnit)},
    {20, Kind::kText, 0, FIELD(LengthUnitText)},
    {21, Kind::kI32, 0, FIELD(AreaDecimal)},
    {22, Kind::kI32, 0, FIELD(AreaRound)},
    {23, Kind::kF64, 0, FIELD(AreaUnit)},
    {24, Kind::kText, 0, FIELD(AreaUnitText)},
    {25, Kind::kI32, 0, FIELD(StatusBar1)},
    {26, Kind::kI32, 0, FIELD(StatusBar2)},
    {27, Kind::kI32, 0, FIELD(StatusBar1_Decimal)},
    {28, Kind::kI32, 0, FIELD(StatusBar2_Decimal)},
    {29, Kind::kI32, 0, FIELD(SnapFlag)},
    {30, Kind::kI32, 0, FIELD(ImageDrawMode)},
    {31, Kind::kI32, 0, FIELD(DrawAttrWnd)},
    {32, Kind::kI32, 0, FIELD(LupeWnd)},
    {33, Kind::kI32, 0, FIELD(AttrTip)},
    {34, Kind::kTipBits, 0, nullptr},
    {35, Kind::kBytes, 16, FIELD(tips)},
    {37, Kind::kF64, 0, FIELD(MinViewScaleDenomi)},
    {38, Kind::kF64, 0, FIELD(MaxViewScaleDenomi)},
    {39, Kind::kI32, 0, FIELD(StatusBar3)},
    {40, Kind::kI32, 0, FIELD(StatusBar3_Decimal)},
    {41, Kind::kI32, 0, FIELD(valueH)},
    {42, Kind::kI32, 0, FIELD(valueI)},
    {43, Kind::kI32, 0, FIELD(valueJ)},
    {44, Kind::kText, 0, FIELD(creditText)},
    {45, Kind::kFont, 0, FIELD(creditFont)},
    {46, Kind::kCredit, 0, nullptr},
    {47, Kind::kFont, 0, FIELD(tipFont)},
    {48, Kind::kTipFontColor, 0, FIELD(tipFontColor)},
    {49, Kind::kBytes, 4 * OrvSysEnv::kMarkCount, FIELD(markPatterns)},
    {50, Kind::kI32, 0, FIELD(valueP)},
    {51, Kind::kI32, 0, FIELD(valueQ)},
    {52, Kind::kI32, 0, FIELD(HeightDecimal)},
    {53, Kind::kI32, 0, FIELD(HeightRound)},
    {54, Kind::kF64, 0, FIELD(HeightUnit)},
    {55, Kind::kText, 0, FIELD(HeightUnitText)},
    {56, Kind::kSubRecord, 0, FIELD(subRecord)},
};

#undef FIELD

void PutBytes(std::vector<uint8_t>* out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t word[4];
  orv_le::PutU32(word, value);
  PutBytes(out, word, 4);
}

void PutText(std::vector<uint8_t>* out, const std::u16string& text) {
  PutWord(out, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) {
    const uint8_t unit[2] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
    PutBytes(out, unit, 2);
  }
}

// A counted text at the offset of the form; false when it does not fit.
bool GetText(const std::vector<uint8_t>& form, size_t at, std::u16string* text) {
  if (at + 4 > form.size()) return false;
  const int32_t count = orv_le::GetI32(form.data() + at);
  if (count < 0 || at + 4 + 2 * static_cast<size_t>(count) > form.size()) return false;
  text->assign(static_cast<size_t>(count), u'\0');
  for (int32_t i = 0; i < count; ++i) (*text)[i] = static_cast<char16_t>(orv_le::GetU16(form.data() + at + 4 + 2 * i));
  return true;
}

struct UnitRow {
  const char16_t* text;
  double perUnit;
};

const UnitRow kLengthUnits[] = {
    {u"(mm)", 1000},          {u"(cm)", 100},       {u"(m)", 1},
    {u"(km)", 0.001},         {u"(ml)", 0.0006213711922373339}, {u"(nm)", 0.0005399568034557236},
    {u"(inch)", 39.3701},     {u"(feet)", 3.28084}, {u"(yard)", 1.093613},
    {u"(尺)", 3.3},           {u"(間)", 0.55},
};

const UnitRow kAreaUnits[] = {
    {u"(mm2)", 1000000},
    {u"(cm2)", 10000},
    {u"(m2)", 1},
    {u"(a)", 0.01},
    {u"(ha)", 0.0001},
    {u"(km2)", 0.000001},
    {u"(inch2)", 15500.031000062003},
    {u"(feet2)", 10.76391},
    {u"(yard2)", 1.19599},
    {u"(ml2)", 3.861021585424458e-07},
    {u"(acre)", 0.00024710516301527604},
    {u"(坪)", 0.30249955381315813},
    {u"(畝)", 0.010083328627779975},
    {u"(反)", 0.0010083328627779973},
    {u"(町)", 0.00010083328627779973},
    {u"(東京ドーム)", 2.1388086835632552e-05},
};

template <size_t N>
void LookUp(const UnitRow (&table)[N], const std::u16string& text, double* factor) {
  for (const UnitRow& row : table)
    if (plat::EqualIgnoreCase(text, row.text)) {
      *factor = row.perUnit;
      return;
    }
}

}  // namespace

OrvSysEnv::OrvSysEnv() {
  orv_le::PutI32(subRecord, kSubRecordSize);
  plat::GetDefaultGuiFont(tipFont.get());
  plat::GetDefaultGuiFont(creditFont.get());
}

void OrvSysEnv::Write(CFile* file) const {
  if (file == nullptr) return;
  auto& self = const_cast<OrvSysEnv&>(*this);
  std::vector<uint8_t> form(kHeaderSize + 4 * kSlotCount, 0);
  std::vector<uint32_t> offsets(kSlotCount, 0);
  for (const Slot& s : kSlots) {
    offsets[static_cast<size_t>(s.slot)] = static_cast<uint32_t>(form.size());
    switch (s.kind) {
      case Kind::kI32:
      case Kind::kTipFontColor: PutWord(&form, *static_cast<uint32_t*>(s.field(self))); break;
      case Kind::kF64: {
        uint8_t bytes[8];
        orv_le::PutF64(bytes, *static_cast<double*>(s.field(self)));
        PutBytes(&form, bytes, 8);
        break;
      }
      case Kind::kText: PutText(&form, *static_cast<std::u16string*>(s.field(self))); break;
      case Kind::kBytes:
        // Arrays of little-endian numbers: the mark sizes are doubles, the
        // others 32-bit words.
        if (s.width == 8 * kMarkCount) {
          for (double size : markSizes) {
            uint8_t bytes[8];
            orv_le::PutF64(bytes, size);
            PutBytes(&form, bytes, 8);
          }
        } else {
          for (int i = 0; i < s.width / 4; ++i) PutWord(&form, static_cast<const uint32_t*>(s.field(self))[i]);
        }
        break;
      case Kind::kFont: PutBytes(&form, s.field(self), kFontSize); break;
      case Kind::kTipBits:
        PutWord(&form, (AttrTipBk ? kTipBkBit : 0) | (AttrTipQShape ? kTipQShapeBit : 0));
        break;
      case Kind::kCredit:
        PutWord(&form, static_cast<uint32_t>(creditFlags));
        PutWord(&form, static_cast<uint32_t>(creditPlace));
        PutWord(&form, creditTextColor);
        PutWord(&form, creditBackColor);
        break;
      case Kind::kSubRecord: PutBytes(&form, subRecord, kSubRecordSize); break;
    }
  }
  orv_le::PutI32(form.data(), kHeaderSize);
  orv_le::PutI32(form.data() + 4, static_cast<int32_t>(form.size()));
  orv_le::PutI32(form.data() + 8, kSlotCount);
  orv_le::PutI32(form.data() + 12, kFormMark);
  for (int i = 0; i < kSlotCount; ++i) orv_le::PutU32(form.data() + kHeaderSize + 4 * i, offsets[static_cast<size_t>(i)]);
  file->Write(form.data(), static_cast<unsigned>(form.size()));
}

int OrvSysEnv::Read(CFile* file, uint64_t) {
  if (file == nullptr) return 0;
  uint8_t header[kHeaderSize];
  if (file->Read(header, kHeaderSize) != kHeaderSize || orv_le::GetI32(header) != kHeaderSize) return 0;
  const int32_t total = orv_le::GetI32(header + 4);
  if (total < kHeaderSize + 4 * kSlotCount) return 0;
  // A body longer than what the file still holds is short: answered before
  // anything is allocated for it.
  if (static_cast<uint64_t>(total - kHeaderSize) > file->GetLength() - file->GetPosition()) return 0;
  std::vector<uint8_t> form(static_cast<size_t>(total));
  std::memcpy(form.data(), header, kHeaderSize);
  const unsigned rest = static_cast<unsigned>(total - kHeaderSize);
  if (file->Read(form.data() + kHeaderSize, rest) != rest) return 0;

  bool tipFontTaken = false;
  for (const Slot& s : kSlots) {
    const size_t at = orv_le::GetU32(form.data() + kHeaderSize + 4 * s.slot);
    if (at == 0 || at >= form.size()) continue;
    const size_t room = form.size() - at;
    const uint8_t* p = form.data() + at;
    switch (s.kind) {
      case Kind::kI32:
        if (room >= 4) *static_cast<uint32_t*>(s.field(*this)) = orv_le::GetU32(p);
        break;
      case Kind::kTipFontColor:
        if (tipFontTaken && room >= 4) tipFontColor = orv_le::GetU32(p);
        break;
      case Kind::kF64:
        if (room >= 8) *static_cast<double*>(s.field(*this)) = orv_le::GetF64(p);
        break;
      case Kind::kText: GetText(form, at, static_cast<std::u16string*>(s.field(*this))); break;
      case Kind::kBytes:
        if (room < static_cast<size_t>(s.width)) break;
        if (s.width == 8 * kMarkCount) {
          for (int i = 0; i < kMarkCount; ++i) markSizes[i] = orv_le::GetF64(p + 8 * i);
        } else {
          for (int i = 0; i < s.width / 4; ++i) static_cast<int32_t*>(s.field(*this))[i] = orv_le::GetI32(p + 4 * i);
        }
        break;
      case Kind::kFont:
        if (room >= static_cast<size_t>(kFontSize)) {
          std::memcpy(s.field(*this), p, kFontSize);
          if (s.slot == 47) tipFontTaken = true;
        }
        break;
      case Kind::kTipBits:
        if (room >= 4) {
          const uint32_t bits = orv_le::GetU32(p);
          AttrTipBk = (bits & kTipBkBit) ? 1 : 0;
          AttrTipQShape = (bits & kTipQShapeBit) ? 1 : 0;
        }
        break;
      case Kind::kCredit:
        if (room >= 16) {
          creditFlags = orv_le::GetI32(p);
          creditPlace = orv_le::GetI32(p + 4);
          creditTextColor = orv_le::GetU32(p + 8);
          creditBackColor = orv_le::GetU32(p + 12);
        }
        break;
      case Kind::kSubRecord:
        if (room >= static_cast<size_t>(kSubRecordSize)) {
          if (orv_le::GetI32(p) == kSubRecordSize)
            std::memcpy(subRecord, p, kSubRecordSize);
          else
            std::memset(subRecord, 0, kSubRecordSize);
        }
        break;
    }
  }
  UpdateUnitFactors();
  return 1;
}

int OrvSysEnv::CopyFrom(const OrvSysEnv& other) {
  if (&other == this) return 1;
  QyMemFile memory;
  other.Write(&memory);
  memory.Seek(0, CFile::begin);
  return Read(&memory, memory.GetLength());
}

void OrvSysEnv::UpdateUnitFactors() {
  LookUp(kLengthUnits, LengthUnitText, &LengthUnit);
  LookUp(kAreaUnits, AreaUnitText, &AreaUnit);
  LookUp(kLengthUnits, HeightUnitText, &HeightUnit);
}
