#pragma once
#include <cstdint>

// Replacement allocator routines; AllocHook answering 0xFFFFFFFF means "refuse".
using AllocHookFn = void* (*)(uint32_t size);
using FreeHookFn = void (*)(void* block);
extern AllocHookFn AllocHook;
extern FreeHookFn FreeHook;

// Blocks aligned to 32 bytes with a hidden header; null on failure.
void* AllocAligned(uint32_t size);
void FreeAligned(void* p);
