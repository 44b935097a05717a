// Reaching windows of other processes over the front-end link: paths, peer checks, exchanges.
#include "platform/win32/user/frontend_link.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/monotonic_clock.h"
#include "platform/win32/user/frontend_wire.h"

// Turns a window number into a socket path and carries one request and its reply over a fresh
// connection. The Foreign calls fill a request record and hand it to Exchange, which finds the
// directory, connects, checks the peer's user, sends the request and reads the reply, all against
// one deadline. Its socket is non-blocking, so ReadBy and WriteBy try the call first and wait in
// WaitReady only on EAGAIN. ReadFully and WriteFully do the same work without a deadline and treat
// EAGAIN as failure.
std::string FrontEndEndpointPath(const std::string& directory, uint32_t window) {
  return directory + "/" + std::to_string(window);
}

bool ReadFully(int fd, void* data, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    // A stream may deliver a record in pieces, so the loop keeps asking for the rest; 0 means the
    // peer closed before n bytes came.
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
    // MSG_NOSIGNAL turns a closed peer into an error return; a plain send would raise SIGPIPE,
    // which ends the process by default.
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// Asks the kernel for the peer's credentials, so nothing the peer sends can influence the answer.
// A failed query counts as another user.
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
  // A directory that already exists is accepted here, but has to pass the same checks below as a
  // new one.
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat info {};
  // lstat does not follow a symbolic link, so a link under this name fails the directory test. The
  // mask 0077 covers the group and other permission bits: mode 0700 passes, 0750 does not.
  if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
      (info.st_mode & 0077) != 0)
    return std::string();
  return directory;
}

namespace {

uint32_t WindowNumber(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

// A whole exchange, however its peer trickles, ends by this long after it began.
constexpr uint64_t kExchangeNs = 5000000000u;

// Waits until fd is ready for `events` or the deadline passes.
bool WaitReady(int fd, short events, uint64_t deadlineNs) {
  for (;;) {
    const uint64_t now = MonotonicNanoseconds();
    if (now >= deadlineNs) return false;
    pollfd p{fd, events, 0};
    // Rounds up to whole milliseconds. With 0.4 ms left, (400000 + 999999) / 1000000 gives 1;
    // rounding down would give 0 and make poll spin until the deadline.
    const int ms = static_cast<int>((deadlineNs - now + 999999u) / 1000000u);
    const int ready = poll(&p, 1, ms);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Reads or writes exactly n bytes on a non-blocking socket before the deadline.
bool ReadBy(int fd, void* data, size_t n, uint64_t deadlineNs) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got > 0) {
      p += got;
      n -= static_cast<size_t>(got);
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    // EAGAIN means that nothing has arrived yet. When the deadline passes in the wait, the call
    // fails although part of data may already be filled.
    if (errno != EAGAIN || !WaitReady(fd, POLLIN, deadlineNs)) return false;
  }
  return true;
}

bool WriteBy(int fd, const void* data, size_t n, uint64_t deadlineNs) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put > 0) {
      p += put;
      n -= static_cast<size_t>(put);
      continue;
    }
    if (put == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || !WaitReady(fd, POLLOUT, deadlineNs)) return false;
  }
  return true;
}

// Connects before the deadline; a listener with a full backlog is tried again.
bool ConnectBy(int fd, const sockaddr_un& address, uint64_t deadlineNs) {
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      int error = 0;
      socklen_t size = sizeof error;
      // The socket turns writable when the attempt ends either way, so SO_ERROR has to tell
      // success from failure.
      return WaitReady(fd, POLLOUT, deadlineNs) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
             error == 0;
    }
    if (errno != EAGAIN || MonotonicNanoseconds() >= deadlineNs) return false;
    // Without descriptors poll is a plain 10 ms sleep, which keeps the retries from spinning.
    poll(nullptr, 0, 10);
  }
}

// Connects to the window's endpoint, checks the peer and exchanges one request, all of it
// within kExchangeNs.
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
  const uint64_t deadline = MonotonicNanoseconds() + kExchangeNs;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The chain stops at the first step that fails, so no request goes to a peer of another user,
  // and a reply announcing more than kFrontEndMaxData bytes is given up before its text is read.
  bool ok = ConnectBy(fd, address, deadline) && PeerHasUid(fd, static_cast<uint32_t>(geteuid())) &&
            WriteBy(fd, &request, sizeof request, deadline) &&
            (request.dataLength == 0 || WriteBy(fd, data, request.dataLength, deadline)) &&
            ReadBy(fd, reply, sizeof *reply, deadline) && reply->textLength <= kFrontEndMaxData;
  if (ok && reply->textLength) {
    // The text is read to its end through this buffer even when the caller's is shorter. With
    // textSize 4 and the text "Editor", "Edi" and a zero are stored and the rest is dropped.
    char discard[256];
    uint32_t left = reply->textLength;
    uint32_t stored = 0;
    while (ok && left) {
      const uint32_t chunk = left < sizeof discard ? left : sizeof discard;
      ok = ReadBy(fd, discard, chunk, deadline);
      // A textSize of 0 never passes this test, which is what lets callers without a text buffer
      // pass null.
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
  // A pointer means nothing in another process, so the block's bytes travel after the request
  // record and its dwData takes the place of lParam.
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // An empty block may have a null lpData; one that claims bytes may not.
    if (!block || block->cbData > kFrontEndMaxData || (block->cbData && !block->lpData)) return false;
    const FrontEndRequest request{
        kFrontEndCopyData, message, wParam, static_cast<int64_t>(block->dwData), block->cbData, 0};
    ok = Exchange(window, request, block->lpData, &reply, nullptr, 0);
  } else {
    const FrontEndRequest request{kFrontEndSend, message, wParam, static_cast<int64_t>(lParam), 0, 0};
    ok = Exchange(window, request, nullptr, &reply, nullptr, 0);
  }
  // On failure *result keeps its value, so the caller sets a default first, as SendMessageA does
  // with 0.
  if (ok) *result = static_cast<LRESULT>(reply.result);
  return ok;
}
