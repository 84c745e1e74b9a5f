// TEntryPrefetch: the workers, each with its own encoder, and the hand-over of their results
// to the calling thread in entry order.
#include "zip/EntryPrefetch.h"

#include <algorithm>
#include <chrono>

#include "base/FileSystem.h"
#include "base/Notify.h"
#include "zip/BufferStream.h"
#include "zip/Crc32.h"
#include "zip/VCLZip.h"

namespace {
constexpr long kPrepassChunk = 64001;  // the calling thread's reads for the CRC, kept alike
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
constexpr size_t kMaxAheadPerWorker = 256;
}  // namespace

// The encoder's I/O in a worker: reads the open source, keeps every write and notice in order.
class TEntryPrefetch::TRecorder : public TDeflateIO, public TNotifier {
public:
  TRecorder(TEntryPrefetch& owner, TLFNFileStream& source, TPrefetched& out, const std::string& path)
      : FOwner(owner), FSource(source), FOut(out), FPath(path) {}
  long ReadSource(uint8_t* buffer, size_t n) override {
    if (FOwner.FStop) throw TStopped();
    const long got = FSource.Read(buffer, long(n));
    if (got <= 0) return 0;
    FRead += got;
    if (FRead > FOwner.FCap) throw TStopped();  // grew past the cap: the calling thread's job
    FOut.Steps.push_back({TPrefetched::Read, uint32_t(got), std::string()});
    return got;
  }
  void WriteBuffer(uint8_t* bytes, size_t n) override {
    if (FOwner.FStop) throw TStopped();
    FOut.Output.insert(FOut.Output.end(), bytes, bytes + n);
    FOut.Steps.push_back({TPrefetched::Write, uint32_t(n), std::string()});
  }
  std::string SourcePath() const override { return FPath; }
  void ShowMessage(const std::string& text) override {
    FOut.Steps.push_back({TPrefetched::Notice, 0, text});
  }

private:
  TEntryPrefetch& FOwner;
  TLFNFileStream& FSource;
  TPrefetched& FOut;
  std::string FPath;
  int64_t FRead = 0;
};

int TEntryPrefetch::WorkerCount(int setting) {
  if (setting > 0) return setting;
  return std::max(1, int(std::thread::hardware_concurrency()));
}

bool TEntryPrefetch::ParseWorkers(const std::string& text, int& workers) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(text);
  if (n < 1 || n > 256) return false;
  workers = n;
  return true;
}

TEntryPrefetch::TEntryPrefetch(std::vector<TJob> jobs, int packLevel, bool prepass, int workers, int64_t cap)
    : FJobs(std::move(jobs)), FStates(FJobs.size(), Waiting), FResults(FJobs.size()), FPackLevel(packLevel),
      FPrepass(prepass), FCap(cap), FWindow(size_t(std::max(1, workers)) * 2),
      FMaxAhead(size_t(std::max(1, workers)) * kMaxAheadPerWorker), FBudget(cap * std::max(1, workers)),
      FStarts(FJobs.size() + 1, 0) {
  for (size_t i = 0; i < FJobs.size(); ++i) FStarts[i + 1] = FStarts[i] + std::max<int64_t>(0, FJobs[i].Size);
  const int n = std::max(1, workers);
  FThreads.reserve(size_t(n));
  try {
    for (int i = 0; i < n; ++i) FThreads.emplace_back([this] { Work(); });
  } catch (...) {
    FStop = true;
    FChanged.notify_all();
    for (std::thread& t : FThreads) t.join();
    throw;
  }
}

TEntryPrefetch::~TEntryPrefetch() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  for (std::thread& t : FThreads)
    if (t.joinable()) t.join();
  FThreads.clear();
}

bool TEntryPrefetch::InWindow(size_t index) const {
  if (index < FConsumed + FWindow) return true;
  // Small files: up to the byte budget, and never more than kMaxAheadPerWorker each (every
  // result holds at least a small buffer, even for an empty file).
  return index < FConsumed + FMaxAhead && FStarts[index + 1] - FStarts[FConsumed] <= FBudget;
}

void TEntryPrefetch::Work() {
  TDeflater deflater;
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FNext = std::max(FNext, FConsumed);
    while (FNext < FJobs.size() && !FJobs[FNext].Eligible) ++FNext;
    if (FStop || FNext >= FJobs.size()) return;
    if (!InWindow(FNext) || FStates[FNext] != Waiting) {
      if (FStates[FNext] != Waiting) ++FNext;  // the calling thread took it
      else FChanged.wait(lock);
      continue;
    }
    const size_t index = FNext++;
    FStates[index] = Running;
    lock.unlock();
    std::unique_ptr<TPrefetched> result;
    try {
      result = Run(FJobs[index], deflater);
    } catch (const TStopped&) {
    } catch (...) {
      // Anything unforeseen: the calling thread does the entry and meets it itself.
    }
    lock.lock();
    FResults[index] = std::move(result);
    FStates[index] = Done;
    FChanged.notify_all();
  }
}

// Does what the calling thread would do with the entry's source, from the open to the end of
// the compression, keeping every outcome for it. Null: the calling thread does it all.
std::unique_ptr<TPrefetched> TEntryPrefetch::Run(const TJob& job, TDeflater& deflater) {
  // Never opens what the calling thread would not (a FIFO would block).
  if (TVCLZip::CheckSource(job.Path, job.Root) != TVCLZip::TSourceCheck::Ok) return nullptr;
  auto out = std::make_unique<TPrefetched>();
  std::unique_ptr<TLFNFileStream> source;
  try {
    source = std::make_unique<TLFNFileStream>(job.Path, fmOpenRead | fmShareDenyNone | fmRegularOnly);
  } catch (const EStreamError&) {
    out->State = TPrefetched::OpenFailed;
    return out;
  }
  out->Age = FileGetDateByHandle(source->Handle());
  out->Size = source->GetSize();
  if (out->Size > FCap) return nullptr;
  if (FPrepass) {
    try {
      std::vector<uint8_t> buf(kPrepassChunk);
      uint32_t crc = 0xFFFFFFFFu;
      for (long n; (n = source->Read(buf.data(), kPrepassChunk)) > 0;) {
        if (FStop) throw TStopped();
        crc = UpdateCRC32(crc, buf.data(), size_t(n));
      }
      out->PrepassCrc = ~crc;
      source->SetPosition(0);
    } catch (const TStopped&) {
      throw;
    } catch (...) {
      out->PrepassError = std::current_exception();
      return out;
    }
  }
  out->Output.reserve(size_t(out->Size + out->Size / 16 + 1024));
  TRecorder io(*this, *source, *out, job.Path);
  deflater.SetNotifier(&io);
  try {
    out->Result = deflater.Compress(FPackLevel, io);
  } catch (const TStopped&) {
    throw;
  } catch (...) {
    out->Error = std::current_exception();
  }
  deflater.SetNotifier(nullptr);
  return out;
}

std::unique_ptr<TPrefetched> TEntryPrefetch::Take(size_t index, const std::function<void()>& whileWaiting) {
  std::unique_lock<std::mutex> lock(FLock);
  FConsumed = std::max(FConsumed, index + 1);
  FChanged.notify_all();  // the window moved on
  if (index >= FJobs.size() || FStates[index] == Waiting || FStates[index] == Claimed) {
    if (index < FJobs.size()) FStates[index] = Claimed;
    return nullptr;
  }
  while (FStates[index] != Done) {
    if (FChanged.wait_for(lock, kWaitSlice) == std::cv_status::timeout && whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  return std::move(FResults[index]);
}
