// The bash completions: loaded with `complete`, offering each command's options as its help
// names them, the fixed values of options, and vexoplay's switches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// VEXO_TEST_DATA is tests/tools/data, which need not exist: resolved by its spelling.
const std::string kCompletions =
    std::filesystem::path(VEXO_TEST_DATA "/../../../packaging/completions/").lexically_normal().string();

std::string Shell(const std::string& script) {
  const std::string command = "bash --norc --noprofile -c '" + script + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

// The words the completion offers for the command line `words` (the last one being typed).
std::set<std::string> Offered(const std::string& program, const std::string& words) {
  std::istringstream out(Shell("source " + kCompletions + program + "; COMP_WORDS=(" + words +
                               "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); [ -z \"${COMP_WORDS[COMP_CWORD]}\" ]; " +
                               "_" + program + "; printf \"%s\\n\" \"${COMPREPLY[@]}\""));
  std::set<std::string> words_;
  for (std::string w; std::getline(out, w);)
    if (!w.empty()) words_.insert(w);
  return words_;
}

TEST(Completion, BothProgramsAreRegistered) {
  EXPECT_EQ(Shell("source " + kCompletions + "vexotool; complete -p vexotool"), "complete -F _vexotool vexotool\n");
  EXPECT_EQ(Shell("source " + kCompletions + "vexoplay; complete -p vexoplay"), "complete -F _vexoplay vexoplay\n");
}

// Each command's options are the ones its help lists.
TEST(Completion, OptionsAreThoseOfTheHelp) {
  for (const char* command : {"info", "frames", "audio", "bench", "encode", "selfplay", "export", "thumbnail"}) {
    SCOPED_TRACE(command);
    const std::string help = Shell(std::string("\"" VEXO_BINARY_DIR "/vexotool\" ") + command + " --help");
    std::set<std::string> named{"--help"};
    const std::regex option("(^|[ \\[])(--[a-z-]+)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
      named.insert((*it)[2]);
    named.erase("--name");  // "--name=value"
    EXPECT_EQ(Offered("vexotool", std::string("vexotool ") + command + " --"), named) << help;
  }
}

TEST(Completion, CommandsValuesAndSwitches) {
  EXPECT_EQ(Offered("vexotool", "vexotool fr"), std::set<std::string>{"frames"});
  EXPECT_EQ(Offered("vexotool", "vexotool frames x.vxo --format \"\""), (std::set<std::string>{"png", "ppm"}));
  EXPECT_EQ(Offered("vexotool", "vexotool encode --palette a"), std::set<std::string>{"adaptive"});
  EXPECT_EQ(Offered("vexoplay", "vexoplay /L"), std::set<std::string>{"/L"});
  EXPECT_EQ(Offered("vexoplay", "vexoplay --h"), std::set<std::string>{"--help"});
}

}  // namespace
