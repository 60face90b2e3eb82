// SPDX-License-Identifier: MIT

// From the start of the window's process until the five values read from the printer
// are on screen, against the start of an empty Qt window until it is on screen; both
// offscreen (QT_QPA_PLATFORM=offscreen), the window against a virtual printer.
//
// The program measures by starting itself as the window: with LX4170_BENCH_WINDOW set,
// it is the desktop program (the same start-up as lx4170-settings: strings, virtual
// printer, pause, application object, main interface and its controller) plus a
// watcher that writes one line on standard output when the first frame of the main
// window has been drawn, and then quits. LX4170_BENCH_WINDOW=empty makes it an empty
// QMainWindow instead; =no-wait the window whose pauses do not wait for the next tick
// (only to show what the pauses cost). The benchmark times each start from posix_spawn to that
// line.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/main_interface.h"
#include "app/qt_ports.h"
#include "bench/bench_main.h"
#include "platform/format.h"
#include "platform/tests/files.h"
#include "platform/tick.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "usb/model.h"
#include "virtual/virtual_host.h"

extern char** environ;

namespace lx4170::bench {
namespace {

constexpr const char* kChildVariable = "LX4170_BENCH_WINDOW";
// The starts of each window in one repetition.
constexpr int kStartsPerRepetition = 12;
constexpr std::array<const char*, 5> kValueFields{"powerCurrentValue", "commandCurrentValue",
                                                  "lengthCurrentValue", "fullcutCurrentValue",
                                                  "halfcutCurrentValue"};
// The printer's state for the window, and what the five fields must show then.
constexpr const char* kState =
    R"({"settings": {"power": 1, "command_mode": 3, "length": -8, "full_cut": 7, "half_cut": -14}})";
constexpr const char* kShown = "ON|Zimbrel Template|-4.0%|+0.5mm|-1.0mm";
// What the bare window shows: the wire values.
constexpr const char* kShownBare = "1|3|-8|7|-14";

// ---- The child: the window, or an empty one ---------------------------------------

// Once `watched` has been painted and the frame is out, writes "shown TEXT" on
// standard output and quits the event loop.
class FirstFrame final : public QObject {
 public:
  explicit FirstFrame(std::function<std::string()> text) : text_(std::move(text)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A paint while the window is hidden (a grab) is no frame on the screen.
    if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isVisible()) {
      seen_ = true;
      watched->removeEventFilter(this);
      // Queued: runs after the paint and the flush of the frame it belongs to.
      QTimer::singleShot(0, qApp, [this] {
        std::printf("shown %s\n", text_().c_str());
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  std::function<std::string()> text_;
  bool seen_ = false;
};

// The controller's launch, and then the watcher on the window it has shown.
class WatchingDelegate final : public ApplicationDelegate {
 public:
  WatchingDelegate(ApplicationDelegate& inner, QMainWindow& window, QObject& watcher)
      : inner_(inner), window_(window), watcher_(watcher) {}
  void applicationDidFinishLaunching() override {
    // The first field is on the tab shown first; it is painted with the first frame.
    window_.findChild<QLineEdit*>(kValueFields[0])->installEventFilter(&watcher_);
    inner_.applicationDidFinishLaunching();
  }
  void applicationWillTerminate() override { inner_.applicationWillTerminate(); }

 private:
  ApplicationDelegate& inner_;
  QMainWindow& window_;
  QObject& watcher_;
};

// A pause hook that notes when the first pause began and the last one ended (steady
// clock, nanoseconds), around the hook that does the pausing.
class TimedPause final : public PauseHook {
 public:
  explicit TimedPause(PauseHook& inner) : inner_(inner) {}
  void Pause(int n) override {
    if (first_ == 0) {
      first_ = Now();
    }
    inner_.Pause(n);
    last_ = Now();
  }
  // " @FIRST LAST", appended to the line the child writes.
  std::string Marks() const { return Format(" @%lld %lld", first_, last_); }

 private:
  static long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  PauseHook& inner_;
  long long first_ = 0;
  long long last_ = 0;
};

// The window's pause without its wait for the next tick: only to show how much of the
// start the pauses take.
class NoWaitPause final : public PauseHook {
 public:
  void Pause(int) override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
};

int RunWindow(int argc, char** argv, bool waits) {
  // The trace dropped unless asked for, as the window's main does.
  NullTraceSink quiet;
  std::optional<ScopedTraceSink> quietTrace;
  if (!TraceWanted(false)) {
    quietTrace.emplace(quiet);
  }
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lx4170-settings"));
  QApplication::setDesktopFileName(QStringLiteral("lx4170-settings"));
  Translations translations;
  CatalogueStringsTable strings(translations);
  const char* stateFile = std::getenv("LX4170_VIRTUAL_PRINTER");
  if (stateFile == nullptr || *stateFile == '\0') {
    std::fprintf(stderr, "LX4170_VIRTUAL_PRINTER is not set\n");
    return 2;
  }
  VirtualHost host{std::filesystem::path(stateFile)};
  QString line = QString::fromStdString(strings.localizedString("CliVirtualInUse"));
  line.replace(QStringLiteral("%1"), QString::fromUtf8(stateFile));
  std::fprintf(stderr, "lx4170-settings: %s\n", line.toUtf8().constData());

  QtPauseHook pauseHook;
  NoWaitPause noWait;
  TimedPause timed(waits ? static_cast<PauseHook&>(pauseHook) : noWait);
  ScopedPauseHook pause(timed);
  Kriv_Application application;
  MainInterface mainInterface({.application = application,
                               .host = host,
                               .strings = strings,
                               .arguments = {},
                               .virtualPrinter = true,
                               .virtualStateFiles = {stateFile},
                               .hotplug = nullptr,
                               .hostProblem = {}});
  QMainWindow& window = mainInterface.window();
  FirstFrame watcher([&window, &timed] {
    std::string text;
    for (const char* name : kValueFields) {
      text += (text.empty() ? "" : "|") + window.findChild<QLineEdit*>(name)->text().toStdString();
    }
    return text + timed.Marks();
  });
  WatchingDelegate delegate(mainInterface.controller(), window, watcher);
  application.setDelegate(&delegate);
  return application.run();
}

// The bare Qt window: what the window does until its values are shown, and nothing
// more. The state file read and parsed, the five reads' pauses (the window's own pause,
// which keeps the event loop going), five read-only fields with the values, shown.
int RunBareWindow(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const char* stateFile = std::getenv("LX4170_VIRTUAL_PRINTER");
  std::ifstream in(stateFile == nullptr ? "" : stateFile);
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  if (state.is_discarded()) {
    return 2;
  }
  QMainWindow window;
  QWidget central;
  QVBoxLayout layout(&central);
  std::array<QLineEdit, kValueFields.size()> fields;
  QtPauseHook qtPause;
  TimedPause pauseHook(qtPause);
  const auto settings = state.find("settings");
  constexpr std::array<const char*, 5> kSettings{"power", "command_mode", "length", "full_cut",
                                                 "half_cut"};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    pauseHook.Pause(1);  // the read cycle's pause
    const int value = settings != state.end() && settings->contains(kSettings[i])
                          ? (*settings)[kSettings[i]].get<int>()
                          : 0;
    fields[i].setReadOnly(true);
    fields[i].setText(QString::number(value));
    layout.addWidget(&fields[i]);
  }
  window.setCentralWidget(&central);
  FirstFrame watcher([&fields, &pauseHook] {
    std::string text;
    for (const QLineEdit& field : fields) {
      text += (text.empty() ? "" : "|") + field.text().toStdString();
    }
    return text + pauseHook.Marks();
  });
  fields[0].installEventFilter(&watcher);
  window.show();
  const int status = QApplication::exec();
  window.takeCentralWidget();
  return status;
}

int RunEmptyWindow(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QMainWindow window;
  FirstFrame watcher([] { return std::string("empty"); });
  window.installEventFilter(&watcher);
  window.show();
  return QApplication::exec();
}

// ---- The benchmark: starts the child and waits for its line -----------------------

std::string self;       // this program
std::string stateFile;  // the virtual printer of the window

struct Start {
  std::string error;        // empty when it went well
  double shownSeconds = 0;  // from the spawn to the line
  double exitSeconds = 0;   // from the spawn to the end of the process
  // From the spawn to the start of the first pause, and from the end of the last pause
  // to the line (the child's marks; 0 for a window that makes no pauses).
  double firstPauseSeconds = 0;
  double afterPausesSeconds = 0;
  std::string line;
};

// Starts this program as `mode` and waits (at most 30 s) for its line and its end.
Start StartChild(const std::string& mode) {
  using Clock = std::chrono::steady_clock;
  Start start;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with(kChildVariable) &&
        !entry.starts_with("LX4170_VIRTUAL_PRINTER=")) {
      env.emplace_back(entry);
    }
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back(std::string(kChildVariable) + "=" + mode);
  env.push_back("LX4170_VIRTUAL_PRINTER=" + stateFile);
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string program = self;
  std::string model = model::ModelName();
  std::array<char*, 3> argv{program.data(), model.data(), nullptr};

  int out[2];
  if (pipe(out) != 0) {
    start.error = "pipe failed";
    return start;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // Each repetition's starts at phases against the tick spread evenly over it from a
  // random offset (the pauses end at tick boundaries, so a start's time depends on its
  // phase: spread evenly, their mean is that of a start at an arbitrary moment), and
  // each window's n-th start at the same phase as every other window's.
  static const std::vector<double> offsets = [] {
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> part(0.0, 1.0);
    std::vector<double> drawn(64);
    for (double& offset : drawn) {
      offset = part(random);
    }
    return drawn;
  }();
  static std::map<std::string, std::size_t> starts;
  const std::size_t index = starts[mode]++;
  const double phase = (static_cast<double>(index % kStartsPerRepetition) +
                        offsets[(index / kStartsPerRepetition) % offsets.size()]) /
                       kStartsPerRepetition;
  const std::uint64_t nextTick = TicksAt(Clock::now()) + 1;
  const Clock::duration tick = TickStart(nextTick + 1) - TickStart(nextTick);
  const Clock::time_point startAt =
      TickStart(nextTick) + std::chrono::duration_cast<Clock::duration>(tick * phase);
  std::this_thread::sleep_until(startAt);
  const Clock::time_point spawned = Clock::now();
  pid_t pid = 0;
  const int spawnError =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawnError != 0) {
    close(out[0]);
    start.error = std::string("cannot start ") + program + ": " + std::strerror(spawnError);
    return start;
  }

  const Clock::time_point deadline = spawned + std::chrono::seconds(30);
  std::string text;
  Clock::time_point shown;
  bool eof = false;
  while (!eof && text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      break;
    }
    std::array<char, 512> buffer;
    const ssize_t n = read(out[0], buffer.data(), buffer.size());
    if (n <= 0) {
      eof = true;
    } else {
      text.append(buffer.data(), static_cast<std::size_t>(n));
      if (text.find('\n') != std::string::npos) {
        shown = Clock::now();
        start.shownSeconds = std::chrono::duration<double>(shown - spawned).count();
      }
    }
  }
  close(out[0]);
  if (text.find('\n') == std::string::npos) {
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  start.exitSeconds = std::chrono::duration<double>(Clock::now() - spawned).count();
  start.line = text.substr(0, text.find('\n'));
  if (const std::size_t marks = start.line.find(" @"); marks != std::string::npos) {
    long long first = 0;
    long long last = 0;
    if (std::sscanf(start.line.c_str() + marks, " @%lld %lld", &first, &last) == 2 && first > 0) {
      const auto at = [](long long ns) { return Clock::time_point(std::chrono::nanoseconds(ns)); };
      start.firstPauseSeconds = std::chrono::duration<double>(at(first) - spawned).count();
      start.afterPausesSeconds = std::chrono::duration<double>(shown - at(last)).count();
    }
    start.line.erase(marks);
  }
  if (text.find('\n') == std::string::npos) {
    start.error = "the " + mode + " window showed nothing within 30 s";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    start.error = "the " + mode + " window did not end well";
  }
  return start;
}

void WindowStart(benchmark::State& state, const std::string& mode, const std::string& expected) {
  double exit = 0;
  double firstPause = 0;
  double afterPauses = 0;
  for (auto _ : state) {
    const Start start = StartChild(mode);
    if (!start.error.empty()) {
      state.SkipWithError(start.error.c_str());
      break;
    }
    if (start.line != "shown " + expected) {
      state.SkipWithError(("the window showed \"" + start.line + "\"").c_str());
      break;
    }
    state.SetIterationTime(start.shownSeconds);
    exit += start.exitSeconds;
    firstPause += start.firstPauseSeconds;
    afterPauses += start.afterPausesSeconds;
  }
  state.counters["to_exit_ms"] = benchmark::Counter(exit * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["to_first_pause_ms"] =
      benchmark::Counter(firstPause * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["after_pauses_ms"] =
      benchmark::Counter(afterPauses * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace
}  // namespace lx4170::bench

int main(int argc, char** argv) {
  using namespace lx4170::bench;
  if (const char* mode = std::getenv(kChildVariable)) {
    const std::string_view name(mode);
    if (name == "empty") {
      return RunEmptyWindow(argc, argv);
    }
    if (name == "bare") {
      return RunBareWindow(argc, argv);
    }
    return RunWindow(argc, argv, name != "no-wait");
  }
  self = std::filesystem::canonical("/proc/self/exe").string();
  std::optional<lx4170::TempDir> dir;
  try {
    dir.emplace("lx4170-bench");
  } catch (const std::system_error&) {
    PrintNotMeasured("window_start_vs_empty_window", "no temporary folder");
    return 1;
  }
  stateFile = (dir->path() / "printer.json").string();
  std::ofstream(stateFile) << kState << '\n';

  benchmark::RegisterBenchmark("window_start/five_values",
                               [](auto& s) { WindowStart(s, "window", kShown); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kStartsPerRepetition);
  benchmark::RegisterBenchmark("window_start/five_values_no_tick_wait",
                               [](auto& s) { WindowStart(s, "no-wait", kShown); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kStartsPerRepetition);
  benchmark::RegisterBenchmark("window_start/bare_window",
                               [](auto& s) { WindowStart(s, "bare", kShownBare); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kStartsPerRepetition);
  benchmark::RegisterBenchmark("window_start/empty_window",
                               [](auto& s) { WindowStart(s, "empty", "empty"); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kStartsPerRepetition);
  const Results results =
      Results::Run(argc, argv,
                   {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true"});
  const auto window = results.Find("window_start/five_values");
  const auto empty = results.Find("window_start/empty_window");
  if (window && empty) {
    PrintResult("window_start_vs_empty_window", window->seconds / empty->seconds, "x", 1.5,
                "start of the window until its first frame with the five values, vs an empty "
                "Qt window until its first frame (offscreen, virtual printer)");
    if (const auto bare = results.Find("window_start/bare_window")) {
      PrintResult("window_start_vs_bare_window", window->seconds / bare->seconds, "x", 1.05,
                  "start of the window until its first frame with the five values, vs a bare "
                  "Qt window making the same reads with the same pauses (" +
                      lx4170::Format("%.1f / %.1f ms", window->seconds * 1e3, bare->seconds * 1e3) +
                      ")");
    }
    if (const auto bare = results.Find("window_start/bare_window")) {
      const auto counter = [](const Median& median, const char* name) {
        const auto found = median.counters.find(name);
        return found == median.counters.end() ? 0.0 : found->second;
      };
      PrintResult("window_start_to_first_pause", counter(*window, "to_first_pause_ms"), "ms",
                  std::nullopt,
                  "from the start of the window's process to its first pause (bare window " +
                      lx4170::Format("%.1f ms", counter(*bare, "to_first_pause_ms")) + ")");
      PrintResult("window_start_after_pauses", counter(*window, "after_pauses_ms"), "ms",
                  std::nullopt,
                  "from the end of the window's last pause to its first frame (bare window " +
                      lx4170::Format("%.1f ms", counter(*bare, "after_pauses_ms")) + ")");
    }
    PrintResult("window_start", window->seconds * 1e3, "ms", std::nullopt,
                "the window until the five values are shown");
    PrintResult("window_start_empty", empty->seconds * 1e3, "ms", std::nullopt,
                "an empty Qt window until it is shown");
    if (const auto noWait = results.Find("window_start/five_values_no_tick_wait")) {
      PrintResult("window_start_no_tick_wait", noWait->seconds * 1e3, "ms", std::nullopt,
                  "the window until the five values are shown, its pauses not waiting for "
                  "the next tick (for comparison only)");
    }
  } else {
    PrintNotMeasured("window_start_vs_empty_window", "a benchmark did not run");
  }
  return results.ok() ? 0 : 1;
}
