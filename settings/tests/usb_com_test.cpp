// SPDX-License-Identifier: MIT

// The settings service against the virtual LX-4170QDW, through the host layer and the
// real transport, with recording controls, progress, strings and alerts.

#include "settings/usb_com.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/tick.h"
#include "platform/trace.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// ---------------------------------------------------------------------------------------
// Recording ports

class RecordingChoiceList : public ChoiceList {
 public:
  // The start selection is stored as given, while selectItemAtIndex checks its range. A wrong
  // start index in the fixture would therefore stay in place and show up in numberless ways, so it
  // has to lie between -1 and the number of titles minus one.
  RecordingChoiceList(std::vector<std::string> titles, int selected)
      : titles_(std::move(titles)), selected_(selected) {}
  int numberOfItems() const override { return static_cast<int>(titles_.size()); }
  std::string itemTitleAtIndex(int index) const override {
    // at() throws std::out_of_range for a bad index. An index of -1 also ends there, because the
    // cast to std::size_t turns it into a huge number, so asking for the title of "nothing
    // selected" fails the test loudly instead of reading foreign memory.
    return titles_.at(static_cast<std::size_t>(index));
  }
  int indexOfSelectedItem() const override { return selected_; }
  void selectItemAtIndex(int index) override {
    // An index outside the list clears the selection to -1 instead of throwing or clamping. With
    // five titles, 4 is kept while 5 and -1 both give -1. The tests rely on this to produce the
    // "no entry selected" state through the same call that selects real entries.
    selected_ = index >= 0 && index < numberOfItems() ? index : -1;
  }
  int indexOfItemWithTitle(std::string_view title) const override {
    // The comparison is exact, including sign, decimals and unit, so "+0.5%" does not find
    // "+1.0%". With duplicate titles the lowest index wins. A miss returns -1, which is also the
    // index that selectItemAtIndex uses for no selection.
    const auto found = std::find(titles_.begin(), titles_.end(), title);
    return found == titles_.end() ? -1 : static_cast<int>(found - titles_.begin());
  }

 private:
  std::vector<std::string> titles_;
  int selected_;
};

class RecordingField : public ValueField {
 public:
  void setStringValue(std::string_view value) override { text = value; }
  // The start text is one that no expected value in these tests equals, so a field that the
  // service left alone can be told from one that it wrote.
  std::string text = "(initial)";
};

class RecordingProgress : public ProgressReporter {
 public:
  void setProgressBarValue(double value) override {
    // The number is recorded before the hook runs, so a hook that looks at `values` already finds
    // the current one. The hook runs synchronously inside the service's exchange, which lets a
    // test change the printer at a chosen point, as the test of the value that never settles does
    // at 100.
    values.push_back(value);
    if (on_value) {
      on_value(value);
    }
  }
  std::vector<double> values;
  std::function<void(double)> on_value;
};

// "[Key]" for every key except those in `missing`, which the table does not hold.
class BracketStrings : public StringsTable {
 public:
  std::string localizedString(std::string_view key) const override {
    // A missing key gives an empty string, not the key itself. An alert for such a key therefore
    // has a title made of the code alone: code 5 gives "5)".
    if (missing.count(std::string(key)) != 0) {
      return "";
    }
    return "[" + std::string(key) + "]";
  }
  std::set<std::string> missing;
};

struct Alert {
  std::string key;
  std::int32_t code = 0;
  std::string title;
  std::string button;
  // The defaulted comparison covers the four fields in order, so an expected alert has to match in
  // key, code, title and button. Comparing the title as well checks how the service joins text and
  // code, not just which key it chose.
  bool operator==(const Alert&) const = default;
};

// GoogleTest uses this operator when an assertion on alerts fails. Without it the message would
// show the raw bytes of the struct, which say nothing about the key or the code.
std::ostream& operator<<(std::ostream& out, const Alert& alert) {
  return out << "{" << alert.key << ", " << alert.code << ", \"" << alert.title << "\", \""
             << alert.button << "\"}";
}

// Table rows print as their names.
template <typename Case>
requires requires(const Case& c) {
  c.name;
}
// The constraint lets this overload take part only for types with a `name` member, so other
// parameter types, such as SettingMode, keep GoogleTest's own printing. GoogleTest finds PrintTo
// through argument-dependent lookup, so it has to stay in the namespace of the case structs.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// An alert as the service raises it with BracketStrings.
Alert Raised(std::string key, std::int32_t code) {
  // The title is built while `key` still holds its text, since the next statement moves it away.
  // For "TransmitError" and -9 the result is "[TransmitError]-9)": the bracketed text, the signed
  // code, then a closing parenthesis without an opening one.
  std::string title = "[" + key + "]" + std::to_string(code) + ")";
  return Alert{std::move(key), code, std::move(title), "[OKButton]"};
}

class RecordingAlerts : public AlertPresenter {
 public:
  void runAlert(std::string_view key, std::int32_t code, std::string_view title,
                std::string_view button) override {
    alerts.push_back(Alert{std::string(key), code, std::string(title), std::string(button)});
    // The alert is stored first and the hook runs after it, still inside the service's call. A
    // hook can thus capture what the window shows at the moment the alert comes up, which a check
    // after the call could not tell from a later update.
    if (on_alert) {
      on_alert();
    }
  }
  std::vector<Alert> alerts;
  std::function<void()> on_alert;
};

// ---------------------------------------------------------------------------------------
// Failures the virtual printer cannot produce by itself: passes every call on to the
// virtual host and fails the n-th MasterPort or the n-th WritePipe (counted from 1 over
// the whole test) with a given status instead of passing it on.

class ScriptedInterface : public UsbInterface {
 public:
  // Takes over the real interface and keeps its own copy of the script function. The copy still
  // refers to the counters of the ScriptedHost that made it, so the numbering of writes runs on
  // across interfaces and does not restart with a new open.
  ScriptedInterface(std::unique_ptr<UsbInterface> inner, std::function<HostStatus()> write_script)
      : inner_(std::move(inner)), write_script_(std::move(write_script)) {}

  // This and the other plain forwarders hand back the inner status and output untouched. Apart
  // from a scripted write, what a test sees from an interface is therefore the behaviour of the
  // virtual printer itself.
  HostStatus GetInterfaceClass(std::uint8_t& v) override { return inner_->GetInterfaceClass(v); }
  HostStatus GetInterfaceSubClass(std::uint8_t& v) override {
    return inner_->GetInterfaceSubClass(v);
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& v) override {
    return inner_->GetInterfaceProtocol(v);
  }
  void Accept() override { inner_->Accept(); }
  HostStatus USBInterfaceOpen() override { return inner_->USBInterfaceOpen(); }
  HostStatus USBInterfaceClose() override { return inner_->USBInterfaceClose(); }
  HostStatus GetAlternateSetting(std::uint8_t& v) override {
    return inner_->GetAlternateSetting(v);
  }
  HostStatus SetAlternateInterface(std::uint8_t s) override {
    return inner_->SetAlternateInterface(s);
  }
  HostStatus GetConfigurationValue(std::uint8_t& v) override {
    return inner_->GetConfigurationValue(v);
  }
  HostStatus GetInterfaceNumber(std::uint8_t& v) override { return inner_->GetInterfaceNumber(v); }
  HostStatus GetDevice(std::uint32_t& d) override { return inner_->GetDevice(d); }
  HostStatus GetNumEndpoints(std::uint8_t& c) override { return inner_->GetNumEndpoints(c); }
  HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& p) override {
    return inner_->GetPipeProperties(pipe, p);
  }
  HostStatus GetPipeStatus(std::uint8_t pipe) override { return inner_->GetPipeStatus(pipe); }
  HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) override {
    // The script is asked before the bytes are passed on, and asking it counts the write. A
    // scripted failure therefore never reaches the printer or its wire log, but it still uses up a
    // number: if write 3 fails, the next WritePipe is number 4.
    const HostStatus status = write_script_();
    // An inner failure is returned as it is, so a status seen by the service can come from the
    // script or from the virtual printer. Listing kHostSuccess in the script has the same effect
    // as having no entry.
    return status != kHostSuccess ? status : inner_->WritePipe(pipe, bytes);
  }
  HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& received) override {
    return inner_->ReadPipe(pipe, buffer, received);
  }
  HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) override {
    return inner_->DrainPipe(pipe, discarded);
  }
  HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& request) override {
    return inner_->ControlRequest(pipe, request);
  }

 private:
  std::unique_ptr<UsbInterface> inner_;
  std::function<HostStatus()> write_script_;
};

// This layer exists only to carry the write script from the host to the interfaces. The iterator
// creates them, so wrapping the host alone would leave WritePipe out of reach.
class ScriptedIterator : public UsbInterfaceIterator {
 public:
  ScriptedIterator(std::unique_ptr<UsbInterfaceIterator> inner,
                   std::function<HostStatus()> write_script)
      : inner_(std::move(inner)), write_script_(std::move(write_script)) {}
  bool Next() override { return inner_->Next(); }
  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    std::unique_ptr<UsbInterface> intf;
    const HostStatus status = inner_->CreateInterface(intf);
    // The wrapper is made only when the inner iterator delivered an interface. On failure `out`
    // stays as the caller passed it and the inner status is returned, so the caller sees the same
    // outcome as without the wrapper.
    if (intf) {
      out = std::make_unique<ScriptedInterface>(std::move(intf), write_script_);
    }
    return status;
  }

 private:
  std::unique_ptr<UsbInterfaceIterator> inner_;
  std::function<HostStatus()> write_script_;
};

// The entry point for scripted failures: it counts MasterPort itself and, through the iterator and
// interface it wraps, each WritePipe. Scripts are public so that a test can fill them after Start,
// when the service already holds a reference to this host.
class ScriptedHost : public UsbHost {
 public:
  explicit ScriptedHost(UsbHost& inner) : inner_(inner) {}

  HostStatus MasterPort() override {
    // The counter is raised before the look-up, so the first call is number 1, and a call that is
    // made to fail is counted too. The next attempt gets the next number and passes unless it is
    // listed as well.
    const HostStatus status = Scripted(master_port_failures, ++master_port_calls);
    return status != kHostSuccess ? status : inner_.MasterPort();
  }
  bool MakeMatching() override { return inner_.MakeMatching(); }
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override {
    std::unique_ptr<UsbInterfaceIterator> iterator;
    const HostStatus status = inner_.GetMatchingServices(iterator);
    if (iterator) {
      // The lambda captures this object, and copies of it end up in the iterator and its
      // interfaces. The host must therefore outlive them. Because the copies share write_calls,
      // numbers continue over exchanges: a plain read uses writes 1 to 3, and the next exchange
      // opens with 4 and 5 and sends its command as 6.
      out = std::make_unique<ScriptedIterator>(
          std::move(iterator), [this] { return Scripted(write_failures, ++write_calls); });
    }
    return status;
  }

  // In these tests the service makes one such call per open, so the key is also the number of the
  // open. Key 1 stops the first exchange, and key 2 stops the read-back that follows a successful
  // single write.
  std::map<int, HostStatus> master_port_failures;  // call number → status
  std::map<int, HostStatus> write_failures;        // WritePipe number → status
  int master_port_calls = 0;
  int write_calls = 0;

 private:
  // A call number without an entry means success, so empty maps leave the host transparent. That
  // is the state in which the tests without scripted failures run.
  static HostStatus Scripted(const std::map<int, HostStatus>& script, int call) {
    const auto found = script.find(call);
    return found == script.end() ? kHostSuccess : found->second;
  }
  // Only a reference is kept. The fixture declares the virtual host before this wrapper, so
  // members are destroyed in the right order: wrapper first, then the host it points to.
  UsbHost& inner_;
};

// ---------------------------------------------------------------------------------------
// The wire log cut into exchanges: each open begins with the two opening commands, which
// are left out; each reply transfer shows as "in".
using Exchange = std::vector<std::string>;

// Turns a flat log into one list per open, so a test can compare which commands shared an open.
// The lines "out 1B 40", "out 1B 69 61 01", "out 55 0B 04 0E" and one "in ..." line become {{"out
// 55 0B 04 0E", "in"}}. An open after which nothing was logged stays visible as an empty inner
// list.
std::vector<Exchange> Exchanges(const std::vector<std::string>& lines) {
  std::vector<Exchange> exchanges;
  for (const std::string& line : lines) {
    // This line is the boundary: it starts a new exchange even when the previous one stayed empty.
    // Comparing the whole line matters, because a prefix test would also match other commands that
    // begin with the same bytes.
    if (line == "out 1B 40") {
      exchanges.emplace_back();
      continue;
    }
    if (line == "out 1B 69 61 01") {
      continue;
    }
    // Traffic logged before the first opening command still gets an exchange of its own. This
    // avoids calling back() on an empty vector and keeps unexpected traffic visible in the
    // comparison.
    if (exchanges.empty()) {
      exchanges.emplace_back();
    }
    // The bytes of a reply are dropped here, which keeps the expected lists short. Tests that care
    // about the value look at the reply buffer, the field or the log instead. A write of zero
    // bytes stays as the bare line "out".
    exchanges.back().push_back(line.starts_with("in") ? "in" : line);
  }
  return exchanges;
}

// `expected` appears in `lines` in this order, other lines allowed in between.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
  // The search position only moves forward, so a line found once is not used again. If `expected`
  // holds the same line twice, `lines` must hold it twice too. An empty `expected` succeeds at
  // once.
  auto at = lines.begin();
  for (const std::string& line : expected) {
    // Lines are compared in full, not by prefix. The search resumes where the previous one
    // stopped, so a line that occurs only before the last match is reported as missing or out of
    // order.
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) {
      return ::testing::AssertionFailure() << "missing or out of order: \"" << line << "\"";
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Because this matches prefixes, one call can count a whole family of lines: "settings[" counts
// the dump of a reply whatever its indices and values. A count of 0 proves that a step did not
// run, which InOrder cannot do.
std::size_t CountLines(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(),
                    [&](const std::string& line) { return line.starts_with(prefix); }));
}

// The 32 "settings[%d]:%X" lines of a reply whose byte 30 is `value`, the rest zero.
std::vector<std::string> ReplyLines(std::uint8_t value) {
  std::vector<std::string> lines;
  for (int i = 0; i < 32; ++i) {
    char hex[8];
    // "%X" neither pads nor adds a prefix, so 0x07 gives "7" and 0xF8 gives "F8". The value is
    // unsigned here; the signed form, such as -8, belongs to other log lines of the service.
    std::snprintf(hex, sizeof hex, "%X", i == 30 ? value : 0);
    lines.push_back("settings[" + std::to_string(i) + "]:" + hex);
  }
  return lines;
}

// The wire log line of one OUT transfer.
std::string OutLine(std::span<const std::uint8_t> bytes) {
  // An empty span yields just "out", the same text that the closing exchange of a reset leaves in
  // the wire log. With the bytes 55 0B 04 0E the line becomes "out 55 0B 04 0E".
  std::string line = "out";
  for (const std::uint8_t byte : bytes) {
    // The buffer fits exactly: a blank, two hex digits and the terminating zero. A wider format
    // would be cut off by snprintf, and the line would no longer match the wire log.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    line += hex;
  }
  return line;
}

// Three different codes are used so that a test can tell which failure was reported. If they were
// equal, an alert showing the status of an earlier failure would look the same as one showing its
// own.
constexpr HostStatus kStall = host_error::kPipe;     // -9
constexpr HostStatus kGone = host_error::kNoDevice;  // -4
constexpr HostStatus kBusy = host_error::kBusy;      // -6

// ---------------------------------------------------------------------------------------
// The service, its controls as the window holds them (start-up selections), and the
// virtual printer behind a scripted host.

class ServiceTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, not of this list, so each scope
  // object must stay declared after the recorder it is given. The start selections stand for the
  // value 0 in each list: index 4 is "0.0%" in the length list and index 2 is "0.0mm" in the cut
  // lists.
  ServiceTest()
      : log_scope_(log_),
        pause_scope_(pauses_),
        trace_scope_(trace_),
        power_(ChoiceTitles(ModePower, "[Raster]"), 0),
        command_(ChoiceTitles(ModeCommand, "[Raster]"), 0),
        length_(ChoiceTitles(ModeLength, "[Raster]"), 4),
        fullcut_(ChoiceTitles(ModeFullcut, "[Raster]"), 2),
        halfcut_(ChoiceTitles(ModeHalfcut, "[Raster]"), 2) {}

  // Creates the printer and the service with the model's identity, as start-up does.
  void Start(PrinterState state = {}, bool set_identity = true,
             std::chrono::milliseconds read_timeout = std::chrono::milliseconds(0)) {
    // The virtual host gets the wire log and a read time-out of zero by default, so a read without
    // an answer costs no real time. Tests about late replies pass a longer time-out, because they
    // need a waiting period in which a reply can arrive.
    virtual_ = std::make_unique<VirtualHost>(state, read_timeout, &wire_);
    // A new wrapper starts with empty scripts and counters at 0. Failure maps must therefore be
    // filled after Start; filled earlier there would be no host to hold them, and their numbers
    // count from here.
    host_ = std::make_unique<ScriptedHost>(*virtual_);
    com_ = std::make_unique<CUsbCom>(*host_, power_, command_, length_, fullcut_, halfcut_,
                                     power_value_, command_value_, length_value_, fullcut_value_,
                                     halfcut_value_, progress_, strings_, alerts_);
    // The empty serial still finds the virtual printer, which has a serial number of its own.
    // Skipping the call leaves manufacturer, product and serial absent, which the service keeps
    // distinct from empty.
    if (set_identity) {
      com_->SetDeviceInf("Varnesk", "LX-4170QDW", "");
    }
    // Creating the service and setting its identity write log lines. They are removed here so that
    // a test can compare the whole log with the lines of the one operation it runs.
    Clear();
  }

  // Only the recorded output is emptied. The call counters of host_, the texts of the fields, the
  // selections and the printer's own state go on, so a write number in a script still counts from
  // Start even after a Clear in between.
  void Clear() {
    wire_.lines.clear();
    log_.lines.clear();
    progress_.values.clear();
    alerts_.alerts.clear();
  }

  // Gives the control of a single setting. Any mode without a case of its own ends at the halfcut
  // list, so the group modes ModeBasicReset and ModeCalibrationReset must not be passed here; the
  // reset tests name the controls directly.
  RecordingChoiceList& List(SettingMode mode) {
    switch (mode) {
      case ModePower:
        return power_;
      case ModeCommand:
        return command_;
      case ModeLength:
        return length_;
      case ModeFullcut:
        return fullcut_;
      default:
        return halfcut_;
    }
  }
  // Must pair up with List: both take the same modes and both let halfcut be the default. A new
  // single setting needs a case in each, or its tests would look at the halfcut controls.
  RecordingField& Field(SettingMode mode) {
    switch (mode) {
      case ModePower:
        return power_value_;
      case ModeCommand:
        return command_value_;
      case ModeLength:
        return length_value_;
      case ModeFullcut:
        return fullcut_value_;
      default:
        return halfcut_value_;
    }
  }
  // Looks into the virtual printer directly instead of asking it over USB. The check adds nothing
  // to the wire log and does not depend on the read path, so it can show a write that succeeded
  // even when reading it back failed.
  const VirtualSettings& Stored() const { return virtual_->printer().state().settings; }
  // Cuts the log anew on each call, so the result covers what was recorded since the last Clear.
  // Keep a copy when several checks refer to the same state.
  std::vector<Exchange> Wire() const { return Exchanges(wire_.lines); }

  // The recorders come before com_ so that they are destroyed after it. The service writes
  // "CUsbCom:dealloc" when it goes, and holds references to the controls, so it has to be the
  // first of these objects to disappear.
  RecordingLogSink log_;
  ScopedLogSink log_scope_;
  RecordingPauseHook pauses_;
  ScopedPauseHook pause_scope_;
  RecordingTraceSink trace_;
  ScopedTraceSink trace_scope_;
  RecordingWireLog wire_;
  RecordingChoiceList power_, command_, length_, fullcut_, halfcut_;
  RecordingField power_value_, command_value_, length_value_, fullcut_value_, halfcut_value_;
  RecordingProgress progress_;
  BracketStrings strings_;
  RecordingAlerts alerts_;
  std::unique_ptr<VirtualHost> virtual_;
  std::unique_ptr<ScriptedHost> host_;
  // The last member is destroyed first. The service refers to host_, which in turn refers to
  // virtual_, so the three pointers have to stay declared in this order.
  std::unique_ptr<CUsbCom> com_;
};

// Only the stored settings differ from a default printer; status and faults keep their defaults.
// Positional values are in the order power, command mode, length, full cut, half cut, so {0, 0, 0,
// 7, 0} sets just the full cut.
PrinterState WithSettings(VirtualSettings settings) {
  PrinterState state;
  state.settings = settings;
  return state;
}

// A printer that is not connected leads to kUsbNoPrinter with an OS error of 0. That differs from
// a scripted MasterPort failure, which gives kUsbOpenFailed together with the scripted status.
PrinterState Disconnected() {
  PrinterState state;
  state.faults.connected = false;
  return state;
}

// The fault concerns the reply alone: the commands still arrive and appear in the wire log. With a
// set command this means that the printer may hold the new value although the operation reports a
// failed read.
PrinterState Replying(ReplyFault fault) {
  PrinterState state;
  state.faults.reply = fault;
  return state;
}

// ---------------------------------------------------------------------------------------
// Object, identity, logging of the small operations

TEST_F(ServiceTest, LifetimeAndIdentityAreLogged) {
  // Start is not used here because it clears the log, and the creation line is part of what this
  // test checks. The service therefore runs directly on the virtual host, without the scripted
  // wrapper.
  virtual_ = std::make_unique<VirtualHost>(PrinterState{}, std::chrono::milliseconds(0));
  auto com = std::make_unique<CUsbCom>(*virtual_, power_, command_, length_, fullcut_, halfcut_,
                                       power_value_, command_value_, length_value_, fullcut_value_,
                                       halfcut_value_, progress_, strings_, alerts_);
  EXPECT_FALSE(com->targetManufacturer());
  EXPECT_FALSE(com->targetProduct());
  EXPECT_FALSE(com->targetSerial());
  com->SetDeviceInf("Varnesk", "LX-4170QDW", "");
  // A change of selection by itself only leaves a log line. It reports no progress, so choosing an
  // entry is kept apart from applying it with SetSetting.
  com->comboBoxSelectionDidChange(&power_);
  // The service has to be destroyed before the log is compared, otherwise the last expected line
  // would not be there yet.
  com.reset();
  EXPECT_THAT(log_.lines, ElementsAre("CUsbCom:initCUsbCom", "CUsbCom:SetDeviceInf",
                                      "CUsbCom:comboBoxSelectionDidChange", "CUsbCom:dealloc"));
  EXPECT_TRUE(wire_.lines.empty());
  EXPECT_TRUE(progress_.values.empty());
}

// Absent and empty are two different states of an identity string, and the service has to keep
// them apart. The second call also shows that an absent value replaces an earlier one: the product
// set by Start is gone and not kept as a default.
TEST_F(ServiceTest, SetDeviceInfKeepsAbsentAbsentAndEmptyEmpty) {
  Start();
  EXPECT_EQ(com_->targetManufacturer(), "Varnesk");
  EXPECT_EQ(com_->targetProduct(), "LX-4170QDW");
  EXPECT_EQ(com_->targetSerial(), "");

  com_->SetDeviceInf("Varnesk", std::nullopt, "");
  EXPECT_EQ(com_->targetManufacturer(), "Varnesk");
  EXPECT_FALSE(com_->targetProduct().has_value());
  // An ASSERT is used because the next line dereferences the optional. With EXPECT the test would
  // go on after a failure and read an optional that holds nothing.
  ASSERT_TRUE(com_->targetSerial().has_value());
  EXPECT_EQ(*com_->targetSerial(), "");
}

TEST_F(ServiceTest, IdentityDecidesWhichPrinterAnswers) {
  // Our model's serial number: found. Another serial number: no printer (code 1).
  Start();
  // The same operation runs twice with only the serial changed, so the different result must come
  // from the identity. The first argument marks the read as a start-up one, which keeps a failure
  // from raising an alert.
  com_->SetDeviceInf("Varnesk", "LX-4170QDW", "000000000001");
  EXPECT_EQ(com_->GetSetting(1, ModeLength), kUsbSuccess);
  com_->SetDeviceInf("Varnesk", "LX-4170QDW", "999");
  EXPECT_EQ(com_->GetSetting(1, ModeLength), kUsbNoPrinter);
  EXPECT_TRUE(virtual_->other_printer_received().empty());
}

TEST_F(ServiceTest, WaitSleepsUntilTheTicksHaveAdvanced) {
  Start();
  const std::uint32_t before = TickCount();
  com_->wait(1);
  // wait(1) has to last 60 ticks. The unsigned difference is cast back to 32 bits so that it stays
  // right when the tick counter wraps: from 0xFFFFFFF0 to 0x0000002C it gives 0x3C, which is 60.
  EXPECT_GE(static_cast<std::uint32_t>(TickCount() - before), 60u);

  const auto start = std::chrono::steady_clock::now();
  // The argument is in seconds, so 0.05 means at least 50 ms. Only the lower bound is checked,
  // since a busy machine can make any sleep longer. The steady clock keeps changes of the system
  // time out of the measurement.
  com_->timeInterval(0.05);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  com_->timeInterval(-1);  // nothing to wait for
  com_->wait(0);
  EXPECT_TRUE(wire_.lines.empty());
}

// ---------------------------------------------------------------------------------------
// The two exchanges: results, progress numbers, recorded failure, log lines

struct ExchangeCase {
  // One row describes a single exchange, for GetSettings as well as SetSettings. The defaults
  // stand for an undisturbed success, so a row lists just what differs. An empty `wire` means that
  // the printer was not opened, while {{}} means it was opened and the command did not get
  // through.
  std::string name;
  PrinterState state = {};
  std::map<int, HostStatus> master_port_failures = {};
  std::map<int, HostStatus> write_failures = {};  // writes 1 and 2 are the opening commands
  bool two_commands = false;                      // SetSettings only
  UsbResult result = kUsbSuccess;
  std::vector<double> progress = {};
  // Host statuses are negative but are recorded as unsigned 32-bit numbers. kBusy, -6, is thus
  // expected as 0xFFFFFFFA. 0 means that the failure had no host status behind it, as with a
  // missing printer or a missing reply.
  std::uint32_t os_error = 0;  // recorded on failure
  std::vector<Exchange> wire = {};
};

class GetSettingsTest : public ServiceTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(GetSettingsTest, ReportsAndRecords) {
  const ExchangeCase& c = GetParam();
  Start(c.state);
  // The scripts are set after Start because Start creates host_. No USB call has been counted by
  // then, so the row's numbers begin with the exchange under test.
  host_->master_port_failures = c.master_port_failures;
  host_->write_failures = c.write_failures;
  const std::vector<std::uint8_t> command = *GetCommand(ModeFullcut);
  std::array<std::uint8_t, 32> reply{};

  EXPECT_EQ(com_->GetSettings(command, reply), c.result);
  // 20 comes first and 100 last in every row, also on failure. The numbers between show how far
  // the exchange got: without 50 the open failed, and without 80 the write failed. A lost reply
  // cannot be seen here, since it leaves the full series.
  EXPECT_EQ(progress_.values, c.progress);
  EXPECT_EQ(Wire(), c.wire);
  // The transport is new in each test, so after a success nothing has been recorded and both
  // values are 0. This would not hold after an earlier failure, because a later success does not
  // reset them.
  EXPECT_EQ(com_->transport().GetLastError(), c.result);
  EXPECT_EQ(com_->transport().GetLastOSError(), c.os_error);
  std::vector<std::string> lines{"CUsbCom:GetSettings"};
  // The OS error is logged only on failure, as a signed number: the recorded 0xFFFFFFFA appears as
  // -6. A failure without a host status still logs the line, with 0.
  if (c.result != kUsbSuccess) {
    lines.push_back("cusbLib->GetLastOSError() " +
                    std::to_string(static_cast<std::int32_t>(c.os_error)));
  }
  lines.push_back("CUsbCom:GetSettings out(" + std::to_string(c.result) + ")");
  // The whole log is compared, so an additional line fails the test as well as a missing one.
  EXPECT_EQ(log_.lines, lines);
  // The exchange itself stays silent. Raising an alert is left to the callers GetSetting,
  // SetSetting and TestPrint, which know the setting concerned and whether this is start-up.
  EXPECT_TRUE(alerts_.alerts.empty());
}

// The value 7 in the fourth place is the full cut, which the service shows as "+0.5mm".
const PrinterState kFullcutHalf = WithSettings({0, 0, 0, 7, 0});

// The rows follow an exchange from its open to its reply. Where a write is scripted to fail it is
// number 3, the command itself. The two reply faults differ in the wire log only: no "in" at all
// against an "in" with too few bytes. Both end in kUsbReadFailed with an OS error of 0.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, GetSettingsTest,
    ::testing::Values(ExchangeCase{.name = "Success",
                                   .state = kFullcutHalf,
                                   .progress = {20, 50, 80, 100},
                                   .wire = {{"out 55 0B 04 0E", "in"}}},
                      ExchangeCase{.name = "NoPrinter",
                                   .state = Disconnected(),
                                   .result = kUsbNoPrinter,
                                   .progress = {20, 100}},
                      ExchangeCase{.name = "OpenFails",
                                   .master_port_failures = {{1, kBusy}},
                                   .result = kUsbOpenFailed,
                                   .progress = {20, 100},
                                   .os_error = static_cast<std::uint32_t>(kBusy)},
                      // The command's own write fails: the write's code 4, not 5 or 6.
                      ExchangeCase{.name = "WriteFails",
                                   .write_failures = {{3, kStall}},
                                   .result = kUsbWriteFailed,
                                   .progress = {20, 50, 100},
                                   .os_error = static_cast<std::uint32_t>(kStall),
                                   .wire = {{}}},
                      ExchangeCase{.name = "NoReply",
                                   .state = Replying(ReplyFault::kNone),
                                   .result = kUsbReadFailed,
                                   .progress = {20, 50, 80, 100},
                                   .wire = {{"out 55 0B 04 0E"}}},
                      ExchangeCase{.name = "ShortReply",
                                   .state = Replying(ReplyFault::kShort),
                                   .result = kUsbReadFailed,
                                   .progress = {20, 50, 80, 100},
                                   .wire = {{"out 55 0B 04 0E", "in"}}}),
    [](const auto& p) { return p.param.name; });

TEST_F(ServiceTest, GetSettingsFillsTheReply) {
  Start(kFullcutHalf);
  std::array<std::uint8_t, 32> reply{};
  ASSERT_EQ(com_->GetSettings(*GetCommand(ModeFullcut), reply), kUsbSuccess);
  // Byte 30 of the 32-byte reply carries the value of the setting asked for. The same index is
  // used in the service's log and in ReplyLines.
  EXPECT_EQ(reply[30], 0x07);
}

class SetSettingsTest : public ServiceTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(SetSettingsTest, ReportsAndRecords) {
  const ExchangeCase& c = GetParam();
  Start(c.state);
  host_->master_port_failures = c.master_port_failures;
  host_->write_failures = c.write_failures;
  // The value to write becomes the last byte of the set command: 14 gives "55 0B 03 0E 0E", where
  // the final 0E is the value. A printer that stores it must answer the get command with 14 in
  // byte 30.
  const std::vector<std::uint8_t> set = *SetCommand(ModeFullcut, 14);
  const std::vector<std::uint8_t> get = *GetCommand(ModeFullcut);
  std::array<std::uint8_t, 32> reply;
  // 0xAA is a marker that none of the stored values here produces, so an untouched reply can be
  // recognised. Filling with zeros would not do, as 0 is a regular value.
  reply.fill(0xAA);

  // The get command is optional. Without it the service gets an empty reply span and returns after
  // the write. With it the set and get commands share one open, as the single exchange in the
  // expected wire log shows.
  const UsbResult result = c.two_commands
                               ? com_->SetSettings(set, std::span<const std::uint8_t>(get), reply)
                               : com_->SetSettings(set, std::nullopt, {});
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(progress_.values, c.progress);
  EXPECT_EQ(Wire(), c.wire);
  EXPECT_EQ(com_->transport().GetLastError(), c.result);
  EXPECT_EQ(com_->transport().GetLastOSError(), c.os_error);
  // These are cases in which there is nothing to read: no get command was given, or one of the two
  // commands was not written. A buffer changed here would mean that the service read a reply
  // nobody had asked for.
  if (!c.two_commands || c.result == kUsbFirstWriteFailed || c.result == kUsbCommandWriteFailed) {
    EXPECT_EQ(reply[30], 0xAA) << "nothing may be read";
  }
  if (c.result == kUsbSuccess && c.two_commands) {
    EXPECT_EQ(reply[30], 14);
  }
  EXPECT_TRUE(InOrder(log_.lines, {"CUsbCom:SetSettings",
                                   "CUsbCom:SetSettings out(" + std::to_string(c.result) + ")"}));
  // Exactly one such line on failure and none on success. A count is needed, since InOrder ignores
  // additional lines and would not notice the OS error being logged twice.
  EXPECT_EQ(CountLines(log_.lines, "cusbLib->GetLastOSError() "), c.result == 0 ? 0u : 1u);
}

// Once the printer is open, the progress series depends on the number of commands, not on the
// outcome: with two commands it is 20, 40, 60, 80, 100 even when the first write fails.
// OneCommandNeverReads uses a printer that does not answer and still succeeds, which proves that
// no read is attempted without a get command.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SetSettingsTest,
    ::testing::Values(ExchangeCase{.name = "TwoCommands",
                                   .two_commands = true,
                                   .progress = {20, 40, 60, 80, 100},
                                   .wire = {{"out 55 0B 03 0E 0E", "out 55 0B 04 0E", "in"}}},
                      ExchangeCase{.name = "OneCommand",
                                   .progress = {20, 40, 100},
                                   .wire = {{"out 55 0B 03 0E 0E"}}},
                      ExchangeCase{.name = "OneCommandNeverReads",
                                   .state = Replying(ReplyFault::kNone),
                                   .progress = {20, 40, 100},
                                   .wire = {{"out 55 0B 03 0E 0E"}}},
                      ExchangeCase{.name = "OpenFails",
                                   .state = Disconnected(),
                                   .two_commands = true,
                                   .result = kUsbNoPrinter,
                                   .progress = {20, 100}},
                      ExchangeCase{.name = "OpenFailsOneCommand",
                                   .master_port_failures = {{1, kGone}},
                                   .result = kUsbOpenFailed,
                                   .progress = {20, 100},
                                   .os_error = static_cast<std::uint32_t>(kGone)},
                      // Command 2 is not written and nothing is read.
                      ExchangeCase{.name = "FirstWriteFails",
                                   .write_failures = {{3, kStall}},
                                   .two_commands = true,
                                   .result = kUsbFirstWriteFailed,
                                   .progress = {20, 40, 60, 80, 100},
                                   .os_error = static_cast<std::uint32_t>(kStall),
                                   .wire = {{}}},
                      ExchangeCase{.name = "FirstWriteFailsOneCommand",
                                   .write_failures = {{3, kStall}},
                                   .result = kUsbFirstWriteFailed,
                                   .progress = {20, 40, 100},
                                   .os_error = static_cast<std::uint32_t>(kStall),
                                   .wire = {{}}},
                      ExchangeCase{.name = "SecondWriteFails",
                                   .write_failures = {{4, kGone}},
                                   .two_commands = true,
                                   .result = kUsbCommandWriteFailed,
                                   .progress = {20, 40, 60, 80, 100},
                                   .os_error = static_cast<std::uint32_t>(kGone),
                                   .wire = {{"out 55 0B 03 0E 0E"}}},
                      ExchangeCase{.name = "NoReply",
                                   .state = Replying(ReplyFault::kNone),
                                   .two_commands = true,
                                   .result = kUsbReadFailed,
                                   .progress = {20, 40, 60, 80, 100},
                                   .wire = {{"out 55 0B 03 0E 0E", "out 55 0B 04 0E"}}}),
    [](const auto& p) { return p.param.name; });

// The transport keeps its last failure through a later success. Whoever shows GetLastOSError must
// know that it can belong to an earlier operation; the test print refusals further down show that
// effect in an alert.
TEST_F(ServiceTest, ASuccessLeavesTheLastFailureRecorded) {
  Start();
  // Only the first open fails. The second GetSettings makes call number 2, which has no entry, and
  // goes through.
  host_->master_port_failures = {{1, kBusy}};
  std::array<std::uint8_t, 32> reply{};
  EXPECT_EQ(com_->GetSettings(*GetCommand(ModePower), reply), kUsbOpenFailed);
  EXPECT_EQ(com_->GetSettings(*GetCommand(ModePower), reply), kUsbSuccess);
  EXPECT_EQ(com_->transport().GetLastError(), kUsbOpenFailed);
  EXPECT_EQ(com_->transport().GetLastOSError(), static_cast<std::uint32_t>(kBusy));
}

// ---------------------------------------------------------------------------------------
// Reading and showing a setting

struct ReadCase {
  // `shown` is the text of the value field and `selected` the index in the list. They can disagree
  // on purpose: a value that decodes to a text but has no entry in the list gives that text
  // together with -1.
  std::string name;
  SettingMode mode;
  VirtualSettings stored;
  std::string shown;
  int selected;
};

class ReadTest : public ServiceTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, SelectsAndShowsTheValue) {
  const ReadCase& c = GetParam();
  Start(WithSettings(c.stored));
  // Moving the selection off its start position proves that the read sets it. Without this step a
  // value of 0 would pass even if the service left the list alone, since the lists start on the
  // entry for 0.
  List(c.mode).selectItemAtIndex(1);  // neither the default nor (mostly) the value

  EXPECT_EQ(com_->GetSetting(0, c.mode), kUsbSuccess);
  EXPECT_EQ(Field(c.mode).text, c.shown);
  EXPECT_EQ(List(c.mode).indexOfSelectedItem(), c.selected);
  EXPECT_TRUE(alerts_.alerts.empty());
  // A read in the ordinary case is one open with one get command and one reply. The expected
  // command comes from GetCommand, so this checks that the service sends the command of the right
  // setting, not its bytes.
  EXPECT_EQ(Wire(), (std::vector<Exchange>{{OutLine(*GetCommand(c.mode)), "in"}}));
}

// Entries and values are linked by text, not by position: command mode 3 is entry 1 and mode 1 is
// entry 2. A length value counts half percents, so -8 is "-4.0%". A cut value of 14 is one
// millimetre, so 7 gives "+0.5mm" and 3 gives 3/14, shown as "+0.2mm". Power 2 reads as ON, just
// like 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadTest,
    ::testing::Values(ReadCase{.name = "PowerOff",
                               .mode = ModePower,
                               .stored = {0, 0, 0, 0, 0},
                               .shown = "OFF",
                               .selected = 0},
                      ReadCase{.name = "PowerTwoIsOn",
                               .mode = ModePower,
                               .stored = {2, 0, 0, 0, 0},
                               .shown = "ON",
                               .selected = 1},
                      ReadCase{.name = "CommandEscP",
                               .mode = ModeCommand,
                               .stored = {0, 0, 0, 0, 0},
                               .shown = "ESC/P",
                               .selected = 0},
                      ReadCase{.name = "CommandRaster",
                               .mode = ModeCommand,
                               .stored = {0, 1, 0, 0, 0},
                               .shown = "[Raster]",
                               .selected = 2},
                      ReadCase{.name = "CommandZimbrel",
                               .mode = ModeCommand,
                               .stored = {0, 3, 0, 0, 0},
                               .shown = "Zimbrel Template",
                               .selected = 1},
                      ReadCase{.name = "LengthZero",
                               .mode = ModeLength,
                               .stored = {0, 0, 0, 0, 0},
                               .shown = "0.0%",
                               .selected = 4},
                      ReadCase{.name = "LengthF8",
                               .mode = ModeLength,
                               .stored = {0, 0, -8, 0, 0},
                               .shown = "-4.0%",
                               .selected = 0},
                      ReadCase{.name = "LengthPlus4",
                               .mode = ModeLength,
                               .stored = {0, 0, 8, 0, 0},
                               .shown = "+4.0%",
                               .selected = 8},
                      ReadCase{.name = "FullcutF9",
                               .mode = ModeFullcut,
                               .stored = {0, 0, 0, -7, 0},
                               .shown = "-0.5mm",
                               .selected = 1},
                      ReadCase{.name = "HalfcutPlus1",
                               .mode = ModeHalfcut,
                               .stored = {0, 0, 0, 0, 14},
                               .shown = "+1.0mm",
                               .selected = 4},
                      ReadCase{.name = "HalfcutZero",
                               .mode = ModeHalfcut,
                               .stored = {0, 0, 0, 0, 0},
                               .shown = "0.0mm",
                               .selected = 2},
                      // No entry for the value: nothing selected, the decoded text shown.
                      ReadCase{.name = "LengthWithoutEntry",
                               .mode = ModeLength,
                               .stored = {0, 0, 1, 0, 0},
                               .shown = "+0.5%",
                               .selected = -1},
                      ReadCase{.name = "CutWithoutEntry",
                               .mode = ModeFullcut,
                               .stored = {0, 0, 0, 3, 0},
                               .shown = "+0.2mm",
                               .selected = -1},
                      ReadCase{.name = "NegativeCutWithoutEntry",
                               .mode = ModeHalfcut,
                               .stored = {0, 0, 0, 0, -3},
                               .shown = "-0.2mm",
                               .selected = -1}),
    [](const auto& p) { return p.param.name; });

// The stored -8 travels as the byte F8 and has to be logged as -8 again, both when it is taken
// from byte 30 and when it is shown. A log line with 248 would mean that the sign was lost on the
// way.
TEST_F(ServiceTest, ReadLogsItsSteps) {
  Start(WithSettings({0, 0, -8, 0, 0}));
  com_->GetSetting(0, ModeLength);
  EXPECT_TRUE(
      InOrder(log_.lines, {"CUsbCom:GetSetting(isStartup:0)(mode:3)", "CUsbCom:GetSettings",
                           "CUsbCom:GetSettings out(0)", "GetSetting:result 0",
                           "GetSetting:settings[30] -8", "CUsbCom:ShowSetting(mode 3)(value -8)"}));
}

// Command mode 2 has no text at all, unlike a length without an entry, which still has one. The
// read counts as successful, and the service leaves selection and field as they were. Both are
// preset to the same entry so that any change would be noticed.
TEST_F(ServiceTest, CommandValueWithoutTextChangesNothing) {
  Start(WithSettings({0, 2, 0, 0, 0}));
  command_.selectItemAtIndex(1);
  command_value_.text = "Zimbrel Template";
  EXPECT_EQ(com_->GetSetting(0, ModeCommand), kUsbSuccess);
  EXPECT_EQ(command_.indexOfSelectedItem(), 1);
  EXPECT_EQ(command_value_.text, "Zimbrel Template");
  EXPECT_TRUE(alerts_.alerts.empty());
}

// `is_startup` is 0 unless a row sets it. The result code is expected either way; start-up only
// decides whether the user is told, so `alerts` is empty in the start-up rows.
struct ReadFailureCase {
  std::string name;
  PrinterState state = {};
  std::map<int, HostStatus> master_port_failures = {};
  std::int8_t is_startup = 0;
  UsbResult result = kUsbSuccess;
  std::vector<Alert> alerts = {};
};

class ReadFailureTest : public ServiceTest,
                        public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(ReadFailureTest, ShowsUnknownAndAlertsUnlessStartup) {
  const ReadFailureCase& c = GetParam();
  Start(c.state);
  host_->master_port_failures = c.master_port_failures;
  // Entry 3 is not the start selection, so the check below can show that a failed read keeps the
  // user's choice. The text changes to "[Unknown]", the selection does not.
  fullcut_.selectItemAtIndex(3);
  std::vector<std::string> shown_at_alert;
  // Notes the text of the field each time an alert comes up. This is the only way to check the
  // order, because after the call the field reads the same whether it was set before or after the
  // alert.
  alerts_.on_alert = [&] { shown_at_alert.push_back(fullcut_value_.text); };

  EXPECT_EQ(com_->GetSetting(c.is_startup, ModeFullcut), c.result);
  EXPECT_EQ(fullcut_value_.text, "[Unknown]");
  EXPECT_EQ(fullcut_.indexOfSelectedItem(), 3);
  EXPECT_EQ(alerts_.alerts, c.alerts);
  // The field already shows "Unknown" when the alert comes up.
  EXPECT_EQ(shown_at_alert, std::vector<std::string>(c.alerts.size(), "[Unknown]"));
}

// The code in the alert is the recorded OS error, not the result of the call. OpenFails therefore
// shows -6, while NoPrinter and NoReply show 0, although their result codes differ.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReadFailureTest,
    ::testing::Values(ReadFailureCase{.name = "NoPrinterAtStartup",
                                      .state = Disconnected(),
                                      .is_startup = 1,
                                      .result = kUsbNoPrinter},
                      ReadFailureCase{.name = "NoPrinter",
                                      .state = Disconnected(),
                                      .result = kUsbNoPrinter,
                                      .alerts = {Raised("GettingGetCommandError", 0)}},
                      ReadFailureCase{.name = "OpenFails",
                                      .master_port_failures = {{1, kBusy}},
                                      .result = kUsbOpenFailed,
                                      .alerts = {Raised("GettingGetCommandError", kBusy)}},
                      ReadFailureCase{.name = "NoReplyAtStartup",
                                      .state = Replying(ReplyFault::kNone),
                                      .is_startup = 1,
                                      .result = kUsbReadFailed},
                      ReadFailureCase{.name = "NoReply",
                                      .state = Replying(ReplyFault::kNone),
                                      .result = kUsbReadFailed,
                                      .alerts = {Raised("GettingGetCommandError", 0)}}),
    [](const auto& p) { return p.param.name; });

// ---------------------------------------------------------------------------------------
// Writing a setting: value byte, read-back, alerts by failure class

struct WriteCase {
  // `selected` goes into the list, `set_command` is what must leave for the printer, and `stored`
  // is what the printer holds afterwards. Keeping the last two apart shows both that the right
  // byte was sent and that the printer took it.
  std::string name;
  SettingMode mode;
  int selected;
  std::int8_t is_startup;
  std::string set_command;  // as the wire log shows it
  std::int8_t stored;       // in the printer afterwards
};

class WriteTest : public ServiceTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTest, WritesChecksAndReadsBack) {
  const WriteCase& c = GetParam();
  // Each setting starts with a value that no row writes. If the set command did not arrive, the
  // old value would still be there and the check of the stored value would fail; starting from 0
  // would hide that in the rows that write 0.
  Start(WithSettings({2, 2, 2, 3, -3}));  // none of them a value written below
  List(c.mode).selectItemAtIndex(c.selected);

  EXPECT_EQ(com_->SetSetting(c.is_startup, c.mode), kUsbSuccess);
  const std::vector<Exchange> wire = Wire();
  // A successful SetSetting opens the printer twice. The first exchange holds set command, get
  // command and reply, for comparing; the second is a separate GetSetting that updates the window.
  // ASSERT guards the indexing below.
  ASSERT_EQ(wire.size(), 2u);  // the write exchange, then the read-back
  ASSERT_EQ(wire[0].size(), 3u);
  EXPECT_EQ(wire[0][0], c.set_command);
  EXPECT_EQ(wire[0][1], wire[1][0]) << "the get command follows the set command";
  EXPECT_EQ(wire[0][2], "in");
  EXPECT_EQ(wire[1].size(), 2u);
  EXPECT_TRUE(alerts_.alerts.empty());

  const VirtualSettings& s = Stored();
  // The array is in the order of the modes, starting with ModePower as 1, hence the index c.mode -
  // 1. It covers the five single settings; a group mode would read past its end.
  const std::int8_t values[] = {s.power, s.command_mode, s.length, s.full_cut, s.half_cut};
  EXPECT_EQ(values[c.mode - 1], c.stored);
  // The read-back selects and shows what the printer holds.
  const std::string title = *DecodeValue(c.mode, c.stored, "[Raster]");
  EXPECT_EQ(Field(c.mode).text, title);
  // Text and selection are both compared with the decoded title, so the list entry and the field
  // have to say the same. This works because each value written in these rows has an entry.
  EXPECT_EQ(List(c.mode).titleOfSelectedItem(), title);
}

// At start-up the value written is 0 whatever is selected: length entry 8 sends 00. Outside
// start-up, no selection writes 0 for the power setting, whereas the adjustments refuse in that
// case. Negative values go out in two's complement, so -8 is F8 and -14 is F2.
INSTANTIATE_TEST_SUITE_P(Values, WriteTest,
                         ::testing::Values(WriteCase{.name = "PowerOn",
                                                     .mode = ModePower,
                                                     .selected = 1,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 70 00 01",
                                                     .stored = 1},
                                           WriteCase{.name = "PowerOff",
                                                     .mode = ModePower,
                                                     .selected = 0,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 70 00 00",
                                                     .stored = 0},
                                           WriteCase{.name = "PowerOnAtStartupWritesZero",
                                                     .mode = ModePower,
                                                     .selected = 1,
                                                     .is_startup = 1,
                                                     .set_command = "out 1B 69 55 70 00 00",
                                                     .stored = 0},
                                           WriteCase{.name = "PowerNothingSelectedWritesZero",
                                                     .mode = ModePower,
                                                     .selected = -1,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 70 00 00",
                                                     .stored = 0},
                                           WriteCase{.name = "CommandZimbrel",
                                                     .mode = ModeCommand,
                                                     .selected = 1,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 61 00 03",
                                                     .stored = 3},
                                           WriteCase{.name = "CommandRaster",
                                                     .mode = ModeCommand,
                                                     .selected = 2,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 61 00 01",
                                                     .stored = 1},
                                           WriteCase{.name = "CommandEscP",
                                                     .mode = ModeCommand,
                                                     .selected = 0,
                                                     .is_startup = 0,
                                                     .set_command = "out 1B 69 55 61 00 00",
                                                     .stored = 0},
                                           WriteCase{.name = "LengthMinus4",
                                                     .mode = ModeLength,
                                                     .selected = 0,
                                                     .is_startup = 0,
                                                     .set_command = "out 55 0B 03 0D F8",
                                                     .stored = -8},
                                           WriteCase{.name = "LengthPlus3",
                                                     .mode = ModeLength,
                                                     .selected = 7,
                                                     .is_startup = 0,
                                                     .set_command = "out 55 0B 03 0D 06",
                                                     .stored = 6},
                                           WriteCase{.name = "LengthAtStartupWritesZero",
                                                     .mode = ModeLength,
                                                     .selected = 8,
                                                     .is_startup = 1,
                                                     .set_command = "out 55 0B 03 0D 00",
                                                     .stored = 0},
                                           WriteCase{.name = "FullcutPlusHalf",
                                                     .mode = ModeFullcut,
                                                     .selected = 3,
                                                     .is_startup = 0,
                                                     .set_command = "out 55 0B 03 0E 07",
                                                     .stored = 7},
                                           WriteCase{.name = "HalfcutMinus1",
                                                     .mode = ModeHalfcut,
                                                     .selected = 0,
                                                     .is_startup = 0,
                                                     .set_command = "out 55 0B 03 0F F2",
                                                     .stored = -14},
                                           WriteCase{
                                               .name = "HalfcutNothingSelectedAtStartupWritesZero",
                                               .mode = ModeHalfcut,
                                               .selected = -1,
                                               .is_startup = 1,
                                               .set_command = "out 55 0B 03 0F 00",
                                               .stored = 0}),
                         [](const auto& p) { return p.param.name; });

TEST_F(ServiceTest, ApplyOfFullcutPutsTheseBytesOnTheWireAndLogsThem) {
  Start();
  fullcut_.selectItemAtIndex(3);  // "+0.5mm"
  ASSERT_EQ(com_->SetSetting(0, ModeFullcut), kUsbSuccess);
  // Here the raw log is compared, opening commands included, because Wire() leaves them out. The
  // two opening commands come before each exchange, once for the write and once for the read-back.
  EXPECT_THAT(wire_.lines,
              ElementsAre("out 1B 40", "out 1B 69 61 01", "out 55 0B 03 0E 07", "out 55 0B 04 0E",
                          ::testing::StartsWith("in "), "out 1B 40", "out 1B 69 61 01",
                          "out 55 0B 04 0E", ::testing::StartsWith("in ")));
  EXPECT_EQ(fullcut_value_.text, "+0.5mm");
  EXPECT_EQ(Stored().full_cut, 7);

  // The order matters: the get command is dumped before the exchange, and the value sent, the
  // value received and the full reply after it. The read-back begins only when the dump is
  // complete.
  std::vector<std::string> expected{"CUsbCom:SetSetting(isStartup:0)(mode:4)",
                                    "mptrGetCommand[0]:55",
                                    "mptrGetCommand[1]:B",
                                    "mptrGetCommand[2]:4",
                                    "mptrGetCommand[3]:E",
                                    "CUsbCom:SetSettings",
                                    "CUsbCom:SetSettings out(0)",
                                    "value(7)",
                                    "CUsbCom:SetSetting[30](7)"};
  const std::vector<std::string> reply = ReplyLines(0x07);
  expected.insert(expected.end(), reply.begin(), reply.end());
  expected.push_back("CUsbCom:GetSetting(isStartup:0)(mode:4)");
  EXPECT_TRUE(InOrder(log_.lines, expected));
  // The get command has four bytes and the reply 32, and each byte gets one line. The counts also
  // show that the read-back does not dump its command or its reply a second time.
  EXPECT_EQ(CountLines(log_.lines, "mptrGetCommand["), 4u);
  EXPECT_EQ(CountLines(log_.lines, "settings["), 32u);
  // The write's progress numbers, then the read-back's.
  EXPECT_EQ(progress_.values, (std::vector<double>{20, 40, 60, 80, 100, 20, 50, 80, 100}));
}

// The value sent is -8 and byte 30 of the reply is F8. Compared as an unsigned byte this would be
// 248 and would look like a mismatch, so the service has to compare signed numbers. The dump still
// shows the byte as F8.
TEST_F(ServiceTest, NegativeValueLogsAndMatchesSigned) {
  Start();
  length_.selectItemAtIndex(0);  // "-4.0%": -8 sent, F8 answered
  ASSERT_EQ(com_->SetSetting(0, ModeLength), kUsbSuccess);
  EXPECT_TRUE(alerts_.alerts.empty());
  EXPECT_TRUE(InOrder(log_.lines, {"value(-8)", "CUsbCom:SetSetting[30](-8)", "settings[30]:F8"}));
}

// `exchanges` counts opens that got as far as the opening commands, so a write that fails
// afterwards still counts as one. 0 means that the printer was never opened.
struct WriteFailureCase {
  std::string name;
  SettingMode mode = ModePower;
  PrinterState state = {};
  std::map<int, HostStatus> master_port_failures = {};
  std::map<int, HostStatus> write_failures = {};
  std::int8_t is_startup = 0;
  UsbResult result = kUsbSuccess;
  std::vector<Alert> alerts = {};
  std::size_t exchanges = 0;  // exchanges that reached the printer, read-back included
};

class WriteFailureTest : public ServiceTest,
                         public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, RaisesTheAlertOfItsClass) {
  const WriteFailureCase& c = GetParam();
  Start(c.state);
  host_->master_port_failures = c.master_port_failures;
  host_->write_failures = c.write_failures;
  // Picks an entry whose value is not 0: power ON sends 1, command entry 2 sends 1, and entry 0 of
  // the adjustments sends a negative number. The default printer holds 0, so a write that changes
  // nothing is not tested by accident.
  const int selected = c.mode == ModePower ? 1 : c.mode == ModeCommand ? 2 : 0;
  List(c.mode).selectItemAtIndex(selected);
  Field(c.mode).text = "before";

  EXPECT_EQ(com_->SetSetting(c.is_startup, c.mode), c.result);
  EXPECT_EQ(alerts_.alerts, c.alerts);
  EXPECT_EQ(Wire().size(), c.exchanges);
  // The return value stands for the write alone. When the write succeeds and only the read-back
  // fails, the result is still kUsbSuccess, so those rows skip this block: the field then does not
  // keep its old text.
  if (c.result != kUsbSuccess) {
    // No read-back: the window keeps its text and the user's selection.
    EXPECT_EQ(Field(c.mode).text, "before");
    EXPECT_EQ(List(c.mode).indexOfSelectedItem(), selected);
    EXPECT_EQ(CountLines(log_.lines, "CUsbCom:GetSetting("), 0u);
  }
}

// The alert key depends on how far the exchange got. A failed open or a set command that was not
// written gives the SetCommandError of the setting; a get command not written or a missing or
// short reply gives its GetCommandError. Start-up silences the alert of the read-back, but not
// that of the write itself.
INSTANTIATE_TEST_SUITE_P(
    Classes, WriteFailureTest,
    ::testing::Values(WriteFailureCase{.name = "NoPrinter",
                                       .mode = ModeLength,
                                       .state = Disconnected(),
                                       .result = kUsbNoPrinter,
                                       .alerts = {Raised("LengthSettingSetCommandError", 0)}},
                      WriteFailureCase{.name = "OpenFails",
                                       .mode = ModePower,
                                       .master_port_failures = {{1, kBusy}},
                                       .result = kUsbOpenFailed,
                                       .alerts = {Raised("PowerSettingSetCommandError", kBusy)}},
                      WriteFailureCase{.name = "SetCommandNotWritten",
                                       .mode = ModeCommand,
                                       .write_failures = {{3, kStall}},
                                       .result = kUsbFirstWriteFailed,
                                       .alerts = {Raised("CommandSettingSetCommandError", kStall)},
                                       .exchanges = 1},
                      WriteFailureCase{.name = "GetCommandNotWritten",
                                       .mode = ModeFullcut,
                                       .write_failures = {{4, kGone}},
                                       .result = kUsbCommandWriteFailed,
                                       .alerts = {Raised("FullcutSettingGetCommandError", kGone)},
                                       .exchanges = 1},
                      WriteFailureCase{.name = "NoReply",
                                       .mode = ModeLength,
                                       .state = Replying(ReplyFault::kNone),
                                       .result = kUsbReadFailed,
                                       .alerts = {Raised("LengthSettingGetCommandError", 0)},
                                       .exchanges = 1},
                      WriteFailureCase{.name = "ShortReply",
                                       .mode = ModeHalfcut,
                                       .state = Replying(ReplyFault::kShort),
                                       .result = kUsbReadFailed,
                                       .alerts = {Raised("HalfcutSettingGetCommandError", 0)},
                                       .exchanges = 1},
                      WriteFailureCase{.name = "NoPrinterAtStartupStillAlerts",
                                       .mode = ModePower,
                                       .state = Disconnected(),
                                       .is_startup = 1,
                                       .result = kUsbNoPrinter,
                                       .alerts = {Raised("PowerSettingSetCommandError", 0)}},
                      // The write succeeds and its read-back cannot open the printer.
                      WriteFailureCase{.name = "ReadBackFails",
                                       .mode = ModeLength,
                                       .master_port_failures = {{2, kGone}},
                                       .result = kUsbSuccess,
                                       .alerts = {Raised("GettingGetCommandError", kGone)},
                                       .exchanges = 1},
                      WriteFailureCase{.name = "ReadBackFailsAtStartup",
                                       .mode = ModeLength,
                                       .master_port_failures = {{2, kGone}},
                                       .is_startup = 1,
                                       .result = kUsbSuccess,
                                       .exchanges = 1}),
    [](const auto& p) { return p.param.name; });

// `selected` must name an entry whose value is not 0. The printer of this test ignores set
// commands and keeps 0, so writing 0 would match and raise no alert.
struct MismatchCase {
  std::string name;
  SettingMode mode;
  int selected;
  std::string key;
};

class MismatchTest : public ServiceTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(MismatchTest, AlertsWithZeroThenShowsWhatThePrinterHolds) {
  const MismatchCase& c = GetParam();
  PrinterState state;
  // The printer takes the set command and answers the get command, but stores nothing. The
  // transfer is thus free of errors, and only the comparison of the value sent with byte 30 can
  // reveal the difference.
  state.faults.ignore_set = true;
  Start(state);
  List(c.mode).selectItemAtIndex(c.selected);

  // A mismatch is reported to the user but is not a failure of the exchange, so the result stays
  // kUsbSuccess. Callers cannot detect it from the return value; a group reset goes on for the
  // same reason.
  EXPECT_EQ(com_->SetSetting(0, c.mode), kUsbSuccess);
  ASSERT_EQ(alerts_.alerts.size(), 1u);
  EXPECT_EQ(alerts_.alerts[0], Raised(c.key, 0));
  EXPECT_TRUE(alerts_.alerts[0].title.ends_with("0)"));
  EXPECT_EQ(Wire().size(), 2u);  // the read-back still runs
  // The printer still holds 0, so the read-back moves the window from the user's choice to the
  // text for 0. The user sees the alert first and then the value that is really in effect.
  const std::string title = *DecodeValue(c.mode, 0, "[Raster]");
  EXPECT_EQ(Field(c.mode).text, title);
  EXPECT_EQ(List(c.mode).titleOfSelectedItem(), title);
}

// There is one key per setting, compared letter for letter through Raised. The key is used to look
// up the text, so changing one means changing the strings table, the service and this row
// together.
INSTANTIATE_TEST_SUITE_P(Keys, MismatchTest,
                         ::testing::Values(MismatchCase{.name = "Power",
                                                        .mode = ModePower,
                                                        .selected = 1,
                                                        .key = "PowerSettingMatchingError"},
                                           MismatchCase{.name = "Command",
                                                        .mode = ModeCommand,
                                                        .selected = 1,
                                                        .key = "CommandSettingMatchingError"},
                                           MismatchCase{.name = "Length",
                                                        .mode = ModeLength,
                                                        .selected = 8,
                                                        .key = "LengthSettingMatchingError"},
                                           MismatchCase{.name = "Fullcut",
                                                        .mode = ModeFullcut,
                                                        .selected = 4,
                                                        .key = "FullcutSettingMatchingError"},
                                           MismatchCase{.name = "Halfcut",
                                                        .mode = ModeHalfcut,
                                                        .selected = 0,
                                                        .key = "HulfcutSettingMatchingError"}),
                         [](const auto& p) { return p.param.name; });

// Covers the three adjustments only. They can hold a value that has no entry in their list, and
// writing 0 instead would silently change a printer the user had set up otherwise. The power
// setting takes the other way and writes 0.
class NoEntrySelectedTest : public ServiceTest,
                            public ::testing::WithParamInterface<SettingMode> {};

TEST_P(NoEntrySelectedTest, ApplySendsNothingAndAsksForAValue) {
  Start();
  List(GetParam()).selectItemAtIndex(-1);
  Field(GetParam()).text = "+0.5%";
  EXPECT_EQ(com_->SetSetting(0, GetParam()), kNoValueSelected);
  EXPECT_EQ(alerts_.alerts, std::vector<Alert>{Raised("NoValueSelectedError", 0)});
  EXPECT_TRUE(wire_.lines.empty());
  EXPECT_TRUE(virtual_->printer().commands().empty());
  // The refusal comes before any USB call, so not even MasterPort is counted. Together with the
  // empty progress list this shows that the check is the first thing SetSetting does after it is
  // called.
  EXPECT_EQ(host_->master_port_calls, 0) << "the printer is not even opened";
  EXPECT_TRUE(progress_.values.empty());
  // The text stays, since it still describes what the printer holds. In practice this is the state
  // after reading a value such as 1, shown as "+0.5%" without an entry.
  EXPECT_EQ(Field(GetParam()).text, "+0.5%");
  EXPECT_EQ(CountLines(log_.lines, "SetSetting:no entry selected"), 1u);
}

// The same rule applies to a test print: without an entry there is no value to print with. The
// check has to come before the status request, otherwise the user would wait for the printer just
// to be asked for a value.
TEST_P(NoEntrySelectedTest, TestPrintSendsNothingAndAsksForAValue) {
  Start();
  List(GetParam()).selectItemAtIndex(-1);
  EXPECT_EQ(com_->TestPrint(GetParam()), kNoValueSelected);
  EXPECT_EQ(alerts_.alerts, std::vector<Alert>{Raised("NoValueSelectedError", 0)});
  EXPECT_TRUE(wire_.lines.empty());
  EXPECT_TRUE(virtual_->other_printer_received().empty());
  EXPECT_EQ(host_->master_port_calls, 0) << "not even the status request";
  EXPECT_EQ(CountLines(log_.lines, "TestPrint:no entry selected"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Adjustments, NoEntrySelectedTest,
                         ::testing::Values(ModeLength, ModeFullcut, ModeHalfcut),
                         [](const auto& test) {
                           return test.param == ModeLength    ? "Length"
                                  : test.param == ModeFullcut ? "Fullcut"
                                                              : "Halfcut";
                         });

TEST_F(ServiceTest, AValueWithoutEntryCanBeReplacedByChoosingOne) {
  // Read a value that has no entry, then choose one and apply it.
  Start(WithSettings({0, 0, 1, 0, 0}));
  // Value 1 is read as a start-up read and shows "+0.5%", for which the list has no entry, so the
  // selection becomes -1.
  com_->GetSetting(1, ModeLength);
  ASSERT_EQ(length_.indexOfSelectedItem(), -1);
  // The refusal is not lasting. It depends on the current selection alone, so choosing entry 5 is
  // enough for the next call to write 2 and show "+1.0%".
  EXPECT_EQ(com_->SetSetting(0, ModeLength), kNoValueSelected);
  length_.selectItemAtIndex(5);  // "+1.0%"
  EXPECT_EQ(com_->SetSetting(0, ModeLength), kUsbSuccess);
  EXPECT_EQ(Stored().length, 2);
  EXPECT_EQ(length_value_.text, "+1.0%");
}

// ---------------------------------------------------------------------------------------
// Group resets

TEST_F(ServiceTest, CalibrationResetRunsTenExchangesInOrder) {
  Start(WithSettings({1, 3, 6, -7, 14}));
  // These selections would write +4.0% and -1.0mm if they were used. The reset has to ignore them
  // and write 0, which the stored settings below confirm.
  length_.selectItemAtIndex(8);
  fullcut_.selectItemAtIndex(0);

  EXPECT_EQ(com_->SetSetting(1, ModeCalibrationReset), kUsbSuccess);
  const Exchange zero = {"out"};
  // Ten opens: for each of the three members a write with its get command and a read-back, then
  // the closing exchange, then one more read per member. The closing exchange is thus the seventh
  // open, a number the failure cases for resets rely on.
  EXPECT_EQ(Wire(), (std::vector<Exchange>{
                        {"out 55 0B 03 0D 00", "out 55 0B 04 0D", "in"},
                        {"out 55 0B 04 0D", "in"},
                        {"out 55 0B 03 0E 00", "out 55 0B 04 0E", "in"},
                        {"out 55 0B 04 0E", "in"},
                        {"out 55 0B 03 0F 00", "out 55 0B 04 0F", "in"},
                        {"out 55 0B 04 0F", "in"},
                        zero,  // the closing exchange: a write of zero bytes
                        {"out 55 0B 04 0D", "in"},
                        {"out 55 0B 04 0E", "in"},
                        {"out 55 0B 04 0F", "in"},
                    }));
  EXPECT_TRUE(alerts_.alerts.empty());
  // Power 1 and command mode 3 have to survive. A reset of one group must not touch the settings
  // of the other.
  EXPECT_EQ(Stored(), (VirtualSettings{1, 3, 0, 0, 0}));  // basic settings untouched
  EXPECT_EQ(length_value_.text, "0.0%");
  EXPECT_EQ(fullcut_value_.text, "0.0mm");
  EXPECT_EQ(halfcut_value_.text, "0.0mm");
  EXPECT_EQ(length_.indexOfSelectedItem(), 4);
  EXPECT_EQ(fullcut_.indexOfSelectedItem(), 2);

  // Members are written with isStartup set; the closing exchange logs the untouched
  // buffer and no get command.
  EXPECT_TRUE(InOrder(
      log_.lines,
      {"CUsbCom:SetSetting(isStartup:1)(mode:7)", "CUsbCom:SetSetting(isStartup:1)(mode:3)",
       "CUsbCom:SetSetting(isStartup:1)(mode:4)", "CUsbCom:SetSetting(isStartup:1)(mode:5)"}));
  // One dump of a get command for each of the three members. The closing exchange has no get
  // command, so it must not add a fourth.
  EXPECT_EQ(CountLines(log_.lines, "mptrGetCommand[0]"), 3u);
  // From the closing exchange on (the last write exchange of the reset).
  const auto closing_exchange =
      std::find(log_.lines.rbegin(), log_.lines.rend(), "CUsbCom:SetSettings");
  // The search runs backwards to find the last "CUsbCom:SetSettings". base() of a reverse iterator
  // points one element behind the one found, so std::prev steps back onto the line itself and the
  // tail includes it.
  const std::vector<std::string> tail(std::prev(closing_exchange.base()), log_.lines.end());
  // Nothing is read in the closing exchange, yet the value lines and the 32 lines of the reply are
  // logged. They show zeros because the buffer keeps its initial content, and the value compared
  // with them is 0 too, so no mismatch alert arises.
  std::vector<std::string> closing{"CUsbCom:SetSettings", "CUsbCom:SetSettings out(0)", "value(0)",
                                   "CUsbCom:SetSetting[30](0)"};
  const std::vector<std::string> zeros = ReplyLines(0);
  closing.insert(closing.end(), zeros.begin(), zeros.end());
  closing.push_back("CUsbCom:GetSetting(isStartup:1)(mode:3)");
  EXPECT_TRUE(InOrder(tail, closing));
  EXPECT_EQ(CountLines(tail, "mptrGetCommand["), 0u);
}

// The same scheme with two members: two opens per member, one for closing and two final reads make
// seven exchanges. The order matters when a member fails, because the ones after it are not
// written.
TEST_F(ServiceTest, BasicResetWritesPowerThenCommandMode) {
  Start(WithSettings({1, 1, 6, 7, 7}));
  EXPECT_EQ(com_->SetSetting(1, ModeBasicReset), kUsbSuccess);
  EXPECT_EQ(Wire(), (std::vector<Exchange>{
                        {"out 1B 69 55 70 00 00", "out 1B 69 55 70 01", "in"},
                        {"out 1B 69 55 70 01", "in"},
                        {"out 1B 69 55 61 00 00", "out 1B 69 55 61 01", "in"},
                        {"out 1B 69 55 61 01", "in"},
                        {"out"},
                        {"out 1B 69 55 70 01", "in"},
                        {"out 1B 69 55 61 01", "in"},
                    }));
  EXPECT_EQ(Stored(), (VirtualSettings{0, 0, 6, 7, 7}));
  EXPECT_EQ(power_value_.text, "OFF");
  EXPECT_EQ(command_value_.text, "ESC/P");
}

// The printer starts with the settings {1, 1, 2, 7, 7}.
struct ResetFailureCase {
  // `stored` is what the printer holds afterwards, so each row states how much of a reset remains
  // in effect after a failure. It has no useful default here, as the printer does not start with
  // zeros.
  std::string name;
  SettingMode mode = ModeBasicReset;
  bool ignore_set = false;
  std::map<int, HostStatus> master_port_failures = {};
  std::map<int, HostStatus> write_failures = {};
  UsbResult result = kUsbSuccess;
  std::vector<Alert> alerts = {};
  std::size_t exchanges = 0;  // that reached the printer
  VirtualSettings stored = {};
};

class ResetFailureTest : public ServiceTest,
                         public ::testing::WithParamInterface<ResetFailureCase> {};

// A group reset is a series of independent writes without a way back. When a member fails the rest
// is skipped, and the members already written keep their new value 0. The result and the alert are
// those of the member that failed.
TEST_P(ResetFailureTest, StopsWhereItFails) {
  const ResetFailureCase& c = GetParam();
  PrinterState state = WithSettings({1, 1, 2, 7, 7});
  state.faults.ignore_set = c.ignore_set;
  Start(state);
  host_->master_port_failures = c.master_port_failures;
  host_->write_failures = c.write_failures;
  EXPECT_EQ(com_->SetSetting(1, c.mode), c.result);
  EXPECT_EQ(alerts_.alerts, c.alerts);
  EXPECT_EQ(Wire().size(), c.exchanges);
  EXPECT_EQ(Stored(), c.stored);
}

// To find a write number, count 7 per finished member: 4 for its write exchange and 3 for its
// read-back. In the basic reset two members use 1 to 14, so the closing exchange starts at 15.
// PowerGetNotWritten stores 0 although it reports a failure, because the set command had already
// arrived.
INSTANTIATE_TEST_SUITE_P(
    Failures, ResetFailureTest,
    ::testing::Values(
        // The first member fails: the command mode is never written.
        ResetFailureCase{.name = "PowerCannotOpen",
                         .mode = ModeBasicReset,
                         .master_port_failures = {{1, kBusy}},
                         .result = kUsbOpenFailed,
                         .alerts = {Raised("PowerSettingSetCommandError", kBusy)},
                         .stored = {1, 1, 2, 7, 7}},
        ResetFailureCase{.name = "PowerNotWritten",
                         .mode = ModeBasicReset,
                         .write_failures = {{3, kStall}},
                         .result = kUsbFirstWriteFailed,
                         .alerts = {Raised("PowerSettingSetCommandError", kStall)},
                         .exchanges = 1,
                         .stored = {1, 1, 2, 7, 7}},
        ResetFailureCase{.name = "PowerGetNotWritten",
                         .mode = ModeBasicReset,
                         .write_failures = {{4, kGone}},
                         .result = kUsbCommandWriteFailed,
                         .alerts = {Raised("PowerSettingGetCommandError", kGone)},
                         .exchanges = 1,
                         .stored = {0, 1, 2, 7, 7}},
        // The second member fails after the first was written and read back: writes 1
        // to 7 are the length exchanges, 8 and 9 the next opening commands.
        ResetFailureCase{.name = "FullcutNotWritten",
                         .mode = ModeCalibrationReset,
                         .write_failures = {{10, kStall}},
                         .result = kUsbFirstWriteFailed,
                         .alerts = {Raised("FullcutSettingSetCommandError", kStall)},
                         .exchanges = 3,
                         .stored = {1, 1, 0, 7, 7}},
        // Mismatches are reported by each member and the group goes on.
        ResetFailureCase{.name = "MembersMismatch",
                         .mode = ModeCalibrationReset,
                         .ignore_set = true,
                         .alerts = {Raised("LengthSettingMatchingError", 0),
                                    Raised("FullcutSettingMatchingError", 0),
                                    Raised("HulfcutSettingMatchingError", 0)},
                         .exchanges = 10,
                         .stored = {1, 1, 2, 7, 7}},
        // The closing exchange (the seventh open) fails: "TransmitError", no reads.
        ResetFailureCase{.name = "ClosingCannotOpen",
                         .mode = ModeCalibrationReset,
                         .master_port_failures = {{7, kGone}},
                         .result = kUsbOpenFailed,
                         .alerts = {Raised("TransmitError", kGone)},
                         .exchanges = 6,
                         .stored = {1, 1, 0, 0, 0}},
        // Writes 15 and 16 open the closing exchange, 17 is its write of zero bytes.
        ResetFailureCase{.name = "ClosingNotWritten",
                         .mode = ModeBasicReset,
                         .write_failures = {{17, kStall}},
                         .result = kUsbFirstWriteFailed,
                         .alerts = {Raised("TransmitError", kStall)},
                         .exchanges = 5,
                         .stored = {0, 0, 2, 7, 7}}),
    [](const auto& p) { return p.param.name; });

// ---------------------------------------------------------------------------------------
// Test print

struct PrintCase {
  // `command` holds the complete bytes of the expected print command, and `log_line` the line with
  // the value behind it. The value comes from the selected entry, not from what the printer has
  // stored.
  std::string name;
  SettingMode mode;
  int selected;
  std::vector<std::uint8_t> command;
  std::string log_line;
};

class TestPrintTest : public ServiceTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(TestPrintTest, AsksForStatusThenPrintsOnOurModel) {
  const PrintCase& c = GetParam();
  Start();
  List(c.mode).selectItemAtIndex(c.selected);

  EXPECT_EQ(com_->TestPrint(c.mode), kUsbSuccess);
  // The virtual printer keeps test prints in a list of their own. Exactly one entry shows both the
  // bytes and that the command was sent just once.
  EXPECT_THAT(virtual_->printer().test_prints(), ElementsAre(c.command));
  const std::vector<Exchange> wire = Wire();
  ASSERT_EQ(wire.size(), 2u);
  // The status request goes out in its own exchange before the print, since an open cover or
  // missing tape must stop the print before it is sent.
  EXPECT_EQ(wire[0], (Exchange{"out 1B 69 53", "in"}));
  EXPECT_EQ(wire[1].size(), 1u) << "nothing is read after a test print";
  // The status request went to our model, not to the other make found first.
  EXPECT_TRUE(virtual_->other_printer_received().empty());
  EXPECT_TRUE(virtual_->non_printer_received().empty());
  EXPECT_TRUE(alerts_.alerts.empty());
  // This is the series of one exchange with a single command, the print. The status request before
  // it reports no progress, otherwise its numbers would come first.
  EXPECT_EQ(progress_.values, (std::vector<double>{20, 40, 100}));
  EXPECT_TRUE(InOrder(log_.lines, {"CUsbCom:TestPrint", c.log_line, "status[0]:0", "status[31]:0",
                                   "CUsbCom:SetSettings", "CUsbCom:SetSettings out(0)"}));
  EXPECT_EQ(CountLines(log_.lines, "status["), 32u);
  EXPECT_EQ(Stored(), VirtualSettings{}) << "a test print stores nothing";
}

// The value goes in as one byte in two's complement. The cut commands carry it twice, 14 as 0E 0E
// and -7 as F9 F9, the length command once, -8 as F8, and both end with 00. The log shows cut
// values with a decimal place and length values as whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Commands, TestPrintTest,
    ::testing::Values(PrintCase{.name = "FullcutPlus1",
                                .mode = ModeFullcut,
                                .selected = 4,
                                .command = {0x54, 0x0D, 0x0E, 0x0E, 0x00},
                                .log_line = "CUsbCom:TestPrint:FullcutAdjustment:(14.0)"},
                      PrintCase{.name = "HalfcutMinusHalf",
                                .mode = ModeHalfcut,
                                .selected = 1,
                                .command = {0x54, 0x0E, 0xF9, 0xF9, 0x00},
                                .log_line = "CUsbCom:TestPrint:HalfcutAdjustment:(-7.0)"},
                      PrintCase{.name = "LengthZero",
                                .mode = ModeLength,
                                .selected = 4,
                                .command = {0x54, 0x0C, 0x00, 0x00},
                                .log_line = "CUsbCom:TestPrint:LengthAdjustment:(0)"},
                      PrintCase{.name = "LengthMinus4",
                                .mode = ModeLength,
                                .selected = 0,
                                .command = {0x54, 0x0C, 0xF8, 0x00},
                                .log_line = "CUsbCom:TestPrint:LengthAdjustment:(-8)"}),
    [](const auto& p) { return p.param.name; });

// A refusal because of the printer's status leaves `result` at kUsbSuccess, since the
// communication itself worked. Only the alert tells the user that nothing was printed.
struct RefusalCase {
  std::string name;
  SettingMode mode = ModeLength;
  PrinterState state = {};
  std::map<int, HostStatus> write_failures = {};
  UsbResult result = kUsbSuccess;
  std::vector<Alert> alerts = {};
  std::size_t exchanges = 0;  // that reached the printer
};

class TestPrintRefusalTest : public ServiceTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TestPrintRefusalTest, AlertsAndKeepsTheWindow) {
  const RefusalCase& c = GetParam();
  Start(c.state);
  host_->write_failures = c.write_failures;
  Field(c.mode).text = "before";
  // The selection is noted before the call, so the check holds for the start entry of whichever
  // list the row uses. A test print does not read settings back and has no reason to move it.
  const int selected = List(c.mode).indexOfSelectedItem();

  EXPECT_EQ(com_->TestPrint(c.mode), c.result);
  EXPECT_EQ(alerts_.alerts, c.alerts);
  EXPECT_EQ(Wire().size(), c.exchanges);
  EXPECT_TRUE(virtual_->printer().test_prints().empty());
  EXPECT_EQ(Field(c.mode).text, "before");
  EXPECT_EQ(List(c.mode).indexOfSelectedItem(), selected);
}

// Both conditions can be set together, which is needed to show that one alert is raised and which
// of the two wins.
PrinterState Status(bool cover_open, bool no_tape) {
  PrinterState state;
  state.status.cover_open = cover_open;
  state.status.no_tape = no_tape;
  return state;
}

// The failing step decides the alert. Anything wrong with the status exchange gives
// "TransmitError", whatever the setting; a print command that is not written gives the
// SetCommandError of its setting. The code is the recorded OS error, so a missing reply shows 0
// and a failed write its host status.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TestPrintRefusalTest,
    ::testing::Values(RefusalCase{.name = "CoverOpen",
                                  .mode = ModeLength,
                                  .state = Status(true, false),
                                  .alerts = {Raised("CoverOpenError", 0)},
                                  .exchanges = 1},
                      // The cover is tested first.
                      RefusalCase{.name = "CoverOpenAndNoTape",
                                  .mode = ModeFullcut,
                                  .state = Status(true, true),
                                  .alerts = {Raised("CoverOpenError", 0)},
                                  .exchanges = 1},
                      RefusalCase{.name = "NoTape",
                                  .mode = ModeHalfcut,
                                  .state = Status(false, true),
                                  .alerts = {Raised("NoTapeError", 0)},
                                  .exchanges = 1},
                      RefusalCase{.name = "StatusUnanswered",
                                  .mode = ModeLength,
                                  .state = Replying(ReplyFault::kNone),
                                  .result = kUsbReadFailed,
                                  .alerts = {Raised("TransmitError", 0)},
                                  .exchanges = 1},
                      RefusalCase{.name = "NoPrinter",
                                  .mode = ModeFullcut,
                                  .state = Disconnected(),
                                  .result = kUsbNoPrinter,
                                  .alerts = {Raised("TransmitError", 0)}},
                      RefusalCase{.name = "StatusNotWritten",
                                  .mode = ModeFullcut,
                                  .write_failures = {{3, kStall}},
                                  .result = kUsbCommandWriteFailed,
                                  .alerts = {Raised("TransmitError", kStall)},
                                  .exchanges = 1},
                      // Writes 1 to 3 are the status exchange, 4 and 5 the opening of the print.
                      RefusalCase{.name = "PrintNotWritten",
                                  .mode = ModeHalfcut,
                                  .write_failures = {{6, kStall}},
                                  .result = kUsbFirstWriteFailed,
                                  .alerts = {Raised("HalfcutSettingSetCommandError", kStall)},
                                  .exchanges = 2},
                      RefusalCase{.name = "LengthPrintNotWritten",
                                  .mode = ModeLength,
                                  .write_failures = {{6, kGone}},
                                  .result = kUsbFirstWriteFailed,
                                  .alerts = {Raised("LengthSettingSetCommandError", kGone)},
                                  .exchanges = 2}),
    [](const auto& p) { return p.param.name; });

// The status request has to go to the same printer as the settings. After the change of identity
// the other virtual printer receives it and ours gets no command at all, so no fixed model can be
// built into the status request.
TEST_F(ServiceTest, StatusRequestFollowsTheServiceIdentity) {
  Start();
  com_->SetDeviceInf("Orvald", "TP-20", "");
  com_->TestPrint(ModeLength);
  EXPECT_FALSE(virtual_->other_printer_received().empty());
  EXPECT_TRUE(virtual_->printer().commands().empty())
      << "the status request follows the service's identity";
}

// A refusal for an open cover has no OS error of its own and shows the one last recorded by the
// transport. The quiet start-up read leaves -6, so the title is "[CoverOpenError]-6)" although the
// status request went through.
TEST_F(ServiceTest, RefusalShowsTheLatestEarlierFailure) {
  Start(Status(true, false));
  host_->master_port_failures = {{1, kBusy}};
  com_->GetSetting(1, ModeLength);  // fails quietly, records -6
  EXPECT_EQ(com_->TestPrint(ModeLength), kUsbSuccess);
  EXPECT_EQ(alerts_.alerts, std::vector<Alert>{Raised("CoverOpenError", kBusy)});
}

// ---------------------------------------------------------------------------------------
// Alerts

TEST_F(ServiceTest, AlertTitleIsTextThenSignedCodeThenParenthesis) {
  Start();
  com_->mRunAlertPanel("TransmitError", -9);
  // The key is removed from the table only now, so the first alert still finds its text. For the
  // second the look-up gives an empty string, and the title is reduced to "5)".
  strings_.missing = {"NotInTable"};
  com_->mRunAlertPanel("NotInTable", 5);
  com_->mRunAlertPanel("PowerSettingMatchingError", 0);
  EXPECT_THAT(alerts_.alerts,
              ElementsAre(Alert{"TransmitError", -9, "[TransmitError]-9)", "[OKButton]"},
                          Alert{"NotInTable", 5, "5)", "[OKButton]"},
                          Alert{"PowerSettingMatchingError", 0, "[PowerSettingMatchingError]0)",
                                "[OKButton]"}));
  // mRunAlertPanel writes no log line of its own. What a log shows about a failure comes from the
  // operation that raised the alert.
  EXPECT_THAT(log_.lines, IsEmpty());
}

// ---------------------------------------------------------------------------------------
// Replies left over: a reply carries no tag, so a value read while the printer owed
// bytes, or with stray bytes around it, is confirmed before it is shown or compared.

// Pauses cost nothing here: a read that receives nothing lasts 41 read time-outs.
constexpr std::chrono::milliseconds kLeftoverTimeout(20);
// The time a read waits before it gives up: 41 time-outs of 20 ms make 820 ms. The delay of the
// late reply is derived from this, so changing the time-out shifts both together and keeps the
// scenario intact.
constexpr std::chrono::milliseconds kBudget = 41 * kLeftoverTimeout;

struct LeftoverCase {
  // The name is a plain pointer to a string literal, so it stays valid for the whole run. `reset`
  // chooses how the virtual printer reacts to a soft reset; the expected outcome is the same for
  // the three reactions.
  const char* name;
  SoftResetFault reset;
};

class LeftoverTest : public ServiceTest, public ::testing::WithParamInterface<LeftoverCase> {
 protected:
  // Power ON and length +3.0%; the power's reply comes when the next read waits already.
  void StartWithALatePowerReply() {
    // Power and length hold different values on purpose. If the power reply were taken for the
    // length, its 1 would appear as "+0.5%" instead of "+3.0%".
    PrinterState state = WithSettings({.power = 1, .length = 6});
    state.faults.reply = ReplyFault::kLate;
    // Only the first reply is late. Later requests are answered normally, so the tests below deal
    // with exactly one leftover reply.
    state.faults.reply_once = true;
    // One and a half budgets, 1230 ms with the values above. The first read has given up after 820
    // ms, and a read that starts right away waits until about 1640 ms, so the reply arrives in the
    // middle of that second wait.
    state.faults.late_ms = static_cast<int>(kBudget.count() * 3 / 2);
    state.faults.soft_reset = GetParam().reset;
    Start(state, true, kLeftoverTimeout);
    // The setup is only useful if the first read really timed out. ASSERT_EQ needs a function that
    // returns void, which is why this helper does.
    ASSERT_EQ(com_->GetSetting(0, ModePower), kUsbReadFailed);
    // The failed read has raised an alert and filled the logs. They are dropped so that the tests
    // can demand that no alert appears from here on.
    Clear();
  }
};

TEST_P(LeftoverTest, AReadAfterATimedOutOneShowsItsOwnSettingsValue) {
  StartWithALatePowerReply();
  EXPECT_EQ(com_->GetSetting(0, ModeLength), kUsbSuccess);
  EXPECT_EQ(Field(ModeLength).text, "+3.0%");
  EXPECT_THAT(alerts_.alerts, IsEmpty());
}

// The length is written with the value it already has, 6. A comparison with the power reply would
// find 1 instead of 6 and raise a mismatch alert although the printer is set correctly, so an
// empty alert list is the decisive check.
TEST_P(LeftoverTest, AWriteAfterATimedOutReadComparesTheWrittenSettingsValue) {
  StartWithALatePowerReply();
  List(ModeLength).selectItemAtIndex(7);  // "+3.0%"
  EXPECT_EQ(com_->SetSetting(0, ModeLength), kUsbSuccess);
  EXPECT_THAT(alerts_.alerts, IsEmpty()) << "the power's reply was compared as the length";
  EXPECT_EQ(Stored().length, 6);
  EXPECT_EQ(Field(ModeLength).text, "+3.0%");
}

// The status request before a test print: a late get reply taken for it has no tape.
TEST_P(LeftoverTest, ATestPrintAfterATimedOutReadChecksThePrintersOwnStatus) {
  // The print goes through only if the service judges the answer to its own status request. One
  // test print in the printer's list and no alert show that the late reply was not taken for a
  // status.
  StartWithALatePowerReply();
  EXPECT_EQ(com_->TestPrint(ModeLength), kUsbSuccess);
  EXPECT_THAT(alerts_.alerts, IsEmpty());
  EXPECT_EQ(virtual_->printer().test_prints().size(), 1u);
}

// A printer may drop what it still owes on a soft reset, refuse the reset, or send the held reply
// afterwards. The service must not depend on one of these reactions, so the three tests run
// against each.
INSTANTIATE_TEST_SUITE_P(
    Service, LeftoverTest,
    ::testing::Values(LeftoverCase{"PrinterFlushesOnSoftReset", SoftResetFault::kFlush},
                      LeftoverCase{"PrinterRefusesSoftReset", SoftResetFault::kRefuse},
                      LeftoverCase{"PrinterSendsWhatItHeldAfterSoftReset",
                                   SoftResetFault::kSendHeld}),
    [](const ::testing::TestParamInfo<LeftoverCase>& row) { return row.param.name; });

// Another program's status request was answered after the exchange began: its reply
// comes first, the power's right behind it.
TEST_F(ServiceTest, AReplyLeftFromAnotherProgramsRequestIsNotShown) {
  // The stray reply is in front of the power's own one, so the first reply read belongs to a
  // request the service did not make. The value ON is shown only after further requests, three in
  // total, have led to two answers that agree.
  PrinterState state = WithSettings({.power = 1});
  state.faults.left_reply = true;
  Start(state);
  EXPECT_EQ(com_->GetSetting(0, ModePower), kUsbSuccess);
  EXPECT_EQ(Field(ModePower).text, "ON");
  EXPECT_THAT(alerts_.alerts, IsEmpty());
  // The reply found behind the first is read again until two agree.
  EXPECT_EQ(CountLines(wire_.lines, "out 1B 69 55 70 01"), 3u);
}

// The power's own reply comes after the read took the other program's one, too late for
// that read to notice: the next read finds it, and the power is read again.
TEST_F(ServiceTest, AValueShownBeforeStrayBytesWereFoundIsReadAgain) {
  // Two faults work together: a foreign reply is there at once, and the power's own reply is 30 ms
  // late, once. The first read finishes with the foreign reply before the real one has arrived, so
  // it has nothing yet that would make it suspicious.
  PrinterState state = WithSettings({.power = 1, .length = 6});
  state.faults.left_reply = true;
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 30;
  state.faults.reply_once = true;
  Start(state);
  ASSERT_EQ(com_->GetSetting(0, ModePower), kUsbSuccess);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the power's reply is queued
  EXPECT_EQ(com_->GetSetting(0, ModeLength), kUsbSuccess);
  EXPECT_EQ(Field(ModeLength).text, "+3.0%");
  // This field belongs to the earlier read, not to the length just requested. Finding stray bytes
  // casts doubt on the value shown before them, so the service reads the power again and corrects
  // its field within the call for the length.
  EXPECT_EQ(Field(ModePower).text, "ON");
  // The outcome of the repeated read is kept per setting. Checking it shows that the power was
  // confirmed and not merely left with an old text.
  EXPECT_EQ(com_->LastReadResult(ModePower), kUsbSuccess);
  EXPECT_THAT(alerts_.alerts, IsEmpty());
}

// A suspect value whose reads never agree (here the printer's value changes between
// every two exchanges) is not shown: the read fails with its own code.
TEST_F(ServiceTest, ASuspectValueThatNoReadConfirmsIsNotShown) {
  // The stray reply is what makes the value suspect and starts the repeated reads. Without it one
  // exchange would be enough, and the changing value would go unnoticed.
  PrinterState state = WithSettings({.power = 1});
  state.faults.left_reply = true;
  Start(state);
  progress_.on_value = [this](double value) {
    // 100 is the last number an exchange reports, so the change falls between two exchanges and
    // not into the middle of one. The value flips as 1, 0, 1, 0, so two successive reads do not
    // agree.
    if (value == 100) {
      PrinterState changed = virtual_->printer().state();
      // 1 - x swaps 0 and 1. The state is copied, changed and set again as a whole, which leaves
      // the other settings and the faults as they are.
      changed.settings.power = static_cast<std::int8_t>(1 - changed.settings.power);
      virtual_->printer().SetState(changed);
    }
  };
  EXPECT_EQ(com_->GetSetting(0, ModePower), kUsbReadFailed);
  EXPECT_EQ(Field(ModePower).text, "[Unknown]");
  // The code shown is kRepliesUndecided and not an OS error, because each transfer worked and only
  // the answers contradicted each other. This lets a user's report be told apart from a missing
  // reply, which shows 0. The service gives up after four requests.
  EXPECT_THAT(alerts_.alerts, ElementsAre(Raised("GettingGetCommandError", kRepliesUndecided)));
  EXPECT_EQ(CountLines(wire_.lines, "out 1B 69 55 70 01"), 4u);
}

// In the ordinary case nothing is read twice: one exchange per value, as always.
TEST_F(ServiceTest, AnOrdinaryReadIsOneExchange) {
  // The counterpart to the tests above: confirmation reads must start only when stray bytes or an
  // unanswered request give a reason. A second request in this log would mean that each ordinary
  // read had become slower.
  Start(WithSettings({.power = 1}));
  EXPECT_EQ(com_->GetSetting(0, ModePower), kUsbSuccess);
  EXPECT_EQ(Wire(), (std::vector<Exchange>{{"out 1B 69 55 70 01", "in"}}));
}

}  // namespace
}  // namespace lx4170
