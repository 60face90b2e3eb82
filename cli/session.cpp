// SPDX-License-Identifier: MIT

#include "cli/session.h"

namespace lx4170::ctl {
namespace {

std::string SettingLine(const Session& session, SettingMode mode) {
  return NameOf(mode) + ": " + session.Shown(mode);
}

// A setting whose value was not read back: its field still holds an older text, which
// would read like the printer's value.
std::string NotReadLine(const Session& session, SettingMode mode) {
  return session.texts().Tr("CliSettingNotRead", {NameOf(mode)});
}

// After a write: the value read back must be the one asked for. An alert about the
// setting already says what went wrong, so only a silent difference is reported.
void CompareReadBack(Session& session, SettingMode mode, int wanted, Outcome& outcome) {
  const std::string asked = session.Title(mode, wanted);
  const std::string held = session.Shown(mode);
  if (held == asked || session.AlertFor(mode)) {
    return;
  }
  outcome.errors.push_back({"CliReadBackDiffers",
                            session.texts().Tr("CliReadBackDiffers", {NameOf(mode), asked, held}),
                            NameOf(mode)});
  outcome.failed = true;
}

// With --all, a printer that gave no answer to a read is not asked the remaining reads
// of the command: each would wait its whole read budget too. They are reported as not
// read, under the key of the read that failed. One printer alone is asked each setting:
// a printer that dropped one reply still gives the others.
void NotAsked(Session& session, SettingMode mode, SettingMode unanswered, Outcome& outcome) {
  const std::string key =
      session.alerts().empty() ? "GettingGetCommandError" : session.alerts().back().key;
  outcome.errors.push_back(
      {key, session.texts().Tr("CliNotAskedAfterNoAnswer", {NameOf(mode), NameOf(unanswered)}),
       NameOf(mode)});
  outcome.failed = true;
}

}  // namespace

Outcome RunGet(Session& session, const Request& request) {
  Outcome outcome;
  std::optional<SettingMode> unanswered;
  for (const SettingMode mode : request.modes) {
    if (unanswered) {
      NotAsked(session, mode, *unanswered, outcome);
      outcome.object[NameOf(mode)] = nullptr;
      outcome.lines.push_back(SettingLine(session, mode));
      continue;
    }
    session.Concerning(mode);
    const UsbResult result = session.com().GetSetting(0, mode);
    outcome.object[NameOf(mode)] = nullptr;
    outcome.lines.push_back(SettingLine(session, mode));
    if (result == kUsbReadFailed && request.stopWhenSilent) {
      unanswered = mode;
    }
  }
  // A later read that found stray bytes has read the earlier settings again: each shows
  // its latest read.
  for (std::size_t i = 0; i < request.modes.size(); ++i) {
    const SettingMode mode = request.modes[i];
    const UsbResult result = session.com().LastReadResult(mode);
    if (result == kNoSuchSetting) {
      continue;  // not asked
    }
    outcome.failed |= result != kUsbSuccess;
    outcome.object[NameOf(mode)] = session.ShownJson(mode, result);
    outcome.lines[i] = SettingLine(session, mode);
  }
  return outcome;
}

Outcome RunSet(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode mode = request.modes[0];
  session.Concerning(mode);
  session.list(mode).selectItemAtIndex(request.index);
  const UsbResult result = session.com().SetSetting(0, mode);
  outcome.failed = result != kUsbSuccess;
  outcome.object[NameOf(mode)] = session.ShownJson(mode, result);
  const bool readBack = result == kUsbSuccess && session.com().LastReadResult(mode) == kUsbSuccess;
  outcome.lines.push_back(readBack ? SettingLine(session, mode) : NotReadLine(session, mode));
  if (result == kUsbSuccess) {
    CompareReadBack(session, mode, request.index, outcome);
  }
  return outcome;
}

Outcome RunReset(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode group = request.modes[0];
  session.Concerning(group);
  const UsbResult result = session.com().SetSetting(1, group);
  outcome.failed = result != kUsbSuccess;
  for (const SettingMode member : ResetMembers(group)) {
    outcome.object[NameOf(member)] = session.ShownJson(member, result);
    outcome.lines.push_back(SettingLine(session, member));
    if (result == kUsbSuccess) {
      CompareReadBack(session, member, kDefaultSelection[SlotOf(member)], outcome);
    }
  }
  return outcome;
}

Outcome RunTestPrint(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode mode = request.modes[0];
  // The status request and its refusals (cover open, no tape) concern the printer; the
  // test print's own failure names its setting by its key.
  session.Concerning(SettingMode{0});
  ChoiceListInMemory& list = session.list(mode);
  list.selectItemAtIndex(request.index);
  const std::size_t alertsBefore = session.alerts().size();
  const UsbResult result = session.com().TestPrint(mode);
  // A refused test print (cover open, no tape) returns 0 but raises its alert.
  const bool printed = result == kUsbSuccess && session.alerts().size() == alertsBefore;
  outcome.failed = !printed;
  outcome.object["printed"] = printed;
  outcome.object["setting"] = NameOf(mode);
  outcome.object["value"] = list.titleOfSelectedItem();
  if (printed) {
    outcome.lines.push_back(
        session.texts().Tr("CliTestPrintDone", {NameOf(mode), list.titleOfSelectedItem()}));
  }
  return outcome;
}

Outcome RunStatus(Session& session, const Request& /*request*/) {
  Outcome outcome;
  session.Concerning(SettingMode{0});
  PrinterReply reply;
  CUsb& transport = session.com().transport();
  const UsbResult result = session.com().GetStatus(reply);
  if (result != kUsbSuccess) {
    session.com().mRunAlertPanel("TransmitError",
                                 static_cast<std::int32_t>(transport.GetLastOSError()));
  }
  const bool ok = result == kUsbSuccess;
  outcome.failed = !ok;
  outcome.object["cover-open"] = ok ? Json(reply.CoverOpen()) : Json(nullptr);
  outcome.object["no-tape"] = ok ? Json(reply.NoTape()) : Json(nullptr);
  outcome.object["reply"] = ok ? Json(reply.bytes) : Json(nullptr);
  if (ok) {
    const Texts& texts = session.texts();
    outcome.lines.push_back(reply.CoverOpen() ? texts.Tr("CliCoverOpen")
                                              : texts.Tr("CliCoverClosed"));
    outcome.lines.push_back(reply.NoTape() ? texts.Tr("CliTapeMissing")
                                           : texts.Tr("CliTapeLoaded"));
  }
  return outcome;
}

Outcome RunApply(Session& session, const Request& request) {
  Outcome outcome;
  const Texts& texts = session.texts();
  ProfileRun run;
  run.read = [&session](SettingMode mode) {
    session.Concerning(mode);
    return session.com().GetSetting(0, mode);
  };
  run.write = [&session](SettingMode mode, int index) {
    session.Concerning(mode);
    session.list(mode).selectItemAtIndex(index);
    return session.com().SetSetting(0, mode);
  };
  run.shown = [&session](SettingMode mode) { return session.Shown(mode); };
  run.title = [&session](SettingMode mode, int index) { return session.Title(mode, index); };
  run.check = request.check;
  run.stopWhenSilent = request.stopWhenSilent;
  const ProfileReport report = ApplyProfile(request.profile, run);

  Json changed = Json::array();
  Json unchanged = Json::array();
  Json settings = Json::object();
  if (!report.allRead) {
    outcome.failed = true;
    outcome.errors.push_back({"CliApplyNotRead", texts.Tr("CliApplyNotRead"), std::nullopt});
  }
  const auto json = [&texts](SettingMode mode, const std::string& shown) {
    return Json(ProfileValueText(mode, shown, texts.Raster()));
  };
  for (const ProfileSettingReport& setting : report.settings) {
    const std::string name = NameOf(setting.mode);
    if (setting.outcome == ProfileOutcome::kNotAsked) {
      NotAsked(session, setting.mode, *report.unanswered, outcome);
    }
    if (!report.allRead) {
      settings[name] = nullptr;
      continue;
    }
    const ProfileMessage line = ProfileReportLine(setting, name);
    switch (setting.outcome) {
      case ProfileOutcome::kUnchanged:
        unchanged.push_back(name);
        settings[name] = json(setting.mode, setting.before);
        break;
      case ProfileOutcome::kWouldChange:
        changed.push_back(name);
        settings[name] = json(setting.mode, setting.before);
        break;
      case ProfileOutcome::kChanged:
        changed.push_back(name);
        settings[name] = json(setting.mode, setting.after);
        break;
      case ProfileOutcome::kRefused:
        // An alert about the setting already says that the printer kept another value.
        if (!session.AlertFor(setting.mode)) {
          outcome.errors.push_back(
              {"CliReadBackDiffers",
               texts.Tr("CliReadBackDiffers", {name, setting.wanted, setting.after}), name});
        }
        outcome.failed = true;
        settings[name] = json(setting.mode, setting.after);
        break;
      case ProfileOutcome::kFailed:
        outcome.failed = true;
        settings[name] = nullptr;
        continue;
      case ProfileOutcome::kNotWritten:
      case ProfileOutcome::kNotAsked:
        outcome.failed = true;
        settings[name] = json(setting.mode, setting.before);
        break;
    }
    outcome.lines.push_back(texts.Tr(line.key, line.args));
  }
  outcome.object["changed"] = std::move(changed);
  outcome.object["unchanged"] = std::move(unchanged);
  outcome.object["settings"] = std::move(settings);
  return outcome;
}

}  // namespace lx4170::ctl
