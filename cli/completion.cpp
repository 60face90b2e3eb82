// SPDX-License-Identifier: MIT

#include "cli/completion.h"

#include <array>

#include "cli/completion_templates.h"

namespace lx4170 {
namespace {

// Builds the text of a completion script for one shell from the words in a CompletionWords.
// CompletionScript picks the shell's template, its values table and its DispatchSyntax, and Fill
// then replaces the template's @NAME@ keys with quoted words, option names and generated code. The
// generated case entries come from Entries, which Dispatch uses for the commands and BashValues or
// FishValues for the settings. Quoting differs between shells, so the Shell is passed down to
// Words. No state is kept between calls: the tables here are constants.
constexpr std::array<std::pair<std::string_view, Shell>, 3> kShells{
    {{"bash", Shell::kBash}, {"zsh", Shell::kZsh}, {"fish", Shell::kFish}}};

// `text` as one word in single quotes; bash and zsh close the quotes around a quote.
std::string Quoted(std::string_view text) {
  // A single-quoted string in these shells has no escape for a quote, so the string is ended, an
  // escaped quote added and a new string begun: it's becomes 'it'\''s'. Other characters, $ and
  // the backslash among them, are literal inside the quotes and pass unchanged.
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// `text` in fish's single quotes, where a backslash escapes a quote or a backslash.
std::string FishQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // The word it's becomes 'it\'s', and a\b becomes 'a\\b'. Without the second rule a word ending
    // in a backslash would escape its own closing quote.
    if (c == '\'' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "'";
}

// For bash, the words on and off give 'on' 'off'. The blank is left out only while `out` is empty;
// since a quoted word is at least its two quotes, even an empty word is followed by a blank before
// the next one.
std::string Words(const std::vector<std::string>& words, Shell shell) {
  std::string out;
  for (const std::string& word : words) {
    out += (out.empty() ? "" : " ");
    out += shell == Shell::kFish ? FishQuoted(word) : Quoted(word);
  }
  return out;
}

// Called once with `valued` false for @FLAGS@ and once with true for @VALUED@, so each option
// lands in exactly one of the two lists. An option with kNone is a flag: for it the left side is
// false, which matches only `valued` false.
std::vector<std::string> Options(const CompletionWords& words, bool valued) {
  std::vector<std::string> names;
  for (const auto& [name, value] : words.options) {
    if ((value != OptionValue::kNone) == valued) {
      names.push_back(name);
    }
  }
  return names;
}

// Takes `auto` because the pairs differ in their second member: Operands for the commands, a list
// of values for the settings. The order of the pairs is kept.
std::vector<std::string> First(const auto& pairs) {
  std::vector<std::string> names;
  for (const auto& pair : pairs) {
    names.push_back(pair.first);
  }
  return names;
}

// The option whose value is of `kind` (the scripts name them by what they take).
std::string OptionFor(const CompletionWords& words, OptionValue kind) {
  // The first option of that kind wins if there are several. The name is returned bare, without
  // the quotes that Words adds, so the template supplies any quoting it needs. With no such option
  // the key is still replaced, by "--".
  for (const auto& [name, value] : words.options) {
    if (value == kind) {
      return name;
    }
  }
  return "--";
}

// Replaces each occurrence and continues behind the inserted value, so a value that contains the
// key cannot make the loop run forever. In "a @PORT@ b" the key is found at 2; after the six
// characters of "--port" are put in, the search goes on at 8. A key that does not occur leaves the
// text unchanged.
void Replace(std::string& text, std::string_view key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
}

// Works on its own copy of the template, one key after another. Later keys are also searched for
// in text inserted earlier, so a word must not contain a key such as @PORT@ itself. The generated
// code goes in last and is thus not searched for the word keys.
std::string Fill(std::string text, const CompletionWords& words, Shell shell,
                 const std::string& values, const std::string& dispatch) {
  Replace(text, "@COMMANDS@", Words(First(words.commands), shell));
  Replace(text, "@FLAGS@", Words(Options(words, false), shell));
  Replace(text, "@VALUED@", Words(Options(words, true), shell));
  Replace(text, "@SETTINGS@", Words(First(words.settings), shell));
  Replace(text, "@TESTPRINTS@", Words(words.testPrints, shell));
  Replace(text, "@GROUPS@", Words(words.groups, shell));
  Replace(text, "@LANGUAGES@", Words(words.languages, shell));
  Replace(text, "@SHELLS@", Words(ShellNames(), shell));
  Replace(text, "@STATEFILE@", OptionFor(words, OptionValue::kStateFile));
  Replace(text, "@SERIAL@", OptionFor(words, OptionValue::kSerial));
  Replace(text, "@PORT@", OptionFor(words, OptionValue::kPort));
  // The @ at both ends keeps keys apart: @LANGUAGE@ does not match inside @LANGUAGES@, so the
  // order of these two does not matter.
  Replace(text, "@LANGUAGE@", OptionFor(words, OptionValue::kLanguage));
  Replace(text, "@VALUES@", values);
  Replace(text, "@DISPATCH@", dispatch);
  return text;
}

// The entries of a script's table, one for each item, each ending in a newline but the
// last: the template's own line ends that one.
template <typename Items, typename Entry>
std::string Entries(const Items& items, Entry entry) {
  std::string out;
  for (const auto& item : items) {
    out += entry(item);
  }
  // Removes one character, so an entry that is not empty must end in a newline. An entry may be
  // empty and then adds nothing; if all are, there is nothing to remove, and pop_back on an empty
  // string is undefined.
  if (!out.empty()) {
    out.pop_back();
  }
  return out;
}

// A shell's code in the dispatch on the command, for each kind of operands; a setting's
// values come between valueBefore and valueAfter the name of the words to offer
// ("settings" or "test_prints"). `entry` puts a command's code in the shell's case.
struct DispatchSyntax {
  std::string_view settingsOnce;
  // Ends right where the array's name belongs: in bash "${" is followed by settings and then by
  // "[@]}", which gives "${settings[@]}".
  std::string_view valueBefore;
  // Besides finishing the first case, this handles one operand already typed, whose values are
  // offered next. That first operand has index 0 in bash but 1 in zsh and fish.
  std::string_view valueAfter;
  std::string_view group;
  std::string_view shell;
  std::string_view profile;
  // A plain function pointer, which lambdas without captures convert to, so the syntax tables can
  // be constexpr. It indents only the first line of `body`; the later lines carry their own
  // indentation in the strings of the tables.
  std::string (*entry)(std::string_view name, const std::string& body);
};

// Goes through the commands in their given order and makes at most one case for each. The kind of
// operands alone decides the code, so commands with the same kind share it and a new command of a
// known kind needs no change here.
std::string Dispatch(const CompletionWords& words, const DispatchSyntax& syntax) {
  return Entries(words.commands, [&syntax](const auto& command) {
    const auto& [name, operands] = command;
    std::string body;
    // A new Operands value needs its own case and a field in DispatchSyntax; otherwise `body`
    // stays empty and the script gets a case without code.
    switch (operands) {
      case Operands::kNone:
        // A command without operands, such as list, gets no case at all. The value must be a
        // std::string because the lambda's return type is deduced and has to agree with the return
        // at its end.
        return std::string();
      case Operands::kSettingsOnce:
        body = syntax.settingsOnce;
        break;
      case Operands::kSettingValue:
      case Operands::kTestPrintValue:
        // The name in the middle is that of an array in the script itself, so it must match the
        // name the template uses, underscore included.
        body = std::string(syntax.valueBefore) +
               (operands == Operands::kSettingValue ? "settings" : "test_prints") +
               std::string(syntax.valueAfter);
        break;
      case Operands::kGroup:
        body = syntax.group;
        break;
      case Operands::kShell:
        body = syntax.shell;
        break;
      case Operands::kProfile:
        body = syntax.profile;
        break;
    }
    return syntax.entry(name, body);
  });
}

// ---- bash ------------------------------------------------------------------------

constexpr DispatchSyntax kBashDispatch{
    .settingsOnce =
        "for word in \"${settings[@]}\"; do\n"
        "          [[ \" ${operands[*]} \" == *\" $word \"* ]] || _lx4170ctl_offer \"$word\"\n"
        "        done",
    .valueBefore =
        "if ((${#operands[@]} == 0)); then\n"
        "          _lx4170ctl_offer \"${",
    .valueAfter =
        "[@]}\"\n"
        "        elif ((${#operands[@]} == 1)); then\n"
        "          _lx4170ctl_values \"${operands[0]}\"\n"
        "          _lx4170ctl_offer \"${values[@]}\"\n"
        "        fi",
    .group = "((${#operands[@]} == 0)) && _lx4170ctl_offer \"${groups[@]}\"",
    .shell = "((${#operands[@]} == 0)) && _lx4170ctl_offer \"${shells[@]}\"",
    .profile =
        "if ((${#operands[@]} == 0)); then\n"
        "          compopt -o filenames 2>/dev/null\n"
        "          mapfile -t COMPREPLY < <(compgen -d -- \"$cur\";"
        " compgen -f -X '!*.[jJ][sS][oO][nN]' -- \"$cur\")\n"
        "          [[ -z $cur || $cur == - ]] && COMPREPLY+=(-)\n"
        "        fi",
    .entry = [](std::string_view name, const std::string& body) {
      // The body starts eight blanks in, which is why the later lines of the bash strings begin
      // with eight or more. The ;; keeps the case from running on past this command.
      return "      " + Quoted(name) + ")\n        " + body + "\n        ;;\n";
    }};

// A setting S with the values on and off gives the line 'S') values=('on' 'off') ;; which assigns
// the array that the dispatch code offers for the second operand. A setting without values gives
// values=(), so nothing is left over from an earlier assignment.
std::string BashValues(const CompletionWords& words) {
  return Entries(words.settings, [](const auto& setting) {
    const auto& [name, values] = setting;
    return "    " + Quoted(name) + ") values=(" + Words(values, Shell::kBash) + ") ;;\n";
  });
}

// ---- zsh -------------------------------------------------------------------------

constexpr DispatchSyntax kZshDispatch{
    .settingsOnce =
        "candidates=(${settings:|operands})\n"
        "      compadd \"${nocase[@]}\" -a candidates",
    .valueBefore =
        "if (( $#operands == 0 )); then\n"
        "        compadd \"${nocase[@]}\" -a ",
    .valueAfter =
        "\n"
        "      elif (( $#operands == 1 )); then\n"
        "        _lx4170ctl_values \"$operands[1]\"\n"
        "        compadd \"${nocase[@]}\" -a values\n"
        "      fi",
    .group = "(( $#operands == 0 )) && compadd \"${nocase[@]}\" -a groups",
    .shell = "(( $#operands == 0 )) && compadd \"${nocase[@]}\" -a shells",
    .profile =
        "if (( $#operands == 0 )); then\n"
        "        _files -g '*.json(-.)'\n"
        "        [[ -z $PREFIX ]] && compadd -- -\n"
        "      fi",
    .entry = [](std::string_view name, const std::string& body) {
      // The same form as in bash with two blanks less: the pattern is four in and the body six,
      // and the zsh strings are indented to match.
      return "    " + Quoted(name) + ")\n      " + body + "\n      ;;\n";
    }};

// ---- fish ------------------------------------------------------------------------

constexpr DispatchSyntax kFishDispatch{
    .settingsOnce =
        "for setting in $settings\n"
        "                contains -- $setting $operands; or printf '%s\\n' $setting\n"
        "            end",
    .valueBefore =
        "if test (count $operands) -eq 0\n"
        "                printf '%s\\n' $",
    .valueAfter =
        "\n"
        "            else if test (count $operands) -eq 1\n"
        "                __lx4170ctl_values $operands[1]\n"
        "            end",
    .group = "test (count $operands) -eq 0; and printf '%s\\n' $groups",
    .shell = "test (count $operands) -eq 0; and printf '%s\\n' $shells",
    .profile =
        "if test (count $operands) -eq 0\n"
        "                for file in $cur*\n"
        "                    if test -d $file\n"
        "                        printf '%s/\\n' $file\n"
        "                    else if string match -qi -- '*.json' $file\n"
        "                        printf '%s\\n' $file\n"
        "                    end\n"
        "                end\n"
        "                printf '%s\\n' -\n"
        "            end",
    .entry = [](std::string_view name, const std::string& body) {
      // Fish has no ;; since a case ends at the next case or at the end of the switch. The body is
      // twelve blanks in, as the later lines of the fish strings expect.
      return "        case " + FishQuoted(name) + "\n            " + body + "\n";
    }};

// Where BashValues fills an array, this prints the candidates: printf repeats its format for each
// argument, so 'on' 'off' come out on two lines. The doubled backslash leaves \n in the script for
// fish's printf to interpret, not a line break inside the quotes.
std::string FishValues(const CompletionWords& words) {
  return Entries(words.settings, [](const auto& setting) {
    const auto& [name, values] = setting;
    return "        case " + FishQuoted(name) + "\n            printf '%s\\n' " +
           Words(values, Shell::kFish) + "\n";
  });
}

}  // namespace

// The comparison is exact, so "BASH" is no shell. CheckCompletion relies on the empty result to
// tell a shell's name from "serials" and "ports".
std::optional<Shell> ShellNamed(std::string_view name) {
  for (const auto& [shell_name, shell] : kShells) {
    if (shell_name == name) {
      return shell;
    }
  }
  return std::nullopt;
}

// Fills @SHELLS@ from the table that ShellNamed searches, so the shells offered are the ones
// accepted. The names are copied into strings because Words takes those.
std::vector<std::string> ShellNames() {
  std::vector<std::string> names;
  for (const auto& entry : kShells) {
    names.emplace_back(entry.first);
  }
  return names;
}

// A new shell needs a case here besides its row in kShells: the row alone would make the name
// accepted but the script empty.
std::string CompletionScript(Shell shell, const CompletionWords& words) {
  switch (shell) {
    case Shell::kBash:
      return Fill(std::string(kBashTemplate), words, shell, BashValues(words),
                  Dispatch(words, kBashDispatch));
    case Shell::kZsh:
      // The values' case statement reads the same in zsh as in bash.
      return Fill(std::string(kZshTemplate), words, shell, BashValues(words),
                  Dispatch(words, kZshDispatch));
    // Needs FishValues as well as its own dispatch, because both the case syntax and the quoting
    // differ from those of the other two.
    case Shell::kFish:
      return Fill(std::string(kFishTemplate), words, shell, FishValues(words),
                  Dispatch(words, kFishDispatch));
  }
  // Reached only by a value outside the three enumerators, since each case returns.
  return {};
}

}  // namespace lx4170
