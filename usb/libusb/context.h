// SPDX-License-Identifier: MIT

#pragma once

#include <libusb.h>

#include "usb/host.h"

namespace lx4170::libusb_backend {

// The one libusb context of the process, which LibusbHost uses too; made on first use
// and ended at exit. Null when libusb_init failed, and `status` then holds its error.
libusb_context* ProcessContext(HostStatus& status);

}  // namespace lx4170::libusb_backend
