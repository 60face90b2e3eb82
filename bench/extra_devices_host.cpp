// SPDX-License-Identifier: MIT

#include "bench/extra_devices_host.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.h"

namespace lx4170::bench {
namespace {

constexpr HostStatus kNotFound = -5;    // as libusb answers a call that has no object
constexpr HostStatus kNoSupport = -12;  // as libusb answers what the device cannot do

HostStatus Answer(DeviceRequest& request, std::span<const std::uint8_t> bytes) {
  // The shortest of the answer, the length asked for and the caller's buffer wins, so a long
  // answer is cut and a short one reported as it is. The 12-byte string descriptor of "QP-20" in a
  // 256-byte request sets wLenDone to 12.
  const std::size_t n = std::min<std::size_t>({bytes.size(), request.wLength, request.data.size()});
  std::copy_n(bytes.begin(), n, request.data.begin());
  request.wLenDone = static_cast<std::uint32_t>(n);
  return kHostSuccess;
}

// An interface that is not the printer: a keyboard, or a printer of another make that
// tells who it is through its strings and its device ID.
class ExtraInterface final : public UsbInterface {
 public:
  ExtraInterface(OtherKind kind, int n) : printer_(kind == OtherKind::kPrinter), n_(n) {}

  HostStatus GetInterfaceClass(std::uint8_t& value) override {
    // Class 7 with subclass 1 and protocol 2 is a bidirectional printer; class 3 with 1 and 1 is a
    // boot keyboard. A search that filters on the class drops the keyboard without a control
    // request, while the printer has to be asked for its identity.
    value = printer_ ? 7 : 3;
    return kHostSuccess;
  }
  HostStatus GetInterfaceSubClass(std::uint8_t& value) override {
    value = 1;
    return kHostSuccess;
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& value) override {
    value = printer_ ? 2 : 1;
    return kHostSuccess;
  }
  void Accept() override {}
  HostStatus USBInterfaceOpen() override { return kHostSuccess; }
  HostStatus USBInterfaceClose() override { return kHostSuccess; }
  HostStatus GetAlternateSetting(std::uint8_t& value) override {
    value = 0;
    return kHostSuccess;
  }
  HostStatus SetAlternateInterface(std::uint8_t) override { return kNotFound; }
  HostStatus GetConfigurationValue(std::uint8_t& value) override {
    value = 1;
    return kHostSuccess;
  }
  HostStatus GetInterfaceNumber(std::uint8_t& value) override {
    value = 0;
    return kHostSuccess;
  }
  HostStatus GetDevice(std::uint32_t& device) override {
    // Bus 1 in the high byte and address 10 + n in the low one, so the first extra device is
    // 0x10A.
    device = static_cast<std::uint32_t>(0x100 + 10 + n_);
    return kHostSuccess;
  }
  HostStatus GetNumEndpoints(std::uint8_t& count) override {
    // With no endpoints there is no valid pipe number, which is why the pipe calls below answer
    // kNotFound.
    count = 0;
    return kHostSuccess;
  }
  HostStatus GetPipeProperties(std::uint8_t, PipeProperties&) override { return kNotFound; }
  HostStatus GetPipeStatus(std::uint8_t) override { return kNotFound; }
  HostStatus WritePipe(std::uint8_t, std::span<const std::uint8_t>) override { return kNotFound; }
  HostStatus ReadPipe(std::uint8_t, std::span<std::uint8_t>, std::uint32_t& received) override {
    received = 0;
    return kNotFound;
  }
  HostStatus DrainPipe(std::uint8_t, std::uint32_t& discarded) override {
    discarded = 0;
    return kNotFound;
  }
  HostStatus ControlRequest(std::uint8_t, DeviceRequest& request) override {
    // Cleared first, so that each refusal below reports no bytes, whatever the caller left in the
    // field.
    request.wLenDone = 0;
    if (!printer_) {
      return kNoSupport;
    }
    const std::string manufacturer = "Quillon";
    const std::string product = Format("QP-%d", 20 + n_);
    const std::string serial = Format("Q%07d", n_ + 1);
    // The standard request to read a descriptor, with the descriptor type in the high byte of
    // wValue and the index in the low one.
    if (request.bmRequestType == 0x80 && request.bRequest == 6) {
      const std::uint8_t type = request.wValue >> 8;
      const std::uint8_t index = request.wValue & 0xFF;
      if (type == 1) {
        // Two-byte fields are little-endian: 0x01, 0x2F is vendor 0x2F01, and n followed by 1 is
        // product 0x0100 + n, as OtherPrinter in desk_bus.cpp has it. The 1, 2, 3 near the end are
        // the string indices answered below.
        const std::array<std::uint8_t, 18> device{
            18, 1, 0, 2, 0, 0, 0, 64, 0x01, 0x2F, static_cast<std::uint8_t>(n_),
            1,  0, 1, 1, 2, 3, 1};
        return Answer(request, device);
      }
      // Other indices, including 0 for the list of languages, are refused.
      const std::string* text = index == 1   ? &manufacturer
                                : index == 2 ? &product
                                : index == 3 ? &serial
                                             : nullptr;
      if (type == 3 && text != nullptr) {
        // The length byte covers the two header bytes and two bytes per character, so a text may
        // have at most 126 characters. Each ASCII character becomes a UTF-16LE unit with a zero
        // high byte.
        std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text->size()), 3};
        for (const char c : *text) {
          d.push_back(static_cast<std::uint8_t>(c));
          d.push_back(0);
        }
        return Answer(request, d);
      }
      return kNoSupport;
    }
    // The printer class request for the device ID.
    if (request.bmRequestType == 0xA1 && request.bRequest == 0) {
      const std::string id = "MFG:" + manufacturer + ";MDL:" + product + ";CMD:ESC/P;CLS:PRINTER;";
      // The length is big-endian, unlike the descriptor fields, and counts its own two bytes: the
      // 44 characters for QP-20 give 0x00, 0x2E.
      std::vector<std::uint8_t> d{static_cast<std::uint8_t>((id.size() + 2) >> 8),
                                  static_cast<std::uint8_t>((id.size() + 2) & 0xFF)};
      d.insert(d.end(), id.begin(), id.end());
      return Answer(request, d);
    }
    return kNoSupport;
  }

 private:
  bool printer_;
  int n_;
};

class ExtraIterator final : public UsbInterfaceIterator {
 public:
  ExtraIterator(std::unique_ptr<UsbInterfaceIterator> inner, OtherKind kind, int count)
      : inner_(std::move(inner)), kind_(kind), count_(count) {}

  bool Next() override {
    // With a count of 2, the first two calls set current_ to 0 and 1, and the third goes to the
    // inner iterator.
    if (next_ < count_) {
      current_ = next_++;
      return true;
    }
    // Sends CreateInterface to the inner iterator from here on; otherwise it would make the last
    // extra interface again.
    current_ = -1;
    return inner_->Next();
  }
  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    if (current_ >= 0) {
      out = std::make_unique<ExtraInterface>(kind_, current_);
      return kHostSuccess;
    }
    return inner_->CreateInterface(out);
  }

 private:
  std::unique_ptr<UsbInterfaceIterator> inner_;
  OtherKind kind_;
  int count_;
  int next_ = 0;
  int current_ = -1;
};

}  // namespace

HostStatus ExtraDevicesHost::GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) {
  std::unique_ptr<UsbInterfaceIterator> inner;
  const HostStatus status = inner_.GetMatchingServices(inner);
  // Drops whatever the caller held, so a failure leaves a null iterator. The extra interfaces
  // appear only when the inner host's own listing succeeds.
  out.reset();
  if (status == kHostSuccess && inner) {
    out = std::make_unique<ExtraIterator>(std::move(inner), kind_, count_);
  }
  return status;
}

}  // namespace lx4170::bench
