// File handles: reading, seeking and sizes, refused opens, devices, case and backslashes; string resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/win32_kernel.h"
#include "tests/support/temp_dir.h"

namespace {

// Exercises the Win32 file calls on a real file in a temporary folder, then the module name,
// version and debug output calls. The fixture writes 1000 bytes before each of its tests, and Open
// gives them a read-only handle in one way throughout. What may be opened is the main theme:
// regular files do, under any case and either slash, while folders, devices and pipes do not. The
// KernelModule tests need no file and stand outside the fixture.
class KernelFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/data.bin";
    FILE* f = std::fopen(path_.c_str(), "wb");
    // The byte at offset i is i & 0xFF, so a read tells where it started: offset 600 holds 88 and
    // offset 300 holds 44.
    for (int i = 0; i < 1000; ++i) std::fputc(i & 0xFF, f);
    std::fclose(f);
  }
  HANDLE Open(const std::string& path) {
    return CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  TempDir temp_;
  std::string dir_, path_;
};

TEST_F(KernelFilesTest, ReadSeekAndSize) {
  HANDLE file = Open(path_);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The preset 99 proves that the call writes the high half, even when it is zero.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 1000u);
  EXPECT_EQ(high, 0u);
  uint8_t buffer[600];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 600, &got, nullptr));
  EXPECT_EQ(got, 600u);
  EXPECT_EQ(buffer[599], 599 & 0xFF);
  ASSERT_TRUE(ReadFile(file, buffer, 600, &got, nullptr));
  EXPECT_EQ(got, 400u);  // fewer at the end of the file
  EXPECT_EQ(buffer[0], 600 & 0xFF);
  // Reading at the end of the file succeeds with zero bytes; only the count tells the end from an
  // error.
  ASSERT_TRUE(ReadFile(file, buffer, 600, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(SetFilePointer(file, 300, nullptr, FILE_BEGIN), 300u);
  ASSERT_TRUE(ReadFile(file, buffer, 1, &got, nullptr));
  EXPECT_EQ(buffer[0], 300 & 0xFF);
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 999u);
  // From position 999 this would land at -1001. A position before the start is refused.
  EXPECT_EQ(SetFilePointer(file, -2000, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(KernelFilesTest, RefusedOpens) {
  EXPECT_EQ(Open(dir_ + "/missing.vxo"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(dir_), INVALID_HANDLE_VALUE);  // a folder is not a file
  EXPECT_EQ(CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // Preset to a non-zero value to show that a failed read clears the count.
  DWORD got = 5;
  uint8_t byte;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(KernelFilesTest, DevicesAndPipesAreNotFiles) {
  EXPECT_EQ(Open("/dev/zero"), INVALID_HANDLE_VALUE);
  // A plain blocking open of a pipe for reading waits until a writer appears, which would hang
  // this test.
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Open(fifo), INVALID_HANDLE_VALUE);  // at once: no writer is waited for
  std::remove(fifo.c_str());
}

TEST_F(KernelFilesTest, NamesMatchWithoutRegardToCase) {
  const std::string folder = dir_ + "/Films.d";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string file = folder + "/Demo.vxo";
  std::fclose(std::fopen(file.c_str(), "wb"));
  struct Case {
    std::string name;
    bool opens;
  };
  // The second to fourth names differ from the disk in case, slash or a "." step and must still be
  // found. "demo.vx" is only a prefix of a real name and must not match, and a folder found
  // without regard to case is still refused.
  const Case cases[] = {
      {folder + "/Demo.vxo", true},
      {dir_ + "/films.D/demo.Vxo", true},
      {dir_ + "\\FILMS.D\\DEMO.VXO", true},
      {dir_ + "/films.d/./demo.vxo", true},
      {dir_ + "/films.d/demo.vx", false},
      {dir_ + "/films.d", false},
  };
  for (const Case& c : cases) {
    HANDLE h = Open(c.name);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // The file goes first, because rmdir removes only empty folders.
  std::remove(file.c_str());
  rmdir(folder.c_str());
}

TEST_F(KernelFilesTest, BackslashSeparatesFolders) {
  std::string windowsPath = path_;
  for (char& c : windowsPath)
    if (c == '/') c = '\\';
  HANDLE file = Open(windowsPath);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST(KernelModule, OwnExecutableAndStrings) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  // The test program has to be built under this name for the check to hold.
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "test_win32");
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path), length);
  char shortBuffer[5];
  // When the path does not fit, the answer is the buffer size, and the text is cut to leave room
  // for the terminator: 4 characters in 5 bytes.
  EXPECT_EQ(GetModuleFileNameA(nullptr, shortBuffer, 5), 5u);
  EXPECT_EQ(std::string(shortBuffer), std::string(path).substr(0, 4));
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA("KERNEL32"), path, sizeof path), 0u);
}

TEST(KernelModule, GetVersionIsWindowsFourOrLater) {
  const DWORD version = GetVersion();
  // The low byte is the major version. A clear top bit marks the NT family.
  EXPECT_GE(version & 0xFF, 4u);
  EXPECT_EQ(version & 0x80000000u, 0u);
}

// A newline is added only where the text lacks one, and a null text prints nothing.
TEST(KernelModule, OutputDebugStringEndsTheLine) {
  testing::internal::CaptureStderr();
  OutputDebugStringA("Vexo: opened 3");
  OutputDebugStringA("two\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vexo: opened 3\ntwo\n");
}

}  // namespace
