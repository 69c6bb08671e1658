// Archive lookup in a game whose arc.zrc holds 20,000 entries (with a small
// arc1.zrc beside it): a lookup once the index is kept, a name in no
// archive, the first lookup that reads the index, and an extraction into
// TempDir.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/engine.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "resources/archive.h"
#include "resources/resource_lookup.h"
#include "tests/archive_bytes.h"

namespace tavrel::bench {
namespace {

constexpr int kEntries = 20000;

std::string EntryName(int i) { return "cg\\ev" + std::to_string(i / 100) + "\\pic" + std::to_string(i) + ".bmp"; }

const ScratchFolder& ArchiveGame() {
  static const ScratchFolder folder;
  static const bool written = [] {
    std::vector<test::ZrcMember> members;
    members.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) members.push_back({EntryName(i), 0, "pixels of " + std::to_string(i)});
    return folder.Write("arc.zrc", test::Zrc(members)) &&
           folder.Write("arc1.zrc", test::Zrc({{"bgm\\title.mid", 0, "MThd"}}));
  }();
  if (!written) std::abort();
  return folder;
}

std::unique_ptr<Engine> MakeEngine() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  auto e = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  e->folders.game = PathResolver(ArchiveGame().path());
  e->folders.tempDir = MakePrivateTempFolder();
  e->resources.archive.on = true;
  return e;
}

// Requests as a script writes them: '/' and capitals.
std::vector<std::string> Requests() {
  std::mt19937 rng(4242);
  std::vector<std::string> out;
  for (int i = 0; i < 1024; ++i) {
    std::string name = EntryName(static_cast<int>(rng() % kEntries));
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    name[0] = 'C';
    out.push_back(name);
  }
  return out;
}

// The goal: a few microseconds a lookup, whatever the archive's size.
void BM_ArchiveFind(benchmark::State& state) {
  std::unique_ptr<Engine> e = MakeEngine();
  const std::vector<std::string> requests = Requests();
  size_t i = 0;
  for (auto _ : state) {
    std::optional<ArchiveEntry> entry = ArchiveFind(*e, requests[i++ & 1023]);
    if (!entry) {
      state.SkipWithError("an entry was not found");
      break;
    }
    benchmark::DoNotOptimize(entry->offset);
  }
}
BENCHMARK(BM_ArchiveFind)->Unit(benchmark::kMicrosecond);

// A name in the second archive: both are consulted, and arc2.zrc is looked
// for and missing.
void BM_ArchiveFindInTheSecondArchive(benchmark::State& state) {
  std::unique_ptr<Engine> e = MakeEngine();
  for (auto _ : state) {
    std::optional<ArchiveEntry> entry = ArchiveFind(*e, "BGM/Title.mid");
    if (!entry) {
      state.SkipWithError("the entry was not found");
      break;
    }
    benchmark::DoNotOptimize(entry->offset);
  }
}
BENCHMARK(BM_ArchiveFindInTheSecondArchive)->Unit(benchmark::kMicrosecond);

// The first lookup of a run: the 20,000 entries are read and indexed.
void BM_ArchiveFindFirstLookup(benchmark::State& state) {
  std::unique_ptr<Engine> e = MakeEngine();
  for (auto _ : state) {
    e->resources.archiveIndexes.Clear();
    benchmark::DoNotOptimize(ArchiveFind(*e, "cg/ev199/pic19999.bmp"));
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ArchiveFindFirstLookup)->Unit(benchmark::kMillisecond);

// Lookup and copy of a small stored entry into TempDir.
void BM_FetchResource(benchmark::State& state) {
  std::unique_ptr<Engine> e = MakeEngine();
  const std::vector<std::string> requests = Requests();
  size_t i = 0;
  for (auto _ : state) {
    std::optional<std::string> copy = FetchResource(*e, requests[i++ & 1023]);
    if (!copy) {
      state.SkipWithError("an entry was not extracted");
      break;
    }
    benchmark::DoNotOptimize(copy->data());
  }
}
BENCHMARK(BM_FetchResource)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
