// The descriptor's creation of filters when memory runs out.
#include <gtest/gtest.h>

#include "contrast/class_descriptor.h"
#include "contrast/contrast_filter.h"
#include "refused_allocation.h"

namespace {

TEST(ContrastClassDescriptor, CreateInstanceAnswersNullWhenMemoryRunsOut) {
  if (!RefusedAllocationAvailable()) GTEST_SKIP() << "the C heap cannot be made to refuse here";
  // The refusal matches one exact size, so arming it with the filter's own size lets requests of
  // other sizes through.
  RefuseNextAllocationOf(sizeof(ContrastFilter));
  void* refused = ContrastClassDesc.CreateInstance(0);
  // Disarm in case creation made no matching request; otherwise a later allocation of this size
  // would be refused instead.
  RefuseNextAllocationOf(0);
  EXPECT_EQ(refused, nullptr);

  ImageFilter* made = static_cast<ImageFilter*>(ContrastClassDesc.CreateInstance(1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->SettingsSize(), 16);
  delete made;
}

}  // namespace
