// A box's thread and the box's end. On Linux, fork handlers mark each process
// a box's thread forks (SDL's X11 box, Wayland's helper) to die with that
// thread and report it for taking down; other threads' forks are left alone.
#include "sdl/sdl_boxes.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

struct TBoxThread::TState {
  std::mutex mutex;
  std::condition_variable changed;
  bool forked = false;  // the fork of the box's process is over (Linux)
  bool done = false;    // the box has gone and its thread is about to end
  std::atomic<bool> closing{false};
#ifdef _WIN32
  DWORD threadId = 0;
#else
  struct TChild {
    pid_t pid;
    int pidFd;  // -1 where the system has none
  };
  pid_t parent = 0;  // the program, as the forked child must see it
  int pidPipe[2] = {-1, -1};
  std::vector<TChild> children;
#endif
};

namespace {

using TState = TBoxThread::TState;

// The event that wakes the GUI thread's wait when a box has gone, so that
// the code that showed it goes on at once; the window ignores it.
void WakeGuiThread() {
  static const Uint32 kBoxGone = SDL_RegisterEvents(1);
  if (kBoxGone == static_cast<Uint32>(-1) || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event event{};
  event.type = kBoxGone;
  SDL_PushEvent(&event);
}

#ifdef _WIN32

BOOL CALLBACK PostClose(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

#else

// The box this thread is showing; the fork handlers act only for it.
thread_local TState* tForking = nullptr;

void BeforeFork() {
  TState* s = tForking;
  if (!s) return;
  s->parent = getpid();
  if (pipe2(s->pidPipe, O_CLOEXEC) != 0) s->pidPipe[0] = s->pidPipe[1] = -1;
}

// Runs in the child before SDL's code does; async-signal-safe calls only.
void InForkedChild() {
  TState* s = tForking;
  if (!s) return;
#ifdef __linux__
  // The signal comes when the thread that forked us ends, also when the
  // whole program is killed; it survives the helper program's exec.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // The program ended, or gave the box up, before the line above counted.
  if (getppid() != s->parent || s->closing.load()) _exit(1);
  // SDL's handlers, copied from the program, would keep a box of its own
  // process alive through a SIGTERM or a Ctrl+C.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGTERM, &byDefault, nullptr);
  sigaction(SIGINT, &byDefault, nullptr);
  if (s->pidPipe[1] >= 0) {
    const pid_t self = getpid();
    [[maybe_unused]] const ssize_t written = write(s->pidPipe[1], &self, sizeof self);
    close(s->pidPipe[1]);
  }
  if (s->pidPipe[0] >= 0) close(s->pidPipe[0]);
  tForking = nullptr;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void AfterForkInParent() {
  TState* s = tForking;
  if (!s) return;
  pid_t child = 0;
  ssize_t got = 0;
  if (s->pidPipe[0] >= 0) {
    close(s->pidPipe[1]);
    // The child writes its number at once. Without a child (the fork
    // failed, or it ended first) nobody holds the write end any more, and
    // the read ends at once.
    do {
      got = read(s->pidPipe[0], &child, sizeof child);
    } while (got < 0 && errno == EINTR);
    close(s->pidPipe[0]);
    s->pidPipe[0] = s->pidPipe[1] = -1;
  }
  std::lock_guard<std::mutex> lock(s->mutex);
  // Not yet reaped (SDL waits for it only after this returns), so the pid
  // file descriptor names this child and no later process of its number.
  if (got == static_cast<ssize_t>(sizeof child)) s->children.push_back({child, OpenPidFd(child)});
  s->forked = true;
  s->changed.notify_all();
}

void RegisterForkHandlers() {
  static const bool kRegistered = [] {
    return pthread_atfork(BeforeFork, AfterForkInParent, InForkedChild) == 0;
  }();
  (void)kRegistered;
}

// SIGKILL: SDL's X11 box is a copy of this program, whose own handler
// would only note a SIGTERM. Only a system without pid file descriptors
// names the child by its number, and only while its box is up.
void Kill(const TState::TChild& child) {
#ifdef SYS_pidfd_send_signal
  if (child.pidFd >= 0) {
    syscall(SYS_pidfd_send_signal, child.pidFd, SIGKILL, nullptr, 0);
    return;
  }
#endif
  kill(child.pid, SIGKILL);
}

#endif

void RunBox(const std::shared_ptr<TState>& state, const TBoxShow& show, const TBoxRequest& request) {
#ifdef _WIN32
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->threadId = GetCurrentThreadId();
  }
#else
  tForking = state.get();
#endif
  if (!state->closing.load()) show(request);
#ifndef _WIN32
  tForking = nullptr;
#endif
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
    state->changed.notify_all();
  }
  WakeGuiThread();
}

}  // namespace

void ShowSdlBox(const TBoxRequest& request) {
  SDL_ShowSimpleMessageBox(request.flags, request.title.c_str(), request.text.c_str(),
                           request.parent);
}

TBoxThread::TBoxThread(TBoxShow show, TBoxRequest request) : state_(std::make_shared<TState>()) {
#ifndef _WIN32
  RegisterForkHandlers();
#endif
  thread_ = std::thread([state = state_, show = std::move(show), request = std::move(request)] {
    RunBox(state, show, request);
  });
#ifndef _WIN32
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->forked || state_->done; });
#endif
}

TBoxThread::~TBoxThread() {
  // A box that does not go (one SDL shows in this very process when it
  // cannot fork, a window that ignores the close) is left to end with the
  // program rather than hold it up.
  constexpr auto kRetry = std::chrono::milliseconds(100);
  constexpr int kTries = 50;
  bool done = Closed();
  for (int i = 0; !done && i < kTries; ++i) {
    Close();
    std::unique_lock<std::mutex> lock(state_->mutex);
    done = state_->changed.wait_for(lock, kRetry, [this] { return state_->done; });
  }
  if (!done) {
    thread_.detach();
    return;
  }
  thread_.join();
#ifndef _WIN32
  for (const TState::TChild& child : state_->children) {
    if (child.pidFd >= 0) close(child.pidFd);
  }
#endif
}

bool TBoxThread::Closed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->done;
}

void TBoxThread::Close() {
  state_->closing = true;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->done) return;
#ifdef _WIN32
  // The box is a dialog of the thread: its close is its OK (Escape).
  if (state_->threadId != 0) EnumThreadWindows(state_->threadId, PostClose, 0);
#else
  for (const TState::TChild& child : state_->children) Kill(child);
#endif
}
