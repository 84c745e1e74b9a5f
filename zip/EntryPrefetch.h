// TEntryPrefetch: worker threads that read and compress the archive writer's next entries into
// memory, ahead of the calling thread, which replays each one in order as if it compressed it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zip/Deflate.h"

// One entry done by a worker: what the calling thread would have seen, step by step.
struct TPrefetched {
  enum TState { OpenFailed, Opened };
  enum TStepKind : uint8_t { Read, Write, Notice };
  struct TStep {
    TStepKind Kind;
    uint32_t Count;      // bytes read or written
    std::string Text;    // the encoder's notice
  };
  TState State = Opened;
  time_t Age = 0;        // the file's date, taken from the open file
  int64_t Size = 0;      // its size when opened
  uint32_t PrepassCrc = 0;          // with a password: the CRC-32 of the first reading
  std::exception_ptr PrepassError;  // ... or why that reading failed
  std::vector<TStep> Steps;         // the encoder's reads, writes and notices, in order
  std::vector<uint8_t> Output;      // the bytes of the writes, one after the other
  TDeflateResult Result;
  std::exception_ptr Error;         // raised by the encoder after Steps
};

class TEntryPrefetch {
public:
  struct TJob {
    std::string Path;
    std::string Root;  // links must stay inside it ("" for any)
    bool Eligible;     // false: the calling thread does this entry itself
    int64_t Size = 0;  // the source's size when gathered: what the window counts
  };
  // Starts workers threads (at least one) over jobs ahead of the calling thread: 2 x workers
  // entries, or more (up to 256 x workers) as long as their sources add up to at most
  // workers x cap bytes (small files would otherwise leave a worker idle while another
  // compresses a large one). An entry whose source exceeds cap bytes is left to the calling
  // thread.
  // prepass: a password is set, so the source is read once for its CRC before compression.
  TEntryPrefetch(std::vector<TJob> jobs, int packLevel, bool prepass, int workers, int64_t cap);
  // Stops the workers at their next read or write and waits for them.
  ~TEntryPrefetch();
  TEntryPrefetch(const TEntryPrefetch&) = delete;
  TEntryPrefetch& operator=(const TEntryPrefetch&) = delete;

  // Job index's result, waiting for the worker on it (calling whileWaiting every 50 ms, which
  // may raise); null when the calling thread must do the entry itself. Call once per job, in
  // order.
  std::unique_ptr<TPrefetched> Take(size_t index, const std::function<void()>& whileWaiting);

  // The number of compressing threads a setting means: 0 is one per core.
  static int WorkerCount(int setting);
  // The value of a -j option: a whole number 1-256. False for anything else.
  static bool ParseWorkers(const std::string& text, int& workers);

private:
  enum TJobState : uint8_t { Waiting, Claimed, Running, Done };
  class TRecorder;
  struct TStopped {};

  bool InWindow(size_t index) const;  // under FLock
  void Work();
  std::unique_ptr<TPrefetched> Run(const TJob& job, TDeflater& deflater);

  std::vector<TJob> FJobs;
  std::vector<TJobState> FStates;
  std::vector<std::unique_ptr<TPrefetched>> FResults;
  const int FPackLevel;
  const bool FPrepass;
  const int64_t FCap;
  size_t FWindow;
  size_t FMaxAhead;               // entries that may be in flight at most
  int64_t FBudget;                // source bytes that may be in flight beyond FWindow
  std::vector<int64_t> FStarts;   // FStarts[i]: the source bytes of the jobs before job i
  size_t FNext = 0;      // the first job no worker has looked at
  size_t FConsumed = 0;  // jobs the calling thread has taken
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::thread> FThreads;
};
