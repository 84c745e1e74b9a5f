// Plays a WAVE sound (PCM) from a file, a resource or memory through the sound device,
// once or in a loop, waiting for its end or not.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

enum TWhereWave { wwInFile, wwInResource, wwInRAM };

// The PCM format and samples of a WAVE file (read without trusting its lengths).
struct TWaveSound {
  unsigned Channels = 0, SampleRate = 0, BitsPerSample = 0;
  const uint8_t* Samples = nullptr;
  size_t Size = 0;  // bytes of whole frames
};
// False for anything but an uncompressed PCM WAVE of 8, 16, 24 or 32 bits.
bool ParseWave(const uint8_t* data, size_t size, TWaveSound& out);

class TPlayerWave {
public:
  TPlayerWave() = default;
  TPlayerWave(const TPlayerWave&) = delete;
  TPlayerWave& operator=(const TPlayerWave&) = delete;
  ~TPlayerWave();  // stops the sound

  std::string WaveName;             // file (wwInFile) or resource name (wwInResource)
  const uint8_t* WaveData = nullptr;  // the sound in memory (wwInRAM), owned by the caller
  size_t WaveSize = 0;              // its length in bytes
  TWhereWave WhereWave = wwInFile;
  bool Loop = false;   // repeat until Stop (always returns at once, as if Async)
  bool Async = false;  // return at once instead of waiting for the end

  // Starts the sound; true when a sound device accepted it. False at once for an empty or
  // missing name, a sound that is not PCM WAVE, or when there is no sound device.
  bool Play();
  // Stops the sound this player is playing.
  void Stop();
  bool Playing() const { return Worker_.joinable() && !Finished_; }

private:
  std::vector<uint8_t> Bytes_;  // the file's bytes while they play
  std::thread Worker_;
  std::atomic<bool> StopFlag_{false};
  std::atomic<bool> Finished_{true};
};
