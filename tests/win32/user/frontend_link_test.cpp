// Windows of another process through the front-end link: text, messages and WM_COPYDATA
// reach an endpoint of the same user; a private directory and the peer's user are checked
// on both ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user/frontend_endpoint.h"
#include "platform/win32/user/frontend_link.h"
#include "platform/win32/user/frontend_wire.h"
#include "platform/win32/win32.h"
#include "tests/support/stub_front_end.h"
#include "tests/support/temp_dir.h"

namespace {

// What the callback saw, shared between Record and the test body. Both take the lock around the
// fields, and the test must not hold it across a SendMessageA to its own endpoint, since Record
// needs it to answer. messages and lParams grow together, so one index names the same call in
// both.
struct Received {
  std::mutex lock;
  std::vector<UINT> messages;
  std::vector<LPARAM> lParams;
  std::string data;
};

// Stands in for a front end's window procedure. The context pointer is the test's Received, which
// therefore has to outlive the endpoint. Message 10019 is answered with 8995 and others with 0, so
// a sender that gets 8995 knows the callback's result travelled back.
LRESULT Record(void* context, UINT message, WPARAM, LPARAM lParam, const void* data, uint32_t size) {
  Received* r = static_cast<Received*>(context);
  std::lock_guard<std::mutex> hold(r->lock);
  r->messages.push_back(message);
  r->lParams.push_back(lParam);
  // A message without data leaves the text of an earlier one in place. The size is passed on
  // explicitly, so zero bytes after the text are kept too.
  if (data) r->data.assign(static_cast<const char*>(data), size);
  return message == 10019 ? 8995 : 0;
}

// The number is widened to pointer size first, because a handle is a pointer type and may be wider
// than 32 bits.
HWND Handle(uint32_t n) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(n)); }

class FrontEndLink : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = temp_.path();
    ASSERT_FALSE(runtime_.empty());
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // Has to run after setenv, as the path is derived from the variable. The call must also leave
    // the directory in place: the tests that bind a listener of their own put a socket in it
    // without opening an endpoint first.
    directory_ = FrontEndDirectory();
    ASSERT_EQ(directory_, runtime_ + "/vexoplay-windows");
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  TempDir temp_;
  std::string runtime_, directory_;
};

TEST_F(FrontEndLink, ForeignWindowAnswersTextMessagesAndCopyData) {
  Received received;
  FrontEndEndpoint* e = OpenFrontEndEndpoint(4242, "Vexo for Windows - a rather long project title", Record, &received);
  ASSERT_NE(e, nullptr);
  const HWND front = Handle(4242);
  EXPECT_TRUE(IsWindow(front));
  char title[32];
  // The title is longer than the buffer: 32 bytes hold 31 characters and the terminating zero, and
  // the count returned leaves the zero out.
  EXPECT_EQ(GetWindowTextA(front, title, sizeof title), 31);
  EXPECT_STREQ(title, "Vexo for Windows - a rather lon");
  EXPECT_EQ(SendMessageA(front, 10019, 0, 0), 8995);
  char banner[64] = "VexoPlay - V4.1e";
  // The block is longer than its text: 16 characters plus 16 zero bytes of the array make 32. All
  // 32 must arrive, while a comparison as a C string stops after the first 16.
  COPYDATASTRUCT block{4660, static_cast<DWORD>(std::strlen(banner) + 16), banner};
  SendMessageA(front, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
  {
    std::lock_guard<std::mutex> hold(received.lock);
    ASSERT_EQ(received.messages, (std::vector<UINT>{10019, WM_COPYDATA}));
    // For WM_COPYDATA the callback gets the block's dwData as lParam. The sender's pointer to the
    // block would mean nothing in another process.
    EXPECT_EQ(received.lParams[1], 4660);
    ASSERT_EQ(received.data.size(), std::strlen(banner) + 16);
    EXPECT_STREQ(received.data.c_str(), banner);
  }
  // Another number names no window.
  EXPECT_FALSE(IsWindow(Handle(4243)));
  CloseFrontEndEndpoint(e);
  EXPECT_FALSE(IsWindow(front));
  // With the endpoint closed the handle acts as no window at all: a message gives 0, and the title
  // buffer is emptied, not left with the text read before.
  EXPECT_EQ(SendMessageA(front, 10019, 0, 0), 0);
  EXPECT_EQ(GetWindowTextA(front, title, sizeof title), 0);
  EXPECT_STREQ(title, "");
}

TEST_F(FrontEndLink, DirectoryOpenToOthersIsNotUsed) {
  Received received;
  FrontEndEndpoint* e = OpenFrontEndEndpoint(77, "front", Record, &received);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(chmod(directory_.c_str(), 0755), 0);
  // The open mode is answered with an empty path, not put right. The client side depends on the
  // same check, so the window disappears although its endpoint is still open; going back to 0700
  // alone brings it back.
  EXPECT_EQ(FrontEndDirectory(), "");
  EXPECT_FALSE(IsWindow(Handle(77)));
  ASSERT_EQ(chmod(directory_.c_str(), 0700), 0);
  EXPECT_TRUE(IsWindow(Handle(77)));
  CloseFrontEndEndpoint(e);
  // A symbolic link in its place is refused too.
  const std::string elsewhere = runtime_ + "/elsewhere";
  // The link's target has the right owner and mode, so the link itself is all that can cause the
  // refusal.
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  // rmdir takes only an empty directory, so this also shows that closing the endpoint removed its
  // socket.
  ASSERT_EQ(rmdir(directory_.c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), directory_.c_str()), 0);
  EXPECT_EQ(FrontEndDirectory(), "");
}

// The same exchange with a real second process, which writes what it receives to a file. Closing
// its input ends it, and the file is read only after waitpid, when the record is complete.
TEST_F(FrontEndLink, StubFrontEndInAProcessOfItsOwn) {
  const std::string out = runtime_ + "/stub.txt";
  const StubFrontEnd stub = StartStubFrontEnd("5150", "Vexo for Windows - stub", "8995", out);
  ASSERT_NE(stub.pid, 0);
  const HWND front = Handle(5150);
  ASSERT_TRUE(IsWindow(front));
  char title[32];
  GetWindowTextA(front, title, sizeof title);
  EXPECT_STREQ(title, "Vexo for Windows - stub");
  EXPECT_EQ(SendMessageA(front, 10019, 0, 0), 8995);
  char banner[48] = "VexoPlay - V4.1e  (c)";
  COPYDATASTRUCT block{4660, static_cast<DWORD>(std::strlen(banner) + 16), banner};
  SendMessageA(front, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
  close(stub.input);  // the stub ends
  int status = 0;
  ASSERT_EQ(waitpid(stub.pid, &status, 0), stub.pid);
  EXPECT_EQ(status, 0);
  // The size 37 is the banner's 21 characters plus the 16 zero bytes sent after them.
  EXPECT_EQ(ReadText(out), "ready\nmessage 10019 0 0\ncopydata 4660 37 VexoPlay - V4.1e  (c)\n");
  EXPECT_FALSE(IsWindow(front));
}

// The test plays the endpoint itself on a plain socket. The whole reply would take over 100
// seconds (1000 bytes of text at 100 ms a byte), so a timeout that starts anew with every read
// would not end it; one deadline for the whole exchange does.
TEST_F(FrontEndLink, APeerThatTricklesItsReplyIsGivenUpAfterOneDeadline) {
  const std::string path = FrontEndEndpointPath(directory_, 93);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  std::atomic<bool> stop{false};
  // Answers with a reply of 1000 bytes of text, one byte every 100 ms: each read gets
  // something well within any per-read timeout.
  std::thread peer([&] {
    const int fd = accept(listener, nullptr, nullptr);
    FrontEndRequest request{};
    if (fd < 0 || !ReadFully(fd, &request, sizeof request)) return;
    const FrontEndReply reply{0, 1000, 0};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&reply);
    for (size_t i = 0; i < sizeof reply + 1000 && !stop; ++i) {
      const uint8_t b = i < sizeof reply ? bytes[i] : 'x';
      // Writing fails once the client has given up and closed its end, which ends the loop early.
      if (!WriteFully(fd, &b, 1)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  char title[64];
  // The text received so far is dropped: an unfinished reply counts as no title.
  EXPECT_EQ(GetWindowTextA(Handle(93), title, sizeof title), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Set before the join, so that the peer leaves its loop at the next check.
  stop = true;
  peer.join();
  close(listener);
  // The lower bound shows that the client really waited for the peer and did not fail at once, for
  // instance on connecting.
  EXPECT_GE(seconds, 4.5);
  EXPECT_LT(seconds, 7.0) << "the exchange outlived its deadline";
}

// The other-user cases need a second user: they run as root, dropping to "nobody".
constexpr uid_t kNobody = 65534;

TEST_F(FrontEndLink, EndpointRefusesAPeerOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Received received;
  FrontEndEndpoint* e = OpenFrontEndEndpoint(91, "front", Record, &received);
  ASSERT_NE(e, nullptr);
  const std::string path = FrontEndEndpointPath(directory_, 91);
  // Let the other user reach the socket itself (the directory still keeps it out, so it
  // goes through a descriptor opened before the switch).
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opened while still root. The group is changed before the user, because after giving up root
    // the process could no longer change its group.
    const int target = open(path.c_str(), O_PATH);
    if (target < 0 || setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) _exit(2);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Connecting through the descriptor's entry in /proc avoids walking the private directory, so
    // the attempt reaches the endpoint and its own check of the peer is what gets tested.
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", target);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
    const FrontEndRequest request{kFrontEndSend, 10019, 0, 0, 0, 0};
    FrontEndReply reply{};
    const bool answered = WriteFully(fd, &request, sizeof request) && ReadFully(fd, &reply, sizeof reply);
    // _exit ends the child without running the fixture's clean-up, which would remove the parent's
    // temporary directory. A refusal shows as a failed write or read and gives 0.
    _exit(answered ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2/3: could not connect";
  EXPECT_EQ(FrontEndRefusedPeers(e), 1u);
  {
    std::lock_guard<std::mutex> hold(received.lock);
    EXPECT_TRUE(received.messages.empty());
  }
  // The own user is still served.
  EXPECT_EQ(SendMessageA(Handle(91), 10019, 0, 0), 8995);
  CloseFrontEndEndpoint(e);
}

// The reverse case. The parent binds the socket, since the other user cannot enter the directory,
// and the child inherits the descriptor, switches user and listens on it.
TEST_F(FrontEndLink, ClientRefusesAnEndpointOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string path = FrontEndEndpointPath(directory_, 92);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The parent waits on this pipe until the child is listening. Without it the connection could
  // fail simply because nobody listened yet, and the checks would pass for the wrong reason.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The listening end belongs to whoever calls listen(): here, the other user, who
    // answers every request as a front end would.
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0 ||
        listen(listener, 4) != 0)
      _exit(2);
    (void)!write(ready[1], "x", 1);
    for (;;) {
      const int fd = accept(listener, nullptr, nullptr);
      FrontEndRequest request{};
      if (fd >= 0 && ReadFully(fd, &request, sizeof request)) {
        // A client that accepted this peer would return 8995, so the 0 expected below can only
        // come from refusing it.
        const FrontEndReply reply{8995, 0, 0};
        WriteFully(fd, &reply, sizeof reply);
      }
      if (fd >= 0) close(fd);
    }
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_FALSE(IsWindow(Handle(92)));
  EXPECT_EQ(SendMessageA(Handle(92), 10019, 0, 0), 0);
  // The child's loop has no end of its own, so it must be killed before waitpid.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(listener);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
