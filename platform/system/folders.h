#pragma once
// Folders of the desktop and the engine's private temporary folder.
#include <string>

namespace tavrel {

// $XDG_CONFIG_HOME, or ~/.config.
std::string UserConfigFolder();
// $XDG_DATA_HOME, or ~/.local/share.
std::string UserDataFolder();
// Creates the folder and any missing parents; true when it exists after.
bool MakeFolders(const std::string& path);
// True when the engine can create files in the folder.
bool IsWritableFolder(const std::string& path);
// Creates a private folder under $TMPDIR (or /tmp); empty on failure.
std::string MakePrivateTempFolder();
// Removes the folder with everything in it; failures are ignored.
void RemoveFolderTree(const std::string& path);
// The absolute form of a path (symbolic links resolved); empty when it does
// not exist.
std::string AbsolutePath(const std::string& path);
// The last component of a path.
std::string BaseName(const std::string& path);

}  // namespace tavrel
