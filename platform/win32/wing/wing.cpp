// The WinG functions over GDI's DIB sections and blits.
#include <cstring>

#include "platform/win32/win32_wing.h"

// Forwards each WinG call to the GDI function that does the work and keeps no state here: bitmap,
// colour table and rows belong to GDI. A caller makes the device context, fills a header, creates
// the bitmap from it and selects it into the context; colour changes and blits then act on that
// bitmap.
HDC WINAPI WinGCreateDC() { return CreateCompatibleDC(nullptr); }

BOOL WINAPI WinGRecommendDIBFormat(BITMAPINFO* pFormat) {
  if (!pFormat) return FALSE;
  // Only the header is written, so the caller's colour table stays as it was; the zeroed biClrUsed
  // means all 256 entries count.
  std::memset(&pFormat->bmiHeader, 0, sizeof pFormat->bmiHeader);
  pFormat->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  pFormat->bmiHeader.biWidth = 1;
  pFormat->bmiHeader.biHeight = -1;
  pFormat->bmiHeader.biPlanes = 1;
  pFormat->bmiHeader.biBitCount = 8;
  pFormat->bmiHeader.biCompression = BI_RGB;
  return TRUE;
}

HBITMAP WINAPI WinGCreateBitmap(HDC WinGDC, const BITMAPINFO* pHeader, void** ppBits) {
  // This return leaves *ppBits as it was, so success shows in the handle, not in the pointer.
  if (!pHeader || pHeader->bmiHeader.biBitCount != 8) return nullptr;
  void* bits = nullptr;
  // With no file mapping given, the system allocates the rows, which last until the bitmap is
  // deleted.
  HBITMAP bitmap = CreateDIBSection(WinGDC, pHeader, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (ppBits) *ppBits = bitmap ? bits : nullptr;
  return bitmap;
}

UINT WINAPI WinGSetDIBColorTable(HDC WinGDC, UINT StartIndex, UINT NumberOfEntries, const RGBQUAD* pColors) {
  return SetDIBColorTable(WinGDC, StartIndex, NumberOfEntries, pColors);
}

BOOL WINAPI WinGBitBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                       int nXOriginSrc, int nYOriginSrc) {
  return BitBlt(
      hdcDest, nXOriginDest, nYOriginDest, nWidthDest, nHeightDest, hdcSrc, nXOriginSrc, nYOriginSrc, SRCCOPY);
}

BOOL WINAPI WinGStretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                           int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc) {
  return StretchBlt(hdcDest,
                    nXOriginDest,
                    nYOriginDest,
                    nWidthDest,
                    nHeightDest,
                    hdcSrc,
                    nXOriginSrc,
                    nYOriginSrc,
                    nWidthSrc,
                    nHeightSrc,
                    SRCCOPY);
}
