// SPDX-License-Identifier: MIT

#include "usb/libusb/hotplug_monitor.h"

#include <libusb.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/format.h"
#include "platform/log.h"
#include "usb/libusb/context.h"
#include "usb/libusb/descriptors.h"
#include "usb/libusb/devices.h"

namespace lx4170 {
namespace {

// Reports printers being plugged in and out, in two stages. While libusb handles events, its
// callback filters devices, reads their sysfs texts and queues changes under a mutex; Dispatch
// later takes the queue and calls the listener. The owner calls Start once, waits on the
// descriptors and timeout given here, then calls HandleEvents and Dispatch. Impl holds the state
// both stages share, and its address is what libusb hands back to the callbacks.
const char* ChangeName(HotplugChange change) {
  return change == HotplugChange::kArrived ? "arrived" : "left";
}

}  // namespace

struct LibusbHotplugMonitor::Impl {
  explicit Impl(HotplugListener& l) : listener(l) {}

  HotplugListener& listener;
  libusb_context* context = nullptr;
  HostStatus contextStatus = 0;
  // Set only after a successful registration, so it also tells Start and the destructor whether
  // there is something registered.
  std::optional<libusb_hotplug_callback_handle> callback;
  PollFdWatcher* watcher = nullptr;

  mutable std::mutex mutex;  // guards what the callbacks write
  std::vector<HotplugEvent> pending;
  // The printers that arrived and have not left, by bus and address.
  std::map<std::pair<std::uint8_t, std::uint8_t>, HotplugPrinter> present;

  // In libusb's event handling: reads only what the kernel and libusb already hold.
  void Note(libusb_device* device, libusb_hotplug_event event) {
    const std::pair key{libusb_get_bus_number(device), libusb_get_device_address(device)};
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
      const std::lock_guard lock(mutex);
      // A device that has left can no longer be asked for its texts, so the event carries the
      // entry stored on arrival. A device with no entry was not reported as arrived, and its
      // leaving is dropped.
      const auto known = present.find(key);
      if (known != present.end()) {
        pending.push_back({HotplugChange::kLeft, std::move(known->second)});
        present.erase(known);
      }
      return;
    }
    if (!libusb_backend::OffersPrinterInterface(device)) {
      return;
    }
    HotplugPrinter printer;
    printer.bus = key.first;
    printer.address = key.second;
    printer.port = libusb_backend::DeviceSysfsName(device);
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    if (!printer.port.empty()) {
      manufacturer = libusb_backend::ReadSysfsAttribute(printer.port, "manufacturer");
      product = libusb_backend::ReadSysfsAttribute(printer.port, "product");
      printer.serial = libusb_backend::ReadSysfsAttribute(printer.port, "serial");
    }
    const std::optional<HotplugMatch> match = MatchModel(manufacturer, product);
    if (!match) {
      return;
    }
    printer.match = *match;
    // Taken only after the descriptor and sysfs reads, so HasPending and Dispatch do not wait for
    // them.
    const std::lock_guard lock(mutex);
    // The printer is passed as a copy, which leaves the local one intact for the compare and the
    // move below.
    auto [known, added] = present.try_emplace(key, printer);
    if (!added) {
      if (known->second == printer) {
        return;  // the same arrival twice (enumeration at start and the kernel's event)
      }
      // Another printer now has this bus and address and no leave event was seen for the old one.
      // The leave is queued first, so the listener gets the two changes in order.
      pending.push_back({HotplugChange::kLeft, known->second});
      known->second = printer;
    }
    pending.push_back({HotplugChange::kArrived, std::move(printer)});
  }

  static int LIBUSB_CALL OnHotplug(libusb_context*, libusb_device* device,
                                   libusb_hotplug_event event, void* data) {
    static_cast<Impl*>(data)->Note(device, event);
    return 0;  // stay registered
  }

  static void LIBUSB_CALL OnPollFdAdded(int fd, short events, void* data) {
    if (PollFdWatcher* watcher = static_cast<Impl*>(data)->watcher) {
      watcher->PollFdAdded({fd, events});
    }
  }

  static void LIBUSB_CALL OnPollFdRemoved(int fd, void* data) {
    if (PollFdWatcher* watcher = static_cast<Impl*>(data)->watcher) {
      watcher->PollFdRemoved(fd);
    }
  }
};

LibusbHotplugMonitor::LibusbHotplugMonitor(HotplugListener& listener)
    : impl_(std::make_unique<Impl>(listener)) {
  impl_->context = libusb_backend::ProcessContext(impl_->contextStatus);
}

LibusbHotplugMonitor::~LibusbHotplugMonitor() {
  if (impl_->context == nullptr) {
    return;
  }
  // The callback holds a pointer to Impl, so it must be gone before Impl is destroyed; the same
  // goes for the notifiers below.
  if (impl_->callback) {
    libusb_hotplug_deregister_callback(impl_->context, *impl_->callback);
  }
  if (impl_->watcher != nullptr) {
    libusb_set_pollfd_notifiers(impl_->context, nullptr, nullptr, nullptr);
  }
}

HostStatus LibusbHotplugMonitor::Start() {
  // A second call would register the callback again, so it returns success without doing anything.
  if (impl_->callback) {
    return 0;
  }
  HostStatus status = impl_->contextStatus;
  // Without a context, the status keeps the error that libusb_init gave.
  if (impl_->context != nullptr) {
    status = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0 ? 0 : LIBUSB_ERROR_NOT_SUPPORTED;
  }
  if (status == 0) {
    libusb_hotplug_callback_handle handle = 0;
    // With LIBUSB_HOTPLUG_ENUMERATE, libusb also calls OnHotplug for devices already connected, so
    // events may be pending as soon as Start returns.
    status = libusb_hotplug_register_callback(
        impl_->context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
        LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, &Impl::OnHotplug, impl_.get(), &handle);
    if (status == 0) {
      impl_->callback = handle;
    }
  }
  Logf("HotplugMonitor:Start %d", status);
  if (status != 0) {
    Log(HotplugProblem(status));
  }
  return status;
}

bool LibusbHotplugMonitor::started() const {
  return impl_->callback.has_value();
}

std::vector<PollFd> LibusbHotplugMonitor::PollFds() const {
  std::vector<PollFd> result;
  if (impl_->context == nullptr) {
    return result;
  }
  // The array ends with a null pointer and belongs to the caller, who frees it after copying the
  // entries.
  const libusb_pollfd** list = libusb_get_pollfds(impl_->context);
  if (list == nullptr) {
    return result;
  }
  for (const libusb_pollfd** entry = list; *entry != nullptr; ++entry) {
    result.push_back({(*entry)->fd, (*entry)->events});
  }
  libusb_free_pollfds(list);
  return result;
}

void LibusbHotplugMonitor::SetPollFdWatcher(PollFdWatcher* watcher) {
  // The notifiers report later changes only; descriptors already open come from PollFds. The
  // pointer is stored before they are installed, so the first call finds it.
  impl_->watcher = watcher;
  if (impl_->context == nullptr) {
    return;
  }
  if (watcher != nullptr) {
    libusb_set_pollfd_notifiers(impl_->context, &Impl::OnPollFdAdded, &Impl::OnPollFdRemoved,
                                impl_.get());
  } else {
    libusb_set_pollfd_notifiers(impl_->context, nullptr, nullptr, nullptr);
  }
}

std::optional<std::chrono::milliseconds> LibusbHotplugMonitor::NextTimeout() const {
  // A nonzero answer means libusb's own descriptors also signal its timeouts, so the caller needs
  // no separate time limit.
  if (impl_->context == nullptr || libusb_pollfds_handle_timeouts(impl_->context) != 0) {
    return std::nullopt;
  }
  timeval left{};
  // 1 means a timeout is pending; 0 means none, and a negative value is an error. Both of those
  // give no value.
  if (libusb_get_next_timeout(impl_->context, &left) != 1) {
    return std::nullopt;
  }
  // Fractions of a millisecond are cut off: 1 s and 2500 us give 1002 ms.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::seconds(left.tv_sec) + std::chrono::microseconds(left.tv_usec));
}

HostStatus LibusbHotplugMonitor::HandleEvents() {
  if (impl_->context == nullptr) {
    return impl_->contextStatus;
  }
  // A zero time makes libusb handle what is ready and return without waiting.
  timeval zero{};
  return libusb_handle_events_timeout_completed(impl_->context, &zero, nullptr);
}

bool LibusbHotplugMonitor::HasPending() const {
  const std::lock_guard lock(impl_->mutex);
  return !impl_->pending.empty();
}

void LibusbHotplugMonitor::Dispatch() {
  std::vector<HotplugEvent> events;
  {
    // The queue is emptied under the lock, but the listener is called after its release, so a
    // listener that calls HasPending does not deadlock. Events queued meanwhile wait for the next
    // Dispatch.
    const std::lock_guard lock(impl_->mutex);
    events.swap(impl_->pending);
  }
  for (const HotplugEvent& event : events) {
    const HotplugPrinter& printer = event.printer;
    Logf("HotplugMonitor:%s %s bus %u address %u serial %s", ChangeName(event.change),
         printer.port.c_str(), printer.bus, printer.address,
         printer.serial ? printer.serial->c_str() : "(none)");
    impl_->listener.OnHotplug(event);
  }
}

std::string HotplugProblem(HostStatus status) {
  switch (status) {
    case 0:
      return {};
    case LIBUSB_ERROR_NOT_SUPPORTED:
      return "libusb on this system cannot report USB devices being plugged in and out: "
             "read the settings again after connecting the printer";
    case LIBUSB_ERROR_NO_MEM:
      return "not enough memory to watch the USB devices being plugged in and out";
    default:
      return Format(
          "cannot watch the USB devices being plugged in and out (libusb error %d): read "
          "the settings again after connecting the printer",
          status);
  }
}

}  // namespace lx4170
