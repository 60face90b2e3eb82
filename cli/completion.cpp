// SPDX-License-Identifier: MIT

#include "cli/completion.h"

#include <array>

namespace lx4170 {
namespace {

constexpr std::array<std::pair<std::string_view, Shell>, 3> kShells{
    {{"bash", Shell::kBash}, {"zsh", Shell::kZsh}, {"fish", Shell::kFish}}};

// `text` as one word in single quotes; bash and zsh close the quotes around a quote.
std::string Quoted(std::string_view text) {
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
    if (c == '\'' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "'";
}

std::string Words(const std::vector<std::string>& words, Shell shell) {
  std::string out;
  for (const std::string& word : words) {
    out += (out.empty() ? "" : " ");
    out += shell == Shell::kFish ? FishQuoted(word) : Quoted(word);
  }
  return out;
}

std::vector<std::string> Options(const CompletionWords& words, bool valued) {
  std::vector<std::string> names;
  for (const auto& [name, value] : words.options) {
    if ((value != OptionValue::kNone) == valued) {
      names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> First(const auto& pairs) {
  std::vector<std::string> names;
  for (const auto& pair : pairs) {
    names.push_back(pair.first);
  }
  return names;
}

// The option whose value is of `kind` (the scripts name them by what they take).
std::string OptionFor(const CompletionWords& words, OptionValue kind) {
  for (const auto& [name, value] : words.options) {
    if (value == kind) {
      return name;
    }
  }
  return "--";
}

void Replace(std::string& text, std::string_view key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
}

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
  std::string_view valueBefore;
  std::string_view valueAfter;
  std::string_view group;
  std::string_view shell;
  std::string_view profile;
  std::string (*entry)(std::string_view name, const std::string& body);
};

std::string Dispatch(const CompletionWords& words, const DispatchSyntax& syntax) {
  return Entries(words.commands, [&syntax](const auto& command) {
    const auto& [name, operands] = command;
    std::string body;
    switch (operands) {
      case Operands::kNone:
        return std::string();
      case Operands::kSettingsOnce:
        body = syntax.settingsOnce;
        break;
      case Operands::kSettingValue:
      case Operands::kTestPrintValue:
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

constexpr std::string_view kBash =
    R"SH(# bash completion for lx4170ctl, made by `lx4170ctl completion bash` from the
# tool's commands, options, settings and values. Every word is offered quoted, as one
# literal word; serial numbers come from `lx4170ctl completion serials` (which only reads
# the state files named, and creates none) and are never expanded.

_lx4170ctl_values() {  # SETTING: its values, into `values`
  case $1 in
@VALUES@
    *) values=() ;;
  esac
}

# The words of the line up to the cursor as the shell will pass them to lx4170ctl, into
# `words`: quotes and backslashes taken away, a leading ~/ made $HOME/, and no word split
# at a colon or "=" (bash's COMP_WORDS splits there and keeps the quotes). The last word
# is the one being completed.
_lx4170ctl_words() {
  local line=${COMP_LINE:0:COMP_POINT} c quote='' word='' started='' i
  words=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=''; else word+=$c; fi
    elif [[ $quote == '"' ]]; then
      if [[ $c == '"' ]]; then
        quote=''
      elif [[ $c == '\' && ${line:i+1:1} == [\"\\\$\`] ]]; then
        word+=${line:i+1:1}
        ((i++))
      else
        word+=$c
      fi
    elif [[ $c == '\' ]]; then
      word+=${line:i+1:1}
      started=1
      ((i++))
    elif [[ $c == "'" || $c == '"' ]]; then
      quote=$c
      started=1
    elif [[ $c == [[:blank:]] ]]; then
      [[ -n $started ]] && words+=("$word")
      word=''
      started=''
    elif [[ -z $started && $c == '~' && ${line:i+1:1} == / ]]; then
      word+=$HOME
      started=1
    else
      word+=$c
      started=1
    fi
  done
  words+=("$word")
}

# Adds each WORD that begins with $cur, in any letter case, to COMPREPLY; the part of
# $cur up to its last colon is left out where bash starts the word after it.
_lx4170ctl_offer() {
  local word colon=''
  [[ $COMP_WORDBREAKS == *:* && $cur == *:* ]] && colon=${cur%"${cur##*:}"}
  for word in "$@"; do
    [[ ${word,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "${word#"$colon"}")")
  done
}

_lx4170ctl() {
  local -a words=()
  _lx4170ctl_words
  local cword=$((${#words[@]} - 1))
  local cur=${words[cword]}
  local -a commands=(@COMMANDS@) flags=(@FLAGS@) valued=(@VALUED@)
  local -a settings=(@SETTINGS@) test_prints=(@TESTPRINTS@) groups=(@GROUPS@)
  local -a languages=(@LANGUAGES@) shells=(@SHELLS@)
  local -a operands=() given=() virtual=() values=()
  local i word value command='' option='' done_options=''
  COMPREPLY=()
  # The words before the cursor: options (with their values), the command, its operands.
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [[ -z $done_options && $word == --* ]]; then
      if [[ $word == -- ]]; then
        done_options=1
        continue
      fi
      if [[ $word == --*=* ]]; then
        given+=("${word%%=*}")
        [[ ${word%%=*} == @STATEFILE@ ]] && virtual+=(@STATEFILE@ "${word#*=}")
        continue
      fi
      given+=("$word")
      [[ " ${valued[*]} " == *" $word "* ]] || continue
      if ((i + 1 >= cword)); then
        option=$word
        break
      fi
      ((i++))
      [[ $word == @STATEFILE@ ]] && virtual+=(@STATEFILE@ "${words[i]}")
      continue
    fi
    if [[ -z $command ]]; then
      command=$word
    else
      operands+=("$word")
    fi
  done
  # --option=VALUE: bash starts the word being completed after the "=".
  if [[ -z $option && -z $done_options && $cur == --*=* &&
    " ${valued[*]} " == *" ${cur%%=*} "* ]]; then
    option=${cur%%=*}
    cur=${cur#*=}
  fi

  case $option in
    @STATEFILE@)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[jJ][sS][oO][nN]' -- "$cur")
      if [[ $COMP_WORDBREAKS == *:* && $cur == *:* ]]; then
        COMPREPLY=("${COMPREPLY[@]#"${cur%"${cur##*:}"}"}")
      fi
      return
      ;;
    @SERIAL@)
      while IFS= read -r -d '' word; do
        _lx4170ctl_offer "$word"
      done < <(lx4170ctl "${virtual[@]}" completion serials 2>/dev/null)
      return
      ;;
    @PORT@)
      while IFS= read -r -d '' word; do
        _lx4170ctl_offer "$word"
      done < <(lx4170ctl "${virtual[@]}" completion ports 2>/dev/null)
      return
      ;;
    @LANGUAGE@)
      _lx4170ctl_offer "${languages[@]}"
      return
      ;;
  esac
  if [[ -z $done_options && $cur == --* ]]; then
    for word in "${flags[@]}" "${valued[@]}"; do
      [[ $word == @STATEFILE@ || " ${given[*]} " != *" $word "* ]] && _lx4170ctl_offer "$word"
    done
    return
  fi
  if [[ -z $command ]]; then
    _lx4170ctl_offer "${commands[@]}"
  else
    case $command in
@DISPATCH@
    esac
  fi
  if ((${#COMPREPLY[@]} == 0)) && [[ -z $done_options && $cur == -* ]]; then
    for word in "${flags[@]}" "${valued[@]}"; do
      [[ $word == @STATEFILE@ || " ${given[*]} " != *" $word "* ]] && _lx4170ctl_offer "$word"
    done
  fi
}

complete -F _lx4170ctl lx4170ctl
)SH";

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
      return "      " + Quoted(name) + ")\n        " + body + "\n        ;;\n";
    }};

std::string BashValues(const CompletionWords& words) {
  return Entries(words.settings, [](const auto& setting) {
    const auto& [name, values] = setting;
    return "    " + Quoted(name) + ") values=(" + Words(values, Shell::kBash) + ") ;;\n";
  });
}

// ---- zsh -------------------------------------------------------------------------

constexpr std::string_view kZsh = R"SH(#compdef lx4170ctl
# zsh completion for lx4170ctl, made by `lx4170ctl completion zsh` from the tool's
# commands, options, settings and values. Serial numbers come from
# `lx4170ctl completion serials` and are added as literal words, never expanded.

_lx4170ctl_values() {  # SETTING: its values, into `values`
  case $1 in
@VALUES@
    *) values=() ;;
  esac
}

_lx4170ctl() {
  local -a commands=(@COMMANDS@) flags=(@FLAGS@) valued=(@VALUED@)
  local -a settings=(@SETTINGS@) test_prints=(@TESTPRINTS@) groups=(@GROUPS@)
  local -a languages=(@LANGUAGES@) shells=(@SHELLS@)
  local -a operands given virtual values candidates
  local -a nocase=(-M 'm:{[:lower:][:upper:]}={[:upper:][:lower:]}')
  local i word value command option done_options
  # The words before the cursor: options (with their values), the command, its operands.
  for ((i = 2; i < CURRENT; i++)); do
    word=${words[i]}
    if [[ -z $done_options && $word == --* ]]; then
      if [[ $word == -- ]]; then
        done_options=1
        continue
      fi
      if [[ $word == --*=* ]]; then
        given+=(${word%%=*})
        [[ ${word%%=*} == @STATEFILE@ ]] && virtual+=(@STATEFILE@ "${(Q)${word#*=}}")
        continue
      fi
      given+=($word)
      (( ${valued[(Ie)$word]} )) || continue
      if (( i + 1 >= CURRENT )); then
        option=$word
        break
      fi
      (( i++ ))
      value=${(Q)words[i]}
      [[ $value == '~/'* ]] && value=$HOME/${value#'~/'}
      [[ $word == @STATEFILE@ ]] && virtual+=(@STATEFILE@ "$value")
      continue
    fi
    if [[ -z $command ]]; then
      command=$word
    else
      operands+=("${(Q)word}")
    fi
  done
  if [[ -z $option && -z $done_options && $PREFIX == --*=* ]] &&
     (( ${valued[(Ie)${PREFIX%%=*}]} )); then
    option=${PREFIX%%=*}
    compset -P '*='
  fi

  case $option in
    @STATEFILE@)
      _files -g '*.json(-.)'
      return
      ;;
    @SERIAL@)
      candidates=(${(0)"$(lx4170ctl "${virtual[@]}" completion serials 2>/dev/null)"})
      compadd "${nocase[@]}" -a candidates
      return
      ;;
    @PORT@)
      candidates=(${(0)"$(lx4170ctl "${virtual[@]}" completion ports 2>/dev/null)"})
      compadd "${nocase[@]}" -a candidates
      return
      ;;
    @LANGUAGE@)
      compadd "${nocase[@]}" -a languages
      return
      ;;
  esac
  # Options for a word that begins with "--", or with "-" when no value does.
  candidates=(${flags:|given} ${valued:|given})
  (( ${candidates[(Ie)@STATEFILE@]} )) || candidates+=(@STATEFILE@)
  if [[ -z $done_options && $PREFIX == --* ]]; then
    compadd -a candidates
    return
  fi
  if [[ -z $command ]]; then
    compadd "${nocase[@]}" -a commands
  else
    case $command in
@DISPATCH@
    esac
  fi
  if (( compstate[nmatches] == 0 )) && [[ -z $done_options && $PREFIX == -* ]]; then
    compadd -a candidates
  fi
}

_lx4170ctl "$@"
)SH";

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
      return "    " + Quoted(name) + ")\n      " + body + "\n      ;;\n";
    }};

// ---- fish ------------------------------------------------------------------------

constexpr std::string_view kFish =
    R"SH(# fish completion for lx4170ctl, made by `lx4170ctl completion fish` from the tool's
# commands, options, settings and values. Serial numbers come from
# `lx4170ctl completion serials` (which only reads the state files named, and creates
# none) and are printed as literal words, never expanded; one holding a line break or a
# TAB, or beginning with ~, is left out (see __lx4170ctl_literal).

# Whether WORD can be offered as it is: fish takes a candidate per line, a TAB in it
# starts its description, and a leading ~ is inserted unescaped, so that the shell would
# expand it; such a word is left out rather than offered as another.
function __lx4170ctl_literal  # WORD
    not string match -qr '[\n\t]' -- $argv[1]; and not string match -q -- '~*' $argv[1]
end

function __lx4170ctl_values  # SETTING: its values, one per line
    switch $argv[1]
@VALUES@
    end
end

function __lx4170ctl_operands  # COMMAND OPERAND...: what may follow, one per line
    set -l command $argv[1]
    set -l operands $argv[2..-1]
    set -l cur (commandline -ct)
    set -l settings @SETTINGS@
    set -l test_prints @TESTPRINTS@
    set -l groups @GROUPS@
    set -l shells @SHELLS@
    switch $command
@DISPATCH@
    end
end

function __lx4170ctl_complete
    set -l commands @COMMANDS@
    set -l flags @FLAGS@
    set -l valued @VALUED@
    set -l languages @LANGUAGES@
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l command
    set -l option
    set -l done_options
    set -l operands
    set -l given
    set -l virtual
    set -l prefix
    # The words before the cursor: options (with their values), the command, its operands.
    set -l i 2
    while test $i -le (count $tokens)
        set -l word $tokens[$i]
        if test -z "$done_options"; and string match -q -- '--*' $word
            if test "$word" = --
                set done_options 1
            else if string match -q -- '--*=*' $word
                set -l parts (string split -m 1 = -- $word)
                set -a given $parts[1]
                test "$parts[1]" = @STATEFILE@
                and set -a virtual @STATEFILE@ (string replace -r '^~/' "$HOME/" -- $parts[2])
            else
                set -a given $word
                if contains -- $word $valued
                    if test $i -ge (count $tokens)
                        set option $word
                    else
                        set i (math $i + 1)
                        test "$word" = @STATEFILE@
                        and set -a virtual @STATEFILE@ (string replace -r '^~/' "$HOME/" -- $tokens[$i])
                    end
                end
            end
        else if test -z "$command"
            set command $word
        else
            set -a operands $word
        end
        set i (math $i + 1)
    end
    if test -z "$option" -a -z "$done_options"; and string match -q -- '--*=*' $cur
        set -l parts (string split -m 1 = -- $cur)
        if contains -- $parts[1] $valued
            set option $parts[1]
            set prefix "$parts[1]="
        end
    end

    switch "$option"
        case @STATEFILE@
            # Folders, and the state files in them (not their wire logs).
            set -l path (string sub -s (math (string length -- "$prefix") + 1) -- $cur)
            for file in $path*
                if test -d $file
                    printf '%s%s/\n' $prefix $file
                else if string match -qi -- '*.json' $file
                    printf '%s%s\n' $prefix $file
                end
            end
            return
        case @SERIAL@
            for serial in (lx4170ctl $virtual completion serials 2>/dev/null | string split0)
                __lx4170ctl_literal $serial; and printf '%s%s\n' $prefix $serial
            end
            return
        case @PORT@
            for port in (lx4170ctl $virtual completion ports 2>/dev/null | string split0)
                __lx4170ctl_literal $port; and printf '%s%s\n' $prefix $port
            end
            return
        case @LANGUAGE@
            printf "$prefix%s\n" $languages
            return
    end
    # Options for a word that begins with "--", or with "-" when no value does.
    set -l options
    for word in $flags $valued
        if test "$word" = @STATEFILE@; or not contains -- $word $given
            set -a options $word
        end
    end
    if test -z "$done_options"; and string match -q -- '--*' $cur
        printf '%s\n' $options
        return
    end
    set -l candidates
    if test -z "$command"
        set candidates $commands
    else
        set candidates (__lx4170ctl_operands $command $operands)
    end
    printf '%s\n' $candidates
    if test -z "$done_options"; and string match -q -- '-*' $cur
        and not string match -q -- '-*' $candidates
        printf '%s\n' $options
    end
end

complete -c lx4170ctl -f -a '(__lx4170ctl_complete)'
)SH";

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
      return "        case " + FishQuoted(name) + "\n            " + body + "\n";
    }};

std::string FishValues(const CompletionWords& words) {
  return Entries(words.settings, [](const auto& setting) {
    const auto& [name, values] = setting;
    return "        case " + FishQuoted(name) + "\n            printf '%s\\n' " +
           Words(values, Shell::kFish) + "\n";
  });
}

}  // namespace

std::optional<Shell> ShellNamed(std::string_view name) {
  for (const auto& [shell_name, shell] : kShells) {
    if (shell_name == name) {
      return shell;
    }
  }
  return std::nullopt;
}

std::vector<std::string> ShellNames() {
  std::vector<std::string> names;
  for (const auto& entry : kShells) {
    names.emplace_back(entry.first);
  }
  return names;
}

std::string CompletionScript(Shell shell, const CompletionWords& words) {
  switch (shell) {
    case Shell::kBash:
      return Fill(std::string(kBash), words, shell, BashValues(words),
                  Dispatch(words, kBashDispatch));
    case Shell::kZsh:
      // The values' case statement reads the same in zsh as in bash.
      return Fill(std::string(kZsh), words, shell, BashValues(words),
                  Dispatch(words, kZshDispatch));
    case Shell::kFish:
      return Fill(std::string(kFish), words, shell, FishValues(words),
                  Dispatch(words, kFishDispatch));
  }
  return {};
}

}  // namespace lx4170
