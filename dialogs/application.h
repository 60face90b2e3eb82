#pragma once

namespace lx4170 {

// The application object as the windows see it.
class Application {
 public:
  virtual ~Application() = default;
  // Runs the delegate's will-terminate step and ends the process; it does not return
  // to its caller.
  virtual void terminate() = 0;
};

}  // namespace lx4170
