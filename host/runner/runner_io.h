// The runner's end of the pipe to gaugehost, and its last words: whatever
// faults or hangs in the module, the runner tells gaugehost what it was
// running before it goes. Platform code: Linux signals, or Windows
// exception filters and a watchdog thread.
#pragma once

#include <cstdint>
#include <vector>

// Takes standard input and output for the conversation, and points the
// process's own standard output at standard error, so that nothing a
// module prints can reach the pipe. Installs the fault handlers.
void runner_io_start(uint32_t deadline_ms);

// A whole message (its kind and payload, after the length); false at the
// end of input. Throws PROTOCOL_ERROR for a length over the bound.
bool runner_io_read(std::vector<uint8_t>& message);
void runner_io_write(const std::vector<uint8_t>& message);

// Between these, a request that runs past the deadline ends the runner
// with HUNG.
void runner_io_watch();
void runner_io_unwatch();

// The exception a library's start-up code raised while it was loaded, on
// Windows, where the loader catches it and only says the load failed: 0
// when none. And the last words for it, after which the runner is gone.
uint32_t runner_io_loading_fault();
[[noreturn]] void runner_io_crashed(uint32_t code);

// The pointer width and system this runner was built for.
uint32_t runner_pointer_bits();
const char* runner_platform();
