// Splitting "--name=value" options, asking for help, and option errors.
#include "tools/vexotool/options.h"

#include <cstdio>

std::vector<std::string> SplitOptionValues(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    const size_t equals = a.find('=');
    if (a.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
      args.push_back(a.substr(0, equals));
      args.push_back(a.substr(equals + 1));
    } else {
      args.push_back(a);
    }
  }
  return args;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

int OptionError(const char* command, const std::string& problem) {
  std::fprintf(stderr, "vexotool %s: %s (see 'vexotool %s --help')\n", command, problem.c_str(), command);
  return 1;
}
