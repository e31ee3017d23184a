// Starting a process that lives on its own: nothing of ours reaches it but
// the standard descriptors and the environment, and nothing of ours waits
// for it. Its exit is collected in the background so it never stays a zombie.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct TSpawnResult {
  pid_t Pid = 0;  // the started process, 0 when none was started
  int Error = 0;  // the errno of the failed start
};

// Starts program with args (args[0] included) in a session of its own, with
// default signal dispositions, an empty signal mask and no descriptor of ours
// beyond 0, 1 and 2. searchPath looks a program name without "/" up on PATH.
// The exit is collected in the background unless the caller collects it
// (collected false): then the caller waits for it with WNOHANG, or hands
// it to CollectInBackground.
TSpawnResult SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                           bool searchPath, bool collected = true);
// Collects the exit of a child of ours in the background.
void CollectInBackground(pid_t pid);

// Whether any process of the session a started program leads (the
// program's pid is its session's and its process group's id) still runs,
// zombies aside.
bool SessionRuns(pid_t session);
// The processes of that session that still run, zombies aside, each as
// "pid (command line)" in the order of their pids; the kernel's name of the
// command in brackets where the command line cannot be read.
std::vector<std::string> SessionProcesses(pid_t session);
