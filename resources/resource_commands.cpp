// Archives and unpacker plug-ins.
#include "core/engine.h"
#include "core/strings.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "resources/resource_state.h"

namespace tavrel {
namespace {

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = AsciiLower(c);
  }
  return out;
}

void ArchivesOn(Engine& e, int32_t shift) {
  e.resources.archive.on = true;
  e.resources.archive.shift = shift;
}

}  // namespace

// arc "archive|plug-in": an archive read by an unpacker plug-in.
void Cmd_arc(Engine& e) {
  StrBuf registration;
  ReadString(e, registration);
  if (static_cast<int>(e.resources.unpackers.size()) >= kMaxUnpackers) ShowErrorF(e, "エラー", "SPI設定が多すぎます。");
  e.resources.unpackers.push_back(Lowered(registration.view()));
}

void Cmd_zrc(Engine& e) { ArchivesOn(e, 0); }
void Cmd_zr2(Engine& e) { ArchivesOn(e, 1); }
void Cmd_zr3(Engine& e) { ArchivesOn(e, 2); }

// zrcdir folder: where the archives are; one trailing '\' is dropped.
void Cmd_zrcdir(Engine& e) {
  StrBuf folder;
  ReadString(e, folder);
  std::string f(folder.view());
  if (!f.empty() && f.back() == '\\') f.pop_back();
  e.resources.archive.mainFolder = std::move(f);
}

// addzrcdir folder: a second folder of archives, searched after the first.
void Cmd_addzrcdir(Engine& e) {
  StrBuf folder;
  ReadString(e, folder);
  e.resources.archive.extraFolder.assign(folder.view());
}

}  // namespace tavrel
