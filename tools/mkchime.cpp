// Synthesises the about box's sound: a short two-note chime (bell-like partials with an
// exponential decay), written as an uncompressed PCM WAVE file, 22,050 Hz, 16-bit mono.
// Usage: mkchime OUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 1.1;

// A struck bell: a few inharmonic partials, the higher ones dying faster, with a 4 ms attack
// so that the note starts without a click.
double Bell(double freq, double t) {
  if (t < 0) return 0;
  static const struct {
    double Ratio, Level, Decay;
  } kPartials[] = {{1.0, 1.0, 3.2}, {2.0, 0.45, 5.0}, {2.76, 0.25, 7.0}, {5.4, 0.08, 11.0}};
  double v = 0;
  for (const auto& p : kPartials) v += p.Level * std::exp(-p.Decay * t) * std::sin(2 * M_PI * freq * p.Ratio * t);
  return v * std::min(1.0, t / 0.004);
}

void PutU16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkchime OUT.wav\n");
    return 2;
  }
  const int frames = int(kRate * kSeconds);
  std::vector<int16_t> samples(size_t(frames), 0);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    // E6 then B6 a fifth above, 0.14 s later; the last 50 ms fade to silence.
    double v = 0.42 * Bell(1318.5, t) + 0.36 * Bell(1975.5, t - 0.14);
    v *= std::min(1.0, (kSeconds - t) / 0.05);
    samples[size_t(i)] = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 26000));
  }

  const uint32_t dataBytes = uint32_t(frames) * 2;
  std::vector<uint8_t> wav;
  PutTag(wav, "RIFF");
  PutU32(wav, 36 + dataBytes);
  PutTag(wav, "WAVE");
  PutTag(wav, "fmt ");
  PutU32(wav, 16);
  PutU16(wav, 1);         // PCM
  PutU16(wav, 1);         // mono
  PutU32(wav, kRate);
  PutU32(wav, kRate * 2);  // bytes per second
  PutU16(wav, 2);         // bytes per frame
  PutU16(wav, 16);        // bits per sample
  PutTag(wav, "data");
  PutU32(wav, dataBytes);
  for (int16_t s : samples) PutU16(wav, uint16_t(s));

  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
  if (std::fclose(f) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
