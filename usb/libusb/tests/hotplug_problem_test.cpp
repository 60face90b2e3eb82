// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>

#include "usb/libusb/hotplug_monitor.h"

namespace lx4170 {
namespace {

TEST(HotplugProblem, SaysWhatFailedAndWhatToDo) {
  EXPECT_EQ(HotplugProblem(0), "");
  // Only phrases are looked for, so the rest of the wording may change. LIBUSB_ERROR_IO has the
  // value -1, which is the number the second text must contain.
  EXPECT_NE(HotplugProblem(LIBUSB_ERROR_NOT_SUPPORTED).find("cannot report"), std::string::npos);
  EXPECT_NE(HotplugProblem(LIBUSB_ERROR_IO).find("libusb error -1"), std::string::npos);
  for (const int status : {LIBUSB_ERROR_NOT_SUPPORTED, LIBUSB_ERROR_IO}) {
    EXPECT_NE(HotplugProblem(status).find("read the settings again"), std::string::npos);
  }
}

}  // namespace
}  // namespace lx4170
