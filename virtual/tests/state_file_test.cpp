// SPDX-License-Identifier: MIT

// The virtual printer's files under bad input and concurrency: special and hostile
// state files, changes of several writers at once, saves that fail, the wire log.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/log.h"
#include "platform/tests/child.h"
#include "platform/tests/files.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a folder holds: for each name its type, mode, and content or link target.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The struct starts zeroed, so a failed `lstat` leaves mode 0, which matches neither branch
    // below. `lstat` looks at a link itself, so a link swapped for a copy of its target shows as a
    // difference.
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
      what += fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      // Content is read from regular files only: opening a FIFO to read it would block until a
      // writer came.
      what += ReadFile(entry.path());
    }
    entries[entry.path().filename().string()] = what;
  }
  return entries;
}

PrinterState WithPower(std::int8_t power) {
  PrinterState state;
  state.settings.power = power;
  return state;
}

// The returned flag tells `Update` whether there is anything to store. `SetPower(0)` on a state
// whose power is 0 returns false, which is why it succeeds even on a file that may not be written.
VirtualPrinter::Change SetPower(std::int8_t power) {
  return [power](PrinterState& state) {
    const bool changed = state.settings.power != power;
    state.settings.power = power;
    return changed;
  };
}

// One row of the table below. The test calls `make` in a fresh folder, takes a snapshot, and only
// then touches the file, so whatever `make` leaves behind counts as the state to be preserved.
struct HostileCase {
  std::string name;
  // Makes the state file in `dir` (a bystander beside it) and returns its path.
  std::function<fs::path(const fs::path& dir)> make;
  bool change;          // refused by a change (Update) rather than by reading (Load)
  std::string refusal;  // the error names the file and contains this
};

// The cases run through reading or changing as `change` says, and the folder is compared by
// snapshot afterwards. A reader that simply opened and read would never return on some of them:
// /dev/zero has no end, and a FIFO without a writer blocks the open. A hang is therefore a failure
// too.
TEST(HostileStateFile, IsRefusedAtOnceNamingItAndNothingIsTouched) {
  const std::string bystander = "notes of someone else\n";
  const std::vector<HostileCase> cases = {
      {.name = "character device",
       .make = [](const fs::path&) { return fs::path("/dev/zero"); },
       .change = false,
       .refusal = "cannot read the state file: it is a character device, not a regular file"},
      {.name = "FIFO",
       .make =
           [](const fs::path& dir) {
             ::mkfifo((dir / "p.json").c_str(), 0600);
             return dir / "p.json";
           },
       .change = false,
       .refusal = "it is a FIFO, not a regular file"},
      {.name = "directory",
       .make =
           [](const fs::path& dir) {
             fs::create_directory(dir / "p.json");
             return dir / "p.json";
           },
       .change = false,
       .refusal = "it is a directory, not a regular file"},
      {.name = "2 MiB",
       .make =
           [](const fs::path& dir) {
             // The JSON text is 16 bytes and the padding 2 × 1,048,576 = 2,097,152, which gives
             // the 2,097,168 bytes in the message. The padding is white space, so the content
             // would be valid JSON and the size alone is the reason to refuse it.
             WriteFile(dir / "p.json", "{\"settings\": {}}" + std::string(2 * 1024 * 1024, ' '));
             return dir / "p.json";
           },
       .change = false,
       .refusal = "it is larger than 1 MiB (2097168 bytes)"},
      {.name = "trailing NUL",
       .make =
           [](const fs::path& dir) {
             WriteFile(dir / "p.json", std::string("{\"settings\": {}}\n\0", 18));
             return dir / "p.json";
           },
       .change = false,
       .refusal = "malformed JSON at line 2, column 1: a NUL byte"},
      {.name = "trailing junk",
       .make =
           [](const fs::path& dir) {
             WriteFile(dir / "p.json", "{\"settings\": {}} }junk");
             return dir / "p.json";
           },
       .change = false,
       .refusal = "malformed JSON at line "},
      {.name = "a key twice",
       .make =
           [](const fs::path& dir) {
             // The column is that of the second key's opening quote: `{"settings": {` fills
             // columns 1 to 14, `"power": 1,` columns 15 to 25, a space column 26, and the
             // repeated key starts at 27.
             WriteFile(dir / "p.json", R"({"settings": {"power": 1, "power": 0}})");
             return dir / "p.json";
           },
       .change = false,
       .refusal =
           R"(malformed JSON at line 1, column 27: the key "power" appears twice (first on line 1))"},
      {.name = "two settings objects",
       .make =
           [](const fs::path& dir) {
             WriteFile(dir / "p.json",
                       "{\"settings\": {\"power\": 1},\n \"settings\": {\"length\": 2}}");
             return dir / "p.json";
           },
       .change = false,
       .refusal = R"(malformed JSON at line 2, column 2: the key "settings" appears twice)"},
      {.name = "nested 100,000 levels",
       .make =
           [](const fs::path& dir) {
             // The text before the brackets is 31 characters long and opens two objects, levels 1
             // and 2. The brackets in columns 32 to 93 are levels 3 to 64, so the one in column 94
             // is the first beyond the limit. A parser that recursed without a limit could exhaust
             // its stack here.
             WriteFile(dir / "p.json",
                       "{\"usb\": {\"alternate_settings\": " + std::string(100'000, '[') +
                           std::string(100'000, ']') + "}}");
             return dir / "p.json";
           },
       .change = false,
       .refusal = "malformed JSON at line 1, column 94: nested deeper than 64 levels"},
      {.name = "link to nothing",
       .make =
           [](const fs::path& dir) {
             // A missing state file is created by a change, but a link to a missing file is
             // refused, by a change as well. The snapshot would show a `gone.json` created through
             // the link.
             fs::create_symlink(dir / "gone.json", dir / "p.json");
             return dir / "p.json";
           },
       .change = false,
       .refusal = "it is a symbolic link that does not lead to a state file"},
      {.name = "link to a FIFO",
       .make =
           [](const fs::path& dir) {
             ::mkfifo((dir / "fifo").c_str(), 0600);
             // The error speaks of a FIFO and not of a link, so the type is judged after the link
             // has been followed.
             fs::create_symlink(dir / "fifo", dir / "p.json");
             return dir / "p.json";
           },
       .change = false,
       .refusal = "it is a FIFO, not a regular file"},
      {.name = "read-only",
       .make =
           [](const fs::path& dir) {
             // Renaming a new file over this one needs write permission on the folder only, and
             // root passes mode bits anyway. The refusal therefore has to come from looking at the
             // file's mode, not from a failing system call.
             WriteFile(dir / "p.json", StateToJson(PrinterState{}));
             ::chmod((dir / "p.json").c_str(), 0444);
             return dir / "p.json";
           },
       .change = true,
       .refusal = "cannot write the state file: its mode (0444) forbids writing it"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir("lx4170-hostile");
    WriteFile(dir.path() / "bystander.txt", bystander);
    const fs::path path = c.make(dir.path());
    // Taken after `make` and before the `StateFile` exists, so that both its construction and its
    // use are covered by the comparison.
    const auto before = Snapshot(dir.path());
    const StateFile file(path);
    const StateResult result = c.change ? file.Update(SetPower(1)) : file.Load();
    EXPECT_FALSE(result.state);
    // `rfind` with position 0 can match only at the start, so this checks that the message begins
    // with the path the caller gave.
    EXPECT_EQ(result.error.rfind(path.string() + ": ", 0), 0u) << result.error;
    EXPECT_TRUE(Contains(result.error, c.refusal)) << result.error;
    EXPECT_EQ(Snapshot(dir.path()), before);
    // A change must not treat an unreadable file as an empty one and store defaults over it, so it
    // has to fail too and leave the same snapshot.
    if (!c.change) {
      EXPECT_FALSE(file.Update(SetPower(1)).state) << "nor is it changed";
      EXPECT_EQ(Snapshot(dir.path()), before);
    }
    if (c.change) {
      EXPECT_TRUE(file.Load().state) << "reading is still fine";
      EXPECT_TRUE(file.Update(SetPower(0)).state) << "a change that changes nothing is fine";
    }
  }
}

// The error shows at `MasterPort`, the first step of a search, so a client gets a status it can
// handle instead of blocking on the FIFO. The text for the user is kept apart in `state_error`.
TEST(HostileStateFile, AVirtualHostOnAnUnusableFileFailsItsSearch) {
  const TempDir dir("lx4170-hostile");
  ASSERT_EQ(::mkfifo((dir.path() / "p.json").c_str(), 0600), 0);
  VirtualHost host(dir.path() / "p.json", std::chrono::milliseconds(0));
  EXPECT_EQ(host.MasterPort(), host_error::kIo);
  EXPECT_TRUE(Contains(host.state_error(), "p.json: cannot read the state file: it is a FIFO"))
      << host.state_error();
}

TEST(HostileStateFile, ControlCharactersFromTheFileAreEscapedInTheError) {
  const TempDir dir("lx4170-hostile");
  const fs::path path = dir.path() / "p.json";
  WriteFile(path, R"({"settings": {"\u001b]0;owned\u0007": 1}})");
  const StateResult result = LoadStateFile(path);
  EXPECT_EQ(result.error, path.string() + R"(: unknown key "settings.\x1B]0;owned\x07")");
}

// The link the user named is pointed elsewhere, or the file it led to is replaced by
// a link, between the load of a change and its save: the save never writes through
// the link put in its place.
TEST(HostileStateFile, ALinkSwappedBetweenLoadAndSaveNeverRedirectsTheSave) {
  const std::string bystander = "notes of someone else\n";
  for (const bool replace_target : {false, true}) {
    SCOPED_TRACE(replace_target ? "the target replaced by a link" : "the link re-pointed");
    const TempDir dir("lx4170-hostile");
    fs::create_directory(dir.path() / "a");
    const fs::path target = dir.path() / "a" / "real.json";
    const fs::path other = dir.path() / "other.json";
    const fs::path link = dir.path() / "p.json";
    WriteFile(target, StateToJson(PrinterState{}));
    WriteFile(other, bystander);
    fs::create_symlink(target, link);
    // Built before the swap: the file that the link leads to now is the one that the later checks
    // expect to be kept.
    const StateFile file(link);

    // The callback runs after the load and before the save, so swapping inside it hits exactly
    // that gap without any timing.
    const StateResult result = file.Update([&](PrinterState& state) {
      const fs::path swapped = replace_target ? target : link;
      // A link cannot be created over an existing name, so it is made under a spare one and
      // renamed into place, which replaces the old entry in one step.
      fs::create_symlink(other, dir.path() / "swap");
      fs::rename(dir.path() / "swap", swapped);
      state.settings.power = 1;
      return true;
    });
    EXPECT_EQ(ReadFile(other), bystander);
    EXPECT_TRUE(fs::is_symlink(replace_target ? target : link));
    // With the target itself replaced, the loaded file is no longer there to be saved over, so the
    // change fails. With only the link re-pointed, the file that was loaded still stands and takes
    // the save.
    if (replace_target) {
      EXPECT_FALSE(result.state);
      EXPECT_TRUE(Contains(result.error, "it was replaced by another file while in use"))
          << result.error;
    } else {
      ASSERT_TRUE(result.state) << result.error;
      EXPECT_EQ(ReadFile(target), StateToJson(WithPower(1))) << "saved where it was loaded";
      // The link now leads to the bystander's notes, which are not JSON, so this load succeeds
      // only because the same object stays with the file it first resolved.
      EXPECT_EQ(file.Load().state, WithPower(1)) << "and read from there again";
    }
    std::size_t temporaries = 0;
    // The search is recursive because the target lies in the subfolder `a`, and a temporary file
    // could be left there as well as beside the link.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      temporaries += Contains(entry.path().filename().string(), ".tmp-");
    }
    EXPECT_EQ(temporaries, 0u);
  }
}

// Five writers at once, each counting up its own setting: with each change loaded,
// applied and saved under the lock, every step arrives.
TEST(StateFileUpdate, ConcurrentChangesOfSeveralWritersAreNeverLost) {
  const TempDir dir("lx4170-update");
  const fs::path path = dir.path() / "p.json";
  // The settings are `std::int8_t`, which ends at 127, so 100 steps fit without overflow.
  constexpr int kRounds = 100;
  // Pointers to members let all writers run the same code on different fields. As each save stores
  // the whole state, a writer working from an old load would put back the other writers' earlier
  // values, and their counts would end below 100.
  std::int8_t VirtualSettings::*const settings[] = {
      &VirtualSettings::power, &VirtualSettings::command_mode, &VirtualSettings::length,
      &VirtualSettings::full_cut, &VirtualSettings::half_cut};
  // One slot for each writer, sized before the threads start, so no two threads touch the same
  // string and the vector is never moved under them.
  std::vector<std::string> errors(std::size(settings));
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    // `i` is captured by value, as the loop goes on changing it while the threads run.
    writers.emplace_back([&, i] {
      const StateFile file(path);  // each its own open file, as another process has
      // A writer stops at its first error, so that a later success cannot overwrite the message.
      // The file does not exist at first: whichever writer comes first creates it.
      for (int round = 0; round < kRounds && errors[i].empty(); ++round) {
        const StateResult result = file.Update([&](PrinterState& state) {
          ++(state.settings.*settings[i]);
          return true;
        });
        errors[i] = result.error;
      }
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }
  for (const std::string& error : errors) {
    EXPECT_EQ(error, "");
  }
  const StateResult result = LoadStateFile(path);
  ASSERT_TRUE(result.state) << result.error;
  EXPECT_EQ(result.state->settings, (VirtualSettings{kRounds, kRounds, kRounds, kRounds, kRounds}));
  // Only the state file itself is left in the folder: no temporary file and no separate lock file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Temporary files are told dead by their lock, not by a process ID: one that a writer
// holds (in this process, another PID namespace or anywhere) stays, whatever its name.
// A save removes the others; a read leaves the folder alone, so that its cost does not
// grow with what lies beside the file.
TEST(StateFileUpdate, ASaveRemovesTheTemporaryFilesThatNoWriterHolds) {
  for (const bool by_a_change : {false, true}) {
    SCOPED_TRACE(by_a_change ? "a change" : "a read");
    const TempDir dir("lx4170-update");
    const fs::path path = dir.path() / "p.json";
    ASSERT_EQ(SaveStateFile(path, PrinterState{}), "");
    // `held` and `left` both have the form of a temporary file of `p.json`, with 16 lower-case hex
    // digits at the end, and differ only in the lock taken below. The `others` each miss that form
    // in one way: no hex digits, another file's name in front, 15 digits, upper case. They must
    // survive even though nobody holds them.
    const std::string held = "p.json.tmp-00000000000000aa";
    const std::string left = "p.json.tmp-0123456789abcdef";
    const std::string others[] = {"p.json.tmp-x", "q.json.tmp-0123456789abcdef",
                                  "p.json.tmp-0123456789abcde", "p.json.tmp-0123456789ABCDEF"};
    for (const std::string& name : {held, left, others[0], others[1], others[2], others[3]}) {
      WriteFile(dir.path() / name, "partial");
    }
    // `flock` belongs to the open file, not to the process, so this lock keeps out other opens in
    // the same process too. A read-only descriptor is enough for an exclusive lock. `writer` has
    // to live until the checks below are done.
    const Fd writer(::open((dir.path() / held).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
    const StateFile file(path);
    // The stored power is 0, so `SetPower(1)` is a real change and leads to a save.
    ASSERT_TRUE(by_a_change ? file.Update(SetPower(1)).state : file.Load().state);
    EXPECT_EQ(fs::exists(dir.path() / left), !by_a_change);
    for (const std::string& name : {held, others[0], others[1], others[2], others[3]}) {
      EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    }
  }
}

TEST(StateFileUpdate, KeepsTheModeAndCreatesAMissingFile) {
  const TempDir dir("lx4170-update");
  const fs::path path = dir.path() / "p.json";
  const StateResult created = StateFile(path).Update(SetPower(1));
  ASSERT_TRUE(created.state) << created.error;
  // A file created by a change starts from defaults that are worked out from its resolved path, so
  // a plain `PrinterState{}` would not be the right thing to compare with.
  PrinterState expected = StateFileDefaults(StateFile(path).resolved());
  expected.settings.power = 1;
  EXPECT_EQ(ReadFile(path), StateToJson(expected));
  // An unusual mode on purpose: a new file under the common umask 022 would get 0644, so 0604
  // after the save can only have been carried over from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_TRUE(StateFile(path).Update(SetPower(0)).state);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0604));
  expected.settings.power = 0;
  EXPECT_EQ(ReadFile(path), StateToJson(expected));
}

// One exchange that sets the power and asks for it: the status of the read.
HostStatus SetPowerAndRead(VirtualHost& host, std::string& failure) {
  std::unique_ptr<UsbInterfaceIterator> iterator;
  if (host.MasterPort() != kHostSuccess || host.GetMatchingServices(iterator) != kHostSuccess) {
    failure = "no search: " + host.state_error();
    return kHostSuccess;
  }
  std::unique_ptr<UsbInterface> printer;
  while (iterator->Next()) {
    iterator->CreateInterface(printer);
  }
  // Both commands go out in one write, the setting first and the question after it, so the read
  // that follows comes after a change that had to be stored.
  const Bytes commands = {0x1B, 0x69, 0x55, 0x70, 0x00, 0x01, 0x1B, 0x69, 0x55, 0x70, 0x01};
  // The order matters: open, choose alternate setting 1, then write, and `||` stops at the first
  // step that fails. The write itself is expected to succeed even when the state cannot be saved;
  // the error belongs to the read.
  if (!printer || printer->USBInterfaceOpen() != kHostSuccess ||
      printer->SetAlternateInterface(1) != kHostSuccess ||
      printer->WritePipe(1, commands) != kHostSuccess) {
    failure = "no printer to write to";
    return kHostSuccess;
  }
  Bytes reply(32);
  std::uint32_t received = 0;
  const HostStatus status = printer->ReadPipe(2, reply, received);
  printer->USBInterfaceClose();
  return status;
}

// A save that fails: the exchange whose change was not stored fails as a device with
// an I/O error does, the file is left as it was, and the next exchange works again.
std::string SaveFailsTheExchange(const fs::path& path) {
  VirtualHost host(path, std::chrono::milliseconds(0));
  const std::string before = ReadFile(path);
  std::string failure;
  if (const HostStatus status = SetPowerAndRead(host, failure); status != host_error::kIo) {
    return failure + " read status " + std::to_string(status) + ", not the I/O error";
  }
  if (!Contains(host.state_error(), path.string() + ": cannot write the state file: ")) {
    return "state error: " + host.state_error();
  }
  if (ReadFile(path) != before) {
    return "the file changed";
  }
  // The command set the power to 1 in a state loaded with 0. As 1 never reached the file, the
  // printer must be back at 0, or later answers would disagree with what is stored.
  if (host.printer().state().settings.power != 0) {
    return "the printer holds a value it did not store";
  }
  std::unique_ptr<UsbInterfaceIterator> iterator;
  // A new search is what clears the failure. The file still cannot be written at this point, so
  // only the start of the next exchange is checked, not another save.
  if (host.GetMatchingServices(iterator) != kHostSuccess || host.printer().store_failed()) {
    return "the next exchange does not start afresh";
  }
  return "";
}

// `run` prepares surroundings in which a save must fail and calls `test` there with the path of a
// state file that was stored while saving still worked.
struct FailingSave {
  std::string name;
  std::function<ChildOutcome(const std::function<std::string(const fs::path&)>& test)> run;
};

TEST(StateFileSave, ASaveThatFailsFailsTheExchangeWithTheIoError) {
  const std::vector<FailingSave> cases = {
      {"a full file system",
       [](const auto& test) {
         const TempDir dir("lx4170-full");  // the tmpfs covers it in the child only
         return RunWithPrivateMounts([&test, &dir]() -> std::string {
           const fs::path& folder = dir.path();
           if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
             return std::string("SKIP no tmpfs: ") + std::strerror(errno);
           }
           const fs::path path = folder / "p.json";
           if (!SaveStateFile(path, PrinterState{}).empty()) {
             return "no state file";
           }
           std::ofstream filler(folder / "filler", std::ios::binary);
           const std::string block(1024, 'x');
           // Up to 64 KiB are offered to a file system of 16 KiB, so it fills well before the loop
           // ends. Each flush hands its block to the kernel at once, so a full disk shows in the
           // stream's state and stops the loop.
           for (int i = 0; i < 64 && filler; ++i) {
             filler << block << std::flush;
           }
           return test(path);
         });
       }},
      {"a folder this user may not write",
       [](const auto& test) {
         const TempDir dir("lx4170-readonly");
         const fs::path folder = dir.path() / "folder";
         fs::create_directory(folder);
         const fs::path path = folder / "p.json";
         if (!SaveStateFile(path, PrinterState{}).empty()) {
           return ChildOutcome{false, "no state file"};
         }
         const passwd* nobody = ::getpwnam("nobody");
         if (::geteuid() == 0 && nobody == nullptr) {
           return ChildOutcome{false, "no user nobody to run as"};
         }
         // Root passes permission bits, so the child has to run as another user. Mode 0711 lets
         // that user through the outer folder, and owning the state file lets it read it. Folder
         // mode 0555 then forbids creating a temporary file, which is what makes the save fail.
         if (::geteuid() == 0) {
           ::chmod(dir.path().c_str(), 0711);
           ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
         }
         ::chmod(folder.c_str(), 0555);
         // The IDs are copied out, as `getpwnam` returns storage that a later lookup may
         // overwrite. The 0 used without such a user is never applied: root has already returned
         // above, and other users do not switch.
         const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
         const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
         const ChildOutcome outcome = RunInChild(
             [uid, gid]() -> std::string {
               // Groups go first and the user last: once `setuid` has given up root, the other two
               // calls would be refused.
               if (::geteuid() == 0 &&
                   (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
                 return std::string("cannot give up root: ") + std::strerror(errno);
               }
               return "";
             },
             [&test, &path] { return test(path); });
         ::chmod(folder.c_str(), 0755);
         return outcome;
       }},
  };
  std::string skipped;
  std::size_t ran = 0;
  for (const FailingSave& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildOutcome outcome = c.run(SaveFailsTheExchange);
    // A case that this system cannot set up is noted rather than failed. The test counts as
    // skipped only when no case ran; otherwise the reasons are just printed.
    if (!outcome.ran || outcome.text.starts_with("SKIP")) {
      skipped += c.name + ": " + outcome.text + "\n";
      continue;
    }
    ++ran;
    EXPECT_EQ(outcome.text, "");
  }
  if (ran == 0) {
    GTEST_SKIP() << skipped;
  }
  std::cout << skipped;
}

// A file shared by a group is saved by another member, who may not give it back to its
// owner: the group and the mode stay, and where the owner could then no longer read it
// the save is refused before anything is replaced. Users 2001 (the owner) and 2002 (the
// other member) exist in no user database, so 2001 is known to read through the group
// only by the "other" bits.
TEST(StateFileSave, ASharedFileKeepsItsGroupOrIsNotSaved) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs a second user, and only root can act as one here";
  }
  constexpr uid_t kOwner = 2001;
  constexpr uid_t kMember = 2002;
  constexpr gid_t kGroup = 3000;
  // With 0664 anyone may read the file, so user 2001 keeps access after it passes to 2002. With
  // 0660 only the owner and the group may, and nothing shows that 2001 is in group 3000.
  for (const mode_t mode : {mode_t{0664}, mode_t{0660}}) {
    const bool saved = mode == 0664;
    SCOPED_TRACE(saved ? "the owner reads it as anyone may" : "the owner would lose it");
    const TempDir dir("lx4170-shared");
    ::chmod(dir.path().c_str(), 0711);
    const fs::path folder = dir.path() / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, kGroup), 0);
    // Group write on the folder is what lets the member create a file there and rename it over the
    // old one.
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    const fs::path path = folder / "p.json";
    ASSERT_EQ(SaveStateFile(path, PrinterState{}), "");
    ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const std::string before = ReadFile(path);
    std::string error;
    const ChildOutcome outcome = RunInChild(
        [] {
          // Group 3000 is only a supplementary group and 2002 the primary one, so a file the
          // member creates first gets group 2002. The save has to set 3000 itself, which its owner
          // may do as a member of that group.
          const gid_t groups[] = {kGroup};
          if (::setgroups(1, groups) != 0 || ::setgid(kMember) != 0 || ::setuid(kMember) != 0) {
            return std::string("cannot become the other member: ") + std::strerror(errno);
          }
          return std::string();
        },
        [&path] { return StateFile(path).Update(SetPower(1)).error; });
    ASSERT_TRUE(outcome.ran) << outcome.text;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, mode);
    if (saved) {
      EXPECT_EQ(outcome.text, "");
      // The file changes hands because the save puts a new file in place, and only root could give
      // that one to 2001.
      EXPECT_EQ(st.st_uid, kMember);
      EXPECT_EQ(LoadStateFile(path).state->settings.power, 1);
    } else {
      EXPECT_TRUE(Contains(outcome.text, path.string() + ": cannot write the state file: a save by "
                                                         "2002 would make the file theirs "
                                                         "(2002:3000, mode 0660) and 2001, who "
                                                         "owns it, could no longer read it"))
          << outcome.text;
      EXPECT_EQ(st.st_uid, kOwner);
      EXPECT_EQ(ReadFile(path), before);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
  }
}

// On a full disk a line that does not fit is not written in part, and the next one,
// once there is room again, is a line of its own.
TEST(FileWireLogFile, ALineThatDoesNotFitOnAFullDiskIsNotWrittenInPart) {
  const TempDir dir("lx4170-full");  // the tmpfs covers it in the child only
  const ChildOutcome outcome = RunWithPrivateMounts([&dir]() -> std::string {
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=16k") != 0) {
      return std::string("SKIP no tmpfs: ") + std::strerror(errno);
    }
    const fs::path wire = dir.path() / "p.json.wire";
    FileWireLog log(wire);
    // 3 + 3,996 characters and the line end make 4,000 bytes, which leaves 96 of a 4,096-byte
    // page.
    const std::string first = "out" + std::string(3996, '0');  // most of a page
    log.Line(first);
    {
      // The filler has a scope of its own, so it is flushed and closed before the next line is
      // logged, and removing it below really gives its pages back.
      std::ofstream filler(dir.path() / "filler", std::ios::binary);
      const std::string block(1024, 'x');
      for (int i = 0; i < 64 && filler; ++i) {
        filler << block << std::flush;
      }
    }
    // This line needs 303 bytes. A bare write could put 96 of them into the page already held and
    // then find no new page, so a short write has to be undone for the line to vanish whole.
    log.Line("in" + std::string(300, '1'));  // the rest of the page takes part of it
    fs::remove(dir.path() / "filler");
    log.Line("out 1B 40");
    if (const std::string text = ReadFile(wire); text != first + "\nout 1B 40\n") {
      return "the log ends in: " + text.substr(first.size());
    }
    // The error is still there although the line after it was written, so a loss in the middle of
    // a log stays known.
    if (!Contains(log.error(), wire.string() + ": the disk is full")) {
      return "the error: " + log.error();
    }
    return "";
  });
  if (!outcome.ran || outcome.text.starts_with("SKIP")) {
    GTEST_SKIP() << outcome.text;
  }
  EXPECT_EQ(outcome.text, "");
}

TEST(FileWireLogFile, IsNeverWrittenThroughALinkNorIntoASpecialFile) {
  const std::string notes = "my notes\n";
  // The hard link is the subtle case: it is a regular file by type, and only its link count shows
  // that the content also belongs to another name. Writing to it would change `notes.txt`, which
  // the snapshot would show.
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
      {"link to a file",
       [](const fs::path& dir) { fs::create_symlink(dir / "notes.txt", dir / "p.json.wire"); }},
      {"link to nothing",
       [](const fs::path& dir) { fs::create_symlink(dir / "gone.txt", dir / "p.json.wire"); }},
      {"FIFO", [](const fs::path& dir) { ::mkfifo((dir / "p.json.wire").c_str(), 0600); }},
      {"hard link to a file",
       [](const fs::path& dir) { fs::create_hard_link(dir / "notes.txt", dir / "p.json.wire"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const TempDir dir("lx4170-wire");
    WriteFile(dir.path() / "notes.txt", notes);
    make(dir.path());
    const auto before = Snapshot(dir.path());
    // The sink is in place before the log is created, so a message given at construction would be
    // caught too. Two lines are logged to show that the complaint is not repeated with each one.
    RecordingLogSink sink;
    const ScopedLogSink scoped(sink);
    FileWireLog log(dir.path() / "p.json.wire");
    log.Line("out 1B 40");
    log.Line("out 1B 40");
    EXPECT_EQ(Snapshot(dir.path()), before);
    ASSERT_EQ(sink.lines.size(), 1u) << "once";
    EXPECT_TRUE(Contains(sink.lines[0], "p.json.wire: ")) << sink.lines[0];
  }
}

// The log is kept open between lines; a line goes to the file that has the name when
// it is written, whatever was done to the name meanwhile.
TEST(FileWireLogFile, ALineGoesToTheFileNamedWhenItIsWritten) {
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
      {"removed", [](const fs::path& wire) { fs::remove(wire); }},
      {"renamed away", [](const fs::path& wire) { fs::rename(wire, wire.string() + ".old"); }},
      {"replaced by another file",
       [](const fs::path& wire) {
         // The new file is completed under another name and renamed over the log, so the name
         // leads to a different inode while the log still has the old one open.
         WriteFile(wire.string() + ".new", "out 00\n");
         fs::rename(wire.string() + ".new", wire);
       }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    const TempDir dir("lx4170-wire");
    const fs::path wire = dir.path() / "p.json.wire";
    FileWireLog log(wire);
    log.Line("out 1B 40");
    const std::string before = ReadFile(wire);
    change(wire);
    // What the name holds after the change: nothing when the file was removed or renamed away,
    // "out 00" when it was replaced. The next line must follow that text, so in the last case the
    // file reads "out 00", "in 01".
    const std::string kept = fs::exists(wire) ? ReadFile(wire) : "";
    log.Line("in 01");
    EXPECT_EQ(ReadFile(wire), kept + "in 01\n");
    EXPECT_EQ(before, "out 1B 40\n");
    EXPECT_EQ(log.error(), "");
  }
  const TempDir dir("lx4170-wire");
  const fs::path wire = dir.path() / "p.json.wire";
  FileWireLog log(wire);
  log.Line("out 1B 40");
  fs::remove(wire);
  // The link leads to a file that does not exist, so opening it for writing with creation would
  // make `notes.txt`. Its absence afterwards shows that the link was not followed.
  fs::create_symlink(dir.path() / "notes.txt", wire);
  log.Line("in 01");
  EXPECT_FALSE(fs::exists(dir.path() / "notes.txt")) << "never through a link made meanwhile";
  EXPECT_TRUE(Contains(log.error(), "symbolic link")) << log.error();
}

TEST(FileWireLogFile, IsRotatedPastItsLimitKeepingWholeLines) {
  const TempDir dir("lx4170-wire");
  const fs::path path = dir.path() / "p.json.wire";
  FileWireLog log(path, 100);
  for (int i = 0; i < 30; ++i) {
    log.Line("out 1B 69 55 70 0" + std::to_string(i % 10));  // 19 bytes with the line end
  }
  // Five lines to a file (95 bytes; a sixth would pass the limit): 25 to 29 in the
  // file, 20 to 24 in the older one, the rest gone.
  const std::vector<std::string> last = Lines(ReadFile(path));
  const std::vector<std::string> older = Lines(ReadFile(path.string() + ".1"));
  ASSERT_EQ(last.size(), 5u);
  ASSERT_EQ(older.size(), 5u);
  EXPECT_EQ(last.front(), "out 1B 69 55 70 05");
  EXPECT_EQ(last.back(), "out 1B 69 55 70 09");
  EXPECT_EQ(older.front(), "out 1B 69 55 70 00");
  EXPECT_EQ(older.back(), "out 1B 69 55 70 04");
  EXPECT_FALSE(fs::exists(path.string() + ".2"));
}

// Four writers at once, about 1.8 times the limit in all: one rotation, no line lost
// or cut, none of the rotated lines replaced by a second rotation of the fresh file.
TEST(FileWireLogFile, LinesOfConcurrentWritersStayWholeAndNoneIsLostInARotation) {
  const TempDir dir("lx4170-wire");
  const fs::path path = dir.path() / "p.json.wire";
  constexpr int kWriters = 4;
  constexpr int kLines = 500;
  constexpr std::uintmax_t kLimit = 64 * 1024;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Each writer has its own log object on the same path, so they can agree on a rotation only
      // through the files, not through shared memory.
      FileWireLog log(path, kLimit);
      // The letter tells the length: writer 0 repeats A 40 times, writer 3 repeats D 70 times.
      // With line ends that is 44 + 54 + 64 + 74 = 236 bytes a round and 118,000 in all, more than
      // the limit of 65,536 but less than twice that, so two files can hold every line.
      const std::string line = "in " + std::string(40 + 10 * w, static_cast<char>('A' + w));
      for (int i = 0; i < kLines; ++i) {
        log.Line(line);
      }
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }
  EXPECT_LE(fs::file_size(path), kLimit);
  std::size_t lines = 0;
  for (const fs::path& file : {path, fs::path(path.string() + ".1")}) {
    for (const std::string& line : Lines(ReadFile(file))) {
      ++lines;
      // 43 is the shortest whole line, 3 + 40 characters. Stopping here keeps the access to
      // `line[3]` below within the string.
      ASSERT_GE(line.size(), 43u) << line;
      const char c = line[3];
      // The line is rebuilt from its first letter, so one that was cut short or has another
      // writer's text mixed in does not match. A line starting with C, for example, must have
      // exactly 60 of them.
      EXPECT_EQ(line, "in " + std::string(40 + 10 * (c - 'A'), c));
    }
  }
  EXPECT_EQ(lines, std::size_t{kWriters * kLines});
}

}  // namespace
}  // namespace lx4170
