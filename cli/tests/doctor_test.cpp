// SPDX-License-Identifier: MIT

// The parts of the doctor that need no USB device: finding the programs that hold a
// device node open, and the lines it prints.

#include "cli/doctor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/child_process.h"
#include "platform/accounts.h"
#include "platform/tests/files.h"
#include "resources/strings.h"

// Checks how processes that hold a device node are found, how a node's udev tags and access list
// are read, and how findings become text. The first two tests work on real things: child processes
// with a file open, and a plain file that stands in for a device node. The check of the whole
// doctor instead fills a fake set of probes, passes it to RunDoctor and picks one finding out of
// the returned list. That list has an order the tests rely on: the USB printer comes second and
// the print queue last.
extern char** environ;

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// A child that sleeps with `file` open on its standard input, started as `argv0`.
class Sleeper {
 public:
  // Returns once the child can be looked up as a finished `sleep`, or after 400 turns of 5 ms,
  // about two seconds. It reports no failure itself, so a test has to check pid(). `file` must be
  // an absolute path without symbolic links, since it is compared with the resolved path that
  // /proc shows.
  Sleeper(const fs::path& file, std::string argv0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the file itself, as its descriptor 0, so this process does not become a
    // holder by starting it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
    std::string seconds = "30";
    // The program run is /bin/sleep whatever argv0 says. The kernel takes the process name from
    // the program file and the command line from argv, so the two can differ, which is how a
    // sleeping child passes for a print backend.
    char* argv[] = {argv0.data(), seconds.data(), nullptr};
    if (posix_spawn(&child_.pid, "/bin/sleep", &actions, nullptr, argv, environ) != 0) {
      // After a failed spawn the pid has no defined value; -1 makes the tests' check for a
      // positive pid fail.
      child_.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Ready once its standard input is the file (posix_spawn returns before exec).
    const fs::path fd = fs::path("/proc") / std::to_string(child_.pid) / "fd" / "0";
    // The standard input alone is not enough: it is opened before the exec, when the child still
    // runs the test's own program and would show that name and command line.
    const fs::path exe = fs::path("/proc") / std::to_string(child_.pid) / "exe";
    for (int i = 0; i < 400; ++i) {
      // With an error code, a link that is not there yet gives an empty path instead of an
      // exception, and the loop tries again.
      std::error_code a;
      std::error_code b;
      if (fs::read_symlink(fd, a) == file && fs::read_symlink(exe, b).filename() == "sleep") {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_t pid() const { return child_.pid; }

 private:
  ChildProcess child_{SIGKILL};
};

class DoctorTest : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of its statement, so this process no longer
  // has the file open when the path is returned.
  fs::path Touch(const std::string& name) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "x";
    return path;
  }

  // Must stay above dir_, which is initialised from it: members are built in the order they are
  // declared.
  const TempDir temp_{"lx4170-doctor"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DoctorTest, ProcessesHoldingANodeAreNamedAndAPrintBackendIsKnown) {
  const fs::path node = Touch("001-002");
  const fs::path other = Touch("other");
  const Sleeper job(node, "/usr/lib/cups/backend/usb");
  const Sleeper program(node, "sleep");
  // Holds a different file, so a search that ignored the path would find three processes instead
  // of two.
  const Sleeper elsewhere(other, "sleep");
  // This process holds it too (opened after the children, which would inherit it), and
  // is left out.
  std::ifstream mine(node);
  ASSERT_GT(job.pid(), 0);
  ASSERT_GT(program.pid(), 0);

  const std::vector<Holder> holders = ProcessesHolding({node});
  ASSERT_EQ(holders.size(), 2u);
  // The holders are expected in ascending order of pid, but pids wrap around, so the child started
  // first need not have the lower one. With job 900 and program 901 the job is holders[0]; with
  // job 32000 and program 310 it is holders[1].
  const Holder& first = job.pid() < program.pid() ? holders[0] : holders[1];
  const Holder& second = job.pid() < program.pid() ? holders[1] : holders[0];
  EXPECT_EQ(first.pid, job.pid());
  // Both children have the name of the program file. Only argv0 tells them apart, so it must be
  // what marks the first as a print backend.
  EXPECT_EQ(first.name, "sleep");
  EXPECT_TRUE(first.cupsBackend);
  EXPECT_EQ(second.pid, program.pid());
  EXPECT_FALSE(second.cupsBackend);

  // Nothing to look for, a node that does not exist and a process directory that does not exist
  // all give an empty list, not an error.
  EXPECT_TRUE(ProcessesHolding({}).empty());
  EXPECT_TRUE(ProcessesHolding({dir_ / "nobody"}).empty());
  EXPECT_TRUE(ProcessesHolding({node}, dir_ / "no-proc").empty());
}

// udev's tags from its record of the node's major and minor numbers, and the named
// users from the access list as the kernel keeps it (set here as setfacl would).
TEST_F(DoctorTest, NodeAccessReadsUdevsTagsAndTheAccessListsUsers) {
  const fs::path node = dir_ / "node";
  WriteFile(node, "");
  const fs::path data = dir_ / "udev-data";
  fs::create_directories(data);
  EXPECT_FALSE(ReadNodeAccess(node, data).tagsKnown);  // no record: udev never saw it
  struct stat info {};
  ASSERT_EQ(::stat(node.c_str(), &info), 0);
  // Built from the file's own device numbers, as the lookup does, so a plain file can stand in for
  // a node. Such a file normally has device number 0, which gives the name "c0:0".
  const fs::path record = data / ("c" + std::to_string(major(info.st_rdev)) + ":" +
                                  std::to_string(minor(info.st_rdev)));
  // A record with other tags only: the tags are known, and uaccess is not among them. That differs
  // from the case above, where no record leaves the tags unknown.
  WriteFile(record, "I:1\nG:seat\nQ:seat\n");
  NodeAccess access = ReadNodeAccess(node, data);
  EXPECT_TRUE(access.tagsKnown);
  EXPECT_FALSE(access.uaccess);
  EXPECT_TRUE(access.users.empty());

  WriteFile(record, "I:1\nG:seat\nG:uaccess\nQ:uaccess\n");
  // One entry of the attribute's binary form: 2 bytes of tag, 2 of permissions, 4 of id. After the
  // 4-byte version, five entries make 4 + 5 * 8 = 44 bytes with no padding, so the struct can be
  // handed to setxattr as it is.
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  // The constant is -1; the cast is needed because a negative constant may not be narrowed to an
  // unsigned field inside braces. It marks the entries that name no particular user or group.
  constexpr auto kNoId = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);
  struct {
    std::uint32_t version = POSIX_ACL_XATTR_VERSION;
    // The kernel refuses a list whose entries are out of this order, or one that names a user but
    // has no mask. Permission 6 is read and write, 4 is read only.
    Entry entries[5] = {{ACL_USER_OBJ, 6, kNoId},
                        {ACL_USER, 6, 64999},
                        {ACL_GROUP_OBJ, 6, kNoId},
                        {ACL_MASK, 6, kNoId},
                        {ACL_OTHER, 4, kNoId}};
  } acl;
  // Some file systems keep no access lists. The checks of the tags without a list have already run
  // by then, so only the rest of the test is skipped.
  if (::setxattr(node.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0) {
    GTEST_SKIP() << "the file system under " << dir_
                 << " keeps no access lists: " << std::strerror(errno);
  }
  access = ReadNodeAccess(node, data);
  EXPECT_TRUE(access.uaccess);
  // Just the named user is listed; the owner's entry, which has no id of its own, adds nobody.
  EXPECT_EQ(access.users, std::vector<uid_t>{64999});
}

TEST_F(DoctorTest, LinesShowEachVerdictAndEndWithTheSummary) {
  for (const auto& [language, ok, note, problem, clear, count] :
       std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string,
                              std::string>>{
           {"en", "ok: a", "note: b", "problem: c", "nothing stands between you and the printer",
            "problems found: 2"},
           {"de", "ok: a", "Hinweis: b", "Problem: c",
            "nichts steht zwischen Ihnen und dem Drucker", "gefundene Probleme: 2"}}) {
    SCOPED_TRACE(language);
    const Translations translations(language);
    const CatalogueStringsTable strings(translations);
    const Texts texts(strings);
    // The same problem is there twice on purpose: equal findings are not merged, so both lines are
    // printed and the summary counts 2.
    const std::vector<Finding> findings = {{Verdict::kOk, "a"},
                                           {Verdict::kNote, "b"},
                                           {Verdict::kProblem, "c"},
                                           {Verdict::kProblem, "c"}};
    EXPECT_EQ(DoctorLines(findings, texts),
              (std::vector<std::string>{ok, note, problem, problem, count}));
    EXPECT_TRUE(HasProblem(findings));
    // A note is not a problem: the summary is the all-clear line even though one finding is not
    // ok.
    const std::vector<Finding> fine = {{Verdict::kOk, "a"}, {Verdict::kNote, "b"}};
    EXPECT_EQ(DoctorLines(fine, texts), (std::vector<std::string>{ok, note, clear}));
    EXPECT_FALSE(HasProblem(fine));
  }
}

// Probes that report what a test sets, so that each check can be driven alone.
class FakeProbes final : public DoctorProbes {
 public:
  UsbDeviceListing listing;
  DeviceProbe device;
  // The key is the node's path as text and must match exactly what the doctor asks for, for
  // example "/dev/usb/lp0".
  std::map<std::string, std::vector<Holder>> holders;  // by node
  // Installed unless a test resets it, so a case without the rule has to say so.
  std::optional<fs::path> rule = fs::path("/lib/udev/rules.d/70-lx4170-settings.rules");
  NodeAccess access;
  // A text set here becomes the reason in the print queue note, and the queue that PrintQueues()
  // returns does not turn that note into an ok.
  std::string printSystemProblem;

  UsbDeviceListing UsbPrinters() const override { return listing; }
  // Stands in for the identity the exchanges read: the devices' strings.
  PrinterSearch ModelPrinters() const override {
    // Derived from the same listing as UsbPrinters(), so the two agree on which devices exist.
    // Both strings must match exactly; a device of the same manufacturer with another product is
    // left out.
    PrinterSearch search;
    for (const UsbDeviceInfo& info : listing.devices) {
      if (info.manufacturer == model::kManufacturer && info.product == model::kProduct) {
        FoundPrinter printer;
        printer.location = info.portPath;
        printer.serial = info.serial;
        search.printers.push_back(std::move(printer));
      }
    }
    return search;
  }
  DeviceProbe Device(const UsbDeviceInfo& /*device*/) const override { return device; }
  std::optional<NodeOwner> Node(const fs::path& /*node*/) const override {
    // The same for any node, which is why each refusal expected below says owner root, group lp,
    // mode 0664.
    return NodeOwner{"root", "lp", "0664"};
  }
  NodeAccess Access(const fs::path& /*node*/) const override { return access; }
  std::optional<fs::path> InstalledRule() const override { return rule; }
  std::vector<Holder> Holding(const std::vector<fs::path>& paths) const override {
    // Holders are joined in the order of the paths asked for. A path without an entry adds
    // nothing, and a process listed under two paths would appear twice.
    std::vector<Holder> found;
    for (const fs::path& path : paths) {
      const auto it = holders.find(path.string());
      if (it != holders.end()) {
        found.insert(found.end(), it->second.begin(), it->second.end());
      }
    }
    return found;
  }
  std::vector<PrintQueue> PrintQueues() const override {
    // One queue of the model, so that the last finding is ok unless a test sets
    // printSystemProblem.
    return {{"Labels", "Varnesk LX-4170QDW"}};
  }
  std::string PrintSystemProblem() const override { return printSystemProblem; }
  StateResult VirtualState(const fs::path& /*stateFile*/) const override { return {}; }
};

TEST_F(DoctorTest, EachCheckJudgesWhatItsProbeFindsAndNamesItsFix) {
  const Translations translations("en");
  const CatalogueStringsTable strings(translations);
  const Texts texts(strings);

  UsbDeviceInfo printer;
  // Bus 1 and address 4 are padded to three digits in the texts and in the node's path:
  // /dev/bus/usb/001/004.
  printer.bus = 1;
  printer.address = 4;
  printer.portPath = "1-3";
  printer.manufacturer = "Varnesk";
  printer.product = "LX-4170QDW";
  // Holds a raw escape byte, which a terminal would obey. The findings must show it as the four
  // characters \x1B.
  printer.serial = "S\x1b[1m";
  // The kernel driver has the interface, so whoever uses the printer is found at the driver's own
  // node, /dev/usb/lp0.
  InterfaceProbe bound;
  bound.driverActive = 1;
  bound.driverName = "usblp";
  bound.lpNodes = {"/dev/usb/lp0"};
  // A program has claimed the interface through usbfs: no kernel driver is active, and the holder
  // is found at the node under /dev/bus/usb.
  InterfaceProbe claimed;
  claimed.driverActive = 0;
  claimed.driverName = "usbfs";

  struct Case {
    std::string name;
    HostStatus openStatus;
    InterfaceProbe interface;
    std::map<std::string, std::vector<Holder>> holders;
    std::string check;  // of the finding looked at
    Verdict verdict;
    std::string text;
    std::string fix;
    // This member and the next have defaults so that most cases can leave them out. Designated
    // initialisers must follow the order of declaration, so both come after `fix` in the table.
    NodeAccess access = {};
    bool rule = true;
  };
  const std::string denied =
      "you may not open its USB device /dev/bus/usb/001/004 (owner root, group lp, mode 0664): ";
  const std::string reload =
      "the udev rule is installed but has not reached the device; run as root: " +
      std::string(kUdevReloadCommand) +
      ", or plug the printer in again; the rule gives access to the user at the computer's own "
      "screen and keyboard only";
  // The advice contains a command with the name of the user it is for, so the expected text
  // depends on who runs the test.
  const std::string me = UserName(geteuid());
  // A uid that no user database here knows: its number stands for its name.
  const uid_t seatUser = 64999;
  const std::string notSeat =
      "the udev rule has given the device to the user at the computer's own screen and keyboard "
      "(64999), and that is not you; log in there, or have root add you to the group lp (as "
      "root: usermod -aG lp " +
      me + ", then log in again), or run as root";
  const std::string noSeat =
      "the udev rule has given the device to the user at the computer's own screen and keyboard, "
      "and no one is logged in there; log in there, or have root add you to the group lp (as "
      "root: usermod -aG lp " +
      me + ", then log in again), or run as root";
  const std::string install =
      "install the udev rule (the lx4170-settings package does), then "
      "run as root: " +
      std::string(kUdevReloadCommand);
  // In the cases with a problem, `text` ends with the same words as `fix`. For a refused node the
  // advice depends on the rule and the node: no rule means install it; a rule but no uaccess tag
  // means reload; the tag with user 64999 means someone else has the access; the tag with no users
  // means nobody is logged in at the screen.
  const std::vector<Case> cases = {
      {.name = "printing through the kernel driver",
       .openStatus = 0,
       .interface = bound,
       .holders = {{"/dev/usb/lp0", {{42, "cat", false}}}},
       .check = "interface-free",
       .verdict = Verdict::kProblem,
       .text = "a program prints through the kernel driver (cat, process 42): wait until it has "
               "finished, then try again",
       .fix = "wait until it has finished, then try again"},
      {.name = "a print job on usbfs",
       .openStatus = 0,
       .interface = claimed,
       .holders = {{"/dev/bus/usb/001/004", {{7, "usb", true}}}},
       .check = "interface-free",
       .verdict = Verdict::kProblem,
       .text =
           "a print job holds its printer interface (usb, process 7): wait until it has finished "
           "(lpstat -o lists the jobs), then try again",
       .fix = "wait until it has finished (lpstat -o lists the jobs), then try again"},
      {.name = "another program on usbfs",
       .openStatus = 0,
       .interface = claimed,
       .holders = {{"/dev/bus/usb/001/004", {{9, "ev\x1bil", false}}}},
       .check = "interface-free",
       .verdict = Verdict::kProblem,
       .text =
           "another program holds its printer interface: ev\\x1Bil, process 9; wait until it has "
           "finished, or end it",
       .fix = "wait until it has finished, or end it"},
      {.name = "gone",
       .openStatus = host_error::kNoDevice,
       .interface = bound,
       .holders = {},
       .check = "device-access",
       .verdict = Verdict::kProblem,
       .text =
           "its USB device /dev/bus/usb/001/004 cannot be opened (code -4): unplug the printer and "
           "plug it in again",
       .fix = "unplug the printer and plug it in again"},
      {.name = "denied, no rule",
       .openStatus = host_error::kAccess,
       .interface = bound,
       .holders = {},
       .check = "device-access",
       .verdict = Verdict::kProblem,
       .text = denied + install,
       .fix = install,
       .rule = false},
      {.name = "denied, the rule not applied to the node",
       .openStatus = host_error::kAccess,
       .interface = bound,
       .holders = {},
       .check = "device-access",
       .verdict = Verdict::kProblem,
       .text = denied + reload,
       .fix = reload,
       .access = {.tagsKnown = true, .uaccess = false, .users = {}}},
      {.name = "denied, the node is the seat user's",
       .openStatus = host_error::kAccess,
       .interface = bound,
       .holders = {},
       .check = "device-access",
       .verdict = Verdict::kProblem,
       .text = denied + notSeat,
       .fix = notSeat,
       .access = {.tagsKnown = true, .uaccess = true, .users = {seatUser}}},
      {.name = "denied, applied, no one at the seat",
       .openStatus = host_error::kAccess,
       .interface = bound,
       .holders = {},
       .check = "device-access",
       .verdict = Verdict::kProblem,
       .text = denied + noSeat,
       .fix = noSeat,
       .access = {.tagsKnown = true, .uaccess = true, .users = {}}},
      {.name = "nothing in the way",
       .openStatus = 0,
       .interface = bound,
       .holders = {},
       .check = "interface-free",
       .verdict = Verdict::kOk,
       .text = "no other program holds its printer interface",
       .fix = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New probes for each case, so that a removed rule or a holder does not carry over into the
    // next one.
    FakeProbes probes;
    probes.listing.devices = {printer};
    probes.device.openStatus = c.openStatus;
    probes.device.interfaces = {c.interface};
    probes.holders = c.holders;
    probes.access = c.access;
    if (!c.rule) {
      probes.rule.reset();
    }
    const std::vector<Finding> findings = RunDoctor(DoctorSystem{}, probes, texts);
    ASSERT_GE(findings.size(), 2u);
    EXPECT_EQ(findings[1].text,
              "a Varnesk LX-4170QDW is on USB: bus 001, address 004, serial "
              "number S\\x1B[1m");
    EXPECT_EQ(findings[1].check, "usb-printer");
    // Matched by check and verdict together, so a finding of the right check with another verdict
    // counts as missing. The assertion below must come before `found` is dereferenced.
    const auto found = std::find_if(findings.begin(), findings.end(), [&c](const Finding& f) {
      return f.check == c.check && f.verdict == c.verdict;
    });
    ASSERT_NE(found, findings.end());
    EXPECT_EQ(found->text, c.text);
    EXPECT_EQ(found->fix, c.fix);
    // The queue check still runs, and comes last, when the device is gone or refused.
    EXPECT_EQ(findings.back().check, "print-queue");
    EXPECT_EQ(findings.back().verdict, Verdict::kOk);
  }
}

TEST_F(DoctorTest, APrintSystemThatCannotBeLoadedIsANoteWithItsReason) {
  const Translations translations("en");
  const CatalogueStringsTable strings(translations);
  const Texts texts(strings);
  // No device is listed here: the queue check does not depend on a printer being on USB.
  FakeProbes probes;
  probes.printSystemProblem = "libcups.so.2: cannot open shared object file";
  const std::vector<Finding> findings = RunDoctor(DoctorSystem{}, probes, texts);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.back().check, "print-queue");
  EXPECT_EQ(findings.back().verdict, Verdict::kNote);
  EXPECT_EQ(findings.back().text,
            "the print queues cannot be listed: the print system's library cannot be loaded "
            "(libcups.so.2: cannot open shared object file): install libcups2 (as root: apt "
            "install libcups2)");
  EXPECT_EQ(findings.back().fix, "install libcups2 (as root: apt install libcups2)");
}

}  // namespace
}  // namespace lx4170
