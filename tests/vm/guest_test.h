#pragma once
// The fixture of every real-kernel check: the guest's result, read once per
// test, and a clear failure when scripts/test-vm gave none.

#include <gtest/gtest.h>

#include "vm_result.h"

namespace zentrova::vm {

class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guest_ = GuestResult();
    ASSERT_TRUE(guest_.contains("table"))
        << "no guest result in ZENTROVA_VM_RESULT; run scripts/test-vm";
  }
  json guest_;
};

}  // namespace zentrova::vm
