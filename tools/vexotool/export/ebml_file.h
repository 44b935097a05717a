#pragma once
// A file that libebml writes through, noting the first failure (a full disk, a failed
// seek) instead of losing it.
#include <cstdint>
#include <cstdio>
#include <string>

#include <ebml/IOCallback.h>

class EbmlFile : public libebml::IOCallback {
 public:
  // Opens `path` for writing, truncating it; failed() tells whether that worked.
  explicit EbmlFile(const std::string& path);
  ~EbmlFile() override;

  uint32_t read(void* buffer, size_t size) override;
  void setFilePointer(int64_t offset, libebml::seek_mode mode) override;
  size_t write(const void* buffer, size_t size) override;
  uint64_t getFilePointer() override;
  void close() override;

  // Empty while everything worked, else what failed first (with the system's reason).
  const std::string& failure() const { return failure_; }

 private:
  void Fail(const char* what);
  FILE* file_ = nullptr;
  std::string failure_;
};
