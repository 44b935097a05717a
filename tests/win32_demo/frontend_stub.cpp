// A stub front end in a process of its own: serves window NUMBER with TITLE, answers
// message 10019 with ANSWER (others with 0), and prints one line per message received:
//   message M W L        or        copydata DWDATA SIZE TEXT
// It prints "ready" once it serves and ends when its standard input closes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win32/user/frontend_endpoint.h"
#include "platform/win32/win32.h"

namespace {

std::mutex gPrint;
long gAnswer = 0;

LRESULT Answer(void*, UINT message, WPARAM wParam, LPARAM lParam, const void* data, uint32_t size) {
  std::lock_guard<std::mutex> hold(gPrint);
  if (message == WM_COPYDATA) {
    const char* text = static_cast<const char*>(data);
    const std::string shown(text, strnlen(text, size));
    std::printf("copydata %ld %u %s\n", static_cast<long>(lParam), size, shown.c_str());
  } else {
    std::printf("message %u %lu %ld\n", message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
  }
  std::fflush(stdout);
  return message == 10019 ? gAnswer : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: frontend_stub NUMBER TITLE ANSWER\n");
    return 2;
  }
  gAnswer = std::strtol(argv[3], nullptr, 10);
  FrontEndEndpoint* e =
      OpenFrontEndEndpoint(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)), argv[2], Answer, nullptr);
  if (!e) {
    std::fprintf(stderr, "frontend_stub: cannot serve window %s\n", argv[1]);
    return 1;
  }
  {
    std::lock_guard<std::mutex> hold(gPrint);
    std::printf("ready\n");
    std::fflush(stdout);
  }
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
  CloseFrontEndEndpoint(e);
  return 0;
}
