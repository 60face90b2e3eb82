// SPDX-License-Identifier: MIT

#include "bench/host_recorder.h"

#include <algorithm>

#include "platform/format.h"

namespace lx4170::bench {
namespace {

// Each byte brings its own leading space, so no bytes give an empty text. The formats that append
// this therefore have no space before the %s.
std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += Format(" %02X", byte);
  }
  return text;
}

// Owns the real interface, passes each call on to it and adds one line per call to the shared log.
// The log is held by reference and must outlive the interface, whose destructor still writes to
// it.
class RecordingInterface final : public UsbInterface {
 public:
  RecordingInterface(std::unique_ptr<UsbInterface> inner, CallLog& log, int id)
      : inner_(std::move(inner)), log_(log), id_(id) {}
  // The body of a destructor runs before the members are destroyed, so this line is in the log
  // before the inner interface goes away. It makes the moment of release part of what is compared.
  ~RecordingInterface() override { Note("release"); }

  HostStatus GetInterfaceClass(std::uint8_t& value) override {
    return Value("GetInterfaceClass", inner_->GetInterfaceClass(value), value);
  }
  HostStatus GetInterfaceSubClass(std::uint8_t& value) override {
    return Value("GetInterfaceSubClass", inner_->GetInterfaceSubClass(value), value);
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& value) override {
    return Value("GetInterfaceProtocol", inner_->GetInterfaceProtocol(value), value);
  }
  void Accept() override {
    Note("Accept");
    inner_->Accept();
  }
  HostStatus USBInterfaceOpen() override {
    return Status("USBInterfaceOpen", inner_->USBInterfaceOpen());
  }
  HostStatus USBInterfaceClose() override {
    return Status("USBInterfaceClose", inner_->USBInterfaceClose());
  }
  HostStatus GetAlternateSetting(std::uint8_t& value) override {
    return Value("GetAlternateSetting", inner_->GetAlternateSetting(value), value);
  }
  HostStatus SetAlternateInterface(std::uint8_t setting) override {
    // The argument is in the line, so two runs that select different settings differ here even
    // when both calls succeed.
    return Status(Format("SetAlternateInterface %d", setting),
                  inner_->SetAlternateInterface(setting));
  }
  HostStatus GetConfigurationValue(std::uint8_t& value) override {
    return Value("GetConfigurationValue", inner_->GetConfigurationValue(value), value);
  }
  HostStatus GetInterfaceNumber(std::uint8_t& value) override {
    return Value("GetInterfaceNumber", inner_->GetInterfaceNumber(value), value);
  }
  HostStatus GetDevice(std::uint32_t& device) override {
    // Called before the line is made, so that the line can show the result. It shows `device`
    // after a failure too; if the inner interface left it alone, that is the caller's starting
    // value, and two callers with different ones would get different lines.
    const HostStatus status = inner_->GetDevice(device);
    Note(Format("GetDevice = %d, %u", status, device));
    return status;
  }
  HostStatus GetNumEndpoints(std::uint8_t& count) override {
    return Value("GetNumEndpoints", inner_->GetNumEndpoints(count), count);
  }
  HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& p) override {
    const HostStatus status = inner_->GetPipeProperties(pipe, p);
    Note(Format("GetPipeProperties %d = %d, %d %d %d %d %d", pipe, status, p.direction, p.number,
                p.transferType, p.maxPacketSize, p.interval));
    return status;
  }
  HostStatus GetPipeStatus(std::uint8_t pipe) override {
    return Status(Format("GetPipeStatus %d", pipe), inner_->GetPipeStatus(pipe));
  }
  HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) override {
    // The whole data is logged, so two writes of the same length with different bytes do not
    // compare equal.
    return Status(Format("WritePipe %d%s", pipe, Hex(bytes).c_str()),
                  inner_->WritePipe(pipe, bytes));
  }
  HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& received) override {
    // The bytes can be logged only after the call has filled the buffer. The room is logged too,
    // so that a reader asking for the full 32 bytes differs from one asking for the missing 20. A
    // read of nothing ends in "= 0," with no bytes.
    const HostStatus status = inner_->ReadPipe(pipe, buffer, received);
    Note(Format("ReadPipe %d room %zu = %d,%s", pipe, buffer.size(), status,
                Hex(buffer.first(std::min<std::size_t>(received, buffer.size()))).c_str()));
    return status;
  }
  HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) override {
    const HostStatus status = inner_->DrainPipe(pipe, discarded);
    Note(Format("DrainPipe %d = %d, %u", pipe, status, discarded));
    return status;
  }
  HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& r) override {
    const HostStatus status = inner_->ControlRequest(pipe, r);
    // Has the request's fields, the status and the number of bytes moved, but not the bytes: two
    // answers of equal length with different contents give the same line.
    Note(Format("ControlRequest %d %02X %02X %04X %04X %u = %d, %u", pipe, r.bmRequestType,
                r.bRequest, r.wValue, r.wIndex, r.wLength, status, r.wLenDone));
    return status;
  }

 private:
  // Starts the line with the number of the interface, as in "#2 USBInterfaceOpen = 0", so calls on
  // two candidates stay distinct.
  void Note(const std::string& text) { log_.push_back(Format("#%d ", id_) + text); }
  HostStatus Status(const std::string& call, HostStatus status) {
    Note(Format("%s = %d", call.c_str(), status));
    return status;
  }
  HostStatus Value(const char* call, HostStatus status, std::uint8_t value) {
    Note(Format("%s = %d, %d", call, status, value));
    return status;
  }

  std::unique_ptr<UsbInterface> inner_;
  CallLog& log_;
  int id_;
};

class RecordingIterator final : public UsbInterfaceIterator {
 public:
  RecordingIterator(std::unique_ptr<UsbInterfaceIterator> inner, CallLog& log)
      : inner_(std::move(inner)), log_(log) {}
  // Places the end of the search among the calls, so that keeping the iterator for a longer or
  // shorter time counts as a difference.
  ~RecordingIterator() override { log_.emplace_back("iterator released"); }

  bool Next() override {
    const bool more = inner_->Next();
    log_.push_back(more ? "Next" : "Next: no more");
    return more;
  }
  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    // Received in a local first, because the caller must get the recording wrapper and not the
    // real interface.
    std::unique_ptr<UsbInterface> inner;
    const HostStatus status = inner_->CreateInterface(inner);
    log_.push_back(Format("CreateInterface = %d", status));
    // Comes after the line above, so if the caller's pointer still held a recorded interface, its
    // release is logged behind this call. With no new interface the caller is left with null.
    out.reset();
    if (inner) {
      // Numbers start at 1 for each iterator, and a call that yields no interface uses none up.
      out = std::make_unique<RecordingInterface>(std::move(inner), log_, ++made_);
    }
    return status;
  }

 private:
  std::unique_ptr<UsbInterfaceIterator> inner_;
  CallLog& log_;
  int made_ = 0;
};

}  // namespace

HostStatus RecordingHost::MasterPort() {
  const HostStatus status = inner_.MasterPort();
  log_.push_back(Format("MasterPort = %d", status));
  return status;
}

bool RecordingHost::MakeMatching() {
  const bool made = inner_.MakeMatching();
  log_.push_back(made ? "MakeMatching" : "MakeMatching: none");
  return made;
}

HostStatus RecordingHost::GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) {
  std::unique_ptr<UsbInterfaceIterator> inner;
  const HostStatus status = inner_.GetMatchingServices(inner);
  log_.push_back(Format("GetMatchingServices = %d", status));
  // The caller's old iterator is dropped after the call is logged, and `out` stays null when the
  // inner host gave none.
  out.reset();
  if (inner) {
    out = std::make_unique<RecordingIterator>(std::move(inner), log_);
  }
  return status;
}

void RecordingPause::Pause(int n) {
  // Only logs and returns without waiting, so a recorded exchange does not take the time of its
  // pauses.
  log_.push_back(Format("Pause %d", n));
}

std::string FirstDifference(const CallLog& a, const CallLog& b) {
  // Only the common part can be compared entry by entry. The position in the message counts from
  // 1, so a difference at index 0 is "call 1".
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return Format("call %zu: \"%s\" against \"%s\"", i + 1, a[i].c_str(), b[i].c_str());
    }
  }
  // Reached when one log is the beginning of the other: five equal calls against seven gives "5
  // calls against 7". An empty result means that both logs are the same.
  if (a.size() != b.size()) {
    return Format("%zu calls against %zu", a.size(), b.size());
  }
  return std::string();
}

}  // namespace lx4170::bench
