#pragma once
// The front-end link's requests and replies on an endpoint socket (one request per
// connection): a fixed request record, then dataLength bytes; a fixed reply, then
// textLength bytes.
#include <cstdint>
#include <string>

enum FrontEndRequestKind : uint32_t {
  kFrontEndPing = 1,
  kFrontEndGetText = 2,
  kFrontEndSend = 3,
  kFrontEndCopyData = 4
};

constexpr uint32_t kFrontEndMaxData = 65536;

struct FrontEndRequest {
  uint32_t kind;
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;  // WM_COPYDATA: dwData
  uint32_t dataLength;
  uint32_t reserved;
};

struct FrontEndReply {
  int64_t result;
  uint32_t textLength;
  uint32_t reserved;
};

// The endpoint path of a window number inside the front-end directory.
std::string FrontEndEndpointPath(const std::string& directory, uint32_t window);
// Reads or writes exactly n bytes; false on error or end of stream.
bool ReadFully(int fd, void* data, size_t n);
bool WriteFully(int fd, const void* data, size_t n);
// True when the process at the other end of a connected socket runs under the given uid.
bool PeerHasUid(int fd, uint32_t uid);
