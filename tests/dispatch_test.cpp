// The dispatcher (user commands, the leading '_', define-only commands,
// voice statements, invalid names) and the command table.
#include <gtest/gtest.h>
#include <set>
#include <string_view>

#include "core/name_table.h"
#include "interp/command_table.h"
#include "interp/dispatch.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// Every command the engine has once all subsystems are in.
constexpr std::string_view kAllCommands[] = {
    "abssetcursor", "add", "addzrcdir", "allsphide", "allspresume", "amsp", "arc", "atoi", "autoclick",
    "automode", "automode_time", "avi", "bar", "barclear", "bg", "bgalia", "bgm", "bgmdownmode", "bgmfadein",
    "bgmfadeout", "bgmonce", "bgmsave", "bgmstop", "bgmvol", "blt", "bmpcut", "br", "break", "btn", "btnarea",
    "btncancel", "btndef", "btndown", "btnnowindowerase", "btntime", "btntime2", "btntimer", "btnwait",
    "btnwait2", "bw2a", "bw2a2", "bw2a3", "caption", "cdfadeout", "cell", "cellcheckexbtn", "cellcheckspbtn",
    "chainbmp", "checkpage", "chkdbg", "chvol", "cl", "click", "clickpos", "clickstr", "clickvoice", "cmp",
    "convgif", "cos", "createdebugwindow", "createdummy", "csel", "cselbtn", "cselgoto", "csp", "ctrlalt",
    "date", "dec", "defaultfont", "defaultspeed", "defbgmvol", "definereset", "defmp3vol", "defsevol",
    "defsub", "defvoicevol", "delay", "delbgmvol", "delbtn", "deletemenu", "deletescreenshot", "dim", "div",
    "draw", "drawbg", "drawbg2", "drawclear", "drawfill", "drawsp", "drawsp2", "drawtext", "dsound", "dwave",
    "dwaveload", "dwaveloop", "dwaveplay", "dwaveplayloop", "dwavestop", "effect", "effectblank", "effectcut",
    "end", "erasetextwindow", "errorsave", "escoutcursor", "exbtn", "exbtn_d", "exec_dll", "existspbtn",
    "filecreate", "fileexist", "filelog", "fileremove", "flushout", "font2bmp", "for", "game", "getbgmvol",
    "getbtntimer", "getcdvol", "getcselnum", "getcselstr", "getcursor", "getcursorpos", "geteffectspeed",
    "getenter", "getfunction", "getini", "getinsert", "getlog", "getmousepos", "getmp3vol", "getnextline",
    "getpage", "getpageup", "getparam", "getreg", "getret", "getscreenshot", "getsevol", "gettab", "gettag",
    "gettext", "gettimer", "getversion", "getvoicevol", "getzxc", "globalon", "gosub", "goto", "grptest",
    "humanorder", "humanpos", "humanz", "if", "inc", "indent", "input", "inputnum", "inputstr", "insertmenu",
    "intlimit", "isdown", "isfull", "ispage", "isskip", "itoa", "itoa2", "jpegmode", "jumpb", "jumpf",
    "kidokumode", "kidokuskip", "killmenu", "labelexist", "labellog", "layermessage", "ld", "len", "linepage",
    "linepage2", "linkcolor", "loadgame", "loadgosub", "locate", "logsp", "logsp2", "logsph", "logsph2",
    "lookbackbutton", "lookbackcolor", "lookbackflush", "lookbackoff", "lookbackon", "lookbacksp",
    "lookbackvoice", "loopbgm", "loopbgmstop", "lr_trap", "lr_trap2", "lrclick", "lsp", "lsph", "maskbtn",
    "maxkaisoupage", "menu_automode", "menu_cd_off", "menu_cd_on", "menu_click_def", "menu_click_page",
    "menu_dwavvol", "menu_end", "menu_full", "menu_window", "menuselectcolor", "menuselectvoice",
    "menusetwindow", "mesbox", "mid", "minimizewindow", "mod", "mode_ext", "mode_kanade", "mode_saya",
    "mode_wave_demo", "monocro", "mousecursor", "mov", "mov10", "mov3", "mov4", "mov5", "mov6", "mov7",
    "mov8", "mov9", "movemousecursor", "movie", "movl", "mp3", "mp3fadein", "mp3fadeout", "mp3loop",
    "mp3save", "mp3stop", "mp3vol", "mpegplay", "mpegplay2", "msp", "mul", "nega", "next", "nodv",
    "noloaderror", "noreturn", "noteraseman", "notif", "numalias", "ofscpy", "okcancelbox", "play",
    "playonce", "playstop", "pretextgosub", "print", "prnum", "prnumclear", "puttext", "quake", "quakex",
    "quakey", "readfile", "repaint", "reset", "resetcdrestorevol", "resetmenu", "resettimer", "restorecdvol",
    "return", "rgosub", "rlookback", "rmenu", "rmode", "rnd", "rnd2", "roff", "rubyoff", "rubyon", "savedir",
    "savefileexist", "savegame", "savename", "savenumber", "saveoff", "saveon", "savescreenshot",
    "savescreenshot2", "savetime", "select", "selectbtnwait", "selectcolor", "selectvoice", "selgosub",
    "selnum", "setcdrestorevol", "setcdvol", "setcolor", "setcursor", "seteffectspeed", "setfont", "setlayer",
    "settextspeed", "setwindow", "setwindow2", "setwindow3", "sevol", "shadedistance", "shell", "sin", "skip",
    "skipoff", "soundpressplgin", "sp_rgb_gradation", "spbtn", "spbtn2", "spclclk", "spfont", "spi", "split",
    "spreload", "spstr", "spwait", "stop", "stralias", "sub", "swf", "systemcall", "tablegoto", "tal", "tan",
    "tateyoko", "tbtnwait", "testfunc", "texec", "textbtnwait", "textclear", "textcommit", "textfield",
    "textgosub", "texthide", "textmode", "textoff", "texton", "textshow", "textspeed", "textspeeddefault",
    "time", "timertrap", "transbtn", "transmode", "trap", "trap2", "underline", "useescspc", "usewheel",
    "versionstr", "voicevol", "voltest", "vsp", "wait", "waittimer", "wave", "waveloop", "wavestop",
    "windowback", "windowchip", "windoweffect", "winexec", "yesnobox", "yugami", "zenkakko", "zr2", "zr3",
    "zrc", "zrcdir",
};

// The commands accepted only in the define block.
constexpr std::string_view kDefineOnly[] = {
    "arc", "automode", "bgalia", "btnnowindowerase", "chkdbg", "clickstr", "clickvoice", "createdebugwindow",
    "createdummy", "ctrlalt", "defaultfont", "defaultspeed", "defbgmvol", "defmp3vol", "defsevol", "defsub",
    "defvoicevol", "delbgmvol", "deletemenu", "dim", "dsound", "effect", "effectblank", "effectcut",
    "errorsave", "filelog", "game", "globalon", "humanpos", "humanz", "insertmenu", "intlimit", "jpegmode",
    "kidokuskip", "killmenu", "labellog", "linepage", "linepage2", "linkcolor", "loadgosub", "lookbackbutton",
    "lookbackcolor", "lookbacksp", "lookbackvoice", "maxkaisoupage", "menuselectcolor", "menuselectvoice",
    "menusetwindow", "mode_ext", "mode_kanade", "mode_saya", "mode_wave_demo", "nodv", "noloaderror",
    "noteraseman", "numalias", "pretextgosub", "resetmenu", "rgosub", "rlookback", "rmenu", "roff", "savedir",
    "savename", "savenumber", "selectcolor", "selectvoice", "setlayer", "settextspeed", "shadedistance",
    "soundpressplgin", "spfont", "spi", "stralias", "textgosub", "transmode", "underline", "useescspc",
    "usewheel", "versionstr", "windowback", "windowchip", "zenkakko", "zr2", "zr3", "zrc", "zrcdir",
};

// Checks the two hand-written lists before the next test relies on them. They are kept apart from
// the engine's own table, so a new command has to be added here by hand, and the counts below
// raised with it.
TEST(CommandTable, ReferenceListsAreComplete) {
  // The fixed counts catch a name dropped or added by a slip in editing, which the duplicate
  // checks below would let through.
  EXPECT_EQ(std::size(kAllCommands), 385u);
  EXPECT_EQ(std::size(kDefineOnly), 87u);
  std::set<std::string_view> all(std::begin(kAllCommands), std::end(kAllCommands));
  std::set<std::string_view> defineOnly(std::begin(kDefineOnly), std::end(kDefineOnly));
  // A set keeps one copy of equal names, so a repeated name makes it smaller than its array.
  EXPECT_EQ(all.size(), std::size(kAllCommands)) << "a name is listed twice";
  EXPECT_EQ(defineOnly.size(), std::size(kDefineOnly)) << "a name is listed twice";
  // The define-only list must be a subset of the full one. A misspelled name in it fails here,
  // since the full list does not hold that spelling.
  for (std::string_view name : kDefineOnly) EXPECT_TRUE(all.count(name)) << name;
}

// Walks the engine's table and holds each row against the lists. The check runs in this direction
// only: a listed name that has no row is not reported, while a row whose name is not listed fails.
TEST(CommandTable, EveryRowIsAKnownCommandInItsGroup) {
  std::set<std::string_view> all(std::begin(kAllCommands), std::end(kAllCommands));
  std::set<std::string_view> defineOnly(std::begin(kDefineOnly), std::end(kDefineOnly));
  std::set<std::string_view> seen;
  for (const CommandEntry& row : CommandTable()) {
    // insert() returns false in its second member when the name is already in the set, so the
    // second row of a duplicated name is the one reported.
    EXPECT_TRUE(seen.insert(row.name).second) << "registered twice: " << row.name;
    EXPECT_TRUE(all.count(row.name)) << "not a command of the engine: " << row.name;
    // Comparing two truth values catches both mistakes: a define-only command registered for
    // another phase, and an ordinary command registered as define-only.
    EXPECT_EQ(row.phase == Phase::kDefineOnly, defineOnly.count(row.name) == 1) << "wrong group: " << row.name;
    EXPECT_NE(row.handler, nullptr) << row.name;
    // The lookup takes the name together with its hash, and must return the address of this very
    // row. An equal copy, or another row reached through a hash collision, would fail.
    EXPECT_EQ(FindCommand(row.name, NameHash(row.name)), &row) << row.name;
  }
  // A name in no row, passed with its own correct hash, must end in a null pointer and not in some
  // neighbouring row.
  EXPECT_EQ(FindCommand("nosuchcommand", NameHash("nosuchcommand")), nullptr);
}

// A user command takes the name before the built-in command, in any letter
// case; a leading '_' reaches the built-in one.
TEST(Dispatch, UserCommandShadowsBuiltInUnlessUnderscored) {
  // The first string is the define block, the second the script that runs after it. The 'end'
  // before *inc keeps the script from running on into the subroutine, and getparam takes the
  // argument from the calling line.
  GameRun r = RunGame("defsub inc",
                      "inc %0\nINC %0\n_inc %0\n_INC %0\nend\n"
                      "*inc\ngetparam %5\nadd %1, 10\nreturn");
  // ASSERT leaves the test here, so the variables of a failed run are not compared and the
  // script's errors are shown instead.
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Two calls reach *inc and each adds 10. If INC in capitals missed the user command, this would
  // be 10 and %0 below would be 3.
  EXPECT_EQ(r.engine->vars.num[1], 20);
  // Only the two underscored lines raise %0, once each, as *inc itself never writes to it.
  EXPECT_EQ(r.engine->vars.num[0], 2);
}

TEST(Dispatch, InvalidCommands) {
  struct Case {
    // Goes into the define block, and is empty unless the case needs a user command.
    const char* define;
    const char* start;
    // The message gives the name without its leading '_', so "_foo" and "foo 1" expect the same
    // text.
    const char* message;
  } cases[] = {
      {"", "foo 1", "不正な命令\"foo\"です。"},
      {"", "_foo", "不正な命令\"foo\"です。"},
      // Define-only commands do not exist in the game phase.
      {"", "numalias abc, 1", "不正な命令\"numalias\"です。"},
      {"", "defsub abc", "不正な命令\"defsub\"です。"},
      {"", "game", "不正な命令\"game\"です。"},
      // A user command is no built-in command.
      {"defsub mine", "_mine", "不正な命令\"mine\"です。"},
  };
  for (const Case& c : cases) {
    // The error ends the run, so each case gets a game of its own. The *mine label is there for
    // the case that declares it with defsub; the other cases do not use it.
    GameRun r = RunGame(c.define, std::string(c.start) + "\nend\n*mine\nreturn");
    ExpectFatal(r, "構文エラー", c.message, c.start);
  }
}

// Names beginning with v, dv or mv that are no command are voice
// statements: they read no arguments, so the rest of the line is the next
// statement. A define-only command beginning with v is one in the game
// phase. (noloaderror: the voice files do not exist.)
TEST(Dispatch, VoiceStatements) {
  // "v001" stands in the define block too, after noloaderror, so voice statements are accepted in
  // both phases. "DV002" covers capitals, and "vsp2x" shows that the whole name is compared:
  // starting with the command name vsp does not make it that command.
  GameRun r = RunGame("noloaderror\nv001", "v001 mov %0, 1\nDV002\nmv_003:mov %1, 2\nversionstr\nvsp2x\nend");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Set by the mov that follows v001 on the same line. Had v001 taken the rest of the line as
  // arguments, %0 would still be 0.
  EXPECT_EQ(r.engine->vars.num[0], 1);
  EXPECT_EQ(r.engine->vars.num[1], 2);
  // The voice names must not leave anything in the transcript.
  EXPECT_EQ(r.transcript, "");
}

// The 1,000th nested user-command call succeeds; the 1,001st overflows
// the stack.
TEST(Dispatch, UserCommandNesting) {
  // Each call raises %0 and calls rec again while %0 is below the limit in %1, so %0 counts the
  // calls entered. No call returns: the deepest one reaches 'end'.
  const char* body = "\n*rec\ninc %0\nif %0 < %1 rec\nend";
  GameRun ok = RunGame("defsub rec", std::string("mov %1, 1000\nrec") + body);
  ASSERT_EQ(ok.exitCode, 0) << ok.errors;
  // 'end' stops the game with the calls still open, so the depth equals their number. In the
  // 1,000th call %0 is 1000, 1000 < 1000 is false, and the recursion stops.
  EXPECT_EQ(ok.engine->stack.depth, 1000);
  // With the limit one higher, the 1,000th call finds 1000 < 1001 and tries one more.
  GameRun over = RunGame("defsub rec", std::string("mov %1, 1001\nrec") + body);
  ExpectFatal(over, "スタックエラー", "defsub文のせいでスタックが溢れました。", "1001 calls");
  // The refused call never reached its inc, so %0 stays at the number of calls that succeeded.
  EXPECT_EQ(over.engine->vars.num[0], 1000);
}

}  // namespace
}  // namespace tavrel::test
