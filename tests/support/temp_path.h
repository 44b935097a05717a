#pragma once
// Paths for temporary files and directories of one test process, in the build directory,
// removed when the process exits (ctest runs the tests of one program side by side).
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

// VEXO_BINARY_DIR/PREFIX_PID_NAME, removed with everything in it at exit; callable from
// several threads.
inline std::string ProcessTempPath(const std::string& prefix, const std::string& name) {
  static struct Temporaries {
    std::mutex lock;
    std::vector<std::string> paths;
    ~Temporaries() {
      std::error_code ec;
      for (const std::string& p : paths) std::filesystem::remove_all(p, ec);
    }
  } temporaries;
  std::string path = std::string(VEXO_BINARY_DIR) + "/" + prefix + "_" + std::to_string(getpid()) + "_" + name;
  const std::lock_guard<std::mutex> hold(temporaries.lock);
  temporaries.paths.push_back(path);
  return path;
}
