// SPDX-License-Identifier: MIT

#pragma once

// A host-layer decorator that puts extra USB interfaces, none of them the printer of the model,
// in front of those of the host it wraps: the search's own cost per device, without
// the cost of a bus (the umockdev benchmark has that).

#include <memory>

#include "bench/desk_bus.h"
#include "usb/host.h"

namespace lx4170::bench {

class ExtraDevicesHost final : public UsbHost {
 public:
  // `count` interfaces of `kind` come before the inner host's own.
  ExtraDevicesHost(UsbHost& inner, OtherKind kind, int count)
      : inner_(inner), kind_(kind), count_(count) {}

  HostStatus MasterPort() override { return inner_.MasterPort(); }
  bool MakeMatching() override { return inner_.MakeMatching(); }
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override;

 private:
  UsbHost& inner_;
  OtherKind kind_;
  int count_;
};

}  // namespace lx4170::bench
