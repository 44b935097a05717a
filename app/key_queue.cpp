// The player window's key queue: codes put in by the window procedure, taken by the driver.
#include <cstring>

#include "app/player_window.h"

uint8_t keyQueue[kKeyQueueSize];
uint8_t keyQueueCount = 0;

void QueueKey(uint8_t code) {
  if (keyQueueCount >= kKeyQueueSize) return;
  keyQueue[keyQueueCount++] = code;
}

int TakeKey() {
  if (keyQueueCount == 0) return -1;
  const uint8_t code = keyQueue[0];
  --keyQueueCount;
  std::memmove(keyQueue, keyQueue + 1, keyQueueCount);
  return code;
}
