// SPDX-License-Identifier: MIT

#pragma once

// Where the window learns of printers of the model arriving and leaving, on the Qt
// event loop.

#include <functional>
#include <string>

#include "usb/hotplug.h"

namespace lx4170 {

class HotplugSource {
 public:
  virtual ~HotplugSource() = default;

  // Starts watching. `wake` is called from the event loop whenever events may be
  // waiting; the owner then calls Dispatch() when no command runs. The printers present
  // already are handed over by the first Dispatch(). False when arrivals cannot be
  // noticed; problem() says why.
  virtual bool Start(HotplugListener& listener, std::function<void()> wake) = 0;
  // Hands every event noted so far to the listener, oldest first. Never inside an
  // exchange: the listener may run exchanges.
  virtual void Dispatch() = 0;
  // Why Start() failed, for the log; empty when it did not.
  virtual std::string problem() const = 0;
};

}  // namespace lx4170
