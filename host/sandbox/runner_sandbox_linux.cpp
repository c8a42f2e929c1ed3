// The Linux box. gaugehost clones a small init into new user, PID,
// network, IPC and mount namespaces; it maps the user to itself, mounts
// its own /proc and throwaway copies of the folders the runner must
// write, and starts the runner as PID 2, which confines itself further
// (no capabilities, no new privileges, Landlock or seccomp) and execs.
// When the runner ends, the init reports its wait status and exits, and
// the kernel ends everything else in the PID namespace; the init dies
// with gaugehost too. Where the kernel refuses namespaces, the runner
// is started directly, in a session of its own that is ended with it.
//
// The box's processes are copies of a process that may have threads, so
// they make only system calls: everything they need is made beforehand.
#include "host/sandbox/runner_sandbox.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// What runs in the box's processes before exec: the init runs on a stack
// of its own, which the address sanitizer would take for a thread's gone
// wild, and none of it may allocate.
#define SANDBOX_CHILD __attribute__((no_sanitize_address))

// Landlock's newer parts, which older kernel headers lack.
struct LANDLOCK_ATTR {
  uint64_t handled_access_fs = 0;
  uint64_t handled_access_net = 0;
  uint64_t scoped = 0;
};
constexpr uint64_t LANDLOCK_TRUNCATE = 1ULL << 14;        // ABI 3
constexpr uint64_t LANDLOCK_NET_BIND = 1ULL << 0;         // ABI 4
constexpr uint64_t LANDLOCK_NET_CONNECT = 1ULL << 1;      // ABI 4
constexpr uint64_t LANDLOCK_SCOPE_ABSTRACT = 1ULL << 0;   // ABI 6
constexpr uint64_t LANDLOCK_SCOPE_SIGNAL = 1ULL << 1;     // ABI 6

// What the box's processes tell gaugehost while it is made.
enum REPORT_KIND : int32_t { REPORT_SETUP = 1, REPORT_PROC, REPORT_WRITABLE, REPORT_LANDLOCK, REPORT_SECCOMP, REPORT_EXEC };
struct REPORT {
  int32_t kind, error;  // error 0: it holds
};

// The first descriptor number of the folders' own copies while they are
// mounted over (see writable_private).
constexpr int LOWER_FD_BASE = 900;

struct PLAN {
  std::vector<std::string> arguments, environment;
  std::vector<char*> argv, envp;
  int input = -1, output = -1;
  int report = -1;  // write end
  int status = -1;  // write end: the runner's wait status, from the init
  bool confined = true;
  std::string uid_map, gid_map;
  std::vector<std::string> writable;
  std::vector<std::string> overlay_options, overlay_options_plain;
  std::vector<sock_filter> seccomp_boxed, seccomp_alone;  // empty: none
  bool writes_filtered = false;  // seccomp keeps it from writing files
  int cap_last = 40;
  int open_max = 1024;
};

SANDBOX_CHILD void report(const PLAN& plan, REPORT_KIND kind, int error) {
  REPORT r{kind, error};
  if (write(plan.report, &r, sizeof r) < 0) {}
}

SANDBOX_CHILD bool file_put(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return done;
}

// Every descriptor from `from` on closes at exec (or now, for the init,
// which never execs), but `keep`.
SANDBOX_CHILD void descriptors_close(const PLAN& plan, int from, int keep, bool now) {
  auto range = [&](unsigned first, unsigned last) {
    if (first > last) return;
    if (syscall(SYS_close_range, first, last, now ? 0 : 4 /* CLOSE_RANGE_CLOEXEC */) == 0) return;
    for (unsigned fd = first; fd <= last && fd < static_cast<unsigned>(plan.open_max); ++fd)
      now ? close(static_cast<int>(fd)) : fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  };
  if (keep < from) {
    range(static_cast<unsigned>(from), ~0U);
    return;
  }
  range(static_cast<unsigned>(from), static_cast<unsigned>(keep) - 1);
  range(static_cast<unsigned>(keep) + 1, ~0U);
}

SANDBOX_CHILD long landlock_abi() {
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
}

// No file written but /dev/null and the writable folders; on newer
// kernels no TCP and no signal or abstract socket beyond the box, which
// stands in for namespaces where there are none.
SANDBOX_CHILD int landlock_confine(const PLAN& plan) {
  long abi = landlock_abi();
  if (abi < 1) return errno ? errno : ENOSYS;
  uint64_t write_any = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                       LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                       LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                       LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) write_any |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) write_any |= LANDLOCK_TRUNCATE;
  LANDLOCK_ATTR attr;
  attr.handled_access_fs = write_any;
  size_t size = sizeof attr.handled_access_fs;
  if (abi >= 4) {
    attr.handled_access_net = LANDLOCK_NET_BIND | LANDLOCK_NET_CONNECT;
    size += sizeof attr.handled_access_net;
  }
  if (abi >= 6) {
    attr.scoped = LANDLOCK_SCOPE_ABSTRACT | LANDLOCK_SCOPE_SIGNAL;
    size += sizeof attr.scoped;
  }
  int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
  if (ruleset < 0) return errno;
  auto allow = [&](const char* path, uint64_t access) {
    int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) return;
    struct stat entry {};
    if (fstat(fd, &entry) == 0 && !S_ISDIR(entry.st_mode)) access &= LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_TRUNCATE;
    landlock_path_beneath_attr rule{.allowed_access = access, .parent_fd = fd};
    syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    close(fd);
  };
  allow("/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | (abi >= 3 ? LANDLOCK_TRUNCATE : 0));
  for (const std::string& folder : plan.writable) allow(folder.c_str(), write_any);
  int error = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0 ? 0 : errno;
  close(ruleset);
  return error;
}

// PID 2 in the box (or the runner alone where there is no box).
SANDBOX_CHILD [[noreturn]] void runner_start(const PLAN& plan, bool alone) {
  if (alone) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setsid();
  }
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(plan.input, 0);
  dup2(plan.output, 1);
  descriptors_close(plan, 3, -1, false);
  if (plan.confined) {
    // A runner has no use for privileges, in the box or outside.
    for (int cap = 0; cap <= plan.cap_last; ++cap) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    int landlocked = landlock_confine(plan);
    report(plan, REPORT_LANDLOCK, landlocked);
    const std::vector<sock_filter>& filter = alone ? plan.seccomp_alone : plan.seccomp_boxed;
    if (!filter.empty()) {
      sock_fprog program{.len = static_cast<unsigned short>(filter.size()),
                         .filter = const_cast<sock_filter*>(filter.data())};
      report(plan, REPORT_SECCOMP, prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0 ? 0 : errno);
    }
  }
  execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  report(plan, REPORT_EXEC, errno);
  _exit(127);
}

// Each writable folder becomes a copy of itself whose changes live in
// memory and go with the box: a tmpfs over it holds the changes, and an
// overlay of the folder as it was over that.
SANDBOX_CHILD int writable_private(const PLAN& plan) {
  for (size_t i = 0; i < plan.writable.size(); ++i) {
    const char* folder = plan.writable[i].c_str();
    int lower = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (lower < 0) return errno;
    int kept = LOWER_FD_BASE + static_cast<int>(i);
    if (dup2(lower, kept) < 0) return errno;
    close(lower);
    if (mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0) return errno;
    if (chdir(folder) != 0 || mkdir("upper", 0700) != 0 || mkdir("work", 0700) != 0) return errno;
    if (mount("overlay", folder, "overlay", 0, plan.overlay_options[i].c_str()) != 0 &&
        mount("overlay", folder, "overlay", 0, plan.overlay_options_plain[i].c_str()) != 0)
      return errno;
    if (chdir("/") != 0) return errno;
    close(kept);
  }
  return 0;
}

// PID 1 in the box.
SANDBOX_CHILD int init_main(void* argument) {
  const PLAN& plan = *static_cast<const PLAN*>(argument);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Out of the terminal's reach: Ctrl-C is gaugehost's to answer.
  setsid();
  if (!file_put("/proc/self/setgroups", "deny") || !file_put("/proc/self/uid_map", plan.uid_map) ||
      !file_put("/proc/self/gid_map", plan.gid_map)) {
    report(plan, REPORT_SETUP, errno ? errno : EPERM);
    _exit(126);
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    report(plan, REPORT_PROC, errno);
    if (!plan.writable.empty()) report(plan, REPORT_WRITABLE, errno);
  } else {
    report(plan, REPORT_PROC,
           mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 ? 0 : errno);
    if (!plan.writable.empty()) report(plan, REPORT_WRITABLE, writable_private(plan));
  }
  long runner = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
  if (runner == 0) runner_start(plan, false);
  if (runner < 0) {
    report(plan, REPORT_EXEC, errno);
    _exit(127);
  }
  // The init holds nothing of gaugehost's but the status pipe.
  descriptors_close(plan, 0, plan.status, true);
  for (;;) {
    int status = 0;
    pid_t ended = waitpid(-1, &status, 0);
    if (ended == runner) {
      if (write(plan.status, &status, sizeof status) < 0) {}
      _exit(0);
    }
    if (ended < 0 && errno != EINTR) _exit(0);
  }
}

// A seccomp filter: with `writes`, opens for writing and every call that
// makes, removes, renames or changes a file fail with EACCES, for a native
// runner where the kernel has no Landlock; with a `guarded` process,
// signals to it, to its group and to every process fail with EPERM, for
// a runner without a PID namespace of its own.
std::vector<sock_filter> seccomp_program(bool writes, pid_t guarded) {
  scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
  if (!context) return {};
  uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
  if (writes) {
    for (scmp_datum_t flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND}) {
      scmp_datum_t mask = flag == O_WRONLY || flag == O_RDWR ? O_ACCMODE : flag;
      seccomp_rule_add(context, refuse, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, mask, flag));
      seccomp_rule_add(context, refuse, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, mask, flag));
    }
    // Its flags lie in a record the filter cannot read: libc then uses openat.
    seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0);
    for (int call : {SCMP_SYS(creat), SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat),
                     SCMP_SYS(renameat2), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(link),
                     SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(truncate), SCMP_SYS(mknod),
                     SCMP_SYS(mknodat), SCMP_SYS(chmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(lchown),
                     SCMP_SYS(fchownat), SCMP_SYS(utimensat), SCMP_SYS(utimes), SCMP_SYS(open_by_handle_at)})
      seccomp_rule_add(context, refuse, call, 0);
  }
  if (guarded > 0) {
    // A pid is an int in a 64-bit register: compared in its low half.
    auto pid = [](int64_t value) { return static_cast<scmp_datum_t>(static_cast<uint32_t>(value)); };
    uint32_t deny = SCMP_ACT_ERRNO(EPERM);
    for (int64_t aimed : {int64_t{guarded}, -int64_t{getpgid(guarded)}, int64_t{-1}}) {
      seccomp_rule_add(context, deny, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, 0xFFFFFFFF, pid(aimed)));
      seccomp_rule_add(context, deny, SCMP_SYS(rt_sigqueueinfo), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, 0xFFFFFFFF, pid(aimed)));
    }
    for (int call : {SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_tgsigqueueinfo), SCMP_SYS(pidfd_open)})
      seccomp_rule_add(context, deny, call, 1, SCMP_A0(SCMP_CMP_MASKED_EQ, 0xFFFFFFFF, pid(guarded)));
  }
  std::vector<sock_filter> program;
  int memory = memfd_create("gaugehost-seccomp", MFD_CLOEXEC);
  if (memory >= 0 && seccomp_export_bpf(context, memory) == 0) {
    off_t size = lseek(memory, 0, SEEK_END);
    program.resize(static_cast<size_t>(size) / sizeof(sock_filter));
    if (pread(memory, program.data(), program.size() * sizeof(sock_filter), 0) !=
        static_cast<ssize_t>(program.size() * sizeof(sock_filter)))
      program.clear();
  }
  if (memory >= 0) close(memory);
  seccomp_release(context);
  return program;
}

int cap_last() {
  std::ifstream file("/proc/sys/kernel/cap_last_cap");
  int last = 63;
  file >> last;
  return last;
}

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string error_text(int error) { return std::strerror(error); }

}  // namespace

struct RUNNER_SANDBOX::SYSTEM {
  pid_t pid = -1;       // gaugehost's child: the init, or the runner alone
  int ended = -1;       // a pidfd of it
  int status = -1;      // read end: the runner's wait status, from an init
  bool boxed = false;   // pid is an init
  bool session = false; // pid leads a session of its own, to be ended with it
};

RUNNER_SANDBOX::RUNNER_SANDBOX(int pid) : system_(std::make_unique<SYSTEM>()) {
  system_->pid = pid;
  system_->ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

RUNNER_SANDBOX::RUNNER_SANDBOX(const RUNNER_SANDBOX_SPEC& spec) : system_(std::make_unique<SYSTEM>()) {
  PLAN plan;
  plan.arguments = spec.arguments;
  plan.environment = spec.environment;
  for (std::string& a : plan.arguments) plan.argv.push_back(a.data());
  plan.argv.push_back(nullptr);
  for (std::string& e : plan.environment) plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);
  plan.confined = spec.confined;
  plan.cap_last = cap_last();
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    plan.open_max = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20));
  // The pipe ends must not sit where the runner's standard streams go.
  plan.input = fcntl(static_cast<int>(spec.input), F_DUPFD_CLOEXEC, 3);
  plan.output = fcntl(static_cast<int>(spec.output), F_DUPFD_CLOEXEC, 3);
  system_handle_close(spec.input);
  system_handle_close(spec.output);
  for (const std::string& folder : spec.writable) {
    char kept[64];
    std::snprintf(kept, sizeof kept, "/proc/self/fd/%d", LOWER_FD_BASE + static_cast<int>(plan.writable.size()));
    std::string options = std::string("lowerdir=") + kept + ",upperdir=upper,workdir=work";
    plan.overlay_options.push_back(options + ",userxattr");
    plan.overlay_options_plain.push_back(options);
    plan.writable.push_back(folder);
  }
  bool wine = !spec.writable.empty();
  // Wine writes its own files; a native runner is kept from writing by
  // seccomp where Landlock is missing.
  if (spec.confined) {
    bool writes = !wine && landlock_abi() < 1;
    if (writes) plan.seccomp_boxed = seccomp_program(true, 0);
    plan.writes_filtered = writes;
    plan.seccomp_alone = seccomp_program(writes, getpid());
  }
  char map[64];
  std::snprintf(map, sizeof map, "%u %u 1", static_cast<unsigned>(geteuid()), static_cast<unsigned>(geteuid()));
  plan.uid_map = map;
  std::snprintf(map, sizeof map, "%u %u 1", static_cast<unsigned>(getegid()), static_cast<unsigned>(getegid()));
  plan.gid_map = map;

  // Starts the box (or the runner alone) and reads what its processes
  // report until the runner has exec'd or failed; 0, or why not.
  std::vector<REPORT> reports;
  auto start = [&](bool boxed) -> int {
    int reported[2], statuses[2];
    if (pipe2(reported, O_CLOEXEC) != 0) return errno;
    if (pipe2(statuses, O_CLOEXEC) != 0) {
      int error = errno;
      close(reported[0]), close(reported[1]);
      return error;
    }
    plan.report = reported[1];
    plan.status = statuses[1];
    pid_t pid = -1;
    int error = 0;
    if (boxed) {
      constexpr size_t STACK = 1 << 20;
      void* stack = mmap(nullptr, STACK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
      if (stack == MAP_FAILED) {
        error = errno;
      } else {
        pid = clone(init_main, static_cast<char*>(stack) + STACK,
                    CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWNS | SIGCHLD, &plan);
        error = errno;
        munmap(stack, STACK);
      }
    } else {
      pid = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
      if (pid == 0) runner_start(plan, true);
      error = errno;
    }
    close(reported[1]);
    close(statuses[1]);
    if (pid < 0) {
      close(reported[0]), close(statuses[0]);
      return error;
    }
    system_->pid = pid;
    system_->boxed = boxed;
    system_->session = !boxed;
    system_->status = statuses[0];
    system_->ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    reports.clear();
    REPORT r;
    while (read(reported[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) reports.push_back(r);
    close(reported[0]);
    return 0;
  };
  auto restart_alone = [&](const std::string& why) {
    missing_.push_back("namespaces of its own (" + why + ")");
    if (system_->pid > 0) reap_within(0);
    if (system_->ended >= 0) close(system_->ended), system_->ended = -1;
    if (system_->status >= 0) close(system_->status), system_->status = -1;
    return start(false);
  };

  int error = start(spec.confined);
  if (error && spec.confined) error = restart_alone(error_text(error));
  else if (!error && spec.confined && !reports.empty() && reports.front().kind == REPORT_SETUP)
    error = restart_alone(error_text(reports.front().error));
  close(plan.input), close(plan.output);
  if (error) throw RUNNER_SANDBOX_ERROR("cannot start " + spec.arguments.front() + ": " + error_text(error));
  for (const REPORT& r : reports) {
    if (r.kind == REPORT_EXEC) {
      reap_within(1000);
      throw RUNNER_SANDBOX_ERROR("cannot start " + spec.arguments.front() + ": " + error_text(r.error));
    }
    if (!spec.confined || r.error == 0) continue;
    if (r.kind == REPORT_PROC) missing_.push_back("a /proc of its own (" + error_text(r.error) + ")");
    if (r.kind == REPORT_WRITABLE)
      missing_.push_back("throwaway copies of the folders Wine writes (" + error_text(r.error) + ")");
    if (r.kind == REPORT_LANDLOCK && !plan.writes_filtered)
      missing_.push_back("Landlock, which keeps it from writing files (" + error_text(r.error) + ")");
    if (r.kind == REPORT_SECCOMP)
      missing_.push_back("a seccomp filter, which keeps it from writing files (" + error_text(r.error) + ")");
  }
}

RUNNER_SANDBOX::~RUNNER_SANDBOX() {
  if (system_->pid > 0) reap_within(0);
  if (system_->ended >= 0) close(system_->ended);
  if (system_->status >= 0) close(system_->status);
}

SYSTEM_HANDLE RUNNER_SANDBOX::ended_handle() const { return system_->ended; }

RUNNER_SANDBOX::REAPED RUNNER_SANDBOX::reap_within(int64_t ms) {
  REAPED reaped;
  SYSTEM& s = *system_;
  if (s.pid <= 0) return reaped;
  int status = 0;
  int64_t until = now_ms() + ms;
  pid_t done;
  while ((done = waitpid(s.pid, &status, WNOHANG)) == 0) {
    int64_t left = until - now_ms();
    if (left <= 0) break;
    if (s.ended >= 0) {
      pollfd p{s.ended, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    } else {
      usleep(2000);
    }
  }
  if (done == 0) {
    kill(s.pid, SIGKILL);
    waitpid(s.pid, &status, 0);
    reaped.killed = true;
  } else if (done > 0 && !s.boxed) {
    reaped.end = process_end_of_status(status);
  }
  if (s.boxed && !reaped.killed) {
    int runner = 0;
    if (read(s.status, &runner, sizeof runner) == static_cast<ssize_t>(sizeof runner))
      reaped.end = process_end_of_status(runner);
  }
  // What the runner started without a box leaves with its session.
  if (s.session) kill(-s.pid, SIGKILL);
  s.pid = -1;
  return reaped;
}
