#pragma once
// Aligned allocation with replaceable allocator hooks.
#include <cstdint>

// Replacement allocator routines. AllocHook gets the byte count to obtain and answers a
// block, null (take the runtime heap instead) or kAllocRefused (fail the allocation).
using AllocHookFn = void* (*)(uint32_t size);
using FreeHookFn = void (*)(void* block);
extern AllocHookFn AllocHook;
extern FreeHookFn FreeHook;
inline void* const kAllocRefused = reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFFFFFFu));

// Blocks aligned to 32 bytes with a hidden header; null on failure (size 0, size
// 0xFFFFFFFF or too large for the header, heap exhausted, hook refusing).
void* AllocAligned(uint32_t size);
// Null does nothing; a hook block goes back to the FreeHook installed when it was made.
void FreeAligned(void* p);
