#pragma once
// The player window: its class, placement and style, the display buffer behind it, and the
// keys and clicks its window procedure records for the playback driver.
#include <cstdint>

#include "display/display_buffer.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/win32_user.h"

// open_player_window.cpp: the class, the window and its display buffer.
// The display buffer behind the window; null when none.
extern DisplayBuffer* playerDisplay;
// Icon resource 101, loaded at the first opening.
extern HICON windowIcon;
// "KOBDW" and four letters from the instance handle.
extern char windowClassName[10];
// Screen position of the client area when the window stands at 0, 0.
extern int32_t clientLeft, clientTop;
// Builds the class name from the instance: "KOBDW" and "A" plus bits 12-15, 8-11, 4-7, 0-3.
void MakeWindowClassName(HINSTANCE instance, char name[10]);
// The mode request word of OpenDisplay for windowFlags' video type and display bits.
uint32_t DisplayModeRequest(uint32_t windowFlags);
// True when a window with a display buffer at least width x height is ready.
bool OpenPlayerWindow(uint32_t width, uint32_t height, int32_t windowX, int32_t windowY, uint32_t windowFlags);
// Shutdown: destroys the icon; unregisters the class when it was registered.
void DestroyWindowIcon();
void UnregisterPlayerClass();

// player_window_proc.cpp: the procedure, its key table and the key queue.
constexpr uint32_t kKeyQueueSize = 64;
// Number of key codes waiting for the driver.
extern uint8_t keyQueueCount;
// Left-button releases in the window.
extern uint32_t clickCount;
LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a code (dropped when 64 are waiting).
void QueueKey(uint8_t code);
// Takes the oldest code off the queue; -1 when it is empty.
int TakeKey();
