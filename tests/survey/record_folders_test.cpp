/*
 * Checks how a survey record's folder path is put together from the project file's directory, the
 * project title, the layer title, the UID and an optional field value. Each path test builds a
 * SurveyProject from a file path and two titles, then compares the whole returned text. The last
 * tests pass UIDs and titles full of path syntax and expect the folder to stay inside the
 * project's tree.
 */
#include "survey/record_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/plat_utf8.h"
#include "support/records_fixture.h"

namespace {

using records_fixture::SurveyProject;

std::string Utf8(const std::u16string& text) { return plat::ToUtf8(text); }

TEST(MakeSafeFileName, LeavesOutPathSyntaxAndControlCharacters) {
  // The dot goes here, whereas MakeSafeUidFolderName keeps "12.5" whole.
  EXPECT_EQ(MakeSafeFileName(u"a.b"), u"ab");
  EXPECT_EQ(MakeSafeFileName(u"North:1"), u"North1");
  EXPECT_EQ(MakeSafeFileName(u"x\\y/z\t\n1"), u"xyz1");
  EXPECT_EQ(MakeSafeFileName(u"写真 1"), u"写真 1");
  // Long names are cut: 5000 characters in, 4094 out.
  EXPECT_EQ(MakeSafeFileName(std::u16string(5000, u'a')).size(), 4094u);
}

TEST(RecordFolders, PathIsProjectTitleLayerTitleAndUidBesideTheProjectFile) {
  SurveyProject survey(u"/data/survey/a.orv", u"a.b", u"pts");
  const int record = survey.AddRecord(u"12");
  // Only the directory of a.orv is used; the next part is the title "a.b" without its dot.
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"12", record, 0), u"/data/survey/ab/pts/12");
  // The parent of every record folder of the layer.
  EXPECT_EQ(GetRecordFolderRoot(survey.layer, 0), u"/data/survey/ab/pts");
  EXPECT_EQ(GetRecordFolderRoot(nullptr, 0), u"");
}

TEST(RecordFolders, WindowsProjectPathKeepsItsDriveAndFolder) {
  SurveyProject survey(u"D:\\survey\\a.orv", u"a.b", u"pts");
  // The project's directory keeps its backslashes, while the parts added after it are joined with
  // "/".
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"12", 0, 0), u"D:\\survey\\ab/pts/12");
}

TEST(RecordFolders, FolderFieldValueIsAppendedMadeSafe) {
  SurveyProject survey(u"/data/survey/a.orv", u"a", u"pts");
  const int area = survey.AddField(kOrvFieldString, u"Area");
  // The parameter names the field whose cell, made safe, follows the UID after an underscore.
  survey.table->SetParam(u"@FOLDER_FIELD", u"Area");
  const int north = survey.AddRecord(u"12");
  survey.table->SetCellParsed(area, north, u"North:1", 0);
  const int dots = survey.AddRecord(u"13");
  survey.table->SetCellParsed(area, dots, u"..", 0);
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"12", north, 0), u"/data/survey/a/pts/12_North1");
  // A value that is empty once made safe adds nothing.
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"13", dots, 0), u"/data/survey/a/pts/13");
  // Without a record number there is no value part.
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"12", 0, 0), u"/data/survey/a/pts/12");
}

TEST(RecordFolders, DeletedPointsLayerKeepsTheFolderOfTheSurveyLayer) {
  SurveyProject survey(u"/data/survey/a.orv", u"a", u"@@pts");
  // With 1 as the last argument the "@@" of the layer title is left out, so the folder is still
  // pts.
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"12", 0, 1), u"/data/survey/a/pts/12");
}

TEST(RecordFolders, ProjectWithoutFileStartsWithItsTitle) {
  SurveyProject survey(u"", u"field", u"pts");
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"7", 0, 0), u"field/pts/7");
  EXPECT_EQ(GetRecordFolderPath(nullptr, u"7", 0, 0), u"");
}

// Whatever the UID holds, the folder is one name inside the layer's folder.
TEST(RecordFolders, UidNeverLeadsOutsideTheProjectTree) {
  SurveyProject survey(u"/data/survey/a.orv", u"a", u"pts");
  const std::filesystem::path layerFolder = "/data/survey/a/pts";
  struct Case {
    std::u16string uid;
    std::u16string folderName;  // "" when the UID gives no folder
  };
  // Separators and colons vanish but dots beside other characters stay, so ..\..\x becomes the
  // plain name "....x"; a UID with nothing but dots left gives no folder.
  const Case cases[] = {
      {u"..\\..\\x", u"....x"}, {u"/etc", u"etc"},    {u"C:\\x", u"Cx"},  {u"a/b", u"ab"},
      {u"..", u""},             {u".", u""},          {u"", u""},         {u"../..", u""},
      {u"\\\\server\\share", u"servershare"},         {u"a\nb\x01", u"ab"}, {u"12.5", u"12.5"},
      {u"C:", u"C"},            {u"~", u"~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.uid));
    EXPECT_EQ(MakeSafeUidFolderName(c.uid), c.folderName);
    const std::u16string path = GetRecordFolderPath(survey.layer, c.uid, 0, 0);
    if (c.folderName.empty()) {
      EXPECT_EQ(path, u"");
      continue;
    }
    // Normalising first means that a surviving ".." would shift the parent and fail the comparison
    // below.
    const std::filesystem::path folder = std::filesystem::path(Utf8(path)).lexically_normal();
    EXPECT_EQ(folder.parent_path(), layerFolder);
    EXPECT_EQ(folder.filename().string(), Utf8(c.folderName));
  }
}

TEST(RecordFolders, UnsafeProjectAndLayerTitlesStayInsideTheProjectFolder) {
  SurveyProject survey(u"/data/survey/a.orv", u"..", u"../..");
  // Titles left with no characters become "_", so both levels remain; a UID left empty gives no
  // path at all instead.
  EXPECT_EQ(GetRecordFolderPath(survey.layer, u"1", 0, 0), u"/data/survey/_/_/1");
}

}  // namespace
