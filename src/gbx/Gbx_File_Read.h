#pragma once

#include "gbx/Gbx_File_Stamp.h"
#include "image/Base_Structure.h"

#include <string>

// Whole files read as they are on disk: the one way the program reads a file (a map, a name list,
// a backup's source) or standard input.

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
  int Error_Number = 0; // System_Error: the system's error number; Not_A_File: EISDIR for a directory, else 0
  std::string Message; // System_Error: the failure, naming the file
  TFlexible_Byte_Array Bytes; // the plain bytes, read straight into, never cleared first
  TGbx_File_Stamp Stamp;      // Ok: of the file as it was read

  // The bytes read as a text of one character a byte, as name lists and other text files are read.
  [[nodiscard]] std::string Text() const { return {reinterpret_cast<const char*>(Bytes.Data()), Bytes.Length()}; }
};

// Reads a file whole (a symbolic link is followed): the one way the program reads a file. Never
// throws but for memory; no file stays open.
[[nodiscard]] TGbx_File_Read Gbx_Read_File(const std::string& File_Name);

// Reads an open descriptor (standard input, a pipe) to its end, as Gbx_Read_File reads a file: Name
// names it in Message. Not_Read_Whole, its bytes dropped, when more than Largest_Image_Length bytes
// arrive. Never throws but for memory; the descriptor is left open.
[[nodiscard]] TGbx_File_Read Gbx_Read_Descriptor(int Descriptor, const std::string& Name);

// Why a read failed, in the system's words where the system gave the reason ("No such file or
// directory", "Is a directory"); empty for a read that succeeded.
[[nodiscard]] std::string Gbx_File_Read_Reason(const TGbx_File_Read& Read);
