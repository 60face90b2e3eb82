// SPDX-License-Identifier: MIT

#include "virtual/printer_state.h"

#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/format.h"
#include "platform/json_file.h"
#include "platform/text.h"
#include "settings/setting_table.h"

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A string descriptor holds at most 126 UTF-16 code units.
constexpr std::size_t kMaxIdentityUnits = 126;

// Shared by writing and reading, so each fault is saved under the same text that is accepted back.
// The first entry is also what EnumName falls back to, so the order matters.
constexpr std::array<std::pair<ReplyFault, std::string_view>, 4> kReplyNames{{
    {ReplyFault::kNormal, "normal"},
    {ReplyFault::kNone, "none"},
    {ReplyFault::kLate, "late"},
    {ReplyFault::kShort, "short"},
}};

// As in kReplyNames, the first entry must stay the fallback; here it is also the default of
// VirtualFaults::soft_reset.
constexpr std::array<std::pair<SoftResetFault, std::string_view>, 3> kSoftResetNames{{
    {SoftResetFault::kFlush, "flush"},
    {SoftResetFault::kRefuse, "refuse"},
    {SoftResetFault::kSendHeld, "send-held"},
}};

template <typename Enum, std::size_t N>
std::string_view EnumName(const std::array<std::pair<Enum, std::string_view>, N>& names,
                          Enum value) {
  for (const auto& [known, name] : names) {
    if (known == value) {
      return name;
    }
  }
  // Reached only for a value the table does not list, such as an integer cast to the enum. The
  // first name is written then, so the output still reads back.
  return names[0].second;
}

// Reads the sections of a state; keeps the first problem found and ignores what
// follows it.
class Reader {
 public:
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // An empty text would not count as a failure, because ok() tells success by the error being
  // empty.
  void Fail(std::string error) {
    if (error_.empty()) {
      error_ = std::move(error);
    }
  }

  // Fails on a key of `object` that is not in `known`.
  void KnownKeys(const Json& object, std::string_view section,
                 const std::vector<std::string_view>& known) {
    // Only the first unknown key is reported. Items come in the order of the text, since
    // ordered_json keeps it.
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
                      const std::vector<std::string_view>& known) {
    // The result points into `root`, which must stay alive and unchanged while the section is
    // being read. Null also stands for an earlier or new failure, and the field readers then skip
    // the section.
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

  // Like the other field readers, leaves `out` as it was when the key is absent, which is how a
  // default survives.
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
    // The range is checked on the 64-bit number before narrowing: 200 would become -56 in an
    // int8_t. Integer gives false both for an absent key and for a wrong type, so the second
    // lookup of the value tells them apart: absent keeps the default, anything else fails.
    if (Integer(section, key, number) && number >= INT8_MIN && number <= INT8_MAX) {
      out = static_cast<std::int8_t>(number);
    } else if (Value(section, key) != nullptr) {
      Fail("\"" + Name(name, key) + "\" must be an integer from -128 to 127");
    }
  }

  void Milliseconds(const Json* section, std::string_view name, std::string_view key, int& out) {
    std::int64_t number = 0;
    // Same pattern as Int8. The upper bound is that of the int it is stored in, so 2147483648 is
    // refused and not wrapped.
    if (Integer(section, key, number) && number >= 0 && number <= INT_MAX) {
      out = static_cast<int>(number);
    } else if (Value(section, key) != nullptr) {
      Fail("\"" + Name(name, key) + "\" must be an integer from 0 to " + std::to_string(INT_MAX));
    }
  }

  // One of the names in `names`.
  template <typename Enum, std::size_t N>
  void Choice(const Json* section, std::string_view name, std::string_view key,
              const std::array<std::pair<Enum, std::string_view>, N>& names, Enum& out) {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return;
    }
    // The match is exact, including case. A value that is not a string falls through to the same
    // error as an unknown name.
    if (value->is_string()) {
      for (const auto& [known, text] : names) {
        if (value->get_ref<const std::string&>() == text) {
          out = known;
          return;
        }
      }
    }
    // Builds the list for the message from the table itself, for example "flush", "refuse",
    // "send-held", so a new entry shows up without further change.
    std::string allowed;
    for (const auto& [known, text] : names) {
      allowed += (allowed.empty() ? "\"" : ", \"") + std::string(text) + "\"";
    }
    Fail("\"" + Name(name, key) + "\" must be one of " + allowed);
  }

  void Protocols(const Json* section, std::string_view name, std::string_view key,
                 std::optional<std::vector<std::uint8_t>>& out) {
    const Json* value = Value(section, key);
    if (value == nullptr) {
      return;
    }
    // Collected apart from `out`, so a list with a bad entry leaves the default untouched.
    std::vector<std::uint8_t> protocols;
    if (value->is_array() && !value->empty() && value->size() <= kMaxAlternateSettings) {
      for (const Json& item : *value) {
        // Unsigned numbers above the int64_t range turn negative in the conversion and so fail the
        // lower bound.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 1 ||
            item.get<std::int64_t>() > 2) {
          break;
        }
        protocols.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
      }
    }
    // A bad entry ends the loop early, which shows as a shorter copy: [1, 3, 2] yields one
    // protocol against three entries and is refused. An empty list would match in size, 0 and 0,
    // hence the separate test.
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
    // The converted text is counted in bytes, two per code unit: 252 bytes pass, 254 do not. A
    // character outside the basic plane takes two units.
    if (!utf16 || utf16->size() / 2 > kMaxIdentityUnits) {
      Fail("\"" + Name(name, key) + "\" must be at most " + std::to_string(kMaxIdentityUnits) +
           " characters");
      return;
    }
    // The conversion serves only as a test; the text is stored in its UTF-8 form.
    if (!Utf8ToMacRoman(text)) {
      Fail("\"" + Name(name, key) + "\" must hold only characters of the Mac Roman set");
      return;
    }
    out = text;
  }

 private:
  // Gives the dotted name used in messages, such as "faults.late_ms"; keys of the top-level object
  // have no section and stand alone.
  static std::string Name(std::string_view section, std::string_view key) {
    return section.empty() ? std::string(key) : std::string(section) + "." + std::string(key);
  }

  // The one gate for all field readers: after a failure, or with an absent section, every lookup
  // gives null and the reader does nothing. A key with the JSON value null is present, so it fails
  // the type check and does not select the default.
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
    // The JSON library also counts unsigned numbers as integers, and its parser stores every
    // non-negative whole number as unsigned. So this branch takes the negative ones, and the next
    // checks the upper limit before the cast, which would otherwise wrap.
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

}  // namespace

// Writes every section except an unset "usb", in a fixed order that ordered_json keeps. Keys and
// names must match those StateFromJson accepts, since it refuses unknown ones.
std::string StateToJson(const PrinterState& state) {
  nlohmann::ordered_json json;
  json["identity"] = {{"manufacturer", state.identity.manufacturer},
                      {"product", state.identity.product},
                      {"serial", state.identity.serial}};
  json["settings"] = Json::object();
  // `slot` indexes two parallel tables, the setting rows and the member pointers. They must agree
  // in order and length: a new row needs its field at the same position, here and in the reading
  // loop.
  for (std::size_t slot = 0; slot < kSettingTable.size(); ++slot) {
    json["settings"][std::string(kSettingTable[slot].stateKey)] =
        state.settings.*kVirtualSettingFields[slot];
  }
  json["status"] = {{"cover_open", state.status.cover_open}, {"no_tape", state.status.no_tape}};
  json["faults"] = {{"connected", state.faults.connected},
                    {"reply", EnumName(kReplyNames, state.faults.reply)},
                    {"late_ms", state.faults.late_ms},
                    {"reply_once", state.faults.reply_once},
                    {"ignore_set", state.faults.ignore_set},
                    {"soft_reset", EnumName(kSoftResetNames, state.faults.soft_reset)},
                    {"left_reply", state.faults.left_reply}};
  // Left out when unset, because the reader accepts no value that means "own layout"; the absent
  // key does.
  if (state.usb.alternate_settings) {
    json["usb"] = {{"alternate_settings", *state.usb.alternate_settings}};
  }
  // Identity texts that are not UTF-8 (only possible from code) are written with U+FFFD.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Lays the values found in the text over `defaults`. The calls need no checks between them, since
// the reader turns them into no-ops after the first failure; their order therefore decides which
// of several problems is reported.
StateResult StateFromJson(std::string_view text, PrinterState defaults) {
  JsonDocument document = ParseJsonDocument(text);
  if (document.problem) {
    return {std::nullopt, "malformed JSON at " + document.problem->Text()};
  }
  // Kept in a local for the whole function because the section pointers below refer into it.
  const Json root = std::move(document.value);
  if (!root.is_object()) {
    return {std::nullopt, "the state must be a JSON object"};
  }

  PrinterState state = std::move(defaults);
  Reader reader;
  reader.KnownKeys(root, "", {"identity", "settings", "status", "faults", "usb"});

  const Json* identity = reader.Section(root, "identity", {"manufacturer", "product", "serial"});
  reader.Identity(identity, "identity", "manufacturer", state.identity.manufacturer);
  reader.Identity(identity, "identity", "product", state.identity.product);
  reader.Identity(identity, "identity", "serial", state.identity.serial);

  // The allowed keys come from the settings table, so a row added there is accepted here without a
  // second list.
  std::vector<std::string_view> settingKeys;
  for (const SettingRow& row : kSettingTable) {
    settingKeys.push_back(row.stateKey);
  }
  const Json* settings = reader.Section(root, "settings", settingKeys);
  for (std::size_t slot = 0; slot < kSettingTable.size(); ++slot) {
    reader.Int8(settings, "settings", kSettingTable[slot].stateKey,
                state.settings.*kVirtualSettingFields[slot]);
  }

  const Json* status = reader.Section(root, "status", {"cover_open", "no_tape"});
  reader.Bool(status, "status", "cover_open", state.status.cover_open);
  reader.Bool(status, "status", "no_tape", state.status.no_tape);

  const Json* faults = reader.Section(
      root, "faults",
      {"connected", "reply", "late_ms", "reply_once", "ignore_set", "soft_reset", "left_reply"});
  reader.Bool(faults, "faults", "connected", state.faults.connected);
  reader.Choice(faults, "faults", "reply", kReplyNames, state.faults.reply);
  reader.Milliseconds(faults, "faults", "late_ms", state.faults.late_ms);
  reader.Bool(faults, "faults", "reply_once", state.faults.reply_once);
  reader.Bool(faults, "faults", "ignore_set", state.faults.ignore_set);
  reader.Choice(faults, "faults", "soft_reset", kSoftResetNames, state.faults.soft_reset);
  reader.Bool(faults, "faults", "left_reply", state.faults.left_reply);

  const Json* usb = reader.Section(root, "usb", {"alternate_settings"});
  reader.Protocols(usb, "usb", "alternate_settings", state.usb.alternate_settings);

  // Fields read before the failure may already have changed `state`; it is dropped whole, so a
  // caller gets a complete state or none.
  if (!reader.ok()) {
    return {std::nullopt, reader.error()};
  }
  return {state, ""};
}

// Expects the path already resolved: two spellings of one file would hash to different serial
// numbers.
PrinterState StateFileDefaults(const fs::path& resolved) {
  // FNV-1a over the path: the same file always gives the same number.
  std::uint64_t hash = 0xcbf29ce484222325U;
  for (const char c : resolved.string()) {
    // The cast keeps a byte such as 0xE9 from being sign-extended where char is signed, which
    // would flip the upper bits and change the number. The multiplication wraps modulo 2^64, as
    // unsigned arithmetic defines.
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3U;
  }
  constexpr std::uint64_t kSerialRange = 1'000'000'000'000U;  // 12 digits
  PrinterState state;
  // The remainder is at most 999999999999 and is padded with zeros, so 42 gives "000000000042" and
  // the length is always twelve.
  state.identity.serial = Format("%012llu", static_cast<unsigned long long>(hash % kSerialRange));
  return state;
}

}  // namespace lx4170
