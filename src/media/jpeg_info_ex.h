// JpegInfoEx: photo metadata read through the outside tool exiftool, above
// all the XMP panorama tags (GPano) that tell a viewer how a spherical photo
// is projected. Each run starts the tool once and reads the lines it prints.
#pragma once
#include <map>
#include <string>
#include <vector>

class OrvBase;

class JpegInfoEx {
 public:
  // Finds the tool and its options (section "exiftool", keys "Path" and
  // "Cmd"); with a photo, reads all of its tags.
  explicit JpegInfoEx(const char16_t* photo = nullptr);
  virtual ~JpegInfoEx() = default;

  // Runs the tool, in the temporary folder, on the photo with the argument
  // text (blank-separated, as a shell would split it, but no shell runs);
  // the output lines go to `lines`, read as UTF-16 or UTF-8 after a
  // byte-order mark, else as UTF-8 when the bytes read so, else in the OEM
  // code page. The number of lines plus 1 when the tool ran, 0 when not (no
  // tool, no photo, no start). The tag map and order are emptied first.
  int RunExifTool(const std::u16string& photo, const std::u16string& arguments, int copyBack,
                  std::vector<std::u16string>* lines);
  // Every tag as "name<TAB>value" lines; the number of pairs taken.
  int ReadAllTags(const std::u16string& photo);
  // The panorama tags as "name : value" lines; the number of pairs taken.
  int ReadPanoramaTags(const std::u16string& photo);
  // Every tag read, in reading order, as a parameter of the object; the
  // number of parameters set.
  int ApplyTags(OrvBase* object) const;
  // Every parameter of the object, in its order, as a tag; the length of the
  // tag order afterwards.
  int CollectImageTags(const OrvBase& object);
  // Writes the tags whose names, without blanks and tabs and in any case, are
  // GPano tag names into the photo as its XMP panorama tags, each tag one
  // argument of the tool; 0 when none matched (the tool is not started),
  // else the answer of the run.
  int SetPanoramaTags(const std::u16string& photo);

  bool Found() const { return found_; }
  const std::u16string& ToolPath() const { return toolPath_; }

 private:
  void Take(const std::u16string& name, const std::u16string& value);
  // Runs the tool with the argument words and the photo last.
  int RunWords(const std::u16string& photo, std::vector<std::string> words, std::vector<std::u16string>* lines);

  std::u16string toolPath_;
  bool found_ = false;
  std::u16string options_;
  std::map<std::u16string, std::u16string> tags_;  // the first value of each name
  std::vector<std::u16string> order_;
};
