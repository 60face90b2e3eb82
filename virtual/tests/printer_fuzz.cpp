// SPDX-License-Identifier: MIT

// Feeds arbitrary host bytes to the virtual printer, cut into transfers at the
// positions the input chooses, and arbitrary text to the state parser, which must
// refuse a key twice.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/tests/json_duplicates.h"
#include "virtual/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lx4170;
  const std::span<const std::uint8_t> input(data, size);

  RecordingWireLog log;
  VirtualPrinter printer({}, &log);
  const auto now = VirtualPrinter::Clock::time_point{};
  std::size_t i = 0;
  while (i < input.size()) {
    // The first byte of each chunk gives its length (0 makes a zero-length write).
    const std::size_t length = std::min<std::size_t>(input[i] % 8, input.size() - i - 1);
    printer.Write(input.subspan(i + 1, length), now);
    printer.Read(input[i] % 40, now);
    i += 1 + length;
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const StateResult state = StateFromJson(text);
  if (state.state && HasDuplicateKeys(text)) {
    __builtin_trap();  // a key twice is refused
  }
  if (state.state) {
    const StateResult again = StateFromJson(StateToJson(*state.state));
    if (!again.state || !(*again.state == *state.state)) {
      __builtin_trap();  // what was read must be written back the same
    }
  }
  return 0;
}
