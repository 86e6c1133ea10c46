#pragma once

// What the tests of files loaded, read and replaced share: a fresh folder per test and the worked
// example of a 47-byte challenge file.
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"
#include "Temporary_Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

inline const Bytes End_Of_Stream = {0x11, 0x00, 0x00};
inline const Bytes Ten = Counting_Bytes(10, 0x30);
inline const Bytes Worked_Example = Join({Gbx_Header_Bytes(10, 14), {0x07}, Ten, End_Of_Stream});

// A fresh folder per test, removed with everything in it afterwards.
class Gbx_File : public ::testing::Test
{
protected:
  [[nodiscard]] std::string Path(const std::string& Name) const { return Temporary.Path(Name); }
  [[nodiscard]] std::vector<std::string> Names_In_Folder() const { return Temporary.Names(); }

  [[nodiscard]] static TFlexible_Byte_Array Expanded(const Bytes& File, std::uint8_t Key)
  {
    TFlexible_Byte_Array Image;
    EXPECT_EQ(Gbx_Unpack(Stored_Image(File, Key), Image, Key), 0u);
    return Image;
  }

  TTemporary_Folder Temporary;
  const fs::path Folder = Temporary.Root();
};
