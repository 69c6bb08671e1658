/*
 * Turns the text of an input file into a time-ordered list of events. Each line is cut into a
 * time, an action and the remaining arguments, and LineParser appends the one to three events that
 * the action stands for, all with the line's time. Sorting comes last, so lines may stand in any
 * time order in the file.
 */
#include "app/scripted_input.h"

#include <algorithm>
#include <charconv>

#include "core/strings.h"
#include "platform/events.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

// Splits off the first blank-separated word of s.
std::string_view NextWord(std::string_view& s) {
  s = TrimBlanks(s);
  size_t end = s.find_first_of(" \t");
  std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view() : TrimBlanks(s.substr(end));
  return word;
}

// The whole word has to be a number that fits 64 bits: "12px", "+5" and an empty word fail.
// Callers use *out only after true.
bool ParseInt(std::string_view word, int64_t* out) {
  if (word.empty()) return false;
  auto r = std::from_chars(word.data(), word.data() + word.size(), *out);
  return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

struct LineParser {
  uint32_t time;
  std::vector<ScriptedEvent>& out;

  void Add(MsgKind kind, int32_t x, int32_t y, int32_t code) {
    ScriptedEvent ev;
    ev.time = time;
    ev.message = Message{kind, x, y, code};
    out.push_back(ev);
  }

  // Needs exactly two numbers; a third word fails. Values beyond 32 bits are clamped, so
  // 3000000000 becomes 2147483647.
  bool Point(std::string_view args, int32_t* x, int32_t* y) {
    int64_t a, b;
    if (!ParseInt(NextWord(args), &a) || !ParseInt(NextWord(args), &b) || !args.empty()) return false;
    *x = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
    *y = static_cast<int32_t>(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
    return true;
  }

  bool Parse(std::string_view action, std::string_view args, const std::string& baseDir) {
    int32_t x, y;
    if (action == "click" || action == "rclick") {
      if (!Point(args, &x, &y)) return false;
      bool left = action == "click";
      Add(MsgKind::kMouseMove, x, y, 0);
      Add(left ? MsgKind::kLButtonDown : MsgKind::kRButtonDown, x, y, 0);
      Add(left ? MsgKind::kLButtonUp : MsgKind::kRButtonUp, x, y, 0);
      return true;
    }
    if (action == "move") {
      if (!Point(args, &x, &y)) return false;
      Add(MsgKind::kMouseMove, x, y, 0);
      return true;
    }
    if (action == "wheel") {
      int64_t n;
      // The limit keeps the product below within 32 bits: 10000 gives 1200000, and -2 gives -240.
      if (!ParseInt(NextWord(args), &n) || !args.empty() || n < -10000 || n > 10000) return false;
      Add(MsgKind::kMouseWheel, 0, 0, static_cast<int32_t>(n * 120));
      return true;
    }
    if (action == "key" || action == "keydown" || action == "keyup") {
      int key = VirtualKeyFromName(args);
      if (key == 0) return false;
      if (action != "keyup") Add(MsgKind::kKeyDown, 0, 0, key);
      // The character goes between press and release, and only for "key"; "keydown" leaves the key
      // held until a "keyup" releases it.
      if (action == "key" && CharacterOfKey(key) != 0) Add(MsgKind::kChar, 0, 0, CharacterOfKey(key));
      if (action != "keydown") Add(MsgKind::kKeyUp, 0, 0, key);
      return true;
    }
    if (action == "screenshot") {
      // The rest of the line is the file name, so it may contain blanks. With baseDir "/work",
      // "shots/a.png" becomes "/work/shots/a.png".
      if (args.empty()) return false;
      ScriptedEvent ev;
      ev.time = time;
      ev.kind = ScriptedEvent::Kind::kScreenshot;
      ev.file = std::string(args);
      if (ev.file[0] != '/') ev.file = baseDir + "/" + ev.file;
      out.push_back(ev);
      return true;
    }
    if (action == "quit") {
      if (!args.empty()) return false;
      // Code 1 marks the quit as confirmed, so the window procedure ends the run without asking.
      Add(MsgKind::kClose, 0, 0, 1);
      return true;
    }
    return false;
  }
};

}  // namespace

bool ParseScriptedInput(std::string_view text, const std::string& baseDir,
                        std::vector<ScriptedEvent>* out, std::string* error) {
  // After a failure *out still holds the events of the lines before the bad one, unsorted.
  out->clear();
  int lineNumber = 0;
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, lf));
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    ++lineNumber;
    // Skipped lines have already been counted, so the number in an error matches the file.
    if (line.empty() || line[0] == '#') continue;
    std::string_view rest = line;
    int64_t time;
    std::string_view timeWord = NextWord(rest);
    std::string_view action = NextWord(rest);
    bool timeOk = ParseInt(timeWord, &time) && time >= 0 && time <= INT32_MAX;
    // The 0 for a bad time reaches no event, since Parse is then not called.
    LineParser parser{timeOk ? static_cast<uint32_t>(time) : 0, *out};
    if (!timeOk || !parser.Parse(action, rest, baseDir)) {
      *error = "line " + std::to_string(lineNumber) + ": cannot read \"" + std::string(line) + "\"";
      return false;
    }
  }
  // Stability keeps a click's move, press and release in order, as they share one time.
  std::stable_sort(out->begin(), out->end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
  return true;
}

}  // namespace tavrel
