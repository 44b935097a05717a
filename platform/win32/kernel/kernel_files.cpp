// File handles over POSIX descriptors: CreateFileA, ReadFile, SetFilePointer, GetFileSize; GetFileAttributesA.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/path_case.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_kernel.h"

namespace {

// Offers Win32 file calls on top of POSIX descriptors. The handle given out is the address of the
// base member, which comes first so that it can be cast back to the whole object. The destroy
// function in the base serves both to close the object and to tell file handles from other kinds.
// Names have their backslashes turned and their case resolved before they reach the host.
struct FileObject {
  HANDLE__ base;
  int fd;
};

void DestroyFile(HANDLE__* self) {
  FileObject* file = reinterpret_cast<FileObject*>(self);
  close(file->fd);
  delete file;
}

int FileDescriptor(HANDLE handle) {
  // The destroy pointer is compared before the cast, so a handle of another kind gives -1 instead
  // of being read as a file.
  if (!handle || handle == INVALID_HANDLE_VALUE || handle->destroy != DestroyFile) return -1;
  return reinterpret_cast<FileObject*>(handle)->fd;
}

std::string HostPath(LPCSTR fileName) {
  std::string path = fileName;
  for (char& c : path)
    if (c == '\\') c = '/';
  return ResolvePathCase(path);
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPVOID, DWORD creationDisposition, DWORD,
                          HANDLE) {
  // The access must be exactly GENERIC_READ and the file must exist; a request that adds writing
  // fails here before anything is opened.
  if (!fileName || desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  // Not blocking on a pipe with no writer; only regular files are videos.
  const int fd = open(HostPath(fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // Zeroed so that the folder test below reads a defined mode even when fstat fails.
  struct stat info {};
  // The last test also does work: it clears O_NONBLOCK once the descriptor is known to be a
  // regular file. F_SETFL leaves the access mode alone.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    const int why = S_ISDIR(info.st_mode) ? EISDIR : 0;
    close(fd);
    // Set after close, which may change errno itself.
    errno = why;  // a folder says so; other things that are no regular file say nothing
    return INVALID_HANDLE_VALUE;
  }
  FileObject* file = new FileObject{{DestroyFile}, fd};
  return &file->base;
}

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
  struct stat info;
  if (!fileName || stat(HostPath(fileName).c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* bytesRead, LPVOID) {
  // Cleared first, so a call refused for its handle or buffer still reports 0 bytes.
  if (bytesRead) *bytesRead = 0;
  const int fd = FileDescriptor(handle);
  if (fd < 0 || (!buffer && toRead)) return FALSE;
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + done, toRead - done);
    // A signal arrived before any byte was read; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (bytesRead) *bytesRead = done;
      return FALSE;
    }
    // The end of the file is a success with a short count: asking for 4096 bytes of a 100-byte
    // file returns TRUE and 100.
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  const int fd = FileDescriptor(handle);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  int64_t move = distance;
  // With a high half, the low half is taken as unsigned: high 1 and distance -1 make 0x1FFFFFFFF.
  // Without one, distance keeps its sign, so -10 moves back ten bytes.
  if (distanceHigh)
    move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                static_cast<uint32_t>(distance));
  const int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
                     : moveMethod == FILE_CURRENT ? SEEK_CUR
                     : moveMethod == FILE_END     ? SEEK_END
                                                  : -1;
  if (whence < 0) return INVALID_SET_FILE_POINTER;
  const off_t position = lseek(fd, static_cast<off_t>(move), whence);
  if (position < 0) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  return static_cast<DWORD>(position);
}

DWORD WINAPI GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  const int fd = FileDescriptor(handle);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return INVALID_FILE_SIZE;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  // A file of 5 GiB, 0x140000000 bytes, gives 1 here and returns 0x40000000.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI CloseHandle(HANDLE object) {
  // An object without a destroy function cannot be closed and gives FALSE.
  if (!object || object == INVALID_HANDLE_VALUE || !object->destroy) return FALSE;
  object->destroy(object);
  return TRUE;
}
