// The binary definition record of a field: a 3076-byte header and nine
// sections (calculation text, rank definition, chart definition, note
// definition, TextA, the BOOL labels, enumeration list, the 4160-byte block,
// Options), the two older forms still read, and copies through it.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "attrdb/orv_db_field.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_mem_file.h"

namespace {

constexpr int kHeaderSize = 3076;
constexpr int kDirectory = 2948;

void Put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
int32_t Get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A text into a zero-terminated slot of `units` UTF-16 units, cut to fit.
void PutText(uint8_t* p, const char16_t* text, int units) {
  int n = 0;
  while (n < units - 1 && text[n]) ++n;
  std::memcpy(p, text, n * 2);
}
void GetText(const uint8_t* p, char16_t* text, int units) {
  std::memcpy(text, p, units * 2);
  text[units - 1] = 0;
}

void AppendText(std::vector<uint8_t>& out, const std::u16string& text) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(text.data());
  out.insert(out.end(), b, b + text.size() * 2);
}

std::u16string TextOf(const std::vector<uint8_t>& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

bool ReadExact(CFile* file, void* buffer, uint32_t count) {
  return count == 0 || file->Read(buffer, count) == count;
}

bool ReadBytes(CFile* file, std::vector<uint8_t>& out, int32_t length) {
  if (length <= 0) {
    out.clear();
    return true;
  }
  out.resize(length);
  return ReadExact(file, out.data(), length);
}

// The bytes a settings record writes of itself.
std::vector<uint8_t> RecordBytes(const OrvBlockData& record) {
  QyMemFile file;
  record.Write(&file);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.Seek(0, CFile::begin);
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A definition section: the definition is replaced by one read from a memory
// file over the section's bytes, or left null when the section is empty or
// refused. Only a short file fails. The older form keeps note definitions in
// their 864-byte layout, which is taken when the bytes carry that length.
template <typename Def>
bool ReadDefinition(CFile* file, std::unique_ptr<Def>& def, int32_t length, bool older) {
  def.reset();
  std::vector<uint8_t> bytes;
  if (!ReadBytes(file, bytes, length)) return false;
  if (bytes.empty()) return true;
  auto fresh = std::make_unique<Def>();
  QyMemFile memory(bytes.data(), bytes.size(), 0, false);
  int ok = 0;
  if constexpr (std::is_same_v<Def, OrvNoteDef>) {
    if (older && bytes.size() >= 4 && Get32(bytes.data()) == OrvNoteDef::kOldRecordSize)
      ok = fresh->ReadOld(&memory);
    else
      ok = fresh->Read(&memory, bytes.size());
  } else {
    (void)older;
    ok = fresh->Read(&memory, bytes.size());
  }
  if (ok) def = std::move(fresh);
  return true;
}

}  // namespace

void OrvDbField::Write(CFile* file) const {
  std::vector<uint8_t> sections[9];
  // 0: calculation text.
  if (calcBlock && !calcBlock->fieldCalc.empty()) {
    std::vector<uint8_t>& s = sections[0];
    s.assign(32, 0);
    Put32(s.data(), 32);
    Put32(s.data() + 16, static_cast<int32_t>(calcBlock->fieldCalc.size()));
    AppendText(s, calcBlock->fieldCalc);
  }
  // 1: rank definition.
  if (rankDef && rankDef->GetCount() > 0) {
    std::vector<uint8_t>& s = sections[1];
    s.assign(rankDef->head, rankDef->head + 544);
    std::memset(s.data() + 540, 0, 4);  // the in-memory place of the rank array
    int32_t count = rankDef->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      std::array<uint8_t, 24> r{};
      if (i < static_cast<int32_t>(rankDef->ranks.size())) r = rankDef->ranks[i];
      s.insert(s.end(), r.begin(), r.end());
    }
  }
  if (chartDef && chartDef->CheckDefinition() != 0) sections[2] = RecordBytes(*chartDef);
  if (noteDef && noteDef->HasField()) sections[3] = RecordBytes(*noteDef);
  AppendText(sections[4], TextA);
  sections[5].assign(128, 0);
  PutText(sections[5].data(), OnLabel, 32);
  PutText(sections[5].data() + 64, OffLabel, 32);
  if (enumList && !enumList->entries.empty()) {
    std::vector<uint8_t>& s = sections[6];
    s.assign(enumList->head, enumList->head + 28);
    Put32(s.data(), static_cast<int32_t>(enumList->entries.size()));
    for (const OrvEnumEntry& e : enumList->entries) {
      uint8_t entry[520] = {};
      Put32(entry, e.value);
      Put32(entry + 4, e.kept);
      PutText(entry + 8, e.text, 256);
      s.insert(s.end(), entry, entry + 520);
    }
  }
  sections[7].assign(ExBlock.begin(), ExBlock.end());
  AppendText(sections[8], Options);

  uint8_t h[kHeaderSize] = {};
  Put32(h, kHeaderSize);
  Put32(h + 4, static_cast<int32_t>((BackColor & 0xFFFFFF) | (uint32_t(BackColorSet) << 24)));
  PutText(h + 16, Name, 256);
  PutText(h + 528, Head, 32);
  PutText(h + 592, Tail, 32);
  Put32(h + 656, Type);
  Put32(h + 660, Align);
  Put32(h + 664, DispFlags);
  Put32(h + 668, ModeEx);
  Put32(h + 672, CharSize);
  Put32(h + 676, FieldSize);
  Put32(h + 680, Disp1);
  Put32(h + 684, Disp2);
  const uint8_t bytes688[] = {DispKeyF, DispKeyB,     RenderKey, RenderSubKey, AttachKey, HeadHide,
                              TailHide, SearchKey,    DateTimeType, ZeroNul,   KeySort, DecorateEmpty};
  std::memcpy(h + 688, bytes688, sizeof bytes688);
  std::memcpy(h + 700, Hide, 8);
  const uint8_t bytes708[] = {Lock, Qdisp, DateTimeTypeEx, Html, MarkWhite, CmykColor, GridOpt1, GridOpt2};
  std::memcpy(h + 708, bytes708, sizeof bytes708);
  Put32(h + 716, DbLinkStatus);
  Put32(h + 720, DbLinkMode);
  PutText(h + 724, RefField, 256);
  PutText(h + 1236, DbName, 256);
  PutText(h + 1748, KeyField, 256);
  PutText(h + 2260, MapField, 256);
  h[2792] = static_cast<uint8_t>(CalcMode);
  h[2793] = static_cast<uint8_t>(Stored);
  Put32(h + 2796, ExSize);
  h[2816] = ViewLevel;
  h[2817] = ExOpt3;
  h[2818] = EditLevel;
  h[2819] = ExOpt4;
  Put32(h + 2820, ExOpt5);
  h[2824] = ExOpt1;
  h[2825] = SpaceReplace;
  h[2826] = ExOpt2;
  Put32(h + 2828, SpaceChar);
  h[2832] = fieldFlags;
  int32_t offset = kHeaderSize;
  for (int i = 0; i < 9; ++i) {
    int32_t length = static_cast<int32_t>(sections[i].size());
    Put32(h + kDirectory + 8 * i, length);
    Put32(h + kDirectory + 8 * i + 4, offset);
    offset += length;
  }
  file->Write(h, kHeaderSize);
  for (const std::vector<uint8_t>& s : sections)
    if (!s.empty()) file->Write(s.data(), static_cast<unsigned>(s.size()));
}

void OrvDbField::ReadHeadFields(const uint8_t* h) {
  uint32_t colour = static_cast<uint32_t>(Get32(h + 4));
  BackColorSet = static_cast<uint8_t>(colour >> 24);
  BackColor = BackColorSet ? (colour & 0xFFFFFF) : 0xFFFFFF;
  GetText(h + 16, Name, 256);
  GetText(h + 528, Head, 32);
  GetText(h + 592, Tail, 32);
  Type = Get32(h + 656);
  Align = Get32(h + 660);
  DispFlags = Get32(h + 664);
  ModeEx = Get32(h + 668);
  CharSize = Get32(h + 672);
  FieldSize = Get32(h + 676);
  Disp1 = Get32(h + 680);
  Disp2 = Get32(h + 684);
  uint8_t* b688[] = {&DispKeyF, &DispKeyB,  &RenderKey,    &RenderSubKey, &AttachKey, &HeadHide,
                     &TailHide, &SearchKey, &DateTimeType, &ZeroNul,      &KeySort,   &DecorateEmpty};
  for (int i = 0; i < 12; ++i) *b688[i] = h[688 + i];
  std::memcpy(Hide, h + 700, 8);
}

int OrvDbField::Read(CFile* file) {
  uint8_t h[kHeaderSize];
  if (!ReadExact(file, h, kHeaderSize) || Get32(h) != kHeaderSize) return 0;
  ReadHeadFields(h);
  uint8_t* b708[] = {&Lock, &Qdisp, &DateTimeTypeEx, &Html, &MarkWhite, &CmykColor, &GridOpt1, &GridOpt2};
  for (int i = 0; i < 8; ++i) *b708[i] = h[708 + i];
  DbLinkStatus = Get32(h + 716);
  DbLinkMode = Get32(h + 720);
  GetText(h + 724, RefField, 256);
  GetText(h + 1236, DbName, 256);
  GetText(h + 1748, KeyField, 256);
  GetText(h + 2260, MapField, 256);
  CalcMode = h[2792];
  Stored = h[2793];
  ExSize = Get32(h + 2796);
  ViewLevel = h[2816];
  ExOpt3 = h[2817];
  EditLevel = h[2818];
  ExOpt4 = h[2819];
  ExOpt5 = Get32(h + 2820);
  ExOpt1 = h[2824];
  SpaceReplace = h[2825];
  ExOpt2 = h[2826];
  SpaceChar = Get32(h + 2828);
  fieldFlags = h[2832];
  recordWord = 0;
  int32_t length[9];
  // Sections longer than what is left of the file are refused before
  // anything is allocated for them.
  const int64_t left = static_cast<int64_t>(file->GetLength()) - static_cast<int64_t>(file->GetPosition());
  int64_t total = 0;
  for (int i = 0; i < 9; ++i) {
    length[i] = Get32(h + kDirectory + 8 * i);
    if (length[i] > 0) total += length[i];
  }
  if (total > left) return 0;

  std::vector<uint8_t> bytes;
  // 0: calculation text.
  calcBlock.reset();
  if (length[0] > 0) {
    uint8_t head[32];
    if (length[0] < 32 || !ReadExact(file, head, 32) || Get32(head) != 32) return 0;
    int32_t units = Get32(head + 16);
    int32_t rest = length[0] - 32;
    if (units < 0 || static_cast<int64_t>(units) * 2 > rest) return 0;
    if (!ReadBytes(file, bytes, rest)) return 0;
    if (units > 0) {
      calcBlock = std::make_unique<OrvCalcBlock>();
      calcBlock->fieldCalc.assign(reinterpret_cast<const char16_t*>(bytes.data()), units);
    }
  }
  // 1: rank definition.
  rankDef.reset();
  if (length[1] > 0) {
    if (length[1] < 544 || !ReadBytes(file, bytes, length[1])) return 0;
    auto rank = std::make_unique<OrvRankDef>();
    std::memcpy(rank->head, bytes.data(), 544);
    int32_t count = rank->GetCount();
    int32_t available = (length[1] - 544) / 24;
    if (count >= 1) {
      if (count > available) count = available;
      rank->ranks.resize(count);
      for (int32_t i = 0; i < count; ++i)
        std::memcpy(rank->ranks[i].data(), bytes.data() + 544 + 24 * i, 24);
      rank->SetCount(count);
      rankDef = std::move(rank);
    }
  }
  // 2, 3: chart and note definitions; one that refuses its bytes is dropped.
  if (!ReadDefinition(file, chartDef, length[2], false)) return 0;
  if (!ReadDefinition(file, noteDef, length[3], false)) return 0;
  // 4: TextA.
  if (!ReadBytes(file, bytes, length[4])) return 0;
  TextA = TextOf(bytes);
  // 5: BOOL labels.
  std::memset(OnLabel, 0, sizeof OnLabel);
  std::memset(OffLabel, 0, sizeof OffLabel);
  if (length[5] > 0) {
    if (!ReadBytes(file, bytes, length[5])) return 0;
    int32_t first = length[5] / 2;
    int32_t onBytes = first < 64 ? first : 64;
    int32_t offBytes = length[5] - first < 64 ? length[5] - first : 64;
    std::memcpy(OnLabel, bytes.data(), onBytes);
    std::memcpy(OffLabel, bytes.data() + first, offBytes);
    // The last unit read (also a partly read one) becomes the terminator.
    if (onBytes > 0) OnLabel[(onBytes + 1) / 2 - 1] = 0;
    if (offBytes > 0) OffLabel[(offBytes + 1) / 2 - 1] = 0;
  }
  // 6: enumeration list.
  enumList.reset();
  if (length[6] > 0) {
    if (length[6] < 28 || !ReadBytes(file, bytes, length[6])) return 0;
    int32_t count = Get32(bytes.data());
    int32_t available = (length[6] - 28) / 520;
    if (count > available) count = available;
    if (count >= 1) {
      enumList = std::make_unique<OrvEnumList>();
      std::memcpy(enumList->head, bytes.data(), 28);
      Put32(enumList->head, count);
      enumList->entries.resize(count);
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes.data() + 28 + 520 * i;
        enumList->entries[i].value = Get32(e);
        enumList->entries[i].kept = Get32(e + 4);
        GetText(e + 8, enumList->entries[i].text, 256);
      }
    }
  }
  // 7: the 4160-byte block, whole 1040-byte parts.
  ExBlock.fill(0);
  if (length[7] > 0) {
    if (!ReadBytes(file, bytes, length[7])) return 0;
    int32_t parts = length[7] / 1040;
    if (parts > 4) parts = 4;
    std::memcpy(ExBlock.data(), bytes.data(), parts * 1040);
  }
  // 8: Options.
  if (!ReadBytes(file, bytes, length[8])) return 0;
  Options = TextOf(bytes);
  return 1;
}

int OrvDbField::ReadOld(CFile* file) {
  constexpr int kOldSize = 3124;
  uint8_t h[kOldSize];
  if (!ReadExact(file, h, kOldSize) || Get32(h) != kOldSize) return 0;
  ReadHeadFields(h);
  Lock = h[708];
  Qdisp = h[709];
  DateTimeTypeEx = h[710];
  Html = h[711];
  MarkWhite = h[712];
  DbLinkStatus = Get32(h + 716);
  DbLinkMode = Get32(h + 720);
  GetText(h + 724, RefField, 256);
  GetText(h + 1236, DbName, 256);
  GetText(h + 1748, KeyField, 256);
  GetText(h + 2260, MapField, 256);
  CalcMode = Get32(h + 2840);
  ExSize = Get32(h + 2844);
  recordWord = 0;
  int32_t length[4];
  const int64_t left = static_cast<int64_t>(file->GetLength()) - static_cast<int64_t>(file->GetPosition());
  int64_t total = 0;
  for (int i = 0; i < 4; ++i) {
    length[i] = Get32(h + 2996 + 8 * i);
    if (length[i] > 0) total += length[i];
  }
  if (total > left) return 0;
  std::vector<uint8_t> bytes;
  calcBlock.reset();
  if (length[0] > 0) {
    uint8_t head[32];
    if (length[0] < 32 || !ReadExact(file, head, 32) || Get32(head) != 32) return 0;
    int32_t units = Get32(head + 16);
    if (units < 0 || static_cast<int64_t>(units) * 2 > length[0] - 32 || !ReadBytes(file, bytes, length[0] - 32)) return 0;
    if (units > 0) {
      calcBlock = std::make_unique<OrvCalcBlock>();
      calcBlock->fieldCalc.assign(reinterpret_cast<const char16_t*>(bytes.data()), units);
    }
  }
  rankDef.reset();
  if (length[1] > 0) {
    if (length[1] < 544 || !ReadBytes(file, bytes, length[1])) return 0;
    auto rank = std::make_unique<OrvRankDef>();
    std::memcpy(rank->head, bytes.data(), 544);
    int32_t count = rank->GetCount();
    int32_t available = (length[1] - 544) / 24;
    if (count > available) count = available;
    if (count >= 1) {
      rank->ranks.resize(count);
      for (int32_t i = 0; i < count; ++i) std::memcpy(rank->ranks[i].data(), bytes.data() + 544 + 24 * i, 24);
      rank->SetCount(count);
      rankDef = std::move(rank);
    }
  }
  if (!ReadDefinition(file, chartDef, length[2], false)) return 0;
  if (!ReadDefinition(file, noteDef, length[3], true)) return 0;
  return 1;
}

int OrvDbField::ReadNarrow(CFile* file) {
  constexpr int kNarrowSize = 1764;
  uint8_t h[kNarrowSize];
  if (!ReadExact(file, h, kNarrowSize) || Get32(h) != kNarrowSize) return 0;
  auto narrow = [&](int offset, char16_t* out, int units, int bytes) {
    char text[257] = {};
    std::memcpy(text, h + offset, bytes);
    text[bytes] = 0;
    char16_t wide[257] = {};
    QyAnsiToWideBuf(wide, text, sizeof wide);
    wide[units - 1] = 0;
    std::memcpy(out, wide, units * 2);
    out[units - 1] = 0;
  };
  narrow(16, Name, 256, 256);
  narrow(272, Head, 32, 32);
  narrow(304, Tail, 32, 32);
  Type = Get32(h + 336);
  Align = Get32(h + 340);
  DispFlags = Get32(h + 344);
  ModeEx = Get32(h + 348);
  CharSize = Get32(h + 352);
  FieldSize = Get32(h + 356);
  Disp1 = Get32(h + 360);
  Disp2 = Get32(h + 364);
  DispKeyF = h[368];
  DispKeyB = h[369];
  RenderKey = h[370];
  RenderSubKey = h[371];
  AttachKey = h[372];
  HeadHide = h[373];
  TailHide = h[374];
  SearchKey = h[375];
  DateTimeType = h[376] ? h[376] : 18;
  std::memcpy(Hide, h + 380, 8);
  Lock = h[388];
  Qdisp = h[389];
  DbLinkStatus = Get32(h + 396);
  DbLinkMode = Get32(h + 400);
  narrow(412, RefField, 256, 256);
  narrow(668, DbName, 256, 256);
  narrow(924, KeyField, 256, 256);
  narrow(1180, MapField, 256, 256);
  uint32_t word = static_cast<uint32_t>(Get32(h + 1436));
  recordWord = word == kOrvRecordWordMarker ? word : 0;
  CalcMode = Get32(h + 1488);
  int32_t calcLength = Get32(h + 1636);
  int32_t rankLength = Get32(h + 1644);
  const int64_t left = static_cast<int64_t>(file->GetLength()) - static_cast<int64_t>(file->GetPosition());
  if (static_cast<int64_t>(calcLength > 0 ? calcLength : 0) + (rankLength > 0 ? rankLength : 0) > left) return 0;
  std::vector<uint8_t> bytes;
  calcBlock.reset();
  if (calcLength > 0) {
    if (calcLength < 24 || !ReadBytes(file, bytes, calcLength)) return 0;
    int32_t count = Get32(bytes.data() + 20);
    if (count < 0 || count > calcLength - 24) return 0;
    if (count > 0) {
      std::u16string text;
      QyAnsiToCStringN(reinterpret_cast<const char*>(bytes.data() + 24), count, text);
      calcBlock = std::make_unique<OrvCalcBlock>();
      calcBlock->fieldCalc = text;
    }
  }
  rankDef.reset();
  if (rankLength > 0) {
    if (rankLength < 288 || !ReadBytes(file, bytes, rankLength)) return 0;
    auto rank = std::make_unique<OrvRankDef>();
    char text[257] = {};
    std::memcpy(text, bytes.data(), 256);
    char16_t wide[257] = {};
    QyAnsiToWideBuf(wide, text, sizeof wide);
    wide[255] = 0;
    std::memcpy(rank->head, wide, 512);
    std::memcpy(rank->head + 512, bytes.data() + 256, 4);
    int32_t count = Get32(bytes.data() + 260);
    int32_t available = (rankLength - 288) / 24;
    if (count > available) count = available;
    if (count >= 1) {
      rank->ranks.resize(count);
      for (int32_t i = 0; i < count; ++i) std::memcpy(rank->ranks[i].data(), bytes.data() + 288 + 24 * i, 24);
      rank->SetCount(count);
      rankDef = std::move(rank);
    }
  }
  return 1;
}

int OrvDbField::LoadFromBuffer(const uint8_t* bytes, uint32_t length) {
  if (!bytes) return 0;
  QyMemFile file(const_cast<uint8_t*>(bytes), length, 0, false);
  return Read(&file);
}

uint8_t* OrvDbField::SaveToBuffer(uint32_t* length) const {
  QyMemFile file;
  Write(&file);
  if (length) *length = static_cast<uint32_t>(file.GetLength());
  return file.Detach();
}

OrvDbField* OrvDbField::Clone() const {
  QyMemFile file;
  Write(&file);
  file.Seek(0, CFile::begin);
  auto* copy = new OrvDbField(Type);
  copy->Read(&file);
  std::memcpy(copy->runtime, runtime, 8);
  copy->recordWord = 0;
  return copy;
}
