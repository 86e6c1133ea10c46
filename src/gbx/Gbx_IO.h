#pragma once

#include "gbx/Gbx_Codes.h"
#include "image/Base_Structure.h"

#include <cstdint>
#include <stdexcept>
#include <string>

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

// Reads the file whole, scrambles it and expands it into Image. Returns 0, 1001, 1002, 2001,
// 2002 or 2201; on any code but 0 Image is empty. Throws EIn_Out_Error on a system failure,
// leaving Image as passed; no file stays open.
[[nodiscard]] std::uint32_t Gbx_Load_File(const std::string& File_Name, TFlexible_Byte_Array& Image,
                                          std::uint8_t Xor_Key);

// Packs Image and writes the plain bytes to File_Name, or to File_Name + ".bad" when packing
// fails. The bytes go to a temporary file in the same folder that replaces the target only once
// written whole and flushed, so a failed write leaves the target as it was. Returns 0, 1102,
// 2101, 2102 or 2103; throws EIn_Out_Error on a system failure.
[[nodiscard]] std::uint32_t Gbx_Save_File(const std::string& File_Name, const TFlexible_Byte_Array& Image,
                                          std::uint32_t Packing_Mode, std::uint8_t Xor_Key);

// Whether a file (not a directory) of that name exists.
[[nodiscard]] bool Gbx_File_Exists(const std::string& File_Name);

// Copies a file byte for byte over Target, replacing it. False when the copy could not be
// made (a missing source, an unwritable target...); never throws.
[[nodiscard]] bool Gbx_Copy_File(const std::string& Source, const std::string& Target);
