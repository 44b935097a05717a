#pragma once
// The quantiser: palettes made from colour histograms, and RGB pictures mapped to them.

#include <cstddef>
#include <cstdint>
#include <vector>

// Colour reduction of RGB pictures to a 256-colour palette of 6-bit components.
// Distances are weighted RGB (2, 4, 3), close to perceived differences and cheap.

// Counts of colours at 6 bits per component (index r << 12 | g << 6 | b).
struct ColourHistogram {
  std::vector<uint32_t> count = std::vector<uint32_t>(1 << 18, 0);
};

void AddToHistogram(ColourHistogram* h, const uint8_t* rgb, size_t pixels);
// The different colours of RGB pixels at 6 bits a channel (histogram indices), sorted.
std::vector<int> ColoursOf(const uint8_t* rgb, size_t pixels);
// Whether every one of the colours is an entry of the palette (256 x 6-bit RGB).
bool PaletteHoldsAll(const std::vector<int>& colours, const uint8_t* palette6);
// Median-cut boxes split at their mean along the widest axis, then k-means passes.
// Writes 256 entries (unused ones black); returns the number of colours used.
int MakePalette(const ColourHistogram& h, uint8_t* palette6);

// Maps RGB pixels to palette indices, remembering the nearest entry of each 6-bit colour.
struct ColourMapper {
  uint8_t palette8[768] = {};
  std::vector<int16_t> nearest = std::vector<int16_t>(1 << 18, -1);
};

void SetMapperPalette(ColourMapper* m, const uint8_t* palette6);
void MapPicture(ColourMapper* m, const uint8_t* rgb, int width, int height, bool dither, uint8_t* indices);
// The largest difference in one channel between the pixels and the colours they map to.
int LargestColourError(const ColourMapper& m, const uint8_t* rgb, const uint8_t* indices, size_t pixels);
// Mean weighted squared error of mapping the picture (every 7th pixel).
double MappingError(ColourMapper* m, const uint8_t* rgb, size_t pixels);
// Reorders `palette6` so that colours also in `previous` keep their index there.
void AlignPalette(const uint8_t* previous, uint8_t* palette6);
