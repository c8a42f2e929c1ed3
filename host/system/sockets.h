// The live server's sockets where it handles them itself, as each system
// needs them: its listening socket before it binds, and a page's stream,
// which leaves the server's thread for one of its own on a copy of its
// connection that blocks.
#pragma once

#include <cstdint>
#include <string_view>

// A socket of the system's: a descriptor on POSIX, a SOCKET on Windows.
using SYSTEM_SOCKET = intptr_t;
inline constexpr SYSTEM_SOCKET SYSTEM_SOCKET_NONE = -1;

// A port bound by this socket is its alone: another program binding it
// too, even of the same user, is refused (and gaugehost tries the next
// port). POSIX: SO_REUSEADDR, so a port just left is free at once;
// Windows: SO_EXCLUSIVEADDRUSE, where SO_REUSEADDR would let the port be
// taken over. And the socket is private, as below.
void socket_listen_prepare(SYSTEM_SOCKET socket);

// No program gaugehost starts is handed it.
void socket_private(SYSTEM_SOCKET socket);

// A private copy of a connected socket that blocks, each write given up
// past `write_wait_s` seconds; NONE when the system will not copy it.
SYSTEM_SOCKET socket_blocking_copy(SYSTEM_SOCKET socket, int write_wait_s);
// Sends all of it; false once the peer is gone or a write was given up.
bool socket_write_all(SYSTEM_SOCKET socket, std::string_view bytes);
// Ends both directions, so a thread blocked writing to it returns.
void socket_shutdown(SYSTEM_SOCKET socket);
void socket_close(SYSTEM_SOCKET socket);
