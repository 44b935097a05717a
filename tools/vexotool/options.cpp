// The table-driven option parser shared by every vexotool command.
#include "tools/vexotool/options.h"

#include <cstdio>
#include <cstring>

namespace {

// Names are compared with their dashes. The answer points into the table, or is null for an
// unknown name.
const OptionSpec* Find(const OptionTable& table, const std::string& name) {
  for (const OptionSpec& o : table.options)
    if (name == o.name) return &o;
  return nullptr;
}

// A lone "-" counts as a file, while "-5" and "--" count as option words.
bool IsOptionWord(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Splits "--name=value"; answers whether there was a value.
bool SplitValue(const std::string& arg, std::string* name, std::string* value) {
  const size_t equals = arg.find('=');
  // Only words with two dashes are split, at the first "=": "--out=a=b" gives "--out" and "a=b".
  // "--out=" has a value, an empty one. "--=x" stays whole and ends up as an unknown option.
  if (arg.rfind("--", 0) != 0 || equals == std::string::npos || equals <= 2) {
    *name = arg;
    return false;
  }
  *name = arg.substr(0, equals);
  *value = arg.substr(equals + 1);
  return true;
}

// Whether -h or --help stands where an option may stand.
bool AsksForHelp(const OptionTable& table, int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help") return true;
    std::string name, value;
    const OptionSpec* o = Find(table, arg);
    // The separate value of an option is stepped over, so in "--out --help" the second word is a
    // file name and not a call for help.
    if (!SplitValue(arg, &name, &value) && o && o->kind != OptionKind::kFlag) ++i;
  }
  return false;
}

// Plain decimal digits (leading zeros allowed) within [low, high].
bool ParseDecimal(const std::string& text, uint64_t low, uint64_t high, uint64_t* value) {
  // The largest 64-bit number has 20 digits. Longer text is refused even if it is only leading
  // zeros.
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = uint64_t(c - '0');
    // Checked before multiplying, as the product would wrap round unnoticed. After
    // 1844674407370955161 a digit 5 still fits and gives the largest value, while a 6 is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return v >= low && v <= high;
}

// Whether `word` is one of the "|"-separated words.
bool InChoices(const char* choices, const std::string& word) {
  // Each turn compares one whole word and steps past its bar: in "png|ppm", "ppm" matches on the
  // second turn, and "pp" never does because the lengths differ.
  for (const char* p = choices; *p;) {
    const char* bar = std::strchr(p, '|');
    const size_t n = bar ? size_t(bar - p) : std::strlen(p);
    if (word.size() == n && word.compare(0, n, p, n) == 0) return true;
    p += n + (bar ? 1 : 0);
  }
  return false;
}

std::string Listed(const char* choices) {
  std::string s = choices;
  const size_t last = s.rfind('|');
  for (size_t at; (at = s.find('|')) != std::string::npos;) s.replace(at, 1, at == last ? " or " : ", ");
  return s;
}

// Empty when the value suits the option, else the problem.
std::string CheckValue(const OptionSpec& o, const std::string& value) {
  // Without a label the message uses the name after its two dashes: "--first" becomes "first".
  const std::string label = o.label ? o.label : o.name + 2;
  if (o.kind == OptionKind::kNumber) {
    uint64_t n;
    if (!ParseDecimal(value, o.low, o.high, &n))
      return "bad " + label + " " + value + " (" + std::to_string(o.low) + " to " + std::to_string(o.high) + ")";
  } else if (o.kind == OptionKind::kChoice && !InChoices(o.choices, value)) {
    return "bad " + label + " " + value + " (" + Listed(o.choices) + ")";
  }
  return "";
}

}  // namespace

bool ParsedOptions::Has(const std::string& name) const {
  for (const auto& g : given)
    if (g.first == name) return true;
  return false;
}

// Answers the first value given. For an option that may repeat, All returns the values in the
// order of the command line.
std::string ParsedOptions::Text(const std::string& name, const std::string& otherwise) const {
  for (const auto& g : given)
    if (g.first == name) return g.second;
  return otherwise;
}

uint64_t ParsedOptions::Number(const std::string& name, uint64_t otherwise) const {
  // std::stoull throws on text that is no number, so ask only for options of the number kind,
  // whose values CheckValue has let through.
  for (const auto& g : given)
    if (g.first == name) return std::stoull(g.second);
  return otherwise;
}

std::vector<std::string> ParsedOptions::All(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& g : given)
    if (g.first == name) values.push_back(g.second);
  return values;
}

// False tells the command to stop and return *status: 0 after help, 1 after an error, which has
// already been printed.
bool ParseOptions(const OptionTable& table, int argc, char** argv, ParsedOptions* out, int* status) {
  *out = ParsedOptions{};
  *status = 1;
  // Help is looked for before anything is checked, so it is printed even when other words on the
  // line are wrong.
  if (AsksForHelp(table, argc, argv)) {
    std::fputs(table.help, stdout);
    *status = 0;
    return false;
  }
  bool optionsEnd = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnd || !IsOptionWord(arg)) {
      out->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string name, value;
    const bool joined = SplitValue(arg, &name, &value);
    const OptionSpec* o = Find(table, name);
    if (!o) {
      OptionError(table.command, "unknown option " + name);
      return false;
    }
    if (o->kind == OptionKind::kFlag && joined) {
      OptionError(table.command, name + " takes no value");
      return false;
    }
    if (o->kind != OptionKind::kFlag && !joined) {
      if (i + 1 >= argc) {
        OptionError(table.command, name + " needs a value");
        return false;
      }
      // The next word is taken whatever it looks like, even with a dash in front; AsksForHelp
      // steps over the same word.
      value = argv[++i];
    }
    if (!o->repeats && out->Has(name)) {
      OptionError(table.command, name + " is given more than once");
      return false;
    }
    // A flag arrives here with an empty value, which passes because only numbers and choices are
    // checked.
    const std::string problem = CheckValue(*o, value);
    if (!problem.empty()) {
      OptionError(table.command, problem);
      return false;
    }
    out->given.emplace_back(name, value);
  }
  // Done after all words are read, so the order on the command line does not matter. It is enough
  // for one option of a pair to list the other, with its dashes.
  for (const OptionSpec& o : table.options)
    for (const auto& g : o.excludes && out->Has(o.name) ? out->given : decltype(out->given){})
      if (g.first != o.name && InChoices(o.excludes, g.first)) {
        OptionError(table.command, std::string(o.name) + " and " + g.first + " exclude each other");
        return false;
      }
  if (out->files.size() < table.minFiles) {
    OptionError(table.command, std::string("no ") + table.fileWord + " named");
    return false;
  }
  if (out->files.size() > table.maxFiles) {
    OptionError(table.command, std::string("more than one ") + table.fileWord + " named");
    return false;
  }
  return true;
}

// Returns 1 so that a command can print the problem and return the exit status in one statement.
int OptionError(const char* command, const std::string& problem) {
  std::fprintf(stderr, "vexotool %s: %s (see 'vexotool %s --help')\n", command, problem.c_str(), command);
  return 1;
}
