#include "common/fixed_field.h"

#include <gtest/gtest.h>

namespace hamsim {
namespace {

TEST(FixedFieldTest, Placeholder) { EXPECT_EQ(FieldText("abc", 2, 3), "bc"); }

}  // namespace
}  // namespace hamsim
