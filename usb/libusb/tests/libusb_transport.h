// SPDX-License-Identifier: MIT

#pragma once

// The transport over the real libusb, for the tests on the emulated bus: pauses
// recorded rather than waited for, the trace dropped. A fixture takes it as a base.

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/libusb/libusb_host.h"
#include "usb/usb.h"

namespace lx4170 {

class LibusbTransport {
 protected:
  // Each test's emulated printer is a new one at the same port and bus address: nothing
  // an earlier test left owed in the user's record applies to it.
  LibusbTransport() { cusb_.SetRecordFolder(std::nullopt); }

  RecordingPauseHook pauses_;
  ScopedPauseHook pause_scope_{pauses_};
  NullTraceSink trace_;
  ScopedTraceSink trace_scope_{trace_};
  LibusbHost host_;
  CUsb cusb_{host_};
};

}  // namespace lx4170
