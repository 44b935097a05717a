// Sound tracks and the feed, driven through a scripted driver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vexo/sound_driver.h"
#include "vexo/sound_track.h"
#include "vexo/sound_feed.h"
#include "platform/aligned_alloc.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

constexpr uint32_t kStereo16 = TRACK_PRESENT | TRACK_STEREO | TRACK_16BIT;

// A driver whose device plays exactly what the test says.
struct ScriptedDevice {
  uint32_t played = 0;
  int services = 0;
  int releases = 0;
  bool refuseOpen = false;
};
ScriptedDevice device;

SoundDriver ScriptedDriver() {
  return SoundDriver{
      [] { device.services++; },
      [](SoundTrack*, uint32_t) { return !device.refuseOpen; },
      [](SoundTrack*) {},
      [](SoundTrack*) { return device.played; },
      [](SoundTrack*) { device.played = 0; },
      [](SoundTrack*) { device.releases++; },
      [](SoundTrack*) { return true; },
      [](SoundTrack*, uint32_t, uint32_t) {},
  };
}

class SoundTracks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = InstalledSoundDriver;
    InstalledSoundDriver = ScriptedDriver();
    device = ScriptedDevice{};
    v_ = static_cast<Vexo*>(AllocAligned(sizeof(Vexo)));
    std::memset(v_, 0, sizeof(Vexo));
    v_->clockTrack = -1;
    v_->frameCount = 1000;
  }
  void TearDown() override {
    CloseSoundTracks(v_);
    FreeAligned(v_);
    InstalledSoundDriver = saved_;
  }

  // Opens track t with the given description word and frame times.
  SoundTrack* Open(int t, uint32_t info, uint32_t frameTime, uint32_t fileFrameTime) {
    v_->trackInfo[t] = info;
    v_->frameTime = frameTime;
    v_->fileFrameTime = fileFrameTime;
    auto* s = static_cast<SoundTrack*>(AllocAligned(SoundTrackAllocSize()));
    std::memset(static_cast<void*>(s), 0, SoundTrackAllocSize());
    v_->tracks[t] = s;
    SetUpTrack(v_, t, s);
    return v_->tracks[t];
  }

  // Makes the current frame carry a PCM chunk of n bytes of value `fill` for track t.
  void Chunk(int t, uint32_t n, uint8_t fill) {
    auto& c = chunks_[t];
    c.assign(4 + n, fill);
    uint32_t length = 4 + n;
    std::memcpy(c.data(), &length, 4);
    v_->soundChunks[t] = c.data();
  }
  void NoChunk(int t) { v_->soundChunks[t] = nullptr; }

  static uint32_t E(const SoundTrack* s) { return s->expectedBytes + s->expectedFraction / 1024; }

  Vexo* v_ = nullptr;
  SoundDriver saved_{};
  std::vector<uint8_t> chunks_[7];
};

struct SizingCase {
  uint32_t info;
  uint32_t frameTime, fileFrameTime;
  uint32_t frameBytesFx, ringSize, lateThresholdFx, prefillBytes, playbackRate;
};

TEST_F(SoundTracks, SetUpSizesRingAndCounters) {
  const SizingCase cases[] = {
      // 22050 Hz 16-bit stereo at frameRate -6667.
      {kStereo16 | 22050, 6667, 6667, 6021421, 102400, 45158400, 94080, 22050},
      // The same at frameRate 67 (milliseconds).
      {kStereo16 | 22050, 6700, 6700, 6051225, 102400, 45158400, 94112, 22050},
      // Forced to a frame time of 3333: the device runs faster with the pictures.
      {kStereo16 | 22050, 3333, 6667, 3010258, 94208, 45158400, 91140, 44106},
      // Unpaced: one second rounded up to 4 KiB, nothing to prefill.
      {kStereo16 | 22050, 0, 0, 0, 90112, 45158400, 0, 22050},
      // A small mono 8-bit track still gets 8 KiB.
      {TRACK_PRESENT | 4000, 0, 0, 0, 8192, 4000 * 512, 0, 4000},
  };
  for (const SizingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "frameTime " << c.frameTime << " info " << std::hex << c.info);
    SoundTrack* s = Open(0, c.info, c.frameTime, c.fileFrameTime);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameBytesFx, c.frameBytesFx);
    EXPECT_EQ(s->ringSize, c.ringSize);
    EXPECT_EQ(s->lateThresholdFx, c.lateThresholdFx);
    EXPECT_EQ(s->prefillBytes, c.prefillBytes);
    EXPECT_EQ(s->playbackRate, c.playbackRate);
    EXPECT_EQ(v_->clockTrack, 0);
    EXPECT_TRUE(v_->flags & VEXO_TRACK_0);
    EXPECT_EQ(openTrackCount, 1u);
    CloseSoundTracks(v_);
    EXPECT_EQ(openTrackCount, 0u);
    v_->flags = 0;
  }
}

TEST_F(SoundTracks, PrefillIsCappedByTheWholeVideo) {
  v_->frameCount = 3;
  SoundTrack* s = Open(0, kStereo16 | 22050, 6667, 6667);
  ASSERT_NE(s, nullptr);
  // 88200 x 6667 x 3 / 100000 = 17640, already a multiple of 4.
  EXPECT_EQ(s->prefillBytes, 17640u);
}

TEST_F(SoundTracks, UnusableTracksAreDropped) {
  const uint32_t unusable[] = {TRACK_PRESENT, kStereo16, TRACK_STEREO | TRACK_16BIT | 22050};
  for (uint32_t info : unusable) EXPECT_EQ(Open(2, info, 6667, 6667), nullptr) << std::hex << info;
  EXPECT_EQ(v_->clockTrack, -1);
  EXPECT_EQ(openTrackCount, 0u);

  device.refuseOpen = true;
  EXPECT_EQ(Open(1, kStereo16 | 22050, 6667, 6667), nullptr);
  device.refuseOpen = false;

  // Bit 26 alone opens a transform (DCT) track.
  SoundTrack* dct = Open(3, TRACK_DCT | 22050, 6667, 6667);
  ASSERT_NE(dct, nullptr);
  EXPECT_NE(dct->transformDecoder, nullptr);
  EXPECT_EQ(v_->clockTrack, 3);
}

TEST_F(SoundTracks, LowestOpenTrackIsTheClock) {
  ASSERT_NE(Open(4, TRACK_PRESENT | 11025, 6667, 6667), nullptr);
  ASSERT_NE(Open(5, TRACK_PRESENT | 11025, 6667, 6667), nullptr);
  EXPECT_EQ(v_->clockTrack, 4);
  EXPECT_EQ(openTrackCount, 2u);
}

TEST_F(SoundTracks, ChunkLargerThanTheFreeRingIsCut) {
  SoundTrack* s = Open(0, TRACK_PRESENT | 4000, 0, 0);  // 8192-byte ring
  ASSERT_NE(s, nullptr);
  s->queuedBytes = 8192 - 600;
  s->readPos = s->writePos;  // pretend the driver holds those bytes
  Chunk(0, 900, 7);
  FeedAudio(v_);
  EXPECT_EQ(s->deliveredBytes, 600u);
  EXPECT_EQ(s->queuedBytes.load(), 8192u);
  EXPECT_EQ(s->overflowCount, 1u);
}

TEST_F(SoundTracks, FeedWrapsTheRing) {
  SoundTrack* s = Open(0, TRACK_PRESENT | 4000, 0, 0);
  ASSERT_NE(s, nullptr);
  s->writePos = s->readPos = s->ringEnd - 100;
  Chunk(0, 300, 9);
  FeedAudio(v_);
  EXPECT_EQ(s->writePos, s->ringStart + 200);
  EXPECT_EQ(s->ringEnd[-1], 9);
  EXPECT_EQ(s->ringStart[199], 9);
}

TEST_F(SoundTracks, SilenceTopUpAfterTheDeviceRanDry) {
  SoundTrack* s = Open(0, kStereo16 | 22050, 6667, 6667);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->prefillBytes, 94080u);
  Chunk(0, 94080, 1);  // a second of sound ahead
  FeedAudio(v_);       // the first chunk is never topped up
  EXPECT_EQ(s->topUpCount, 0u);

  s->queuedBytes = 0;
  s->readPos = s->writePos = s->ringStart;  // played out; the next bytes go at the ring's start
  s->topUpRequest = 1;
  const uint32_t delivered = s->deliveredBytes;
  Chunk(0, 5880, 1);
  FeedAudio(v_);
  EXPECT_EQ(s->topUpCount, 1u);
  EXPECT_EQ(s->deliveredBytes - delivered, 94080u);
  EXPECT_EQ(s->queuedBytes.load(), 94080u);
  EXPECT_EQ(s->topUpSeen, 1u);
  // The silence came first, then the chunk.
  EXPECT_EQ(s->readPos[0], 0);
  EXPECT_EQ(s->readPos[88199], 0);
  EXPECT_EQ(s->readPos[88200], 1);
  // E moved forward by the silence, so the pictures wait for it.
  EXPECT_GE(E(s), 88200u);

  // A request raised again before the next feed is absorbed by it.
  s->topUpRequest = 1;
  s->queuedBytes = 0;
  s->readPos = s->writePos;
  FeedAudio(v_);
  EXPECT_EQ(s->topUpCount, 1u);
  EXPECT_EQ(s->topUpRequest.load(), 0u);
  EXPECT_EQ(s->topUpSeen, 0u);
}

TEST_F(SoundTracks, ExpectedCountFoldsWithoutChangingEOrT) {
  SoundTrack* s = Open(0, kStereo16 | 22050, 6667, 6667);
  ASSERT_NE(s, nullptr);
  Chunk(0, 5880, 1);
  s->deliveredBytes = 1u << 30;  // keep the resynchronisation out of the way
  s->expectedFraction = 262144000 - 100;
  s->lateThresholdFx = s->expectedFraction + 88200 * 512;
  s->expectedBytes = 1000;
  const uint32_t e = E(s) + s->frameBytesFx / 1024,
                 t = s->expectedBytes + (s->lateThresholdFx + s->frameBytesFx) / 1024;
  FeedAudio(v_);
  EXPECT_LT(s->expectedFraction, 262144000u);
  EXPECT_EQ(s->expectedBytes, 1000u + 256000u);
  EXPECT_NEAR(E(s), e, 1);
  EXPECT_NEAR(s->expectedBytes + s->lateThresholdFx / 1024, t, 1);
}

TEST_F(SoundTracks, ShortChunksPullTheClockBack) {
  SoundTrack* s = Open(0, TRACK_PRESENT | 5880, 10000, 10000);  // promises 588 bytes a frame
  ASSERT_NE(s, nullptr);
  // The first chunk carries a quarter second ahead (1470 bytes); the file falls short of
  // it after 18 frames.
  for (int frame = 0; frame < 30; ++frame) {
    s->queuedBytes = 0;
    s->readPos = s->writePos;
    Chunk(0, frame == 0 ? 2100 : 500, 3);
    FeedAudio(v_);
    EXPECT_LE(E(s), s->deliveredBytes);
    if (frame > 18) {
      EXPECT_EQ(E(s), s->deliveredBytes) << frame;
    }
    EXPECT_EQ(s->lateThresholdFx - s->expectedFraction, 5880u * 512);
  }
  EXPECT_EQ(s->ownLead, 0u);
  device.played = s->deliveredBytes - 8;
  EXPECT_TRUE(SoundFrameDue(v_));
}

// A track whose file carries less than a quarter second ahead starts with a lead of its
// own: silence the pictures do not wait for, one frame and 400 ms in all.
TEST_F(SoundTracks, TrackWithoutSoundAheadGetsALeadOfItsOwn) {
  const struct {
    const char* name;
    uint32_t frames, firstChunk;
    uint32_t lead;  // silence before the first chunk, 0: untouched
  } cases[] = {
      {"one frame of sound", 1000, 5880, 35280},
      {"a little ahead", 1000, 5880 + 20000, 15280},
      {"a quarter second ahead", 1000, 5880 + 22050, 0},
      {"all of a short video", 3, 17640, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    v_->frameCount = c.frames;
    SoundTrack* s = Open(0, kStereo16 | 22050, 6667, 6667);
    SoundTrack* other = Open(1, TRACK_PRESENT | 11025, 6667, 6667);  // 11025 bytes a second
    ASSERT_TRUE(s && other);
    const uint32_t prefill = s->prefillBytes;
    Chunk(0, c.firstChunk, 1);
    Chunk(1, 735, 2);
    FeedAudio(v_);
    EXPECT_EQ(s->ownLead, c.lead ? 1u : 0u);
    EXPECT_EQ(s->deliveredBytes, c.lead + c.firstChunk);
    EXPECT_EQ(E(s), 5880u);  // the pictures do not wait for the lead
    EXPECT_EQ(s->readPos[0], c.lead ? 0 : 1);
    EXPECT_EQ(s->readPos[c.lead], 1);
    EXPECT_EQ(s->prefillBytes, c.lead ? 41160u : prefill);
    // The other track starts with the same lead in time.
    EXPECT_EQ(other->ownLead, s->ownLead);
    EXPECT_EQ(other->deliveredBytes, c.lead ? other->prefillBytes : 735u);
    if (c.lead) {
      // After the device ran dry the chunk is topped up to one frame and the lead, which the
      // pictures wait for.
      s->queuedBytes = 0;
      s->readPos = s->writePos;
      s->topUpRequest = 1;
      const uint32_t e = E(s);
      Chunk(0, 5880, 1);
      FeedAudio(v_);
      EXPECT_EQ(s->topUpCount, 1u);
      EXPECT_EQ(E(s), e + 5880 + 35280);
    }
    CloseSoundTracks(v_);
    v_->flags = 0;
  }
}

// The last frame waits, once fed, until the own lead has played; before it is fed it comes
// due with its sound, as every frame.
TEST_F(SoundTracks, LastFrameWaitsForTheOwnLead) {
  v_->frameCount = 3;
  SoundTrack* s = Open(0, kStereo16 | 22050, 6667, 6667);
  ASSERT_NE(s, nullptr);
  for (uint32_t frame = 0; frame < 3; ++frame) {
    v_->currentFrame = frame;
    if (frame == 2) {
      device.played = E(s) - 8;
      EXPECT_TRUE(SoundFrameDue(v_));
    }
    Chunk(0, 5880, 1);
    FeedAudio(v_);
  }
  ASSERT_EQ(s->ownLead, 1u);
  device.played = s->deliveredBytes - 9;
  EXPECT_FALSE(SoundFrameDue(v_));
  device.played = s->deliveredBytes - 8;
  EXPECT_TRUE(SoundFrameDue(v_));
}

TEST_F(SoundTracks, MissingClockChunkFeedsNoTrack) {
  SoundTrack* clock = Open(0, TRACK_PRESENT | 11025, 6667, 6667);
  SoundTrack* other = Open(1, TRACK_PRESENT | 11025, 6667, 6667);
  ASSERT_TRUE(clock && other);
  Chunk(0, 4000, 5);
  NoChunk(1);
  FeedAudio(v_);
  const uint32_t e = E(clock);
  const int services = device.services;

  NoChunk(0);
  Chunk(1, 400, 5);
  FeedAudio(v_);
  EXPECT_EQ(clock->noChunkThisFrame, 1u);
  EXPECT_EQ(other->deliveredBytes, 0u);
  EXPECT_EQ(device.services, services);
  device.played = 1u << 30;
  EXPECT_FALSE(SoundFrameLate(v_));
  EXPECT_GT(E(clock), e);  // the due test compares against the advanced E
}

TEST_F(SoundTracks, DueAndLateFollowThePlayedBytes) {
  SoundTrack* s = Open(0, TRACK_PRESENT | 11025, 10000, 10000);  // 1102.5 bytes a frame
  ASSERT_NE(s, nullptr);
  Chunk(0, 2000, 1);
  FeedAudio(v_);
  const uint32_t e = E(s);
  ASSERT_EQ(e, 1102u);
  device.played = e - 9;
  EXPECT_FALSE(SoundFrameDue(v_));
  device.played = e - 8;
  EXPECT_TRUE(SoundFrameDue(v_));
  EXPECT_EQ(v_->clockPending, 0);

  FeedAudio(v_);
  const uint32_t t = s->expectedBytes + s->lateThresholdFx / 1024;
  device.played = t - 1;
  EXPECT_FALSE(SoundFrameLate(v_));
  device.played = t;
  EXPECT_TRUE(SoundFrameLate(v_));
  EXPECT_EQ(v_->clockPending, 0);
}

TEST_F(SoundTracks, SoundOffThenOnReplaysOrSilences) {
  struct Case {
    int32_t k;
    bool frameChanges;
    bool replays;
  };
  const Case cases[] = {{0, false, true}, {-1, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << " frame changes " << c.frameChanges);
    SoundTrack* s = Open(0, TRACK_PRESENT | 8000, 10000, 10000);
    ASSERT_NE(s, nullptr);
    v_->currentFrame = 5;
    for (int i = 0; i < 20; ++i) {
      Chunk(0, 800, uint8_t(10 + i));
      FeedAudio(v_);
      s->queuedBytes = 0;
      s->readPos = s->writePos;
    }
    SoundOff(v_);
    EXPECT_EQ(v_->soundOff, 1);
    EXPECT_EQ(device.releases, 1);
    if (c.frameChanges) v_->currentFrame = 6;
    device.played = 4000;
    ASSERT_TRUE(SoundOn(v_, c.k));
    EXPECT_EQ(v_->soundOff, 0);
    EXPECT_EQ(s->queuedBytes.load(), s->prefillBytes);
    EXPECT_EQ(s->expectedBytes, 4000u);
    EXPECT_EQ(s->readPos + s->prefillBytes - (s->readPos + s->prefillBytes >= s->ringEnd ? s->ringSize : 0),
              s->writePos);
    // The last byte before the switch-off came from the last chunk.
    uint8_t last = s->writePos == s->ringStart ? s->ringEnd[-1] : s->writePos[-1];
    EXPECT_EQ(last, c.replays ? 29 : 128);
    CloseSoundTracks(v_);
    v_->flags = 0;
    device.releases = 0;
  }
}

TEST_F(SoundTracks, RewindRestartsTheCounts) {
  SoundTrack* s = Open(0, TRACK_PRESENT | 11025, 6667, 6667);
  ASSERT_NE(s, nullptr);
  Chunk(0, 3500, 1);  // a quarter second ahead
  FeedAudio(v_);
  device.played = 735;
  ASSERT_TRUE(SoundFrameDue(v_));
  RewindSoundTracks(v_);
  EXPECT_EQ(s->deliveredBytes, 0u);
  EXPECT_EQ(E(s), 0u);
  EXPECT_EQ(s->queuedBytes.load(), 0u);
  EXPECT_EQ(s->readPos, s->writePos);
  EXPECT_EQ(device.played, 0u);  // flushed

  // While the frame shown last still waits for its sound, the feed of frame 0 rewinds.
  FeedAudio(v_);
  device.played = 300;
  RewindSoundTracks(v_);
  EXPECT_EQ(s->deliveredBytes, 3500u);
  EXPECT_FALSE(SoundFrameDue(v_));
  device.played = 735;
  EXPECT_TRUE(SoundFrameDue(v_));
  Chunk(0, 3600, 1);
  FeedAudio(v_);
  EXPECT_EQ(device.played, 0u);
  EXPECT_EQ(s->deliveredBytes, 3600u);
  EXPECT_EQ(E(s), 735u);
}

TEST_F(SoundTracks, LastCloseFreesTheSharedDpcmArea) {
  ASSERT_NE(Open(0, TRACK_PRESENT | TRACK_COMPRESSED | 11025, 6667, 6667), nullptr);
  EXPECT_NE(DpcmScratch, nullptr);
  CloseSoundTracks(v_);
  EXPECT_EQ(DpcmScratch, nullptr);
  v_->flags = 0;
  ASSERT_NE(Open(0, TRACK_PRESENT | TRACK_COMPRESSED | 11025, 6667, 6667), nullptr);
  EXPECT_NE(DpcmScratch, nullptr);
}

TEST_F(SoundTracks, PcmChunksFormOneByteStream) {
  // 16-bit stereo chunks of 6 and 10 bytes: a sample frame continues in the next chunk.
  SoundTrack* s = Open(0, kStereo16 | 8000, 0, 0);
  ASSERT_NE(s, nullptr);
  Chunk(0, 6, 1);
  FeedAudio(v_);
  Chunk(0, 10, 2);
  FeedAudio(v_);
  EXPECT_EQ(s->deliveredBytes, 16u);
  EXPECT_EQ(s->writePos - s->ringStart, 16);
  EXPECT_EQ(s->ringStart[5], 1);
  EXPECT_EQ(s->ringStart[6], 2);
}

TEST_F(SoundTracks, DpcmLengthsAreWholeSampleFrames) {
  SoundTrack* s = Open(0, kStereo16 | TRACK_COMPRESSED | 8000, 0, 0);
  ASSERT_NE(s, nullptr);
  // A DPCM chunk stating 10 bytes of 16-bit stereo sound delivers 8.
  std::vector<uint8_t>& c = chunks_[0];
  c.assign(12, 0);
  const uint32_t length = 12, decoded = 10;
  std::memcpy(c.data(), &length, 4);
  std::memcpy(c.data() + 4, &decoded, 4);
  v_->soundChunks[0] = c.data();
  FeedAudio(v_);
  EXPECT_EQ(s->deliveredBytes, 8u);
}

}  // namespace
