#pragma once
// Writes under injected faults. The file-writing layer counts the steps of
// every write (create the temporary file, each write, flush, close, rename)
// and fails the step a test names. CheckWriteUnderFaults runs a write with a
// fault at step 1, 2, ... until a run in which no fault fires, once with
// each kind of fault:
//   transient:  only that step fails, the next ones succeed (an interrupted
//               call);
//   persistent: that step and every later one fail (a disk that stays full).
// After every run each file the write replaces must be either the old file
// or the new one, never anything else, and nothing may be left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_io.h"

namespace tavrel::test {

enum class WriteFault { kTransient, kPersistent };

inline const char* WriteFaultName(WriteFault kind) {
  return kind == WriteFault::kTransient ? "transient" : "persistent";
}

// A file that the write replaces: what it held before (nullopt: there was
// none) and what the write puts there.
struct ReplacedFile {
  std::string path;
  std::optional<std::string> before;
  std::string after;
};

// What one run under a fault left.
struct FaultedRun {
  WriteFault kind;
  int step;                    // the (first) step made to fail
  bool faulted;                // false for the last run of each kind: no step failed
  std::vector<bool> replaced;  // per file: it holds its new content, else its old one
};

struct FaultedWrite {
  std::vector<ReplacedFile> files = {};
  // Optional: readies anything else the write starts from, before the fault
  // is set. The files are put back to what they held before by the loop.
  std::function<void()> prepare = nullptr;
  std::function<void()> write = nullptr;
  // Optional: what else each run must show, after the files were checked.
  std::function<void(const FaultedRun&)> check = nullptr;
};

namespace fault_simulation {

// More steps than any write of the tests takes: a loop that gets this far
// would never end.
constexpr int kMostSteps = 100000;

inline std::optional<std::string> ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void PutBack(const ReplacedFile& f) {
  if (f.before) {
    std::ofstream(f.path, std::ios::binary | std::ios::trunc) << *f.before;
  } else {
    std::filesystem::remove(f.path);
  }
}

// Everything in the folders of the files.
inline std::set<std::filesystem::path> EntriesBeside(const std::vector<ReplacedFile>& files) {
  std::set<std::filesystem::path> entries;
  for (const ReplacedFile& f : files) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(f.path).parent_path(), ec)) {
      entries.insert(e.path());
    }
  }
  return entries;
}

// Checks one run's files and what appeared beside them; their state goes
// into run->replaced.
inline void CheckFiles(const std::vector<ReplacedFile>& files, const std::set<std::filesystem::path>& entriesBefore,
                       FaultedRun* run) {
  std::set<std::filesystem::path> replacedPaths;
  for (const ReplacedFile& f : files) {
    replacedPaths.insert(f.path);
    const std::optional<std::string> now = ContentOf(f.path);
    const bool replaced = now == f.after;
    run->replaced.push_back(replaced);
    if (!replaced && now != f.before) ADD_FAILURE() << f.path << " is neither the old file nor the new one";
    if (!run->faulted && !replaced) ADD_FAILURE() << f.path << " was not written although nothing failed";
  }
  for (const std::filesystem::path& p : EntriesBeside(files)) {
    if (!entriesBefore.count(p) && !replacedPaths.count(p)) ADD_FAILURE() << p << " was left behind";
  }
}

}  // namespace fault_simulation

// Runs w.write under every fault of both kinds, as above, then w.check.
// Returns the number of steps the write takes (the same under either kind).
inline int CheckWriteUnderFaults(const FaultedWrite& w) {
  int steps[2] = {-1, -1};
  for (WriteFault kind : {WriteFault::kTransient, WriteFault::kPersistent}) {
    for (int step = 1; step <= fault_simulation::kMostSteps; ++step) {
      SCOPED_TRACE(std::string(WriteFaultName(kind)) + " fault at step " + std::to_string(step));
      for (const ReplacedFile& f : w.files) fault_simulation::PutBack(f);
      if (w.prepare) w.prepare();
      const std::set<std::filesystem::path> entriesBefore = fault_simulation::EntriesBeside(w.files);
      SetFileWriteFailureForTest(step, kind == WriteFault::kPersistent);
      w.write();
      const int counted = SetFileWriteFailureForTest(0);
      FaultedRun run{kind, step, counted >= step, {}};
      fault_simulation::CheckFiles(w.files, entriesBefore, &run);
      if (w.check) w.check(run);
      if (!run.faulted) {
        steps[static_cast<int>(kind)] = step - 1;
        break;
      }
    }
  }
  EXPECT_GE(steps[0], 0) << "the write never ran without a fault";
  EXPECT_EQ(steps[0], steps[1]) << "the two kinds of fault counted different steps";
  return steps[0];
}

}  // namespace tavrel::test
