#pragma once
// The messages of the libraries beneath the layer (SDL's log, ALSA's error handler,
// Wayland's client log) are kept off stderr, where only the layer's own notices go; with
// VEXO_DEBUG=1 they are printed there, one line each, named by their library.

// Installs the routes before SDL opens a subsystem; calling it again does nothing.
void RouteLibraryMessages();
