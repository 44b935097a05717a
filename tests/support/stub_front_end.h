#pragma once
// The stub front end (tests/win32_demo/frontend_stub) in a process of its own: it serves one
// window until its standard input closes, and prints what the window received to a file.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

inline std::string ReadText(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

struct StubFrontEnd {
  pid_t pid = 0;   // 0: it could not be started
  int input = -1;  // closing it ends the stub
};

// Starts the stub with its window's number, title and answer to message 10019, its output
// going to printedPath, and waits up to five seconds for it to print "ready".
inline StubFrontEnd StartStubFrontEnd(const std::string& number, const std::string& title, const std::string& answer,
                                      const std::string& printedPath) {
  StubFrontEnd stub;
  const std::string program = std::string(VEXO_BINARY_DIR) + "/tests/win32_demo/frontend_stub";
  int input[2];
  if (pipe(input) != 0) return stub;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, 1, printedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(program.c_str()),
                  const_cast<char*>(number.c_str()),
                  const_cast<char*>(title.c_str()),
                  const_cast<char*>(answer.c_str()),
                  nullptr};
  const int spawned = posix_spawn(&stub.pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  if (spawned != 0) {
    close(input[1]);
    stub.pid = 0;
    return stub;
  }
  stub.input = input[1];
  for (int i = 0; i < 500 && ReadText(printedPath).find("ready") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return stub;
}
