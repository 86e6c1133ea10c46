#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files replaced safely, as every save replaces a map: the bytes go to a temporary file beside the
// target (named and cleaned up as Gbx_Beside_Files says), flushed to disk and renamed over it, its
// symbolic links followed, its owner and permissions kept, and nothing but a regular file replaced.

// Writes Count plain bytes over File_Name that way. Only a regular file is replaced, or a new one
// made; any other existing target (FIFO, device node, socket, directory) is refused before anything
// is written by EIn_Out_Error, error number EISDIR for a directory and EINVAL otherwise, message
//   Cannot replace "NAME": it is not a regular file (KIND)
// where NAME is the name written to, followed by ` (a link to "REAL")` when it is a link, and KIND is
// "a FIFO", "a character device", "a block device", "a socket" or "a directory". The target keeps its
// permissions; a new file gets 0666 less the umask. First the target's temporary files left by
// processes of this machine that no longer run are removed (Gbx_Remove_Stale_Temporaries). True once
// written whole; false when the disk, the quota or the file size limit let fewer bytes be written,
// the temporary file removed and the target left as it was. Throws EIn_Out_Error on any other system
// failure (a target without write permission included), after removing the temporary file.
[[nodiscard]] bool Gbx_Replace_File_Bytes(const std::string& File_Name, const std::uint8_t* Bytes, std::uint32_t Count);

// Writes plain bytes to File_Name the way Gbx_Save_File writes a map: through a temporary file beside it
// that is flushed and renamed over it (a symbolic link is followed), keeping an existing file's
// permissions, refusing anything but a regular file. True once written whole; false on a short write
// (disk, quota or file size limit), the target left as it was. Throws EIn_Out_Error on any other failure.
[[nodiscard]] bool Gbx_Write_File(const std::string& File_Name, const std::vector<std::uint8_t>& Bytes);

// Whether the name itself is a symbolic link (whatever it points to, even nothing).
[[nodiscard]] bool Gbx_Is_Symbolic_Link(const std::string& File_Name);

// Whether a file (not a directory) of that name exists.
[[nodiscard]] bool Gbx_File_Exists(const std::string& File_Name);

// Copies a file byte for byte over Target, replacing it the way Gbx_Save_File replaces its
// target (a link followed, only a regular file replaced, stale temporary files removed; the copy
// gets the source's permissions). True once copied whole; false on a short write, the target left
// as it was. Throws EIn_Out_Error naming what was found on any other failure: a source that cannot
// be read ("Cannot read "SOURCE": REASON"), a target that is not a regular file (as Gbx_Save_File).
[[nodiscard]] bool Gbx_Replace_With_Copy(const std::string& Source, const std::string& Target);

// Gbx_Replace_With_Copy that never throws: false when the copy could not be made for any reason.
[[nodiscard]] bool Gbx_Copy_File(const std::string& Source, const std::string& Target);
