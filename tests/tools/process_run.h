#pragma once
// Runs the vexotool program in a folder of its own, with limits on its files and memory,
// and reads back what it left there.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct Limits {
  uint64_t fileBytes = 0;    // RLIMIT_FSIZE, SIGXFSZ ignored; 0: none
  uint64_t memoryBytes = 0;  // RLIMIT_AS; 0: none
  std::string stdoutPath;    // stdout redirected there; empty: a file of the run
};

struct ToolResult {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Starts vexotool in `dir` with the arguments; answers its pid.
inline pid_t Start(const std::string& dir, const std::vector<std::string>& args, const Limits& limits) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  const std::string out = limits.stdoutPath.empty() ? dir + "/.run_stdout" : limits.stdoutPath;
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open((dir + "/.run_stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(o, 1);
  dup2(e, 2);
  if (limits.fileBytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limits.fileBytes, limits.fileBytes};
    setrlimit(RLIMIT_FSIZE, &r);
  }
  if (limits.memoryBytes) {
    const rlimit r{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &r);
  }
  std::vector<char*> argv{const_cast<char*>(VEXO_BINARY_DIR "/vexotool")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

inline ToolResult Finish(const std::string& dir, pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  ToolResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = Slurp(dir + "/.run_stdout");
  r.err = Slurp(dir + "/.run_stderr");
  std::filesystem::remove(dir + "/.run_stdout");
  std::filesystem::remove(dir + "/.run_stderr");
  return r;
}

inline ToolResult RunIn(const std::string& dir, const std::vector<std::string>& args, const Limits& limits = {}) {
  return Finish(dir, Start(dir, args, limits));
}

// Every file in the folder (not the run's own), with its bytes.
inline std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(e.path(), dir).string();
    if (e.is_regular_file())
      files[name] = Slurp(e.path());
    else if (!e.is_directory())
      files[name] = "<special>";
  }
  return files;
}

inline void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
