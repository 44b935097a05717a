#pragma once
// WinG (WING32.DLL): 8-bit bitmaps written directly and blitted to windows, for systems
// whose GDI lacks DIB sections. Over the layer's own GDI: a WinG device context is a memory
// device context, a WinG bitmap an 8-bit DIB section.
#include "platform/win32/win32_gdi.h"

HDC WINAPI WinGCreateDC();
// Fills the header with the format that draws fastest: 8 bits, top-down (height -1).
BOOL WINAPI WinGRecommendDIBFormat(BITMAPINFO* pFormat);
// An 8-bit bitmap of the header's size and row order, its colours from the header's table;
// *ppBits receives the address of its rows.
HBITMAP WINAPI WinGCreateBitmap(HDC WinGDC, const BITMAPINFO* pHeader, void** ppBits);
// Colours of the bitmap selected into the WinG device context; answers the count set.
UINT WINAPI WinGSetDIBColorTable(HDC WinGDC, UINT StartIndex, UINT NumberOfEntries, const RGBQUAD* pColors);
BOOL WINAPI WinGBitBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                       int nXOriginSrc, int nYOriginSrc);
BOOL WINAPI WinGStretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                           int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc);
