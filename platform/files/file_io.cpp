/*
 * Reads files whole or up to a limit, and replaces a file so that its path names either the old
 * content or the complete new one. The replacement is written to a temporary file, synced, closed
 * and renamed over the target; a failure on the way removes the temporary file. Creation, writes,
 * sync, close and rename each pass a step counter through which a test can make them fail.
 */
#include "platform/files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {
namespace {

// Steps count from 1, so 0 asks for no failure; counting goes on regardless.
int g_failAtStep = 0;
bool g_failLaterSteps = false;
int g_stepCount = 0;

// True when the next step is one a test asked to fail.
bool InjectFailure() {
  ++g_stepCount;
  if (g_failAtStep == 0) return false;
  if (g_stepCount == g_failAtStep || (g_failLaterSteps && g_stepCount > g_failAtStep)) {
    errno = EIO;
    return true;
  }
  return false;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The umask can only be read by setting it, so it is put back at once. The first value read is
// kept.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    if (InjectFailure()) return false;
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Empty data never enters the loop, so its write step is counted here.
  if (data.empty() && InjectFailure()) return false;
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* out) {
  return ReadFilePrefix(path, static_cast<size_t>(-1), out);
}

bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::string* out) {
  out->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  // The size is only a hint for reserving; reading goes on to the end or the limit whatever it
  // says.
  if (fstat(fileno(f), &st) == 0 && st.st_size > 0) {
    out->reserve(std::min(static_cast<size_t>(st.st_size), maxBytes));
  }
  char buffer[65536];
  while (out->size() < maxBytes) {
    size_t want = sizeof buffer;
    if (maxBytes - out->size() < want) want = maxBytes - out->size();
    size_t n = std::fread(buffer, 1, want, f);
    out->append(buffer, n);
    // A short read means end of file or an error, which ferror tells apart below.
    if (n < want) break;
  }
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool WriteFileAtomically(const std::string& path, std::string_view data) {
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  if (InjectFailure()) return false;
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  // Synced before the rename, or a power loss could leave the new name on incomplete data.
  if (ok) ok = !InjectFailure() && fsync(fd) == 0;
  // The file gets the usual permissions rather than mkstemp's private ones.
  if (ok) fchmod(fd, 0666 & ~ProcessUmask());
  if (InjectFailure()) {
    close(fd);
    ok = false;
  } else if (close(fd) != 0) {
    ok = false;
  }
  if (ok) ok = !InjectFailure() && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Flush the folder so that the rename itself survives a power loss; the
  // new file is in place already, so this is best effort.
  int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Returns the steps counted since the last call: 5 for an undisturbed replacement whose data goes
// out in one write.
int SetFileWriteFailureForTest(int failAtStep, bool persistent) {
  int counted = g_stepCount;
  g_failAtStep = failAtStep;
  g_failLaterSteps = persistent;
  g_stepCount = 0;
  return counted;
}

}  // namespace tavrel
