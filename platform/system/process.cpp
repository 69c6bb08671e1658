/*
 * Splits command lines into arguments, spawns programs and tracks them until they are reaped.
 * StartProgram records each pid in g_children; it leaves the list when the next start or a direct
 * IsProgramRunning query finds the exit. The list has no lock, so calls must not overlap between
 * threads.
 */
#include "platform/system/process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tavrel {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  // inArg is kept apart from current so that "" still yields an empty argument.
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      current += '"';
      inArg = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before reuse.
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(std::move(current));
  return args;
}

namespace {

// Programs started and not yet seen to exit.
std::vector<pid_t> g_children;

void ReapExitedPrograms() {
  std::erase_if(g_children, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so the entry goes too.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace

int StartProgram(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ReapExitedPrograms();
  if (argv.empty()) return -1;
  std::vector<char*> ptrs;
  // The pointers borrow argv's strings, which outlive the spawn call.
  for (const std::string& a : argv) ptrs.push_back(const_cast<char*>(a.c_str()));
  ptrs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = -1;
  int r = posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return -1;
  g_children.push_back(pid);
  return static_cast<int>(pid);
}

bool IsProgramRunning(int pid) {
  if (pid <= 0) return false;
  int status = 0;
  pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  // 0 means not yet exited; an interrupted call tells nothing, so it counts as running until asked
  // again.
  if (r == 0 || (r < 0 && errno == EINTR)) return true;
  std::erase(g_children, static_cast<pid_t>(pid));
  return false;
}

void OpenWithDesktop(const std::string& target) { StartProgram({"xdg-open", target}); }

}  // namespace tavrel
