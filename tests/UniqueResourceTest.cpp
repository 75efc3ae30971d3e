// The one resource owner: each handle is closed exactly once, by whoever owns it last, and
// values the traits call invalid are never closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/UniqueResource.h"

namespace {

// Handles are ints; -1 and 0 are both empty, as NULL and INVALID_HANDLE_VALUE are for files.
// The traits carry the log they close into, so state travelling with a handle is tested too.
struct LoggingTraits {
  using Handle = int;
  static Handle Invalid() { return 0; }
  static bool IsValid(Handle handle) { return handle != 0 && handle != -1; }
  void Close(Handle handle) const { closed->push_back(handle); }

  std::vector<int>* closed = nullptr;
};
using Owner = base::UniqueResource<LoggingTraits>;

TEST(UniqueResource, ClosesOnceAtTheEndOfItsLastOwner) {
  std::vector<int> closed;
  {
    Owner first(7, {&closed});
    Owner second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), 7);
    Owner third;
    third = std::move(second);
    EXPECT_TRUE(closed.empty());
  }
  EXPECT_EQ(closed, std::vector<int>{7});
}

TEST(UniqueResource, AssignmentAndResetCloseWhatWasHeldFirst) {
  std::vector<int> closed;
  Owner target(1, {&closed});
  target = Owner(2, {&closed});
  EXPECT_EQ(closed, std::vector<int>{1});
  target.Reset(3);
  EXPECT_EQ(closed, (std::vector<int>{1, 2}));
  target.Reset();
  EXPECT_EQ(closed, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(target);
}

TEST(UniqueResource, TakeGivesUpOwnershipWithoutClosing) {
  std::vector<int> closed;
  {
    Owner owner(5, {&closed});
    EXPECT_EQ(owner.Take(), 5);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(closed.empty());
}

TEST(UniqueResource, InvalidValuesAreNeverClosed) {
  std::vector<int> closed;
  for (int empty : {0, -1}) {
    Owner owner(empty, {&closed});
    EXPECT_FALSE(owner);
    owner.Reset(empty);
  }
  EXPECT_TRUE(closed.empty());
}

struct CountedInterface {
  int releases = 0;
  unsigned Release() { return static_cast<unsigned>(++releases); }
};

TEST(UniqueComPointer, ReleasesItsOneReference) {
  CountedInterface object;
  {
    base::UniqueComPointer<CountedInterface> pointer(&object);
    base::UniqueComPointer<CountedInterface> moved(std::move(pointer));
  }
  EXPECT_EQ(object.releases, 1);
}

}  // namespace
