// tavrel-pack: packs the files of a game for the Tavrel engine.
//
//   tavrel-pack archive [--variant zrc|zr2|zr3] [--lzss] [--spb-bitmaps] [-v] FOLDER OUTPUT
//   tavrel-pack script [--key dat|zat] FOLDER OUTPUT
//
// Exit codes: 0 written, 1 the input cannot be packed or the output cannot
// be written, 2 a bad command line.
#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "interp/container_keys.h"
#include "platform/files/file_io.h"
#include "tools/pack/script_container.h"
#include "tools/pack/zrc_writer.h"

namespace {

using namespace tavrel;
using namespace tavrel::pack;

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadCommandLine = 2;

// The kind arrives as a plain byte, so the line after the switch answers "?" for a value outside
// the three known kinds.
const char* KindName(uint8_t kind) {
  switch (kind) {
    case kEntryStored:
      return "stored";
    case kEntrySpb:
      return "spb";
    case kEntryLzss:
      return "lzss";
  }
  return "?";
}

// Returns the exit code as well as printing, so that a caller can report an error and leave in one
// statement.
int Fail(const std::string& message) {
  std::cerr << "tavrel-pack: " << message << "\n";
  return kExitFailed;
}

// Builds the complete archive in memory through PackFolder and only then touches the disk, so
// input that cannot be packed leaves an existing output file as it was. The listing and the
// summary come after the write and therefore describe an archive that was really written.
int WriteArchive(const std::string& folder, const std::string& output, const std::string& variant, bool lzss,
                 bool spbBitmaps, bool verbose) {
  static const std::map<std::string, int> kLeadingBytes = {{"zrc", 0}, {"zr2", 1}, {"zr3", 2}};
  PackOptions options;
  // at() throws for a name that is not in the map. The IsMember check on --variant and its default
  // "zrc" keep the name to these three; a new variant has to be added in both places.
  options.leadingBytes = kLeadingBytes.at(variant);
  options.lzss = lzss;
  options.spbBitmaps = spbBitmaps;
  std::string archive, error;
  std::vector<PackedFile> files;
  // The output path is handed over as the path to skip, so an archive left by an earlier run
  // inside the folder is not packed into its successor.
  if (!PackFolder(folder, options, output, &archive, &files, &error)) return Fail(error);
  if (!WriteFileAtomically(output, archive)) return Fail("cannot write " + output);
  if (verbose) {
    for (const PackedFile& f : files) {
      std::cout << KindName(f.kind) << "\t" << f.originalSize << "\t" << f.storedSize << "\t" << f.path << "\n";
    }
  }
  std::cout << output << ": " << files.size() << " files, " << archive.size() << " bytes\n";
  return kExitWritten;
}

// The key comes by value because an empty one is filled in here from the output's extension. That
// choice is made before the folder is read, so an undecidable name is reported as a command line
// error without any work done.
int WriteScript(const std::string& folder, const std::string& output, std::string key) {
  if (key.empty()) {
    std::string extension = std::filesystem::path(output).extension().string();
    // Lower-casing lets TAVRMAIN.ZAT work too: its extension ".ZAT" becomes ".zat" and selects the
    // key "zat". The cast to unsigned char is needed because tolower is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".dat") {
      key = "dat";
    } else if (extension == ".zat") {
      key = "zat";
    } else {
      std::cerr << "tavrel-pack: cannot tell the container from the name " << output
                << ": name it tavrmain.dat or tavrmain.zat, or give --key\n";
      return kExitBadCommandLine;
    }
  }
  std::string image, error;
  int filesRead = 0;
  if (!JoinScriptFiles(folder, &image, &filesRead, &error)) return Fail(error);
  // The key is "dat" or "zat" by now, either checked by the option or set above, so everything
  // other than "zat" means the dat key.
  const uint8_t keyByte = key == "zat" ? kZatContainerKey : kDatContainerKey;
  if (!WriteFileAtomically(output, ScrambleScript(image, keyByte))) return Fail("cannot write " + output);
  // The size of the unscrambled image is also the size of the container, since scrambling changes
  // bytes but not their number.
  std::cout << output << ": " << filesRead << " script files, " << image.size() << " bytes\n";
  return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Packs the files of a game for the Tavrel engine: archives and the script container.",
               "tavrel-pack"};
  app.set_version_flag("--version", std::string("tavrel-pack ") + TAVREL_VERSION_STRING);
  // Exactly one subcommand must be given. The end of main relies on this: when "archive" was not
  // parsed, it must have been "script".
  app.require_subcommand(1);
  app.footer(
      "Examples:\n"
      "  tavrel-pack archive --lzss --spb-bitmaps data game/arc.zrc\n"
      "  tavrel-pack script scripts game/tavrmain.dat\n"
      "Run a subcommand with --help for its details.\n\n"
      "Exit codes: 0 written, 1 the input cannot be packed or the output cannot be written, 2 a bad command "
      "line.");

  // The options are bound to these variables by reference and filled in during parse, so they must
  // live until it is done. Both subcommands write to the same folder and output, which works
  // because only one of them runs.
  std::string folder, output, variant = "zrc", key;
  bool lzss = false, spbBitmaps = false, verbose = false;

  CLI::App* archive = app.add_subcommand("archive", "write an archive (arc.zrc, arc1.zrc ... arc9.zrc) of a folder");
  // A missing folder is caught while parsing and so ends with exit code 2, before PackFolder makes
  // its own check.
  archive->add_option("FOLDER", folder, "every file below it becomes an entry")->required()->check(CLI::ExistingDirectory);
  archive->add_option("OUTPUT", output, "the archive file to write; left out of the archive if inside FOLDER")
      ->required();
  archive->add_option("--variant", variant, "zrc (the default), or zr2 or zr3 for the games that use those commands")
      ->check(CLI::IsMember({"zrc", "zr2", "zr3"}));
  archive->add_flag("--lzss", lzss, "compress files with LZSS where that makes them smaller (default: stored)");
  archive->add_flag("--spb-bitmaps", spbBitmaps, "store 24-bit bitmaps as SPB pictures (default: LZSS)");
  archive->add_flag("-v,--verbose", verbose, "list every entry: method, original size, stored size, file");
  archive->footer(
      "Entry names are the paths relative to FOLDER in Shift-JIS, lower-cased, with '\\' between folders, as "
      "scripts name them. Bitmaps (names ending in bmp) are always compressed, since the engine does not load "
      "stored ones: as SPB with --spb-bitmaps when they are uncompressed 24-bit pictures, otherwise with LZSS. "
      "Names ending in jpg are always stored, since the engine reads archived JPEG pictures as they are. The "
      "engine searches arc.zrc, then arc1.zrc ... arc9.zrc up to the first missing one, and finds loose files "
      "in the game folder before archived ones.");

  CLI::App* script = app.add_subcommand("script", "write the script container tavrmain.dat or tavrmain.zat");
  script->add_option("FOLDER", folder, "the folder of the numbered script files")->required()->check(CLI::ExistingDirectory);
  script->add_option("OUTPUT", output, "the container to write (tavrmain.dat or tavrmain.zat)")->required();
  // No default is set: the key stays empty when the option is absent, and WriteScript takes that
  // as the sign to look at the extension.
  script->add_option("--key", key, "dat or zat: the container's scrambling (default: from OUTPUT's extension)")
      ->check(CLI::IsMember({"dat", "zat"}));
  script->footer(
      "The script files 0.txt ... 99.txt (for 0 ... 9 also 00.txt ... 09.txt when N.txt is missing) are joined "
      "as the engine joins them: in number order, each read as text (CR LF becomes LF, a Ctrl-Z ends the file) "
      "and followed by one LF, also for the numbers that have no file. The container holds that text without "
      "its last LF, each byte scrambled with the container's key; the engine restores the LF when it reads the "
      "container, so the game runs exactly the same script, and its read flags and saves stay valid. The "
      "engine uses the container only when neither 0.txt nor 00.txt is in the game folder; tavrmain.zat wins "
      "over tavrmain.dat. Error messages of a game run from a container name file 99 and count lines from the "
      "start of the whole script.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Requests for help or the version also arrive here as exceptions, with code 0; exit prints
    // the text or the error message that belongs to them.
    int code = app.exit(error);
    // The library's own nonzero codes, such as 106 for a missing required argument, are folded
    // into the one documented code 2.
    return code == 0 ? kExitWritten : kExitBadCommandLine;
  }
  if (archive->parsed()) return WriteArchive(folder, output, variant, lzss, spbBitmaps, verbose);
  return WriteScript(folder, output, key);
}
