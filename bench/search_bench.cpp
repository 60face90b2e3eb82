// SPDX-License-Identifier: MIT

// The search for the printer (CUsb::UsbOpen, then UsbClose) through the real libusb
// on an emulated bus, with 20 other USB devices attached against one. Two desks: one
// of ordinary devices (keyboards, mice, storage, hubs, cameras, headsets), one of
// printers of another make, which the search must open and ask for their identity.
// The other devices come before the printer of the model in libusb's list, so that the search
// looks at every one of them; each benchmark says where the printer stood.
//
// The same over the virtual host, whose two other devices get 18 more in front of
// them, shows what the search itself costs per device, without a bus.
//
// Runs under umockdev-wrapper (the virtual host's benchmarks also run without it).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_main.h"
#include "bench/desk_bus.h"
#include "bench/extra_devices_host.h"
#include "platform/trace.h"
#include "usb/libusb/libusb_host.h"
#include "usb/model.h"
#include "usb/usb.h"
#include "virtual/virtual_host.h"

namespace lx4170::bench {
namespace {

// Where the printer's interface stands among the interfaces libusb lists (from 1),
// and how many there are.
std::pair<int, int> PrinterPlace(std::uint32_t printer) {
  LibusbHost host;
  std::unique_ptr<UsbInterfaceIterator> iterator;
  host.GetMatchingServices(iterator);
  int place = 0;
  int count = 0;
  while (iterator && iterator->Next()) {
    ++count;
    std::unique_ptr<UsbInterface> intf;
    std::uint32_t device = 0;
    if (iterator->CreateInterface(intf) == 0 && intf && intf->GetDevice(device) == 0 &&
        device == printer && place == 0) {
      place = count;
    }
  }
  return {place, count};
}

void TimeSearches(benchmark::State& state, UsbHost& host) {
  NullTraceSink trace;
  ScopedTraceSink scope(trace);
  CUsb usb(host);
  for (auto _ : state) {
    USBIOContext context;
    const UsbResult result = usb.UsbOpen(context, model::kManufacturer, model::kProduct, "");
    if (result != kUsbSuccess) {
      state.SkipWithError("the printer was not found");
      break;
    }
    usb.UsbClose(context);
  }
}

void Search(benchmark::State& state, OtherKind kind, int others) {
  DeskBus& bus = DeskBus::Get();
  if (!bus.Attach(kind, others)) {
    state.SkipWithError(bus.Problem().c_str());
    return;
  }
  LibusbHost host;
  TimeSearches(state, host);
  const auto [place, count] = PrinterPlace(bus.PrinterHandle());
  state.counters["printer_at"] = place;
  state.counters["interfaces"] = count;
}

// The virtual host has a mass-storage device and a printer of another make before the
// printer of the model; `extra` more of `kind` come before those.
void SearchVirtual(benchmark::State& state, OtherKind kind, int extra) {
  VirtualHost printer;
  ExtraDevicesHost host(printer, kind, extra);
  TimeSearches(state, host);
}

}  // namespace
}  // namespace lx4170::bench

int main(int argc, char** argv) {
  using namespace lx4170::bench;
  const std::string& problem = DeskBus::Get().Problem();
  struct Desk {
    const char* name;
    OtherKind kind;
  };
  const Desk desks[] = {{"desk", OtherKind::kDesk}, {"printers", OtherKind::kPrinter}};
  for (const Desk desk : desks) {
    for (const int others : {1, 20}) {
      const std::string name = std::string("search/") + desk.name + "/" + std::to_string(others);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [desk, others](auto& s) { Search(s, desk.kind, others); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
  }
  for (const Desk desk : desks) {
    for (const int others : {2, 20}) {
      const std::string name =
          std::string("search_virtual/") + desk.name + "/" + std::to_string(others);
      benchmark::RegisterBenchmark(
          name.c_str(), [desk, others](auto& s) { SearchVirtual(s, desk.kind, others - 2); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
  }
  const Results results =
      Results::Run(argc, argv,
                   {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true"});
  const char* what[] = {
      "the search with 20 ordinary USB devices attached vs one (real libusb, umockdev)",
      "the search with 20 printers of another make attached vs one (real libusb, umockdev)"};
  // Printers of another make are passed over by their strings in sysfs, which costs
  // less than the other devices' walk.
  const double goals[] = {2.0, 1.3};
  int i = 0;
  for (const char* desk : {"desk", "printers"}) {
    const std::string id = std::string("search_20_vs_1_") + desk;
    const auto one = results.Find(std::string("search/") + desk + "/1");
    const auto twenty = results.Find(std::string("search/") + desk + "/20");
    if (one && twenty) {
      PrintResult(id, twenty->seconds / one->seconds, "x", goals[i], what[i]);
      PrintResult(id + "_one", one->seconds * 1e3, "ms", std::nullopt, "the search with one");
      PrintResult(id + "_twenty", twenty->seconds * 1e3, "ms", std::nullopt,
                  "the search with twenty");
    } else {
      PrintNotMeasured(id, problem.empty() ? "a benchmark did not run" : problem);
    }
    const auto few = results.Find(std::string("search_virtual/") + desk + "/2");
    const auto many = results.Find(std::string("search_virtual/") + desk + "/20");
    if (few && many) {
      PrintResult(std::string("search_virtual_20_vs_2_") + desk, many->seconds / few->seconds, "x",
                  std::nullopt,
                  i == 0 ? "the same over the virtual host, 20 other devices (18 keyboards) vs 2"
                         : "the same over the virtual host, 20 other devices (18 printers of "
                           "another make) vs 2");
      PrintResult(std::string("search_virtual_20_") + desk, many->seconds * 1e6, "us", std::nullopt,
                  "the search over the virtual host with twenty");
    }
    ++i;
  }
  return results.ok() ? 0 : 1;
}
