// Typed handles of a handle registry: a handle finds its object until the object is removed,
// and never the object that later takes its number.
#include <gtest/gtest.h>

#include <memory>

#include "app/handle_registry.h"

using namespace core;

namespace {

struct Thing {
  uint32_t tag = 0;
  uint32_t generation = 0;
  int value = 0;
};

TEST(TypedHandle, StaleHandlesFindNothing) {
  HandleRegistry<Thing> reg(0xAA21, 2);
  TypedHandle<Thing> a = reg.add_typed(std::make_unique<Thing>());
  TypedHandle<Thing> b = reg.add_typed(std::make_unique<Thing>());
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a.number, 1);
  EXPECT_EQ(b.number, 2);
  EXPECT_NE(a.generation, b.generation);
  ASSERT_NE(reg.find(a), nullptr);
  EXPECT_EQ(reg.find(a), reg.find(a.number));
  EXPECT_EQ(reg.find(TypedHandle<Thing>()), nullptr);
  EXPECT_EQ(reg.find(TypedHandle<Thing>(nullptr)), nullptr);

  // Number 1 is used again after the wrap; the old handle stays stale.
  EXPECT_TRUE(reg.remove(a.number));
  EXPECT_EQ(reg.find(a), nullptr);
  TypedHandle<Thing> c = reg.add_typed(std::make_unique<Thing>());
  EXPECT_EQ(c.number, 1);
  EXPECT_NE(c, a);
  EXPECT_EQ(reg.find(a), nullptr);
  EXPECT_NE(reg.find(c), nullptr);

  // Every number in use: the empty handle.
  EXPECT_FALSE(reg.add_typed(std::make_unique<Thing>()));
  // A handle of a wrong generation, and one whose object lost its marker, find nothing.
  EXPECT_EQ(reg.find(TypedHandle<Thing>(b.number, b.generation + 7)), nullptr);
  reg.find(b)->tag = 0;
  EXPECT_EQ(reg.find(b), nullptr);
}

}  // namespace
