// TOrderedWork: items computed on helper threads ahead of the calling thread, which takes the
// results one by one in item order, as if it had computed them itself.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

template <class TResult>
class TOrderedWork {
public:
  // count items, computed by work(index) on helpers threads (0: the calling thread does every
  // item in Take), at most ahead items beyond the one the calling thread takes last.
  TOrderedWork(size_t count, size_t helpers, size_t ahead, std::function<TResult(size_t)> work)
      : FWork(std::move(work)), FSlots(count), FAhead(ahead < 1 ? 1 : ahead) {
    try {
      for (size_t i = 0; i < helpers; ++i) FThreads.emplace_back([this] { Help(); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  // Helpers stop after the item they are on; results not taken are dropped.
  ~TOrderedWork() { Stop(); }
  TOrderedWork(const TOrderedWork&) = delete;
  TOrderedWork& operator=(const TOrderedWork&) = delete;

  // Item index's result, waiting for its helper, or computing it here when no helper has
  // started it; what work raised is raised here. Call once per item, in order.
  TResult Take(size_t index) {
    std::unique_lock<std::mutex> lock(FLock);
    FTaken = index;
    FChanged.notify_all();  // the window moved on
    if (FNext <= index) {
      FNext = index + 1;
      lock.unlock();
      return FWork(index);
    }
    FChanged.wait(lock, [&] { return FSlots[index].Done; });
    TSlot slot = std::move(FSlots[index]);
    if (slot.Error) std::rethrow_exception(slot.Error);
    return std::move(*slot.Result);
  }

private:
  struct TSlot {
    bool Done = false;
    std::optional<TResult> Result;
    std::exception_ptr Error;
  };

  void Help() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
      FChanged.wait(lock, [&] { return FStop || FNext >= FSlots.size() || FNext <= FTaken + FAhead; });
      if (FStop || FNext >= FSlots.size()) return;
      const size_t index = FNext++;
      lock.unlock();
      TSlot slot;
      try {
        slot.Result.emplace(FWork(index));
      } catch (...) {
        slot.Error = std::current_exception();
      }
      slot.Done = true;
      lock.lock();
      FSlots[index] = std::move(slot);
      FChanged.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads) t.join();
    FThreads.clear();
  }

  std::function<TResult(size_t)> FWork;
  std::vector<TSlot> FSlots;
  const size_t FAhead;
  size_t FNext = 0;   // the first item nobody has started
  size_t FTaken = 0;  // the item the calling thread took last
  bool FStop = false;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::thread> FThreads;
};
