// SPDX-License-Identifier: MIT

// Holds a USB interface the way another program would (a print job, a second
// settings tool), for the system test's busy case. Runs inside the test VM.
//
//   lx4170-usb-hold VID:PID [INTERFACE]
//
// Opens the interface (0 by default) of the first printer-class device with that vendor
// and product number through the libusb backend, which detaches its kernel driver and
// claims it, prints "held" and waits for SIGTERM or SIGINT; then it closes the
// interface, which releases it and gives it back to the kernel driver. Exit 1 with a
// message when the device or interface cannot be found, opened or claimed.

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "usb/host.h"
#include "usb/libusb/libusb_host.h"

namespace {

using lx4170::HostStatus;

int Fail(const char* what, HostStatus status) {
  std::fprintf(stderr, "lx4170-usb-hold: %s: status %d\n", what, static_cast<int>(status));
  return 1;
}

// The interface `number` of the device with that handle, or null.
std::unique_ptr<lx4170::UsbInterface> FindInterface(lx4170::UsbHost& host, std::uint32_t device,
                                                    unsigned number, HostStatus& status) {
  std::unique_ptr<lx4170::UsbInterfaceIterator> iterator;
  if (status = host.GetMatchingServices(iterator); status != 0) {
    return nullptr;
  }
  while (iterator->Next()) {
    std::unique_ptr<lx4170::UsbInterface> candidate;
    std::uint32_t handle = 0;
    std::uint8_t candidate_number = 0;
    if (iterator->CreateInterface(candidate) == 0 && candidate->GetDevice(handle) == 0 &&
        handle == device && candidate->GetInterfaceNumber(candidate_number) == 0 &&
        candidate_number == number) {
      return candidate;
    }
  }
  status = lx4170::host_error::kNotFound;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned vendor = 0;
  unsigned product = 0;
  if (argc < 2 || argc > 3 || std::sscanf(argv[1], "%x:%x", &vendor, &product) != 2) {
    std::fputs("usage: lx4170-usb-hold VID:PID [INTERFACE]\n", stderr);
    return 2;
  }
  const unsigned interface_number = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;

  // Block the stop signals before any thread exists, so that sigwait receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const lx4170::UsbDeviceListing listing = lx4170::ListPrinterDevices();
  if (listing.status != 0) {
    return Fail("USB devices", listing.status);
  }
  const lx4170::UsbDeviceInfo* found = nullptr;
  for (const lx4170::UsbDeviceInfo& info : listing.devices) {
    if (found == nullptr && info.vendorId == vendor && info.productId == product) {
      found = &info;
    }
  }
  if (found == nullptr || !found->canOpen()) {
    std::fprintf(stderr, "lx4170-usb-hold: no device %04x:%04x can be opened\n", vendor, product);
    return 1;
  }
  lx4170::LibusbHost host;
  HostStatus status = host.MasterPort();
  if (status != 0) {
    return Fail("libusb", status);
  }
  const std::unique_ptr<lx4170::UsbInterface> interface = FindInterface(
      host, lx4170::DeviceHandle(found->bus, found->address), interface_number, status);
  if (!interface) {
    return Fail("interface", status);
  }
  interface->Accept();
  if (status = interface->USBInterfaceOpen(); status != 0) {
    return Fail("claim", status);
  }
  std::printf("held\n");
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  if (status = interface->USBInterfaceClose(); status != 0) {
    return Fail("release", status);
  }
  std::printf("released\n");
  return 0;
}
