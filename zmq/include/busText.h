// Text frames on ZeroMQ sockets: every bus message is one frame holding one JSON text.
#pragma once

#include <cstddef>

enum { BUS_TEXT_MAX = 2047 };

// Receives one frame; returns a malloc'ed, NUL-terminated copy of at most
// BUS_TEXT_MAX bytes (the caller frees it), or null when the receive failed.
char *s_recv_text(void *socket);

// Receives one whole frame of at most limit bytes into a malloc'ed,
// NUL-terminated copy; a longer frame is dropped (logged) and gives null, as
// does a failed receive.
char *s_recv_whole_text(void *socket, size_t limit);

// Sends the text without its NUL as one frame; 0 on success, -1 on failure.
int s_send_text(void *socket, const char *text);
