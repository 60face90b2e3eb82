// SPDX-License-Identifier: MIT

#include "hosts/host_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx4170 {
namespace {

using Paths = std::vector<std::filesystem::path>;

// The variable is passed in as an argument, so the environment of the test run has no influence on
// the cases.
TEST(HostChoice, OptionsWinOverTheVariableWhichIsSplitAtColons) {
  struct Case {
    std::vector<std::string> options;
    std::string variable;
    HostSource source;
    Paths files;
  };
  // The lone ":" shows that a variable without any file counts as unset. The doubled and the
  // trailing colon in the longer case each give an empty part, which must not become a file.
  const std::vector<Case> cases = {
      {.options = {}, .variable = "", .source = HostSource::kUsb, .files = {}},
      {.options = {}, .variable = ":", .source = HostSource::kUsb, .files = {}},
      {.options = {}, .variable = "a.json", .source = HostSource::kVariable, .files = {"a.json"}},
      {.options = {},
       .variable = "a.json:b.json::/x/c.json:",
       .source = HostSource::kVariable,
       .files = {"a.json", "b.json", "/x/c.json"}},
      {.options = {"o.json"},
       .variable = "a.json:b.json",
       .source = HostSource::kOption,
       .files = {"o.json"}},
      // A file named on the command line is taken whole, colon and all.
      {.options = {"p:q.json", "r.json"},
       .variable = "",
       .source = HostSource::kOption,
       .files = {"p:q.json", "r.json"}},
  };
  for (const Case& c : cases) {
    // Names the variable in a failure; the cases with an empty one are told apart by the values
    // printed.
    SCOPED_TRACE(c.variable);
    const HostChoice choice = ChooseHost(c.options, c.variable);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.stateFiles, c.files);
    EXPECT_EQ(choice.isVirtual(), c.source != HostSource::kUsb);
  }
}

// The line names every file of the environment at once, and is left out when the
// command line chose the printers.
TEST(HostChoice, VirtualLineOnlyForTheEnvironmentsPrinters) {
  EXPECT_FALSE(VirtualPrinterLine(ChooseHost({}, "")));
  // ChooseHost takes a span, which owns nothing, so the option needs a vector to live in.
  const std::vector<std::string> option{"o.json"};
  // The option wins here, so the source is kOption and the variable's file must not be announced.
  EXPECT_FALSE(VirtualPrinterLine(ChooseHost(option, "a.json")));
  const auto one = VirtualPrinterLine(ChooseHost({}, "a.json"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->key, "CliVirtualInUse");
  EXPECT_EQ(one->files, "a.json");
  const auto two = VirtualPrinterLine(ChooseHost({}, "a.json:/x/b\tc.json"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->key, "CliVirtualsInUse");
  // The tab is byte 9 and comes out as the four characters \x09; the c after them belongs to the
  // file name.
  EXPECT_EQ(two->files, "a.json, /x/b\\x09c.json");
}

}  // namespace
}  // namespace lx4170
