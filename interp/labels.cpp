/*
 * Scans the script image once and records where the statements of each label begin, then serves
 * jumps and existence tests from that table. The index maps a lowered name to a place in the
 * entries list, so the two must be filled in step, and the table has to be built before a jump can
 * succeed.
 */
#include "interp/labels.h"

#include <cstring>

#include "core/engine.h"
#include "core/name_table.h"
#include "core/strings.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "persist/persist.h"

namespace tavrel {

void BuildLabelTable(Engine& e) {
  LabelTable& table = e.labels;
  table.entries.clear();
  table.index.Clear();
  const char* s = e.script.data();
  int32_t saved = e.pos;
  int32_t p = 0;
  for (;;) {
    char c = s[p];
    if (c == 0) break;
    if (c == ' ' || c == '\t' || c == '\n') {
      ++p;
      continue;
    }
    if (c != '*') {
      // Text that starts with anything else is skipped to its LF, so a '*' further along it is no
      // label.
      const void* lf = std::memchr(s + p, '\n', static_cast<size_t>(e.script.length - p));
      p = lf ? static_cast<int32_t>(static_cast<const char*>(lf) - s) : e.script.length;
      continue;
    }
    // The label reader runs at the label so that its errors name the place.
    e.pos = p + 1;
    Token name;
    ReadToken(e, name);
    // The value is the index the entry gets from the push_back below, so nothing may be appended
    // in between.
    if (!table.index.Insert(name.view(), static_cast<int32_t>(table.entries.size()))) {
      ShowErrorF(e, "エラー", "ラベル*%sの多重定義です。", name.text);
    }
    if (static_cast<int32_t>(table.entries.size()) >= kMaxLabels) {
      ShowErrorF(e, "エラー", "ラベルが5000を超えました。");
    }
    SkipBlanks(e);
    // A jump lands past the LF, or on the statement that follows the label on its own line.
    if (s[e.pos] == '\n') ++e.pos;
    table.entries.push_back(Label{e.pos, std::string(name.view())});
    p = e.pos;
  }
  e.pos = saved;
}

void GotoLabel(Engine& e, std::string_view name) {
  char lowered[kNameMax + 2];
  size_t n = 0;
  uint32_t h = kNameHashSeed;
  // Names longer than any label cannot match; they are compared whole.
  std::string longName;
  bool fits = name.size() <= kNameMax;
  if (!fits) longName.reserve(name.size());
  for (char c : name) {
    char l = AsciiLower(c);
    h = NameHashStep(h, static_cast<unsigned char>(l));
    if (fits) {
      lowered[n++] = l;
    } else {
      longName += l;
    }
  }
  std::string_view key = fits ? std::string_view(lowered, n) : std::string_view(longName);
  int32_t entry = e.labels.index.Find(key, h);
  if (entry < 0) {
    std::string given(name);
    ShowErrorF(e, "ラベルエラー", "ラベル*%sは存在しません", given.c_str());
  }
  e.pos = e.labels.entries[static_cast<size_t>(entry)].position;
  // Logged only once the look-up has succeeded, and in lower case.
  LogAdd(e.persist.labelLog, key);
}

bool LabelExists(const Engine& e, std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    c = AsciiLower(c);
  }
  return e.labels.index.Find(lowered) >= 0;
}

}  // namespace tavrel
