#include "virtual/printer_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/fd.h"
#include "platform/text.h"

namespace lx4170 {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// A string descriptor holds at most 126 UTF-16 code units.
constexpr std::size_t kMaxIdentityUnits = 126;

constexpr std::array<std::pair<ReplyFault, std::string_view>, 4> kReplyNames{{
    {ReplyFault::kNormal, "normal"},
    {ReplyFault::kNone, "none"},
    {ReplyFault::kLate, "late"},
    {ReplyFault::kShort, "short"},
}};

std::string_view ReplyName(ReplyFault fault) {
  for (const auto& [value, name] : kReplyNames) {
    if (value == fault) {
      return name;
    }
  }
  return "normal";
}

// Reads the sections of a state; keeps the first problem found and ignores what
// follows it.
class Reader {
 public:
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void Fail(std::string error) {
    if (error_.empty()) {
      error_ = std::move(error);
    }
  }

  // Fails on a key of `object` that is not in `known`.
  void KnownKeys(const Json& object, std::string_view section,
                 std::initializer_list<std::string_view> known) {
    for (const auto& item : object.items()) {
      bool found = false;
      for (const std::string_view key : known) {
        found = found || item.key() == key;
      }
      if (!found) {
        Fail("unknown key \"" + Name(section, item.key()) + "\"");
        return;
      }
    }
  }

  // The section `name` of the top-level object, or null when it is absent.
  const Json* Section(const Json& root, std::string_view name,
                      std::initializer_list<std::string_view> known) {
    const auto it = root.find(name);
    if (!ok() || it == root.end()) {
      return nullptr;
    }
    if (!it->is_object()) {
      Fail("\"" + std::string(name) + "\" must be an object");
      return nullptr;
    }
    KnownKeys(*it, name, known);
    return ok() ? &*it : nullptr;
  }

  void Bool(const Json* section, std::string_view name, std::string_view key, bool& out) {
    if (const Json* value = Value(section, key)) {
      if (!value->is_boolean()) {
        Fail("\"" + Name(name, key) + "\" must be true or false");
        return;
      }
      out = value->get<bool>();
    }
  }

  void Int8(const Json* section, std::string_view name, std::string_view key, std::int8_t& out) {
    std::int64_t number = 0;
    if (Integer(section, key, number) && number >= INT8_MIN && number <= INT8_MAX) {
      out = static_cast<std::int8_t>(number);
    } else if (Value(section, key) != nullptr) {
      Fail("\"" + Name(name, key) + "\" must be an integer from -128 to 127");
    }
  }

  void Milliseconds(const Json* section, std::string_view name, std::string_view key, int& out) {
    std::int64_t number = 0;
    if (Integer(section, key, number) && number >= 0 && number <= INT_MAX) {
      out = static_cast<int>(number);
    } else if (Value(section, key) != nullptr) {
      Fail("\"" + Name(name, key) + "\" must be an integer from 0 to " + std::to_string(INT_MAX));
    }
  }

  void Reply(const Json* section, std::string_view name, std::string_view key, ReplyFault& out) {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return;
    }
    if (value->is_string()) {
      for (const auto& [fault, text] : kReplyNames) {
        if (value->get_ref<const std::string&>() == text) {
          out = fault;
          return;
        }
      }
    }
    Fail("\"" + Name(name, key) + "\" must be one of \"normal\", \"none\", \"late\", \"short\"");
  }

  void Protocols(const Json* section, std::string_view name, std::string_view key,
                 std::optional<std::vector<std::uint8_t>>& out) {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return;
    }
    std::vector<std::uint8_t> protocols;
    if (value->is_array() && !value->empty() && value->size() <= kMaxAlternateSettings) {
      for (const Json& item : *value) {
        if (!item.is_number_integer() || item.get<std::int64_t>() < 1 ||
            item.get<std::int64_t>() > 2) {
          break;
        }
        protocols.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
      }
    }
    if (value->is_array() && !protocols.empty() && protocols.size() == value->size()) {
      out = std::move(protocols);
      return;
    }
    Fail("\"" + Name(name, key) + "\" must be a list of 1 to " +
         std::to_string(kMaxAlternateSettings) +
         " protocols, each 1 (bulk OUT only) or 2 (bulk OUT and IN)");
  }

  // Identity texts are shown in UTF-16 string descriptors and in the Mac Roman
  // device ID, so they must fit both.
  void Identity(const Json* section, std::string_view name, std::string_view key,
                std::string& out) {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return;
    }
    if (!value->is_string()) {
      Fail("\"" + Name(name, key) + "\" must be a string");
      return;
    }
    const auto& text = value->get_ref<const std::string&>();
    const auto utf16 = Utf8ToUtf16Le(text);
    if (!utf16 || utf16->size() / 2 > kMaxIdentityUnits) {
      Fail("\"" + Name(name, key) + "\" must be at most " + std::to_string(kMaxIdentityUnits) +
           " characters");
      return;
    }
    if (!Utf8ToMacRoman(text)) {
      Fail("\"" + Name(name, key) + "\" must hold only characters of the Mac Roman set");
      return;
    }
    out = text;
  }

 private:
  static std::string Name(std::string_view section, std::string_view key) {
    return section.empty() ? std::string(key) : std::string(section) + "." + std::string(key);
  }

  const Json* Value(const Json* section, std::string_view key) const {
    if (!ok() || section == nullptr) {
      return nullptr;
    }
    const auto it = section->find(key);
    return it == section->end() ? nullptr : &*it;
  }

  // True when the value is present and a whole number (not 1.0, not "1").
  bool Integer(const Json* section, std::string_view key, std::int64_t& out) const {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return false;
    }
    if (value->is_number_integer() && !value->is_number_unsigned()) {
      out = value->get<std::int64_t>();
      return true;
    }
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= INT64_MAX) {
      out = static_cast<std::int64_t>(value->get<std::uint64_t>());
      return true;
    }
    return false;
  }

  std::string error_;
};

std::string Problem(const fs::path& path, std::string_view what, int error) {
  return path.string() + ": " + std::string(what) + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = EIO;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string StateToJson(const PrinterState& state) {
  nlohmann::ordered_json json;
  json["identity"] = {{"manufacturer", state.identity.manufacturer},
                      {"product", state.identity.product},
                      {"serial", state.identity.serial}};
  json["settings"] = {{"power", state.settings.power},
                      {"command_mode", state.settings.command_mode},
                      {"length", state.settings.length},
                      {"full_cut", state.settings.full_cut},
                      {"half_cut", state.settings.half_cut}};
  json["status"] = {{"cover_open", state.status.cover_open}, {"no_tape", state.status.no_tape}};
  json["faults"] = {{"connected", state.faults.connected},
                    {"reply", ReplyName(state.faults.reply)},
                    {"late_ms", state.faults.late_ms},
                    {"ignore_set", state.faults.ignore_set}};
  if (state.usb.alternate_settings) {
    json["usb"] = {{"alternate_settings", *state.usb.alternate_settings}};
  }
  // Identity texts that are not UTF-8 (only possible from code) are written with U+FFFD.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

StateResult StateFromJson(std::string_view text) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    // The library's message starts with its own tag in brackets; keep what follows.
    std::string message = e.what();
    if (const auto end = message.find("] "); message.starts_with("[") && end != message.npos) {
      message.erase(0, end + 2);
    }
    return {std::nullopt, "malformed JSON: " + message};
  }
  if (!root.is_object()) {
    return {std::nullopt, "the state must be a JSON object"};
  }

  PrinterState state;
  Reader reader;
  reader.KnownKeys(root, "", {"identity", "settings", "status", "faults", "usb"});

  const Json* identity = reader.Section(root, "identity", {"manufacturer", "product", "serial"});
  reader.Identity(identity, "identity", "manufacturer", state.identity.manufacturer);
  reader.Identity(identity, "identity", "product", state.identity.product);
  reader.Identity(identity, "identity", "serial", state.identity.serial);

  const Json* settings =
      reader.Section(root, "settings", {"power", "command_mode", "length", "full_cut", "half_cut"});
  reader.Int8(settings, "settings", "power", state.settings.power);
  reader.Int8(settings, "settings", "command_mode", state.settings.command_mode);
  reader.Int8(settings, "settings", "length", state.settings.length);
  reader.Int8(settings, "settings", "full_cut", state.settings.full_cut);
  reader.Int8(settings, "settings", "half_cut", state.settings.half_cut);

  const Json* status = reader.Section(root, "status", {"cover_open", "no_tape"});
  reader.Bool(status, "status", "cover_open", state.status.cover_open);
  reader.Bool(status, "status", "no_tape", state.status.no_tape);

  const Json* faults =
      reader.Section(root, "faults", {"connected", "reply", "late_ms", "ignore_set"});
  reader.Bool(faults, "faults", "connected", state.faults.connected);
  reader.Reply(faults, "faults", "reply", state.faults.reply);
  reader.Milliseconds(faults, "faults", "late_ms", state.faults.late_ms);
  reader.Bool(faults, "faults", "ignore_set", state.faults.ignore_set);

  const Json* usb = reader.Section(root, "usb", {"alternate_settings"});
  reader.Protocols(usb, "usb", "alternate_settings", state.usb.alternate_settings);

  if (!reader.ok()) {
    return {std::nullopt, reader.error()};
  }
  return {state, ""};
}

StateResult LoadStateFile(const fs::path& path) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) {
    const PrinterState defaults;
    if (std::string error = SaveStateFile(path, defaults); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    return {defaults, ""};
  }

  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    return {std::nullopt, Problem(path, "cannot read the state file", errno)};
  }
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return {std::nullopt, Problem(path, "cannot read the state file", errno)};
    }
    if (n == 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }

  StateResult result = StateFromJson(text);
  if (!result.state) {
    result.error = path.string() + ": " + result.error;
  }
  return result;
}

std::string SaveStateFile(const fs::path& path, const PrinterState& state) {
  // Replace the file a symbolic link points to, not the link.
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(path, ec)) {
    if (fs::path resolved = fs::canonical(path, ec); !ec) {
      target = std::move(resolved);
    }
  }

  // The temporary file sits beside the target, so that the rename stays on one file
  // system and is atomic.
  std::random_device random;
  fs::path temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) {
      break;
    }
  }
  if (raw < 0) {
    return Problem(path, "cannot write the state file", errno);
  }
  Fd fd(raw);

  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    ::fchmod(fd.get(), existing.st_mode & 07777);  // keep the permissions the user gave it
  }
  const std::string text = StateToJson(state);
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.Close() ||
      ::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Problem(path, "cannot write the state file", error);
  }
  return "";
}

fs::path WireLogPath(const fs::path& state_file) {
  fs::path wire = state_file;
  wire += ".wire";
  return wire;
}

}  // namespace lx4170
