#pragma once

#include <string>
#include <string_view>

// The files a save makes beside the file it replaces, in the same folder and hidden: its temporary
// file, written and then renamed over the target, and its lock file (Gbx_Save_Lock). Their names,
// and the removal of temporary files that saves killed before they finished left behind.

// The folder that holds Path, to open it: "." for a bare name, "/" for a file at the root.
[[nodiscard]] std::string Gbx_Folder_Of(const std::string& Path);

// The file a save of File_Name writes: File_Name itself, or, when it is a symbolic link, the file it
// names (so that saving through a link replaces that file, not the link). File_Name when the link
// leads nowhere.
[[nodiscard]] std::string Gbx_Through_Links(const std::string& File_Name);

// This machine and PID namespace, as 16 lower-case hex digits: the 64-bit FNV-1a hash of the boot id
// and the PID namespace's id (the host's name where /proc cannot tell them). A process id is only
// meaningful under the same tag, so a temporary file under another tag (another host sharing the
// folder, a container, or this host before it restarted) is never taken for a dead save's.
[[nodiscard]] const std::string& Gbx_Machine_Tag();

// How the names of the temporary files of a target whose file name is Target_Base begin:
// ".BASE.korvane-save.TAG." where TAG is Gbx_Machine_Tag(), then come the saving process's id, a dot
// and 8 lower-case hex digits. The short form, for a name too long for the file system (a base near
// 255 bytes), is ".korvane-save.HASH.TAG.", HASH being the FNV-1a hash of the base in 16 hex digits.
[[nodiscard]] std::string Gbx_Temporary_Prefix(std::string_view Target_Base);
[[nodiscard]] std::string Gbx_Short_Temporary_Prefix(std::string_view Target_Base);
inline constexpr std::size_t Gbx_Temporary_Random_Digits = 8;

// Removes the temporary files of Target (a file's name after its links) that saves killed before
// they finished left behind: names of exactly the form above for this target and this machine's tag,
// whose process no longer runs, that are regular files of our own. A live process's file, one of
// another tag or of an older form without a tag, a symbolic link or anyone else's file is never
// touched. Best effort: what cannot be listed or removed stays.
void Gbx_Remove_Stale_Temporaries(const std::string& Target);

// The lock file of Target (a file's name after its links): ".BASE.korvane-lock" beside it, or
// ".korvane-lock.HASH" when that would be longer than a file name may be (255 bytes).
[[nodiscard]] std::string Gbx_Lock_File_Name(const std::string& Target);
