// CommandDefs: the buttons, menus, colours and layout settings that the
// command definitions file "Command.prm" gives the map pane and the
// survey-record pane. The file is read once and never written.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One button line (or one "@ButtonColor" line for an id without a button).
struct CommandButtonEntry {
  int32_t id = 0;
  int32_t check = 0;  // non-zero: a check (toggle) button
  std::u16string caption;  // backslash-n already turned into LF
  std::u16string help;
  std::u16string command;
  std::u16string image;
  uint32_t color1 = 0xDCDCDC;  // background, pointer over it or focused
  uint32_t color2 = 0xDCDCDC;  // background otherwise
  uint32_t color3 = 0;         // text, pointer over it or focused
  uint32_t color4 = 0;         // text otherwise
  std::u16string fontFace;
  double fontSize = 0;  // points; 0 or less keeps the pane's size
};

// The default colours of a window background and of the splitter bars.
constexpr uint32_t kSystemWindowColor = 0xFFFFFF;
constexpr uint32_t kSystemInactiveCaptionColor = 0xDBCDBF;

// Reserved captions.
inline constexpr char16_t kCaptionNone[] = u"@None";
inline constexpr char16_t kCaptionSeparator[] = u"@Separator";

class CommandDefs {
 public:
  // -1 when the file cannot be opened (nothing changes); otherwise the number
  // of entries after the load.
  int Load(const std::u16string& path);

  // The first entry of an id, or null.
  const CommandButtonEntry* FindFirst(int32_t id) const;
  // The entries of one id in file order.
  std::vector<const CommandButtonEntry*> EntriesOf(int32_t id) const;
  // Every entry in ascending id order, equal ids in file order.
  const std::vector<CommandButtonEntry>& EntryList() const { return entryList_; }
  int EntryCount() const { return static_cast<int>(entries_.size()); }

  // Field-list colours and record-list colours by code 0-8.
  const std::map<int, uint32_t>& FieldColors() const { return fieldColors_; }
  const std::map<int, uint32_t>& RecordColors() const { return recordColors_; }

  const std::u16string& ExitCode() const { return exitCode_; }
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  int ItemHeight() const { return itemHeight_; }
  int UidWidth() const { return uidWidth_; }
  int ButtonAlign() const { return buttonAlign_; }
  int ButtonStyle() const { return buttonStyle_; }
  uint32_t BackgroundColor() const { return backgroundColor_; }
  uint32_t SplitterColor() const { return splitterColor_; }

  // The problems of a loaded file, each message ended as the main dialog
  // shows them; empty when the definitions can be used.
  std::u16string CheckProblems() const;

 private:
  void ReadLine(std::vector<std::u16string>& fields);
  void ApplyButtonColor(const std::vector<std::u16string>& fields);

  std::multimap<int32_t, CommandButtonEntry> entries_;
  std::vector<CommandButtonEntry> entryList_;
  std::map<int, uint32_t> fieldColors_;
  std::map<int, uint32_t> recordColors_;
  std::u16string exitCode_;
  int buttonWidth_ = 60;
  int buttonHeight_ = 40;
  int itemHeight_ = 28;
  int uidWidth_ = 0;
  int buttonAlign_ = 0;
  int buttonStyle_ = 8;
  uint32_t backgroundColor_ = kSystemWindowColor;
  uint32_t splitterColor_ = kSystemInactiveCaptionColor;
};
