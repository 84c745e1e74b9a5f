// WAVE player over ALSA.
#include "widgets/WavePlay.h"

#include <alsa/asoundlib.h>

#include "base/LittleEndian.h"
#include "base/Streams.h"
#include "platform/Resources.h"

namespace {

bool IsFourCC(const uint8_t* p, const char* cc) {
  return p[0] == cc[0] && p[1] == cc[1] && p[2] == cc[2] && p[3] == cc[3];
}

constexpr uint16_t kFormatPcm = 1, kFormatExtensible = 0xFFFE;

// Takes the place of ALSA's error printer, so a missing device does not write to stderr. The
// handler is process-wide.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// Closes the device when the last owner goes away. In the async case, the worker's copy of the
// shared pointer keeps the device open until the worker ends.
struct TPcm {
  snd_pcm_t* Handle = nullptr;
  ~TPcm() {
    if (Handle) snd_pcm_close(Handle);
  }
};

snd_pcm_format_t FormatOf(unsigned bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
  }
  return SND_PCM_FORMAT_UNKNOWN;
}

// Opens the default device without blocking (no device: fails at once) and sets it up.
bool OpenDevice(const TWaveSound& s, TPcm& pcm) {
  snd_lib_error_set_handler(Quiet);
  // SND_PCM_NONBLOCK makes the open fail at once when the device is busy, instead of waiting.
  if (snd_pcm_open(&pcm.Handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm.Handle = nullptr;
    return false;
  }
  // This requests resampling and about 0.2 s of latency, in microseconds. On failure, TPcm still
  // closes the handle.
  if (snd_pcm_set_params(pcm.Handle, FormatOf(s.BitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
                         s.Channels, s.SampleRate, 1, 200000) < 0)
    return false;
  return snd_pcm_nonblock(pcm.Handle, 0) >= 0;  // writes wait for room from here on
}

// Plays the samples once or until stopped; returns when done or stopped.
void PlayOn(snd_pcm_t* pcm, TWaveSound s, bool loop, const std::atomic<bool>& stop) {
  // ParseWave only accepts 8, 16, 24 or 32 bits, so frameBytes is never 0. For example, 2 channels
  // of 16 bits give 4 bytes per frame.
  const size_t frameBytes = size_t(s.Channels) * (s.BitsPerSample / 8);
  const size_t frames = s.Size / frameBytes;
  do {
    size_t done = 0;
    while (done < frames && !stop) {
      const size_t chunk = std::min<size_t>(frames - done, 4096);
      // Frames are written at most 4096 at a time, so the stop flag is checked between chunks.
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, s.Samples + done * frameBytes, chunk);
      // Recovery is attempted silently after an underrun or suspend. If it fails, playback ends
      // without draining.
      if (n < 0) n = snd_pcm_recover(pcm, int(n), 1);
      if (n < 0) return;
      done += size_t(n);
    }
  } while (loop && !stop);
  // On stop, the pending samples are dropped. Otherwise the call waits until the buffer has played
  // out.
  if (stop)
    snd_pcm_drop(pcm);
  else
    snd_pcm_drain(pcm);
}

}  // namespace

bool ParseWave(const uint8_t* data, size_t size, TWaveSound& out) {
  out = TWaveSound();
  if (!data || size < 12 || !IsFourCC(data, "RIFF") || !IsFourCC(data + 8, "WAVE")) return false;
  size_t pos = 12;
  bool haveFormat = false;
  // Each chunk is an id, a little-endian length and a body. Chunks other than fmt and data are
  // skipped.
  while (pos + 8 <= size) {
    const uint8_t* id = data + pos;
    const size_t len = GetU32(data + pos + 4);
    const size_t body = pos + 8;
    const size_t avail = size - body;
    if (IsFourCC(id, "fmt ")) {
      // The sample rate is at body offset 4 and the bits per sample at offset 14, so a fmt body
      // shorter than 16 bytes is refused.
      if (len < 16 || len > avail) return false;
      const uint16_t tag = GetU16(data + body);
      if (tag != kFormatPcm && tag != kFormatExtensible) return false;
      out.Channels = GetU16(data + body + 2);
      out.SampleRate = GetU32(data + body + 4);
      out.BitsPerSample = GetU16(data + body + 14);
      haveFormat = true;
    } else if (IsFourCC(id, "data")) {
      if (!haveFormat) return false;
      out.Samples = data + body;
      out.Size = len < avail ? len : avail;  // a cut file plays what it has
      break;
    }
    if (len > avail) return false;
    // Odd-length chunks are followed by a pad byte.
    pos = body + len + (len & 1);
  }
  if (!out.Samples || out.Channels == 0 || out.Channels > 8 || out.SampleRate < 1000 ||
      out.SampleRate > 384000 || FormatOf(out.BitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
    return false;
  const size_t frameBytes = size_t(out.Channels) * (out.BitsPerSample / 8);
  // A trailing partial frame is dropped. For example, 1003 bytes at 4 bytes per frame become 1000.
  out.Size -= out.Size % frameBytes;
  return out.Size > 0;
}

TPlayerWave::~TPlayerWave() { Stop(); }

void TPlayerWave::Stop() {
  // Setting the flag ends the worker's write loop at its next check. It is cleared after the join
  // so that the next Play is not stopped at once.
  StopFlag_ = true;
  if (Worker_.joinable()) Worker_.join();
  StopFlag_ = false;
  Finished_ = true;
}

bool TPlayerWave::Play() {
  // Joins any earlier worker before Bytes_ is replaced, since that worker may still be reading the
  // old bytes.
  Stop();
  const uint8_t* data = nullptr;
  size_t size = 0;
  switch (WhereWave) {
    case wwInFile:
      if (WaveName.empty()) return false;
      try {
        // For the file case, the bytes are kept in the member because the samples point into them
        // during playback.
        Bytes_ = ReadFileBytes(WaveName);
      } catch (...) {
        return false;
      }
      data = Bytes_.data();
      size = Bytes_.size();
      break;
    case wwInResource: {
      if (WaveName.empty()) return false;
      const TResourceData res = FindResource(WaveName);
      data = res.Data;
      size = res.Size;
      break;
    }
    case wwInRAM:
      data = WaveData;
      size = WaveSize;
      break;
  }
  TWaveSound sound;
  if (!ParseWave(data, size, sound)) return false;
  auto pcm = std::make_shared<TPcm>();
  if (!OpenDevice(sound, *pcm)) return false;

  // The sound plays synchronously on this thread, and the device is closed when pcm goes out of
  // scope here.
  if (!Async && !Loop) {
    PlayOn(pcm->Handle, sound, false, StopFlag_);
    return true;
  }
  // Finished_ is set before the thread starts, so Playing() is already true when Play returns.
  Finished_ = false;
  const bool loop = Loop;
  // The sound and the loop setting are copied, so changing Loop during playback has no effect
  // until the next Play.
  Worker_ = std::thread([this, pcm, sound, loop] {
    PlayOn(pcm->Handle, sound, loop, StopFlag_);
    Finished_ = true;
  });
  return true;
}
