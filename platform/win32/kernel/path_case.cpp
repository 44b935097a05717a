// Resolving a path's components case-insensitively, as Windows file names do.
#include "platform/win32/kernel/path_case.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to case; the first in byte
// order when several do, empty when none does.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (found.empty() || found > entry->d_name) found = entry->d_name;
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string ResolvePathCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  auto join = [&resolved](const std::string& name) {
    return resolved.empty() || resolved.back() == '/' ? resolved + name : resolved + "/" + name;
  };
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    std::string next = join(name);
    if (!Exists(next)) {
      const std::string match = name == "." || name == ".." ? "" : MatchInFolder(resolved, name);
      if (match.empty()) return path;
      next = join(match);
    }
    resolved = next;
  }
  return resolved;
}
