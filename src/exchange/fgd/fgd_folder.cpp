// The reading loop over the files of a data set.
#include "exchange/fgd/fgd_folder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_spool.h"
#include "foundation/qy_progress.h"
#include "exchange/fgd/fgd_xml_reader.h"
#include "net/qy_xml_parser.h"
#include "net/xml_text_compare.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

// The JPGIS encoding declares its namespace (as "jps", or under any
// prefix) on the root element; the published GML form does not.
int FgdIsGmlEncoded(const FgdXmlReader& reader) {
  for (int i = 0; i < reader.GetAttributeCount(); ++i) {
    const std::u16string& name = reader.GetAttributeName(i);
    if (name == u"xmlns:jps") return 0;
    // The prefix test takes the default namespace as well as any prefixed one: both xmlns="..."
    // and xmlns:abc="..." mark the file as JPGIS when their value is a JPGIS namespace. Other
    // attributes of the root are ignored.
    if ((name == u"xmlns" || name.rfind(u"xmlns:", 0) == 0) && FgdXmlReader::IsJpgisNamespace(reader.GetAttributeValue(i)))
      return 0;
  }
  return 1;
}

// The tree mode's parser: each top-level element, once complete, is handed
// to the importer and dropped, so that one element's tree is held at a time.
class FgdTreeParser : public QyXmlParserEx {
 public:
  FgdTreeParser(FGDImport& importer, uint64_t size, int max_depth, int max_elements)
      : importer_(importer), size_(size), max_depth_(max_depth), max_elements_(max_elements) {}
  bool cancelled = false;
  int overflows = 0;  // top-level elements refused for their depth or size

 protected:
  int OnElementBegin(COXParserElement* element, int level) override {
    if (level == 1) {
      // The root's declarations tell the encoding, as in the streaming mode.
      FgdXmlReader& reader = *importer_.xmlReader;
      // The root has just begun, so only its attributes matter here. The encoding must be settled
      // now because the importer's geometry readers branch on gmlEncoding from the first top-level
      // element on.
      reader.SetTree(element, size_, 0);
      importer_.gmlEncoding = FgdIsGmlEncoded(reader);
      return 0;
    }
    if (level == 2) {
      elements_ = 0;
      overflow_ = false;
    }
    if (cancelled || overflow_) return 1;
    // Levels count the root as 1, so a top-level element at level 2 has depth 1. With a bound of
    // 64, level 65 is still accepted and level 66 is the first to overflow.
    if (level - 1 > max_depth_) {
      overflow_ = true;
      return 1;
    }
    return 0;
  }
  int OnElementParsed(COXParserElement* element, int level) override {
    if (level == 1) return 1;
    if (level > 2) {
      // Counts the descendants of the current top-level element as they complete. With the default
      // bound, the 2,531,250 elements of the large DEM pass, and the 4,000,001st descendant would
      // trip the flag. Once it is set, the whole top-level element is given up.
      if (overflow_ || level - 1 > max_depth_ || ++elements_ > max_elements_) {
        overflow_ = true;
        return 1;
      }
      return 0;
    }
    if (cancelled) return 1;
    // Children complete before their parent, so by the time level 2 closes the flag already covers
    // everything inside the element. A refused element never reaches the importer, not even in
    // part.
    if (overflow_ || level - 1 > max_depth_) {
      ++overflows;
    } else {
      importer_.xmlReader->SetTree(element, size_, 0);
      importer_.HandleElement(1);
      // The flag is copied so that the callbacks for the rest of the file return early and the
      // caller can stop its loop over the files.
      if (importer_.demCancelled) cancelled = true;
    }
    elements_ = 0;
    overflow_ = false;
    return 1;
  }

 private:
  // Borrowed, not owned. Its xmlReader must be set before parsing starts, since the callbacks
  // dereference it.
  FGDImport& importer_;
  uint64_t size_ = 0;
  int max_depth_ = 0;
  int max_elements_ = 0;
  int elements_ = 0;
  bool overflow_ = false;
};

// Returns 0 when the size cannot be read; the size only feeds the reader and the progress total,
// so that is not treated as a failure.
uint64_t FgdFileSize(const std::u16string& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::path(plat::ToUtf8(file)), error);
  return error ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

std::vector<std::u16string> FgdDataFiles(const std::u16string& folder) {
  std::vector<std::u16string> files;
  std::error_code error;
  const std::filesystem::path path(plat::ToUtf8(folder));
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    // An entry whose type cannot be read is skipped. The increment that follows sets the error
    // code anew, so such an entry does not end the listing.
    if (!it->is_regular_file(error)) continue;
    std::string extension = it->path().extension().string();
    // The cast to unsigned char is required because tolower is undefined for negative values. A
    // file ending in ".XML" is accepted too.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == ".xml") files.push_back(plat::FromUtf8(it->path().string()));
  }
  // Directory iteration has no specified order, so sorting makes the reading order repeatable. It
  // compares code units: "10.xml" comes before "2.xml".
  std::sort(files.begin(), files.end());
  return files;
}

FgdFolderResult FgdReadFiles(const std::vector<std::u16string>& files, const FgdFolderOptions& options,
                             QyProgress* progress, FGDImport* given) {
  FgdFolderResult result;
  std::unique_ptr<FGDImport> owned;
  FGDImport* importer = given;
  if (!importer) {
    owned = std::make_unique<FGDImport>();
    importer = owned.get();
  }
  importer->extendedMode = options.extendedMode;
  importer->updateFlagField = options.updateFlagField;
  importer->collectSrsNames = options.collectSrsNames;
  importer->maintenanceDateTitles = options.maintenanceDateTitles;
  importer->checkMode = options.checkMode;
  if (!options.checkLogPath.empty() && !importer->logFile)
    importer->logFile = std::fopen(plat::ToUtf8(options.checkLogPath).c_str(), "wb");
  // The spools must exist before the first file is read, because the readers choose between spool
  // and layer as features arrive.
  if (!options.outputFolder.empty()) {
    // The large types go to spools and from there into mesh-cell files.
    importer->contourSpool = std::make_unique<FgdSpool>();
    importer->buildingSpool = std::make_unique<FgdSpool>();
    importer->buildingOutlineSpool = std::make_unique<FgdSpool>();
    importer->roadEdgeSpool = std::make_unique<FgdSpool>();
  }
  bool cancelled = false;
  // Names a file whose geometries were refused for their srsDimension.
  auto noteRefusedDimensions = [&](const std::u16string& file, int before) {
    const int refused = importer->refusedDimensions - before;
    if (refused > 0)
      result.messages += file + u": 座標の次元 (srsDimension) が読めない図形 " + plat::FromUtf8(std::to_string(refused)) +
                         u" 個を読みませんでした\n";
  };
  for (size_t f = 0; f < files.size() && !cancelled; ++f) {
    const std::u16string& file = files[f];
    // The importer's count runs over all files, so the share of one file is a difference: 3 before
    // and 5 after means 2 refused here.
    const int refusedBefore = importer->refusedDimensions;
    importer->xmlReader = std::make_unique<FgdXmlReader>();
    FgdXmlReader& reader = *importer->xmlReader;
    if (options.treeMode) {
      importer->sourcePath = file;
      importer->demProgress = progress;
      const uint64_t size = FgdFileSize(file);
      // Treats all files as being of this one's size, so that a whole file makes up one part in
      // files.size(). The lower bound keeps the total above zero for an empty or unreadable size.
      importer->demProgressTotal = std::max<double>(1.0, static_cast<double>(size) * static_cast<double>(files.size()));
      FgdTreeParser parser(*importer, size, options.treeMaxDepth, options.treeMaxElements);
      const int parsed = parser.ParseFile(file);
      if (parser.cancelled) cancelled = true;
      if (parser.overflows > 0)
        result.messages += file + u": 入れ子が深すぎるか要素が多すぎる要素を読みませんでした\n";
      // Elements handed over before a parse error stay in the importer, so a file listed as
      // refused may still have contributed features.
      if (!parsed && !cancelled) {
        result.refusedFiles.push_back(file);
        result.messages += file + u": XML を読めません\n";
      } else if (!cancelled) {
        ++result.filesRead;
      }
      importer->xmlReader.reset();
      noteRefusedDimensions(file, refusedBefore);
      if (!cancelled && progress && progress->OnProgress(static_cast<double>(f + 1) / static_cast<double>(files.size())) != 0)
        cancelled = true;
      continue;
    }
    reader.Init(0, nullptr);
    if (!reader.Open(file, -1)) {
      result.refusedFiles.push_back(file);
      result.messages += file + u": " + (reader.GetErrorText().empty() ? u"ファイルを開けません" : reader.GetErrorText()) + u"\n";
      continue;
    }
    importer->sourcePath = file;
    importer->demProgress = progress;
    importer->demProgressTotal = std::max<double>(1.0, static_cast<double>(reader.GetStreamSize()) * static_cast<double>(files.size()));
    bool rootSeen = false;
    // A replayed node is looked at again without reading on. Both the end of the file and an error
    // leave the loop; the reader's last result tells them apart afterwards.
    for (;;) {
      // A handler that read one node too far left it to be met again.
      if (!reader.TakeReplay() && reader.Read() <= 0) break;
      if (reader.GetNodeType() != QyXmlReaderElement) continue;
      if (!rootSeen) {
        rootSeen = true;
        importer->gmlEncoding = FgdIsGmlEncoded(reader);
        continue;
      }
      // Only direct children of the root are dispatched; deeper elements that a handler did not
      // consume are passed over.
      if (reader.GetDepth() != 1) continue;
      importer->HandleElement(1);
      if (importer->demCancelled) {
        cancelled = true;
        break;
      }
      if (progress && files.size() > 0) {
        const double size = static_cast<double>(reader.GetStreamSize());
        const double within = size > 0 ? static_cast<double>(reader.GetPosition()) / size : 0;
        // With four files, halfway through the second gives (1 + 0.5) / 4 = 0.375. A nonzero
        // answer asks for cancellation.
        if (progress->OnProgress((static_cast<double>(f) + within) / static_cast<double>(files.size())) != 0) {
          cancelled = true;
          break;
        }
      }
    }
    const uint32_t last = reader.GetLastResult();
    if (last != QyXmlResultOk && last != QyXmlResultEnd) {
      reader.SetErrorText();
      result.refusedFiles.push_back(file);
      result.messages += file + u": " + reader.GetErrorText() + u"\n";
    } else {
      ++result.filesRead;
    }
    importer->xmlReader.reset();
    noteRefusedDimensions(file, refusedBefore);
  }
  // After a cancellation no project is built and the importer's own messages are left out, though
  // the lists gathered so far are returned.
  if (cancelled) {
    result.messages += u"中止しました\n";
    return result;
  }
  // The 1:25,000 level: every level met in the data is 25000.
  importer->level25000 = importer->dataLevels.count(25000) && !importer->dataLevels.count(2500) ? 1 : 0;
  result.project.reset(importer->Import(options.importNumber, options.outputFolder, progress));
  // Taken after Import so that messages added while the project is built are included.
  if (!importer->messages.empty()) result.messages += importer->messages;
  return result;
}
