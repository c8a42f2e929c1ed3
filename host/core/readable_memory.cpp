/*
 * Asks the system, page by page, whether memory can be read: VirtualQuery on Windows,
 * process_vm_readv elsewhere. memory_readable probes the pages a range touches, and memory_text
 * has it check each stretch before looking there for the NUL. An answer describes the moment of
 * the call, so the memory must stay mapped while the caller reads it.
 */
#include "host/core/readable_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr uintptr_t PAGE = 4096;

#if defined(_WIN32)
bool page_readable(uintptr_t page) {
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info)) return false;
  if (info.State != MEM_COMMIT) return false;
  DWORD protect = info.Protect & 0xFF;
  // PAGE_GUARD is a modifier bit outside the mask, so it is tested on the full value. PAGE_EXECUTE
  // alone grants no reading.
  if (info.Protect & PAGE_GUARD || protect == PAGE_NOACCESS || protect == PAGE_EXECUTE) return false;
  return true;
}
#else
bool page_readable(uintptr_t page) {
  // The kernel copies for us and answers EFAULT where a read would fault.
  char byte;
  iovec local{&byte, 1};
  iovec remote{reinterpret_cast<void*>(page), 1};
  ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (got == 1) return true;
  // Where the call itself is not allowed, the host cannot tell; it reads.
  return errno == ENOSYS || errno == EPERM;
}
#endif

}  // namespace

bool memory_readable(const void* address, size_t size) {
  if (!address) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (size == 0) return true;
  if (start > UINTPTR_MAX - (size - 1)) return false;
  // The last byte is used rather than the end, which would wrap to 0 for a range that reaches the
  // top of the address space.
  uintptr_t last = start + (size - 1);
  for (uintptr_t page = start & ~(PAGE - 1);; page += PAGE) {
    // One byte speaks for its page. For start 4090 and size 10 the probes are at 4090 and 4096,
    // and the last byte is 4099.
    if (!page_readable(std::max(page, start))) return false;
    if (last - page < PAGE) return true;
  }
}

std::optional<std::string> memory_text(const char* text, size_t max) {
  if (!text) return std::nullopt;
  std::string result;
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  while (result.size() < max) {
    // Stopping at the page's end lets a short text be read even when the next page is unreadable.
    size_t in_page = PAGE - (at & (PAGE - 1));
    size_t take = std::min(in_page, max - result.size());
    if (!memory_readable(reinterpret_cast<const void*>(at), take)) return std::nullopt;
    const char* chunk = reinterpret_cast<const char*>(at);
    if (const void* end = std::memchr(chunk, 0, take)) {
      result.append(chunk, static_cast<const char*>(end) - chunk);
      return result;
    }
    result.append(chunk, take);
    at += take;
  }
  return result;
}
