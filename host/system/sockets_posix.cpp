/*
 * Prepares, copies, writes and ends the live server's sockets with the POSIX calls. A stream's
 * thread works on a copy from socket_blocking_copy, whose send timeout is what makes
 * socket_write_all give up on a stalled peer.
 */
#include "host/system/sockets.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

void socket_listen_prepare(SYSTEM_SOCKET socket) {
  socket_private(socket);
  int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void socket_private(SYSTEM_SOCKET socket) { fcntl(static_cast<int>(socket), F_SETFD, FD_CLOEXEC); }

SYSTEM_SOCKET socket_blocking_copy(SYSTEM_SOCKET socket, int write_wait_s) {
  // The copy takes the lowest free number from 3 up, so it never lands on a standard stream, and
  // is close-on-exec from the start.
  int fd = fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return SYSTEM_SOCKET_NONE;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  timeval wait{static_cast<time_t>(write_wait_s), 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  return fd;
}

bool socket_write_all(SYSTEM_SOCKET socket, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE. A send that
    // times out with nothing sent returns -1 with EAGAIN, so it too ends in false.
    ssize_t wrote = send(static_cast<int>(socket), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Acts on the connection, not the descriptor, so it reaches every copy; the descriptor still needs
// socket_close.
void socket_shutdown(SYSTEM_SOCKET socket) { shutdown(static_cast<int>(socket), SHUT_RDWR); }

void socket_close(SYSTEM_SOCKET socket) { close(static_cast<int>(socket)); }
