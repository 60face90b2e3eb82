// SPDX-License-Identifier: MIT

#pragma once

namespace lx4170 {

// The application object as the windows see it.
class Application {
 public:
  virtual ~Application() = default;
  // Runs the delegate's will-terminate step and ends the event loop, so that the process
  // ends through the return from main. The caller returns at once and does nothing more.
  virtual void terminate() = 0;
};

}  // namespace lx4170
