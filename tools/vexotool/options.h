#pragma once
// The one option parser of vexotool: each command describes its options in a table.
// "--name VALUE" or "--name=VALUE"; numbers are plain decimal digits within a range;
// "-h"/"--help" anywhere asks for the help; an option given twice (unless it may repeat)
// or with one it excludes is refused; "--" ends the options.
#include <cstdint>
#include <string>
#include <vector>

enum class OptionKind {
  kFlag,    // --name alone
  kText,    // --name TEXT
  kNumber,  // --name N, decimal, low to high
  kChoice,  // --name WORD, one of `choices` ("png|ppm")
};

struct OptionSpec {
  const char* name;  // "--offset"
  OptionKind kind = OptionKind::kFlag;
  const char* label = nullptr;     // for "bad LABEL VALUE (LOW to HIGH)"; the name without "--" when null
  uint64_t low = 0, high = 0;      // kNumber
  const char* choices = nullptr;   // kChoice: "png|ppm"
  const char* excludes = nullptr;  // options that cannot be given with this one: "--out|--player"
  bool repeats = false;            // may be given more than once
};

// A command's table: its options, and how many files it takes.
struct OptionTable {
  const char* command;  // "audio"
  const char* help;     // printed on stdout for -h/--help
  std::vector<OptionSpec> options;
  size_t minFiles = 1, maxFiles = 1;  // SIZE_MAX: any number
  const char* fileWord = "file";      // in "no file named", "more than one file named"
};

struct ParsedOptions {
  std::vector<std::pair<std::string, std::string>> given;  // (name, value) in order
  std::vector<std::string> files;
  bool Has(const std::string& name) const;
  std::string Text(const std::string& name, const std::string& otherwise = "") const;
  uint64_t Number(const std::string& name, uint64_t otherwise) const;
  std::vector<std::string> All(const std::string& name) const;  // every value of a repeated option
};

// Parses argv against the table. True to go on; false with *status the exit code: 0 after
// the help was printed, 1 after one line on stderr naming the problem.
bool ParseOptions(const OptionTable& table, int argc, char** argv, ParsedOptions* out, int* status);
// Prints "vexotool COMMAND: problem (see 'vexotool COMMAND --help')" on stderr; answers 1.
int OptionError(const char* command, const std::string& problem);
