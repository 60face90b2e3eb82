// The parts of the doctor that need no USB device: finding the programs that hold a
// device node open, and the lines it prints.

#include "cli/doctor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/strings.h"

extern char** environ;

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// A child that sleeps with `file` open on its standard input, started as `argv0`.
class Sleeper {
 public:
  Sleeper(const fs::path& file, std::string argv0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
    std::string seconds = "30";
    char* argv[] = {argv0.data(), seconds.data(), nullptr};
    if (posix_spawn(&pid_, "/bin/sleep", &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Ready once its standard input is the file (posix_spawn returns before exec).
    const fs::path fd = fs::path("/proc") / std::to_string(pid_) / "fd" / "0";
    const fs::path exe = fs::path("/proc") / std::to_string(pid_) / "exe";
    for (int i = 0; i < 400; ++i) {
      std::error_code a;
      std::error_code b;
      if (fs::read_symlink(fd, a) == file && fs::read_symlink(exe, b).filename() == "sleep") {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Sleeper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

class DoctorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lx4170-doctor-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Touch(const std::string& name) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "x";
    return path;
  }

  fs::path dir_;
};

TEST_F(DoctorTest, ProcessesHoldingANodeAreNamedAndAPrintBackendIsKnown) {
  const fs::path node = Touch("001-002");
  const fs::path other = Touch("other");
  const Sleeper job(node, "/usr/lib/cups/backend/usb");
  const Sleeper program(node, "sleep");
  const Sleeper elsewhere(other, "sleep");
  // This process holds it too (opened after the children, which would inherit it), and
  // is left out.
  std::ifstream mine(node);
  ASSERT_GT(job.pid(), 0);
  ASSERT_GT(program.pid(), 0);

  const std::vector<Holder> holders = ProcessesHolding({node});
  ASSERT_EQ(holders.size(), 2u);
  const Holder& first = job.pid() < program.pid() ? holders[0] : holders[1];
  const Holder& second = job.pid() < program.pid() ? holders[1] : holders[0];
  EXPECT_EQ(first.pid, job.pid());
  EXPECT_EQ(first.name, "sleep");
  EXPECT_TRUE(first.cupsBackend);
  EXPECT_EQ(second.pid, program.pid());
  EXPECT_FALSE(second.cupsBackend);

  EXPECT_TRUE(ProcessesHolding({}).empty());
  EXPECT_TRUE(ProcessesHolding({dir_ / "nobody"}).empty());
  EXPECT_TRUE(ProcessesHolding({node}, dir_ / "no-proc").empty());
}

TEST_F(DoctorTest, LinesShowEachVerdictAndEndWithTheSummary) {
  int argc = 1;
  char name[] = "cli_doctor_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  for (const auto& [language, ok, note, problem, clear, count] :
       std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string,
                              std::string>>{
           {"en", "ok: a", "note: b", "problem: c", "nothing stands between you and the printer",
            "problems found: 2"},
           {"de", "ok: a", "Hinweis: b", "Problem: c",
            "nichts steht zwischen Ihnen und dem Drucker", "gefundene Probleme: 2"}}) {
    SCOPED_TRACE(language);
    const Translations translations(language);
    const QtStringsTable strings(translations);
    const Texts texts(strings);
    const std::vector<Finding> findings = {{Verdict::kOk, "a"},
                                           {Verdict::kNote, "b"},
                                           {Verdict::kProblem, "c"},
                                           {Verdict::kProblem, "c"}};
    EXPECT_EQ(DoctorLines(findings, texts),
              (std::vector<std::string>{ok, note, problem, problem, count}));
    EXPECT_TRUE(HasProblem(findings));
    const std::vector<Finding> fine = {{Verdict::kOk, "a"}, {Verdict::kNote, "b"}};
    EXPECT_EQ(DoctorLines(fine, texts), (std::vector<std::string>{ok, note, clear}));
    EXPECT_FALSE(HasProblem(fine));
  }
}

}  // namespace
}  // namespace lx4170
