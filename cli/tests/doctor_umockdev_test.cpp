// SPDX-License-Identifier: MIT

// lx4170ctl doctor, and the tool's messages for a refused exchange, with the real
// libusb against the emulated bus of the transport tests: a printer that this user may
// open, one whose device node refuses access, and one that another program holds.
// Runs under umockdev-wrapper; nothing here reaches a real USB device.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ctl.h"
#include "cli/doctor.h"
#include "cli/tests/in_process.h"
#include "platform/tests/files.h"
#include "resources/strings.h"
#include "usb/libusb/tests/emulated_bus.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using emulated::EmulatedBus;
using emulated::kPrinter;

// Runs the doctor and the command line tool against one emulated USB bus that all the tests here
// share. Each test starts from a reset bus, then changes it by taking away access to the node,
// marking the printer busy or unbinding the driver, and compares the resulting lines. The doctor
// is called directly with rule directories and print queues set by the fixture, while the tool
// runs in this process with its own. Changes to the bus have to be undone or reset before the next
// run, since they outlive the call that made them.
EmulatedBus& Bus() {
  return EmulatedBus::Get();
}

// Spelled out here instead of taken from kUdevReloadCommand, so a change to the command that users
// are told to run makes these tests fail.
const std::string kReload = "udevadm control --reload && udevadm trigger --subsystem-match=usb";
const std::string kNode = "/dev/bus/usb/001/002";

// Puts the verdict in front of each finding, in English and without the summary line, so the list
// has one entry per finding and can be indexed by check. It hides the class of the same name,
// which is why the fixture writes lx4170::Texts.
std::vector<std::string> Texts(const std::vector<Finding>& findings) {
  std::vector<std::string> texts;
  for (const Finding& finding : findings) {
    const char* mark = finding.verdict == Verdict::kOk     ? "ok: "
                       : finding.verdict == Verdict::kNote ? "note: "
                                                           : "problem: ";
    texts.push_back(mark + finding.text);
  }
  return texts;
}

class DoctorOnTheEmulatedBus : public ::testing::Test {
 protected:
  // Without a working emulated bus the assertion ends the test before anything is run. The rules
  // directory starts out empty, so the udev rule counts as missing until a test calls
  // InstallRule().
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "");
    Bus().Reset();
    fs::create_directories(dir_ / "rules");
    // Replaces the system's directories, so a rule installed on the machine that runs the tests
    // has no effect.
    system_.ruleDirs = {dir_ / "rules"};
    system_.printQueues = [] {
      // The second queue's description has more text after the model's name and must still be
      // recognised; the first must not be.
      return std::vector<PrintQueue>{{"Office", "Local Raw Printer"},
                                     {"LX-4170QDW", "Varnesk LX-4170QDW, 1.0"}};
    };
    // The tool's own calls ask a scheduler that is not there: no queue.
    setenv("CUPS_SERVER", (dir_ / "no-cups.sock").c_str(), 1);
    // A value left over from the caller's environment could choose a virtual printer, and the
    // tests expect the one on USB.
    unsetenv("LX4170_VIRTUAL_PRINTER");
  }

  // The name in one of the rule directories is what counts: the file holds nothing but a comment,
  // and the check still reports the rule as installed.
  void InstallRule() { std::ofstream(dir_ / "rules" / kUdevRuleName) << "# rule\n"; }

  std::vector<std::string> Doctor() { return Texts(RunDoctor(system_, texts_)); }

  // lx4170ctl in this process, where the emulated bus lives.
  Output Ctl(std::vector<std::string> args) { return RunInProcess(std::move(args), dir_); }

  // The next two members are each built from the one before, so the order of these declarations
  // matters.
  Translations translations_{"en"};
  CatalogueStringsTable strings_{translations_};
  lx4170::Texts texts_{strings_};
  DoctorSystem system_;
  const TempDir temp_{"lx4170-doctor"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DoctorOnTheEmulatedBus, PrinterThatMayBeOpenedHasNothingInTheWay) {
  InstallRule();
  const std::vector<Finding> findings = RunDoctor(system_, texts_);
  // Compared as a whole, so an added, missing or reordered finding fails too. The other tests rely
  // on this order when they index: 2 is access to the device, 3 the kernel driver, 4 other
  // programs, 5 the rule.
  EXPECT_EQ(Texts(findings),
            (std::vector<std::string>{
                "ok: no virtual printer in use: the commands use the printer on USB",
                "ok: a Varnesk LX-4170QDW is on USB: bus 001, address 002, serial number "
                "000000000001",
                "ok: you may open its USB device " + kNode,
                // The emulated sysfs has no interface folders: the driver has no name.
                "ok: a kernel driver is bound to its printer interface: that is fine: the "
                "commands share the printer with it",
                "ok: no other program holds its printer interface",
                "ok: the udev rule is installed: " + (dir_ / "rules" / kUdevRuleName).string(),
                "ok: print queue of the model installed: LX-4170QDW (the window offers it)"}));
  EXPECT_FALSE(HasProblem(findings));
  // Looking detached nothing and claimed nothing.
  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_EQ(record.driver, "usblp");
  EXPECT_FALSE(record.claimed);
  EXPECT_TRUE(record.wire.empty());
}

TEST_F(DoctorOnTheEmulatedBus, RefusedDeviceNodeIsShownWithItsOwnerModeAndTheFix) {
  // The emulated node belongs to the user and group running the test, so the expected owner and
  // group are looked up, not fixed.
  const std::string owner = getpwuid(geteuid())->pw_name;
  const std::string group = getgrgid(getegid())->gr_name;
  std::vector<std::string> lines;
  {
    // Access is taken away for the doctor's run only and is back at the closing brace, before the
    // lines are compared.
    const emulated::ScopedNoAccess noAccess(kPrinter);
    lines = Doctor();
  }
  // The missing rule shows up twice, as the way to get access and as a finding of its own. The two
  // checks that need an open device become notes, because their answer is unknown and not bad.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ok: no virtual printer in use: the commands use the printer on USB",
                       "ok: a Varnesk LX-4170QDW is on USB: bus 001, address 002, serial number "
                       "000000000001",
                       "problem: you may not open its USB device " + kNode + " (owner " + owner +
                           ", group " + group +
                           ", mode 0000): install the udev rule (the lx4170-settings package "
                           "does), then run as root: " +
                           kReload,
                       "note: whether a kernel driver is bound cannot be checked without access "
                       "to the device",
                       "note: whether another program holds its printer interface cannot be "
                       "checked without access to the device",
                       "problem: the udev rule 70-lx4170-settings.rules is not installed, so "
                       "only root may open the printer: install the lx4170-settings package, "
                       "then run as root: " +
                           kReload,
                       "ok: print queue of the model installed: LX-4170QDW (the window offers "
                       "it)"}));

  // With the rule in place the fix is to reload it.
  InstallRule();
  {
    const emulated::ScopedNoAccess noAccess(kPrinter);
    lines = Doctor();
  }
  // Must hold before lines are read by index, since a shorter list would be read past its end.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "problem: you may not open its USB device " + kNode + " (owner " + owner +
                          ", group " + group +
                          ", mode 0000): the udev rule is installed but has not reached the "
                          "device; run as root: " +
                          kReload +
                          ", or plug the printer in again; the rule gives access to the user at "
                          "the computer's own screen and keyboard only");
  // The rule's own finding is now ok although access is still refused: being installed and having
  // reached the device are judged apart.
  EXPECT_EQ(lines[5],
            "ok: the udev rule is installed: " + (dir_ / "rules" / kUdevRuleName).string());
}

TEST_F(DoctorOnTheEmulatedBus, InterfaceThatAnotherProgramHoldsIsAProblem) {
  InstallRule();
  Bus().SetBusy(kPrinter, true);
  const std::vector<Finding> findings = RunDoctor(system_, texts_);
  // Undone before the first assertion, which could leave the test early and keep the shared bus
  // busy.
  Bus().SetBusy(kPrinter, false);
  const std::vector<std::string> lines = Texts(findings);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "ok: you may open its USB device " + kNode);
  // Marking the printer busy also means that no kernel driver is bound, so the holder can only be
  // another program.
  EXPECT_EQ(lines[3], "ok: no kernel driver is bound to its printer interface");
  // The other program is not in this test's /proc: it is not named.
  EXPECT_EQ(lines[4],
            "problem: another program holds its printer interface, perhaps a print job: wait "
            "until it has finished (lpstat -o lists the jobs), then try again");
  EXPECT_TRUE(HasProblem(findings));
}

// Only the window's printer name comes from a queue, and its command line can give it.
TEST_F(DoctorOnTheEmulatedBus, NoQueueOfTheModelIsANoteThatNamesTheWorkaround) {
  InstallRule();
  // A queue exists, but of another model, so this is not the case of an empty list.
  system_.printQueues = [] { return std::vector<PrintQueue>{{"QP", "Quillon QP-20"}}; };
  const std::vector<Finding> findings = RunDoctor(system_, texts_);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.back().verdict, Verdict::kNote);
  EXPECT_TRUE(findings.back().text.starts_with("no print queue of the model is installed"))
      << findings.back().text;
  EXPECT_NE(findings.back().fix.find("lx4170-settings \"Varnesk LX-4170QDW\""), std::string::npos)
      << findings.back().fix;
  // A note alone leaves the overall result without a problem.
  EXPECT_FALSE(HasProblem(findings));
}

TEST_F(DoctorOnTheEmulatedBus, CommandLineSaysInWordsWhyAnExchangeWasRefused) {
  // `denied` chooses how the exchange is made to fail: true takes away access to the node, false
  // marks the printer as held by another program.
  struct Case {
    const char* name;
    bool denied;
    const char* code;
    const char* explanation;
  };
  const Case cases[] = {
      {.name = "access denied",
       .denied = true,
       .code = "(code -3)",
       .explanation =
           "lx4170ctl: You are not allowed to use the printer's USB device. Run 'lx4170ctl "
           "doctor' to see why and how to fix it.\n"},
      {.name = "held by another program",
       .denied = false,
       .code = "(code -6)",
       .explanation =
           "lx4170ctl: Another program is using the printer, for example a print job. Wait until "
           "it has finished and try again; 'lx4170ctl doctor' shows which program holds it.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings back the driver that the case before may have unbound.
    Bus().Reset();
    Bus().SetBusy(kPrinter, !c.denied);
    if (c.denied) {
      Bus().Unbind(kPrinter);  // usblp's node, still open to this user, would be the way in
    }
    Output r;
    {
      // Optional because just one of the cases takes access away. It is declared in the outer
      // block so that it lasts through the call to Ctl() and ends at the brace after it.
      std::optional<emulated::ScopedNoAccess> noAccess;
      if (c.denied) {
        noAccess.emplace(kPrinter);
      }
      r = Ctl({"get", "power"});
    }
    Bus().SetBusy(kPrinter, false);
    EXPECT_EQ(r.exit, 1);
    // A setting that cannot be read still gets its line on standard output; the reason goes to
    // standard error, and the exit code is 1.
    EXPECT_EQ(r.out, "power: Unknown\n");
    const std::string alert =
        std::string("lx4170ctl: power: The setting could not be read from the printer.");
    ASSERT_TRUE(r.err.starts_with(alert)) << r.err;
    // The first line must begin with the alert and end with the code, with the words between left
    // open; the rest must be exactly the explanation. Without a line break `end` is npos and `end
    // + 1` wraps to 0, so the whole output is compared with the explanation and the check fails.
    const std::size_t end = r.err.find('\n');
    EXPECT_TRUE(r.err.substr(0, end).ends_with(c.code)) << r.err;
    EXPECT_EQ(r.err.substr(end + 1), c.explanation);
  }

  // The doctor as the tool runs it names the same device.
  const emulated::ScopedNoAccess noAccess(kPrinter);
  const Output r = Ctl({"doctor"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("problem: you may not open its USB device " + kNode), std::string::npos)
      << r.out;
  // The tool does not use the fixture's queues. It asks the scheduler at the socket that SetUp()
  // names, which does not exist, so it finds none.
  EXPECT_NE(r.out.find("note: no print queue of the model is installed"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace lx4170
