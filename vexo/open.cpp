// Opening a video: header, frame tables, trees, statistics, buffering, frame 0, sound tracks.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "vexo/sound_feed.h"
#include "platform/aligned_alloc.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/buffering.h"
#include "vexo/close.h"
#include "vexo/debug_log.h"
#include "vexo/frame_stats.h"
#include "vexo/memory.h"
#include "vexo/open_error.h"
#include "vexo/parse_frame.h"
#include "vexo/read_ahead.h"
#include "decode/trees.h"

namespace {

// Turns a file name, an open handle or a memory image into a video record ready to play. OpenVexo
// finds how many bytes follow the header, then reads header, frame tables and trees block in file
// order, checking the promised sizes before it allocates from them. It then chooses between
// preloading and a read-ahead ring, parses frame 0, sets up the sound tracks and settles the
// height mode. Failures record a reason and, once the record exists, leave through Refuse. The two
// setters change process-wide defaults for later opens.
constexpr uint64_t kUnknownSize = ~uint64_t(0);
// Frames of a video, with the 8 spare bytes of the bit reader, must fit a 32-bit count.
constexpr uint64_t kLargestTotal = 0xFFFFFFFFu - 4096 - 8;

// Copied into a video only when VEXO_SIMULATE_SPEED is given, so a change leaves videos that are
// already open as they are.
uint32_t readSpeedDefault = 0;
int32_t frameRateOverride = 0;

struct Source {
  const uint8_t* image;   // memory image, or null
  HANDLE file;            // file, or INVALID_HANDLE_VALUE
  bool ownsFile;          // this open opened the file
  uint32_t headerOffset;  // file offset of the header
  uint64_t available;     // bytes from the header to the end of the source, or kUnknownSize
};

// The record's first fields are the header's (vexo.h checks the layout).
void CopyHeader(Vexo* v, const VexoHeader& h) { std::memcpy(static_cast<void*>(v), &h, VEXO_HEADER_SIZE); }

// Ends a failing open in one statement. A handle supplied by the caller is not closed here;
// ownsFile passes that distinction on to DiscardVexo once a record exists.
Vexo* Refuse(Vexo* v, Source& s) {
  if (v)
    DiscardVexo(v, s.ownsFile);
  else if (s.ownsFile)
    CloseHandle(s.file);
  return nullptr;
}

// Bytes of the source at offset (from the header) into destination; a file is read where
// it stands (sequentially from the header on).
void ReadSource(Vexo* v, const Source& s, uint64_t offset, void* destination, uint32_t count) {
  // Only the image branch uses offset. A file depends on the calls coming in file order without
  // gaps: header, sizes, types, trees block.
  if (s.image)
    std::memcpy(destination, s.image + offset, count);
  else
    ReadFrameBytes(v, static_cast<uint8_t*>(destination), count);
}

bool Fits(const Source& s, uint64_t end) { return s.available == kUnknownSize || end <= s.available; }

// The file's own frame k that first ends past the end of the source.
uint32_t FirstTruncatedFrame(const Vexo* v, uint32_t stored, uint64_t framesStart, uint64_t available) {
  // With frames of 100, 200 and 300 bytes starting at 1000 and 1250 bytes available, the ends are
  // 1100 and 1300, so the answer is frame 1.
  uint64_t end = framesStart;
  for (uint32_t k = 0; k < stored; ++k) {
    end += FrameLength(v, k);
    if (end > available) return k;
  }
  return stored;
}

// A track whose record cannot be allocated is skipped, its pointer stays null and the open still
// succeeds. The counted size is a constant separate from the allocated size, hence the counting by
// hand instead of VexoAlloc.
void OpenSoundTracks(Vexo* v, uint32_t openFlags) {
  for (int t = 0; t < 7; ++t) {
    if (!(openFlags & (VEXO_TRACK_0 << t))) continue;
    CountVexoMemory(v, SOUND_TRACK_RECORD_SIZE);
    auto* track = static_cast<SoundTrack*>(AllocAligned(SoundTrackAllocSize()));
    if (!track) {
      UncountVexoMemory(v, SOUND_TRACK_RECORD_SIZE);
      continue;
    }
    std::memset(static_cast<void*>(track), 0, SoundTrackAllocSize());
    v->tracks[t] = track;
    SetUpTrack(v, t, track);
  }
}

Vexo* OpenVexo(const void* source, uint64_t imageSize, uint32_t flags, int32_t bufferSize) {
  ClearOpenError();
  if (!source) {
    SetOpenError("no video given");
    return nullptr;
  }
  ReadDebugState();
  const uint32_t t0 = ReadMillisecondTimer();

  Source s{nullptr, INVALID_HANDLE_VALUE, false, 0, kUnknownSize};
  if (flags & VEXO_MEMORY_IMAGE) {
    // The frames already lie in memory, so an image takes the preload path and never gets a ring.
    flags |= VEXO_PRELOAD;
    s.image = static_cast<const uint8_t*>(source);
    s.available = imageSize;
  } else {
    if (flags & VEXO_FILE_HANDLE) {
      s.file = static_cast<HANDLE>(const_cast<void*>(source));
      VexoLogNumber("VexoOpen - file handle: ", int64_t(reinterpret_cast<intptr_t>(s.file)));
    } else {
      const char* name = static_cast<const char*>(source);
      VexoLogText("VexoOpen - file: ", name);
      // Cleared so that an older error cannot be reported as the cause; if it is still 0 after a
      // failure, the message names none.
      errno = 0;
      s.file =
          CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
      s.ownsFile = s.file != INVALID_HANDLE_VALUE;
    }
    if (s.file == INVALID_HANDLE_VALUE) {
      VexoLog("Couldn't open the Vexo file");
      const int why = errno;
      if (flags & VEXO_FILE_HANDLE)
        SetOpenError("invalid file handle");
      else if (why)
        SetOpenError("cannot open the file (%s)", std::strerror(why));
      else
        SetOpenError("cannot open the file");
      return nullptr;
    }
    if (flags & VEXO_FILE_HANDLE) {
      // Moving by 0 only asks for the position. The header is expected where the caller's handle
      // stands, so a video may lie inside a larger file.
      LONG high = 0;
      const DWORD position = SetFilePointer(s.file, 0, &high, FILE_CURRENT);
      s.headerOffset = position == INVALID_SET_FILE_POINTER ? 0 : position;
    }
    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(s.file, &sizeHigh);
    if (sizeLow != INVALID_FILE_SIZE) {
      // A header at 1000 in a file of 5000 bytes leaves 4000 available; a position at or past the
      // end leaves 0, which the header check refuses.
      const uint64_t size = uint64_t(sizeHigh) << 32 | sizeLow;
      s.available = size > s.headerOffset ? size - s.headerOffset : 0;
    }
  }

  // The record.
  auto* v = static_cast<Vexo*>(AllocAligned(sizeof(Vexo)));
  if (!v) {
    VexoLog("Couldn't allocate Vexo structure");
    SetOpenError("out of memory");
    return Refuse(nullptr, s);
  }
  // The null ringStart matters at once: it makes ReadFrameBytes read header, tables and trees
  // straight from the file.
  std::memset(static_cast<void*>(v), 0, sizeof(Vexo));
  v->memoryUsed = v->memoryPeak = sizeof(Vexo);
  v->fileHandle = s.file;
  v->clockTrack = -1;
  v->filePosition = s.headerOffset;
  if (flags & VEXO_SIMULATE_SPEED) v->readSpeed = readSpeedDefault;

  // Header.
  if (!Fits(s, VEXO_HEADER_SIZE)) {
    VexoLog("Wasn't a Vexo file");
    SetOpenError("not a Vexo file (shorter than a header)");
    return Refuse(v, s);
  }
  // Zeroed so that a short read leaves zeros, not stack contents, for the signature test.
  uint8_t raw[VEXO_HEADER_SIZE] = {};
  ReadSource(v, s, 0, raw, VEXO_HEADER_SIZE);
  VexoHeader header;
  if (!ParseVexoHeader(raw, &header)) {
    VexoLog("Wasn't a Vexo file");
    SetOpenError("not a Vexo file");
    return Refuse(v, s);
  }
  CopyHeader(v, header);

  // Frame time and its one-second window.
  v->fileFrameTime = FrameTimeOf(v->frameRate);
  if (flags & VEXO_FORCE_FRAME_RATE) v->frameRate = frameRateOverride;
  v->frameTime = FrameTimeOf(v->frameRate);
  const uint32_t window = OneSecondWindow(v->frameTime);

  // Frame tables.
  if (v->frameCount == 0) {
    SetOpenError("the video has no frames");
    return Refuse(v, s);
  }
  const uint64_t stored64 = StoredFrameCount(v->frameCount, v->videoFlags);
  // Each stored frame has a 4-byte size and a 1-byte type: 100 frames end the tables at 104 + 500
  // = 604.
  const uint64_t tablesEnd = VEXO_HEADER_SIZE + 5 * stored64;
  if (5 * stored64 + 4 > 0xFFFFFFFFu || !Fits(s, tablesEnd)) {
    SetOpenError("its frame tables (%" PRIu64 " frames) run past the end of the file", stored64);
    return Refuse(v, s);
  }
  const uint32_t stored = uint32_t(stored64);
  v->frameSizes = static_cast<uint32_t*>(VexoAlloc(v, 5 * stored + 4));
  if (!v->frameSizes) {
    VexoLog("Couldn't allocate track table");
    SetOpenError("out of memory for the frame tables");
    return Refuse(v, s);
  }
  // Sizes and types share one allocation, so frameTypes must not be released by itself.
  v->frameTypes = reinterpret_cast<uint8_t*>(v->frameSizes + stored);
  ReadSource(v, s, VEXO_HEADER_SIZE, v->frameSizes, 4 * stored);
  ReadSource(v, s, VEXO_HEADER_SIZE + 4 * uint64_t(stored), v->frameTypes, stored);
  std::memset(v->frameTypes + stored, 0, 4);

  // Everything the tables promise must be there before anything is sized from them.
  const uint64_t treesEnd = tablesEnd + v->treesSize;
  if (!Fits(s, treesEnd)) {
    SetOpenError("its trees block runs past the end of the file");
    return Refuse(v, s);
  }
  // Summed in 64 bits because the 32-bit lengths together could wrap and slip past the check
  // below.
  uint64_t total64 = 0;
  for (uint32_t k = 0; k < stored; ++k) total64 += FrameLength(v, k);
  if (!Fits(s, treesEnd + total64)) {
    // Reached only with a known size, since Fits accepts everything otherwise. The trees check
    // above keeps the last subtraction from wrapping.
    SetOpenError("truncated at frame %" PRIu32 " (the frames need %" PRIu64 " bytes, the file has %" PRIu64 ")",
                 FirstTruncatedFrame(v, stored, treesEnd, s.available),
                 total64,
                 s.available - treesEnd);
    return Refuse(v, s);
  }
  // Later sizes and offsets are 32-bit. These limits keep firstFrameOffset, the padded trees input
  // and the padded frame buffer from wrapping.
  if (total64 > kLargestTotal || s.headerOffset + treesEnd + TreeWorkSize + 8 > 0xFFFFFFFFu) {
    SetOpenError("the video is too large");
    return Refuse(v, s);
  }
  const uint32_t treeSizes[4] = {v->monoMaskTreeSize, v->monoColourTreeSize, v->fullTreeSize, v->typeTreeSize};
  // A tree has at most one node per bit of the trees block.
  const uint64_t treeLimit = 12 + 32 * uint64_t(v->treesSize) + 65536;
  for (int k = 0; k < 4; ++k) {
    if (treeSizes[k] % 4) {
      SetOpenError(
          "malformed tree %d (its storage of %" PRIu32 " bytes is not a whole number of nodes)", k, treeSizes[k]);
      return Refuse(v, s);
    }
    // One byte of the block gives at most 8 nodes of 4 bytes, hence the factor 32: a 100-byte
    // block allows 12 + 3200 + 65536 = 68748 bytes.
    if (treeSizes[k] > treeLimit) {
      SetOpenError(
          "malformed tree %d (it declares %" PRIu32 " bytes, more than its trees block can hold)", k, treeSizes[k]);
      return Refuse(v, s);
    }
  }

  // Trees.
  const uint32_t storageBytes = TreeStorageBytes(treeSizes[0], treeSizes[1], treeSizes[2], treeSizes[3]);
  v->trees = storageBytes ? static_cast<TreeStorage*>(VexoAlloc(v, storageBytes)) : nullptr;
  if (!v->trees) {
    SetOpenError("out of memory for the trees");
    return Refuse(v, s);
  }
  std::memset(static_cast<void*>(v->trees), 0, storageBytes);
  // The first TreeWorkSize bytes are work space for BuildTrees and the block itself follows them;
  // the size is rounded up to a multiple of 4.
  const uint32_t inputSize = std::max<uint32_t>(8192, (v->treesSize + TreeWorkSize + 3) & ~3u);
  auto* input = static_cast<uint8_t*>(VexoAlloc(v, inputSize));
  if (!input) {
    VexoLog("Couldn't allocate input buffer");
    SetOpenError("out of memory for the trees block");
    return Refuse(v, s);
  }
  std::memset(input, 0, inputSize);
  ReadSource(v, s, tablesEnd, input + TreeWorkSize, v->treesSize);
  const char* treeError = nullptr;
  const int treesBuilt =
      BuildTrees(input, v->trees, treeSizes[0], treeSizes[1], treeSizes[2], treeSizes[3], v->treesSize, &treeError);
  // Released before the result is looked at, so success and failure both give it back.
  VexoFree(v, input, inputSize);
  if (!treesBuilt) {
    SetOpenError("malformed trees block (%s)", treeError ? treeError : "unreadable");
    return Refuse(v, s);
  }
  v->firstFrameOffset = uint32_t(s.headerOffset + treesEnd);

  // Statistics.
  const FrameStatistics stats = MeasureFrames(v->frameSizes, stored, window);
  v->largestFrame = stats.largestFrame;
  v->averageFrameSize = stats.averageFrameSize;
  v->peakSecondBytes = stats.peakSecondBytes;
  v->peakSecondFrame = stats.peakSecondFrame;

  // Buffering.
  if (!(flags & VEXO_PRELOAD)) {
    const uint32_t ringSize = ChooseRingSize(bufferSize, stats.peakSecondBytes, stats.total, v->frameTime);
    if (PreloadInstead(ringSize, stats.total)) {
      flags |= VEXO_PRELOAD;
    } else {
      // The extra 4096 bytes let VexoReadAhead write a whole page that starts just before, or at,
      // the nominal end of the ring.
      v->ringStart = static_cast<uint8_t*>(VexoAlloc(v, ringSize + 4096));
      if (!v->ringStart) {
        SetOpenError("out of memory for the read-ahead ring");
        return Refuse(v, s);
      }
      v->ringRead = v->ringWrite = v->ringStart;
      v->ringEnd = v->ringStart + ringSize;
      v->ringSize = ringSize;
    }
  }
  v->frameBufferSize = flags & VEXO_PRELOAD ? stats.total : stats.largestFrame;

  // Frame buffer.
  if (s.image) {
    // The frames are used in place, so the caller's image must outlive the video's use of it.
    v->frameBuffer = const_cast<uint8_t*>(s.image) + treesEnd;
  } else {
    v->frameBuffer = static_cast<uint8_t*>(VexoAlloc(v, v->frameBufferSize + 8));
    if (!v->frameBuffer) {
      VexoLog("Couldn't allocate I/O buffer");
      SetOpenError("out of memory for the frames");
      return Refuse(v, s);
    }
    std::memset(v->frameBuffer + v->frameBufferSize, 0, 8);
  }
  v->filePosition = v->firstFrameOffset;

  // Frame 0.
  if (flags & VEXO_PRELOAD) {
    if (!s.image) ReadFrameBytes(v, v->frameBuffer, stats.total);
    // All frames are in memory by now. A caller's handle stays open, but the video forgets it
    // either way.
    if (s.ownsFile) CloseHandle(s.file);
    v->fileHandle = INVALID_HANDLE_VALUE;
    v->frameData = v->frameBuffer;
  } else {
    // Reads up to the next 4096-byte boundary so that later page reads start on one: from offset
    // 10000 it takes 2288 bytes, up to 12288. filePosition stays put because it follows bytes
    // taken from the ring, not bytes put in.
    if (v->firstFrameOffset % 4096) {
      const uint32_t arrived = ReadVexoFile(v, v->ringStart, 4096 - v->firstFrameOffset % 4096);
      v->ringWrite += arrived;
      v->ringCount += arrived;
      v->bytesRead += arrived;
    }
    v->frameData = v->frameBuffer;
    v->currentFrameSize = FrameLength(v, 0);
    ReadFrameBytes(v, v->frameBuffer, v->currentFrameSize);
  }
  // Must precede ParseFrame: the zeroed record would name frame 0 here, and its palette would not
  // be flagged as changed.
  v->paletteFrame = -1;
  ParseFrame(v);
  v->clockTrack = -1;
  // The height bits are dropped because the mode finally chosen sets them again below.
  v->flags = flags & ~(VEXO_TRACK_BITS | VEXO_HEIGHT_MODE_BITS);

  // Takes the local flags, as v->flags has just lost its track bits. ParseFrame has already
  // located frame 0's sound chunks.
  OpenSoundTracks(v, flags);

  v->nextFrameTime = VEXO_NO_TIME;
  // Stops once less than a page is free, the file gives nothing more or there is no ring.
  if (flags & VEXO_FILL_RING)
    while (VexoReadAhead(v)) {
    }

  // Height mode.
  switch (flags & VEXO_HEIGHT_MODE_BITS) {
    case VEXO_INTERLACED: v->videoFlags = (v->videoFlags | VIDEO_INTERLACED) & ~VIDEO_DOUBLED; break;
    case VEXO_DOUBLED: v->videoFlags = (v->videoFlags | VIDEO_DOUBLED) & ~VIDEO_INTERLACED; break;
    case VEXO_NEITHER: v->videoFlags &= ~(VIDEO_INTERLACED | VIDEO_DOUBLED); break;
    default: break;
  }
  // If the file sets both bits, neither comparison matches and the height is not doubled.
  const uint32_t heightBits = v->videoFlags & (VIDEO_INTERLACED | VIDEO_DOUBLED);
  if (heightBits == VIDEO_INTERLACED) v->flags |= VEXO_INTERLACED;
  if (heightBits == VIDEO_DOUBLED) v->flags |= VEXO_DOUBLED;
  // From here height is the shown height, 480 for 240 stored lines; VexoSetOutputBuffer halves it
  // again.
  if (v->flags & (VEXO_INTERLACED | VEXO_DOUBLED)) v->height *= 2;

  v->openTime = ReadMillisecondTimer() - t0;
  v->bytesRead += v->backgroundBytes;
  v->readTime += v->backgroundTime;
  v->backgroundTime = 0;
  // Marks the reading time spent so far, which VexoGetPlaybackStats subtracts to report only later
  // reading.
  v->openReadTime = v->readTime;
  VexoLogNumber("VexoOpen returned: ", int64_t(reinterpret_cast<intptr_t>(v)));
  return v;
}

}  // namespace

Vexo* VexoOpen(const void* source, uint32_t flags, int32_t bufferSize) {
  return OpenVexo(source, kUnknownSize, flags, bufferSize);
}

// The size given here bounds every table and frame check. VEXO_FILE_HANDLE is dropped because the
// source is an image.
Vexo* VexoOpenMemory(const void* image, uint32_t size, uint32_t flags, int32_t bufferSize) {
  return OpenVexo(image, size, (flags & ~VEXO_FILE_HANDLE) | VEXO_MEMORY_IMAGE, bufferSize);
}

uint32_t VexoSetReadSpeed(uint32_t bytesPerSecond) {
  readSpeedDefault = bytesPerSecond;
  return readSpeedDefault;
}

// A positive rate is frames per second, stored as a negative frame time: 25 becomes -4000, that is
// 4000 units of 10 microseconds or 40 ms. The division truncates, so 30 gives -3333. Zero and
// negative values are stored unchanged.
void VexoSetFrameRate(int32_t rate) { frameRateOverride = rate > 0 ? -(100000 / rate) : rate; }
