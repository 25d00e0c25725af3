// The project's undo and redo: saved pictures come back under their ids with
// their image and parameters, added pictures go again, layer records and
// attribute values come back as they were, and the two histories hand steps
// to each other. Random edit sequences over a layer, its point table and
// sticky-note pictures, undone to the start and redone to the end, give the
// same bytes as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_undo_buffer.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// Builds a 6 by 4 pixel, 24-bit picture in memory, placed by two opposite corners, (x, 0) and (x +
// 10, 5). Note(title, 100) therefore has its centre at 105 and a width of 10, and Left gives 100
// for it. The caller gets a bare pointer and has to hand it to a project or delete it.
OrvPicture* Note(const char16_t* title, double x) {
  auto* image = new OrvImage();
  image->CreateDibFilled(6, 4, 24, 0, nullptr, 1, 0x336699u);
  image->SetParam(u"DateTime", u"20261216123456");
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  picture->SetTitle(title);
  CoordBlock block = picture->GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0] = _FPOINT(x, 0, 0);
  block.RectQP[2] = _FPOINT(x + 10, 5, 0);
  picture->SetBlock(block);
  picture->Recompute();
  return picture;
}

// A note as a project file gives it back: its stored form read into a new
// picture (a picture made in memory stores its image block a little
// differently until it has once been read back).
OrvPicture* SettledNote(const char16_t* title, double x) {
  // The in-memory note serves only as the source of the bytes; the unique_ptr deletes it on
  // return, and the caller receives the copy that was read back.
  std::unique_ptr<OrvPicture> made(Note(title, x));
  QyMemFile file;
  int code = 0;
  made->SaveBinary(&file, &code, nullptr);
  // Saving leaves the position behind the last byte written, so without going back to the start
  // the load would find nothing to read.
  file.SeekToBegin();
  auto* read = new OrvPicture();
  EXPECT_EQ(read->LoadBinary(&file, &code, nullptr), 1) << code;
  return read;
}

// Works out the left edge from the extent's centre and width, which holds for a picture that is
// not rotated: centre 105 and width 10 give 100. The id must belong to a picture of the project,
// as the lookup is dereferenced at once.
double Left(OrvMgr& project, uint32_t id) {
  QyRotRect extent;
  EXPECT_TRUE(project.GetPictureById(id)->GetExtent(&extent));
  return extent.cx - extent.width / 2;
}

// Moves both stored corners by the same amount, so the width stays and Left changes by exactly dx.
// The block is edited as a copy, so it has to be set again, and Recompute follows as it does in
// Note. Nothing is recorded here: a caller that wants to undo the shift must save the picture
// first.
void ShiftPicture(OrvPicture* picture, double dx) {
  CoordBlock block = picture->GetBlock();
  block.RectQP[0].x += dx;
  block.RectQP[2].x += dx;
  picture->SetBlock(block);
  picture->Recompute();
}

TEST(ProjectUndo, EmptyHistoriesAndEmptyStepsChangeNothing) {
  OrvMgr project;
  EXPECT_EQ(project.Undo(), 0);
  EXPECT_EQ(project.Redo(), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  std::u16string title;
  EXPECT_EQ(project.GetUndoTitle(&title), 1);
  EXPECT_EQ(title, u"付箋紙");
  // The open step has a title but no records. Undo returns the number of records restored, here 0,
  // and still takes the step away, so neither history shows a title afterwards.
  EXPECT_EQ(project.Undo(), 0);
  EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
}

TEST(ProjectUndo, AMovedNoteComesBackAndGoesAgainUnderItsId) {
  OrvMgr project;
  const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 100));
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  // The save has to come before the shift, because it keeps the picture as it is at that moment:
  // left edge 100, not 150.
  ASSERT_EQ(project.UndoSavePicture(id), 1);
  ShiftPicture(project.GetPictureById(id), 50);
  ASSERT_DOUBLE_EQ(Left(project, id), 150);

  EXPECT_EQ(project.Undo(), 1);
  EXPECT_DOUBLE_EQ(Left(project, id), 100);
  OrvPicture* restored = project.GetPictureById(id);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetTitle(), u"付箋紙B1");
  ASSERT_NE(restored->GetImage(), nullptr);
  EXPECT_EQ(restored->GetImage()->GetParam(u"DateTime"), u"20261216123456");
  // The lookup by id outside the project must find the new object too, not the one that undo
  // replaced.
  EXPECT_EQ(OrvFindPicture(static_cast<int>(id)), restored);
  EXPECT_EQ(project.GetPictureCount(), 1);

  EXPECT_EQ(project.Redo(), 1);
  EXPECT_DOUBLE_EQ(Left(project, id), 150);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
  // Redo hands the step back to the undo history, so the same move could be undone once more.
  EXPECT_EQ(project.GetUndoTitle(nullptr), 1);
}

TEST(ProjectUndo, ARestoredNoteKeepsItsFolderAndPosition) {
  OrvMgr project;
  OrvFolder<OrvPicture>* root = project.GetPictureFolder();
  OrvFolder<OrvPicture>* sub = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
  auto* first = Note(u"付箋紙B1", 0);
  auto* second = Note(u"付箋紙B2", 20);
  auto* third = Note(u"付箋紙B3", 40);
  for (OrvPicture* note : {first, second, third}) {
    // The notes go straight into the subfolder and not through AddPicture, so their owner project
    // is set by hand.
    note->SetOwnerProject(&project);
    sub->AddItem(note);
  }
  // The id is taken while the object still exists. After the undo, second serves only as an
  // address to compare with and must not be dereferenced.
  const uint32_t id = static_cast<uint32_t>(second->GetObjectId());
  project.BeginUndoStep(u"付箋紙");
  project.UndoSavePicture(id);
  ShiftPicture(second, 7);
  ASSERT_EQ(project.Undo(), 1);
  OrvPicture* restored = project.GetPictureById(id);
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(restored, second);  // the picture object is replaced
  EXPECT_EQ(project.GetPictureFolder()->FindFolderOfItem(id), sub);
  // The saved note is the middle one of three, so a restore that merely appended it would put it
  // at index 2 and fail here.
  EXPECT_EQ(sub->GetItemAt(1), restored);
  EXPECT_DOUBLE_EQ(Left(project, id), 20);
}

TEST(ProjectUndo, APastedNoteGoesOnUndoAndComesBackOnRedo) {
  OrvMgr project;
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙"), 1);
  const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 0));
  // An added picture is marked after AddPicture, since only then is its id known. A mark makes
  // undo remove the picture, where a save makes undo bring back an earlier state.
  ASSERT_EQ(project.UndoMarkPicture(id), 1);
  EXPECT_EQ(project.Undo(), 1);
  EXPECT_EQ(project.GetPictureCount(), 0);
  EXPECT_EQ(OrvFindPicture(static_cast<int>(id)), nullptr);
  EXPECT_EQ(project.Redo(), 1);
  ASSERT_EQ(project.GetPictureCount(), 1);
  // Redo has to bring the picture back under its old id, because other records in the histories
  // name pictures by id.
  EXPECT_EQ(project.GetPicture(0)->GetObjectId(), static_cast<int>(id));
}

// Copies of the program that share the temporary folder save the same
// picture ids at the same time: each gets files of its own, and each undo
// brings back its own picture.
TEST(ProjectUndo, CopiesOfTheProgramSharingTheTemporaryFolderKeepTheirOwnPictures) {
  constexpr int kCopies = 4;
  std::vector<pid_t> copies;
  for (int c = 0; c < kCopies; ++c) {
    // Each child starts as a copy of the same process state, so all four go through the same run
    // of picture ids while they run side by side.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child counts its failures and reports them through its exit code, because a gtest
      // failure noted in the child's memory would never reach the parent's result.
      int failures = 0;
      for (int round = 0; round < 100; ++round) {
        OrvMgr project;
        // Each copy puts its note at a place of its own: 0, 10, 20 or 30. If copy 1 read back the
        // file of copy 3, Left would give 30 in place of 10.
        const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 10.0 * c));
        if (project.BeginUndoStep(u"付箋紙") != 1 || project.UndoSavePicture(id) != 1) ++failures;
        // The shift of 1000 is far larger than the distance between the copies, so a note that was
        // not restored cannot pass for any copy's note.
        ShiftPicture(project.GetPictureById(id), 1000);
        if (project.Undo() != 1 || Left(project, id) != 10.0 * c) ++failures;
      }
      // _exit ends the child without running exit handlers or flushing output buffers inherited
      // from the parent, and keeps it from going on with the remaining tests.
      _exit(failures == 0 ? 0 : 1);
    }
    copies.push_back(pid);
  }
  // Waiting begins only after all copies have been started; waiting inside the first loop would
  // run them one after another, and they would never share the folder at the same time.
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only for a process that exited normally, so WIFEXITED is asked
    // first; a child killed by a signal fails the check as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy lost its pictures";
  }
}

TEST(ProjectUndo, DeletedNotesOfOneStepComeBackTogetherAndDiscardLeavesNoRedo) {
  OrvMgr project;
  const uint32_t a = project.AddPicture(Note(u"付箋紙B1", 0));
  const uint32_t b = project.AddPicture(Note(u"付箋紙B2", 20));
  ASSERT_EQ(project.BeginUndoStep(u"付箋紙削除"), 1);
  for (uint32_t id : {a, b}) {
    // Each picture is saved while it still exists, then removed. Both saves fall into one step, so
    // a single Undo returns 2 and brings both back.
    ASSERT_EQ(project.UndoSavePicture(id), 1);
    project.RemovePicture(id, 1);
  }
  EXPECT_EQ(project.Undo(), 2);
  EXPECT_NE(project.GetPictureById(a), nullptr);
  EXPECT_NE(project.GetPictureById(b), nullptr);
  EXPECT_EQ(project.GetPictureFolder()->FindFolderOfItem(a), project.GetPictureFolder());
  EXPECT_EQ(project.Redo(), 2);
  EXPECT_EQ(project.GetPictureCount(), 0);

  project.BeginUndoStep(u"付箋紙");
  const uint32_t c = project.AddPicture(Note(u"付箋紙B3", 0));
  project.UndoMarkPicture(c);
  // Discard takes back the newest step as Undo does, here removing the marked picture, but passes
  // nothing to the redo history. The earlier delete step is not touched.
  EXPECT_EQ(project.UndoDiscard(), 1);
  EXPECT_EQ(project.GetPictureCount(), 0);
  EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
}

// Scratch files of saved pictures: in the temporary folder under
// "Orv<id>-<n>.pic", readable by their owner only, gone once read back, and
// gone with the history.
TEST(ProjectUndo, SavedPicturesLiveInPrivateScratchFilesThatGoWithTheHistory) {
  // Declared outside the inner block so that the paths outlive the project and can be checked once
  // its histories are destroyed.
  std::vector<std::u16string> files;
  {
    OrvMgr project;
    const uint32_t id = project.AddPicture(Note(u"付箋紙B1", 0));
    project.BeginUndoStep(u"付箋紙");
    ASSERT_EQ(project.UndoSavePicture(id), 1);
    // A second save of the same picture in the same step is not merged with the first: it makes a
    // record and a scratch file of its own.
    ASSERT_EQ(project.UndoSavePicture(id), 1);
    files = project.GetUndoBuffer()->GetTempFiles();
    ASSERT_EQ(files.size(), 2u);
    // The number goes on past names that other programs' histories hold.
    char prefix[32];
    // The id is padded with zeros to five digits, so id 42 gives the prefix "Orv00042-". The
    // number after the dash is matched by pattern, as its value depends on which names are already
    // taken.
    std::snprintf(prefix, sizeof prefix, "Orv%05u-", id);
    for (const std::u16string& file : files) {
      const std::string leaf = std::filesystem::path(plat::ToUtf8(file)).filename().string();
      EXPECT_TRUE(std::regex_match(leaf, std::regex(std::string(prefix) + "[1-9][0-9]*\\.pic"))) << leaf;
    }
    EXPECT_NE(files[0], files[1]);
    for (const std::u16string& file : files) {
      struct stat info {};
      ASSERT_EQ(stat(plat::ToUtf8(file).c_str(), &info), 0);
      // The mask drops the file type bits of st_mode and leaves the permissions; 0600 means
      // reading and writing for the owner and nothing for group or others.
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Undo reads both back (and deletes them); the redo step writes new ones.
    ShiftPicture(project.GetPictureById(id), 5);
    EXPECT_EQ(project.Undo(), 2);
    EXPECT_TRUE(project.GetUndoBuffer()->GetTempFiles().empty());
    const std::vector<std::u16string> redoFiles = project.GetRedoBuffer()->GetTempFiles();
    ASSERT_EQ(redoFiles.size(), 2u);
    // From here on the list holds the redo files, so the check after the block shows that
    // destroying the project deletes the redo history's files too.
    files = redoFiles;
    for (const std::u16string& file : files) EXPECT_TRUE(plat::PathExists(file));
  }
  for (const std::u16string& file : files) EXPECT_FALSE(plat::PathExists(file));
}

// ---- Layers, tables and pictures together ----

// A layer with a node-arc network and points, with a point table, in a
// project that also holds sticky notes.
struct EditScene {
  // Fills the project in the order the parts need: the layer joins the project before its id is
  // read, and the point table is attached before points and values exist. The sizes and values set
  // here are relied on by the tests below, so changing them changes expected numbers there.
  EditScene() {
    layer = new OrvLayer();
    layer->SetTitle(u"Survey");
    project.AddLayer(layer);
    layerId = layer->GetObjectId();
    table = new OrvDb();
    table->AttachField(new OrvDbField(0));
    table->AttachField(new OrvDbField(1));
    table->AttachField(new OrvDbField(4));
    layer->SetKindDb(kOrvKindPoint, table, 1);  // the layer's own point table goes
    // Six arcs of three vertices that share no end point: the first ends at x = 8, the next starts
    // at x = 10. Each node therefore belongs to one arc, which the count of 4 in the test of a
    // node saved twice depends on.
    for (int i = 0; i < 6; ++i) {
      const _FPOINT vertices[3] = {_FPOINT(i * 10.0, 0, 0), _FPOINT(i * 10.0 + 4, 3, 0), _FPOINT(i * 10.0 + 8, 0, 0)};
      layer->AddArc(vertices, 3, 0, 0);
    }
    // Point i lies at (3i, -2i), so point 1 starts at x = 3 and point 4 at x = 12.
    for (int i = 1; i <= 8; ++i) {
      const _FPOINT at(i * 3.0, -i * 2.0, 0);
      layer->AddPoint(1, &at, 0);
    }
    table->SetRecordCount(8);
    // Records count from 1 and fields from 0. The integer field holds 11 times the record number,
    // so record 3 starts with 33, and the texts differ in length from record to record.
    for (int r = 1; r <= 8; ++r) {
      table->SetCellParsed(0, r, (u"地点" + std::u16string(static_cast<size_t>(r), u'x')).c_str(), 0);
      table->SetCellInt(1, r, r * 11);
      table->SetCellDouble(2, r, r * 0.5);
    }
    for (int i = 0; i < 3; ++i) project.AddPicture(SettledNote((u"付箋紙B" + std::u16string(1, char16_t(u'1' + i))).c_str(), i * 30.0));
    // Building the fixture recorded nothing that a step could restore.
    project.ClearUndo();
  }

  // The state of every record, value and picture, as bytes: each node, arc
  // and point record with its lists, every cell as text, and each picture's
  // stored form by id.
  std::map<std::string, std::vector<uint8_t>> Snapshot() {
    std::map<std::string, std::vector<uint8_t>> state;
    // Appends to the key's bytes and does not replace them, so a record and its list, or all cells
    // of one row, form one string. A reported offset of difference counts through these parts.
    auto put = [&](const std::string& key, const void* bytes, size_t length) {
      auto& out = state[key];
      out.insert(out.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    };
    // With the flag 1, count and lookup also cover records that are no longer valid. Their fixed
    // bytes are compared, but their lists are read only when Valid is 1.
    for (int n = 1; n <= layer->GetCount(kOrvKindNode, 1); ++n) {
      const OrvNodeRecord* node = layer->GetNode(n, 1);
      // Zeroed first, so that any byte StoreTo does not write is the same in both snapshots.
      uint8_t bytes[OrvUndoBuffer::kNodeBytes] = {};
      node->StoreTo(bytes);
      put("node" + std::to_string(n), bytes, sizeof bytes);
      if (node->Valid == 1 && node->Arcs) put("node" + std::to_string(n), node->Arcs, 4u * node->ArcCount);
    }
    for (int a = 1; a <= layer->GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer->GetArc(a, 1);
      uint8_t bytes[OrvUndoBuffer::kArcBytes] = {};
      arc->StoreTo(bytes);
      put("arc" + std::to_string(a), bytes, sizeof bytes);
      if (arc->Valid == 1 && arc->AP) put("arc" + std::to_string(a), arc->AP, 24u * arc->PointCount);
    }
    for (int p = 1; p <= layer->GetCount(kOrvKindPoint, 1); ++p) {
      uint8_t bytes[OrvUndoBuffer::kPointBytes] = {};
      layer->GetPoint(p, 1)->StoreTo(bytes);
      put("point" + std::to_string(p), bytes, sizeof bytes);
    }
    for (int r = 1; r <= table->GetCount(0); ++r)
      for (int f = 0; f < table->GetFieldCount(); ++f) {
        char16_t text[256] = {};
        table->GetCellText(f, r, text, 256, 0);
        // Two bytes a character plus two for the closing zero, so a text of 5 characters adds 12
        // bytes. The zero keeps neighbouring cells apart: "ab" and "c" do not give the same bytes
        // as "a" and "bc".
        put("cell" + std::to_string(r), text, 2 * std::char_traits<char16_t>::length(text) + 2);
      }
    // Pictures by id: title, coordinate block, the image's packed bitmap and
    // its date parameter (their stored form records the second it was
    // written in).
    for (int i = 0; i < project.GetPictureCount(); ++i) {
      OrvPicture* picture = project.GetPicture(i);
      const std::string key = "picture" + std::to_string(picture->GetObjectId());
      const std::u16string title = picture->GetTitle();
      put(key, title.data(), 2 * title.size());
      put(key, &picture->GetBlock(), sizeof(CoordBlock));
      if (OrvImage* image = picture->GetImage()) {
        put(key, image->GetDib(), static_cast<size_t>(DibTotalSize(image->GetDib())));
        const std::u16string date = image->GetParam(u"DateTime");
        put(key, date.data(), 2 * date.size());
      }
    }
    return state;
  }

  // One random edit, recorded as the program's editing operations record.
  void RandomEdit(std::mt19937& random) {
    // Gives a number from 1 to count. A count of 0 would divide by zero, which is why the picture
    // cases test for an empty project first; zero-based picture indexes subtract 1 again.
    auto pick = [&](int count) { return 1 + static_cast<int>(random() % static_cast<unsigned>(count)); };
    // Runs from -50.0 to 49.9 in tenths: a draw of 0 gives -50.0, a draw of 999 gives 49.9.
    const double dx = static_cast<double>(random() % 1000) / 10.0 - 50.0;
    switch (random() % 9) {
      case 0:
        layer->MovePoint(pick(layer->GetCount(kOrvKindPoint, 1)), _FPOINT(dx, dx / 2, 0));
        break;
      case 1: {
        const int n = pick(layer->GetCount(kOrvKindNode, 1));
        // The number may belong to a deleted node, since the count includes those. The lookup with
        // flag 0 skips them, and the edit then does nothing, so a step can end up empty.
        if (layer->GetNode(n, 0)) layer->MoveNode(n, _FPOINT(dx, -dx, 0), 0);
        break;
      }
      case 2: {
        const int a = pick(layer->GetCount(kOrvKindArc, 1));
        if (layer->GetArc(a, 0)) layer->DeleteArc(a);
        break;
      }
      case 3: {
        const _FPOINT vertices[2] = {_FPOINT(dx, 1, 0), _FPOINT(dx + 3, 9, 0)};
        layer->AddArc(vertices, 2, 0, 0);
        break;
      }
      case 4:
        layer->DeletePoint(pick(layer->GetCount(kOrvKindPoint, 1)));
        break;
      case 5: {
        const int r = pick(table->GetCount(0));
        const int field = static_cast<int>(random() % 3);
        const std::vector<int> fields{field};
        // Saved before the cell is set, and only for the one field that is about to change.
        project.UndoSaveValues(layerId, kOrvKindPoint, r, &fields);
        if (field == 0) table->SetCellParsed(0, r, (u"変更" + std::u16string(static_cast<size_t>(pick(9)), u'y')).c_str(), 0);
        if (field == 1) table->SetCellInt(1, r, static_cast<int32_t>(random() % 5000));
        if (field == 2) table->SetCellDouble(2, r, dx);
        break;
      }
      case 6: {
        if (project.GetPictureCount() == 0) break;
        OrvPicture* picture = project.GetPicture(pick(project.GetPictureCount()) - 1);
        project.UndoSavePicture(static_cast<uint32_t>(picture->GetObjectId()));
        // The picture is looked up again by its id after the save, so the shift goes to whatever
        // object the project holds at that moment.
        ShiftPicture(project.GetPictureById(static_cast<uint32_t>(picture->GetObjectId())), dx);
        break;
      }
      case 7: {
        if (project.GetPictureCount() == 0) break;
        const uint32_t id = static_cast<uint32_t>(project.GetPicture(pick(project.GetPictureCount()) - 1)->GetObjectId());
        project.UndoSavePicture(id);
        project.RemovePicture(id, 1);
        break;
      }
      default: {
        const uint32_t id = project.AddPicture(SettledNote(u"付箋紙R", dx));
        project.UndoMarkPicture(id);
        break;
      }
    }
  }

  // The pointers below refer to objects inside this project and are usable only while the layer is
  // in it; a test that removes the layer has to stop using them.
  OrvMgr project{1};
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  int layerId = 0;
};

// The first offset at which two byte strings differ, -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Compares the common length first. If one string is the start of the other, the shorter length
  // is the answer: sizes 3 and 5 with equal beginnings give 3.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(common);
}

// Shows up to 24 byte pairs for a failure message, from 8 before the difference to 15 after it,
// first string before the slash. An offset of 3 starts the window at 0. Places past the end of a
// string print as 00, so the sizes in front tell a missing byte from a real zero.
std::string Around(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, long at) {
  if (at < 0) return {};
  std::string out = " sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ":";
  for (long i = std::max(0L, at - 8); i < at + 16; ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, " %02x/%02x", i < static_cast<long>(a.size()) ? a[i] : 0,
                  i < static_cast<long>(b.size()) ? b[i] : 0);
    out += hex;
  }
  return out;
}

// Every key of the one state is in the other with the same bytes.
void ExpectSameState(const std::map<std::string, std::vector<uint8_t>>& expected,
                     const std::map<std::string, std::vector<uint8_t>>& now) {
  // Equal sizes together with the one-way search below prove that neither state has a key the
  // other lacks.
  EXPECT_EQ(expected.size(), now.size());
  for (const auto& [key, bytes] : expected) {
    auto found = now.find(key);
    ASSERT_NE(found, now.end()) << key << " is missing";
    const long at = FirstDifference(found->second, bytes);
    EXPECT_EQ(at, -1) << key << " differs" << Around(found->second, bytes, at);
  }
}

// After undoing everything, the records that existed at the start are as
// they were, byte for byte, and those added since are invalid; pictures are
// compared by id.
void ExpectStart(const std::map<std::string, std::vector<uint8_t>>& start,
                 const std::map<std::string, std::vector<uint8_t>>& now, OrvLayer* layer, int startNodes,
                 int startArcs) {
  // Only the start's keys are searched for, with no comparison of sizes, because undoing an added
  // node or arc leaves its record in the layer.
  for (const auto& [key, bytes] : start) {
    auto found = now.find(key);
    ASSERT_NE(found, now.end()) << key << " is missing";
    const long at = FirstDifference(found->second, bytes);
    EXPECT_EQ(at, -1) << key << " differs" << Around(found->second, bytes, at);
  }
  // Pictures leave no such record behind, so any picture key that the start did not have means an
  // added picture was not removed.
  for (const auto& [key, bytes] : now)
    if (key.rfind("picture", 0) == 0) EXPECT_TRUE(start.count(key)) << key << " stayed";
  for (int n = startNodes + 1; n <= layer->GetCount(kOrvKindNode, 1); ++n) EXPECT_NE(layer->GetNode(n, 1)->Valid, 1);
  for (int a = startArcs + 1; a <= layer->GetCount(kOrvKindArc, 1); ++a) EXPECT_NE(layer->GetArc(a, 1)->Valid, 1);
}

TEST(ProjectUndoEdits, RandomEditsUndoneGiveTheStartAndRedoneGiveTheEnd) {
  for (unsigned seed : {1u, 7u, 42u, 2026u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EditScene scene;
    OrvMgr& project = scene.project;
    OrvLayer* layer = scene.layer;
    std::mt19937 random(seed);
    const auto start = scene.Snapshot();
    const int startNodes = layer->GetCount(kOrvKindNode, 1);
    const int startArcs = layer->GetCount(kOrvKindArc, 1);
    int steps = 0;
    for (int s = 0; s < 30; ++s) {
      ASSERT_EQ(project.BeginUndoStep(u"編集"), 1);
      // One to three edits go into each step; the count is drawn once, when the loop starts.
      for (int e = 1 + static_cast<int>(random() % 3); e > 0; --e) scene.RandomEdit(random);
      ++steps;
    }
    // The loops that follow run as long as a title is there, not as long as Undo returns more than
    // 0: a step whose edits all did nothing returns 0 although older steps still wait below it.
    const auto end = scene.Snapshot();
    while (project.GetUndoTitle(nullptr)) project.Undo();
    ExpectStart(start, scene.Snapshot(), layer, startNodes, startArcs);
    while (project.GetRedoTitle(nullptr)) project.Redo();
    ExpectSameState(end, scene.Snapshot());
    // And down again: undo all once more gives the start.
    while (project.GetUndoTitle(nullptr)) project.Undo();
    // The second way down uses the records that Redo wrote, not those of the original edits, so it
    // shows that redo recorded everything needed to go back.
    ExpectStart(start, scene.Snapshot(), layer, startNodes, startArcs);
    EXPECT_GT(steps, 0);
  }
}

// A value set stamps its record with the time of the change; undoing the
// change gives the record its earlier time back, and redoing it the later.
TEST(ProjectUndoEdits, AValueChangeUndoneGivesTheRecordItsEarlierTime) {
  EditScene scene;
  OrvMgr& project = scene.project;
  // A fixed old time is set outside any step, so that the stamp made by the later change is sure
  // to differ from it.
  ASSERT_EQ(scene.layer->StampRecord(kOrvKindPoint, 3, 1000), 1);
  ASSERT_EQ(scene.layer->GetRecordTime(kOrvKindPoint, 3), 1000);
  ASSERT_EQ(project.BeginUndoStep(u"値"), 1);
  const std::vector<int> fields{1};
  ASSERT_EQ(project.UndoSaveValues(scene.layerId, kOrvKindPoint, 3, &fields), 1);
  scene.table->SetCellInt(1, 3, 4321);
  // The new stamp depends on the clock, so it is read and kept here to be compared after the redo.
  const int32_t changed = scene.layer->GetRecordTime(kOrvKindPoint, 3);
  ASSERT_NE(changed, 1000);  // the change stamped the record
  project.Undo();
  EXPECT_EQ(scene.table->GetCellInt(1, 3, 0), 33);
  EXPECT_EQ(scene.layer->GetRecordTime(kOrvKindPoint, 3), 1000);
  project.Redo();
  EXPECT_EQ(scene.table->GetCellInt(1, 3, 0), 4321);
  EXPECT_EQ(scene.layer->GetRecordTime(kOrvKindPoint, 3), changed);
}

// The edge cases of the history, one row each.
struct HistoryCase {
  // A row's name appears in the trace of a failure; its function receives a newly built scene with
  // empty histories.
  const char* name;
  std::function<void(EditScene&, OrvMgr&, OrvLayer&)> run;
};

TEST(ProjectUndoEdits, EdgeCasesOfTheHistory) {
  auto x = [](OrvLayer& layer, int n) { return layer.GetNode(n, 1)->P[0]; };
  const std::vector<HistoryCase> cases = {
      {"an empty step goes without reaching the redo history",
       [](EditScene&, OrvMgr& project, OrvLayer& layer) {
         project.BeginUndoStep(u"a");
         layer.MovePoint(1, _FPOINT(100, 100, 0));
         project.BeginUndoStep(u"empty");
         EXPECT_EQ(project.Undo(), 0);
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);  // nothing reached the redo history
         std::u16string title;
         EXPECT_EQ(project.GetUndoTitle(&title), 1);
         EXPECT_EQ(title, u"a");
         // The empty step on top is already gone, so this second Undo reaches step "a" and moves
         // point 1 back to its starting x of 3.
         EXPECT_EQ(project.Undo(), 1);
         EXPECT_DOUBLE_EQ(layer.GetPoint(1, 1)->P[0], 3);
       }},
      {"a node saved twice in one step ends in the state of the first save",
       [x](EditScene&, OrvMgr& project, OrvLayer& layer) {
         const double before = x(layer, 2);
         project.BeginUndoStep(u"移動");
         layer.MoveNode(2, _FPOINT(500, 0, 0), 0);
         layer.MoveNode(2, _FPOINT(900, 0, 0), 0);
         // Undo has to go through the records newest first: x goes from 900 to 500 and then to the
         // start. In the other order the node would stop at 500.
         EXPECT_EQ(project.Undo(), 4);  // each move: the node and its one arc
         EXPECT_DOUBLE_EQ(x(layer, 2), before);
         EXPECT_EQ(project.Redo(), 4);
         EXPECT_DOUBLE_EQ(x(layer, 2), 900);
       }},
      {"discard restores and leaves the redo history as it was",
       [x](EditScene&, OrvMgr& project, OrvLayer& layer) {
         const double before = x(layer, 3);
         project.BeginUndoStep(u"a");
         layer.MoveNode(3, _FPOINT(1, 1, 0), 0);
         project.Undo();
         std::u16string redo;
         project.GetRedoTitle(&redo);
         project.BeginUndoStep(nullptr);  // a temporary edit's untitled step
         // Opening the step, even an untitled one, has already emptied the redo history, so the
         // discard below finds it empty and must leave it so.
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
         layer.MoveNode(3, _FPOINT(2, 2, 0), 0);
         EXPECT_GT(project.UndoDiscard(), 0);
         EXPECT_DOUBLE_EQ(x(layer, 3), before);
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
         EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
       }},
      {"recording off refuses steps and keeps the redo history; on again both histories are empty",
       [](EditScene&, OrvMgr& project, OrvLayer& layer) {
         project.BeginUndoStep(u"a");
         layer.MovePoint(2, _FPOINT(7, 7, 0));
         project.BeginUndoStep(u"b");
         layer.MovePoint(3, _FPOINT(8, 8, 0));
         // Of two steps one is undone, so each history holds one and the checks can tell whether
         // either was lost.
         project.Undo();
         EXPECT_EQ(project.SetUndoEnabled(1), 1);  // no change keeps the history
         EXPECT_EQ(project.GetUndoTitle(nullptr), 1);
         EXPECT_EQ(project.GetRedoTitle(nullptr), 1);
         // The call returns the setting that was in force before: 1 here, although recording is
         // now off, and 0 further down when it is turned on again.
         EXPECT_EQ(project.SetUndoEnabled(0), 1);
         EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
         EXPECT_EQ(project.BeginUndoStep(u"c"), 0);
         EXPECT_EQ(project.UndoSavePoint(project.GetLayerAt(0)->GetObjectId(), 1), 0);
         project.ClearUndo();
         EXPECT_EQ(project.BeginUndoStep(u"d"), 0);  // clearing keeps recording off
         EXPECT_EQ(project.SetUndoEnabled(1), 0);
         EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
         EXPECT_EQ(project.BeginUndoStep(u"e"), 1);
       }},
      {"a new step after an undo empties the redo history",
       [](EditScene&, OrvMgr& project, OrvLayer& layer) {
         project.BeginUndoStep(u"a");
         layer.MovePoint(1, _FPOINT(3, 3, 0));
         project.Undo();
         EXPECT_EQ(project.GetRedoTitle(nullptr), 1);
         project.BeginUndoStep(u"b");
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
       }},
      {"recordings without a step are never restored",
       [](EditScene&, OrvMgr& project, OrvLayer& layer) {
         layer.MovePoint(4, _FPOINT(3, 3, 0));
         EXPECT_EQ(project.GetUndoTitle(nullptr), 0);
         EXPECT_EQ(project.Undo(), 0);
         // Point 4 started at x = 12, so 3 shows that the move stands and was not taken back.
         EXPECT_DOUBLE_EQ(layer.GetPoint(4, 1)->P[0], 3);
       }},
      {"a values record made for another record number is passed over",
       [](EditScene& fixture, OrvMgr& project, OrvLayer&) {
         project.BeginUndoStep(u"値");
         ASSERT_EQ(project.UndoSaveValues(fixture.layerId, kOrvKindPoint, 2, nullptr), 1);
         // The block inside the record names record 2; its header is made to say 3.
         OrvUndoBuffer* buffer = project.GetUndoBuffer();
         const std::vector<int32_t> records = buffer->ListRecords(0, buffer->GetUsedLength());
         ASSERT_EQ(records.size(), 1u);
         auto* header = const_cast<uint8_t*>(buffer->GetData()) + records[0];
         // The record number sits 12 bytes into the record's header as a little-endian 32-bit
         // value. Changing it in place leaves the values block behind it naming record 2, so the
         // two disagree.
         orv_le::PutI32(header + 12, 3);
         fixture.table->SetCellInt(1, 3, 4444);
         EXPECT_EQ(project.Undo(), 0);
         // Field 1 of record 3 keeps 4444: the mismatched record is neither applied to record 3
         // nor counted.
         EXPECT_EQ(fixture.table->GetCellInt(1, 3, 0), 4444);
       }},
      {"a layer that is gone is passed over",
       [](EditScene& fixture, OrvMgr& project, OrvLayer&) {
         project.BeginUndoStep(u"a");
         fixture.layer->MovePoint(1, _FPOINT(3, 3, 0));
         project.RemoveLayer(static_cast<uint32_t>(fixture.layerId), 0, 1);
         // The layer no longer exists, so the fixture's pointer is cleared. The function's own
         // layer reference is dead from here on too, which is why that parameter has no name.
         fixture.layer = nullptr;
         EXPECT_EQ(project.Undo(), 0);
         EXPECT_EQ(project.GetRedoTitle(nullptr), 0);
       }},
  };
  for (const HistoryCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row gets its own scene, so steps, the recording switch and moved points do not carry
    // over to the next row.
    EditScene scene;
    row.run(scene, scene.project, *scene.layer);
  }
}

}  // namespace
