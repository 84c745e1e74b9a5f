// TObjectList and TSortedObjectList.
#include "zip/kpCntn.h"

#include <stdexcept>

#include "base/Exceptions.h"

namespace {
[[noreturn]] void ListIndexError(long long index) {
  throw EListError(Format(msg::ListIndexError, {IntToStr(index)}));
}
}  // namespace

// ---- TObjectList ----

TObjectList::~TObjectList() { Clear(); }

void TObjectList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

void TObjectList::SetCapacity(int capacity) {
  if (capacity < Count() || capacity > kMaxListSize) ListIndexError(capacity);
  FCapacity = capacity;
  FItems.reserve(size_t(capacity));
}

void TObjectList::Grow() {
  // Small lists grow by small steps, larger ones by 16; never past the list limit.
  int delta = FCapacity > 8 ? 16 : FCapacity > 4 ? 8 : 4;
  int wanted = FCapacity + delta;
  if (wanted > kMaxListSize) wanted = kMaxListSize;
  if (wanted <= Count()) ListIndexError(Count());  // full at 65,534 items
  FCapacity = wanted;  // the array's own growth keeps appends amortised
}

TObject* TObjectList::Get(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)];
}

void TObjectList::Put(int index, TObject* item) {
  CheckIndex(index);
  TObject* old = FItems[size_t(index)];
  FItems[size_t(index)] = item;
  if (OwnsObjects && old != item) delete old;
}

void TObjectList::InsertItem(int index, TObject* item) {
  if (index < 0 || index > Count()) ListIndexError(index);
  if (Count() == FCapacity) Grow();
  FItems.insert(FItems.begin() + index, item);
}

int TObjectList::Add(TObject* item) {
  InsertItem(Count(), item);
  return Count() - 1;
}

void TObjectList::Insert(int index, TObject* item) { InsertItem(index, item); }

TObject* TObjectList::Extract(int index) {
  CheckIndex(index);
  TObject* item = FItems[size_t(index)];
  FItems.erase(FItems.begin() + index);
  return item;
}

void TObjectList::Delete(int index) {
  TObject* item = Extract(index);
  if (OwnsObjects) delete item;
}

int TObjectList::Remove(TObject* item) {
  int index = TObjectList::IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TObjectList::Clear() {
  std::vector<TObject*> items;
  items.swap(FItems);
  if (OwnsObjects)
    for (TObject* item : items) delete item;
  FCapacity = 0;
}

int TObjectList::IndexOf(const TObject* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == item) return int(i);
  return -1;
}

TObject* TObjectList::Next(const TObject* item) const {
  int index = IndexOf(item);
  if (index < 0) throw EListError(Format(msg::ObjectNotInList, {item ? item->ClassName() : "nil"}));
  return index + 1 < Count() ? FItems[size_t(index) + 1] : nullptr;
}

TObject* TObjectList::Prior(const TObject* item) const {
  int index = IndexOf(item);
  if (index < 0) throw EListError(Format(msg::ObjectNotInList, {item ? item->ClassName() : "nil"}));
  return index > 0 ? FItems[size_t(index) - 1] : nullptr;
}

// ---- TSortedObjectList ----

bool TSortedObjectList::Find(const TObject* key, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int r = Compare(Get(mid), key);
    if (r < 0) {
      lo = mid + 1;
    } else if (r > 0) {
      hi = mid - 1;
    } else {
      found = true;
      if (Duplicates == dupAccept) {
        lo = mid + 1;  // keep looking right: a new equal item goes after the equal ones
      } else {
        lo = mid;
        hi = mid - 1;
      }
    }
  }
  index = lo;
  return found;
}

int TSortedObjectList::Add(TObject* item) {
  int index;
  if (Find(item, index)) {
    if (Duplicates == dupIgnore) return -1;
    if (Duplicates == dupError) throw EListError(msg::DuplicateObject);
  }
  InsertItem(index, item);
  return index;
}

void TSortedObjectList::Put(int, TObject*) { throw EListError(msg::PutInSortedList); }
void TSortedObjectList::Insert(int, TObject*) { throw EListError(msg::PutInSortedList); }

int TSortedObjectList::IndexOf(const TObject* item) const {
  // The binary search lands on an equal item, or just after the run of equal ones when
  // duplicates are accepted; the item itself is looked for in that run by identity. Orders
  // that never report equality, and items whose keys changed since they were added, fall
  // back to the plain search.
  int index;
  if (Find(item, index)) {
    int first = Duplicates == dupAccept ? index - 1 : index;
    for (int i = first; i >= 0 && Compare(Get(i), item) == 0; --i)
      if (Get(i) == item) return i;
  }
  return TObjectList::IndexOf(item);
}
