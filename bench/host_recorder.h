// SPDX-License-Identifier: MIT

#pragma once

// A host-layer decorator that writes down every call made through it, with its
// arguments and status, so that two ways of reading a setting can be shown to make
// the same host-layer calls. Pauses are written down by RecordingPause.

#include <memory>
#include <string>
#include <vector>

#include "platform/tick.h"
#include "usb/host.h"

namespace lx4170::bench {

using CallLog = std::vector<std::string>;

class RecordingHost final : public UsbHost {
 public:
  RecordingHost(UsbHost& inner, CallLog& log) : inner_(inner), log_(log) {}

  HostStatus MasterPort() override;
  bool MakeMatching() override;
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override;

 private:
  UsbHost& inner_;
  CallLog& log_;
};

// Writes "Pause n" into the log and returns at once.
class RecordingPause final : public PauseHook {
 public:
  explicit RecordingPause(CallLog& log) : log_(log) {}
  void Pause(int n) override;

 private:
  CallLog& log_;
};

// The first entry at which two logs differ, as a short text; empty when they are equal.
std::string FirstDifference(const CallLog& a, const CallLog& b);

}  // namespace lx4170::bench
