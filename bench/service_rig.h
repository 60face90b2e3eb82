// SPDX-License-Identifier: MIT

#pragma once

// The settings service as the command-line tool sets it up: choice lists in memory
// filled with the settings' titles, value fields that keep their text, a progress bar
// that draws nothing, and the target identity of the model. The transport's trace is dropped, as
// lx4170ctl drops it without --verbose; log lines go to the default sink.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "platform/trace.h"
#include "settings/memory_ports.h"
#include "settings/usb_com.h"

namespace lx4170::bench {

// The English texts of the few keys the service looks up on a read.
class BenchStrings final : public StringsTable {
 public:
  std::string localizedString(std::string_view key) const override;
};

class NoProgress final : public ProgressReporter {
 public:
  void setProgressBarValue(double) override {}
};

class CountingAlerts final : public AlertPresenter {
 public:
  void runAlert(std::string_view, std::int32_t, std::string_view, std::string_view) override {
    ++count;
  }
  int count = 0;
};

class ServiceRig {
 public:
  explicit ServiceRig(UsbHost& host);
  ServiceRig(const ServiceRig&) = delete;
  ServiceRig& operator=(const ServiceRig&) = delete;

  CUsbCom& service() { return service_; }
  // The text the current-value field of `mode` (1 to 5) shows.
  const std::string& shown(SettingMode mode) const;
  int alerts() const { return alerts_.count; }

 private:
  NullTraceSink trace_;
  ScopedTraceSink trace_scope_{trace_};
  BenchStrings strings_;
  std::array<ChoiceListInMemory, 5> lists_;
  std::array<ValueFieldInMemory, 5> fields_;
  NoProgress progress_;
  CountingAlerts alerts_;
  CUsbCom service_;
};

}  // namespace lx4170::bench
