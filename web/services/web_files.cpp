// The file services over in-memory files: one shared buffer a file, a position a handle.
#include "web/services/web_files.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win32/win32_kernel.h"

namespace {

// Keeps a map from names to byte buffers and answers the Win32 read calls from it. CreateFileA
// looks a name up and returns a heap-made OpenFile, cast to a HANDLE, with its own reference to
// the buffer and its own position. ReadFile and SetFilePointer move that position, and CloseHandle
// deletes the object. Removing or replacing a name only drops the map's reference, so the buffer
// is freed when the last handle holding it closes.
struct FileBytes {
  uint8_t* data;
  uint64_t size;
  ~FileBytes() { std::free(data); }
};
using Bytes = std::shared_ptr<const FileBytes>;

struct OpenFile {
  Bytes bytes;
  uint64_t position = 0;
};

std::map<std::string, Bytes>& Files() {
  static std::map<std::string, Bytes> files;
  return files;
}

OpenFile* FileOf(HANDLE h) { return h && h != INVALID_HANDLE_VALUE ? reinterpret_cast<OpenFile*>(h) : nullptr; }

}  // namespace

void AddWebFile(const std::string& name, uint8_t* data, uint32_t size) {
  Files()[name] = Bytes(new FileBytes{data, size});
}

void RemoveWebFile(const std::string& name) { Files().erase(name); }

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPVOID, DWORD creationDisposition, DWORD,
                          HANDLE) {
  // Anything but a plain read of an existing file is refused, since no call here can create or
  // write one.
  if (!fileName || desiredAccess != GENERIC_READ || creationDisposition != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  const auto found = Files().find(fileName);
  if (found == Files().end()) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(new OpenFile{found->second, 0});
}

BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, DWORD* bytesRead, LPVOID) {
  OpenFile* f = FileOf(h);
  if (bytesRead) *bytesRead = 0;
  if (!f || (!buffer && toRead)) return FALSE;
  const uint64_t size = f->bytes->size;
  // A seek may have left the position past the end, where the unsigned subtraction would wrap.
  // With size 10 and position 8, a request for 4 bytes gets 2; at the end it gets 0 and still
  // succeeds.
  const uint64_t left = f->position < size ? size - f->position : 0;
  const DWORD n = toRead < left ? toRead : static_cast<DWORD>(left);
  if (n) std::memcpy(buffer, f->bytes->data + f->position, n);
  f->position += n;
  if (bytesRead) *bytesRead = n;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  OpenFile* f = FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value, as on the platform.
  const int64_t move = distanceHigh
                           ? static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32 |
                                                  static_cast<uint32_t>(distance))
                           : distance;
  int64_t base = 0;
  if (moveMethod == FILE_CURRENT)
    base = static_cast<int64_t>(f->position);
  else if (moveMethod == FILE_END)
    base = static_cast<int64_t>(f->bytes->size);
  else if (moveMethod != FILE_BEGIN)
    return INVALID_SET_FILE_POINTER;
  const int64_t target = base + move;
  // A target before the start fails with the position unchanged; one past the end is accepted.
  if (target < 0) return INVALID_SET_FILE_POINTER;
  f->position = static_cast<uint64_t>(target);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(f->position >> 32);
  return static_cast<DWORD>(f->position);
}

DWORD WINAPI GetFileSize(HANDLE h, DWORD* sizeHigh) {
  OpenFile* f = FileOf(h);
  if (!f) return INVALID_FILE_SIZE;
  const uint64_t size = f->bytes->size;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI CloseHandle(HANDLE h) {
  OpenFile* f = FileOf(h);
  if (!f) return FALSE;
  delete f;
  return TRUE;
}
