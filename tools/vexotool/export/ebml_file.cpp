// A stdio file behind libebml's callbacks, keeping the first failure with the system's reason.
#include "tools/vexotool/export/ebml_file.h"

#include <cerrno>
#include <cstring>

EbmlFile::EbmlFile(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) Fail("cannot create it");
}

EbmlFile::~EbmlFile() { close(); }

void EbmlFile::Fail(const char* what) {
  // Later failures are usually consequences of the first, so they don't replace it; an errno of 0
  // is reported as EIO so that the reason never reads as success.
  if (failure_.empty()) failure_ = std::string(what) + " (" + std::strerror(errno ? errno : EIO) + ")";
}

uint32_t EbmlFile::read(void*, size_t) { return 0; }

void EbmlFile::setFilePointer(int64_t offset, libebml::seek_mode mode) {
  // Cleared so that a value left by some earlier call isn't given as the reason.
  errno = 0;
  if (!file_ || fseeko(file_, off_t(offset), int(mode)) != 0) Fail("cannot seek in it");
}

size_t EbmlFile::write(const void* buffer, size_t size) {
  errno = 0;
  if (!file_ || std::fwrite(buffer, 1, size, file_) != size) {
    Fail("cannot write it");
    return 0;
  }
  return size;
}

uint64_t EbmlFile::getFilePointer() {
  const off_t at = file_ ? ftello(file_) : -1;
  return at < 0 ? 0 : uint64_t(at);
}

void EbmlFile::close() {
  if (!file_) return;
  errno = 0;
  // Buffered data is flushed here, so a full disk may show only now: read failure() after close().
  if (std::fclose(file_) != 0) Fail("cannot write it");
  file_ = nullptr;
}
