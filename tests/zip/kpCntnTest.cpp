// Protects the object lists: growth steps and the 65,534 limit, list errors and their
// messages, ownership, and the sorted list's search and duplicate policies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zip/kpCntn.h"

namespace {

// An item that counts its destructions and carries a sort key and an arrival number.
struct TNum : TObject {
  // deaths may be null; then destructions are not counted.
  TNum(int k, int i = 0, int* d = nullptr) : key(k), id(i), deaths(d) {}
  ~TNum() override {
    if (deaths) ++*deaths;
  }
  const char* ClassName() const override { return "TNum"; }
  int key, id;
  int* deaths;
};

class TNumList : public TSortedObjectList {
public:
  using TSortedObjectList::TSortedObjectList;
  // The key difference gives the sign Find needs: negative before, zero equal, positive after.
  int Compare(const TObject* item, const TObject* key) const override {
    return static_cast<const TNum*>(item)->key - static_cast<const TNum*>(key)->key;
  }
  // Casts without checking, so every item held must be a TNum.
  const TNum& At(int i) const { return static_cast<const TNum&>(*Get(i)); }
};

// Returns the message of the EListError that f throws, or a marker string if it throws none; other
// exception types propagate.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EListError& e) {
    return e.what();
  }
  return "(no EListError)";
}

}  // namespace

TEST(TObjectList, GrowsBySmallStepsThenBy16) {
  TObjectList list(false);
  std::vector<int> capacities;
  for (int i = 0; i < 50; ++i) {
    list.Add(nullptr);
    // Records the capacity only when it changes, so the vector holds the growth sequence: 4, 8,
    // 16, then steps of 16.
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 16, 32, 48, 64}));
}

TEST(TObjectList, HoldsAtMost65534Items) {
  TObjectList list(false);
  for (int i = 0; i < kMaxListSize; ++i) list.Add(nullptr);
  EXPECT_EQ(list.Count(), 65534);
  EXPECT_EQ(list.Capacity(), 65534);  // the last growth step is clipped to the limit
  // The refused Add reports the index it tried, 65534, and leaves the count as it was.
  EXPECT_EQ(ErrorOf([&] { list.Add(nullptr); }), "Index de liste hors limites (65534)");
  EXPECT_EQ(list.Count(), 65534);

  TObjectList other(false);
  // A capacity above the limit is refused, as is one below the current count (count 2, capacity
  // 1).
  EXPECT_EQ(ErrorOf([&] { other.SetCapacity(65535); }), "Index de liste hors limites (65535)");
  other.Add(nullptr);
  other.Add(nullptr);
  EXPECT_EQ(ErrorOf([&] { other.SetCapacity(1); }), "Index de liste hors limites (1)");
}

TEST(TObjectList, IndexOutsideTheListRaisesTheListIndexError) {
  TObjectList list(false);
  list.Add(nullptr);
  list.Add(nullptr);
  struct Case {
    const char* name;
    std::function<void()> op;
    const char* message;
  } cases[] = {
      {"get -1", [&] { list.Get(-1); }, "Index de liste hors limites (-1)"},
      {"get count", [&] { list.Get(2); }, "Index de liste hors limites (2)"},
      {"put past end", [&] { list.Put(5, nullptr); }, "Index de liste hors limites (5)"},
      {"delete count", [&] { list.Delete(2); }, "Index de liste hors limites (2)"},
      {"extract -3", [&] { list.Extract(-3); }, "Index de liste hors limites (-3)"},
      {"insert past count", [&] { list.Insert(3, nullptr); }, "Index de liste hors limites (3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.op), c.message);
  }
  EXPECT_EQ(list.Count(), 2);
  // Inserting at index Count is allowed, while Count + 1 was refused above.
  list.Insert(2, nullptr);  // at count is an append
  EXPECT_EQ(list.Count(), 3);
}

TEST(TObjectList, OwningListFreesWhatItDropsAndNothingElse) {
  int deaths = 0;
  {
    TObjectList list;  // owns by default
    for (int i = 0; i < 4; ++i) list.Add(new TNum(i, i, &deaths));
    // An owning list destroys the item it deletes.
    list.Delete(0);
    EXPECT_EQ(deaths, 1);
    // Put destroys the item it overwrites.
    list.Put(0, new TNum(9, 9, &deaths));  // replaces item 1
    EXPECT_EQ(deaths, 2);
    // Extract passes ownership to the caller, so the item dies only when taken is reset.
    std::unique_ptr<TObject> taken(list.Extract(0));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.Count(), 2);
    taken.reset();
    EXPECT_EQ(deaths, 3);
  }
  // Destroying the list frees the two items still held: 3 + 2 = 5.
  EXPECT_EQ(deaths, 5);  // the two still held

  deaths = 0;
  TNum kept(1, 1, &deaths);
  {
    // A non-owning list never destroys items, whether through Delete or its own destruction.
    TObjectList view(false);
    view.Add(&kept);
    view.Delete(0);
    view.Add(&kept);
  }
  EXPECT_EQ(deaths, 0);
}

TEST(TObjectList, NeighboursOfHeldAndForeignItems) {
  TObjectList list(false);
  TNum a(1), b(2), stranger(3);
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.Next(&a), &b);
  EXPECT_EQ(list.Next(&b), nullptr);
  EXPECT_EQ(list.Prior(&a), nullptr);
  // Next and Prior give nullptr at the ends but throw for an item the list doesn't hold, naming
  // its ClassName.
  EXPECT_EQ(ErrorOf([&] { list.Next(&stranger); }), "tObject TNum not in item list");
  EXPECT_EQ(ErrorOf([&] { list.Prior(&stranger); }), "tObject TNum not in item list");
}

TEST(TSortedObjectList, FindOnEmptyAndInsertionPoints) {
  TNumList list(false);
  TNum key(5);
  int index = -1;
  EXPECT_FALSE(list.Find(&key, index));
  // On an empty list Find fails and reports 0 as the insertion point.
  EXPECT_EQ(index, 0);

  std::vector<std::unique_ptr<TNum>> items;
  for (int k : {10, 20, 30}) {
    items.push_back(std::make_unique<TNum>(k));
    list.Add(items.back().get());
  }
  struct Case {
    int key;
    bool found;
    int index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {30, true, 2}, {35, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    TNum probe(c.key);
    EXPECT_EQ(list.Find(&probe, index), c.found);
    EXPECT_EQ(index, c.index);
  }
}

TEST(TSortedObjectList, DuplicatePolicies) {
  int deaths = 0;
  {
    SCOPED_TRACE("ignore");
    TNumList list;
    list.Duplicates = dupIgnore;
    // The unique_ptr Add returns the sorted index, so key 3 lands at 0, ahead of 5.
    EXPECT_EQ(list.Add(std::make_unique<TNum>(5, 1, &deaths)), 0);
    EXPECT_EQ(list.Add(std::make_unique<TNum>(3, 2, &deaths)), 0);
    // dupIgnore refuses an equal key, returns -1 and destroys the refused item.
    EXPECT_EQ(list.Add(std::make_unique<TNum>(5, 3, &deaths)), -1);  // declined and freed
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1).id, 1);
  }
  // Destroying the list frees its two items: 1 + 2 = 3.
  EXPECT_EQ(deaths, 3);
  {
    SCOPED_TRACE("accept: after the equal ones");
    TNumList list;
    list.Duplicates = dupAccept;
    int id = 0;
    for (int k : {5, 3, 5, 7, 5, 3}) list.Add(std::make_unique<TNum>(k, id++));
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < list.Count(); ++i) got.emplace_back(list.At(i).key, list.At(i).id);
    // dupAccept places each new item after its equals, so items with the same key keep their
    // arrival order.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{3, 1}, {3, 5}, {5, 0}, {5, 2}, {5, 4}, {7, 3}}));
    // Each item is found as itself among its equals.
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOf(list.Get(i)), i);
    TNum stranger(5);
    // An equal key at a different address is not found: IndexOf looks for the object itself.
    EXPECT_EQ(list.IndexOf(&stranger), -1);
  }
  {
    SCOPED_TRACE("error");
    deaths = 0;
    TNumList list;
    list.Duplicates = dupError;
    list.Add(std::make_unique<TNum>(5, 1, &deaths));
    // dupError throws, and the list neither keeps nor leaks the refused item.
    EXPECT_EQ(ErrorOf([&] { list.Add(std::make_unique<TNum>(5, 2, &deaths)); }), "Duplicate Object index");
    EXPECT_EQ(list.Count(), 1);  // nothing half-inserted
    EXPECT_EQ(deaths, 1);        // the refused item did not leak
  }
}

TEST(TSortedObjectList, RefusesItemsAtChosenIndexes) {
  TNumList list(false);
  TNum a(1), b(2);
  list.Add(&a);
  // Put and Insert at a chosen index are both refused with the same message, leaving the list
  // unchanged.
  EXPECT_EQ(ErrorOf([&] { list.Put(0, &b); }), "Cannot <Put> an Object in a sorted list!");
  EXPECT_EQ(ErrorOf([&] { list.Insert(0, &b); }), "Cannot <Put> an Object in a sorted list!");
  EXPECT_EQ(list.Get(0), &a);
  EXPECT_EQ(list.Count(), 1);
}
