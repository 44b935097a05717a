// The page's sound output, reached through the object the page sets as Module.vexoAudio.
#include "web/sound/web_audio_device.h"

#include <emscripten/emscripten.h>

// Passes the driver's sound calls from C++ to the page's JavaScript object, through EM_JS bodies
// and the plain functions that wrap them. Opening gives 0 when the page has set no object; the
// other calls don't test for it, so they need an id from a successful open.
EM_JS(int32_t, WebAudioOpenJs, (uint32_t rate, uint32_t channels, uint32_t bits), {
  const audio = Module["vexoAudio"];
  return audio ? audio.open(rate, channels, bits) : 0;
});
// The data goes over as a view of the wasm heap, not a copy. The shift keeps the generation
// unsigned, as 0xFFFFFFFF would otherwise arrive as -1.
EM_JS(void, WebAudioWriteJs, (int32_t id, int32_t block, uint32_t generation, const uint8_t* data, uint32_t length),
      { Module["vexoAudio"].write(id, block, generation >>> 0, HEAPU8.subarray(data, data + length)); });
EM_JS(void, WebAudioResetJs, (int32_t id), { Module["vexoAudio"].reset(id); });
EM_JS(void, WebAudioCloseJs, (int32_t id), { Module["vexoAudio"].close(id); });
EM_JS(void, WebAudioVolumeJs, (int32_t id, uint32_t left, uint32_t right),
      { Module["vexoAudio"].volume(id, left / 65535, right / 65535); });

int32_t WebAudioOpen(uint32_t rate, uint32_t channels, uint32_t bits) { return WebAudioOpenJs(rate, channels, bits); }
void WebAudioWrite(int32_t id, int32_t block, uint32_t generation, const uint8_t* data, uint32_t length) {
  WebAudioWriteJs(id, block, generation, data, length);
}
void WebAudioReset(int32_t id) { WebAudioResetJs(id); }
void WebAudioClose(int32_t id) { WebAudioCloseJs(id); }
void WebAudioVolume(int32_t id, uint32_t left, uint32_t right) { WebAudioVolumeJs(id, left, right); }
