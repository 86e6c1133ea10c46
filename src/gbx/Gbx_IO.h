#pragma once

#include "gbx/Gbx_Base_Structure.h"
#include "gbx/Gbx_Codes.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A failure of the operating system in file input and output: the system's error number and
// its message. Nothing else in the core throws.
class EIn_Out_Error : public std::runtime_error
{
public:
  EIn_Out_Error(int Error_Number, const std::string& Message);
  [[nodiscard]] int Error_Number() const { return System_Error_Number; }

private:
  int System_Error_Number;
};

// A whole file's plain bytes as read, or why they could not be.
enum class TGbx_File_Read_Status
{
  Ok,
  No_Such_File,   // nothing of that name
  Not_A_File,     // a directory, a FIFO, a device: anything but a regular file
  Not_Read_Whole, // fewer bytes arrived than its size, more followed them, or it is 4 GiB or larger
  System_Error    // any other failure of the system: Error_Number and Message say which
};

class TGbx_File_Read
{
public:
  TGbx_File_Read_Status Status = TGbx_File_Read_Status::Ok;
  int Error_Number = 0;
  std::string Message; // System_Error: the failure, naming the file
  TFlexible_Byte_Array Bytes; // the plain bytes, read straight into, never cleared first

  // The bytes read as a text of one character a byte, as name lists and other text files are read.
  [[nodiscard]] std::string Text() const { return {reinterpret_cast<const char*>(Bytes.Data()), Bytes.Length()}; }
};

// Reads a file whole (a symbolic link is followed): the one way the program reads a file. Never
// throws but for memory; no file stays open.
[[nodiscard]] TGbx_File_Read Gbx_Read_File(const std::string& File_Name);

// Why a read failed, in the system's words where the system gave the reason ("No such file or
// directory"); empty for a read that succeeded.
[[nodiscard]] std::string Gbx_File_Read_Reason(const TGbx_File_Read& Read);

// Reads the file whole, scrambles it and expands it into Image. Returns 0, 1001 (no such file,
// or the name is a directory or anything but a regular file), 1002 (fewer bytes arrived than
// the file's size, or more followed them), 2001, 2002 or 2201; on any code but 0 Image is
// empty. Throws EIn_Out_Error on a system failure, leaving Image as passed; no file stays open.
[[nodiscard]] std::uint32_t Gbx_Load_File(const std::string& File_Name, TFlexible_Byte_Array& Image,
                                          std::uint8_t Xor_Key);

// A file loaded in either body form: the literal runs the editor writes, or the LZO1X the game
// writes, which Gbx_Unpack refuses and Gbx_Lzo_Expand_File expands.
class TGbx_Loaded_File
{
public:
  std::uint32_t Code = 0;         // what Gbx_Load_File gives for the file (2201 for a game's body)
  bool Expanded_From_Lzo = false; // the body was refused as literal runs and expanded as LZO1X
  std::string Lzo_Refusal;        // why the body did not expand as LZO1X either, when it was tried
  std::uint8_t File_Type = Gbx_File_Type::Unknown; // Gbx_Get_File_Type of the file as read
  TGbx_Compression_Info Info;     // of the file as read
  std::uint32_t File_Length = 0;
  TFlexible_Byte_Array Image;     // the expanded image, scrambled, once Opened()

  [[nodiscard]] bool Opened() const { return Code == Gbx_Code::Ok || Expanded_From_Lzo; }
};

// Loads a file as Gbx_Load_File does; when unpacking refuses its body for any reason but not being
// a GBX file of the handled layout, tries the body as LZO1X. Throws EIn_Out_Error as Gbx_Load_File.
[[nodiscard]] TGbx_Loaded_File Gbx_Load_File_Any_Body(const std::string& File_Name, std::uint8_t Xor_Key);

// Packs Image and writes the plain bytes to File_Name, or to File_Name + ".bad" when packing
// fails (a symbolic link is followed). Only a regular file is replaced, or a new one made; any
// other existing target (FIFO, device node, socket, directory) is refused before anything is
// written by EIn_Out_Error, error number EISDIR for a directory and EINVAL otherwise, message
//   Cannot replace "NAME": it is not a regular file (KIND)
// where NAME is the name written to, followed by ` (a link to "REAL")` when it is a link, and
// KIND is "a FIFO", "a character device", "a block device", "a socket" or "a directory".
// The bytes go to a temporary file ".BASE.korvane-save.PID.RANDOM" beside the target (BASE its
// file name; ".korvane-save.HASH.PID.RANDOM" when that is too long a name), flushed to disk and
// renamed over the target, which keeps its permissions; a new file gets 0666 less the umask.
// First the target's temporary files left by processes that no longer run (regular files of
// the current user) are removed. Returns the packing code (0, 2101, 2102, 2103), or 1102 when
// the disk, the quota or the file size limit let fewer bytes be written: then the temporary
// file is removed and the target is left as it was. Throws EIn_Out_Error on any other system
// failure (a target without write permission included), after removing the temporary file.
[[nodiscard]] std::uint32_t Gbx_Save_File(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                                          std::uint32_t Packing_Mode, std::uint8_t Xor_Key);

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
// gets the source's permissions). False when the copy could not be made (a missing source, an
// unwritable target, a target that is not a regular file...); never throws.
[[nodiscard]] bool Gbx_Copy_File(const std::string& Source, const std::string& Target);
