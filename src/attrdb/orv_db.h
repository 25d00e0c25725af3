// OrvDb: the attribute table. An ordered set of typed fields over records
// numbered from 1; row 0 is the template row and rows -1 to -16 are special
// rows kept in every field's spare area. Tables register themselves by
// object id.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "attrdb/db_search_core.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_record_lists.h"
#include "attrdb/orv_db_row_state.h"
#include "attrdb/orv_record_marks.h"
#include "attrdb/orv_db_undo.h"
#include "attrdb/orv_db_links.h"
#include "core/orv_base.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_logfont_value.h"

class CFile;
class OrvDbField;
class OrvCalcRing;
class OrvDbCalcTable;
class QyProgress;
class OrvDbErrorInfo;
class OrvBlobPack;
struct OrvDaoRecordset;
namespace jet4 {
struct Table;
}  // namespace jet4
namespace plat {
class OdbcConnection;
}  // namespace plat
class CODBCAccess;

// What a table asks of its owning layer: the member records of the union of
// the table's object kind that holds a record (none when no union does).
class OrvDbLayerLink {
 public:
  virtual ~OrvDbLayerLink() = default;
  virtual int GetMemberRecords(int objectKind, int32_t record, std::vector<int32_t>* members) = 0;
  // Whether the layer's object of the kind and number is valid.
  virtual int IsObjectValid(int objectKind, int32_t record) = 0;
  // The numbers 1 to `last` of the kind's valid objects, in order.
  virtual void CollectValidObjects(int objectKind, int32_t last, std::vector<int32_t>* rows) {
    rows->clear();
    for (int32_t r = 1; r <= last; ++r)
      if (IsObjectValid(objectKind, r)) rows->push_back(r);
  }
  // The layer's object count of the kind, which its table takes as its
  // record count.
  virtual int32_t GetObjectCount(int objectKind) = 0;
  // Whether the layer's records come from a deferred source that is ready,
  // and its record-stamp flag: either makes a table stamp its records even
  // where the settings say not to.
  virtual int IsDeferredSourceReady() { return 0; }
  virtual int GetRecordStampFlag() { return 0; }
  // Whether the layer tracks its records (its tracking byte, a ready
  // deferred source or its record-stamp word): its tables keep their order.
  virtual int HasRecordTracking() { return IsDeferredSourceReady() || GetRecordStampFlag() != 0 ? 1 : 0; }
  // Stamps the layer's object of the kind and number with the current time.
  virtual int StampRecord(int objectKind, int32_t record) {
    (void)objectKind, (void)record;
    return 0;
  }
  // Reorders the layer's objects of the kind (records first to first +
  // count - 1) by the permutation of old numbers, and the table with them
  // (OrvDb::ApplyRecordOrder); 0 when the layer cannot.
  virtual int ReorderObjects(int objectKind, int32_t first, int32_t count, const int32_t* permutation) {
    (void)objectKind, (void)first, (void)count, (void)permutation;
    return 0;
  }
};

// Receiver of the undo entries of cell edits (the table's undo history).
class OrvDbUndoSink {
 public:
  virtual ~OrvDbUndoSink() = default;
  // Captures the old value of the cell before it changes.
  virtual void PushUndoEntry(int kind, int field, int32_t record, bool joinNewestGroup) = 0;
  virtual void DropLastUndoEntry() = 0;
};

class OrvDb : public OrvBase {
 public:
  OrvDb();
  ~OrvDb() override;
  OrvDb(const OrvDb&) = delete;
  OrvDb& operator=(const OrvDb&) = delete;

  void SetObjectId(int id) override;
  void SetModified(int modified) override;
  // A changed status marks the owner project modified.
  void SetStatus(int status) override;
  // The access tests ask the owner layer and the owner project first (unless
  // bit 0 of the access options is set); test A also fails for a table
  // linked to an external table that may not be written.
  int TestAccessA(int userLevel) const override;
  int TestAccessB(int userLevel) const override;
  int MeetsAccessLevel1(int userLevel) const override;
  int MeetsAccessLevel2(int userLevel) const override;
  int MeetsAccessLevel3(int userLevel) const override;
  int MeetsAccessLevel4(int userLevel) const override;
  static int IsRegistered(const OrvDb* table);

  // Owner.
  void SetOwnerLayer(OrvBase* layer, int kind);
  OrvBase* GetOwnerLayer() const { return ownerLayer_; }
  int GetObjectKind() const { return objectKind_; }
  void SetLayerLink(OrvDbLayerLink* link) { layerLink_ = link; }
  void SetUndoSink(OrvDbUndoSink* sink) { undoSink_ = sink; }

  // Fields.
  int GetFieldCount() const { return static_cast<int>(fields_.size()); }
  OrvDbField* GetField(int index) const;
  const char16_t* GetFieldName(int index) const;
  int FindField(const char16_t* name) const;
  int AddField(int32_t type, int32_t align, int32_t charSize);
  int AddFieldNamed(int32_t type, const char16_t* name, int32_t align, int32_t charSize);
  int AddFieldCopy(const OrvDbField* field);
  // Gives the field its storage and appends it; the table owns it afterwards.
  int AttachField(OrvDbField* field);
  int SetFieldName(int index, const char16_t* name);
  int SetFieldTitle(int index, const char16_t* name) { return SetFieldName(index, name); }
  void SetFieldCharSize(int index, int32_t value);
  // A new field from a definition record (the binary field record); a
  // date-time field then shows dates by format 18.
  int AddFieldFromRecord(const uint8_t* record, uint32_t length);
  int AddFieldFromDef(const OrvDbField* definition);
  int GetFieldLinkStatus(int index) const;
  int GetFieldLinkMode(int index) const;
  int GetFieldLinkModeChecked(int index) const;
  int IsFieldComputed(int index) const;
  void SetLockField(int32_t value) {
    lockField = value;
    SetModified(1);
  }
  int32_t GetLockField() const { return lockField; }
  // The grids' display settings: lines of a column heading and of a row (0
  // one line), and whether blank cells of required fields are marked.
  int32_t GetHeadingLines() const { return headingLines_; }
  void SetHeadingLines(int32_t lines) { headingLines_ = lines; }
  int32_t GetRowLines() const { return rowLines_; }
  void SetRowLines(int32_t lines) { rowLines_ = lines; }
  int GetMarkBlank() const { return markBlank_; }
  void SetMarkBlank(int on) { markBlank_ = on != 0 ? 1 : 0; }
  // The colour the table holds for one cell (the map's key joins the record
  // and field numbers): non-zero with the colour when there is one.
  int GetCellColor(int32_t record, int field, uint32_t* colour) const;
  void SetCellColor(int32_t record, int field, uint32_t colour);
  void ClearCellColor(int32_t record, int field);
  // Whether fields and records must not be rearranged: a table linked to an
  // outside database or server, or one of a layer loaded from a deferred
  // source.
  int IsStructureLocked() const;
  void SetDispMode(int32_t value) { dispMode = value; }
  int32_t GetDispMode() const { return dispMode; }
  // Copies every stored value of the source record onto the target; a source
  // outside -16 to capacity - 1 clears the target.
  int CopyRecordOnto(int32_t target, int32_t source, int flags);
  // Value sets (orv_db_value_set.cpp): one record's cells for a list of
  // field indices (every field when null) in one block from malloc that the
  // caller frees: tag 6221, total length, record number, entry count, then
  // per entry the field index, the value's byte length and its bytes. Null
  // when the record lies outside -16 to capacity - 1 or no listed field has
  // a value of non-zero length.
  uint8_t* MakeValueSet(int32_t record, const std::vector<int>* fields) const;
  // Writes the set's values raw onto the record (no undo entry, no stamp, no
  // flag changes); an entry that does not fit its field is passed over.
  // 1 when an entry was applied.
  int ApplyValueSet(int32_t record, const uint8_t* set);
  int DeleteField(int index);

  // Field management (orv_db_field_management.cpp).
  int EnsureField(const char16_t* name, int32_t type, int32_t align, int32_t charSize);
  int ReplaceFieldDef(int index, const OrvDbField* definition, QyProgress* progress);
  // Takes the template's field definitions: a field of the same name gets
  // the template's definition, any other is appended; the template's
  // default-row values go into this default row. When a template field is a
  // render key (or a render sub-key), no field of this table stays one.
  int MergeFieldDefs(OrvDb* templateTable);
  // Exports (orv_db_export_odbc.cpp). ExportToDatabase with a database path
  // is ExportDao (retried once keeping the table when it answers too many
  // fields); without one it is ExportOdbc: the table into the connection's
  // table `tableName` (the part after its last '.'), 1 when every row was
  // inserted and committed, 0 with the error record filled.
  int ExportToDatabase(const std::u16string& databasePath, const std::u16string& connect,
                       const std::u16string& tableName, int linkSwitch, uint32_t options,
                       const std::vector<int>* fields, OrvDbErrorInfo* error);
  // The Access route (orv_db_export_dao.cpp): the table as the database
  // file's table `tableName`, 1 when written, 0 with the error record filled.
  int ExportDao(const std::u16string& databasePath, const std::u16string& connect, const std::u16string& tableName,
                int linkSwitch, uint32_t options, const std::vector<int>* fields, OrvDbErrorInfo* error);
  // Adds a column per exported field to the new table definition; 1.
  int CreateDaoFields(jet4::Table* definition, int linkSwitch, uint32_t options, const std::vector<int>* fields);
  // Writes the rows into the recordset; 0 when the target has no column.
  int WriteDaoRecords(OrvDaoRecordset* recordset, int linkSwitch, uint32_t options, const std::vector<int>* fields,
                      OrvDbErrorInfo* error);
  int ExportOdbc(const std::u16string& connect, const std::u16string& tableName, int linkSwitch, uint32_t options,
                 const std::vector<int>* fields, OrvDbErrorInfo* error);
  int InsertRecordsOdbc(CODBCAccess& access, const std::u16string& tableName, uint32_t options,
                        const std::vector<int>* fields, OrvDbErrorInfo* error);
  int DuplicateField(int target, int source, int flags);
  int MoveField(int target, int source, int flags);
  int RemoveField(int index, int flags);
  int DeleteAllFields();
  void ResolveFieldLinks(int index);
  // Resolves the field's link against the linked table (null clears it);
  // the new link Status.
  int ResolveLinkAgainst(OrvDb* linked, int index);
  // Compiles a suspended calculated field and stores the values computed now.
  int RefreshStoredCalcField(int index, QyProgress* progress);

  // Linked records (orv_db_link_records.cpp): the first record of the linked
  // table whose keys match the record's, with one past the run of matches.
  int32_t FindLinkedRecord(int field, int32_t record, int32_t* runEnd);
  int32_t FindLinkedRecordFrom(int field, int32_t record, int32_t first, int32_t* runEnd);
  int32_t ScanLinkKey(int keyHere, int keyThere, int32_t record, int32_t first, int32_t last, int32_t* runEnd,
                      OrvDb* linked);
  void DropLinkCache(int field);
  // Empties the table's lookup caches: the link-index columns of its linked
  // fields (record matches that go stale when records move).
  void ClearLookupCache();
  void RefreshFieldStates(uint32_t flags);
  int ListVisibleFields(int view, std::vector<int>* fields, int level, int flags) const;

  // Counts and capacity.
  int32_t GetCount(int mode);
  int CountValidSelected();
  int IsRecordLive(int32_t record);
  int32_t GetCapacity() const { return capacity_; }
  int EnsureCapacity(int32_t record);
  int EnsureRecords(int32_t extra);
  int SetRecordCount(int32_t count);
  uint8_t* GetMarks() { return marks_.Data(); }

  // Records, selection and comparison (orv_db_records.cpp).
  int AppendRecords(int32_t count, int32_t templateRecord);
  int InsertRecords(int32_t position, int32_t count, int32_t templateRecord);
  int DeleteRecords(int32_t first, int32_t count, int flags);
  int MoveRecords(int32_t target, int32_t source, int32_t count, int flags);
  int32_t MoveRecordBlock(int32_t target, int32_t source, int32_t count);
  int InitRecordFrom(int32_t target, int32_t source, int newRecord);
  int CopyRecordWithin(int32_t target, int32_t source, int flags);
  int CopyRecordFrom(int32_t target, int32_t source, OrvDb* other);
  int CopyRecordMapped(int32_t target, int32_t source, OrvDb* other, const std::vector<int>& map);
  // Batch forms (orv_db_record_batch.cpp). Every row of `rows` takes record
  // `source` as CopyRecordWithin(row, source, 0) would; 0 with nothing done
  // when a row or the source is out of range or a row is the source.
  int CopyRecordToRows(int32_t source, const std::vector<int32_t>& rows);
  // Row rows[k] takes the other table's cell of otherRows[k], as SetCellRaw
  // with that cell followed by the copy of its null flag where both fields
  // keep null flags. Only for fields of plain fixed-width cells of one width
  // whose rows all exist: 0 with nothing copied otherwise.
  int CopyPlainCellsFrom(int field, const std::vector<int32_t>& rows, OrvDb* other, int otherField,
                         const std::vector<int32_t>& otherRows);
  // The same for a text field from a text field: SetCellRaw with the other
  // cell's text, then the null flag's copy. The table counts as changed once
  // for all rows. 0 with nothing copied when either field is not a plain
  // text field or a row does not exist.
  int CopyTextCellsFrom(int field, const std::vector<int32_t>& rows, OrvDb* other, int otherField,
                        const std::vector<int32_t>& otherRows);
  int MapFieldsByName(const OrvDb* other, std::vector<int>* map) const;
  int ClearRecord(int32_t record);
  void ClearMarks();
  int IsRecordNonEmpty(int32_t record);
  void RenumberAutoFields();
  int GetRowRecord(int32_t row, int32_t* record) const;
  int FindRow(int32_t record, int32_t* row) const;
  void SetSelection(const std::vector<int32_t>& records);
  void SetSelectionVector(const std::vector<int32_t>& records) { SetSelection(records); }
  int AddSelected(int32_t record, int sort);
  void ResetSelection();
  int IsRecordSelected(int32_t record) const;
  int FindSelected(int32_t record, int32_t* position) const;
  int GetSelectedRecord(int32_t n, int32_t* record) const;
  void GetSelectionVector(std::vector<int32_t>* out) const { *out = selection_; }
  void SortSelection();
  uint32_t GetSelectionGeneration() const { return selectionGeneration_; }
  int CompareRecords(int32_t a, int32_t b);

  // Replaces the fields and records by those of a CSV (or tab-separated)
  // file with a header row (orv_db_csv_import.cpp); the companion file, the
  // path with "t" appended, gives the column types when present. 0 on
  // failure (code 100: the file cannot be read).
  int ImportCsvFile(const char16_t* path, int flags, int* code, QyProgress* progress);
  // CSV readers (orv_db_csv_import.cpp), flags of OrvCsvReadFlags: one field
  // per column of the first line, typed by the companion file's line when
  // given; the second fills the fields the table has, column i into field i.
  // 1, or 0 with the code (102 no file, 1010 no fields, 90 a value refused).
  int ImportCsvWithTypes(CFile* csv, CFile* companion, int flags, int* code, QyProgress* progress);
  int ImportCsvMemFile(CFile* file, int flags, int* code, QyProgress* progress);
  // The CSV file of the path with its companion file (the path and "t");
  // the table takes the file's name as title and the path. 0 with code 100
  // when the file cannot be opened.
  int ImportCsv(const char16_t* path, int flags, int* code, QyProgress* progress);
  // DBF tables (orv_db_dbf_import.cpp): fills an empty table from a dBASE
  // file; 1, or 0 with the code (100, 102, 1010). A value cut short by the
  // file's end sets 102 and the answer stays 1.
  int ImportDbf(const char16_t* path, int* code);
  // 2 when the file's texts are UTF-8, 1 when Shift_JIS, 0 undecided.
  static int DetectDbfCodePage(const char16_t* path);
  // One cell as the text of a DBF field, zero-terminated in the buffer
  // (size at most 8192), by the options of OrvDbfValueOptions.
  void FormatDbfValue(int field, int32_t record, char* buffer, int size, int options);
  // Raises the decimals of a real field (every real field for -1) to what
  // its smallest non-zero value needs (with byLargest: what its largest
  // absolute value needs to show its leading digit), at most 15, ten and
  // more shown as exponents; the number of fields changed.
  int FitRealDecimals(int field, bool byLargest = false);
  // Table files by extension (orv_db_table_files.cpp). OpenFile imports
  // ".csv" and ".txt" as CSV and ".dbf" as DBF, reads ".ndvex" as the XML
  // form and any other name (the legacy ".ndb" included) as the object
  // file; after an import or a ".ndb" the table's path names the ".ndv"
  // file. SaveFileSafely writes ".ndvex" as the XML form and anything else
  // as the block form. LoadDeferred runs the owning layer's deferred load
  // for a layer's table; a table of its own loads when its load state is 1,
  // and its field states are refreshed then.
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  int SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                     QyProgress* progress) override;
  int LoadDeferred(int unused, QyProgress* progress) override;

  // The XML form (orv_db_xml.cpp): one <OrvDb> element with the settings,
  // field definitions, special rows, records and search settings. ReadXml
  // takes each completed element of the form; the <OrvDb> element itself
  // ends the read.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;

  // Copies, header reads and compaction (orv_db_dup.cpp). Modes of
  // OrvDbDupMode; the copy belongs to the caller, null when it fails.
  static OrvDb* Dup(OrvDb* table, int mode);
  OrvDb* DupThrough(int mode, CFile* file);
  int WriteSelectionAsTable(CFile* file);
  // The block without its records; "@ReadInfo" becomes 1.
  int ReadInfo(CFile* file, int* code);
  int ReadInfoFromPath(const char16_t* path, int* code);
  // Keeps the records r (1 to count) whose keep[r] is 1, in order.
  void CompactRecords(const uint8_t* keep, int32_t count);

  // Sorting, reordering and searching (orv_db_sort.cpp).
  int SortRecords(const int* fields, const int* descending, int keyCount);
  int ReorderRecords(int32_t first, int32_t last, const int32_t* permutation);
  int ApplyRecordOrder(int32_t first, int32_t last, const int32_t* permutation);
  int CompareField(int32_t a, int32_t b, int field);
  static int CompareText(const char16_t* a, const char16_t* b);
  int FindRecord(int32_t* record, int field, int forward, const char16_t* text, int flags);
  int CompareRecordsByFields(int32_t a, int32_t b, const std::vector<int>& fields);

  // Typed cell setters (orv_db_setters.cpp).
  int SetCellParsed(int field, int32_t record, const char16_t* text, int flags);
  // A number's text of UTF-8 stored as SetCellParsed stores it, read
  // straight from its bytes: into a field of whole or real numbers (not
  // angles), for a text of digits, signs, points and exponents alone. -1,
  // nothing stored, for any other field or text (the caller then gives the
  // text to SetCellParsed).
  int SetCellPlainNumber(int field, int32_t record, std::string_view text, int flags);
  // The cells of records `first` on of one field from texts of UTF-8, each
  // stored as SetCellPlainNumber, or else SetCellParsed, stores it (flags
  // 0), a text's trailing white space cut when `cut`; an absent value
  // leaves its cell as it is.
  void SetCellsFromUtf8(int field, int32_t first, const std::vector<std::optional<std::string_view>>& values,
                        bool cut);
  int SetCellRaw(int field, int32_t record, const void* value, int flags);
  int SetCellDouble(int field, int32_t record, double x);
  int SetCellInt(int field, int32_t record, int32_t v);
  int SetCellInt64(int field, int32_t record, int64_t v);
  int SetCellBlob(int field, int32_t record, const uint8_t* data, uint32_t length, int flags);
  // SetCellBlob with a package's block and total length; a null package
  // empties the cell; one whose head claims more than it holds stores
  // nothing (0).
  int SetCellBlobValue(int field, int32_t record, const OrvBlobPack* blob, int flags);
  int GetMemberRecords(int32_t record, std::vector<int32_t>* members);
  // After a stored change: marks the table modified and the record marked,
  // gives a tracked row's state the time of the change, stamps the owning
  // layer's object of the record and writes the current local time into a
  // "@TimeStamp@" field of 8-byte values, as the settings "NoTimeStampDb"
  // and "NoTimeStampDbEx" (section "OrvSystem") permit. Nothing while
  // SuppressStamp is non-zero.
  void StampRecordTime(int32_t record);
  // StampRecordTime of each record `first` + i whose stamped[i] is not 0,
  // at once.
  void StampRecordsTime(int32_t first, const std::vector<uint8_t>& stamped);
  // Whether StampRecordTime does no more than mark the table modified and
  // the record marked: no tracked rows and no layer whose objects it stamps.
  bool StampsOnlyMarkRecords() const { return SuppressStamp != 0 || (!HasRowStates() && layerLink_ == nullptr); }
  // The records the stores of one thread would have stamped, noted instead
  // while the thread has them (NoteStampsOnThisThread): for records `first`
  // to `first` + stamped.size() - 1 a 1 in `stamped`, the others in `others`.
  // The owner stamps them afterwards on one thread.
  struct StampNotes {
    int32_t first = 0;
    std::vector<uint8_t> stamped;
    std::vector<int32_t> others;
  };
  // Stamps of the calling thread go into the notes (nullptr: stamps again).
  static void NoteStampsOnThisThread(StampNotes* notes);
  // While non-zero, record changes are neither counted nor time-stamped.
  int32_t SuppressStamp = 0;
  // The row-state source word of the table core.
  int32_t rowStateSource = 0;
  int GetRowStateSource() const { return rowStateSource; }
  // The tracking byte of the table's block file.
  int32_t trackingByte = 0;
  // Whether rows are tracked, or the owning layer has a ready deferred
  // source or asks for record stamps.
  int IsSyncTracked();
  // Whether the records must keep their order because rows carry states:
  // the tracking byte, IsSyncTracked, the source word or a tracking owner
  // layer. SortRecords refuses such a table.
  int SortNeedsRowStates();

  // Tracked rows: one row state per record, entry 0 the template row's.
  int HasRowStates() const { return trackedRows_ != 0; }
  // Null for a negative record or one past the row-state table.
  OrvDbRowState* GetRowState(int32_t record);
  // The next row serial; the counter goes on by one.
  uint64_t NextRowSerial() { return rowSerial_++; }
  // Starts tracking rows: records 0 to the record count that have no state
  // yet get a live one of the current time and the next serial.
  void TrackRows();
  // The block load's complete row-status table taken as the row states (the
  // table becomes tracked), and the row states as the block's entries.
  void TakeRowStates();
  void GiveRowStates(std::vector<OrvRowStatus>* out) const;

  // Tracked record operations (orv_db_tracked_rows.cpp), taken by the record
  // operations while rows are tracked: records are never removed, a deleted
  // one keeps its values and its row state says deleted. A template outside
  // 0 to capacity - 1 clears the new records. 0 when rows are not tracked or
  // the arguments are refused, and nothing changes then.
  int AppendTrackedRows(int32_t count, int32_t templateRecord);
  int InsertTrackedRows(int32_t position, int32_t count, int32_t templateRecord);
  int DeleteTrackedRows(int32_t first, int32_t count);
  // The block of count records at the source ends up at the destination,
  // each record with its values and its row state; a destination of record
  // count + 1 puts the block after the last record.
  int MoveTrackedRows(int32_t destination, int32_t source, int32_t count);
  // Fills live with the live records 1 to the record count in order, drops
  // from others (walking from its end) every record that is not live, and
  // answers the size of live.
  int32_t CollectLiveRows(std::vector<int32_t>* live, std::vector<int32_t>* others);

  // Cell reads (orv_db_cells.cpp). Depth 1 reads what is stored, 10 follows
  // chains of links.
  int LocateCell(int field, int32_t record, OrvDbCellRef* ref, int depth);
  int EvaluateCell(int field, int32_t record, std::vector<OrvDbCellRef>* refs, int depth);
  int ResolveCellField(int field, OrvDbCellRef* ref, int depth);
  // The bytes of the cell of a BLOB or database field, located in that
  // mode (10 follows links): 1 with the bytes, 0 with none (another kind
  // of field, no cell, an empty cell).
  int GetCellBytes(int field, int32_t record, std::vector<uint8_t>* bytes, int mode);
  // The located cell of a field stored as variable-size items (kinds 30
  // and 31) attached to the holder, which does not take it over (it stays
  // valid while the cell is unchanged; an empty cell leaves it empty): 1;
  // for a field of another kind or nothing located the holder is reset and
  // 0 answered.
  int GetCellBlob(int field, int32_t record, OrvBlobPack* holder, int depth);
  const void* GetCellString(int field, int32_t record, int followKey, OrvDbField** fieldOut);
  int GetCellType(int field, int normalise, int depth);
  int GetFieldValueClass(int field);
  int32_t GetCellInt(int field, int32_t record, int depth);
  // The integer GetCellInt reads from a cell LocateCell found (0 without a value).
  static int32_t CellIntOf(const OrvDbCellRef& ref);
  int32_t GetCellIntRaw(int field, int32_t record, int depth);
  int64_t GetCellInt64(int field, int32_t record, int depth);
  double GetCellDouble(int field, int32_t record, int depth);
  int GetCellTextAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth);
  int GetCellText(int field, int32_t record, char16_t* buffer, int length, int follow);
  int GetCellDisplayTextAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth,
                                const char16_t* separator = nullptr);
  int GetCellTextJoinedAtDepth(int field, int32_t record, char16_t* buffer, int length, int depth);
  int GetCellTextJoined(int field, int32_t record, char16_t* buffer, int length, int follow);
  int GetCellDisplayText(int field, int32_t record, char16_t* buffer, int length, int follow);
  std::u16string CellText(int field, int32_t record);
  std::u16string CellDisplayText(int field, int32_t record);
  int FindKeyPairValue(int32_t first, int32_t second, int32_t* value) const;

  // Shadow tables (orv_db_shadow.cpp): a table kept in its own file whose
  // records are read one at a time into row 0 from the paged source.
  int OpenShadowFile(const char16_t* path, int* code);
  int IsShadowTable() const { return pagedSource_ ? 1 : 0; }
  int LoadPagedRecord(int32_t record);
  int32_t GetPagedRecord() const { return pagedRecord_; }

  // The block form (orv_db_block.cpp): part mask -1 selects everything.
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress, uint32_t partMask);
  int LoadBinary(CFile* file, int* code, QyProgress* progress, uint32_t partMask);
  // The older table block form (orv_db_older_block.cpp), read only.
  int ReadOlderBlock(CFile* file, int* code, QyProgress* progress, uint32_t partMask);
  // The legacy table layouts behind a 496-byte legacy header of kind 2
  // (orv_db_legacy.cpp), read from the file's position. ReadLegacyBody reads
  // the later body (body version 5 and up) by the flags of
  // OrvLegacyBodyFlags and hands any other legacy table, from the same
  // position, to ReadLegacy, the version-4 reader, which leaves the file at
  // the furthest point it read. 1, or 0 with the code; a body whose linked
  // database could not be reached answers 1 with code 1012.
  int ReadLegacyBody(CFile* file, int* code, QyProgress* progress, uint32_t flags);
  int ReadLegacy(CFile* file, int* code, QyProgress* progress);

  // External-table links: the linked flag selects DAO (ADO Mode 0) or ADO;
  // the second flag keeps a link while it is switched off.
  void SetDaoLink(const OrvDaoLink& link, int linked, int kept);
  void SetAdoLink(const OrvAdoLink& link, int linked, int kept);
  const OrvDaoLink& GetDaoLink() const { return daoLink_; }
  // Whether the table's link records hold a password (the ADO link's own, or
  // one in either link's connection text, OrvConnectTextHoldsPassword): the
  // files that hold the table are then the user's alone.
  int HoldsSecrets() const override;
  // Writes the records into the linked SQL Server table in bulk through the
  // installed bulk-copy service; 0 with a message when there is none or it
  // fails.
  int LinkUpdateBulk(std::u16string* message);
  const OrvAdoLink& GetAdoLink() const { return adoLink_; }
  int IsDaoLinked() const { return linkedFlag && adoLink_.Mode == 0; }
  int IsAdoLinked() const { return linkedFlag && adoLink_.Mode != 0; }
  int HasDaoLinkDef() const { return linkKept_ && adoLink_.Mode == 0; }
  int HasAdoLinkDef() const { return linkKept_ && adoLink_.Mode != 0; }
  // Whether the DAO link's records are in the table and need no reading
  // (never when `force` is set); a successful load through the link sets it.
  int IsDaoLinkLoaded(int force) const { return IsDaoLinked() && !force && daoLoaded_; }
  void SetDaoLinkLoaded(int loaded) { daoLoaded_ = loaded; }
  // The same for the ADO link.
  int IsAdoLinkLoaded(int force) const { return IsAdoLinked() && !force && adoLoaded_; }
  void SetAdoLinkLoaded(int loaded) { adoLoaded_ = loaded; }
  // The row-status list of an external source and its record.
  std::vector<OrvRowStatus> rowStatus;
  bool rowStatusValid = false;
  OrvExternalSourceRecord externalSource;

  // The expression subsystem's view of this table.
  OrvDbCalcTable& GetCalcTable();
  // The record the expression evaluator reads instead of the evaluated one
  // while a list row is drawn (-16 or more), else -9999.
  int32_t calcRecordOverride = -9999;

  // The undo depth ("UndoDbNum", a negative value read as 0, the most groups
  // per stack) and whether undo is on.
  int undoDepth = 50;
  bool undoEnabled = true;

  // The undo and redo history of cell edits (orv_db_undo.cpp). An installed
  // undo sink receives the setters' entries instead.
  int PushUndoEntry(int kind, int field, int32_t record, int32_t third, int flags, const char16_t* description);
  int Undo(int apply, int* kind, int32_t* record, int* field, std::u16string* description);
  int Redo(int apply, int* kind, int32_t* record, int* field, std::u16string* description);
  int ApplyUndoGroup(int apply, int fromRedo, int* kind, int32_t* record, int* field, std::u16string* description);
  void DropLastUndoEntry();
  void ClearUndoHistory();
  const OrvDbEditStack& GetUndoStack() const { return undoStack_; }
  const OrvDbEditStack& GetRedoStack() const { return redoStack_; }

  // Members kept by the block form's header.
  int32_t lockField = 0;
  int32_t dispMode = 0;
  int32_t headerValue = 100;
  uint8_t byteOption = 0;
  int32_t furtherValue = 0;  // kept as one byte
  int32_t linkedFlag = 0;
  int32_t fontFlags = 0, fontWordA = 0, fontWordB = 0;
  // The table's memory block (the import schema), kept as it is.
  std::vector<uint8_t> memoryBlock;

  // The search options and the named record lists, kept by the block form.
  DbSearchCoreOptions searchOptions;
  OrvDbRecordLists recordLists;

  // The stored counter, kept by the block form.
  int32_t storedCounter = 0;
  // The key-pair map (first key in the high half) and the display font.
  std::map<uint64_t, int32_t> keyPairs;
  plat::LogFontValue font{};

 private:
  int32_t headingLines_ = 0, rowLines_ = 0;
  int markBlank_ = 0;
  std::map<uint64_t, uint32_t> cellColors_;

  // Whether the owner layer and the owner project pass the access test
  // (always, with bit 0 of the access options).
  int OwnersPass(int userLevel, int (OrvBase::*test)(int) const) const;
  // The item of the located cell (null and 0 for an empty cell): 1 when
  // the located field is of kind 30 or 31, else 0.
  int LocateBlobCell(int field, int32_t record, int depth, const uint8_t** data, uint32_t* length);
  // Steps of ReadOlderBlock (orv_db_older_block.cpp), one per part of the
  // older block form; those that can end the read answer 0 or its code.
  int ReadOlderFields(CFile* file, const OrvBlockEntry16* dir, int64_t base, int64_t fileLength);
  int ReadOlderColumns(CFile* file, const OrvBlockEntry16& entry, int64_t base, int64_t fileLength,
                       QyProgress* progress);
  void ReadOlderSpecialRows(CFile* file, const OrvBlockEntry16& entry, int64_t base);
  void ReadOlderParts(CFile* file, const OrvBlockEntry16* dir, int64_t base, int64_t fileLength, uint32_t mask);
  // Steps of ReadLegacyBody (orv_db_legacy.cpp): 0 or the code that ends
  // the read; the first damage that keeps what was read goes to damaged.
  int ReadLegacyBodyColumns(CFile* file, int64_t base, int32_t n, std::vector<int>& textWidth, int& damaged,
                            QyProgress* progress);
  void ReadLegacyBodySpecialRows(CFile* file, int rows, std::vector<int>& textWidth, int& damaged);
  // Steps of ReadLegacy (orv_db_legacy.cpp), the same way.
  int ReadLegacyFields(CFile* file, int32_t fields, int32_t recordSize);
  int ReadLegacyValues(CFile* file, int32_t n, int& damaged, QyProgress* progress);
  // Steps of SaveBinary (orv_db_block.cpp).
  bool SaveLinkDefinitions(CFile* file, OrvBlockEntry* dir, int64_t base);
  void SaveTrailingBlocks(CFile* file, OrvBlockEntry* dir, int64_t base, uint32_t mask);
  // LoadBinary's reading; a shadow open (asShadow) skips the title test, the
  // further value of the header and every trailing block but the access block.
  int LoadBlock(CFile* file, int* code, QyProgress* progress, uint32_t mask, bool asShadow);
  // Steps of LoadBinary (orv_db_block.cpp), one per part of the block form.
  int LoadFieldDefinitions(CFile* file, const OrvBlockEntry& entry, int64_t base, int64_t fileLength);
  int LoadRecordColumns(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask,
                        int* code, QyProgress* progress);
  void LoadSpecialRows(CFile* file, const OrvBlockEntry* dir, int64_t base, int* code);
  void LoadLinkIndex(CFile* file, int64_t offset, int entrySize, size_t columns, int64_t base);
  void LoadDaoLink(CFile* file, const OrvBlockEntry& entry, int64_t base);
  void LoadAttachments(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask);
  void LoadAdoLink(CFile* file, const OrvBlockEntry& entry, int64_t base);
  void LoadTrailingBlocks(CFile* file, const OrvBlockEntry* dir, int64_t base, int64_t fileLength, uint32_t mask,
                          bool accessOnly, int* code);
  void LoadHeaderWords(const uint8_t* header);

  bool InRange(int field, int32_t record) const;
  void PushUndo(int field, int32_t record, int flags);
  void DropUndo();
  int StoreText(OrvDbField* f, int field, int32_t record, const char16_t* text, int flags, bool parsed);
  // SetCellPlainNumber's store into a field of whole or real numbers whose
  // kind (of the setters' own) is known.
  int StorePlainNumber(OrvDbField* f, int field, int32_t record, int cellKind, std::string_view text, int flags);
  // The bytes of a cell stored with its null flag (none when below 0) where
  // either differs; a real number, a NULL cell (NaN) taking any value.
  int StoreCellBytes(OrvDbField* f, int field, int32_t record, uint8_t* cell, const void* bytes, int size,
                     int nullFlag, int flags);
  int StoreCellReal(OrvDbField* f, int field, int32_t record, uint8_t* cell, double v, bool empty, int flags);
  // Records first to first + count - 1 emptied as ClearRecord empties one.
  void ClearRecords(int32_t first, int32_t count);
  bool RebuildTextStore(OrvDbField* f, int32_t record, const char16_t* text);
  // The checks and the loop of the batch copies from another table's field:
  // store(row, otherRow) copies one cell and answers whether it changed.
  template <class StoreCell>
  int CopyCellsWith(OrvDbField* f, const std::vector<int32_t>& rows, OrvDb* other, OrvDbField* from,
                    const std::vector<int32_t>& otherRows, StoreCell store);
  int SetNumeric(int field, int32_t record, int source, double x, int32_t v32, int64_t v64);

  int ComputeCell(int field, OrvDbField* f, int32_t record, OrvDbCellRef* ref);

  void RemapAnnotationFields(const std::vector<int>& map);
  void CopyCellValue(int field, int32_t target, OrvDbField* sourceField, int32_t source);
  // The block move of an insert at a position nearer the front than the
  // end, done by moving the rows before it down instead of those after it
  // up: the same cells, null flags and marks, at a cost that does not grow
  // with the rows after it. false (nothing changed) when it does not apply.
  bool OpenRowsBelow(int32_t position, int32_t count);
  void AssignAutoNumbers(int32_t record);
  double LargestValue(const OrvDbField* f) const;

  OrvDaoLink daoLink_;
  OrvAdoLink adoLink_;
  int linkKept_ = 0;
  int linkWritable_ = 0;
  int daoLoaded_ = 0;
  int adoLoaded_ = 0;
  std::vector<OrvDbField*> fields_;
  std::vector<int32_t> selection_;
  std::vector<int32_t> rows_;  // the row list of a layer's table
  uint32_t selectionGeneration_ = 0;
  std::unique_ptr<OrvCalcRing> ring_;
  std::unique_ptr<OrvDbCalcTable> calcTable_;
  int linkGuard_ = 0;
  int32_t recordCount_ = 0;
  int32_t capacity_ = 1;
  OrvRecordMarks marks_;
  int32_t trackedRows_ = 0;
  std::vector<OrvDbRowState> rowStates_;
  // Started at a random 64-bit value << 20 plus 100000000 (constructor), so
  // that the rows of two tables seldom share a serial.
  uint64_t rowSerial_ = 0;
  OrvBase* ownerLayer_ = nullptr;
  int objectKind_ = 0;
  OrvDbLayerLink* layerLink_ = nullptr;
  OrvDbUndoSink* undoSink_ = nullptr;
  OrvDbEditStack undoStack_;
  std::unique_ptr<CFile> pagedSource_;
  std::vector<int64_t> pagedOffsets_;
  int32_t pagedRecord_ = -9999;
  OrvDbEditStack redoStack_;
};

OrvDb* OrvFindDbById(int id);

// The number of a located value by the kind of the field that holds it.
double OrvCellRefDouble(const OrvDbCellRef& ref);

// What field-link resolution asks of the owner project: its table of a name
// (OrvMgr::FindDb) and its table in the table folders (FindDbInFolders).
class OrvDbProjectTables {
 public:
  virtual ~OrvDbProjectTables() = default;
  virtual OrvDb* FindDb(OrvBase* project, const char16_t* name) = 0;
  virtual OrvDb* FindDbInFolders(OrvBase* project, const char16_t* name) = 0;
};
// Installs the project's tables and answers the ones installed before.
OrvDbProjectTables* OrvSetDbProjectTables(OrvDbProjectTables* tables);
OrvDbProjectTables* OrvGetDbProjectTables();
// Every live table.
void OrvDbRegistryForEach(std::vector<OrvDb*>* tables);

// Joins the display texts of the values of a multi-valued cell by the
// settings "MultiLinkTop=", "MultiLinkBottom=" and "MultiLinkSep=" of the
// field's second option text; empty texts are skipped.
std::u16string OrvJoinMultiLinkTexts(const std::u16string& options, const char16_t* separator,
                                     const std::vector<std::u16string>& texts);

// The process-wide field protection: while bit 2 (value 4) of the mode is
// set, the text columns of fields whose protection flag is set are written
// scrambled with the key text; readers offer the key for such fields and
// count the columns whose key does not match.
void OrvSetFieldProtection(int mode, const char* key);
int OrvFieldProtectionMismatches();

// The process-wide DbLinkSearchEx setting (-999 until the first table reads it).
int OrvDbLinkSearchEx();
// The class word of a table's default title ("%s-%u" with the object id):
// "属性データベース" under a Japanese user interface, else "DB".
const char16_t* OrvDbTitleWord();
void OrvSetDbLinkSearchEx(int value);
// The process-wide DbLinkIndexMode setting (-1 until the first search of
// linked records reads it): 1 trusts a field's link index, so that a row
// whose entry is empty has no linked record.
int OrvDbLinkIndexMode();
void OrvSetDbLinkIndexMode(int value);

// Comparison of two values of a storage kind: -1, 0, 1, or -2 when a value is
// missing or the kind cannot be compared.
int OrvCompareValues(const void* a, const void* b, int kind);
// Locale comparison of two texts: -1, 0 or 1 (0 when the comparison fails).
int OrvCompareText(const char16_t* a, const char16_t* b);

// Holds a table's record stamps off for as long as it lives (a load that
// fills cells through the setters), then gives back the word it found.
class OrvDbStampPause {
 public:
  explicit OrvDbStampPause(OrvDb* db) : db_(db), was_(db != nullptr ? db->SuppressStamp : 0) {
    if (db_ != nullptr) db_->SuppressStamp = 1;
  }
  ~OrvDbStampPause() {
    if (db_ != nullptr) db_->SuppressStamp = was_;
  }
  OrvDbStampPause(const OrvDbStampPause&) = delete;
  OrvDbStampPause& operator=(const OrvDbStampPause&) = delete;

 private:
  OrvDb* db_;
  int32_t was_;
};
