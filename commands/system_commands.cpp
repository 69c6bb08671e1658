// Date and time, files, the INI and registry readers, other programs,
// plug-in calls and the main window.
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/ini_reader.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/present.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/files/file_io.h"
#include "platform/system/folders.h"
#include "platform/system/process.h"
#include "platform/text_encoding.h"
#include "plugins/tavrel_plugin.h"
#include "resources/archive.h"
#include "resources/resource_lookup.h"
#include "sound/all_sound.h"
#include "sound/channels.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// A waiting winexec looks this often whether the program has ended.
constexpr uint32_t kProgramPollMs = 10;

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Three numeric targets of date and time, read with ReadExpression.
void ReadThreeTargets(Engine& e, const char* const messages[3], int32_t out[3]) {
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ExpectComma(e);
    out[i] = ReadVarTarget(e, '%', "構文エラー", messages[i], true);
  }
}

std::string SaveFileName(int32_t slot) { return "save" + std::to_string(slot) + ".dat"; }

}  // namespace

// date %y, %m, %d: the local date, the year in two digits.
void Cmd_date(Engine& e) {
  static const char* const kMessages[3] = {"dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。",
                                           "dateの第三引数は数字変数です。"};
  int32_t n[3];
  ReadThreeTargets(e, kMessages, n);
  std::tm tm = LocalTime(std::time(nullptr));
  e.vars.num[n[0]] = tm.tm_year % 100;
  e.vars.num[n[1]] = tm.tm_mon + 1;
  e.vars.num[n[2]] = tm.tm_mday;
}

// time %h, %m, %s: the local time.
void Cmd_time(Engine& e) {
  static const char* const kMessages[3] = {"timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。",
                                           "timeの第三引数は数字変数です。"};
  int32_t n[3];
  ReadThreeTargets(e, kMessages, n);
  std::tm tm = LocalTime(std::time(nullptr));
  e.vars.num[n[0]] = tm.tm_hour;
  e.vars.num[n[1]] = tm.tm_min;
  e.vars.num[n[2]] = tm.tm_sec;
}

// savetime slot, %month, %day, %hour, %minute: when the slot's save file was
// written; without a save file only %month is set, to 0.
void Cmd_savetime(Engine& e) {
  static const char* const kMessages[4] = {"savedateの第二引数は数字変数です。", "savedateの第三引数は数字変数です。",
                                           "savedateの第四引数は数字変数です。", "savedateの第五引数は数字変数です。"};
  int32_t slot = ReadExpression(e);
  int32_t n[4];
  for (int i = 0; i < 4; ++i) {
    ExpectComma(e);
    n[i] = ReadVarTarget(e, '%', "構文エラー", kMessages[i], true);
  }
  std::optional<std::string> path = e.folders.save.Find(SaveFileName(slot));
  struct stat st;
  if (!path || stat(path->c_str(), &st) != 0) {
    e.vars.num[n[0]] = 0;
    return;
  }
  std::tm tm = LocalTime(st.st_mtime);
  e.vars.num[n[0]] = tm.tm_mon + 1;
  e.vars.num[n[1]] = tm.tm_mday;
  e.vars.num[n[2]] = tm.tm_hour;
  e.vars.num[n[3]] = tm.tm_min;
}

// getini $N, file, section, key: the value, or empty; a file without a
// folder is looked for in the game folder.
void Cmd_getini(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "getiniの第一引数は文字変数です。", true);
  StrBuf file, section, key;
  ExpectComma(e);
  ReadString(e, file);
  ExpectComma(e);
  ReadString(e, section);
  ExpectComma(e);
  ReadString(e, key);
  std::string content, value;
  std::optional<std::string> path = e.folders.game.Find(file.view());
  if (path && ReadWholeFile(*path, &content)) {
    value = IniLookup(content, section.view(), key.view()).value_or("");
  }
  StrBuf out;
  out.Assign(value);
  e.vars.str[n].assign(out.view());
}

// getreg $N, key path, value name: the user's registry is the file
// tavrel/registry.ini in the user's configuration folder (UTF-8), with a
// section for each key path and a key for each value name. The value is
// read into 256 bytes with its NUL; a longer value cannot be read and gives
// the empty string, as a registry read into a too small buffer fails.
void Cmd_getreg(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "getregの第一引数は文字変数です。", true);
  StrBuf keyPath, valueName;
  ExpectComma(e);
  ReadString(e, keyPath);
  ExpectComma(e);
  ReadString(e, valueName);
  std::string content, value;
  if (ReadWholeFile(UserConfigFolder() + "/tavrel/registry.ini", &content)) {
    // Some editors start a UTF-8 file with a byte order mark.
    if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    std::optional<std::string> found = IniLookup(content, SjisToUtf8(keyPath.view()), SjisToUtf8(valueName.view()),
                                                  IniEncoding::kUtf8);
    if (found) value = Utf8ToSjis(*found);
  }
  if (value.size() >= kStringBufSize) value.clear();
  e.vars.str[n] = std::move(value);
}

// readfile $N, file: the whole file, up to a NUL byte in it. $N stays as it
// is when the file is missing.
void Cmd_readfile(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "readfileの第一引数は文字変数です。");
  ExpectComma(e);
  StrBuf file;
  ReadString(e, file);
  // A file that is not on disk may be in an archive: its extracted copy is
  // read instead.
  std::optional<std::string> path = e.folders.game.Find(file.view());
  if (!path || !IsRegularFile(*path)) path = FetchResource(e, file.view());
  std::string content;
  if (!path || !ReadWholeFile(*path, &content)) return;
  e.vars.str[n].assign(content.c_str());
}

void Cmd_fileexist(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "エラー", "fileexistの第一引数は数字変数です。");
  ExpectComma(e);
  StrBuf file;
  ReadString(e, file);
  // The engine's own archives count (when switched on); unpacker plug-ins
  // are not asked.
  bool found = e.folders.game.FileExists(file.view()) || (e.resources.archive.on && ArchiveFind(e, file.view()));
  e.vars.num[n] = found ? 1 : 0;
}

void Cmd_labelexist(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "エラー", "labelexistの第一引数は数字変数です。");
  ExpectComma(e);
  StrBuf label;
  ReadLabel(e, label);
  e.vars.num[n] = LabelExists(e, label.view()) ? 1 : 0;
}

// filecreate file: an empty file (an existing one is truncated). Failures
// are not reported.
void Cmd_filecreate(Engine& e) {
  StrBuf file;
  ReadString(e, file);
  if (FILE* f = std::fopen(e.folders.game.PathForWrite(file.view()).c_str(), "wb")) std::fclose(f);
  e.folders.game.ForgetListings();
}

void Cmd_fileremove(Engine& e) {
  StrBuf file;
  ReadString(e, file);
  if (std::optional<std::string> path = e.folders.game.Find(file.view())) {
    if (IsRegularFile(*path)) unlink(path->c_str());
  }
  e.folders.game.ForgetListings();
}

// shell string: a document or folder of the game, or a URL, opened with the
// desktop's default handler.
void Cmd_shell(Engine& e) {
  StrBuf target;
  ReadString(e, target);
  std::optional<std::string> path = e.folders.game.Find(target.view());
  OpenWithDesktop(path ? *path : SjisToUtf8(target.view()));
}

// winexec command line, wait: stops all music and sound, so that the game
// does not go on sounding over the program it hands over to, then starts
// the program (from an argument vector, never through a shell); with wait,
// the engine keeps its window alive until the program exits.
void Cmd_winexec(Engine& e) {
  StrBuf line;
  ReadString(e, line);
  ExpectComma(e);
  int32_t wait = ReadExpression(e);
  StopAllSound(e, true);
  StopAllChannels(e);  // the one-shot sounds too
  std::vector<std::string> argv = SplitCommandLine(SjisToUtf8(line.view()));
  if (argv.empty()) return;
  if (argv[0].find('/') == std::string::npos) {
    if (std::optional<std::string> local = e.folders.game.Find(Utf8ToSjis(argv[0]))) {
      if (IsRegularFile(*local) && access(local->c_str(), X_OK) == 0) argv[0] = *local;
    }
  }
  int pid = StartProgram(argv, e.folders.game.root());
  if (wait == 0 || pid < 0) return;
  // The program's end is looked for every 10 ms (it sends no message).
  Waiter waiter(e, WaitTraits{"winexec wait"});
  while (IsProgramRunning(pid)) {
    waiter.EndsAt(e.clock().NowMs() + kProgramPollMs);
    waiter.Turn();
    // The virtual clock does not sleep; the program runs in real time.
    if (e.clock().IsVirtual()) usleep(2000);
  }
}

// exec_dll "library/arguments": calls the library's TavrPlugInMain.
void Cmd_exec_dll(Engine& e) {
  StrBuf call;
  ReadString(e, call);
  std::string_view all = call.view();
  size_t slash = all.find('/');
  std::string library(all.substr(0, slash));
  std::string arguments(slash == std::string_view::npos ? std::string_view() : all.substr(slash + 1));
  auto entry = reinterpret_cast<TavrPlugInMainFunc>(
      e.execDllLibraries.GetProc(e.folders.game, library, "TavrPlugInMain"));
  if (!entry) ShowErrorF(e, "エラー", "exec_dllへのDLL指定が不正です");
  e.result.string[sizeof e.result.string - 1] = 0;
  int32_t result = entry(nullptr, e.video().NativeWindowHandle(), arguments.c_str(), &e.result.number, e.result.string);
  e.result.string[sizeof e.result.string - 1] = 0;
  if (result == 1) PresentScreen(e);
}

void Cmd_caption(Engine& e) {
  StrBuf text;
  ReadString(e, text);
  e.app.caption.assign(text.view());
  e.video().SetTitle(SjisToUtf8(text.view()));
}

// getversion %N: 249, for version 2.49 of the engine the scripts know.
void Cmd_getversion(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "getversionの第一引数は数字変数です。", true);
  SetNumVar(e, n, 249);
}

void Cmd_versionstr(Engine& e) {
  StrBuf version, credit;
  ReadString(e, version);
  ExpectComma(e);
  ReadString(e, credit);
  e.app.versionLine.assign(version.view());
  e.app.creditLine.assign(credit.view());
}

void Cmd_minimizewindow(Engine& e) { e.video().Minimize(); }

}  // namespace tavrel
