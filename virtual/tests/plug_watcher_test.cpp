// SPDX-License-Identifier: MIT

#include "virtual/plug_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/files.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

// Drives a watcher through rewrites of one state file and compares the events it reports with
// expected ones. A test writes JSON to the file, runs one check, and the recorder collects what
// that check sends. The watcher lives for the whole test, so each check is judged against what
// earlier ones left as present, and the order of the steps matters.
struct Recorder : HotplugListener {
  void OnHotplug(const HotplugEvent& event) override { events.push_back(event); }
  std::vector<HotplugEvent> events;
};

class VirtualPlug : public testing::Test {
 protected:
  // Without `serial` the event carries the file's default serial, not none; an event for a printer
  // that has no serial must be built by hand.
  HotplugEvent Event(HotplugChange change, std::optional<std::string> serial = std::nullopt,
                     HotplugMatch match = HotplugMatch::kModel) const {
    return {change, {0, 0, file_.string(), serial ? std::move(serial) : DefaultSerial(), match}};
  }
  std::string DefaultSerial() const {
    // The default serial comes from the resolved path, so the path is resolved here as well.
    // Making a StateFile creates no file, which the missing-file test relies on.
    return StateFileDefaults(StateFile(file_).resolved()).identity.serial;
  }
  // What the next check reports.
  std::vector<HotplugEvent> CheckAfter(const std::string& json) {
    WriteFile(file_, json);
    // Cleared after the write and before the check, so the result holds this check's events alone.
    recorder_.events.clear();
    watcher_.Check(recorder_);
    return recorder_.events;
  }

  TempDir dir_;
  // Members are initialized in declaration order: the folder must precede the path, and the path
  // the watcher.
  std::filesystem::path file_ = dir_.path() / "p.json";
  VirtualPlugWatcher watcher_{file_};
  Recorder recorder_;
};

TEST_F(VirtualPlug, ConnectedGoingFalseAndTrueIsUnplugAndPlug) {
  const auto arrived = Event(HotplugChange::kArrived);
  const auto left = Event(HotplugChange::kLeft);
  EXPECT_EQ(CheckAfter(R"({"faults": {"connected": false}})"), std::vector<HotplugEvent>{});
  EXPECT_EQ(watcher_.present(), std::nullopt);
  EXPECT_EQ(CheckAfter(R"({"faults": {"connected": true}})"), std::vector{arrived});
  EXPECT_EQ(watcher_.present(), arrived.printer);
  // Other changes of the file (the printer writing its settings) are no event.
  EXPECT_EQ(CheckAfter(R"({"settings": {"power": 1}})"), std::vector<HotplugEvent>{});
  EXPECT_EQ(CheckAfter(R"({"faults": {"connected": false}})"), std::vector{left});
  EXPECT_EQ(CheckAfter(R"({"faults": {"connected": false, "reply": "none"}})"),
            std::vector<HotplugEvent>{});
  // A missing `connected` key takes its default, true, so an empty object plugs the printer back
  // in.
  EXPECT_EQ(CheckAfter("{}"), std::vector{arrived});
}

TEST_F(VirtualPlug, FirstCheckReportsAConnectedPrinterAndAMissingFileIsOne) {
  ASSERT_FALSE(std::filesystem::exists(file_));
  watcher_.Check(recorder_);
  EXPECT_EQ(recorder_.events, std::vector{Event(HotplugChange::kArrived)});
  EXPECT_FALSE(std::filesystem::exists(file_)) << "checking makes no file";
  recorder_.events.clear();
  watcher_.Check(recorder_);
  EXPECT_TRUE(recorder_.events.empty()) << "nothing changed";
}

TEST_F(VirtualPlug, AnUnreadableFileChangesNothingAndSaysWhy) {
  CheckAfter("{}");
  EXPECT_EQ(CheckAfter(R"({"faults": {"connec)"), std::vector<HotplugEvent>{});
  EXPECT_NE(watcher_.problem().find(file_.string()), std::string::npos) << watcher_.problem();
  EXPECT_TRUE(watcher_.present());
  // The departure shows that the printer still counted as present after the truncated JSON.
  EXPECT_EQ(CheckAfter(R"({"faults": {"connected": false}})"),
            std::vector{Event(HotplugChange::kLeft)});
  EXPECT_EQ(watcher_.problem(), "");
}

TEST_F(VirtualPlug, TheIdentityDecidesWhatArrives) {
  struct Case {
    const char* identity;
    std::vector<HotplugEvent> expected;
  };
  const Case cases[] = {
      {R"({"serial": "S2"})", {Event(HotplugChange::kArrived, "S2")}},
      {R"({"serial": ""})",
       {HotplugEvent{HotplugChange::kArrived, {0, 0, file_.string(), std::nullopt}}}},
      {R"({"manufacturer": ""})",
       {Event(HotplugChange::kArrived, std::nullopt, HotplugMatch::kUnnamed)}},
      {R"({"product": "QP-20"})", {}},
  };
  for (const Case& c : cases) {
    // Unplugs whatever the previous case left, so that a case expects an arrival or nothing, never
    // a departure. The events of this step are ignored.
    CheckAfter(R"({"faults": {"connected": false}})");
    EXPECT_EQ(CheckAfter(std::string(R"({"identity": )") + c.identity + "}"), c.expected)
        << c.identity;
  }
  // Another printer in the same file while plugged in: one leaves, the other arrives.
  CheckAfter(R"({"identity": {"serial": "S3"}})");
  EXPECT_EQ(CheckAfter(R"({"identity": {"serial": "S4"}})"),
            (std::vector{Event(HotplugChange::kLeft, "S3"), Event(HotplugChange::kArrived, "S4")}));
}

}  // namespace
}  // namespace lx4170
