// Loading PNG files with libpng as indices and palette or as 8-bit RGB; listing a directory's PNG files.
#include "tools/vexotool/encode/png_input.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/vexotool/encode/natural_order.h"

namespace {

// Reads a PNG file through libpng into an InputImage, and lists a directory's PNG files in natural
// order. LoadPng checks the signature, requests conversions that leave one index or three or four
// 8-bit channels per pixel, reads all rows into one buffer and multiplies any alpha into the
// colours. PngFile owns the file and the libpng structures and releases them on every return. A
// libpng error jumps back to the setjmp in LoadPng, which then returns false.
struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

// libpng reports through these: errors return to the setjmp point, nothing is printed.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool LoadPng(const std::string& path, InputImage* image, std::string* error) {
  PngFile f;
  f.file = std::fopen(path.c_str(), "rb");
  if (!f.file) {
    *error = path + ": cannot open";
    return false;
  }
  uint8_t signature[8];
  if (std::fread(signature, 1, 8, f.file) != 8 || png_sig_cmp(signature, 0, 8)) {
    *error = path + ": not a PNG file";
    return false;
  }
  f.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (f.png) f.info = png_create_info_struct(f.png);
  if (!f.png || !f.info) {
    *error = path + ": out of memory";
    return false;
  }
  // Declared before the jump point so that they are released however reading ends.
  std::vector<png_bytep> rows;
  std::vector<uint8_t> raw;
  if (setjmp(png_jmpbuf(f.png))) {
    *error = path + ": damaged PNG file";
    return false;
  }
  png_init_io(f.png, f.file);
  // The signature check has already consumed these 8 bytes, so libpng must not look for them
  // again.
  png_set_sig_bytes(f.png, 8);
  png_read_info(f.png, f.info);
  png_uint_32 width = png_get_image_width(f.png, f.info);
  png_uint_32 height = png_get_image_height(f.png, f.info);
  int type = png_get_color_type(f.png, f.info);
  int depth = png_get_bit_depth(f.png, f.info);
  // The limit also bounds the buffer: 16384 x 16384 pixels of 4 channels take 1 GiB.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) {
    *error = path + ": unsupported picture size";
    return false;
  }
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->indexed = type == PNG_COLOR_TYPE_PALETTE;
  // Entries beyond the file's own palette stay black.
  std::memset(image->palette, 0, sizeof image->palette);
  int channels = 3;
  if (image->indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(f.png, f.info, &entries, &count);
    for (int i = 0; i < count && i < 256; ++i) {
      image->palette[3 * i] = entries[i].red;
      image->palette[3 * i + 1] = entries[i].green;
      image->palette[3 * i + 2] = entries[i].blue;
    }
    // Unpacks 1, 2 and 4-bit indices to one per byte; without it the row size check below would
    // fail.
    if (depth < 8) png_set_packing(f.png);
    channels = 1;
  } else {
    if (depth == 16) png_set_strip_16(f.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(f.png);
      png_set_gray_to_rgb(f.png);
    }
    // Transparency given as a tRNS chunk becomes a full alpha channel, so such a picture counts as
    // 4 channels even if its colour type has no alpha.
    if (png_get_valid(f.png, f.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(f.png);
    if (type & PNG_COLOR_MASK_ALPHA || png_get_valid(f.png, f.info, PNG_INFO_tRNS)) channels = 4;
  }
  png_set_interlace_handling(f.png);
  // Conversions must be requested before this call; only after it does png_get_rowbytes give the
  // converted row size.
  png_read_update_info(f.png, f.info);
  // The rows are laid out for this exact size, so any other layout is refused before libpng writes
  // into them.
  if (png_get_rowbytes(f.png, f.info) != size_t(width) * channels) {
    *error = path + ": unsupported PNG layout";
    return false;
  }
  raw.resize(size_t(width) * height * channels);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = raw.data() + size_t(y) * width * channels;
  png_read_image(f.png, rows.data());
  png_read_end(f.png, nullptr);
  if (channels == 4) {
    image->pixels.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      unsigned a = raw[4 * i + 3];
      // Blends onto black, rounding to nearest: 200 at alpha 127 gives (25400 + 127) / 255 = 100.
      for (int c = 0; c < 3; ++c) image->pixels[3 * i + c] = static_cast<uint8_t>((raw[4 * i + c] * a + 127) / 255);
    }
  } else {
    image->pixels = std::move(raw);
  }
  return true;
}

bool ListPngFiles(const std::string& directory, std::vector<std::string>* files, std::string* error) {
  std::error_code ec;
  std::vector<std::string> found;
  // If the directory cannot be opened, the loop body never runs and ec holds the reason.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file() && ext == ".png") found.push_back(entry.path().string());
  }
  if (ec) {
    *error = directory + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified, hence the sort. Only the new names are sorted; those already
  // in the caller's list keep their places in front.
  std::sort(found.begin(), found.end(), NaturalLess);
  files->insert(files->end(), found.begin(), found.end());
  return true;
}
