// SPDX-License-Identifier: MIT

// lx4170ctl end to end: the real binary, run against a virtual printer whose state file
// and wire log live in a temporary folder. No test runs the tool without a virtual
// printer, so no real USB device is ever touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/child_process.h"
#include "cli/tests/output.h"
#include "cli/tests/tool_process.h"
#include "platform/tests/files.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using Result = Output;

// Plain substring search, case-sensitive. Most checks on messages go through it so that a test can
// pin the telling part of a line and leave the rest free.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Reads both ends until the child has closed them.
void Drain(int out_fd, int err_fd, Result& result) {
  // Both ends are watched in one poll. Reading standard output to its end first could hang: a
  // child that fills the standard error pipe meanwhile would block in write and never close its
  // output.
  std::vector<pollfd> fds{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  // Indexed in step with fds: entry 0 is standard output, entry 1 standard error.
  std::string* sinks[] = {&result.out, &result.err};
  // Counts the ends not yet closed. The loop ends when both have reached their end, which takes
  // the child, and whoever inherited its ends, closing them.
  int open = 2;
  while (open > 0) {
    // The timeout of -1 waits without limit, so a tool that hangs hangs the test as well.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      // A signal that interrupts the wait is no failure of the descriptors; the poll is simply
      // repeated.
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A nonzero revents is enough, not only POLLIN: poll reports POLLHUP and POLLERR unasked,
      // and a hang-up without data is how the end of a pipe or terminal can show. The read below
      // then tells data from end.
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      // One read for each report from poll, so a chatty stream cannot keep the other one waiting.
      // What is left over is reported again by the next poll.
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // end, or EIO once a pty's child is gone
        close(fds[i].fd);
        // poll skips a negative descriptor and sets its revents to 0, so a closed end stays in the
        // vector without shifting the index shared with sinks.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Where a run's standard input comes from and its standard output goes, and a limit on
// the size of the files it writes (RLIMIT_FSIZE, with SIGXFSZ ignored), when given.
struct Io {
  // By default the tool finds an empty standard input, so it can neither wait on the terminal of
  // the test run nor read from it.
  std::string in = "/dev/null";
  // Without a path, standard output goes through a pipe into Result::out. With one, it goes to
  // that path and Result::out stays empty.
  std::optional<std::string> out;
  // In bytes, as setrlimit takes it. It binds regular files only; what the tool writes to its
  // pipes is not limited by it.
  std::optional<rlim_t> file_size_limit;
};

// Changes the input alone; the output is still captured and no size limit is set.
Io InputFrom(const std::string& path) {
  Io io;
  io.in = path;
  return io;
}

// The path has to exist already, since Run opens it without O_CREAT. Its one use here is a device
// file.
Io OutputTo(const std::string& path) {
  Io io;
  io.out = path;
  return io;
}

// For runs in which the tool's own writes have to fail partway, such as a state file that may not
// grow.
Io FileSizeLimit(rlim_t bytes) {
  Io io;
  io.file_size_limit = bytes;
  return io;
}

// The command word of a command line: its first word that is neither an option nor an
// option's value; none when there is none.
Json CommandOf(const std::vector<std::string>& args) {
  // Set once a bare "--" has been seen; from then on a word counts as the command even if it
  // begins with dashes.
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--virtual" || arg == "--serial" || arg == "--lang")) {
      // Steps over the option's value. In {"--virtual", "p.json", "get"}, i goes from 0 to 1 here
      // and to 2 by the loop, so "get" is returned and not the path. The joined form "--lang=en"
      // is a single word and needs no step.
      ++i;
    } else if (options_done || !arg.starts_with("--")) {
      // Only a double dash marks an option here, so a word such as "-1" is taken for a command if
      // it comes first.
      return arg;
    }
  }
  // Becomes a JSON null in the record that Run writes, which keeps the "command" key present for
  // the validator.
  return nullptr;
}

// The fixture gives each test one virtual printer, p.json in a folder of its own, and runs the
// real binary on it. A test usually writes the state file, calls Ctl or CtlOn, then checks exit
// status, output, the stored values and the wire log that lies beside the state file. Run does the
// spawning and saves each --json output in a second folder, which TearDown hands to a schema
// validator. Both files outlive a run, so a test with several runs must clear the log or rewrite
// the state where it wants a fresh start.
class Lx4170ctl : public ::testing::Test {
 protected:
  // Every --json output of the test holds to its command's JSON Schema.
  void TearDown() override {
    // A test that made no --json run leaves the folder empty, and the validator is not started at
    // all.
    if (!fs::is_empty(outputs_)) {
      // Has no .json ending, so the pattern given to the validator does not match its own report.
      const fs::path report = outputs_ / "report";
      // The command passes through the shell, which expands *.json into one argument for each
      // saved run and sends both output streams to the report.
      const std::string command = std::string(LX4170_PYTHON3) +
                                  " " LX4170_SOURCE_DIR
                                  "/cli/tests/validate_json.py " LX4170_SOURCE_DIR "/docs/schema " +
                                  (outputs_ / "*.json").string() + " >" + report.string() + " 2>&1";
      // The report is read only if the check fails, since googletest evaluates the streamed
      // message just then. It then says which run broke which schema.
      EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(report);
    }
  }

  // Runs the tool with `args` in an environment without locale and virtual-printer
  // variables (LANG=C.UTF-8), plus `env`. With `stderr_tty` standard error is a terminal.
  Result Run(const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {}, bool stderr_tty = false,
             const Io& io = {}) {
    // The strings stay in named vectors because CStrings yields bare char pointers, and
    // posix_spawn reads through these further down.
    std::vector<std::string> environment = ToolEnvironment(env);
    const std::vector<char*> envp = CStrings(environment);
    std::vector<std::string> argv_text = ToolArguments(args);
    const std::vector<char*> argv = CStrings(argv_text);

    int out[2];
    int err[2];
    // Both ends close on exec, while the copies made by dup2 in the child do not carry that flag.
    // The child therefore holds the write end as its descriptor 1 alone, and the end of output is
    // seen when it exits.
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    if (stderr_tty) {
      // err[0] is the master side that the test reads, err[1] the terminal the tool writes to, so
      // both kinds of standard error are handled alike from here on. Only standard error becomes a
      // terminal; standard output stays a pipe.
      EXPECT_EQ(openpty(&err[0], &err[1], nullptr, nullptr, nullptr), 0);
    } else {
      EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a path the pipe has no writer left once this process closes its own end, so Drain sees
    // the end of it at once.
    if (io.out) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, io.out->c_str(), O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Needed for the terminal case: openpty sets no close-on-exec flag, so without this the child
    // would keep the master side open too.
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, io.in.c_str(), O_RDONLY, 0);
    // The child inherits the limit and the ignored signal; this process gets its own back.
    rlimit saved_limit{};
    // Read in any case, so that limit below starts from the real values and saved_limit is valid
    // when it is put back.
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    struct sigaction saved_action {};
    if (io.file_size_limit) {
      rlimit limit = saved_limit;
      // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
      // again, and the restore after the spawn would fail.
      limit.rlim_cur = *io.file_size_limit;
      setrlimit(RLIMIT_FSIZE, &limit);
      struct sigaction ignore {};
      // An ignored signal stays ignored across exec, unlike a handler. In the child a write past
      // the limit then fails with EFBIG instead of killing it by SIGXFSZ, which gives the tool the
      // chance to report it.
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGXFSZ, &ignore, &saved_action);
    }
    pid_t pid = -1;
    // posix_spawn returns the error number rather than setting errno. It takes argv[0] as a path
    // and does not search PATH, so exactly the binary named there is run.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // Put back straight after the spawn, when the child has its copy. Otherwise the test's own
    // writes, among them the --json records below, would fall under the limit.
    if (io.file_size_limit) {
      setrlimit(RLIMIT_FSIZE, &saved_limit);
      sigaction(SIGXFSZ, &saved_action, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends before Drain; as long as it held one, the read end
    // would never report the end of the output.
    close(out[1]);
    close(err[1]);
    Result result;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a Result. If the spawn fails, the caller gets the empty one.
    EXPECT_EQ(spawned, 0) << LX4170CTL_PATH;
    if (spawned == 0) {
      // Reading comes before waiting: a child blocked on a full pipe would not exit, and waitpid
      // would wait for it for good. Drain also closes both read ends, which the else branch has to
      // do itself.
      Drain(out[0], err[0], result);
      int status = 0;
      waitpid(pid, &status, 0);
      // A child ended by a signal gets the shell's convention, so SIGKILL, 9, gives 137. A crash
      // thus cannot pass for one of the tool's own statuses, which the tests expect to be 0 to 3.
      result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // Only the exact word counts, so the refused "--json=yes" is not recorded. Runs without
      // output, such as those sent to another path, have nothing to validate either.
      if (std::find(args.begin(), args.end(), "--json") != args.end() && !result.out.empty()) {
        std::string label;
        for (const std::string& arg : args) {
          label += " " + arg;
        }
        // The output is stored as text, not as parsed JSON, so a run that printed something
        // unparsable is still recorded and left to the validator. The label is the whole command
        // line, for the report.
        const Json record = {
            {"command", CommandOf(args)}, {"label", "lx4170ctl" + label}, {"output", result.out}};
        // The counter gives the runs of one test the names 1.json, 2.json and so on; a fixed name
        // would keep only the last.
        WriteFile(outputs_ / (std::to_string(++output_count_) + ".json"), record.dump());
      }
    } else {
      close(out[0]);
      close(err[0]);
    }
    return result;
  }

  // The tool on the test's virtual printer.
  Result Ctl(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
    // Put in front of the arguments, so it also holds when they begin with "--", after which no
    // option is recognised. The tests of the environment variable call Run directly, as this
    // option would choose the printer first.
    args.insert(args.begin(), {"--virtual", state_.string()});
    return Run(args, env);
  }

  // Replaces the whole file. Settings and faults from an earlier run are gone unless `state` names
  // them again.
  void WriteState(const Json& state) { WriteFile(state_, state.dump()); }
  // Parsed anew at each call, since the tool changes the file in another process.
  Json State() const { return Json::parse(ReadFile(state_)); }
  // A stored wire value; a key the state file leaves out has the default 0.
  int Stored(const std::string& key) const {
    // Signed, as the state file keeps it: a length of -4.0% is -8 here though its byte on the wire
    // is F8. The missing "settings" object is treated like a missing key.
    return State().value("settings", Json::object()).value(key, 0);
  }
  // The ending is added to the full name, so p.json has its log in p.json.wire.
  fs::path WirePath() const { return fs::path(state_.string() + ".wire"); }
  std::vector<std::string> Wire() const { return Lines(ReadFile(WirePath())); }
  // Removing a log that is not there is no error, so this can also stand before the first run of a
  // loop.
  void ClearWire() const { fs::remove(WirePath()); }
  // The wire log without the two opening commands and without the replies.
  std::vector<std::string> Commands() const { return CommandsOf(state_); }
  static std::vector<std::string> CommandsOf(const fs::path& state_file) {
    std::vector<std::string> commands;
    const fs::path wire(state_file.string() + ".wire");
    // No log means that no exchange took place, which the tests of several printers rely on to say
    // that a printer was left alone.
    if (!fs::exists(wire)) {
      return commands;
    }
    for (const std::string& line : Lines(ReadFile(wire))) {
      // These two commands open an exchange and say nothing about what the test asked for. A line
      // "out" without bytes is kept, because the calibration reset is checked for it.
      if (line != "out 1B 40" && line != "out 1B 69 61 01" && !line.starts_with("in ")) {
        commands.push_back(line);
      }
    }
    return commands;
  }

  // A virtual printer of its own: NAME.json in the test's folder, with `serial` and
  // the keys of `state`.
  fs::path Printer(const std::string& name, const std::string& serial,
                   Json state = Json::object()) const {
    const fs::path file = dir_ / (name + ".json");
    // Indexing creates the "identity" object when `state` has none and keeps its other keys when
    // it has one; the serial given here wins.
    state["identity"]["serial"] = serial;
    WriteFile(file, state.dump());
    return file;
  }
  // The tool on the virtual printers of `files`, in that order.
  Result CtlOn(const std::vector<fs::path>& files, const std::vector<std::string>& args,
               const Io& io = {}) {
    std::vector<std::string> line;
    for (const fs::path& file : files) {
      // One option for each file. The order matters to the callers, because the outputs and
      // messages name the printers in it.
      line.insert(line.end(), {"--virtual", file.string()});
    }
    line.insert(line.end(), args.begin(), args.end());
    return Run(line, {}, false, io);
  }
  static int StoredIn(const fs::path& file, const std::string& key) {
    // The same defaults as Stored, for a printer other than the fixture's own.
    return Json::parse(ReadFile(file)).value("settings", Json::object()).value(key, 0);
  }

  // Members are initialised in the order they are declared, so the temporary folders have to stand
  // before the paths taken from them, and dir_ before state_.
  const TempDir dir_temp_{"lx4170ctl-test"};
  // Apart from dir_, so that the empty-folder test in TearDown sees nothing but saved outputs and
  // the files of a test are not taken for them.
  const TempDir outputs_temp_{"lx4170ctl-json"};
  const fs::path dir_ = dir_temp_.path();
  const fs::path state_ = dir_ / "p.json";
  const fs::path outputs_ =
      outputs_temp_.path();  // the --json outputs of the test, for TearDown to check
  int output_count_ = 0;
};

// What a state file with no settings shows: a stored 0 reads as OFF, ESC/P, 0.0% and 0.0mm. The
// order is the one in which get prints all settings.
const char* const kDefaults =
    "power: OFF\ncommand-mode: ESC/P\nlength: 0.0%\nfull-cut: 0.0mm\nhalf-cut: 0.0mm\n";

// The bytes of a reply line "in 00 11 ...".
std::vector<std::string> ReplyBytes(const std::string& line) {
  std::vector<std::string> bytes;
  // Drops the three characters "in ". A shorter line would make substr throw, so callers pass
  // reply lines only.
  std::stringstream in(line.substr(3));
  // The stream operator skips the blanks, so each turn yields one two-digit hex text; they stay
  // text for comparison with the log.
  for (std::string byte; in >> byte;) {
    bytes.push_back(byte);
  }
  return bytes;
}

TEST_F(Lx4170ctl, GetShowsAllFiveSettingsOfANewPrinter) {
  // No state file has been written, so this run also covers a printer that does not exist yet.
  const Result r = Ctl({"get"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, kDefaults);
  // The command line chose the virtual printer: nothing needs saying.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(state_));  // a missing state file is created
  // One read for each setting, in the order they are shown. Power and command mode use one form of
  // command, length and the two cuts another that differs in its last byte: 0D, 0E, 0F.
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"out 1B 69 55 70 01", "out 1B 69 55 61 01", "out 55 0B 04 0D",
                                      "out 55 0B 04 0E", "out 55 0B 04 0F"}));
}

TEST_F(Lx4170ctl, SetFullCutWritesReadsBackAndKeepsTheValue) {
  // A set makes two exchanges. The first writes the value and reads it back at once, the second
  // opens anew and reads it again, which gives the value that is shown.
  Result r = Ctl({"set", "full-cut", "+0.5mm"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "full-cut: +0.5mm\n");
  const std::vector<std::string> wire = Wire();
  // Stops here when the count is off, because the loop below indexes expected_out with the same i.
  // Five lines belong to the first exchange and four to the second.
  ASSERT_EQ(wire.size(), 9u) << ReadFile(WirePath());
  // An empty entry stands for a reply. Of a reply only the length and the value byte are checked,
  // so the rest of its content may change without touching this test.
  const std::vector<std::string> expected_out = {
      "out 1B 40", "out 1B 69 61 01", "out 55 0B 03 0E 07", "out 55 0B 04 0E",
      "",          "out 1B 40",       "out 1B 69 61 01",    "out 55 0B 04 0E",
      ""};
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (expected_out[i].empty()) {
      ASSERT_TRUE(wire[i].starts_with("in ")) << i << ": " << wire[i];
      const std::vector<std::string> bytes = ReplyBytes(wire[i]);
      // Must hold before byte 30 is looked at below; a short reply would be read past its end.
      ASSERT_EQ(bytes.size(), 32u) << wire[i];
      // The value travels in the byte with index 30 of both replies: 07 is the +0.5mm just
      // written.
      EXPECT_EQ(bytes[30], "07") << wire[i];
    } else {
      EXPECT_EQ(wire[i], expected_out[i]) << i;
    }
  }
  // Cuts are stored with 7 for each half millimetre, so +0.5mm is 7 and +1.0mm is 14.
  EXPECT_EQ(Stored("full_cut"), 7);

  // A new process reads the value, so it must have come from the state file and not from memory.
  r = Ctl({"get", "full-cut"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "full-cut: +0.5mm\n");
}

// One row ties together the four forms of a value: what the user types, the bytes sent, the text
// shown and the number stored.
struct SetCase {
  std::string setting;
  std::string value;
  std::string command;  // the set command on the wire
  std::string shown;    // the value read back
  std::string state_key;
  // The signed number, where `command` holds its two's complement byte.
  int stored;
};

TEST_F(Lx4170ctl, SetEncodesEachSettingAsTheWindowDoes) {
  // Length counts half percents: -4.0% is -8, and 256 - 8 = 248 is F8 on the wire. The cuts count
  // 14 to the millimetre: -1.0mm is -14, and 256 - 14 = 242 is F2.
  const std::vector<SetCase> cases = {
      {.setting = "power",
       .value = "ON",
       .command = "out 1B 69 55 70 00 01",
       .shown = "ON",
       .state_key = "power",
       .stored = 1},
      {.setting = "power",
       .value = "off",
       .command = "out 1B 69 55 70 00 00",
       .shown = "OFF",
       .state_key = "power",
       .stored = 0},  // letter case is free
      {.setting = "command-mode",
       .value = "Zimbrel Template",
       .command = "out 1B 69 55 61 00 03",
       .shown = "Zimbrel Template",
       .state_key = "command_mode",
       .stored = 3},
      {.setting = "command-mode",
       .value = "Raster",
       .command = "out 1B 69 55 61 00 01",
       .shown = "Raster",
       .state_key = "command_mode",
       .stored = 1},
      {.setting = "length",
       .value = "-4.0%",
       .command = "out 55 0B 03 0D F8",
       .shown = "-4.0%",
       .state_key = "length",
       .stored = -8},
      {.setting = "length",
       .value = "+1.0%",
       .command = "out 55 0B 03 0D 02",
       .shown = "+1.0%",
       .state_key = "length",
       .stored = 2},
      {.setting = "half-cut",
       .value = "-1.0mm",
       .command = "out 55 0B 03 0F F2",
       .shown = "-1.0mm",
       .state_key = "half_cut",
       .stored = -14},
      {.setting = "full-cut",
       .value = "0.0mm",
       .command = "out 55 0B 03 0E 00",
       .shown = "0.0mm",
       .state_key = "full_cut",
       .stored = 0},
  };
  // The state file is carried from row to row, so the power row with "off" has to overwrite the 1
  // that the row before it stored.
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.setting + " " + c.value);
    // The log would otherwise grow over the rows, and commands[0] would stay the command of the
    // first one.
    ClearWire();
    const Result r = Ctl({"set", c.setting, c.value});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, c.setting + ": " + c.shown + "\n");
    const std::vector<std::string> commands = Commands();
    ASSERT_FALSE(commands.empty());
    // The set command comes first; the reads that follow it are the concern of other tests.
    EXPECT_EQ(commands[0], c.command);
    EXPECT_EQ(Stored(c.state_key), c.stored);
  }
}

TEST_F(Lx4170ctl, GetJsonGivesTheShownTextsAndNoErrors) {
  // half_cut is left out on purpose and must show as 0.0mm like a stored 0. The -2 is two half
  // percents, hence -1.0%.
  WriteState({{"settings", {{"power", 1}, {"command_mode", 3}, {"length", -2}, {"full_cut", 14}}}});
  Result r = Ctl({"get", "--json"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json all = Json::parse(r.out);
  // Comparing parsed objects ignores the order of the keys and the spacing, but an extra or a lost
  // key makes it fail.
  EXPECT_EQ(all, Json::parse(R"({"schema": 1, "power": "ON", "command-mode": "Zimbrel Template",
      "length": "-1.0%", "full-cut": "+1.0mm", "half-cut": "0.0mm", "errors": []})"));

  ClearWire();
  // Also shows that the option may stand before the command. Settings not asked for have no key at
  // all, where a setting that could not be read would be null.
  r = Ctl({"--json", "get", "half-cut", "power"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out),
            Json::parse(R"({"schema": 1, "half-cut": "0.0mm", "power": "ON", "errors": []})"));
  // The object comparison cannot see order, so the wire shows that the settings are read as they
  // were named, half-cut first.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"out 55 0B 04 0F", "out 1B 69 55 70 01"}));
}

TEST_F(Lx4170ctl, ValueWithoutAnEntryIsShownAsThePrinterHoldsIt) {
  // One half percent lies between two entries of the list of lengths. It can be shown, though
  // ShortValuesNameTheirEntry has "0.5" refused as a value to set.
  WriteState({{"settings", {{"length", 1}}}});
  const Result r = Ctl({"get", "length"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "length: +0.5%\n");
}

// The object of settings that were not read: each null.
Json NullSettings(const std::vector<std::string>& names) {
  Json object = Json::object();
  for (const std::string& name : names) {
    // The key is kept with a null, which tells a reader of the JSON that the setting was asked for
    // and not obtained.
    object[name] = nullptr;
  }
  return object;
}

// The virtual printers are in use: the hint is what to look at in their state files, not
// --virtual.
const char* const kNoPrinter =
    "lx4170ctl: no LX-4170QDW is connected on the virtual bus; lx4170ctl doctor says why (a "
    "state file may set faults.connected to false, or another identity)\n";

// With no printer of the model on the bus, each command says so once and asks nothing.
TEST_F(Lx4170ctl, NoPrinterOfTheModelIsSaidOnceWithWhatToDoNext) {
  // Each row runs twice, once for the text and once with --json, on the same state.
  struct Case {
    Json state;
    std::vector<std::string> args;
    Json object;  // what --json prints besides "errors"
  };
  // Two ways to be without a printer of the model: one not connected, and one that is there but
  // reports another make. Both must end in the same message.
  const Json off = {{"faults", {{"connected", false}}}};
  const Json other = {{"identity", {{"manufacturer", "Quillon"}, {"product", "QP-20"}}}};
  // `object` follows the command: the settings named, or those of the reset group, and for status
  // and test-print their own keys. The row with --serial checks that an empty bus is reported as
  // such rather than as an unknown serial number.
  const std::vector<Case> cases = {
      {.state = off,
       .args = {"get"},
       .object = NullSettings({"power", "command-mode", "length", "full-cut", "half-cut"})},
      {.state = off,
       .args = {"get", "power", "length"},
       .object = NullSettings({"power", "length"})},
      {.state = off, .args = {"set", "power", "ON"}, .object = NullSettings({"power"})},
      {.state = off, .args = {"reset", "basic"}, .object = NullSettings({"power", "command-mode"})},
      {.state = off,
       .args = {"status"},
       .object = {{"cover-open", nullptr}, {"no-tape", nullptr}, {"reply", nullptr}}},
      {.state = off, .args = {"--serial", "L1", "get", "power"}, .object = NullSettings({"power"})},
      {.state = other, .args = {"test-print", "length", "+1"}, .object = {{"printed", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.state.dump());
    WriteState(c.state);
    Result r = Ctl(c.args);
    EXPECT_EQ(r.exit, 1);
    // In text mode nothing at all goes to standard output, so a script cannot take a placeholder
    // for a value.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kNoPrinter);

    std::vector<std::string> args = c.args;
    args.push_back("--json");
    r = Ctl(args);
    EXPECT_EQ(r.exit, 1);
    Json json = Json::parse(r.out);
    ASSERT_EQ(json["errors"].size(), 1u) << r.out;
    EXPECT_EQ(json["errors"][0]["key"], "CliNoPrinter");
    // The JSON message is the text line without the program's name in front and the newline at the
    // end, so both are checked against one constant.
    EXPECT_EQ(json["errors"][0]["message"].get<std::string>() + "\n",
              std::string(kNoPrinter).substr(std::string("lx4170ctl: ").size()));
    // These two are checked or of no interest here; what is left must be exactly the command's own
    // keys.
    json.erase("errors");
    json.erase("schema");
    EXPECT_EQ(json, c.object);
    EXPECT_TRUE(Wire().empty());
  }
}

TEST_F(Lx4170ctl, SetThatThePrinterDoesNotTakeRaisesTheMismatchAndShowsTheValueHeld) {
  // The virtual printer answers a set but keeps its old value, so only the read-back can reveal
  // it.
  WriteState({{"faults", {{"ignore_set", true}}}});
  const Result r = Ctl({"set", "half-cut", "+1.0mm"});
  EXPECT_EQ(r.exit, 1);
  // The value shown is the one read back, not the one asked for.
  EXPECT_EQ(r.out, "half-cut: 0.0mm\n");
  EXPECT_TRUE(Contains(r.err,
                       "lx4170ctl: The printer did not take the new half-cut position "
                       "adjustment; the value it holds now is shown."))
      << r.err;
  // The code belongs to the message even when it is 0.
  EXPECT_TRUE(r.err.ends_with("(code 0)\n")) << r.err;
  EXPECT_EQ(Stored("half_cut"), 0);
}

// A set whose reply did not arrive leaves the value unknown: the line says so rather than
// show a text that reads like a value the printer holds.
TEST_F(Lx4170ctl, AFailedSetSaysTheSettingIsNotRead) {
  // The reply breaks off early, so neither the write nor the read-back gives a value.
  WriteState({{"faults", {{"reply", "short"}}}});
  const Result r = Ctl({"set", "power", "ON"});
  EXPECT_EQ(r.exit, 1);
  // A failed get words it differently: it shows "Unknown" for the setting.
  EXPECT_EQ(r.out, "power: not read\n");
}

// Another program's status request was answered after this exchange began; its reply
// comes just ahead of the power's. The power shown is the printer's.
TEST_F(Lx4170ctl, AReplyLeftFromAnotherProgramIsNotTakenForTheValue) {
  // The left-over reply belongs to a status request. Taken for the power's reply, it would shift
  // the answers by one, so the length is read as well: 6 half percents, +3.0%.
  WriteState({{"settings", {{"power", 1}, {"length", 6}}}, {"faults", {{"left_reply", true}}}});
  const Result r = Ctl({"get", "power", "length", "--json"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json json = Json::parse(r.out);
  EXPECT_EQ(json["power"], "ON");
  EXPECT_EQ(json["length"], "+3.0%");
  EXPECT_EQ(json["errors"], Json::array());
}

TEST_F(Lx4170ctl, CalibrationResetWritesZerosInOrderAndReadsBack) {
  // Each value of the group differs from 0, so a zero afterwards proves a write. Power is set too,
  // to show that the other group is left out.
  WriteState({{"settings", {{"power", 1}, {"length", 4}, {"full_cut", -7}, {"half_cut", 14}}}});
  const Result r = Ctl({"reset", "calibration"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "length: 0.0%\nfull-cut: 0.0mm\nhalf-cut: 0.0mm\n");
  // For each of the three settings a write and two reads, then the empty write, then one more read
  // of each for the values printed: 9 + 1 + 3 lines.
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"out 55 0B 03 0D 00", "out 55 0B 04 0D", "out 55 0B 04 0D",
                                      "out 55 0B 03 0E 00", "out 55 0B 04 0E", "out 55 0B 04 0E",
                                      "out 55 0B 03 0F 00", "out 55 0B 04 0F", "out 55 0B 04 0F",
                                      "out",  // the closing exchange: a write of zero bytes
                                      "out 55 0B 04 0D", "out 55 0B 04 0E", "out 55 0B 04 0F"}));
  EXPECT_EQ(Stored("power"), 1);  // not a member of the calibration group
  EXPECT_EQ(Stored("length"), 0);
  EXPECT_EQ(Stored("full_cut"), 0);
  EXPECT_EQ(Stored("half_cut"), 0);
}

TEST_F(Lx4170ctl, BasicResetWritesPowerAndCommandMode) {
  // Here the length is the bystander: it must still be 4 after the reset.
  WriteState({{"settings", {{"power", 1}, {"command_mode", 1}, {"length", 4}}}});
  const Result r = Ctl({"reset", "basic"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "power: OFF\ncommand-mode: ESC/P\n");
  EXPECT_EQ(Stored("power"), 0);
  EXPECT_EQ(Stored("command_mode"), 0);
  EXPECT_EQ(Stored("length"), 4);
}

TEST_F(Lx4170ctl, TestPrintAsksForTheStatusThenPrintsWithoutStoring) {
  // The value is sent along with the print command only; no set command goes out, and the stored
  // value stays as it was.
  const Result r = Ctl({"test-print", "full-cut", "+1.0mm"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "test pattern printed: full-cut +1.0mm\n");
  // The status comes first, since an open cover or missing tape has to stop the print. In the
  // print command 0E is 14, that is +1.0mm, and for a cut it stands twice.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"out 1B 69 53", "out 54 0D 0E 0E 00"}));
  EXPECT_EQ(Stored("full_cut"), 0);

  // Without this the log would still begin with the two commands of the first print.
  ClearWire();
  EXPECT_EQ(Ctl({"test-print", "length", "-4.0%"}).exit, 0);
  // A length has its value once: F8 is -8, for -4.0%.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"out 1B 69 53", "out 54 0C F8 00"}));
}

TEST_F(Lx4170ctl, TestPrintIsRefusedWithTheCoverOpenOrNoTape) {
  struct Case {
    Json status;
    std::string alert;
  };
  // With the cover open and no tape at the same time, the row looks for the message about the
  // cover.
  const std::vector<Case> cases = {
      {{{"cover_open", true}, {"no_tape", true}}, "lx4170ctl: The printer's cover is open."},
      {{{"no_tape", true}}, "lx4170ctl: There is no tape in the printer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    WriteState({{"status", c.status}});
    ClearWire();
    const Result r = Ctl({"test-print", "half-cut", "-0.5mm"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, c.alert)) << r.err;
    // The status request is the whole traffic: the refusal comes before any print command is sent.
    EXPECT_EQ(Commands(), std::vector<std::string>{"out 1B 69 53"});  // nothing printed
  }
}

TEST_F(Lx4170ctl, StatusShowsCoverAndTape) {
  Result r = Ctl({"status"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "cover: closed\ntape: loaded\n");
  // One request answers both questions, so cover and tape come from the same reply.
  EXPECT_EQ(Commands(), std::vector<std::string>{"out 1B 69 53"});

  WriteState({{"status", {{"cover_open", true}, {"no_tape", true}}}});
  r = Ctl({"status", "--json"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json json = Json::parse(r.out);
  EXPECT_EQ(json["cover-open"], true);
  EXPECT_EQ(json["no-tape"], true);
  // Fixed before the loop below, which walks through 32 entries of both lists.
  ASSERT_EQ(json["reply"].size(), 32u);
  // The reply bytes are the ones the printer sent.
  const std::vector<std::string> wire = Wire();
  // The log also holds the first run's exchange; the last line is the reply to the run just made.
  std::vector<std::string> sent = ReplyBytes(wire.back());
  ASSERT_EQ(sent.size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) {
    // JSON gives the bytes as numbers and the log as hex text, so the log's side is converted with
    // base 16.
    EXPECT_EQ(json["reply"][i].get<int>(), std::stoi(sent[i], nullptr, 16)) << i;
  }
  EXPECT_EQ(json["errors"], Json::array());
}

TEST_F(Lx4170ctl, ListShowsTheVirtualPrinter) {
  // A serial number is given because it appears twice in the row, in its own column and inside the
  // device ID.
  WriteState({{"identity", {{"serial", "L0001"}}}});
  Result r = Ctl({"list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string port = state_.string();
  // The PORT column is as wide as its longest entry, here the path of the state file. The heading
  // itself takes 4 of these characters, so the rest is filled with blanks.
  const std::string pad(port.size() - 4, ' ');
  EXPECT_EQ(r.out,
            "PORT" + pad +
                "  BUS  ADDRESS  SERIAL  PRODUCT     RELEASE  ACCESS           DEVICE ID\n" + port +
                "  000  001      L0001   LX-4170QDW  1.00     you may open it  "
                "MFG:Varnesk;MDL:LX-4170QDW;CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;SERN:L0001;\n");
  // To find no printer is a valid answer for list, so it exits 0, where a command that needs a
  // printer exits 1.
  WriteState({{"faults", {{"connected", false}}}});
  r = Ctl({"list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "no Varnesk LX-4170QDW printer found\n");
}

TEST_F(Lx4170ctl, VirtualPrinterFromTheEnvironment) {
  // Run and not Ctl, so that the variable alone chooses the printer.
  const Result r = Run({"get", "power"}, {{"LX4170_VIRTUAL_PRINTER", state_.string()}});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "power: OFF\n");
  // A variable set long ago is easily forgotten, so the tool names the file it uses; with
  // --virtual on the command line it stays silent.
  EXPECT_TRUE(Contains(r.err, "using the virtual printer kept in " + state_.string())) << r.err;
  EXPECT_FALSE(Wire().empty());
}

struct UsageCase {
  std::vector<std::string> args;
  std::string message;  // a part of the error on standard error
};

TEST_F(Lx4170ctl, UsageErrorsExitTwoAndTouchNothing) {
  // Each row checks the part of the message that tells the user what to do: the known names, the
  // accepted values, the usage line, or a suggestion when the word is close to a known one.
  const std::vector<UsageCase> cases = {
      {{}, "lx4170ctl: no command given"},
      {{"fly"}, "lx4170ctl: unknown command 'fly'"},
      {{"get", "speed"},
       "unknown setting 'speed'; the settings are: power, command-mode, length, full-cut, "
       "half-cut"},
      {{"set", "volume", "3"}, "unknown setting 'volume'; the settings are: power, command-mode"},
      {{"set", "full-cut", "+0.7mm"},
       "'+0.7mm' is not a value of full-cut; the values are: -1.0mm, -0.5mm, 0.0mm, +0.5mm, "
       "+1.0mm"},
      {{"set", "command-mode", "PCL"},
       "'PCL' is not a value of command-mode; the values are: ESC/P, Zimbrel Template, Raster"},
      {{"set", "power"}, "wrong arguments for 'set'; usage: lx4170ctl set SETTING VALUE"},
      {{"set", "power", "ON", "now"}, "wrong arguments for 'set'"},
      // Words the shell split: the value needs quotes.
      {{"set", "command-mode", "Zimbrel", "Template"},
       "wrong arguments for 'set': it takes one value, and a value with a blank goes in quotes: "
       "lx4170ctl set command-mode \"Zimbrel Template\""},
      // A beginning of several values names them and chooses none.
      {{"set", "power", "o"}, "'o' could be more than one value of power: OFF, ON; write more"},
      {{"set", "Power", "O"}, "'O' could be more than one value of power: OFF, ON"},
      {{"reset", "all"}, "unknown reset group 'all'; the groups are: basic, calibration"},
      {{"reset"}, "wrong arguments for 'reset'"},
      {{"test-print", "power", "ON"},
       "'power' has no test print; test prints exist for: length, full-cut, half-cut"},
      {{"test-print", "length", "+5.0%"}, "'+5.0%' is not a value of length"},
      {{"status", "now"}, "wrong arguments for 'status'"},
      {{"get", "--colour"}, "unknown option '--colour'"},
      {{"-v"}, "unknown option '-v'"},
      {{"get", "-x", "power"}, "unknown option '-x'"},
      {{"get", "--json=yes"}, "unknown option '--json=yes'"},
      {{"get", "--lang"}, "option '--lang' needs a value"},
      {{"doctor", "now"}, "wrong arguments for 'doctor'; usage: lx4170ctl doctor"},
      {{"apply"}, "wrong arguments for 'apply'; usage: lx4170ctl apply [--check] FILE"},
      {{"get", "--check"}, "option '--check' cannot be used with 'get'"},
      {{"get", "--serial"}, "option '--serial' needs a value"},
      {{"--all", "--serial", "X", "get"}, "options '--all' and '--serial' cannot be used together"},
      // Words that are not one value are no value with a blank.
      {{"set", "power", "on", "off"}, "wrong arguments for 'set'; usage: lx4170ctl set SETTING"},
      {{"set", "on", "power"},
       "'on' is a value of power, not a setting; the setting comes first: lx4170ctl set power on"},
      // Close to a known word: a suggestion.
      {{"get", "fullcut"},
       "the settings are: power, command-mode, length, full-cut, half-cut; "
       "did you mean 'full-cut'?"},
      {{"get", "full_cut"}, "did you mean 'full-cut'?"},
      {{"set", "lenght", "1"},
       "unknown setting 'lenght'; the settings are: power, command-mode, "
       "length, full-cut, half-cut; did you mean 'length'?"},
      {{"gte"}, "unknown command 'gte'; did you mean 'get'?"},
      {{"set", "power", "onn"},
       "'onn' is not a value of power; the values are: OFF, ON; "
       "did you mean 'ON'?"},
      {{"reset", "basik"}, "the groups are: basic, calibration; did you mean 'basic'?"},
  };
  for (const UsageCase& c : cases) {
    std::string joined;
    for (const std::string& arg : c.args) {
      joined += arg + " ";
    }
    SCOPED_TRACE(joined);
    const Result r = Ctl(c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    // Wrong usage ends with a pointer to the help. A faulty profile exits 2 as well but must not
    // have it, which other tests check.
    EXPECT_TRUE(Contains(r.err, "Try 'lx4170ctl --help'")) << r.err;
    // No test row wrote the file, and a tool that opened the printer would have created it. Its
    // absence therefore shows that the check of the command line came first.
    EXPECT_FALSE(fs::exists(state_));  // the printer was not even looked at
  }
  // Ctl would put its own --virtual in front; here the option has to stand last and without a
  // value.
  Result r = Run({"get", "--virtual"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "option '--virtual' needs a value")) << r.err;
  // The state file left out: the command is not taken for one.
  r = Run({"--virtual", "get"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err,
                       "option '--virtual' takes a state file, but 'get' is a command: "
                       "name the state file before it (--virtual FILE get), or write "
                       "./get for a state file of that name"))
      << r.err;
}

TEST_F(Lx4170ctl, NoSuggestionWhereNothingIsCloseAndNoHelpHintForAProfile) {
  // Words too far from a known one. A suggestion here would mislead, so the message ends with the
  // list.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"fly"}, {"get", "speed"}, {"set", "full-cut", "+3mm"}}) {
    const Result r = Ctl(args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_FALSE(Contains(r.err, "did you mean")) << r.err;
  }
  // A profile that cannot be read is no matter of the command line.
  const Result r = Ctl({"apply", (dir_ / "nofile.json").string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "cannot read the profile")) << r.err;
  EXPECT_FALSE(Contains(r.err, "--help")) << r.err;
}

TEST_F(Lx4170ctl, ASettingNamedTwiceIsReadAndShownOnce) {
  // Names match in any letter case, so "power" and "Power" are one setting, shown at the place
  // where it was first named.
  const Result r = Ctl({"get", "power", "Power", "length"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "power: OFF\nlength: 0.0%\n");
  EXPECT_EQ(std::ranges::count(Commands(), std::string("out 55 0B 04 0D")), 1);
}

TEST_F(Lx4170ctl, MalformedStateFileIsNamedAndLeftAlone) {
  // Text of the state file and the part the message must name: broken JSON, an unknown key, a
  // value of the wrong type, and a length of 300, which no single byte on the wire could carry.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{ \"settings\": { \"power\": ", ""},
      {R"({"settings": {"power": 0, "volume": 3}})", "volume"},
      {R"({"faults": {"connected": "yes"}})", "faults.connected"},
      {R"({"settings": {"length": 300}})", "length"},
  };
  for (const auto& [text, named] : cases) {
    SCOPED_TRACE(text);
    WriteFile(state_, text);
    // A set is used because it would rewrite the file if the tool went on with it.
    const Result r = Ctl({"set", "power", "ON"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = Lines(r.err);
    // One fault gives one line, however many steps of the command would have stumbled over it.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_TRUE(lines[0].starts_with(
        "lx4170ctl: cannot use the virtual printer: " + state_.string() + ": "))
        << lines[0];
    EXPECT_TRUE(Contains(lines[0], named)) << lines[0];
    // The broken file is the user's to mend; overwriting it with defaults would lose what it held.
    EXPECT_EQ(ReadFile(state_), text);  // byte for byte
    // The file is refused before the first exchange, so no log is started.
    EXPECT_FALSE(fs::exists(WirePath()));
  }
}

TEST_F(Lx4170ctl, GermanMessagesWithLangOptionOrEnvironment) {
  WriteState({{"faults", {{"reply", "short"}}}});
  // The variable chooses the printer here, which brings the notice about it into the test together
  // with the setting's own message.
  Result r = Run({"--lang", "de", "get", "power"}, {{"LX4170_VIRTUAL_PRINTER", state_.string()}});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "power: Unbekannt\n");
  EXPECT_TRUE(Contains(r.err, "der virtuelle Drucker aus " + state_.string() +
                                  " wird verwendet (LX4170_VIRTUAL_PRINTER)"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "lx4170ctl: power: Der Drucker hat in 4 s nicht geantwortet."))
      << r.err;

  // Stays in force for the rest of the test, which is why the later runs with a language end in
  // the message about no printer.
  WriteState({{"faults", {{"connected", false}}}});
  r = Ctl({"--lang", "de", "get", "power"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err,
            "lx4170ctl: kein LX-4170QDW ist am virtuellen Bus angeschlossen; lx4170ctl doctor "
            "sagt, warum (eine Zustandsdatei kann faults.connected auf false setzen oder eine "
            "andere Identität)\n");

  // Only LANG is set, and the list of values in the message is German while the names of the
  // settings are not translated.
  r = Ctl({"set", "length", "+9.0%"}, {{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "'+9.0%' ist kein Wert von length; die Werte sind: -4.0%")) << r.err;

  // --lang wins over the environment.
  r = Ctl({"--lang=en", "get", "power"}, {{"LC_MESSAGES", "de_DE.UTF-8"}});
  EXPECT_EQ(r.err, kNoPrinter);

  // An unknown language is no error of usage: the command runs on in English and says so.
  r = Ctl({"--lang", "xx", "get", "power"});
  EXPECT_TRUE(Contains(r.err, kNoPrinter)) << r.err;
  EXPECT_TRUE(Contains(r.err, "no messages in the language 'xx', using English")) << r.err;
}

TEST_F(Lx4170ctl, HelpAndVersion) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: lx4170ctl")) << r.out;
  EXPECT_TRUE(Contains(r.out, "  command-mode  ESC/P, Zimbrel Template, Raster\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "  length        -4.0%, -3.0%, -2.0%, -1.0%, 0.0%, +1.0%")) << r.out;
  // Checks for presence only, so the wording and layout of the help may change freely.
  for (const char* word : {"list", "get", "set", "reset", "test-print", "status", "doctor",
                           "--virtual", "--lang", "--json", "--verbose", "--version"}) {
    EXPECT_TRUE(Contains(r.out, word)) << word;
  }
  EXPECT_EQ(r.err, "");

  // A request for help anywhere on the line wins over the command, and --lang already applies to
  // it.
  r = Run({"get", "--lang", "de", "-h"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(r.out.starts_with("Aufruf: lx4170ctl")) << r.out;

  r = Run({"--version"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(r.out.starts_with("lx4170ctl ")) << r.out;
}

TEST_F(Lx4170ctl, NegativeValuesAreNotOptions) {
  // A word with a single dash can be an option, as the refused "-x" shows, but here it is a value
  // in its place.
  Result r = Ctl({"set", "full-cut", "-0.5mm"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "full-cut: -0.5mm\n");
  // The same with everything after "--" taken as plain words. Ctl puts its --virtual ahead of the
  // dashes, where it still counts as an option.
  r = Ctl({"--", "set", "length", "-1.0%"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "length: -1.0%\n");
}

TEST_F(Lx4170ctl, TraceOnlyWithVerboseOrLx4170Trace) {
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> env;
    bool traced;
  };
  // The variable has three outcomes: on, off, and a value that is not understood, which leaves the
  // trace off and is reported.
  const std::vector<Case> cases{
      {.options = {}, .env = {}, .traced = false},
      {.options = {"--verbose"}, .env = {}, .traced = true},
      {.options = {}, .env = {{"LX4170_TRACE", "1"}}, .traced = true},
      {.options = {}, .env = {{"LX4170_TRACE", "0"}}, .traced = false},
      {.options = {}, .env = {{"LX4170_TRACE", "no"}}, .traced = false},
      {.options = {}, .env = {{"LX4170_TRACE", "maybe"}}, .traced = false}};
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"get", "power"});
    const Result r = Ctl(args, c.env);
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "power: OFF\n");
    if (c.traced) {
      // A loose lower bound: it tells a trace from a stray message without fixing how many lines
      // an exchange writes.
      EXPECT_GT(Lines(r.err).size(), 5u) << r.err;
    } else if (c.env.contains("LX4170_TRACE") && c.env.at("LX4170_TRACE") == "maybe") {
      // Said once, and nothing else.
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
      EXPECT_TRUE(Contains(r.err, "LX4170_TRACE=maybe is not understood")) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    // Standard error is a pipe in these runs. A carriage return would be the sign of a progress
    // bar, which redraws its line with it.
    EXPECT_FALSE(Contains(r.err, "\r")) << "no progress bar with the trace";
  }
}

TEST_F(Lx4170ctl, ProgressBarOnlyOnATerminal) {
  const Result piped = Ctl({"get", "power"});
  EXPECT_FALSE(Contains(piped.err, "\r")) << piped.err;
  // The last argument makes standard error a terminal. Standard output is still a pipe, so the
  // value can be compared exactly.
  const Result tty = Run({"--virtual", state_.string(), "get", "power"}, {}, true);
  EXPECT_EQ(tty.exit, 0);
  EXPECT_EQ(tty.out, "power: OFF\n");
  EXPECT_TRUE(Contains(tty.err, "] 100%")) << tty.err;
  // A terminal turns each newline into carriage return and newline, so a lone "\\r" would prove
  // nothing here. The erase sequence behind it does.
  EXPECT_TRUE(Contains(tty.err, "\r\033[K")) << "the bar is erased before the tool ends";
}

// ---- Several printers, profiles, JSON on every command ---------------------------

TEST_F(Lx4170ctl, SeveralPrintersWithoutSerialAreRefusedAndNothingIsSent) {
  const fs::path a = Printer("a", "A0001");
  const fs::path b = Printer("b", "B0002");
  const fs::path c = Printer("c", "C0003");
  // Two and three printers, as the count and the list of serial numbers are part of the message.
  for (const std::vector<fs::path>& files : {std::vector<fs::path>{a, b}, {a, b, c}}) {
    SCOPED_TRACE(files.size());
    // A set, because guessing a printer would change the wrong one.
    Result r = CtlOn(files, {"set", "length", "+1.0%"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    const std::string serials = files.size() == 2 ? "A0001, B0002" : "A0001, B0002, C0003";
    EXPECT_TRUE(Contains(r.err, std::to_string(files.size()) +
                                    " printers of the model are connected (serial numbers " +
                                    serials +
                                    "); nothing was sent: choose one with --serial "
                                    "SERIAL or --port PORT, or use --all for every one"))
        << r.err;

    // A mere read is refused in the same way, and --json still prints its object with the setting
    // as null.
    r = CtlOn(files, {"get", "power", "--json"});
    EXPECT_EQ(r.exit, 2);
    const Json json = Json::parse(r.out);
    EXPECT_TRUE(json["power"].is_null());
    ASSERT_EQ(json["errors"].size(), 1u);
    EXPECT_EQ(json["errors"][0]["key"], "CliSeveralPrinters");
    // The refusal concerns the choice of the printer and no setting, so "setting" is there but
    // null.
    EXPECT_TRUE(json["errors"][0]["setting"].is_null());
    for (const fs::path& file : files) {
      // The serial numbers in the message come without an exchange: not one of the printers has a
      // log.
      EXPECT_FALSE(fs::exists(file.string() + ".wire")) << file;
    }
  }
  // list and doctor look at every printer.
  EXPECT_EQ(CtlOn({a, b}, {"list"}).exit, 0);
  // The doctor may find other things to report and exit 1, so only the status of the refusal is
  // ruled out.
  EXPECT_NE(CtlOn({a, b}, {"doctor"}).exit, 2);
}

TEST_F(Lx4170ctl, SerialChoosesEachPrinterAndAnUnknownOneNamesThoseConnected) {
  const std::vector<fs::path> files = {Printer("a", "A0001"), Printer("b", "B0002"),
                                       Printer("c", "C0003")};
  const std::vector<std::string> serials = {"A0001", "B0002", "C0003"};
  // The printers keep their state between the rounds, so the effects add up: in the round with
  // chosen = 1, the first two hold the value and the third does not.
  for (std::size_t chosen = 0; chosen < files.size(); ++chosen) {
    SCOPED_TRACE(serials[chosen]);
    const Result r = CtlOn(files, {"--serial", serials[chosen], "set", "length", "+1.0%"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "length: +1.0%\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
      // A length of +1.0% is stored as 2. A printer whose turn has not come must still have the
      // default.
      EXPECT_EQ(StoredIn(files[i], "length"), i <= chosen ? 2 : 0) << i;
      EXPECT_EQ(CommandsOf(files[i]).empty(), i > chosen) << i;
    }
  }
  // The same printers named by the environment.
  const std::string variable =
      files[0].string() + ":" + files[1].string() + ":" + files[2].string();
  Result r = Run({"--serial", "B0002", "get", "length"}, {{"LX4170_VIRTUAL_PRINTER", variable}});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "length: +1.0%\n");

  // The logs of the rounds above would hide whether the next run sent something.
  for (const fs::path& file : files) {
    fs::remove(file.string() + ".wire");
  }
  r = CtlOn(files, {"--serial", "Z9", "get"});
  // Status 1 and not 2: the command line is well formed, only the printer it names is not there.
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Contains(r.err,
                       "lx4170ctl: no connected printer of the model has the serial number Z9; "
                       "the serial numbers connected: A0001, B0002, C0003\n"))
      << r.err;
  for (const fs::path& file : files) {
    EXPECT_FALSE(fs::exists(file.string() + ".wire")) << file;
  }
}

// Printers whose serial numbers repeat or are missing: each is reached exactly once by
// --all, chosen by --port, and the refusals name their ports.
TEST_F(Lx4170ctl, PrintersThatShareASerialOrHaveNoneAreToldApartByPort) {
  // The serial numbers of one set of printers, in the order of their files. S1 comes first in each
  // of them.
  struct Case {
    const char* name;
    std::vector<std::string> serials;
  };
  const Case cases[] = {
      {"two share one", {"S1", "S1"}},
      {"three share one", {"S1", "S1", "S1"}},
      {"one has none", {"S1", "", "S2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> files;
    std::string ports;
    for (std::size_t i = 0; i < c.serials.size(); ++i) {
      // The files are called a.json, b.json and so on in each case, so the same names return in
      // the next one.
      files.push_back(Printer(std::string(1, static_cast<char>('a' + i)), c.serials[i]));
      ports += (i == 0 ? "" : ", ") + files.back().string();
    }
    // Removes the logs of the printers in this case, so that a log found later belongs to the run
    // just made.
    const auto clear = [&files] {
      for (const fs::path& file : files) {
        fs::remove(file.string() + ".wire");
      }
    };
    // An earlier case used the same file names and removes only its state files at its end, not
    // its logs.
    clear();
    Result r = CtlOn(files, {"set", "power", "ON"});
    EXPECT_EQ(r.exit, 2);
    // Serial numbers cannot tell these printers apart, so the message lists ports and does not
    // offer --serial.
    EXPECT_TRUE(Contains(r.err, "(ports " + ports +
                                    "); nothing was sent: choose one with "
                                    "--port PORT, or use --all for every one"))
        << r.err;
    r = CtlOn(files, {"--serial", "S1", "set", "power", "ON"});
    // In the third case the second printer has another serial number, so S1 is unique there and a
    // valid choice.
    const bool shared = c.serials[1] == "S1";
    if (shared) {
      EXPECT_EQ(r.exit, 2) << "a serial number that names several printers chooses none";
      EXPECT_TRUE(Contains(r.err, "printers have the serial number S1 (ports " + files[0].string() +
                                      ", " + files[1].string()))
          << r.err;
    } else {
      EXPECT_EQ(r.exit, 0) << r.err;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      // With a shared number no printer is touched; with a unique one the first alone is.
      EXPECT_EQ(fs::exists(files[i].string() + ".wire"), !shared && i == 0) << files[i];
    }
    clear();

    r = CtlOn(files, {"--all", "--json", "set", "power", "ON"});
    EXPECT_EQ(r.exit, 0) << r.err;
    const Json json = Json::parse(r.out);
    // Must come out right before the loop indexes the list; printers merged by serial number would
    // make it shorter.
    ASSERT_EQ(json["printers"].size(), files.size()) << r.out;
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(json["printers"][i]["port"], files[i].string());
      const std::vector<std::string> commands = CommandsOf(files[i]);
      // Counts the set command, so a printer reached twice fails the test as well as one passed
      // over.
      EXPECT_EQ(std::count(commands.begin(), commands.end(), "out 1B 69 55 70 00 01"), 1)
          << "each printer set exactly once: " << files[i];
    }

    for (std::size_t chosen = 0; chosen < files.size(); ++chosen) {
      clear();
      r = CtlOn(files, {"--port", files[chosen].string(), "get", "power"});
      EXPECT_EQ(r.exit, 0) << r.err;
      for (std::size_t i = 0; i < files.size(); ++i) {
        // Each printer can be reached by its port, and the others stay without a log.
        EXPECT_EQ(fs::exists(files[i].string() + ".wire"), i == chosen) << chosen << " " << i;
      }
    }
    const Result list = CtlOn(files, {"list"});
    // list gives the warning on standard error, where it does not disturb the table; for the
    // doctor it is a finding and goes to standard output.
    EXPECT_EQ(Contains(list.err, "share the serial number S1"), c.serials[1] == "S1") << list.err;
    const Result doctor = CtlOn(files, {"doctor"});
    EXPECT_EQ(Contains(doctor.out, "share the serial number S1"), c.serials[1] == "S1")
        << doctor.out;
    for (const fs::path& file : files) {
      // The next case may have fewer printers or other serial numbers, so its state files are
      // written afresh.
      fs::remove(file);
    }
  }
  // --port with --serial: both must match.
  const fs::path a = Printer("a", "S1");
  const fs::path b = Printer("b", "S1");
  // The port exists and the serial number does not belong to it: the choice must fail rather than
  // fall back on one of the two.
  Result r = CtlOn({a, b}, {"--port", b.string(), "--serial", "S2", "get", "power"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(Contains(
      r.err, "no connected printer of the model at " + b.string() + " has the serial number S2"))
      << r.err;
  r = CtlOn({a, b}, {"--port", "nowhere.json", "get", "power"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(Contains(r.err, "no connected printer of the model is at nowhere.json")) << r.err;
}

// Each printer runs at the same time as the others, and the output keeps their order.
// A printer that gives no answer is asked nothing more: one read budget, not five.
TEST_F(Lx4170ctl, AllRunsOnEveryConnectedPrinterAndGoesOnPastOneThatFails) {
  // B never answers; C is not connected, so not on the bus.
  const fs::path a = Printer("a", "A0001", {{"settings", {{"power", 1}}}});
  // This printer takes commands and sends no reply, so each read on it would run into the time
  // limit.
  const fs::path b = Printer("b", "B0002", {{"faults", {{"reply", "none"}}}});
  const fs::path c = Printer("c", "C0003", {{"faults", {{"connected", false}}}});
  const fs::path d = Printer("d", "D0004");
  Result r = CtlOn({a, b, c, d}, {"--all", "--json", "get"});
  EXPECT_EQ(r.exit, 1);
  const Json json = Json::parse(r.out);
  // The outer list is for errors that belong to no printer; the failure of B stands in its own
  // entry.
  EXPECT_EQ(json["errors"], Json::array());
  // A, B and D. C is off the bus and is neither listed nor counted as a failure.
  ASSERT_EQ(json["printers"].size(), 3u) << r.out;
  // The object of a printer that was read without errors. Only the power varies between A and D.
  const auto values = [](const char* power) {
    return Json{{"power", power},      {"command-mode", "ESC/P"}, {"length", "0.0%"},
                {"full-cut", "0.0mm"}, {"half-cut", "0.0mm"},     {"errors", Json::array()}};
  };
  Json first = {{"port", a.string()}, {"serial", "A0001"}};
  // Joins the settings with port and serial number, so that the entry is compared as a whole and
  // an unexpected key shows.
  first.update(values("ON"));
  EXPECT_EQ(json["printers"][0], first);
  Json last = {{"port", d.string()}, {"serial", "D0004"}};
  last.update(values("OFF"));
  EXPECT_EQ(json["printers"][2], last);

  const Json& silent = json["printers"][1];
  EXPECT_EQ(silent["serial"], "B0002");
  const std::vector<std::string> names = {"power", "command-mode", "length", "full-cut",
                                          "half-cut"};
  // All five settings are reported as failed though only the first was asked; the other four are
  // given up without a command of their own, as the log shows below.
  ASSERT_EQ(silent["errors"].size(), names.size()) << silent;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(silent[names[i]].is_null()) << names[i];
    EXPECT_EQ(silent["errors"][i]["key"], "GettingGetCommandError");
    EXPECT_EQ(silent["errors"][i]["setting"], names[i]);
  }
  // Only the first read went to the silent printer; the others had all five.
  EXPECT_EQ(CommandsOf(b), std::vector<std::string>{"out 1B 69 55 70 01"});
  // The silence of B costs the others nothing: each of them got its five reads.
  for (const fs::path& file : {a, d}) {
    EXPECT_EQ(CommandsOf(file).size(), names.size()) << file;
  }
  EXPECT_FALSE(fs::exists(c.string() + ".wire"));

  // In text, the lines come in the printers' order, whichever ended first.
  r = CtlOn({b, a}, {"--all", "get", "power"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "B0002: power: Unknown\nA0001: power: ON\n");
  // A printer that never answers is said to be silent, not denied and not "code 0".
  std::size_t reported = 0;
  // Counts each place where the words occur, since a single find could not tell one report from
  // several.
  for (std::size_t at = r.err.find("did not answer"); at != std::string::npos;
       at = r.err.find("did not answer", at + 1)) {
    ++reported;
  }
  EXPECT_EQ(reported, 1u) << r.err;
  EXPECT_TRUE(Contains(r.err, "B0002: power: The printer did not answer in 4 s.")) << r.err;
  EXPECT_FALSE(Contains(r.err, "allowed")) << r.err;
  EXPECT_FALSE(Contains(r.err, "code 0")) << r.err;
}

// A state file that cannot be used is its printer's failure under --all: the others are
// reached, and the list has every printer in the order of the files.
TEST_F(Lx4170ctl, AllListsABrokenStateFileAsItsPrinterWithItsError) {
  const fs::path a = Printer("a", "A0001");
  const fs::path broken = dir_ / "broken.json";
  // Valid JSON with a key the state file does not know, so the file is found but refused.
  WriteFile(broken, R"({"colour": "red"})");
  const fs::path c = Printer("c", "C0003", {{"status", {{"cover_open", true}}}});
  const Result r = CtlOn({a, broken, c}, {"--all", "--json", "status"});
  EXPECT_EQ(r.exit, 1) << r.err;
  const Json json = Json::parse(r.out);
  ASSERT_EQ(json["printers"].size(), 3u) << r.out;
  EXPECT_EQ(json["printers"][0]["serial"], "A0001");
  EXPECT_EQ(json["printers"][0]["cover-open"], false);
  EXPECT_EQ(json["printers"][2]["cover-open"], true);
  const Json& bad = json["printers"][1];
  // The serial number would have come from the refused file, so the port is what identifies the
  // entry.
  EXPECT_EQ(bad["port"], broken.string());
  EXPECT_TRUE(bad["cover-open"].is_null());
  ASSERT_EQ(bad["errors"].size(), 1u);
  // The error is listed with its printer, and the entries before and after it are complete.
  EXPECT_EQ(bad["errors"][0]["key"], "CliVirtualStateUnusable");
  EXPECT_TRUE(Contains(bad["errors"][0]["message"], "unknown key \"colour\"")) << bad;
  EXPECT_EQ(ReadFile(broken), R"({"colour": "red"})");  // left alone
  EXPECT_TRUE(Contains(r.err, broken.string() + ": cannot use the virtual printer")) << r.err;
}

// One state file named twice, or by a hard link, is one printer, reached once.
TEST_F(Lx4170ctl, AFileNamedTwiceIsOnePrinter) {
  const fs::path a = Printer("a", "A0001");
  // A second name of the same file on disk. Comparing paths would not reveal it.
  const fs::path link = dir_ / "link.json";
  fs::create_hard_link(a, link);
  // The third way to name it: the same path with a "." in the middle, which differs as text.
  const fs::path again = dir_ / "." / "a.json";
  Result r = CtlOn({a, again, link}, {"--all", "set", "power", "ON"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // With --all the line carries the printer's label even when one printer is all there is.
  EXPECT_EQ(r.out, "A0001: power: ON\n");
  const std::vector<std::string> commands = CommandsOf(a);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "out 1B 69 55 70 00 01"), 1);
  r = CtlOn({a, again}, {"list"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;  // the head and one printer
  EXPECT_EQ(r.err, "");
}

// A limit on processes leaves --all fewer threads: every printer is still reached once.
// The limit binds a user who is not root only; as root the tool runs as nobody.
TEST_F(Lx4170ctl, AllUnderAProcessLimitReachesEveryPrinter) {
  // The shell's exit status is nonzero when one of the two programs is not found, and the test is
  // skipped rather than failed.
  if (std::system("command -v prlimit >/dev/null && command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "prlimit and setpriv (util-linux) are not installed";
  }
  // As root the tool runs under another user id below, and it has to create files in this folder.
  fs::permissions(dir_, fs::perms::all);
  // Linux counts processes and threads against the real user, and a privileged one is exempt, so
  // the limit would do nothing for root.
  std::string command = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Run cannot put these programs in front of the tool, so the command goes through the shell. Its
  // --json output is therefore not among those that TearDown validates.
  command += "prlimit --nproc=8 " + std::string(LX4170CTL_PATH);
  std::vector<fs::path> files;
  // Twenty printers against a limit of 8, so there cannot be a thread for each.
  for (int i = 1; i <= 20; ++i) {
    files.push_back(Printer("p" + std::to_string(i), "S" + std::to_string(i)));
    // Mode 0666: the other user must be able to read the state and to store the new power.
    fs::permissions(files.back(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
    command += " --virtual " + files.back().string();
  }
  const fs::path out = dir_ / "out";
  const fs::path err = dir_ / "err";
  command += " --all --json set power ON >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  // Tells a regular end from a signal first; the exit status has no meaning otherwise.
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(err);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(err);
  // The tool says that it fell back on running printers one after another, which proves that the
  // limit took effect.
  EXPECT_TRUE(Contains(ReadFile(err), "all 20 were reached, the others in turn")) << ReadFile(err);
  const Json json = Json::parse(ReadFile(out));
  ASSERT_EQ(json["printers"].size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(json["printers"][i]["power"], "ON") << i;
    EXPECT_EQ(StoredIn(files[i], "power"), 1) << i;
  }
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // A name with ".tmp-" would be a half-finished write left lying in the folder.
    EXPECT_FALSE(Contains(entry.path().filename().string(), ".tmp-")) << entry.path();
  }
}

// With --all the printers' traces come at the same time: each line whole, behind its
// printer's label.
TEST_F(Lx4170ctl, AllTracesEachPrintersLinesWholeBehindItsLabel) {
  const fs::path a = Printer("a", "A0001");
  const fs::path b = Printer("b", "B0002");
  // Two settings for each printer, so two replies and two trace lines of the kind counted below.
  const Result r = CtlOn({a, b}, {"--all", "--verbose", "get", "power", "length"});
  EXPECT_EQ(r.exit, 0) << r.err;
  std::map<std::string, int> replies;
  for (const std::string& line : Lines(r.err)) {
    for (const char* label : {"A0001: ", "B0002: "}) {
      // Picks one kind of line whose full text is known. A line torn by the other printer's output
      // would fail the exact comparison or go missing from the count.
      if (line.starts_with(label) && line.find("ReceiveStart") != std::string::npos) {
        EXPECT_EQ(line, std::string(label) + "ReceiveStart 32");
        ++replies[label];
      }
    }
  }
  // Comparing the whole map also catches a label with no line at all.
  EXPECT_EQ(replies, (std::map<std::string, int>{{"A0001: ", 2}, {"B0002: ", 2}})) << r.err;
}

TEST_F(Lx4170ctl, ApplyWritesOnlyWhatDiffersAndASecondApplyWritesNothing) {
  // Each printer already matches the profile in one setting, A in the power and B in the half cut
  // with -7, so both kinds of result occur on both.
  const fs::path a = Printer("a", "A0001", {{"settings", {{"power", 1}}}});
  const fs::path b = Printer("b", "B0002", {{"settings", {{"half_cut", -7}}}});
  const fs::path profile = dir_ / "site.json";
  // The keys are in another order than the output, which keeps the tool's own order of settings:
  // power, length, half-cut.
  WriteFile(profile, R"({"half-cut": "-0.5mm", "power": "ON", "length": "+1.0%"})");

  // --check reads, writes nothing, and exits 3: something would change.
  Result r = CtlOn({a, b}, {"--all", "apply", "--check", profile.string()});
  EXPECT_EQ(r.exit, 3) << r.err;
  EXPECT_EQ(r.out,
            "A0001: power: ON (unchanged)\n"
            "A0001: length: 0.0% -> +1.0% (would change)\n"
            "A0001: half-cut: 0.0mm -> -0.5mm (would change)\n"
            "B0002: power: OFF -> ON (would change)\n"
            "B0002: length: 0.0% -> +1.0% (would change)\n"
            "B0002: half-cut: -0.5mm (unchanged)\n");
  // Only the settings named in the profile are read; command mode and full cut do not appear.
  const std::vector<std::string> reads = {"out 1B 69 55 70 01", "out 55 0B 04 0D",
                                          "out 55 0B 04 0F"};
  EXPECT_EQ(CommandsOf(a), reads);
  EXPECT_EQ(CommandsOf(b), reads);
  // The length still has its old value, so --check was a dry run.
  EXPECT_EQ(StoredIn(a, "length"), 0);

  for (const fs::path& file : {a, b}) {
    // From here on the logs have to show the traffic of the real apply alone.
    fs::remove(file.string() + ".wire");
  }
  r = CtlOn({a, b}, {"--all", "--json", "apply", profile.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json settings = Json::parse(R"({"power": "ON", "length": "+1.0%", "half-cut": "-0.5mm"})");
  // "changed" and "unchanged" share out the profile's settings between them, and "settings" holds
  // the values after the run, which are the same for both printers.
  EXPECT_EQ(Json::parse(r.out), (Json{{"schema", 1},
                                      {"printers",
                                       {{{"port", a.string()},
                                         {"serial", "A0001"},
                                         {"changed", {"length", "half-cut"}},
                                         {"unchanged", {"power"}},
                                         {"settings", settings},
                                         {"errors", Json::array()}},
                                        {{"port", b.string()},
                                         {"serial", "B0002"},
                                         {"changed", {"power", "length"}},
                                         {"unchanged", {"half-cut"}},
                                         {"settings", settings},
                                         {"errors", Json::array()}}}},
                                      {"errors", Json::array()}}))
      << r.out;
  // The reads, then an Apply of each setting that differs: set, get, and the read-back.
  EXPECT_EQ(CommandsOf(a),
            (std::vector<std::string>{"out 1B 69 55 70 01", "out 55 0B 04 0D", "out 55 0B 04 0F",
                                      "out 55 0B 03 0D 02", "out 55 0B 04 0D", "out 55 0B 04 0D",
                                      "out 55 0B 03 0F F9", "out 55 0B 04 0F", "out 55 0B 04 0F"}));
  // The same course with other settings: the power is written here, and the half cut, already
  // right, is only read.
  EXPECT_EQ(CommandsOf(b), (std::vector<std::string>{
                               "out 1B 69 55 70 01", "out 55 0B 04 0D", "out 55 0B 04 0F",
                               "out 1B 69 55 70 00 01", "out 1B 69 55 70 01", "out 1B 69 55 70 01",
                               "out 55 0B 03 0D 02", "out 55 0B 04 0D", "out 55 0B 04 0D"}));
  for (const fs::path& file : {a, b}) {
    EXPECT_EQ(StoredIn(file, "power"), 1);
    EXPECT_EQ(StoredIn(file, "length"), 2);
    EXPECT_EQ(StoredIn(file, "half_cut"), -7);
    // Cleared once more, so that the second apply starts with an empty log.
    fs::remove(file.string() + ".wire");
  }

  // The second time only the reads reach the wire, the profile from standard input.
  r = CtlOn({a, b}, {"--all", "--json", "apply", "-"}, InputFrom(profile.string()));
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json again = Json::parse(r.out);
  for (const Json& printer : again["printers"]) {
    EXPECT_EQ(printer["changed"], Json::array());
    EXPECT_EQ(printer["unchanged"], Json::parse(R"(["power", "length", "half-cut"])"));
  }
  EXPECT_EQ(CommandsOf(a), reads);
  EXPECT_EQ(CommandsOf(b), reads);

  // One printer, text.
  WriteState({{"settings", {{"length", -2}}}});
  r = Ctl({"apply", profile.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out,
            "power: OFF -> ON (changed)\nlength: -1.0% -> +1.0% (changed)\n"
            "half-cut: 0.0mm -> -0.5mm (changed)\n");
}

// The exit statuses a configuration tool decides by: 3 when apply --check finds drift,
// 0 for --all on a desk without a printer, 1 whenever a printer that is there fails.
// A profile saved by a window in a language with a decimal comma applies; a value the
// printer does not take is refused, never "changed".
TEST_F(Lx4170ctl, ApplyReportsARefusedSettingAndTakesDecimalCommas) {
  const fs::path profile = dir_ / "window.json";
  // "+2,0%" has to mean the same as +2.0%, and "0,0mm" has to match the stored 0 so that the
  // setting counts as unchanged.
  WriteFile(profile, R"({"power": "ON", "length": "+2,0%", "full-cut": "0,0mm"})");
  // The printer ignores what is set, so both settings that differ must come out as refused.
  WriteState({{"faults", {{"ignore_set", true}}}});
  Result r = Ctl({"--json", "apply", profile.string()});
  EXPECT_EQ(r.exit, 1) << r.err;
  Json out = Json::parse(r.out);
  // Nothing is reported as changed on the strength of the command having been sent; the value read
  // back decides.
  EXPECT_EQ(out["changed"], Json::array());
  EXPECT_EQ(out["unchanged"], Json::array({"full-cut"}));
  EXPECT_EQ(out["settings"], (Json{{"power", "OFF"}, {"length", "0.0%"}, {"full-cut", "0.0mm"}}));
  std::vector<std::string> refused;
  for (const Json& error : out["errors"]) {
    refused.push_back(error.value("setting", ""));
  }
  // One error for each refused setting, in the order in which they were tried. The first refusal
  // does not stop the second attempt.
  EXPECT_EQ(refused, (std::vector<std::string>{"power", "length"}));
  r = Ctl({"apply", profile.string()});
  EXPECT_EQ(r.exit, 1);
  // The text names both values: the one asked for and, in brackets, the one still held.
  EXPECT_EQ(r.out,
            "power: OFF -> ON refused (the printer holds OFF)\n"
            "length: 0.0% -> +2.0% refused (the printer holds 0.0%)\n"
            "full-cut: 0.0mm (unchanged)\n");

  // Takes the fault away, so the same profile with its decimal commas now goes through: +2.0% is 4
  // half percents.
  WriteState(Json::object());
  r = Ctl({"apply", profile.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Stored("power"), 1);
  EXPECT_EQ(Stored("length"), 4);
}

TEST_F(Lx4170ctl, ExitStatusesForAutomation) {
  const fs::path site = dir_ / "site.json";
  // Power ON is the whole profile, so a printer is in line or not by this one value.
  WriteFile(site, R"({"schema": 1, "power": "ON"})");
  const fs::path same = Printer("same", "S1", {{"settings", {{"power", 1}}}});
  const fs::path same2 = Printer("same2", "S2", {{"settings", {{"power", 1}}}});
  // Has the default power OFF and therefore differs from the profile.
  const fs::path drift = Printer("drift", "D1");
  const fs::path broken = Printer("broken", "B1", {{"faults", {{"reply", "short"}}}});
  const fs::path off = Printer("off", "O1", {{"faults", {{"connected", false}}}});
  struct Case {
    std::vector<fs::path> printers;
    std::vector<std::string> args;
    int exit;
  };
  // A failure outranks drift: the drifting and the broken printer together give 1, not 3. A
  // printer off the bus gives 0 with --all, since there is nothing to do, and 1 when a command
  // needs one printer.
  const std::vector<Case> cases{
      {.printers = {same}, .args = {"apply", "--check", site.string()}, .exit = 0},
      {.printers = {drift}, .args = {"apply", "--check", site.string()}, .exit = 3},
      {.printers = {same, drift}, .args = {"--all", "apply", "--check", site.string()}, .exit = 3},
      {.printers = {drift, broken},
       .args = {"--all", "apply", "--check", site.string()},
       .exit = 1},
      {.printers = {same, same2}, .args = {"--all", "apply", site.string()}, .exit = 0},
      {.printers = {same, same2}, .args = {"--all", "get"}, .exit = 0},
      {.printers = {same, broken}, .args = {"--all", "get", "power"}, .exit = 1},
      {.printers = {off}, .args = {"--all", "get"}, .exit = 0},
      {.printers = {off}, .args = {"--all", "apply", "--check", site.string()}, .exit = 0},
      {.printers = {off}, .args = {"get", "power"}, .exit = 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The statuses are checked with --json, so each of these outputs also passes through the
    // schema check of TearDown.
    args.push_back("--json");
    const Result r = CtlOn(c.printers, args);
    std::string line;
    for (const std::string& arg : args) {
      line += " " + arg;
    }
    EXPECT_EQ(r.exit, c.exit) << c.printers[0] << line << "\n" << r.out << r.err;
  }
  // Without a printer, --all says so and prints an empty list; the drift was not written.
  const Result none = CtlOn({off}, {"--all", "--json", "get"});
  // The empty list tells a script that the run was in order and found no printer; the remark for
  // people goes to standard error.
  EXPECT_EQ(Json::parse(none.out), Json::parse(R"({"schema": 1, "printers": [], "errors": []})"));
  EXPECT_TRUE(Contains(none.err, "no Varnesk LX-4170QDW printer is connected")) << none.err;
  // The rows above used this printer only with --check, so its power must still be the default.
  EXPECT_EQ(StoredIn(drift, "power"), 0);
}

// A profile may carry the "schema" that --json printed, of this version only.
TEST_F(Lx4170ctl, ProfileWithOrWithoutSchema) {
  for (const char* text : {R"({"power": "ON"})", R"({"schema": 1, "power": "ON"})"}) {
    // Sets the power back to OFF, so the second profile has something to write and cannot pass on
    // the result of the first.
    WriteState(Json::object());
    WriteFile(dir_ / "profile.json", text);
    const Result r = Ctl({"apply", (dir_ / "profile.json").string()});
    EXPECT_EQ(r.exit, 0) << text << r.err;
    EXPECT_EQ(Stored("power"), 1) << text;
  }
  WriteState(Json::object());
  WriteFile(dir_ / "profile.json", R"({"schema": 2, "power": "ON"})");
  const Result r = Ctl({"apply", (dir_ / "profile.json").string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "has \"schema\": 2, but this lx4170ctl reads profiles of schema 1"))
      << r.err;
  // The version is checked before the settings are used, so a profile of another schema changes
  // nothing.
  EXPECT_EQ(Stored("power"), 0);
}

// What get --json printed, with its empty error list, applies as it stands.
TEST_F(Lx4170ctl, WhatGetJsonPrintedIsAProfile) {
  Result r = Ctl({"--json", "get"});
  // ASSERT, because the rest of the test uses this output as its profile.
  ASSERT_EQ(r.exit, 0) << r.err;
  const fs::path profile = dir_ / "saved.json";
  WriteFile(profile, r.out);
  // Drops the reads of the get, which leaves the log to the apply.
  ClearWire();
  r = Ctl({"apply", profile.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "power: OFF (unchanged)")) << r.out;
  for (const std::string& line : Wire()) {
    // These are the first bytes of the commands that set the length and the two cuts; their reads
    // have 04 in the last place.
    EXPECT_FALSE(line.starts_with("out 55 0B 03")) << "a set command: " << line;
  }
}

// A named FIFO is read as a reader of one does: it waits for the writer.
TEST_F(Lx4170ctl, AProfileIsReadFromAFifoWhoseWriterComesLater) {
  const fs::path fifo = dir_ / "profile.fifo";
  // Checked before the thread is started: a failed ASSERT returns from the test, and leaving with
  // a thread not yet joined would end the whole program.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&fifo] {
    // Gives the tool time to open the FIFO first, so that it meets one without a writer. If the
    // writer should come first, its open waits for a reader, and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteFile(fifo, R"({"power": "ON"})");
  });
  const Result r = Ctl({"apply", fifo.string()});
  // Joined before the checks, as the thread uses the local path.
  writer.join();
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Stored("power"), 1);
}

TEST_F(Lx4170ctl, ProfileThatIsNotOneIsRefusedAndNothingIsWritten) {
  const std::string settings = "the settings are: power, command-mode, length, full-cut, half-cut";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"lenght": "+1.0%", "power": "ON"})",
       "holds keys that are not settings: lenght; " + settings},
      {R"({"power": "ON", "errors": [{"key": "GettingGetCommandError"}]})",
       "comes from a read that failed (its \"errors\" list is not empty); save a new one with "
       "lx4170ctl get --json"},
      {R"({"power": null, "length": "0.0%", "errors": [{"key": "GettingGetCommandError",)"
       R"( "code": 0, "message": "m", "setting": "half-cut"}]})",
       "comes from a read that failed; these settings were not read: power, half-cut; save a "
       "new one"},
      {"{\n  \"power\": \"ON\",\n  \"power\": \"OFF\"\n}",
       "holds the key \"power\" more than once (again on line 3); each key may appear once"},
      {R"({"length": "+7.0%"})", "'+7.0%' is not a value of length; the values are: -4.0%"},
      {R"({"power": true})", "'true' is not a value of power; the values are: OFF, ON"},
      {R"({"power": null})", "'null' is not a value of power"},
      {R"(["power", "ON"])", "is not a JSON object such as get --json prints"},
      {"{\n  \"power\": \"ON\",\n", "is not valid JSON at line 3, column 1"},
  };
  const fs::path profile = dir_ / "profile.json";
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    WriteFile(profile, text);
    const Result r = Ctl({"apply", profile.string()});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    // Part of the message only; the path of the profile stands in front of it and differs from run
    // to run.
    EXPECT_TRUE(Contains(r.err, message)) << r.err;
    // The fault is in the file, not on the command line (a unit's journal shows this).
    EXPECT_FALSE(Contains(r.err, "--help")) << r.err;
    // No log, so a profile with one good setting and one bad key is refused as a whole before the
    // printer is asked anything.
    EXPECT_FALSE(fs::exists(WirePath()));
  }
  const Result r = Ctl({"apply", (dir_ / "missing.json").string()});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "cannot read the profile " + (dir_ / "missing.json").string() +
                                  ": No such file or directory"))
      << r.err;
}

// A profile that is no profile, however large or strange, is refused at once with one
// JSON object and a short message, and nothing is sent.
TEST_F(Lx4170ctl, HostileProfileIsRefusedAtOnceWithAShortMessage) {
  struct Case {
    std::string name;
    // A function, so that the file is written just before its own run. The rows that use a file
    // share one name, and writing them all beforehand would leave only the last text.
    std::function<std::string()> make;  // the profile's argument
    std::string in;                     // standard input
    std::string key;
    std::string message;
  };
  // The inner function keeps its own copy of the text, since it is called long after this one has
  // returned.
  const auto file = [this](const std::string& text) {
    return [this, text] {
      WriteFile(dir_ / "profile.json", text);
      return (dir_ / "profile.json").string();
    };
  };
  // 100,000 brackets opened and closed again: correct JSON but for its depth, which would exhaust
  // the stack of a parser that recurses without a limit.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // In the deep profile the brackets begin at column 11, so column 74 is the 64th; with the object
  // around them it opens level 65. The 2 MiB profile is valid JSON followed by blanks, so only its
  // size can be at fault. The one with the NUL gives its length of 32, as the string would end at
  // the NUL otherwise: 15 characters before it, 16 behind, and the NUL itself at column 16.
  const std::vector<Case> cases = {
      {.name = "100,000 levels deep",
       .make = file("{\"power\": " + deep + "}"),
       .in = "/dev/null",
       .key = "CliProfileMalformed",
       .message = "is not valid JSON at line 1, column 74"},
      {.name = "2 MiB",
       .make = file("{\"power\": \"ON\"}" + std::string(2 * 1024 * 1024, ' ')),
       .in = "/dev/null",
       .key = "CliProfileTooLarge",
       .message = "is larger than 1 MiB"},
      {.name = "/dev/zero",
       .make = [] { return std::string("/dev/zero"); },
       .in = "/dev/null",
       .key = "CliProfileNotAFile",
       .message = "the profile /dev/zero is not a regular file"},
      {.name = "/dev/zero as standard input",
       .make = [] { return std::string("-"); },
       .in = "/dev/zero",
       .key = "CliProfileTooLarge",
       .message = "the profile - is larger than 1 MiB"},
      {.name = "a folder",
       .make = [this] { return dir_.string(); },
       .in = "/dev/null",
       .key = "CliProfileFolder",
       .message = "is a folder; name the file that get --json wrote"},
      {.name = "a NUL and a second object",
       .make = file(std::string("{\"power\": \"ON\"}\0{\"power\": \"OFF\"}", 32)),
       .in = "/dev/null",
       .key = "CliProfileMalformed",
       .message = "at line 1, column 16"},
      {.name = "a key twice, nested",
       .make = file(R"({"power": {"a": 1, "a": 2}})"),
       .in = "/dev/null",
       .key = "CliProfileDuplicateKey",
       .message = "holds the key \"a\" more than once (again on line 1)"},
      {.name = "a value of 500,000 bytes",
       .make = file("{\"power\": \"" + std::string(500'000, 'x') + "\"}"),
       .in = "/dev/null",
       .key = "CliValueNotInList",
       .message = "'" + std::string(64, 'x') + "\u2026' is not a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run rather than Ctl, since one row needs a standard input of its own.
    const Result r = Run({"--virtual", state_.string(), "--json", "apply", c.make()}, {}, false,
                         InputFrom(c.in));
    EXPECT_EQ(r.exit, 2);
    // Only the start of the output is shown on failure; an unshortened echo could run to half a
    // megabyte.
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err.substr(0, 300);
    // The message has to stay short even when the faulty value is long. One of 500,000 bytes is
    // cut after 64 characters and an ellipsis.
    EXPECT_LT(r.err.size(), 500u);
    // A single newline means one object on one line, checked before it is parsed.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out.substr(0, 300);
    const Json json = Json::parse(r.out);
    EXPECT_EQ(json["errors"][0]["key"], c.key) << r.out;
    EXPECT_FALSE(fs::exists(WirePath()));
  }
}

// Whatever an argument or the environment holds, what is echoed is escaped: no control
// character and no byte that is not UTF-8 reaches the terminal, and no line is forged.
TEST_F(Lx4170ctl, EchoedArgumentsAndEnvironmentAreEscaped) {
  // No colon: the environment's list of state files is split at colons.
  const std::string hostile = "\x1b]0;X\x07\nlx4170ctl- FORGED\xff";
  // Each of these bytes becomes a backslash, an x and two capital hex digits, so the newline turns
  // into \\x0A and the forged line stays inside the real one.
  const std::string escaped = "\\x1B]0;X\\x07\\x0Alx4170ctl- FORGED\\xFF";
  // One row for each place where a word of the command line finds its way into a message.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a setting", {"get", hostile}},
      {"a setting to set", {"set", hostile, "ON"}},
      {"a value", {"set", "power", hostile}},
      {"a command", {hostile}},
      {"an option", {"--" + hostile, "get"}},
      {"an option without its value", {"get", "--lang"}},
      {"a reset group", {"reset", hostile}},
      {"a test print", {"test-print", hostile, "1"}},
      {"a language", {"--lang", hostile, "get"}},
      {"a profile path", {"apply", (dir_ / hostile).string()}},
      {"a state path", {"--virtual", (dir_ / "missing" / hostile).string(), "get"}},
  };
  // Lines has already split the text at the tool's own newlines, so any control character still
  // found came from the input. A forged line would show as one that begins with the marker.
  const auto clean = [](const std::string& err) {
    for (const std::string& line : Lines(err)) {
      if (line.starts_with("lx4170ctl- FORGED") ||
          std::any_of(line.begin(), line.end(), [](char c) {
            // Where char is signed, FF would be negative, and the comparison with 0x80 could not
            // hold for it.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7f || byte >= 0x80;
          })) {
        return false;
      }
    }
    return true;
  };
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(name);
    const Result r = Ctl(args);
    EXPECT_TRUE(clean(r.err)) << r.err;
    // The row without a value has nothing of the hostile text on its line, so only the absence of
    // raw bytes is checked for it.
    EXPECT_TRUE(name == "an option without its value" || Contains(r.err, escaped)) << r.err;
  }
  // The file itself has the hostile name, so the path reaches the messages through the environment
  // as well.
  WriteFile(dir_ / hostile, "{\"settings\": {\"power\": 7}}");
  const Result r = Run({"get", "power"}, {{"LX4170_VIRTUAL_PRINTER", (dir_ / hostile).string()}});
  EXPECT_TRUE(clean(r.err)) << r.err;
  EXPECT_TRUE(Contains(r.err, escaped)) << r.err;
}

// Another program holds the wire log's lock and never lets go: the command waits for it
// once, at most as long as for the state file's, does its exchanges and says so once.
TEST_F(Lx4170ctl, AHeldWireLogLockCostsOneWaitAndIsReported) {
  // The log has to exist before the child opens it read-only below.
  WriteFile(WirePath(), "");
  // The child reports over this pipe that it has the lock. Without it the tool might run before
  // the lock is taken and find the log free.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(WirePath().c_str(), O_RDONLY);
    // Advisory and exclusive: it holds as long as the child lives, whoever else may open the file.
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    // Sleeps until it is killed, so that the lock is not released during the run.
    pause();
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  // With its own write end closed, the read below returns 0 if the child ends early, instead of
  // waiting for good.
  close(ready[1]);
  char byte = 0;
  // From here on the lock is known to be held.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  const auto start = std::chrono::steady_clock::now();
  const Result r = Ctl({"--json", "get"});
  const auto took = std::chrono::steady_clock::now() - start;
  // Before the checks, so that the child is gone even if one of them fails.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // One wait is 10 seconds, as the message says. A get of five settings writes many log lines, so
  // a wait for each would go far beyond 30.
  EXPECT_LT(took, std::chrono::seconds(30)) << "a wait per line, not one per command";
  // The settings were read, but a log that should have been written was not, and that counts as an
  // error.
  EXPECT_EQ(r.exit, 1);
  const std::string message =
      "the virtual printer's wire log was not written: " + WirePath().string() +
      ": another program has held its lock for 10 seconds";
  std::size_t told = 0;
  for (const std::string& line : Lines(r.err)) {
    // Adds 1 for each line that names the log, so a message repeated for each exchange would show.
    told += Contains(line, "wire log");
  }
  EXPECT_EQ(told, 1u) << r.err;
  EXPECT_TRUE(Contains(r.err, "lx4170ctl: " + message + "; the exchanges went on without it\n"))
      << r.err;
  const Json json = Json::parse(r.out);
  EXPECT_EQ(json["power"], "OFF") << r.out;
  ASSERT_EQ(json["errors"].size(), 1u) << r.out;
  EXPECT_EQ(json["errors"][0]["key"], "CliWireLogNotWritten");
  EXPECT_TRUE(Contains(json["errors"][0]["message"], message)) << r.out;
  // The tool respected the lock to the end and wrote nothing past it.
  EXPECT_EQ(ReadFile(WirePath()), "");
}

TEST_F(Lx4170ctl, EveryCommandPrintsOneJsonObjectWithItsErrors) {
  struct Case {
    std::vector<std::string> args;
    Json state;
    int exit;
    std::string expected;  // the object, without "errors" when that is not empty
  };
  // PROFILE in the arguments and STATE in the expected text are filled in by the loop, because
  // both paths are known only at run time. An expected object without "errors" means that the run
  // must report some.
  const std::vector<Case> cases = {
      {.args = {"set", "full-cut", "+0.5mm"},
       .state = Json::object(),
       .exit = 0,
       .expected = R"({"full-cut": "+0.5mm", "errors": []})"},
      {.args = {"reset", "basic"},
       .state = {{"settings", {{"power", 1}}}},
       .exit = 0,
       .expected = R"({"power": "OFF", "command-mode": "ESC/P", "errors": []})"},
      {.args = {"test-print", "length", "+1.0%"},
       .state = Json::object(),
       .exit = 0,
       .expected = R"({"printed": true, "setting": "length", "value": "+1.0%", "errors": []})"},
      {.args = {"test-print", "length", "+1.0%"},
       .state = {{"status", {{"cover_open", true}}}},
       .exit = 1,
       .expected = R"({"printed": false, "setting": "length", "value": "+1.0%"})"},
      {.args = {"list"},
       .state = {{"identity", {{"serial", "L0001"}}}},
       .exit = 0,
       .expected = R"({"printers": [{"port": "STATE", "bus": 0, "address": 1, "serial": "L0001",
                         "product": "LX-4170QDW", "release": "1.00",
                         "device-id": "MFG:Varnesk;MDL:LX-4170QDW;CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;SERN:L0001;",
                         "access": "ok"}],
           "errors": []})"},
      {.args = {"apply", "PROFILE"},
       .state = Json::object(),
       .exit = 0,
       .expected =
           R"({"changed": ["power"], "unchanged": [], "settings": {"power": "ON"}, "errors": []})"},
      // The printer keeps its old value: the mismatch names its setting.
      {.args = {"set", "full-cut", "+0.5mm"},
       .state = {{"faults", {{"ignore_set", true}}}},
       .exit = 1,
       .expected = R"({"full-cut": "0.0mm"})"},
  };
  const fs::path profile = dir_ / "profile.json";
  WriteFile(profile, R"({"power": "ON"})");
  // Copied, since the arguments are changed for the run.
  for (Case c : cases) {
    std::replace(c.args.begin(), c.args.end(), std::string("PROFILE"), profile.string());
    SCOPED_TRACE(c.args[0] + " " + c.state.dump());
    WriteState(c.state);
    c.args.push_back("--json");
    const Result r = Ctl(c.args);
    EXPECT_EQ(r.exit, c.exit) << r.err;
    Json json = Json::parse(r.out);
    EXPECT_EQ(json["schema"], 1);
    json.erase("schema");
    std::string text = c.expected;
    if (const std::size_t at = text.find("STATE"); at != std::string::npos) {
      text.replace(at, 5, state_.string());
    }
    const Json expected = Json::parse(text);
    // Distinguishes the rows that must fail: there the list has to hold something, and each entry
    // has to have the key "setting", which may be null.
    if (!expected.contains("errors")) {
      ASSERT_FALSE(json["errors"].empty());
      for (const Json& error : json["errors"]) {
        EXPECT_TRUE(error.contains("setting")) << error;
      }
      // Taken out after its own check, so that the remaining keys can be compared as a whole.
      json.erase("errors");
    }
    EXPECT_EQ(json, expected);
  }
  // The same fault as in the last row, now with the exact error: it comes once and names its
  // setting.
  WriteState({{"faults", {{"ignore_set", true}}}});
  const Json mismatch = Json::parse(Ctl({"--json", "set", "full-cut", "+0.5mm"}).out);
  ASSERT_EQ(mismatch["errors"].size(), 1u);
  EXPECT_EQ(mismatch["errors"][0]["key"], "FullcutSettingMatchingError");
  EXPECT_EQ(mismatch["errors"][0]["setting"], "full-cut");

  // The doctor's checks, each with its verdict and fix.
  const Result r = Ctl({"doctor", "--json"}, {{"CUPS_SERVER", (dir_ / "no-cups.sock").string()}});
  EXPECT_EQ(r.exit, 1);  // the set that the printer does not take
  const Json doctor = Json::parse(r.out);
  EXPECT_EQ(doctor["errors"], Json::array());
  ASSERT_FALSE(doctor["checks"].empty());
  // A check that has nothing to advise still has the key "fix", with null.
  for (const Json& check : doctor["checks"]) {
    EXPECT_TRUE(check["check"].is_string() && check["ok"].is_boolean() &&
                check["message"].is_string() &&
                (check["fix"].is_string() || check["fix"].is_null()))
        << check;
  }
  // The print queue is the last check, and it passes without a queue though it gives advice.
  const Json& queue = doctor["checks"].back();
  EXPECT_EQ(queue["check"], "print-queue");
  EXPECT_EQ(queue["ok"], true);  // a note: only the window's printer name needs a queue
  EXPECT_TRUE(queue["fix"].get<std::string>().starts_with("start the window as"));
}

TEST_F(Lx4170ctl, ShortValuesNameTheirEntry) {
  struct Case {
    std::vector<std::string> args;
    std::string command;  // on the wire
  };
  // The sign, the unit, the leading zero and trailing digits may be left out: "-2" is -2.0%, or -4
  // half percents, FC on the wire, and ".5" is +0.5mm, 07. For a named value its beginning is
  // enough when it fits only one.
  const std::vector<Case> cases = {
      {{"set", "length", "1%"}, "out 55 0B 03 0D 02"},
      {{"set", "length", "-2"}, "out 55 0B 03 0D FC"},
      {{"set", "half-cut", "0.5mm"}, "out 55 0B 03 0F 07"},
      {{"set", "full-cut", "0"}, "out 55 0B 03 0E 00"},
      {{"test-print", "full-cut", "-1"}, "out 54 0D F2 F2 00"},
      {{"set", "full-cut", ".5"}, "out 55 0B 03 0E 07"},
      {{"set", "half-cut", "-.5"}, "out 55 0B 03 0F F9"},
      {{"set", "command-mode", "esc/p"}, "out 1B 69 55 61 00 00"},
      {{"set", "command-mode", "zim"}, "out 1B 69 55 61 00 03"},
      {{"set", "command-mode", "RAS"}, "out 1B 69 55 61 00 01"},
      // Names of settings, like values, in any letter case.
      {{"set", "Command-Mode", "ESC/P"}, "out 1B 69 55 61 00 00"},
      {{"set", "LENGTH", "1"}, "out 55 0B 03 0D 02"},
      {{"test-print", "Full-Cut", "-1"}, "out 54 0D F2 F2 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    // The command is searched for in the whole log, so one left by an earlier row with the same
    // bytes would count.
    ClearWire();
    const Result r = Ctl(c.args);
    EXPECT_EQ(r.exit, 0) << r.err;
    const std::vector<std::string> commands = Commands();
    // Found anywhere in the list, because a test print sends its status request first.
    EXPECT_NE(std::find(commands.begin(), commands.end(), c.command), commands.end())
        << ReadFile(WirePath());
  }
  // A shortened form is accepted only for a value in the list, and lengths there go in whole
  // percents.
  Result r = Ctl({"set", "length", "0.5"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(Contains(r.err, "'0.5' is not a value of length")) << r.err;
  r = Ctl({"get", "POWER"});
  EXPECT_EQ(r.out, "power: OFF\n") << r.err;
  ClearWire();
  r = Ctl({"reset", "Calibration"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Commands().front(), "out 55 0B 03 0D 00");
}

TEST_F(Lx4170ctl, JsonIsPrintedAlsoWhenTheStateFileCannotBeUsed) {
  // The power is a text where a number belongs, so the whole file is refused, also for commands
  // that do not ask for the power.
  WriteFile(state_, R"({"settings": {"power": "on"}})");
  for (const auto& [args, expected] : std::vector<std::pair<std::vector<std::string>, Json>>{
           {{"get", "power", "length"}, {{"power", nullptr}, {"length", nullptr}}},
           {{"status"}, {{"cover-open", nullptr}, {"no-tape", nullptr}, {"reply", nullptr}}},
           {{"set", "power", "ON"}, {{"power", nullptr}}}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> line = args;
    line.push_back("--json");
    const Result r = Ctl(line);
    EXPECT_EQ(r.exit, 1);
    Json json = Json::parse(r.out);
    EXPECT_EQ(json["schema"], 1);
    json.erase("schema");
    ASSERT_EQ(json["errors"].size(), 1u) << r.out;
    EXPECT_EQ(json["errors"][0]["key"], "CliVirtualStateUnusable");
    EXPECT_TRUE(json["errors"][0]["message"].get<std::string>().starts_with(
        "cannot use the virtual printer: " + state_.string()));
    json.erase("errors");
    // Each command keeps its own keys with null, so a reader of the JSON finds the same shape as
    // after a good run.
    EXPECT_EQ(json, expected);
  }
  // A usage error too.
  const Result r = Ctl({"get", "speed", "--json"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(Json::parse(r.out)["errors"][0]["key"], "CliUnknownSetting");
}

TEST_F(Lx4170ctl, OutputThatCannotBeWrittenFailsTheCommand) {
  // On Linux each write to /dev/full fails with "No space left on device". The output is lost, so
  // the tool must not exit with 0.
  const Result r = Run({"--virtual", state_.string(), "get"}, {}, false, OutputTo("/dev/full"));
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(
      Contains(r.err, "lx4170ctl: cannot write to standard output: No space left on device"))
      << r.err;
}

TEST_F(Lx4170ctl, AValueReadBackThatIsNotTheOneAskedForFailsTheCommand) {
  // The state file cannot grow past 100 bytes: the change is answered but not kept, so
  // the read-back finds the old value (or the printer fails the exchange).
  WriteFile(state_, "{}");
  const Result r = Run({"--virtual", state_.string(), "--json", "set", "power", "ON"}, {}, false,
                       FileSizeLimit(100));
  EXPECT_EQ(r.exit, 1) << r.out << r.err;
  // The failed write must leave the old file whole and not a cut-off piece of the new one.
  EXPECT_EQ(ReadFile(state_), "{}");
  const Json json = Json::parse(r.out);
  ASSERT_FALSE(json["errors"].empty()) << r.out;
  for (const Json& error : json["errors"]) {
    // The error about the state file belongs to the printer, not to a setting; any other error has
    // to name the power.
    if (error["key"] != "CliVirtualStateUnusable") {
      EXPECT_EQ(error["setting"], "power") << error;
    }
  }
  // Both outcomes are accepted, so the exact message is checked only when the read-back is what
  // failed.
  if (json["errors"][0]["key"] == "CliReadBackDiffers") {
    EXPECT_EQ(json["errors"][0]["message"], "power: ON was asked for, but the printer holds OFF");
    EXPECT_TRUE(Contains(r.err, "lx4170ctl: power: ON was asked for, but the printer holds OFF\n"))
        << r.err;
  }
}

// A change the virtual printer cannot store fails the exchange, and the tool says why.
TEST_F(Lx4170ctl, AChangeTheStateFileCannotTakeIsNamedWithItsCause) {
  WriteFile(state_, "{}");
  // Read-only for everyone, mode 0444, which is the number quoted in the message.
  fs::permissions(state_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Result r = Ctl({"--json", "set", "power", "ON"});
  EXPECT_EQ(r.exit, 1) << r.err;
  EXPECT_EQ(ReadFile(state_), "{}");
  const std::string cause = "cannot use the virtual printer: " + state_.string() +
                            ": cannot write the state file: its mode (0444) forbids writing it";
  EXPECT_TRUE(Contains(r.err, "lx4170ctl: " + cause + "\n")) << r.err;
  const Json json = Json::parse(r.out);
  // The cause is the last error in the list; the failed setting may have its own entry ahead of
  // it.
  EXPECT_EQ(json["errors"].back(), (Json{{"key", "CliVirtualStateUnusable"},
                                         {"code", 0},
                                         {"message", cause},
                                         {"setting", nullptr}}))
      << r.out;
}

TEST_F(Lx4170ctl, ControlCharactersFromTheDeviceOrTheStateFileAreEscaped) {
  // Used as an argument further down. The byte 9B stands alone, which is not valid UTF-8, and some
  // terminals take it for the start of a control sequence.
  const std::string serial = "A\x1b]0;owned\x07\x9b";
  const fs::path a = Printer("a", "\x1b[31mRED");
  const fs::path b = dir_ / "b.json";
  // The string is written in two pieces because a hex escape takes every hex digit that follows
  // it: "\\x7f2" would be read as one number.
  WriteFile(b, Json{{"identity",
                     {{"serial",
                       "B\x07\x7f"
                       "2"}}}}
                   .dump());
  Result r = CtlOn({a, b}, {"list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // Checks the column as well: it is laid out for the escaped text, which is longer than the
  // serial number itself.
  EXPECT_TRUE(Contains(r.out, a.string() + "  000  001      \\x1B[31mRED  LX-4170QDW")) << r.out;
  EXPECT_TRUE(Contains(r.out, "SERN:B\\x07\\x7F2;\n")) << r.out;
  EXPECT_FALSE(Contains(r.out, "\x1b")) << r.out;
  r = CtlOn({a, b}, {"get"});
  EXPECT_EQ(r.exit, 2);
  // Names taken from the devices are escaped in the refusal too, not only in the table.
  EXPECT_TRUE(Contains(r.err, "(serial numbers \\x1B[31mRED, B\\x07\\x7F2)")) << r.err;
  r = CtlOn({a, b}, {"--serial", serial, "get"});
  EXPECT_TRUE(Contains(r.err, "the serial number A\\x1B]0;owned\\x07\\x9B;")) << r.err;

  WriteState({{"identity", {{"manufacturer", "Evil\x1b[2J"}}}});
  r = Ctl({"doctor"}, {{"CUPS_SERVER", (dir_ / "no-cups.sock").string()}});
  EXPECT_TRUE(Contains(r.out, "reports itself as Evil\\x1B[2J LX-4170QDW")) << r.out;
  // Both streams together: wherever the doctor repeats the name, no raw escape character may be in
  // it.
  EXPECT_FALSE(Contains(r.out + r.err, "\x1b")) << r.out;
}

// ---- lx4170ctl doctor over the virtual printer -----------------------------------

// A print scheduler of its own for a test, reached only through a socket in `dir`
// (CUPS_SERVER), with the queues the test adds. Nothing outside `dir` is touched.
class PrivateCups {
 public:
  // Only keeps the path; the folder is created by Start. AddQueue needs a Start that returned an
  // empty text.
  explicit PrivateCups(const fs::path& dir) : dir_(dir) {}

  // Empty when the scheduler runs; otherwise why it does not.
  std::string Start() {
    const std::optional<std::string> cupsd = Program("cupsd", {"/usr/sbin", "/usr/bin"});
    // Both programs are needed, the scheduler itself and the one that adds queues, so the lack of
    // either is reported before anything is written.
    if (!cupsd || !Program("lpadmin", {"/usr/sbin", "/usr/bin"})) {
      return "cupsd or lpadmin is not installed";
    }
    for (const char* sub : {"spool", "cache", "log", "ppd"}) {
      // Also creates dir_ itself, which has to exist before the two configuration files are
      // written into it.
      fs::create_directories(dir_ / sub);
    }
    const std::string d = dir_.string();
    // The scheduler listens on this socket alone. Its path must be the one Socket returns, as
    // Start waits for it and the clients are sent there.
    WriteFile(dir_ / "cupsd.conf",
              "Listen " + d +
                  "/cups.sock\nLogLevel warn\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    // All working folders and logs are moved under dir_. FileDevice allows queues that print to a
    // file, which AddQueue uses with /dev/null.
    WriteFile(dir_ / "cups-files.conf",
              "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d +
                  "/cache\nStateDir " + d + "\nTempDir " + d + "/spool\nPrintcap " + d +
                  "/printcap\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                  "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice Yes\n");
    const std::string conf = d + "/cupsd.conf";
    const std::string files = d + "/cups-files.conf";
    // -f keeps the scheduler in the foreground. It would otherwise move to a process of its own,
    // and the pid kept here would no longer be the one to stop.
    std::vector<std::string> args{*cupsd, "-f", "-c", conf, "-s", files};
    cupsd_.pid = Spawn(args, /*quiet=*/true);
    // The socket appearing is the sign that the scheduler is ready. 200 turns of 50 ms wait up to
    // 10 seconds for it.
    for (int i = 0; i < 200 && !fs::exists(Socket()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(Socket()) ? std::string() : "cupsd did not start";
  }

  std::string Socket() const { return (dir_ / "cups.sock").string(); }

  // A queue whose make and model is `nick_name` (the PPD's *NickName), or a raw queue.
  bool AddQueue(const std::string& name, const std::optional<std::string>& nick_name) {
    // -E behind -p enables the queue and lets it accept jobs. What is printed on it goes to
    // /dev/null.
    std::vector<std::string> args{
        *Program("lpadmin", {"/usr/sbin", "/usr/bin"}), "-p", name, "-E", "-v", "file:/dev/null"};
    // Without a PPD the queue stays raw. With one, its *NickName is what the scheduler reports as
    // make and model; the other entries are there to make the PPD complete enough to be accepted.
    if (nick_name) {
      const fs::path ppd = dir_ / (name + ".ppd");
      WriteFile(ppd,
                "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                "*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
                "*ModelName: \"Test\"\n*ShortNickName: \"Test\"\n*NickName: \"" +
                    *nick_name +
                    "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                    "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n"
                    "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
                    "*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n"
                    "*DefaultPageSize: W62H100\n*PageSize W62H100/62 x 100 mm: "
                    "\"<</PageSize[176 283]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                    "*DefaultImageableArea: W62H100\n*ImageableArea W62H100: \"0 0 176 283\"\n"
                    "*DefaultPaperDimension: W62H100\n*PaperDimension W62H100: \"176 283\"\n");
      args.push_back("-P");
      args.push_back(ppd.string());
    }
    // The variable sends lpadmin to the private socket, so the queue is not added to the system's
    // own scheduler.
    const pid_t pid = Spawn(args, /*quiet=*/true, {"CUPS_SERVER=" + Socket()});
    int status = 0;
    waitpid(pid, &status, 0);
    // False also when lpadmin was ended by a signal, so a caller's ASSERT covers both kinds of
    // failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static std::optional<std::string> Program(const std::string& name,
                                            const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) {
      // Takes the first folder that has the program in executable form. The folders are given
      // because sbin is often not on a user's PATH.
      if (access((dir + "/" + name).c_str(), X_OK) == 0) {
        return dir + "/" + name;
      }
    }
    return std::nullopt;
  }

  // Starts `args` with standard output and error on /dev/null when `quiet`.
  static pid_t Spawn(std::vector<std::string> args, bool quiet,
                     const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> environment;
    // Starts from the full environment of the test, unlike Run, which builds a reduced one for the
    // tool.
    for (char** e = environ; *e != nullptr; ++e) {
      environment.emplace_back(*e);
    }
    environment.insert(environment.end(), extra_env.begin(), extra_env.end());
    const std::vector<char*> envp = CStrings(environment);
    const std::vector<char*> argv = CStrings(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the program from reading the test's own standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      // The value on failure is set explicitly, as posix_spawn leaves the pid undefined then.
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  fs::path dir_;
  // A member, so the scheduler's process is tied to the lifetime of this object; SIGTERM is the
  // signal it is given for its end.
  ChildProcess cupsd_{SIGTERM};
};

// A socket path where no scheduler listens: no print queue at all.
std::string NoCups(const fs::path& dir) {
  // The file is not created by anyone, so a connection fails at once instead of reaching the
  // system's scheduler.
  return (dir / "no-cups.sock").string();
}

TEST_F(Lx4170ctl, DoctorFindsNothingInTheWayOfAHealthyVirtualPrinter) {
  PrivateCups cups(dir_ / "cups");
  const std::string problem = cups.Start();
  // The machine may have no print scheduler; the test is then skipped with the reason.
  if (!problem.empty()) {
    GTEST_SKIP() << problem;
  }
  ASSERT_TRUE(cups.AddQueue("Office", std::nullopt));  // a raw queue: "Local Raw Printer"
  // The make and model is in small letters and has more text behind it, so the match has to ignore
  // case and look at the beginning only. "Office" has no such name and must not be listed.
  ASSERT_TRUE(cups.AddQueue("Labels", "varnesk lx-4170qdw, 1.0"));
  const Result r = Ctl({"doctor"}, {{"CUPS_SERVER", cups.Socket()}});
  EXPECT_EQ(r.exit, 0) << r.out << r.err;
  // The complete output in its order, so an additional finding on a healthy printer would fail the
  // test.
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                "note: the virtual printer kept in " + state_.string() +
                    " is in use (--virtual): the commands use it, not a printer on USB; leave "
                    "out --virtual to use the printer",
                "ok: the virtual printer answers as a Varnesk LX-4170QDW",
                "note: the printer on USB was not checked, since the virtual printer is in use",
                "ok: print queue of the model installed: Labels (the window offers it)",
                "nothing stands between you and the printer"}));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Wire().empty()) << "the doctor sends the printer nothing";
}

// The print system's library is loaded by the doctor alone: no other command maps it
// (the dynamic loader names every library it maps), and a doctor that cannot load it
// says so and carries on.
TEST_F(Lx4170ctl, OnlyTheDoctorLoadsThePrintSystemLibrary) {
  // With this variable the dynamic loader writes each library it handles to standard error, among
  // the tool's own messages.
  const Result get = Ctl({"get", "power"}, {{"LD_DEBUG", "files"}});
  EXPECT_EQ(get.exit, 0) << get.err;
  // Shows that the loader's report is really there; without it the absence checked next would
  // prove nothing.
  EXPECT_TRUE(Contains(get.err, "libusb")) << "LD_DEBUG shows the libraries mapped";
  EXPECT_FALSE(Contains(get.err, "libcups")) << get.err;

  const Result doctor = Ctl({"doctor"}, {{"LD_DEBUG", "files"}, {"CUPS_SERVER", NoCups(dir_)}});
  EXPECT_TRUE(Contains(doctor.err, "libcups.so.2")) << doctor.err;

  // A library that is not one: dlopen refuses it, the check says why and how to fix it.
  const fs::path lib = dir_ / "lib";
  fs::create_directories(lib);
  WriteFile(lib / "libcups.so.2", "not a library");
  // The loader searches this folder first, so it finds the false library before the real one.
  const Result broken = Ctl({"doctor"}, {{"LD_LIBRARY_PATH", lib.string()}});
  EXPECT_TRUE(Contains(broken.out,
                       "note: the print queues cannot be listed: the print system's library "
                       "cannot be loaded (" +
                           (lib / "libcups.so.2").string()))
      << broken.out;
  EXPECT_TRUE(Contains(broken.out, "install libcups2 (as root: apt install libcups2)"))
      << broken.out;
  // The other checks still ran: a print library that cannot be loaded costs the doctor only its
  // part about queues.
  EXPECT_TRUE(Contains(broken.out, "ok: the virtual printer answers")) << broken.out;
}

// The strings table is compiled into the program: no command maps Qt, in either language.
TEST_F(Lx4170ctl, NoCommandMapsQt) {
  // German is included because translated messages are where a text library would be needed, and
  // the doctor because it loads a library at run time.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"get", "power"},
                                             {"--lang", "de", "get", "power"},
                                             {"--lang", "de", "--help"},
                                             {"doctor"}}) {
    const Result r = Ctl(args, {{"LD_DEBUG", "files"}, {"CUPS_SERVER", NoCups(dir_)}});
    // As above, the control that the loader's report was written at all.
    EXPECT_TRUE(Contains(r.err, "libusb")) << "LD_DEBUG shows the libraries mapped";
    EXPECT_FALSE(Contains(r.err, "libQt")) << args[args.size() - 1] << "\n" << r.err;
  }
}

struct DoctorCase {
  std::string name;
  std::string state;               // the state file's text
  std::vector<std::string> lines;  // lines that must be shown, "FILE" for the state file
  // False for each state that is a problem, and true where there are only notes.
  bool ready;                      // "answers as a Varnesk LX-4170QDW" is shown
  int problems;                    // the missing print queue is a note, not counted
};

TEST_F(Lx4170ctl, DoctorNamesEachFaultOfTheVirtualPrinterWithItsFix) {
  // The doctor finds these by the state file's own switches, so each line can name the key to
  // change. A late answer, an open cover and missing tape are notes: the printer still works, if
  // slowly or without test prints.
  const std::vector<DoctorCase> cases = {
      {.name = "not connected",
       .state = R"({"faults": {"connected": false}})",
       .lines = {"problem: the virtual printer is switched to not connected: set faults.connected "
                 "to true "
                 "in FILE"},
       .ready = false,
       .problems = 1},
      {.name = "never answers",
       .state = R"({"faults": {"reply": "none"}})",
       .lines = {"problem: the virtual printer is switched never to answer: set faults.reply to "
                 "\"normal\" in FILE"},
       .ready = false,
       .problems = 1},
      {.name = "short reply",
       .state = R"({"faults": {"reply": "short"}})",
       .lines = {"problem: the virtual printer is switched to answer with 16 of the 32 bytes: set "
                 "faults.reply to \"normal\" in FILE"},
       .ready = false,
       .problems = 1},
      {.name = "late reply",
       .state = R"({"faults": {"reply": "late", "late_ms": 300}})",
       .lines =
           {"note: the virtual printer answers after 300 ms (faults.reply in FILE): every command "
            "waits that long"},
       .ready = true,
       .problems = 0},
      {.name = "set not taken",
       .state = R"({"faults": {"ignore_set": true}})",
       .lines =
           {"problem: the virtual printer is switched to keep its old values when a setting is "
            "written: set faults.ignore_set to false in FILE"},
       .ready = false,
       .problems = 1},
      {.name = "another model",
       .state = R"({"identity": {"manufacturer": "Quillon", "product": "QP-20"}})",
       .lines =
           {"problem: the virtual printer reports itself as Quillon QP-20, so the commands do not "
            "find it: set the identity in FILE to Varnesk LX-4170QDW"},
       .ready = false,
       .problems = 1},
      {.name = "cover open and no tape",
       .state = R"({"status": {"cover_open": true, "no_tape": true}})",
       .lines =
           {"note: the virtual printer reports its cover open, so test prints are refused "
            "(status.cover_open in FILE)",
            "note: the virtual printer reports no tape, so test prints are refused (status.no_tape "
            "in FILE)"},
       .ready = true,
       .problems = 0},
      {.name = "malformed",
       .state = R"({"faults": {"connected": "yes"}})",
       .lines = {"problem: the virtual printer cannot be used: FILE: "},
       .ready = false,
       .problems = 1},
  };
  for (const DoctorCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(state_, c.state);
    // No scheduler is reachable, so each row also gets the same note about the missing print
    // queue.
    const Result r = Ctl({"doctor"}, {{"CUPS_SERVER", NoCups(dir_)}});
    EXPECT_EQ(r.exit, c.problems == 0 ? 0 : 1);
    const std::vector<std::string> lines = Lines(r.out);
    for (std::string wanted : c.lines) {
      // Puts in the real path for the first FILE. The word has to occur in each line of the table,
      // or replace would throw.
      wanted.replace(wanted.find("FILE"), 4, state_.string());
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.starts_with(wanted); }))
          << wanted << "\n"
          << r.out;
    }
    EXPECT_EQ(Contains(r.out, "ok: the virtual printer answers as a Varnesk LX-4170QDW"), c.ready)
        << r.out;
    EXPECT_TRUE(Contains(r.out,
                         "note: no print queue of the model is installed; only the window's "
                         "printer name needs one: start the window as lx4170-settings "
                         "\"Varnesk LX-4170QDW\", or add the printer in the system's printer "
                         "settings with a driver whose make and model begins with Varnesk "
                         "LX-4170QDW\n"))
        << r.out;
    ASSERT_FALSE(lines.empty());
    // The last line sums up the problems; notes are not in the count and leave the exit status at
    // 0.
    EXPECT_EQ(lines.back(), c.problems == 0 ? "nothing stands between you and the printer"
                                            : "problems found: " + std::to_string(c.problems));
    EXPECT_EQ(ReadFile(state_), c.state) << "the doctor leaves the state file alone";
    // Even the printer that never answers is recognised without an exchange, so the doctor does
    // not have to wait for it.
    EXPECT_FALSE(fs::exists(WirePath()));
  }
}

TEST_F(Lx4170ctl, DoctorSaysHowToLeaveTheVirtualPrinterOfTheEnvironment) {
  // The advice has to fit the way the printer was chosen: here a variable to unset, with --virtual
  // an option to leave out.
  Result r =
      Run({"doctor"}, {{"LX4170_VIRTUAL_PRINTER", state_.string()}, {"CUPS_SERVER", NoCups(dir_)}});
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(Contains(r.out, "note: the virtual printer kept in " + state_.string() +
                                  " is in use (LX4170_VIRTUAL_PRINTER): the commands use it, not "
                                  "a printer on USB; unset LX4170_VIRTUAL_PRINTER to use the "
                                  "printer\n"))
      << r.out;

  r = Ctl({"--lang", "de", "doctor"}, {{"CUPS_SERVER", NoCups(dir_)}});
  EXPECT_EQ(r.exit, 0);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_TRUE(lines[0].starts_with("Hinweis: der virtuelle Drucker aus " + state_.string() +
                                   " ist in Gebrauch (--virtual)"))
      << lines[0];
  EXPECT_EQ(lines[1], "ok: der virtuelle Drucker antwortet als Varnesk LX-4170QDW");
  EXPECT_TRUE(lines[3].starts_with("Hinweis: keine Druckerwarteschlange des Modells")) << lines[3];
  EXPECT_EQ(lines[4], "nichts steht zwischen Ihnen und dem Drucker");
}
}  // namespace
}  // namespace lx4170
