// Containers of the zip subsystem: TObjectList (an array of object references that may own
// them) and TSortedObjectList (kept ordered by a Compare hook, with a duplicates policy).
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/Persistent.h"

constexpr int kMaxListSize = 0xFFFE;  // 65,534 items at most

namespace msg {
constexpr const char* DuplicateObject = "Duplicate Object index";
constexpr const char* PutInSortedList = "Cannot <Put> an Object in a sorted list!";
constexpr const char* ObjectNotInList = "tObject %s not in item list";
}  // namespace msg

// An array of object references. When OwnsObjects is on (the default) the list frees an item
// that is deleted from it, replaced in it, or still held when the list is cleared or freed;
// Extract takes an item out without freeing it. Indexes outside 0 .. Count-1 and a capacity
// or count above 65,534 raise EListError with the run-time's list-index message.
class TObjectList : public TObject {
public:
  explicit TObjectList(bool ownsObjects = true) : OwnsObjects(ownsObjects) {}
  ~TObjectList() override;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  const char* ClassName() const override { return "TObjectList"; }

  bool OwnsObjects;

  int Count() const { return int(FItems.size()); }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int capacity);

  TObject* Get(int index) const;
  TObject* operator[](int index) const { return Get(index); }
  // Replaces the item at index (freeing the old one when owning).
  virtual void Put(int index, TObject* item);

  // Appends the item; returns its index, or -1 when a sorted list declined it. The list takes
  // ownership (when owning) only of an item it keeps.
  virtual int Add(TObject* item);
  // The same for an owned item: released into the list when kept, freed otherwise, also when
  // Add raises.
  template <class T>
  int Add(std::unique_ptr<T> item) {
    if (!OwnsObjects) throw std::logic_error("an owned item added to a list that owns nothing");
    int index = Add(static_cast<TObject*>(item.get()));
    if (index >= 0 && OwnsObjects) item.release();
    return index;
  }
  virtual void Insert(int index, TObject* item);
  void Delete(int index);            // removes, and frees when owning
  TObject* Extract(int index);       // removes without freeing; the caller owns it
  int Remove(TObject* item);         // Delete by identity; the index it had, or -1
  void Clear();
  // Index of the item itself (by identity), -1 when absent.
  virtual int IndexOf(const TObject* item) const;
  // The item after / before a held item, nullptr at the end; raises EListError
  // "tObject <class> not in item list" for an item that is not held.
  TObject* Next(const TObject* item) const;
  TObject* Prior(const TObject* item) const;

protected:
  void CheckIndex(int index) const;   // raises the list-index error
  void InsertItem(int index, TObject* item);  // grows by the list's steps

private:
  void Grow();
  std::vector<TObject*> FItems;
  int FCapacity = 0;
};

// How a sorted list meets an item equal to one it holds.
enum TDuplicates : uint8_t {
  dupIgnore = 0,  // not added, silently
  dupAccept = 1,  // inserted after the equal ones
  dupError = 2,   // EListError "Duplicate Object index"
};

// A list kept in the order of the virtual Compare(item, key): negative when item sorts before
// key. Items can only be added (at their place), never put or inserted at a chosen index.
class TSortedObjectList : public TObjectList {
public:
  explicit TSortedObjectList(bool ownsObjects = true) : TObjectList(ownsObjects) {}
  const char* ClassName() const override { return "TSortedObjectList"; }

  TDuplicates Duplicates = dupIgnore;

  virtual int Compare(const TObject* item, const TObject* key) const = 0;
  // Binary search for key: true when an equal item is held. index is the insertion point: the
  // equal item itself, or, with duplicates accepted, the place after every equal item.
  bool Find(const TObject* key, int& index) const;

  using TObjectList::Add;
  int Add(TObject* item) override;
  void Put(int index, TObject* item) override;     // refused
  void Insert(int index, TObject* item) override;  // refused
  int IndexOf(const TObject* item) const override;
};
