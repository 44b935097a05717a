#pragma once
// The desktop's own record (layer-internal): screen, windows, z-order, activation, changed
// areas, key state and the presenter.
#include <mutex>
#include <thread>

#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/presenter.h"
#include "platform/win32/desktop/rect_list.h"

constexpr int kMaxWindows = 128;
constexpr int kMaxClasses = 32;
constexpr int kSystemMenuItems = 7;

// Two presses of the left button at most this far apart in time and in pixels make a
// double click.
constexpr unsigned kDoubleClickMs = 500;
constexpr long kDoubleClickReach = 2;

struct WindowClass {
  bool used;
  char name[64];
  WNDCLASSA wc;  // lpszClassName points at name
};

struct Window {
  uint32_t serial;  // 0: free slot
  HWND handle;
  int classIndex;
  WNDPROC proc;
  HINSTANCE instance;
  DWORD style;
  DWORD exStyle;
  HWND owner;
  LONG_PTR userData;
  LONG_PTR id;
  char text[256];
  RECT rect;         // window rectangle, screen coordinates
  RECT restoreRect;  // the rectangle before minimising
  bool minimised;
  bool maximised;  // shown by the presenter over the whole real desktop (ShowWindow SW_MAXIMIZE)
  bool destroying;
  RECT update;  // client coordinates; empty when valid
  bool erase;
  std::thread::id thread;
  DWORD threadId;
  UINT menuState[kSystemMenuItems];
};

struct Desktop {
  bool headless;
  bool softwareCursor;
  VirtualScreen screen;
  int32_t initialWidth, initialHeight, initialDepth;
  const Presenter* presenter;

  WindowClass classes[kMaxClasses];
  Window windows[kMaxWindows];
  int zCount;
  int zOrder[kMaxWindows];  // window slots, top first; topmost windows lead
  uint32_t nextSerial;

  HWND active;
  HWND focus;
  HWND foreground;
  bool appActive;  // false after the user moved the focus to another application
  bool paletteBroadcast;

  uint32_t layoutSerial;  // incremented when a window appears, moves, changes or goes
  uint32_t presentedLayout;

  bool firstWindowSeen;
  uint64_t firstWindowNs;

  std::mutex lock;  // guards queues, window ownership and changed areas
  RectList changed;
  bool anyChanged;

  uint8_t keyState[256];
};

// Each section below is defined by the file that heads it (paths from platform/win32/).

// desktop/desktop.cpp: the desktop and its screen mode.
// The desktop, set up at the first call.
Desktop& TheDesktop();
// Reinitialises the screen in a new mode (ChangeDisplaySettingsA, which moves the software
// cursor around it).
bool DesktopSetMode(int32_t width, int32_t height, int32_t depth);

// desktop/window_table.cpp: window records, geometry and the z-order.
// The record of a live local window, or null.
Window* FindWindowRecord(HWND window);
// The client rectangle in screen coordinates (empty while minimised).
RECT ClientRectOnScreen(const Window* w);
// Frame thicknesses of a style: left, top (with the caption), right, bottom.
RECT FrameInsets(DWORD style, DWORD exStyle);
bool IsTopLevel(const Window* w);
bool IsShown(const Window* w);  // visible and not minimised
// The visible part of a window's client area on the screen (other windows above cut out).
void VisibleClientRegion(const Window* w, RectList* region);
void ZOrderInsert(int slot);
void ZOrderRemove(int slot);
void ZOrderBringToTop(int slot);

// user/window_focus.cpp: activation and focus helpers used by placement and input.
void ActivateWindow(HWND window, int how);
void ActivateNextAfter(HWND leaving);
void DeactivateApplication();
HWND LastActiveWindow();

// user/window_paint.cpp: painting helpers.
void InvalidateWholeWindow(Window* w, bool erase);
void DrawWindowFrame(Window* w, bool active);
void RepaintExposedBy(const RECT& screenArea);

// user/message_queue.cpp: posting into the queue of the window's thread; input messages
// update the key state when they are taken.
bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool input);
// Puts a message ahead of everything waiting (WM_CHAR from TranslateMessage).
bool PostToQueueFront(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message to every top-level window, top first (windows that go meanwhile skipped).
void SendToTopLevels(UINT message, WPARAM wParam, LPARAM lParam);
// Presents what changed, once; called when a pump finds its queue empty.
void PresentChanges();

// user/cursor.cpp: the software cursor is taken off the screen around writes that could
// overlap it.
void CursorHideForWrite(const RECT& area, bool* hidden);
void CursorRestoreAfterWrite(bool hidden);

// gdi/palette_realize.cpp: a foreground window was activated, or the system palette
// changed.
void BroadcastPaletteChanged(HWND cause);
