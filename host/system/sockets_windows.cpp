/*
 * Does the live server's socket work through Winsock: readying the listening socket, making
 * blocking copies for streams, writing and closing. The send timeout set on a copy is what bounds
 * each send in socket_write_all.
 */
#include "host/system/sockets.h"

#include <winsock2.h>

#include <algorithm>
#include <climits>

void socket_listen_prepare(SYSTEM_SOCKET socket) {
  socket_private(socket);
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
}

void socket_private(SYSTEM_SOCKET socket) {
  // Clears the inherit flag, so a child started with handle inheritance on does not receive the
  // socket.
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

SYSTEM_SOCKET socket_blocking_copy(SYSTEM_SOCKET socket, int write_wait_s) {
  // A socket is copied through its protocol record, even within one process.
  WSAPROTOCOL_INFOW record{};
  if (WSADuplicateSocketW(static_cast<SOCKET>(socket), GetCurrentProcessId(), &record) != 0)
    return SYSTEM_SOCKET_NONE;
  // The three FROM_PROTOCOL_INFO values take family, type and protocol from the record. The copy
  // is non-inheritable from its creation, leaving no moment in which a starting program could
  // receive it.
  SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &record, 0,
                           WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (copy == INVALID_SOCKET) return SYSTEM_SOCKET_NONE;
  u_long blocking = 0;
  ioctlsocket(copy, FIONBIO, &blocking);
  // Windows takes this timeout as a DWORD of milliseconds, not a timeval: 5 seconds becomes 5000.
  DWORD wait_ms = static_cast<DWORD>(write_wait_s) * 1000;
  setsockopt(copy, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&wait_ms), sizeof wait_ms);
  return static_cast<SYSTEM_SOCKET>(copy);
}

bool socket_write_all(SYSTEM_SOCKET socket, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send takes its length as an int, so anything longer than INT_MAX goes out in several rounds.
    int chunk = static_cast<int>(std::min<size_t>(bytes.size() - done, INT_MAX));
    int wrote = send(static_cast<SOCKET>(socket), bytes.data() + done, chunk, 0);
    // Covers SOCKET_ERROR, which is -1, whether the peer is gone or the send timed out.
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The handle stays valid after this and still has to go to socket_close.
void socket_shutdown(SYSTEM_SOCKET socket) { shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

void socket_close(SYSTEM_SOCKET socket) { closesocket(static_cast<SOCKET>(socket)); }
