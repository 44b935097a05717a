// Joins the preset field, string resource 1 and the process command line into one line.
#include "app/combined_line.h"

#include "app/preset_field.h"
#include "platform/win32/win32_kernel.h"

std::string BuildCombinedLine(const std::string& processCommandLine) {
  std::string line = PresetFieldText();
  char prefix[513];
  const int length = LoadStringA(nullptr, 1, prefix, sizeof prefix);
  for (int i = 0; i < length && prefix[i] != '~' && prefix[i] != '\0'; ++i) line += prefix[i];
  line += processCommandLine;
  return line;
}
