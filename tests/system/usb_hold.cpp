// SPDX-License-Identifier: MIT

// Holds a USB interface the way another libusb program would (a second settings tool,
// a scanner's driver), for the system test's busy case. Runs inside the test VM.
//
//   lx4170-usb-hold VID:PID [INTERFACE]
//
// Opens the first device with that vendor and product number through libusb, detaches
// the interface's kernel driver (0 by default) and claims it, prints "held" and waits
// for SIGTERM or SIGINT; then it releases the interface, which gives it back to the
// kernel driver. Exit 1 with a message when the device cannot be found, opened or
// claimed.

#include <libusb.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int Fail(const char* what, int status) {
  std::fprintf(stderr, "lx4170-usb-hold: %s: %s\n", what, libusb_error_name(status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned vendor = 0;
  unsigned product = 0;
  if (argc < 2 || argc > 3 || std::sscanf(argv[1], "%x:%x", &vendor, &product) != 2) {
    std::fputs("usage: lx4170-usb-hold VID:PID [INTERFACE]\n", stderr);
    return 2;
  }
  const int interface_number = argc == 3 ? std::atoi(argv[2]) : 0;

  // Block the stop signals before any thread exists, so that sigwait receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  libusb_context* context = nullptr;
  if (const int status = libusb_init(&context); status != 0) {
    return Fail("libusb", status);
  }
  libusb_device_handle* handle = libusb_open_device_with_vid_pid(
      context, static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product));
  if (handle == nullptr) {
    std::fprintf(stderr, "lx4170-usb-hold: no device %04x:%04x can be opened\n", vendor, product);
    return 1;
  }
  libusb_set_auto_detach_kernel_driver(handle, 1);
  if (const int status = libusb_claim_interface(handle, interface_number); status != 0) {
    return Fail("claim", status);
  }
  std::printf("held\n");
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  if (const int status = libusb_release_interface(handle, interface_number); status != 0) {
    return Fail("release", status);
  }
  libusb_close(handle);
  libusb_exit(context);
  std::printf("released\n");
  return 0;
}
