// Reaching windows of other processes over the front-end link: paths, peer checks, exchanges.
#include "platform/win32/user/frontend_link.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/user/frontend_wire.h"

std::string FrontEndEndpointPath(const std::string& directory, uint32_t window) {
  return directory + "/" + std::to_string(window);
}

bool ReadFully(int fd, void* data, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFully(int fd, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool PeerHasUid(int fd, uint32_t uid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  return peer.uid == uid;
}

std::string FrontEndDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const uid_t uid = geteuid();
  const std::string directory = runtime && runtime[0] == '/' ? std::string(runtime) + "/vexoplay-windows"
                                                             : "/tmp/vexoplay-windows-" + std::to_string(uid);
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat info {};
  if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
      (info.st_mode & 0077) != 0)
    return std::string();
  return directory;
}

namespace {

uint32_t WindowNumber(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

// Connects to the window's endpoint, checks the peer and exchanges one request.
bool Exchange(HWND window, const FrontEndRequest& request, const void* data, FrontEndReply* reply, char* text,
              uint32_t textSize) {
  if (!window) return false;
  const std::string directory = FrontEndDirectory();
  if (directory.empty()) return false;
  const std::string path = FrontEndEndpointPath(directory, WindowNumber(window));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            PeerHasUid(fd, static_cast<uint32_t>(geteuid())) && WriteFully(fd, &request, sizeof request) &&
            (request.dataLength == 0 || WriteFully(fd, data, request.dataLength)) &&
            ReadFully(fd, reply, sizeof *reply) && reply->textLength <= kFrontEndMaxData;
  if (ok && reply->textLength) {
    char discard[256];
    uint32_t left = reply->textLength;
    uint32_t stored = 0;
    while (ok && left) {
      const uint32_t chunk = left < sizeof discard ? left : sizeof discard;
      ok = ReadFully(fd, discard, chunk);
      for (uint32_t i = 0; ok && i < chunk && stored + 1 < textSize; ++i) text[stored++] = discard[i];
      left -= chunk;
    }
    if (text && textSize) text[stored] = 0;
  }
  close(fd);
  return ok;
}

}  // namespace

bool ForeignIsWindow(HWND window) {
  FrontEndReply reply{};
  return Exchange(window, FrontEndRequest{kFrontEndPing, 0, 0, 0, 0, 0}, nullptr, &reply, nullptr, 0);
}

bool ForeignGetText(HWND window, char* text, int maxCount, int* length) {
  FrontEndReply reply{};
  if (!Exchange(window,
                FrontEndRequest{kFrontEndGetText, 0, 0, 0, 0, 0},
                nullptr,
                &reply,
                text,
                static_cast<uint32_t>(maxCount)))
    return false;
  *length = static_cast<int>(std::strlen(text));
  return true;
}

bool ForeignSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  FrontEndReply reply{};
  bool ok;
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!block || block->cbData > kFrontEndMaxData || (block->cbData && !block->lpData)) return false;
    const FrontEndRequest request{
        kFrontEndCopyData, message, wParam, static_cast<int64_t>(block->dwData), block->cbData, 0};
    ok = Exchange(window, request, block->lpData, &reply, nullptr, 0);
  } else {
    const FrontEndRequest request{kFrontEndSend, message, wParam, static_cast<int64_t>(lParam), 0, 0};
    ok = Exchange(window, request, nullptr, &reply, nullptr, 0);
  }
  if (ok) *result = static_cast<LRESULT>(reply.result);
  return ok;
}
