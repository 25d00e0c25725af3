// Shapefile parts of the basic map: the layer a shapefile reader built from
// one part is dressed as the feature class its file title names, its DBF
// columns mapped by position onto the class's fields.
#include <algorithm>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_key_pair.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "exchange/basemap/ntxgml_import.h"
#include "exchange/shp_import.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"

namespace {

constexpr double kScaleDenominator = 25000;
constexpr uint32_t kAllFieldStates = 0xFFFF;

// True for the columns that must go before columns are matched by position. Of the numbered ones
// only charG1 to charG22 count: charG23 is out of range, and charG07 is kept because of its
// leading zero.
bool IsRemovedColumn(const std::u16string& name) {
  if (name == u"gaiji" || name == u"comName" || name == u"uplayBlg") return true;
  if (name.rfind(u"charG", 0) != 0 || name.size() < 6 || name.size() > 7) return false;
  int number = 0;
  for (size_t i = 5; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return false;
    number = number * 10 + (name[i] - u'0');
  }
  return number >= 1 && number <= 22 && name[5] != u'0';
}

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

}  // namespace

// The file name without its folder becomes the title from which DressShapefileLayer picks the
// class. Either failure returns before layer_ is touched, so a layer held from earlier stays.
int NtxgmlImport::ImportShapefile(const std::u16string& path, QyProgress* progress) {
  const std::u16string title = QySplitPath(path).Name();
  ShpImport2 reader;
  reader.SetNumericType(1);
  reader.SetCodePage(0);
  reader.SetTarget(2, 1, 0, 1.0);
  reader.SetMeasureAsZ(0);
  if (progress) progress->SetText(title.c_str());
  const uint32_t flags = static_cast<uint32_t>(QyGetProfileInt(u"ShpImport2Dlg", u"Flags", 0));
  if (!reader.Open(path, flags, progress)) {
    readResult_ = kNtxgmlReadNoShapefile;
    return 0;
  }
  OrvLayer* layer = reader.BuildLayer(progress);
  if (!layer) {
    readResult_ = kNtxgmlReadNoShapefile;
    return 0;
  }
  return DressShapefileLayer(layer, title);
}

// Takes ownership of the layer. The display switches are set after the class dressing because
// ApplyClassToLayer overwrites the display settings.
int NtxgmlImport::DressShapefileLayer(OrvLayer* layer, const std::u16string& fileTitle) {
  if (!layer) return 0;
  layer->SetScaleDenominator(kScaleDenominator);
  // The title is read afresh for each row, so after a match the remaining rows are tested against
  // the class name just set. ApplyClassToLayer replaces this title again when the file title names
  // a class.
  for (const NtxgmlClassRow& row : kNtxgmlClassRows)
    if (Contains(layer->GetTitle(), row.element)) layer->SetTitle(row.className);
  std::vector<OrvDb*> tables;
  // The result is not needed: a part that matches no class keeps its own columns and still gets
  // the display settings below.
  ApplyClassToLayer(layer, fileTitle, tables);
  // The code-list tables were handed over with the list and nothing here keeps them, so they are
  // deleted.
  for (OrvDb* table : tables) delete table;

  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    OrvDb* table = layer->GetKindDb(kind);
    if (!table) continue;
    for (int i = 0; i < table->GetFieldCount(); ++i) {
      OrvDbField* field = table->GetField(i);
      const std::u16string name = field->Name;
      if (name == u"ftCode") {
        // The type is changed on a clone, which then replaces the column's definition, rather than
        // in the field itself as with the display keys below.
        std::unique_ptr<OrvDbField> copy(field->Clone());
        copy->Type = 1;
        copy->RenderKey = 1;
        table->ReplaceFieldDef(i, copy.get(), nullptr);
      } else if (name == u"name") {
        field->DispKeyF = 1;
      } else if (name == u"knj") {
        field->DispKeyF = 1;
        field->DispKeyB = 1;
      }
    }
  }
  if (!Contains(fileTitle, u"WStrL"))
    for (int set = 0; set < 2; ++set) layer->GetDispFields(kOrvKindArc, set)->LDShape[2] = 0;
  for (int set = 0; set < 2; ++set) layer->GetDispFields(kOrvKindPoint, set)->LDShape[3] = 1;
  // Off for ordinary parts; the elevation branch below turns the same switch on again, so it has
  // to come later.
  layer->GetDispFields(kOrvKindPoint, 1)->LDShape[0] = 0;
  if (QyStrStrI(fileTitle.c_str(), u"DEM")) {
    layer->SetStatus(0);
    layer->GetDispFields(kOrvKindPoint, 1)->LDShape[0] = 1;
    layer->SetScaleDenominator(kScaleDenominator);
    // The longer names are tested first because DEM is contained in both DEM10 and DEM50.
    if (Contains(fileTitle, u"DEM10")) layer->SetTitle(u"DEM10");
    else if (Contains(fileTitle, u"DEM50")) layer->SetTitle(u"DEM50");
    else if (Contains(fileTitle, u"DEM")) layer->SetTitle(u"DEM");
  }
  // Looks for one polygon that is not a hole and stops at the first; polygon numbers start at 1.
  // Only a 建築物 layer with such a polygon loses the first three arc switches of set 1.
  bool outer = false;
  for (int n = 1; n <= layer->GetCount(kOrvKindPolygon, 1) && !outer; ++n)
    if (const OrvPolygonRecord* p = layer->GetPolygon(n, 0)) outer = !(p->Flag & kOrvFlagHole);
  if (outer && layer->GetTitle() == u"建築物")
    for (int n = 0; n < 3; ++n) layer->GetDispFields(kOrvKindArc, 1)->LDShape[n] = 0;
  // The comparison keeps a layer that is already the importer's from being deleted and then stored
  // as a dangling pointer.
  if (layer_ != layer) delete layer_;
  layer_ = layer;
  return 1;
}

int NtxgmlImport::ApplyClassToLayer(OrvLayer* layer, const std::u16string& text, std::vector<OrvDb*>& tables) {
  if (!layer) return 0;
  std::vector<const NtxgmlClassRow*> rows;
  for (const NtxgmlClassRow& row : kNtxgmlClassRows) rows.push_back(&row);
  // Longest names first, so that if one element name contains another, the more specific one wins:
  // with names AB and ABC, a text holding ABC picks ABC. Names of equal length keep their table
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const NtxgmlClassRow* a, const NtxgmlClassRow* b) {
    return std::u16string_view(a->element).size() > std::u16string_view(b->element).size();
  });
  const NtxgmlClassRow* row = nullptr;
  for (const NtxgmlClassRow* candidate : rows)
    if (Contains(text, candidate->element)) {
      row = candidate;
      break;
    }
  if (!row) return 0;

  // A scratch importer builds an empty layer of the class to copy from, leaving this importer's
  // own layer and code maps untouched. The template belongs to it and is only borrowed here.
  NtxgmlImport model;
  model.SetupFeatureClass(row->ftCodeLow, row->kind);
  // The classes whose set-up makes no layer have nothing to dress with.
  OrvLayer* templateLayer = model.layer_;
  if (!templateLayer) return 0;
  OrvDb* t = templateLayer->GetKindDb(row->kind);
  OrvDb* s = layer->GetKindDb(row->kind);

  // Runs backwards because removing a column shifts the later ones down.
  for (int i = s->GetFieldCount() - 1; i >= 0; --i)
    if (IsRemovedColumn(s->GetField(i)->Name)) s->RemoveField(i, 0);
  s->CopyKeyPairs(t->GetKeyPairs());

  // Field 0 of the class, "gmlid", has no column in a shapefile part.
  const int32_t records = s->GetCount(0);
  // Pairs column l of the part with class field l + 1: column 0 takes field 1, レコードID in an
  // ordinary class. Once the part runs out of columns, each missing field is appended, which keeps
  // the pairing in step. Surplus columns of the part stay as they are.
  for (int l = 0; l + 1 < t->GetFieldCount(); ++l) {
    const OrvDbField* o = t->GetField(l + 1);
    if (l >= s->GetFieldCount()) {
      s->AddFieldCopy(o);
      continue;
    }
    // Position picks the new definition, but the part's own column name picks the code list, so it
    // must be read before ReplaceFieldDef changes the column.
    const int packed = model.LookupClassAttribute(s->GetField(l)->Name);
    const int list = packed >= 0 ? (packed >> 12) & 15 : 0;
    if (list > 0) {
      for (int32_t record = 0; record <= records; ++record) {
        char16_t cell[256] = {};
        s->GetCellText(l, record, cell, 256, 0);
        auto found = model.codeMaps_[list].find(cell);
        // A text that is not in the list stays in its cell instead of becoming 0.
        if (found != model.codeMaps_[list].end()) s->SetCellInt(l, record, found->second);
      }
    }
    s->ReplaceFieldDef(l, o, nullptr);
  }

  for (int i = 0; i < s->GetFieldCount(); ++i) {
    const OrvDbField* field = s->GetField(i);
    // Columns marked with @ that are neither computed nor linked carry one value for the whole
    // class. It sits in record 0 of the template and is written to every record, record 0
    // included.
    if (field->Name[0] != u'@' || s->IsFieldComputed(i) || s->GetFieldLinkMode(i) != 0) continue;
    const int source = t->FindField(field->Name);
    if (source < 0) continue;
    const std::u16string value = t->CellText(source, 0);
    for (int32_t record = 0; record <= records; ++record) s->SetCellParsed(i, record, value.c_str(), 0);
  }

  for (OrvDb*& table : model.codeTables_) {
    if (table) tables.push_back(table);
    // Emptying the slot leaves the caller's list as the only owner; otherwise the table would
    // still be reachable through the scratch importer.
    table = nullptr;
  }

  layer->CopyKeyPairs(templateLayer->GetKeyPairs());
  if (const std::u16string* kindTitle = templateLayer->GetKindTitle(row->kind))
    layer->SetKindTitle(row->kind, kindTitle->c_str());
  for (int set = 0; set < 2; ++set)
    layer->SetDispFields(row->kind, set, *templateLayer->GetDispFields(row->kind, set));
  // The class's own kind took both display sets above; the other kinds take only set 1 and keep
  // their set 0.
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    if (kind == row->kind) continue;
    layer->GetKindDb(kind)->CopyKeyPairs(templateLayer->GetKindDb(kind)->GetKeyPairs());
    layer->SetDispFields(kind, 1, *templateLayer->GetDispFields(kind, 1));
  }
  layer->RefreshStates(kAllFieldStates);
  layer->SetScaleDenominator(kScaleDenominator);
  layer->SetTitle(templateLayer->GetTitle().c_str());
  return 1;
}
