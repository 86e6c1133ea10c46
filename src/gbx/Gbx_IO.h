#pragma once

#include "gbx/Gbx_Base_Structure.h"
#include "gbx/Gbx_Codes.h"
#include "gbx/Gbx_File_Read.h"
#include "gbx/Gbx_File_Replace.h"
#include "gbx/Gbx_File_Stamp.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "gbx/Gbx_System.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>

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
  std::string Read_Reason;        // codes 1001 and 1002: why the bytes were not read (Gbx_File_Read_Reason)
  bool Expanded_From_Lzo = false; // the body was refused as literal runs and expanded as LZO1X
  std::string Lzo_Refusal;        // why the body did not expand as LZO1X either, when it was tried
  std::uint8_t File_Type = Gbx_File_Type::Unknown; // Gbx_Get_File_Type of the file as read
  TGbx_Compression_Info Info;     // of the file as read
  std::uint32_t File_Length = 0;
  TFlexible_Byte_Array Image;     // the expanded image, scrambled, once Opened()
  TGbx_File_Stamp Stamp;          // of the file as it was read, when it was

  [[nodiscard]] bool Opened() const { return Code == Gbx_Code::Ok || Expanded_From_Lzo; }
};

// Loads a file as Gbx_Load_File does; when unpacking refuses its body for any reason but not being
// a GBX file of the handled layout, tries the body as LZO1X. Throws EIn_Out_Error as Gbx_Load_File.
[[nodiscard]] TGbx_Loaded_File Gbx_Load_File_Any_Body(const std::string& File_Name, std::uint8_t Xor_Key);

// Loads bytes already read (Gbx_Read_File, Gbx_Read_Descriptor) as Gbx_Load_File_Any_Body loads a file;
// a failed read gives 1001 or 1002 with its reason, or throws EIn_Out_Error for a system failure.
[[nodiscard]] TGbx_Loaded_File Gbx_Load_Read_Any_Body(TGbx_File_Read Read, std::uint8_t Xor_Key);

// Packs Image and writes the plain bytes to File_Name, or to File_Name + ".bad" when packing
// fails (a symbolic link is followed). Only a regular file is replaced, or a new one made; any
// other existing target (FIFO, device node, socket, directory) is refused before anything is
// written by EIn_Out_Error, error number EISDIR for a directory and EINVAL otherwise, message
//   Cannot replace "NAME": it is not a regular file (KIND)
// where NAME is the name written to, followed by ` (a link to "REAL")` when it is a link, and
// KIND is "a FIFO", "a character device", "a block device", "a socket" or "a directory".
// The bytes go to a temporary file beside the target (named as Gbx_Temporary_Prefix says), flushed
// to disk and renamed over the target, which keeps its permissions; a new file gets 0666 less the
// umask. First the target's temporary files left by processes of this machine that no longer run
// (regular files of the current user) are removed (Gbx_Remove_Stale_Temporaries). The save lock is
// the caller's to hold (Gbx_Lock_For_Saving), from before it read what it saves. Returns the packing
// code (0, 2101, 2102, 2103), or 1102 when the disk, the quota or the file size limit let fewer bytes
// be written: then the temporary file is removed and the target is left as it was. Throws EIn_Out_Error on any other system
// failure (a target without write permission included), after removing the temporary file.
[[nodiscard]] std::uint32_t Gbx_Save_File(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                                          std::uint32_t Packing_Mode, std::uint8_t Xor_Key);
