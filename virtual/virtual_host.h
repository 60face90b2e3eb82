// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "usb/host.h"
#include "virtual/printer.h"

namespace lx4170 {

struct UsbDeviceIds {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// The vendor and product IDs of the virtual LX-4170QDW (its own, not a real printer's).
inline constexpr UsbDeviceIds kVirtualPrinterUsbIds{0x3F7A, 0x4170};

// The descriptors of the virtual LX-4170QDW, for backends that serve it elsewhere.
// A string index is 0 for an identity value that is empty (the device has no string).
std::array<std::uint8_t, 18> VirtualPrinterDeviceDescriptor(const VirtualIdentity& identity);
std::vector<std::uint8_t> VirtualPrinterConfigurationDescriptor(
    const std::optional<std::vector<std::uint8_t>>& alternate_settings = std::nullopt);

namespace virtual_host {
class Device;
class PrinterDevice;
}  // namespace virtual_host

// The host layer with three devices on it, enumerated in this order: a mass-storage
// device, a printer of another make ("Orvald" "TP-20"), and the virtual LX-4170QDW
// (left out while its `faults.connected` is false). The LX-4170QDW has one printer
// interface (number 0, configuration 1) with alternate setting 0 of protocol 1 and
// alternate setting 1 of protocol 2, each with a bulk OUT pipe (1) and a bulk IN pipe
// (2); or, with the state's `usb.alternate_settings`, the layout of a real printer, where
// a unidirectional setting has the bulk OUT pipe only. String descriptors are answered
// for any language ID. A read that receives nothing returns status 0 and no bytes after the
// read time-out, as a bulk read of the libusb backend does. The LX-4170QDW takes the
// printer class's SOFT_RESET on its open interface, or stalls it, as its
// `faults.soft_reset` says; the other devices stall it.
//
// Its failures carry the statuses the libusb backend gives for the same failures
// (host_error::), so that an alert shows the same number with either backend: kIo, a
// state file that cannot be used; kInvalidParam, no such pipe, or a call out of order;
// kNoDevice, the device has been unplugged; kNotFound, no such setting, or the interface
// is not open; kBusy, the interface is open elsewhere; kPipe, the device stalls the
// request.
//
// Each device's location (GetLocation) is a port of its own on bus 0 ("0-1", "0-2",
// "0-3" for a printer without a state file), a state file's printer the resolved path of
// its file (StateFile::resolved()).
//
// Interface objects keep their device alive; the alternate setting and the claim of
// an open interface belong to the device, as on a real one.
class VirtualHost : public UsbHost {
 public:
  static constexpr std::chrono::milliseconds kDefaultReadTimeout{100};

  // A printer in the given state; nothing is read or written on disk.
  explicit VirtualHost(PrinterState state = {},
                       std::chrono::milliseconds read_timeout = kDefaultReadTimeout,
                       WireLog* wire_log = nullptr);
  // A printer whose state lives in `state_file`: read now and at each MasterPort() and
  // GetMatchingServices(), written back after each change of the settings; every
  // transfer is appended to WireLogPath(state_file).
  explicit VirtualHost(const std::filesystem::path& state_file,
                       std::chrono::milliseconds read_timeout = kDefaultReadTimeout);
  // One LX-4170QDW per state file, in the order given, after the two other devices;
  // each with its own identity and wire log. Needs at least one file.
  explicit VirtualHost(const std::vector<std::filesystem::path>& state_files,
                       std::chrono::milliseconds read_timeout = kDefaultReadTimeout);
  ~VirtualHost() override;
  VirtualHost(const VirtualHost&) = delete;
  VirtualHost& operator=(const VirtualHost&) = delete;

  // Fails with host_error::kIo when no state file can be read; state_error() says why.
  // A printer whose file cannot be read keeps the state it had, and its interface does
  // not open (host_error::kIo) until the file can be read again.
  HostStatus MasterPort() override;
  bool MakeMatching() override { return true; }
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override;
  // A printer in a state file is shared with the other processes that use the file; one
  // made in memory is this process's alone.
  bool DevicesShared() const override { return shared_; }

  VirtualPrinter& printer();
  const VirtualPrinter& printer() const;
  // The bulk OUT transfers that reached the other devices, each as its bytes.
  const std::vector<std::vector<std::uint8_t>>& other_printer_received() const;
  const std::vector<std::vector<std::uint8_t>>& non_printer_received() const;
  // What went wrong with a state file at the last read or write (the first printer's
  // that failed); empty when it went well.
  const std::string& state_error() const;
  // What is wrong with the state file of the printer at `location` (its resolved state
  // file): the last read's or the last store's error; empty when nothing is.
  std::string state_error_at(std::string_view location) const;
  // Why the last change a printer took could not be stored (the first printer's that
  // failed), until one is stored again; empty when it was.
  const std::string& store_error() const;
  // Why a printer's wire log was not written (the first printer's that failed), naming
  // the file; empty when every line was written.
  std::string wire_log_error() const;
  // The three errors above for the host, or those of the printer at `location` (its
  // resolved state file).
  HostProblems Problems(std::optional<std::string_view> location) const override;

 private:
  HostStatus Reload();

  std::chrono::milliseconds read_timeout_;
  bool shared_ = true;
  std::shared_ptr<virtual_host::Device> non_printer_;
  std::shared_ptr<virtual_host::Device> other_printer_;
  std::shared_ptr<virtual_host::PrinterDevice> printer_;
  // The printers of the state files after the first.
  std::vector<std::shared_ptr<virtual_host::PrinterDevice>> more_printers_;
};

}  // namespace lx4170
