#pragma once

#include "gbx/Gbx_Base_Structure.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <string>
#include <vector>

// Reading challenge files in either body form, and writing them back after a backup copy.

// A file read and expanded. On failure Error is one line saying why (the caller puts the file's
// name in front), carrying the core's code where the core gave one.
class TTool_Loaded_File
{
public:
  bool Ok = false;
  std::string Error;
  std::uint32_t Code = 0;                 // the core's code of the failure, 0 when there is none
  std::uint8_t File_Type = 39;            // Gbx_Get_File_Type of the file as read
  TGbx_Compression_Info Info;             // of the file as read
  bool Compressed = false;                // the body held real LZO1X compression
  std::uint32_t File_Length = 0;
  TFlexible_Byte_Array Image;             // the expanded image, scrambled with the key given
};

// Reads the file whole. A body of literal runs is expanded by the core (Gbx_Unpack); any other
// body of a recognised GBX file is then tried as LZO1X. Never throws.
[[nodiscard]] TTool_Loaded_File Tool_Load_File(const std::string& Path, std::uint8_t Xor_Key);

// The plain bytes of a file; false with the system's reason in Error when it cannot be read.
[[nodiscard]] bool Tool_Read_File(const std::string& Path, std::vector<std::uint8_t>& Bytes, std::string& Error);

// The first of Path.bak1 ... Path.bak9 that does not exist yet; empty when all nine do.
[[nodiscard]] std::string Tool_Free_Backup_Name(const std::string& Path);

class TTool_Saved_File
{
public:
  bool Ok = false;
  std::string Error;       // one line, as for loading
  std::string Backup_Name; // the copy made before writing, empty when none was made
};

// Saves Image over Path through Gbx_Save_File, after copying Path to its first free backup name
// when Make_Backup is set (and Path exists). Refuses, writing nothing, when all nine backup names
// are taken or the copy fails: the tool never overwrites a map it could not back up first.
[[nodiscard]] TTool_Saved_File Tool_Save_File(const std::string& Path, const TFlexible_Byte_Array& Image,
                                              bool Make_Backup, std::uint8_t Xor_Key);
