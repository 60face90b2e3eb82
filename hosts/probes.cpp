// SPDX-License-Identifier: MIT

#include "hosts/probes.h"

#include "virtual/state_file.h"

namespace lx4170 {

// Passes a program's questions about USB devices and virtual printers' state files straight to the
// backends, adding no checks and keeping no state.
DeviceProbe ProbeDevice(const UsbDeviceInfo& device,
                        const std::filesystem::path& sysUsbDevicesDir) {
  return ProbePrinterDevice(device, sysUsbDevicesDir);
}

StateResult LoadVirtualState(const std::filesystem::path& stateFile) {
  return LoadStateFile(stateFile);
}

StateResult PeekVirtualState(const std::filesystem::path& stateFile) {
  return StateFile(stateFile).Peek();
}

}  // namespace lx4170
