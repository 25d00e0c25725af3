// The importer's element entry: the dispatcher by element name, the exchange
// metadata, the data set's name and description, the update section, the
// update and deletion records, the date reader, and the control-point
// grades.
#include <cstdlib>
#include <string_view>

#include "attrdb/orv_db.h"
#include "exchange/fgd/fgd_dem.h"
#include "exchange/fgd/fgd_feature_types.h"
#include "exchange/fgd/fgd_spool.h"
#include "exchange/fgd/fgd_import.h"
#include "foundation/qy_string_copy.h"
#include "layers/orv_layer.h"
#include "exchange/fgd/fgd_xml_reader.h"
#include "exchange/fgd/fgd_text.h"

namespace {

// Packs a date into one decimal number, year, month and day, from the numbers at offsets 0, 5 and
// 8: "2014-07-31" gives 2014 * 10000 + 7 * 100 + 31 = 20140731. The separators are not checked.
// Text shorter than ten characters gives 0, which the callers take as no date.
int FgdDateOf(const std::u16string& text) {
  if (text.size() < 10) return 0;
  return FgdLeadingInt(text, 0) * 10000 + FgdLeadingInt(text, 5) * 100 + FgdLeadingInt(text, 8);
}

// Grade codes of the control points by the first three characters of the
// control-point code.
const FgdCodeMap& FgdGradeCodes() {
  // Built on the first call and kept, since SetControlPointGrades looks into it once per point.
  // The keys are three characters, so the caller has to cut the code down before the lookup.
  static const FgdCodeMap codes = {
      {u"EL0", 1},  {u"ET0", 1},  {u"EL1", 1},  {u"ET1", 1},  {u"L00", 11}, {u"L09", 11}, {u"L01", 12},
      {u"L05", 12}, {u"L06", 12}, {u"L07", 12}, {u"L08", 12}, {u"L04", 12}, {u"L02", 21}, {u"L0E", 21},
      {u"L0F", 23}, {u"L03", 23}, {u"TR1", 31}, {u"TR2", 32}, {u"TR3", 33}, {u"TR4", 34}, {u"EK0", 35},
      {u"TR9", 41}};
  return codes;
}

}  // namespace

FGDImport::FGDImport() { BuildElementMaps(); }

// The importer owns the layers, the code list databases and the log file through plain pointers,
// so all three are released here.
FGDImport::~FGDImport() {
  if (logFile) std::fclose(logFile);
  for (OrvLayer*& layer : layers) {
    delete layer;
    layer = nullptr;
  }
  for (auto& [title, db] : codeListDbs) delete db;
}

void FGDImport::BuildElementMaps() {
  for (int slot = 0; slot < kFgdLayerSlots; ++slot) {
    const FgdFeatureDef& def = FgdFeature(static_cast<FgdLayerSlot>(slot));
    // emplace keeps the first entry of a name, so an element name from the feature table wins over
    // the same name among the fixed ones below. Slots without an element name cannot be reached
    // through this map.
    if (def.element) elementCodes.emplace(def.element, def.handlerCode);
  }
  elementCodes.emplace(u"exchangeMetadata", kFgdCodeExchangeMetadata);
  elementCodes.emplace(u"gml:description", kFgdCodeGmlDescription);
  elementCodes.emplace(u"gml:name", kFgdCodeGmlName);
  elementCodes.emplace(u"更新区間", kFgdCodeUpdateSection);
  elementCodes.emplace(u"更新", kFgdCodeUpdate);
  elementCodes.emplace(u"削除", kFgdCodeDeletion);
  elementCodes.emplace(u"図葉調整TINポリゴン", kFgdCodeTinPolygon);
  elementCodes.emplace(u"DEM", kFgdCodeDemStream);
}

// Returns false only when there is no reader or it fails. An empty element gives true with an
// empty text, as does a call while a tag is waiting to be replayed, so callers that need content
// must test the text too.
bool FGDImport::ReadStreamText(std::u16string& text, bool numbers) {
  text.clear();
  bool afterText = false;
  if (!xmlReader) return false;
  if (xmlReader->IsEmptyElement() || xmlReader->Replaying()) return true;
  // The element's character data: every text and CDATA section up to the
  // next tag, comments and processing instructions left out, as XML gives
  // an element's content.
  for (;;) {
    if (xmlReader->Read() <= 0) return false;
    const int type = xmlReader->GetNodeType();
    if (type == QyXmlReaderText || type == QyXmlReaderCData || type == QyXmlReaderWhitespace) {
      // The tree's texts lose their trailing blanks; between the numbers of
      // a coordinate text a piece after one is a new number.
      if (numbers && afterText && xmlReader->IsTreeMode()) text += u' ';
      // In tree mode the pieces "35.1" and "139.2" of a number list become "35.1 139.2"; without
      // the blank they would run together as "35.1139.2".
      text += xmlReader->GetValue();
      afterText = type == QyXmlReaderText;
    } else if (type == QyXmlReaderElement || type == QyXmlReaderEndElement) {
      // The tag that ended the text is put back, because it belongs to the caller: its loop must
      // still see the child element or the end tag it waits for.
      xmlReader->Replay();
      return true;
    }
  }
}

// Returns 1 when the element's name is known and 0 when it is not; what the handler itself
// returned is not passed on.
int FGDImport::HandleElement(int count) {
  if (count <= 0 || !xmlReader) return 0;
  // The common attributes depend on the mode, which is set before reading.
  if (elementKinds.empty()) {
    if (extendedMode) {
      // The mapped number is the column StoreCommon writes to. The map is filled once, at the
      // first element, so the mode must not change after that.
      for (int column = 2; column <= 17; ++column) elementKinds.emplace(kFgdExtendedCommon[column].name, column);
    } else {
      // In plain mode the numbers are the case labels of the switch in StoreCommon.
      elementKinds = {{u"fid", 1},     {u"lfSpanFr", 2}, {u"lfSpanTo", 3}, {u"devDate", 4},
                      {u"orgGILvl", 5}, {u"orgMDId", 6}, {u"vis", 7}};
    }
  }
  const std::u16string name = xmlReader->GetQualifiedName();
  if (name.empty()) return 0;
  auto found = elementCodes.find(name);
  if (found == elementCodes.end()) return 0;
  const int code = found->second;
  switch (code) {
    case kFgdCodeExchangeMetadata: ReadExchangeMetadata(); break;
    case kFgdCodeGmlDescription: ReadGmlDescription(); break;
    case kFgdCodeGmlName: ReadGmlName(); break;
    case kFgdCodeUpdateSection: BeginUpdateSection(); break;
    case kFgdCodeUpdate: ReadUpdate(); break;
    case kFgdCodeDeletion: ReadDeletion(); break;
    case kFgdCodeTinPolygon: ReadTinPolygonFeature(SetUpFeatureLayer(kFgdTinPolygon)); break;
    case kFgdCodeDemStream: ReadDemElementStream(); break;
    // These codes are recognised but start no reading here; the element still counts as handled.
    case kFgdCodeDemTree:
    case kFgdCodeDemPointTypes:
    case kFgdCodeDemHeights: break;
    default:
      if (const FgdFeatureDef* def = FgdFeatureByCode(code)) ReadFeature(*def);
      break;
  }
  return 1;
}

// Expects the reader on the start tag of elementName and reads on to its end tag. The last date of
// at least ten characters wins, and one already found is still returned if the reader fails later.
// An empty element gives 0.
int FGDImport::ParseDate(const std::u16string& elementName) {
  if (!xmlReader) return 0;
  int result = 0;
  if (xmlReader->IsEmptyElement()) return 0;
  const char16_t* dateName = gmlEncoding ? u"gml:timePosition" : u"jps:date8601";
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), elementName)) break;
    if (r != 1 && r != 2) break;
    if (r == 1 && FgdIs(xmlReader->GetQualifiedName(), dateName)) {
      std::u16string text;
      if (!ReadStreamText(text)) break;
      // Without the length test a later short text would replace a good date with 0.
      if (text.size() >= 10) result = FgdDateOf(text);
    }
  }
  return result;
}

// Consumes the whole citation, up to its own end tag, so that the caller's loop goes on behind it.
// Returns 1 there and -1 when the reader fails.
int FGDImport::ReadCitation(FgdCitation& citation) {
  const std::u16string own = xmlReader->GetQualifiedName();
  if (xmlReader->IsEmptyElement()) return 1;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), own)) return 1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    const std::u16string name = xmlReader->GetQualifiedName();
    std::u16string value;
    if (FgdIs(name, u"jps:title")) {
      if (ReadStreamText(value)) citation.title = value;
    } else if (FgdIs(name, u"jps:date")) {
      // The first date fills date, later ones fill secondDate.
      if (ReadStreamText(value)) (citation.date.empty() ? citation.date : citation.secondDate) = value;
    } else if (FgdIs(name, u"jps:dateType")) {
      // The type goes to the date read last, so the order date, type, date, type fills both pairs;
      // a type ahead of its date would land in the pair before.
      if (ReadStreamText(value)) (citation.secondDate.empty() ? citation.dateType : citation.secondDateType) = value;
    }
  }
}

int FGDImport::ReadExchangeMetadata() {
  if (!xmlReader || xmlReader->IsEmptyElement()) return 1;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), u"exchangeMetadata")) return 1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    const std::u16string name = xmlReader->GetQualifiedName();
    std::u16string value;
    int result = 0;
    if (FgdIs(name, u"jps:datasetCitation")) result = ReadCitation(datasetCitation);
    else if (FgdIs(name, u"jps:metadataCitation")) result = ReadCitation(metadataCitation);
    else if (FgdIs(name, u"jps:applicationSchemaCitation")) result = ReadCitation(applicationSchemaCitation);
    else if (FgdIs(name, u"jps:encodingRuleCitation")) result = ReadCitation(encodingRuleCitation);
    else if (FgdIs(name, u"jps:toolName")) {
      if (ReadStreamText(value)) encodingRuleCitation.toolName = value;
    } else if (FgdIs(name, u"jps:toolVersion")) {
      if (ReadStreamText(value)) encodingRuleCitation.toolVersion = value;
    } else if (FgdIs(name, u"diffFrom")) {
      // A non-empty diffFrom or diffTo overwrites the data set citation's dates, so whichever
      // element comes later in the metadata decides.
      if (ReadStreamText(value) && !value.empty()) datasetCitation.date = value;
    } else if (FgdIs(name, u"diffTo")) {
      if (ReadStreamText(value) && !value.empty()) datasetCitation.secondDate = value;
    }
    // Only ReadCitation can make this negative, and then the reader has failed and there is
    // nothing more to walk.
    if (result < 0) return -1;
  }
}

int FGDImport::ReadGmlName() {
  std::u16string value;
  if (!ReadStreamText(value)) return 0;
  gmlName = value;
  return 1;
}

int FGDImport::ReadGmlDescription() {
  std::u16string value;
  if (!ReadStreamText(value)) return 0;
  gmlDescription = value;
  return 1;
}

// From here on StoreCommon writes the flag 1 into each plain-mode record whose identifier element
// it reads. The counts keep how many records each layer held at this moment; a second section
// replaces them.
void FGDImport::BeginUpdateSection() {
  updateSectionStarted = 1;
  countSnapshots.clear();
  for (OrvLayer* layer : layers) SnapshotCounts(layer);
}

void FGDImport::SnapshotCounts(OrvLayer* layer) {
  if (!layer) return;
  FgdLayerCounts counts;
  counts.arcs = layer->GetCount(kOrvKindArc, 1);
  counts.polygons = layer->GetCount(kOrvKindPolygon, 1);
  counts.points = layer->GetCount(kOrvKindPoint, 1);
  // Keyed by the layer's object id, not its slot. A layer that is set up later has no entry.
  countSnapshots[layer->GetObjectId()] = counts;
}

namespace {

template <class Record>
void FgdReadReferenceAttributes(FgdXmlReader& reader, Record& record) {
  // Attributes belong to the element the reader stands on, so both callers run this before they
  // move to the child.
  for (int i = 0; i < reader.GetAttributeCount(); ++i) {
    if (reader.GetAttributeName(i) == u"uuidref") record.uuid = reader.GetAttributeValue(i);
    else if (reader.GetAttributeName(i) == u"typeName") record.typeName = reader.GetAttributeValue(i);
  }
}

}  // namespace

// The date comes from the first child, whatever its name: ParseDate gets that name and stops at
// its end tag. A record without a usable date is dropped and gives 0.
int FGDImport::ReadDeletion() {
  if (!xmlReader) return 0;
  FgdDeleteRecord record;
  FgdReadReferenceAttributes(*xmlReader, record);
  if (!xmlReader->IsEmptyElement() && xmlReader->NextElement() == 1)
    record.date = ParseDate(xmlReader->GetQualifiedName());
  if (record.date <= 0) return 0;
  deleteList.push_back(std::move(record));
  return 1;
}

// Works like ReadDeletion, but keeps the first child's text as it stands and drops the record when
// that is empty.
int FGDImport::ReadUpdate() {
  if (!xmlReader) return 0;
  FgdUpdateRecord record;
  FgdReadReferenceAttributes(*xmlReader, record);
  if (!xmlReader->IsEmptyElement() && xmlReader->NextElement() == 1) ReadStreamText(record.update);
  if (record.update.empty()) return 0;
  updateList.push_back(std::move(record));
  return 1;
}

// Has to run after the points are read, since it derives the grade from the kind and code already
// stored. A missing kind column counts as kind 0, which gives grade 101.
void FGDImport::SetControlPointGrades(OrvLayer* layer) {
  if (!layer) return;
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  if (!db) return;
  const int kindField = db->FindField(u"種別");
  const int codeField = db->FindField(u"基準点コード");
  const int gradeField = db->FindField(u"@等級種別");
  const FgdCodeMap& grades = FgdGradeCodes();
  const int count = layer->GetCount(kOrvKindPoint, 1);
  for (int record = 1; record <= count; ++record) {
    const int kind = kindField >= 0 ? db->GetCellInt(kindField, record, 1) : 0;
    char16_t code[257] = {};
    if (codeField >= 0) db->GetCellText(codeField, record, code, 256, 1);
    char16_t key[4] = {};
    int length = 0;
    while (length < 3 && code[length]) ++length;
    // The key has room for three characters and the terminator: "TR2012" is looked up as "TR2".
    QyTrimRightCopyW(code, length, key);
    auto found = grades.find(key);
    int grade;
    // Kinds 1 to 3 take the grade of the code and fall back to 1, 31 and 11 when it is not in the
    // table. Kind 4 is 41 whatever the code, and other kinds are moved up by 101, so kind 5 gives
    // 106.
    if (kind == 1 || kind == 2) grade = found != grades.end() ? found->second : (kind == 1 ? 1 : 31);
    else if (kind == 3) grade = found != grades.end() ? found->second : 11;
    else if (kind == 4) grade = 41;
    else grade = kind + 101;
    if (gradeField >= 0) db->SetCellInt(gradeField, record, grade);
  }
}
