#include "host/system/process_windows.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <climits>

#include "host/system/text_windows.h"

namespace {

HANDLE handle_of(SYSTEM_HANDLE handle) { return reinterpret_cast<HANDLE>(handle); }
SYSTEM_HANDLE system_of(HANDLE handle) { return reinterpret_cast<SYSTEM_HANDLE>(handle); }

[[noreturn]] void refuse(const std::string& what) { throw SYSTEM_ERROR(what + ": " + system_error_text(GetLastError())); }

// One argument as the C runtime's command line parser reads it back:
// quoted when it holds a blank or a quote, with the backslashes before a
// quote doubled.
std::wstring argument_quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE null_device(bool write) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

std::atomic<unsigned> pipes_made{0};

}  // namespace

// A read in progress: the pipe's end is overlapped, so that a read can
// wait on its event beside the program's end, with a deadline.
struct PIPE_END::WAITING {
  OVERLAPPED overlapped{};
  WAITING() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~WAITING() { CloseHandle(overlapped.hEvent); }
};

PIPE_END::PIPE_END(SYSTEM_HANDLE handle) : handle_(handle) {}

PIPE_END::~PIPE_END() { close(); }

void PIPE_END::close() {
  if (handle_ != SYSTEM_HANDLE_NONE) CloseHandle(handle_of(handle_));
  handle_ = SYSTEM_HANDLE_NONE;
  delete waiting_;
  waiting_ = nullptr;
  ahead_drop();
}

bool PIPE_END::write(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, size_t{1} << 30));
    if (!WriteFile(handle_of(handle_), p, chunk, &wrote, nullptr) || wrote == 0) return false;
    p += wrote, size -= wrote;
  }
  return true;
}

PIPE_END::READ PIPE_END::read_system(void* data, size_t size, size_t& got, int64_t deadline_ms,
                                     SYSTEM_HANDLE ended) {
  if (!waiting_) {
    // A handle taken over is read as it is, without a deadline.
    DWORD read = 0;
    if (!ReadFile(handle_of(handle_), data, static_cast<DWORD>(std::min<size_t>(size, INT_MAX)), &read, nullptr) ||
        read == 0)
      return READ::ENDED;
    got = read;
    return READ::DONE;
  }
  // ReadFile resets the event as it starts.
  OVERLAPPED& overlapped = waiting_->overlapped;
  DWORD read = 0;
  if (ReadFile(handle_of(handle_), data, static_cast<DWORD>(std::min<size_t>(size, INT_MAX)), &read, &overlapped)) {
    if (read == 0) return READ::ENDED;
    got = read;
    return READ::DONE;
  }
  if (GetLastError() != ERROR_IO_PENDING) return READ::ENDED;
  HANDLE events[2] = {overlapped.hEvent, handle_of(ended)};
  DWORD count = ended == SYSTEM_HANDLE_NONE ? 1 : 2;
  int64_t left = deadline_ms - system_now_ms();
  DWORD woke = WaitForMultipleObjects(count, events, FALSE,
                                      static_cast<DWORD>(std::clamp<int64_t>(left, 0, INFINITE - 1)));
  // The lowest signalled comes first: data the program wrote before it
  // ended is read before its end is believed.
  if (woke == WAIT_OBJECT_0) {
    if (!GetOverlappedResult(handle_of(handle_), &overlapped, &read, FALSE) || read == 0) return READ::ENDED;
    got = read;
    return READ::DONE;
  }
  // The read must be over before its buffer goes back to the caller.
  CancelIoEx(handle_of(handle_), &overlapped);
  if (GetOverlappedResult(handle_of(handle_), &overlapped, &read, TRUE) && read > 0) {
    got = read;
    return READ::DONE;
  }
  return woke == WAIT_OBJECT_0 + 1 ? READ::ENDED : READ::LATE;
}

PIPE_PAIR PIPE_PAIR::make(bool to_program) {
  // An anonymous pipe cannot wait with a deadline, so gaugehost's end is
  // a named pipe of its own, of a name no other program could have made,
  // which only its one end connects to.
  wchar_t name[96];
  swprintf(name, 96, L"\\\\.\\pipe\\gaugehost-%lu-%u-%llu", GetCurrentProcessId(), pipes_made++,
           static_cast<unsigned long long>(GetTickCount64()));
  DWORD access = (to_program ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_FIRST_PIPE_INSTANCE |
                 (to_program ? 0 : FILE_FLAG_OVERLAPPED);
  HANDLE ours = CreateNamedPipeW(name, access, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                 1, 1 << 20, 1 << 20, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE) refuse("cannot make a pipe");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE theirs = CreateFileW(name, to_program ? GENERIC_READ : GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  if (theirs == INVALID_HANDLE_VALUE) {
    CloseHandle(ours);
    refuse("cannot make a pipe");
  }
  PIPE_PAIR pair;
  pair.ours = PIPE_END(system_of(ours));
  if (!to_program) pair.ours.waiting_ = new PIPE_END::WAITING();
  pair.theirs = system_of(theirs);
  return pair;
}

void system_handle_close(SYSTEM_HANDLE handle) {
  if (handle != SYSTEM_HANDLE_NONE) CloseHandle(handle_of(handle));
}

namespace {

// A copy of gaugehost's own token at low integrity: on Windows a process
// of low integrity may read the user's files but not write them, nor the
// registry's keys of the user's, which are all of medium integrity.
HANDLE low_integrity_token(std::vector<std::string>& refused) {
  HANDLE own = nullptr, token = nullptr;
  DWORD access = TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT;
  if (!OpenProcessToken(GetCurrentProcess(), access, &own) ||
      !DuplicateTokenEx(own, access, nullptr, SecurityImpersonation, TokenPrimary, &token)) {
    refused.push_back("a token of low integrity (" + system_error_text(GetLastError()) + ")");
    if (own) CloseHandle(own);
    return nullptr;
  }
  CloseHandle(own);
  SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID low = nullptr;
  bool set = AllocateAndInitializeSid(&mandatory, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0, &low);
  if (set) {
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = low;
    set = SetTokenInformation(token, TokenIntegrityLevel, &label, sizeof label + GetLengthSid(low));
  }
  if (!set) {
    refused.push_back("a token of low integrity (" + system_error_text(GetLastError()) + ")");
    CloseHandle(token);
    token = nullptr;
  }
  if (low) FreeSid(low);
  return token;
}

}  // namespace

WINDOWS_PROCESS windows_process_start(const PROCESS_SPEC& spec, const WINDOWS_LIMITS& limits) {
  WINDOWS_PROCESS started;
  auto handles_close = [&] {
    system_handle_close(spec.input);
    system_handle_close(spec.output);
  };
  std::wstring line;
  for (const std::string& argument : spec.arguments) line += (line.empty() ? L"" : L" ") + argument_quote(wide_of(argument));
  std::wstring environment;
  for (const std::string& entry : spec.environment) environment += wide_of(entry) + L'\0';
  if (!environment.empty()) environment += L'\0';

  // The program and whatever it starts live in a job that ends when
  // gaugehost lets go of it, or goes itself, and that none of them can
  // leave (no breakaway is allowed). A fault ends the process rather than
  // asking a user at a dialog.
  started.job = CreateJobObjectW(nullptr, nullptr);
  if (!started.job) {
    handles_close();
    refuse("cannot make a job object");
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job_limits{};
  DWORD& flags = job_limits.BasicLimitInformation.LimitFlags;
  flags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (limits.alone) {
    flags |= JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    job_limits.BasicLimitInformation.ActiveProcessLimit = 1;
  }
  if (!SetInformationJobObject(started.job, JobObjectExtendedLimitInformation, &job_limits, sizeof job_limits) &&
      limits.alone)
    started.refused.push_back("a job that starts no process (" + system_error_text(GetLastError()) + ")");
  if (limits.alone) {
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui{JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                                       JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                                       JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                                       JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD};
    if (!SetInformationJobObject(started.job, JobObjectBasicUIRestrictions, &ui, sizeof ui))
      started.refused.push_back("a job kept from the desktop (" + system_error_text(GetLastError()) + ")");
  }
  HANDLE token = limits.low_integrity ? low_integrity_token(started.refused) : nullptr;

  HANDLE input = spec.input == SYSTEM_HANDLE_NONE ? null_device(false) : handle_of(spec.input);
  HANDLE output = spec.output == SYSTEM_HANDLE_NONE ? null_device(true) : handle_of(spec.output);
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  bool errors_own = false;
  if (spec.errors == PROCESS_SPEC::ERRORS::TO_OUTPUT) {
    errors = output;
  } else if (spec.errors == PROCESS_SPEC::ERRORS::DISCARDED || !errors || errors == INVALID_HANDLE_VALUE ||
             !SetHandleInformation(errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    errors = null_device(true);
    errors_own = true;
  }
  // Only these three are inherited, whatever else gaugehost holds open.
  HANDLE inherit[3] = {input, output, errors};
  DWORD inherit_count = errors == output ? 2 : 3;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &size);
  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit, inherit_count * sizeof(HANDLE),
                            nullptr, nullptr);
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = input;
  start.StartupInfo.hStdOutput = output;
  start.StartupInfo.hStdError = errors;
  start.lpAttributeList = list;
  PROCESS_INFORMATION made_process{};
  // No console of its own: Ctrl-C is gaugehost's to handle, not the
  // runner's to die of. Suspended until it is in its job, so nothing it
  // runs is outside.
  DWORD creation = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW;
  UINT modes = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::wstring program = spec.arguments.empty() ? L"" : wide_of(spec.arguments[0]);
  LPWSTR environment_block = environment.empty() ? nullptr : environment.data();
  BOOL made = token ? CreateProcessAsUserW(token, program.c_str(), line.data(), nullptr, nullptr, TRUE, creation,
                                           environment_block, nullptr, &start.StartupInfo, &made_process)
                    : CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, creation, environment_block,
                                     nullptr, &start.StartupInfo, &made_process);
  DWORD error = GetLastError();
  SetErrorMode(modes);
  DeleteProcThreadAttributeList(list);
  if (token) CloseHandle(token);
  if (spec.input == SYSTEM_HANDLE_NONE) CloseHandle(input);
  if (spec.output == SYSTEM_HANDLE_NONE) CloseHandle(output);
  if (errors_own) CloseHandle(errors);
  handles_close();
  if (!made) {
    CloseHandle(started.job);
    throw SYSTEM_ERROR(system_error_text(error));
  }
  // Where the system will not nest jobs, the program alone is ended.
  if (!AssignProcessToJobObject(started.job, made_process.hProcess)) {
    if (limits.alone) started.refused.push_back("a job object (" + system_error_text(GetLastError()) + ")");
    CloseHandle(started.job);
    started.job = nullptr;
  }
  ResumeThread(made_process.hThread);
  CloseHandle(made_process.hThread);
  started.process = made_process.hProcess;
  return started;
}

PROCESS_END windows_process_reap(WINDOWS_PROCESS& started, int64_t ms, bool& killed) {
  PROCESS_END end;
  killed = false;
  if (!started.process) return end;
  if (WaitForSingleObject(started.process, static_cast<DWORD>(std::clamp<int64_t>(ms, 0, INFINITE - 1))) ==
      WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(started.process, &code);
    // An NTSTATUS of an error: what the process died of.
    end = {code >= 0xC0000000 ? PROCESS_END::HOW::EXCEPTION : PROCESS_END::HOW::EXITED, code};
  } else {
    TerminateProcess(started.process, 1);
    WaitForSingleObject(started.process, 5000);
    killed = true;
  }
  // Whatever it started goes with the job.
  if (started.job) {
    TerminateJobObject(started.job, 1);
    CloseHandle(started.job);
    started.job = nullptr;
  }
  CloseHandle(started.process);
  started.process = nullptr;
  return end;
}

struct CHILD_PROCESS::SYSTEM {
  WINDOWS_PROCESS started;
  bool reaped = false;
};

CHILD_PROCESS::CHILD_PROCESS(const PROCESS_SPEC& spec) : system_(std::make_unique<SYSTEM>()) {
  system_->started = windows_process_start(spec, {});
}

CHILD_PROCESS::~CHILD_PROCESS() {
  if (system_ && !system_->reaped) reap_within(0);
}

SYSTEM_HANDLE CHILD_PROCESS::ended_handle() const {
  return system_->started.process ? system_of(system_->started.process) : SYSTEM_HANDLE_NONE;
}

PROCESS_END CHILD_PROCESS::reap_within(int64_t ms) {
  if (system_->reaped) return {};
  system_->reaped = true;
  bool killed = false;
  return windows_process_reap(system_->started, ms, killed);
}

void process_memory_tune() {}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

bool process_alive(int pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

std::string browser_open(const std::string& url) {
  // The user's default browser, as a link in any program opens.
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide_of(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return {};
  return "the system could not open it (error " + std::to_string(result) + ")";
}
