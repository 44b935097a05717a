#pragma once
// The Windows services the player calls, as declared by our own layer.
#include "platform/win32/win32_types.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_user.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_sync.h"
#include "platform/win32/win32_mmsystem.h"
#include "platform/win32/win32_dsound.h"
#include "platform/win32/win32_process.h"
