#pragma once
// Kernel objects behind HANDLE: every object the layer hands out as a HANDLE starts with
// this header, so that CloseHandle can release any of them.
#include "platform/win32/win32_types.h"

struct HANDLE__ {
  void (*destroy)(HANDLE__* self);
};
