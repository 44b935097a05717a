#pragma once
// WinG (WING32.DLL), which the system headers do not declare: the entry points the player
// looks up at run time, as prototypes for their pointer types.
#include <windows.h>

extern "C" {
HDC WINAPI WinGCreateDC();
BOOL WINAPI WinGRecommendDIBFormat(BITMAPINFO* pFormat);
HBITMAP WINAPI WinGCreateBitmap(HDC WinGDC, const BITMAPINFO* pHeader, void** ppBits);
UINT WINAPI WinGSetDIBColorTable(HDC WinGDC, UINT StartIndex, UINT NumberOfEntries, const RGBQUAD* pColors);
BOOL WINAPI WinGBitBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                       int nXOriginSrc, int nYOriginSrc);
BOOL WINAPI WinGStretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest, HDC hdcSrc,
                           int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc);
}
