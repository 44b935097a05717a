#pragma once
// Takes every waiting message and dispatches it; a WM_QUIT clears playerWindow and ends
// the pumping.
void PumpMessages();
