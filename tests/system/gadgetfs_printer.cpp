// SPDX-License-Identifier: MIT

// A printer with the layout of a real one, on the kernel's gadgetfs, served by our
// virtual printer. Runs inside the test VM.
//
//   lx4170-gadgetfs-printer serve STATEFILE GADGETFS [OPTION...]   e.g. GADGETFS = /dev/gadget
//
// Options: --ipp-first puts an IPP-over-USB interface (class 7/1/4, bulk OUT and IN, never
// served) at interface 0 and the printer at interface 1, as printers with driverless
// printing have it; --id-only gives no string descriptors but names maker and model in
// the device ID; --stall-device-id N stalls the first N GET_DEVICE_ID requests, as a busy
// printer may ("device id stalled" on standard output).
//
// Unlike the kernel's printer gadget, user space here writes the descriptors and answers
// every control request that gadgetfs passes on: string descriptors for any language
// ID, GET_DEVICE_ID with a length prefix that counts itself, GET_INTERFACE and
// SET_INTERFACE. The printer interface has alternate setting 0 of protocol 1 (bulk OUT
// only) and setting 1 of protocol 2 (bulk OUT and IN). The device ID names no maker or
// model, so a host can only identify the printer by its string descriptors.
//
// SOFT_RESET is taken (the printer drops the replies it holds) or stalled, as the state's
// `faults.soft_reset` says; a reply already handed to gadgetfs still goes out.
//
// Standard output records what happened: "serving", "setting N" for each
// SET_INTERFACE, "soft reset taken" or "soft reset refused" for each SOFT_RESET, "string I language
// 0xLLLL" for each string descriptor asked for, "out on setting N" for each bulk OUT transfer and
// "in on setting N" for each reply taken. Endpoint files cannot be polled: one thread blocks on
// each.

#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/gadgetfs.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/format.h"
#include "usb/descriptors.h"
#include "virtual/printer.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

namespace desc = usb_descriptor;
using Bytes = std::vector<std::uint8_t>;
using Clock = VirtualPrinter::Clock;

// dummy_udc's bulk endpoints used here, by their gadgetfs file names.
constexpr const char* kOutEndpointFile = "ep2out-bulk";
constexpr const char* kInEndpointFile = "ep1in-bulk";
constexpr std::uint8_t kOutAddress = 0x02;
constexpr std::uint8_t kInAddress = 0x81;
// The IPP-over-USB interface's, with --ipp-first.
constexpr std::uint8_t kIppOutAddress = 0x07;
constexpr std::uint8_t kIppInAddress = 0x86;
constexpr std::uint16_t kVendor = 0x1209;  // the test pair the cases look for
constexpr std::uint16_t kProduct = 0x0001;

volatile sig_atomic_t stop_requested = 0;

void OnStopSignal(int) {
  stop_requested = 1;
}

Bytes Endpoint(std::uint8_t address, std::uint16_t maxPacket) {
  const auto bytes = desc::EndpointDescriptor({address, kTransferBulk, maxPacket, 0});
  return Bytes(bytes.begin(), bytes.end());
}

// The configuration: interface 0 with setting 0 (protocol 1, bulk OUT) and setting 1
// (protocol 2, bulk OUT and IN); self-powered, 2 mA from the bus.
// With --ipp-first the printer interface is interface 1, after the IPP-over-USB one.
Bytes Configuration(std::uint16_t maxPacket, bool ippFirst) {
  const desc::Endpoint out{kOutAddress, kTransferBulk, maxPacket, 0};
  const desc::Endpoint in{kInAddress, kTransferBulk, maxPacket, 0};
  const desc::Endpoint ippOut{kIppOutAddress, kTransferBulk, maxPacket, 0};
  const desc::Endpoint ippIn{kIppInAddress, kTransferBulk, maxPacket, 0};
  if (ippFirst) {
    const desc::Setting settings[] = {{0, 0, 7, 1, desc::kProtocolIppOverUsb, {ippOut, ippIn}},
                                      {1, 0, 7, 1, 1, {out}},
                                      {1, 1, 7, 1, 2, {out, in}}};
    return desc::Configuration({1, 0xC0, 1}, settings);
  }
  const desc::Setting settings[] = {{0, 0, 7, 1, 1, {out}}, {0, 1, 7, 1, 2, {out, in}}};
  return desc::Configuration({1, 0xC0, 1}, settings);
}

struct Options {
  bool ippFirst = false;
  bool idOnly = false;
  int stallDeviceId = 0;
};

Bytes DeviceDescriptor(const Options& options) {
  desc::DeviceFields fields;
  fields.vendor = kVendor;
  fields.product = kProduct;
  if (!options.idOnly) {
    fields.manufacturer = desc::kManufacturerIndex;
    fields.productName = desc::kProductIndex;
    fields.serial = desc::kSerialIndex;
  }
  const auto bytes = desc::Device(fields);
  return Bytes(bytes.begin(), bytes.end());
}

std::optional<Bytes> StringDescriptor(const PrinterState& state, std::uint8_t index) {
  if (index == 0) {
    return Bytes(desc::kLanguages.begin(), desc::kLanguages.end());
  }
  const std::string* text = index == desc::kManufacturerIndex ? &state.identity.manufacturer
                            : index == desc::kProductIndex    ? &state.identity.product
                            : index == desc::kSerialIndex     ? &state.identity.serial
                                                              : nullptr;
  if (text == nullptr || text->empty()) {
    return std::nullopt;
  }
  return desc::String(*text);
}

void Record(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class Server {
 public:
  Server(const std::filesystem::path& state_file, const PrinterState& state, Options options)
      : state_file_(state_file),
        wire_log_(WireLogPath(state_file)),
        printer_(state, &wire_log_),
        options_(options),
        interface_(options.ippFirst ? 1 : 0) {
    printer_.OnSettingsChanged([this](const PrinterState& changed) {
      const std::string error = SaveStateFile(state_file_, changed);
      if (!error.empty()) {
        std::fprintf(stderr, "gadgetfs-printer: %s\n", error.c_str());
      }
    });
  }

  int Serve(const std::filesystem::path& gadgetfs) {
    directory_ = gadgetfs;
    // The controller's file is the one that is not an endpoint's.
    std::filesystem::path control;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(gadgetfs, error)) {
      if (!entry.path().filename().string().starts_with("ep")) {
        control = entry.path();
      }
    }
    ep0_.emplace(::open(control.c_str(), O_RDWR | O_CLOEXEC));
    if (!ep0_->valid()) {
      std::fprintf(stderr, "gadgetfs-printer: %s: %s\n", control.c_str(), std::strerror(errno));
      return 1;
    }
    Bytes setup{0, 0, 0, 0};  // tag 0: full-speed configuration, high-speed, device
    const Bytes full = Configuration(64, options_.ippFirst);
    const Bytes high = Configuration(512, options_.ippFirst);
    const Bytes device = DeviceDescriptor(options_);
    setup.insert(setup.end(), full.begin(), full.end());
    setup.insert(setup.end(), high.begin(), high.end());
    setup.insert(setup.end(), device.begin(), device.end());
    if (::write(ep0_->get(), setup.data(), setup.size()) != static_cast<ssize_t>(setup.size())) {
      std::fprintf(stderr, "gadgetfs-printer: cannot write the descriptors: %s\n",
                   std::strerror(errno));
      return 1;
    }
    std::printf("serving %s\n", control.c_str());
    std::fflush(stdout);
    while (!stop_requested) {
      usb_gadgetfs_event events[5];
      const ssize_t count = ::read(ep0_->get(), events, sizeof events);
      if (count < 0) {
        if (errno == EINTR || errno == EAGAIN) {
          continue;
        }
        std::fprintf(stderr, "gadgetfs-printer: events: %s\n", std::strerror(errno));
        return 1;
      }
      for (std::size_t i = 0; i < static_cast<std::size_t>(count) / sizeof events[0]; ++i) {
        if (events[i].type == GADGETFS_SETUP) {
          Setup(events[i].u.setup);
        }
      }
    }
    return 0;
  }

 private:
  void Answer(const usb_ctrlrequest& setup, const Bytes& data) {
    const std::size_t length = std::min<std::size_t>(data.size(), setup.wLength);
    if (::write(ep0_->get(), data.data(), length) < 0) {
      std::fprintf(stderr, "gadgetfs-printer: answer: %s\n", std::strerror(errno));
    }
  }
  void Ack() {
    if (::read(ep0_->get(), nullptr, 0) < 0) {
      std::fprintf(stderr, "gadgetfs-printer: ack: %s\n", std::strerror(errno));
    }
  }
  // A transfer in the wrong direction stalls ep0.
  void Stall(const usb_ctrlrequest& setup) {
    char none = 0;
    if ((setup.bRequestType & USB_DIR_IN) != 0) {
      (void)!::read(ep0_->get(), &none, 0);
    } else {
      (void)!::write(ep0_->get(), &none, 0);
    }
  }

  void Setup(const usb_ctrlrequest& setup) {
    const std::uint8_t type = setup.bRequestType;
    const std::uint8_t request = setup.bRequest;
    if (type == (USB_DIR_IN | USB_TYPE_STANDARD | USB_RECIP_DEVICE) &&
        request == USB_REQ_GET_DESCRIPTOR && setup.wValue >> 8 == USB_DT_STRING) {
      const std::uint8_t index = setup.wValue & 0xFF;
      Record(Format("string %d language 0x%04X", index, setup.wIndex));
      const std::lock_guard lock(mutex_);
      if (const std::optional<Bytes> string = StringDescriptor(printer_.state(), index)) {
        Answer(setup, *string);
      } else {
        Stall(setup);
      }
    } else if (type == (USB_DIR_OUT | USB_TYPE_STANDARD | USB_RECIP_DEVICE) &&
               request == USB_REQ_SET_CONFIGURATION) {
      if (setup.wValue == 1) {
        StartEndpoints();
      }
      Ack();
    } else if (type == (USB_DIR_OUT | USB_TYPE_STANDARD | USB_RECIP_INTERFACE) &&
               request == USB_REQ_SET_INTERFACE && setup.wIndex == interface_ &&
               setup.wValue <= 1) {
      alternate_ = static_cast<int>(setup.wValue);
      Record(Format("setting %d", alternate_.load()));
      Ack();
    } else if (type == (USB_DIR_IN | USB_TYPE_STANDARD | USB_RECIP_INTERFACE) &&
               request == USB_REQ_GET_INTERFACE && setup.wIndex == interface_) {
      Answer(setup, Bytes{static_cast<std::uint8_t>(alternate_.load())});
    } else if (type == (USB_DIR_OUT | USB_TYPE_STANDARD | USB_RECIP_INTERFACE) &&
               request == USB_REQ_SET_INTERFACE && options_.ippFirst && setup.wIndex == 0 &&
               setup.wValue == 0) {
      Ack();
    } else if (type == (USB_DIR_IN | USB_TYPE_CLASS | USB_RECIP_INTERFACE) && request == 0 &&
               setup.wIndex >> 8 == interface_ && stalled_device_ids_ < options_.stallDeviceId) {
      ++stalled_device_ids_;
      Record("device id stalled");
      Stall(setup);
    } else if (type == (USB_DIR_IN | USB_TYPE_CLASS | USB_RECIP_INTERFACE) && request == 0 &&
               setup.wIndex >> 8 == interface_) {
      // GET_DEVICE_ID: no maker or model in it, unless the strings have none.
      std::string text = "CMD:ESC/P;CLS:PRINTER;";
      if (options_.idOnly) {
        const std::lock_guard lock(mutex_);
        const VirtualIdentity& identity = printer_.state().identity;
        text = "MFG:" + identity.manufacturer + ";CMD:ESC/P;MDL:" + identity.product +
               ";CLS:PRINTER;SERN:" + identity.serial + ";";
      }
      Bytes id{0, static_cast<std::uint8_t>(text.size() + 2)};
      id.insert(id.end(), text.begin(), text.end());
      Answer(setup, id);
    } else if (type == (USB_DIR_IN | USB_TYPE_CLASS | USB_RECIP_INTERFACE) && request == 1) {
      Answer(setup, Bytes{0x18});  // GET_PORT_STATUS: selected, no error
    } else if (type == desc::kClassHostToInterface && request == desc::kSoftReset &&
               setup.wIndex == interface_) {
      bool taken = false;
      {
        const std::lock_guard lock(mutex_);
        taken = printer_.SoftReset();
      }
      Record(taken ? "soft reset taken" : "soft reset refused");
      if (taken) {
        Ack();
      } else {
        Stall(setup);
      }
    } else {
      Stall(setup);
    }
  }

  // Opens and configures the bulk endpoints (gadgetfs enables them with the speed of
  // the connection) and starts a thread on each.
  void StartEndpoints() {
    if (started_) {
      return;
    }
    started_ = true;
    const std::uint16_t fullPacket = 64;
    const std::uint16_t highPacket = 512;
    for (const bool in : {false, true}) {
      const std::filesystem::path file = directory_ / (in ? kInEndpointFile : kOutEndpointFile);
      const Fd& fd = endpoints_.emplace_back(::open(file.c_str(), O_RDWR | O_CLOEXEC));
      Bytes config{1, 0, 0, 0};
      const std::uint8_t address = in ? kInAddress : kOutAddress;
      const Bytes fullEndpoint = Endpoint(address, fullPacket);
      const Bytes highEndpoint = Endpoint(address, highPacket);
      config.insert(config.end(), fullEndpoint.begin(), fullEndpoint.end());
      config.insert(config.end(), highEndpoint.begin(), highEndpoint.end());
      if (!fd.valid() ||
          ::write(fd.get(), config.data(), config.size()) != static_cast<ssize_t>(config.size())) {
        std::fprintf(stderr, "gadgetfs-printer: %s: %s\n", file.c_str(), std::strerror(errno));
        continue;
      }
      std::thread(in ? &Server::ServeIn : &Server::ServeOut, this, fd.get()).detach();
    }
  }

  void ServeOut(int fd) {
    std::vector<std::uint8_t> buffer(16384);
    while (!stop_requested) {
      const ssize_t count = ::read(fd, buffer.data(), buffer.size());
      if (count < 0) {
        if (errno == EINTR) {
          continue;
        }
        std::fprintf(stderr, "gadgetfs-printer: bulk OUT: %s\n", std::strerror(errno));
        return;
      }
      Record(Format("out on setting %d", alternate_.load()));
      {
        const std::lock_guard lock(mutex_);
        printer_.Write(std::span(buffer.data(), static_cast<std::size_t>(count)), Clock::now());
      }
      reply_ready_.notify_one();
    }
  }

  // Each reply goes out in one write, which returns once the host has taken it.
  void ServeIn(int fd) {
    while (!stop_requested) {
      Bytes reply;
      {
        std::unique_lock lock(mutex_);
        reply = printer_.Read(16384, Clock::now());
        if (reply.empty()) {
          const auto next = printer_.NextReplyTime();
          const auto until = next ? *next : Clock::now() + std::chrono::milliseconds(200);
          reply_ready_.wait_until(lock, until);
          continue;
        }
      }
      if (::write(fd, reply.data(), reply.size()) < 0 && errno != EINTR) {
        std::fprintf(stderr, "gadgetfs-printer: bulk IN: %s\n", std::strerror(errno));
        return;
      }
      Record(Format("in on setting %d", alternate_.load()));
    }
  }

  std::filesystem::path state_file_;
  std::filesystem::path directory_;
  FileWireLog wire_log_;
  std::mutex mutex_;  // the printer, between the endpoint threads and ep0
  std::condition_variable reply_ready_;
  VirtualPrinter printer_;
  std::optional<Fd> ep0_;
  std::deque<Fd> endpoints_;
  std::atomic<int> alternate_{0};
  bool started_ = false;
  Options options_;
  int interface_;  // the printer interface's number
  int stalled_device_ids_ = 0;
};

int Main(int argc, char** argv) {
  Options options;
  bool usage = argc < 4 || std::string_view(argv[1]) != "serve";
  for (int i = 4; !usage && i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--ipp-first") {
      options.ippFirst = true;
    } else if (option == "--id-only") {
      options.idOnly = true;
    } else if (option == "--stall-device-id" && i + 1 < argc) {
      options.stallDeviceId = std::atoi(argv[++i]);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fputs(
        "usage: lx4170-gadgetfs-printer serve STATEFILE GADGETFS [--ipp-first] [--id-only] "
        "[--stall-device-id N]\n",
        stderr);
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  const StateResult loaded = LoadStateFile(argv[2]);
  if (!loaded.state) {
    std::fprintf(stderr, "gadgetfs-printer: %s\n", loaded.error.c_str());
    return 1;
  }
  Server server(argv[2], *loaded.state, options);
  const int status = server.Serve(argv[3]);
  // The endpoint threads may be blocked in the kernel: end without waiting for them.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace
}  // namespace lx4170

int main(int argc, char** argv) {
  return lx4170::Main(argc, argv);
}
