// Text frames on ZeroMQ sockets: every bus message is one frame holding one JSON text.
#pragma once

enum { BUS_TEXT_MAX = 2047 };

// Receives one frame; returns a malloc'ed, NUL-terminated copy of at most
// BUS_TEXT_MAX bytes (the caller frees it), or null when the receive failed.
char *s_recv_text(void *socket);

// Sends the text without its NUL as one frame; 0 on success, -1 on failure.
int s_send_text(void *socket, const char *text);
