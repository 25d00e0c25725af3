// libFuzzer entry for the EXIF structure reader and writer alone (built by
// scripts/fuzz): parsed, written back and parsed again. The reader needs
// nothing above the standard library, so its one source is compiled in here
// and the driver links the foundation's archive only; jpeg_exif_fuzz takes
// the whole JPEG readers, over the media module.
#include "../src/media/exif_tree.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto tree = ReadExifTree(data, size)) {
    const std::vector<uint8_t> written = WriteExifTree(*tree);
    ReadExifTree(written.data(), written.size());
  }
  return 0;
}
