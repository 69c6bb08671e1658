#pragma once
// Reading files whole and writing them safely. Every persistent file and save
// is written to a temporary file in the same folder, flushed, renamed into
// place, and the folder flushed: a failure or a crash at any moment leaves
// either the old or the new file, never a truncated one.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* out);
// Reads at most maxBytes from the start of the file.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::string* out);
// True when a regular file exists at the path.
bool IsRegularFile(const std::string& path);
// The file's size in bytes, or -1.
int64_t FileSizeOf(const std::string& path);

// Writes data as the new content of path, atomically (see above). False when
// any step failed; the previous file is then untouched.
bool WriteFileAtomically(const std::string& path, std::string_view data);

// Failure injection for tests: the steps of WriteFileAtomically (create the
// temporary file, each write, flush, close, rename) are counted
// from 1 across calls; the step whose number is failAtStep fails as the
// system call would, and when `persistent` every later step fails too (as
// on a disk that stays full). 0 turns injection off. Returns the number of
// steps counted since the last call.
int SetFileWriteFailureForTest(int failAtStep, bool persistent = false);

}  // namespace tavrel
