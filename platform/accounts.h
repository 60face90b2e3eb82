// SPDX-License-Identifier: MIT

#pragma once

// The user and group databases, through the reentrant calls, so that threads may ask
// at once.

#include <sys/types.h>

#include <string>

namespace lx4170 {

// The user's name, or its number where the databases do not know it.
std::string UserName(uid_t uid);
// The group's name, or its number where the databases do not know it.
std::string GroupName(gid_t gid);
// Whether the user has the group as its primary or a supplementary group; false for a
// user the databases do not know.
bool UserInGroup(uid_t uid, gid_t gid);

}  // namespace lx4170
