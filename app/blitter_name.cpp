// Names of the display modes for the summary, with the converter when blitting was accelerated.
#include "app/blitter_name.h"

#include <iterator>

namespace {

constexpr const char* kModeNames[] = {
    "Automatic",
    "Full screen 320x240",
    "Full screen 320x200",
    "Full screen 320x200 direct",
    "Standard Windows DIBs",
    "WinG",
};
constexpr uint32_t kWinGMode = 5;

}  // namespace

std::string BlitterName(const DisplayBuffer* display) {
  const uint32_t mode = display->mode;
  std::string name = mode < std::size(kModeNames) ? kModeNames[mode] : "";
  if (mode == kWinGMode && DisplayHasDibSections()) name = "DIBSection";
  if (display->converter && display->acceleratedUsed) {
    char converter[128] = {};
    name += " with accelerated blitting (";
    name += DescribeConverter(display->converter, converter);
    name += ")";
  }
  return name;
}
