/*
 * Calls a command's main-style function within the test process, between starting and collecting
 * gtest's captures of stdout and stderr, and returns its status with both texts.
 */
#pragma once
// Runs a vexotool command in-process with its output captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct ToolRun {
  int status;
  std::string out, err;
};

// The arguments are taken by value so that argv can point at writable characters; argv[0] is the
// first argument, not a program name.
inline ToolRun RunTool(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = command(int(argv.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  ToolRun r{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}
