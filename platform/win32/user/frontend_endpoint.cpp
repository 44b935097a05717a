// Serving a window of this process to other processes over a socket, checking each peer's user.
#include "platform/win32/user/frontend_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user/frontend_link.h"
#include "platform/win32/user/frontend_wire.h"

// Binds a Unix socket named after a window number and answers one request per connection on a
// thread of its own. Opening completes the record, the socket and the wake pipe before the thread
// starts. Run then accepts connections one after another and hands each to Serve, which checks the
// peer, reads the request, calls the handler if the kind needs it and writes the reply. The thread
// counts refused peers while others may read the count, hence the atomic. Closing writes to the
// pipe, joins the thread and only then releases what it used.
struct FrontEndEndpoint {
  std::string path;
  std::string title;
  FrontEndHandler handler;
  void* context;
  int listener;
  int wake[2];
  std::atomic<uint32_t> refused;
  std::thread thread;
};

namespace {

void Serve(FrontEndEndpoint* e, int fd) {
  // This comes before any read, so a peer of another user is counted and dropped without its
  // request being parsed.
  if (!PeerHasUid(fd, static_cast<uint32_t>(geteuid()))) {
    ++e->refused;
    return;
  }
  FrontEndRequest request{};
  // The length is checked before the vector is sized from it, so one request allocates at most
  // kFrontEndMaxData bytes.
  if (!ReadFully(fd, &request, sizeof request) || request.dataLength > kFrontEndMaxData) return;
  std::vector<uint8_t> data(request.dataLength);
  if (request.dataLength && !ReadFully(fd, data.data(), data.size())) return;
  FrontEndReply reply{};
  const std::string* text = nullptr;
  switch (request.kind) {
    case kFrontEndPing: break;
    case kFrontEndGetText:
      text = &e->title;
      // The title goes out without a terminating zero; textLength tells the client where it ends.
      reply.textLength = static_cast<uint32_t>(e->title.size());
      break;
    case kFrontEndSend:
      reply.result = e->handler(e->context, request.message, request.wParam, request.lParam, nullptr, 0);
      break;
    case kFrontEndCopyData:
      reply.result =
          e->handler(e->context, request.message, request.wParam, request.lParam, data.data(), request.dataLength);
      break;
    // An unknown kind gets no reply: Run closes the connection and the client's read ends early.
    default: return;
  }
  if (WriteFully(fd, &reply, sizeof reply) && text) WriteFully(fd, text->data(), text->size());
}

void Run(FrontEndEndpoint* e) {
  for (;;) {
    pollfd fds[2] = {{e->listener, POLLIN, 0}, {e->wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The pipe is tested before the listener, so a stop wins over connections still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(e->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A peer that stops half way does not hold the endpoint for long.
    const timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    Serve(e, fd);
    close(fd);
  }
}

}  // namespace

FrontEndEndpoint* OpenFrontEndEndpoint(uint32_t window, const char* title, FrontEndHandler handler, void* context) {
  const std::string directory = FrontEndDirectory();
  if (directory.empty() || !handler) return nullptr;
  const std::string path = FrontEndEndpointPath(directory, window);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating zero must both fit: with a sun_path of 108 bytes, 107 characters
  // are the most.
  if (path.size() >= sizeof address.sun_path) return nullptr;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket left behind by a process that ended is replaced; nothing else is.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) return nullptr;
    unlink(path.c_str());
  }
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return nullptr;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
    close(listener);
    return nullptr;
  }
  auto* e = new FrontEndEndpoint();
  e->path = path;
  e->title = title ? title : "";
  e->handler = handler;
  e->context = context;
  e->listener = listener;
  e->refused = 0;
  // The socket file exists by now, so a failure here has to remove it as well as close the
  // listener.
  if (pipe2(e->wake, O_CLOEXEC) != 0) {
    close(listener);
    unlink(path.c_str());
    delete e;
    return nullptr;
  }
  e->thread = std::thread(Run, e);
  return e;
}

void CloseFrontEndEndpoint(FrontEndEndpoint* e) {
  if (!e) return;
  const char stop = 1;
  (void)!write(e->wake[1], &stop, 1);
  // The thread uses the descriptors and the record, so it must have ended before they are closed
  // and deleted.
  e->thread.join();
  close(e->listener);
  close(e->wake[0]);
  close(e->wake[1]);
  unlink(e->path.c_str());
  delete e;
}

uint32_t FrontEndRefusedPeers(const FrontEndEndpoint* e) { return e ? e->refused.load() : 0; }
