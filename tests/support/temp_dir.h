#pragma once
// A fresh directory under /tmp (on Windows in its temporary folder) for one test, removed
// with everything in it when the object goes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // No mkdtemp there: a fresh name in the system's temporary folder, created at once.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-test-XXXXXX").string();
    std::error_code error;
    if (_mktemp_s(pattern.data(), pattern.size() + 1) == 0 && std::filesystem::create_directory(pattern, error))
      path_ = pattern;
#else
    std::string pattern = "/tmp/vexo-test-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
#endif
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when no directory could be made.
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
