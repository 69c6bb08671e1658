// The choice commands: select, selgosub, selnum, csel and its helpers, and
// the colours and voices of choices and menus.
#include <string>
#include <vector>

#include "commands/game_reset.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "input/buttons.h"
#include "input/input_state.h"
#include "interp/call_stack.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/text_encoding.h"
#include "save/save_point.h"
#include "text/choice.h"
#include "text/lookback.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

// Steps over a comma and the blanks and line ends after it, when one comes
// next: an option list may go on over several lines.
bool NextListItem(Engine& e) {
  if (SkipBlanks(e) != ',') return false;
  ++e.pos;
  SkipBlanksAndNewlines(e);
  return true;
}

void CommaAcrossLines(Engine& e) {
  ExpectComma(e);
  SkipBlanksAndNewlines(e);
}

// Reads "text, label, text, label, …": options with an empty text are
// dropped with their labels, and at most `max` are kept.
void ReadTextLabelPairs(Engine& e, size_t max, std::vector<std::string>& texts, std::vector<std::string>& labels) {
  do {
    StrBuf text, label;
    ReadString(e, text);
    CommaAcrossLines(e);
    ReadLabel(e, label);
    if (text.view().empty() || texts.size() >= max) continue;
    texts.emplace_back(text.view());
    labels.emplace_back(label.view());
  } while (NextListItem(e));
}

void StoreChoice(Engine& e, const std::vector<std::string>& texts, const std::vector<std::string>* labels) {
  ChoiceState& c = e.text.choice;
  for (size_t i = 0; i < texts.size(); ++i) {
    c.texts[i] = texts[i];
    if (labels) c.labels[i] = (*labels)[i];
  }
}

// What follows a choice wait: false when the command is to end without
// acting on the choice (a system-menu routine broke in, a reset or a load).
bool ChoiceStands(Engine& e, int32_t chosen) {
  if (e.wait.waitBroken) return false;
  if (e.flags.sysMenuResetRequest || e.flags.menuResetRequest) {
    ResetGame(e);
    return false;
  }
  if (e.wait.loadInterrupt) {
    e.wait.loadInterrupt = false;
    return false;
  }
  return chosen >= 0;
}

// A choice with nothing to pick would wait for ever.
void RequireOptions(Engine& e, const std::vector<std::string>& texts, const char* command) {
  if (texts.empty()) ShowErrorF(e, "エラー", "%sに選択肢がありません。", command);
}

void SelectAndJump(Engine& e, bool call) {
  std::vector<std::string> texts, labels;
  ReadTextLabelPairs(e, kChoiceMax, texts, labels);
  RequireOptions(e, texts, call ? "selgosub" : "select");
  StoreChoice(e, texts, &labels);
  const int32_t chosen = ChoiceWait(e, texts);
  if (!ChoiceStands(e, chosen)) return;
  ClearTextWindow(e);
  LookbackCommit(e);
  if (call) {
    if (e.stack.depth > kCallStackSize - 1) ShowErrorF(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
    PushReturn(e, e.pos);
  }
  GotoLabel(e, e.text.choice.labels[static_cast<size_t>(chosen)]);
}

int32_t ReadColorArg(Engine& e, const char* messageUtf8) {
  SkipBlanks(e);
  const char* at = e.script.data() + e.pos;
  if (*at != '#') ShowError(e, Utf8ToSjis("エラー"), Utf8ToSjis(messageUtf8));
  const int32_t rgb = ReadColor(e, at + 1);
  e.pos += 7;
  return rgb;
}

template <size_t N>
void ReadNames(Engine& e, std::array<std::string, N>& out) {
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(e);
    StrBuf name;
    ReadString(e, name);
    out[i] = name.view();
  }
}

int32_t CselIndex(Engine& e, int32_t n, const char* command) {
  if (n < 0 || n >= e.text.choice.cselCount) {
    ShowErrorF(e, "エラー", "%sの選択肢番号%dは範囲外です。", command, n);
  }
  return n;
}

}  // namespace

void Cmd_select(Engine& e) { SelectAndJump(e, false); }
void Cmd_selgosub(Engine& e) { SelectAndJump(e, true); }

void Cmd_selnum(Engine& e) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", "selnumの第一引数は数値変数です。");
  std::vector<std::string> texts;
  while (NextListItem(e)) {
    StrBuf text;
    ReadString(e, text);
    if (text.view().empty() || texts.size() >= static_cast<size_t>(kChoiceMax)) continue;
    texts.emplace_back(text.view());
  }
  RequireOptions(e, texts, "selnum");
  StoreChoice(e, texts, nullptr);
  const int32_t chosen = ChoiceWait(e, texts);
  ClearTextWindow(e);
  LookbackCommit(e);
  if (!ChoiceStands(e, chosen)) return;
  SetNumVar(e, v, chosen);
}

void Cmd_selectcolor(Engine& e) {
  ChoiceState& c = e.text.choice;
  c.highlightColor = ReadColorArg(e, "selectcolorのパラメータが違います。");
  ExpectComma(e);
  c.color = ReadColorArg(e, "selectcolorのパラメータが違います。");
}

void Cmd_menuselectcolor(Engine& e) {
  ChoiceState& c = e.text.choice;
  c.menuHighlightColor = ReadColorArg(e, "menuselectcolorのパラメータが違います。");
  ExpectComma(e);
  c.menuColor = ReadColorArg(e, "menuselectcolorのパラメータが違います。");
  ExpectComma(e);
  c.menuDisabledColor = ReadColorArg(e, "menuselectcolorのパラメータが違います。");
}

void Cmd_selectvoice(Engine& e) { ReadNames(e, e.text.choice.voices); }
void Cmd_menuselectvoice(Engine& e) { ReadNames(e, e.text.choice.menuVoices); }

// csel: the options go to the customsel routine, which builds its own
// choice screen.
void Cmd_csel(Engine& e) {
  std::vector<std::string> texts, labels;
  ReadTextLabelPairs(e, kCselMax, texts, labels);
  ChoiceState& c = e.text.choice;
  for (size_t i = 0; i < texts.size(); ++i) {
    c.cselTexts[i] = texts[i];
    c.labels[i] = labels[i];
  }
  c.cselCount = static_cast<int32_t>(texts.size());
  ClearSavePoint(e);
  ShowWindowForChoice(e, true);
  GotoLabel(e, "customsel");
}

void Cmd_cselgoto(Engine& e) {
  const int32_t n = CselIndex(e, ReadExpression(e), "cselgoto");
  ClearTextWindow(e);
  LookbackCommit(e);
  GotoLabel(e, e.text.choice.labels[static_cast<size_t>(n)]);
}

void Cmd_getcselnum(Engine& e) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", "getcselnumの第一引数は数字変数です。");
  SetNumVar(e, v, e.text.choice.cselCount);
}

void Cmd_getcselstr(Engine& e) {
  const int32_t v = ReadVarTarget(e, '$', "構文エラー", "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  const int32_t n = CselIndex(e, ReadExpression(e), "getcselstr");
  e.vars.str[v] = e.text.choice.cselTexts[static_cast<size_t>(n)];
}

// cselbtn n, number, x, y: a button whose face is csel option n, drawn as
// text from (x, y).
void Cmd_cselbtn(Engine& e) {
  const int32_t n = ReadExpression(e);
  ExpectComma(e);
  const int32_t number = ReadExpression(e);
  ExpectComma(e);
  const int32_t x = ReadExpression(e);
  ExpectComma(e);
  const int32_t y = ReadExpression(e);
  CselIndex(e, n, "cselbtn");
  const TextState& t = e.text;
  const int32_t bytes = static_cast<int32_t>(t.choice.cselTexts[static_cast<size_t>(n)].size());
  ButtonEntry b;
  b.number = number;
  b.left = x;
  b.top = y;
  b.width = t.vertical ? t.pitchX : bytes * t.pitchX / 2;
  b.height = t.vertical ? bytes * t.pitchY / 2 : t.pitchY;
  b.sourceX = -1 - n;
  AddButton(e, b);
}

}  // namespace tavrel
