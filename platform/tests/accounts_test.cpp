// SPDX-License-Identifier: MIT

#include "platform/accounts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <string>

namespace lx4170 {
namespace {

// The databases name root on every system; an id nobody has is shown as its number and
// belongs to no group.
TEST(Accounts, NamesKnownIdsAndShowsUnknownOnesAsNumbers) {
  EXPECT_EQ(UserName(0), "root");
  EXPECT_EQ(GroupName(0), "root");
  EXPECT_TRUE(UserInGroup(0, 0));
  const uid_t nobody = std::numeric_limits<uid_t>::max() - 7;
  EXPECT_EQ(UserName(nobody), std::to_string(nobody));
  EXPECT_EQ(GroupName(static_cast<gid_t>(nobody)), std::to_string(nobody));
  EXPECT_FALSE(UserInGroup(nobody, 0));
  EXPECT_TRUE(UserInGroup(::getuid(), ::getgid()) ||
              UserName(::getuid()) == std::to_string(::getuid()));
}

}  // namespace
}  // namespace lx4170
