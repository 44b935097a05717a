#pragma once
// The reference counting the layer's objects share: an object starts with one reference
// and ends at the Release that drops the last; no object offers other interfaces.
#include <atomic>

#include "platform/win32/win32_com.h"

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = DropReference();
    if (!left) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // Takes one reference off; answers the references left (the caller ends the object at 0).
  ULONG DropReference() { return --refs_; }

 private:
  std::atomic<ULONG> refs_{1};
};
