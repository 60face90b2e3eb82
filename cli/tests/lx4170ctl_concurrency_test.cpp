// SPDX-License-Identifier: MIT

// lx4170ctl end to end under concurrency and with unusable state files: several real
// processes of the built tool on one virtual printer at once, and special files as
// the state file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/output.h"
#include "cli/tests/tool_process.h"
#include "platform/tests/files.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A process of the tool that has been started; its output goes to files.
struct Started {
  pid_t pid = -1;
  fs::path out;
  fs::path err;
};

using Finished = Output;

Started Start(const std::vector<std::string>& args, const fs::path& dir, int number) {
  Started started{-1, dir / ("out-" + std::to_string(number)),
                  dir / ("err-" + std::to_string(number))};
  std::vector<std::string> argv_text = ToolArguments(args);
  const std::vector<char*> argv = CStrings(argv_text);
  std::vector<std::string> environment = ToolEnvironment();
  const std::vector<char*> envp = CStrings(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, started.out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, started.err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0)
      << LX4170CTL_PATH;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// Waits for the process; one that is still running after `limit` (it hangs) is killed.
Finished Wait(const Started& started, std::chrono::seconds limit = std::chrono::seconds(60)) {
  Finished finished;
  if (started.pid < 0) {
    return finished;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(started.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(started.pid, SIGKILL);
      waitpid(started.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  finished.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.out = ReadFile(started.out);
  finished.err = ReadFile(started.err);
  return finished;
}

struct Setting {
  std::string name;      // on the command line
  std::string key;       // in the state file
  std::string value[2];  // two values, set in turn
  int stored[2];         // their wire values
};

const Setting kSettings[] = {
    {.name = "power", .key = "power", .value = {"ON", "OFF"}, .stored = {1, 0}},
    {.name = "half-cut", .key = "half_cut", .value = {"-1.0mm", "+1.0mm"}, .stored = {-14, 14}},
    {.name = "command-mode", .key = "command_mode", .value = {"Raster", "ESC/P"}, .stored = {1, 0}},
    {.name = "length", .key = "length", .value = {"+1.0%", "-1.0%"}, .stored = {2, -2}},
    {.name = "full-cut", .key = "full_cut", .value = {"+0.5mm", "-0.5mm"}, .stored = {7, -7}},
};

// `processes` tools at once, each setting its own setting, for `rounds` rounds; every
// round changes every setting. Every change arrives, every tool shows the value it
// set, and the state file is always whole.
void SetAtOnce(std::size_t processes, int rounds) {
  const TempDir dir("lx4170ctl-concurrency");
  const fs::path state = dir.path() / "p.json";
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int turn = round % 2;
    std::vector<Started> started;
    for (std::size_t i = 0; i < processes; ++i) {
      started.push_back(
          Start({"--virtual", state.string(), "set", kSettings[i].name, kSettings[i].value[turn]},
                dir.path(), static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < processes; ++i) {
      const Finished finished = Wait(started[i]);
      EXPECT_EQ(finished.exit, 0) << kSettings[i].name << ": " << finished.err;
      EXPECT_EQ(finished.out, kSettings[i].name + ": " + kSettings[i].value[turn] + "\n");
    }
    const Json stored = Json::parse(ReadFile(state), nullptr, false);
    ASSERT_FALSE(stored.is_discarded()) << ReadFile(state);
    for (std::size_t i = 0; i < processes; ++i) {
      ASSERT_EQ(stored["settings"][kSettings[i].key], kSettings[i].stored[turn])
          << kSettings[i].name << " lost in round " << round;
    }
  }
}

TEST(Lx4170ctlConcurrency, TwoSetsAtOnceNeverLoseAChange) {
  SetAtOnce(2, 100);
}

TEST(Lx4170ctlConcurrency, FiveSetsAtOnceNeverLoseAChange) {
  SetAtOnce(5, 20);
}

TEST(Lx4170ctlConcurrency, TheWireLogHoldsWholeLinesOfEveryProcess) {
  const TempDir dir("lx4170ctl-concurrency");
  const fs::path state = dir.path() / "p.json";
  std::vector<Started> started;
  for (int i = 0; i < 5; ++i) {
    started.push_back(Start({"--virtual", state.string(), "get"}, dir.path(), i));
  }
  for (const Started& s : started) {
    EXPECT_EQ(Wait(s).exit, 0);
  }
  const std::string wire = ReadFile(state.string() + ".wire");
  std::size_t replies = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = wire.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = wire.substr(start, end - start);
    if (line.starts_with("in ")) {
      ++replies;
      EXPECT_EQ(line.size(), 3 + 32 * 3 - 1) << line;  // 32 bytes, each "HH" and a blank
    } else {
      EXPECT_TRUE(line.starts_with("out 1B ") || line.starts_with("out 55 0B 04 ")) << line;
    }
  }
  EXPECT_EQ(start, wire.size()) << "ends with a whole line";
  EXPECT_EQ(replies, 5u * 5u) << "five replies for each of the five processes";
}

// What is not a state file is refused at once, naming it: the tool neither blocks on
// a FIFO nor reads a device without end.
TEST(Lx4170ctlConcurrency, AStateFileThatIsNoRegularFileIsRefusedNamingIt) {
  const TempDir dir("lx4170ctl-special");
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& file : {fs::path("/dev/zero"), fifo}) {
    SCOPED_TRACE(file.string());
    const Finished finished =
        Wait(Start({"--virtual", file.string(), "get"}, dir.path(), 0), std::chrono::seconds(20));
    EXPECT_EQ(finished.exit, 1) << "128 + 9: it hung and was killed";
    EXPECT_NE(finished.err.find("lx4170ctl: cannot use the virtual printer: " + file.string() +
                                ": cannot read the state file: it is a"),
              std::string::npos)
        << finished.err;
  }
}

}  // namespace
}  // namespace lx4170
