#pragma once
// The serving side of the front-end link: a window of this process that other processes
// of the same user reach by its number (see frontend_link.h). Used by the stub front end.
#include <cstdint>

#include "platform/win32/win32_types.h"

// Answers one message; for WM_COPYDATA, lParam is the block's dwData and data/size its
// bytes, else data is null. Runs on the endpoint's own thread.
using FrontEndHandler = LRESULT (*)(void* context, UINT message, WPARAM wParam, LPARAM lParam, const void* data,
                                    uint32_t size);

struct FrontEndEndpoint;

// Serves window number `window` with the given title until closed; null when the
// directory is unsafe or the socket cannot be made. Connections from processes of other
// users are closed without an answer.
FrontEndEndpoint* OpenFrontEndEndpoint(uint32_t window, const char* title, FrontEndHandler handler, void* context);
void CloseFrontEndEndpoint(FrontEndEndpoint* endpoint);
// Connections refused because the peer was another user.
uint32_t FrontEndRefusedPeers(const FrontEndEndpoint* endpoint);
