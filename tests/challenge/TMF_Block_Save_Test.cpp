#include "challenge/TMF_Block_Save.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr std::uint8_t Key = 0x6D;

// Blocks 0 and 2 are the first of their type, holding their names; 1, 3 and 4 refer to names.
// Block 1 carries the author "Nadeo", so the table holds that entry before block 2's name.
TChallenge_Fixture Road_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, 10, 1, 20, 1, 2, 3, 4})
      .Add_Block("RoadMain", {1, 11, 2, 21})
      .With_Author("Nadeo")
      .Add_Block("Checkpoint", {2, 12, 3, 22})
      .Add_Block("RoadMain", {3, 13, 4, 23})
      .Add_Block("Checkpoint", {0, 14, 5, 24});
  return Fixture;
}

std::uint32_t Entry_Of(const TTMF_Challenge_Block_Address_List& List, const std::string& Text)
{
  const std::vector<std::string> Table = List.String_Table.Texts();
  return static_cast<std::uint32_t>(std::find(Table.begin(), Table.end(), Text) - Table.begin());
}

class TSave_Case
{
public:
  const char* Title;
  std::uint32_t Block;
  std::optional<std::string> Name;
  bool Write_Bytes_Without_Entry;
  TTMF_Edit_Refusal Refusal;
  TTMF_Name_Change Name_Change;
  std::int32_t Length_Change;
    std::optional<std::string> Name_After; // the name block Block shows after the save
};

void PrintTo(const TSave_Case& Case, std::ostream* Out)
{
  *Out << Case.Title;
}

class Block_Save : public ::testing::TestWithParam<TSave_Case>
{
};

// Every kind of save on one fixture: what was done, the bytes, and, when refused, the image as it was.
TEST_P(Block_Save, Does_What_It_Says_Or_Leaves_The_Image_As_It_Was)
{
  const TSave_Case& Case = GetParam();
  TFlexible_Byte_Array Image = Road_Map().Expanded_Image(Key);
  const TFlexible_Byte_Array Before = Image;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  ASSERT_EQ(List.Block_Count(), 5u);
  const TTMF_Block_Bytes New_Bytes{3, 99, 98, 97, 96, 95, 94, 93};

  TTMF_Block_Save_Request Request;
  Request.Block = Case.Block;
  Request.Name = Case.Name;
  Request.Bytes = New_Bytes;
  Request.Write_Bytes_Without_Entry = Case.Write_Bytes_Without_Entry;
  const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Image, List, Request, Key);

  EXPECT_EQ(Outcome.Refusal, Case.Refusal);
  EXPECT_EQ(Outcome.Kept(), Case.Refusal == TTMF_Edit_Refusal::None);
  EXPECT_EQ(Outcome.Name_Change, Case.Name_Change);
  EXPECT_EQ(Outcome.Length_Change, Case.Length_Change);
  if (!Outcome.Kept())
  {
    EXPECT_EQ(Image, Before);
    return;
  }
  EXPECT_EQ(Image.Length(), Before.Length() + static_cast<std::uint32_t>(Case.Length_Change));
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Image, Key);
  ASSERT_EQ(After.Block_Count(), List.Block_Count());
  EXPECT_EQ(TMF_Read_Block_Bytes(Image, After, Case.Block, Key), New_Bytes);
  if (Case.Name_After)
  {
    EXPECT_EQ(Gbx_Resolve_Indexed_String(After, TMF_Read_Block_Name(Image, After, Case.Block, Key)), *Case.Name_After);
  }
}

using TTMF_Edit_Refusal::Blocks_Would_Move;
using TTMF_Edit_Refusal::No_Such_Block;
using TTMF_Edit_Refusal::None;
using TTMF_Edit_Refusal::Record_Outside_Image;
using TTMF_Name_Change::Pointed;
using TTMF_Name_Change::Renamed;

INSTANTIATE_TEST_SUITE_P(
  Cases, Block_Save,
  ::testing::Values(
    TSave_Case{"Bytes_Only", 3, std::nullopt, true, None, TTMF_Name_Change::None, 0, "RoadMain"},
    TSave_Case{"Pointed_At_Another_Entry", 3, "Checkpoint", true, None, Pointed, 0, "Checkpoint"},
    TSave_Case{"Same_Entry_Again", 3, "RoadMain", true, None, TTMF_Name_Change::None, 0, "RoadMain"},
    TSave_Case{"No_Entry_Window_Writes_The_Bytes", 3, "Nowhere", true, None, TTMF_Name_Change::No_Such_Entry, 0,
               "RoadMain"},
    TSave_Case{"No_Entry_Tool_Changes_Nothing", 3, "Nowhere", false, TTMF_Edit_Refusal::No_Such_Entry,
               TTMF_Name_Change::No_Such_Entry, 0, std::nullopt},
    TSave_Case{"Renamed_Longer", 2, "CheckpointRing", true, None, Renamed, 4, "CheckpointRing"},
    TSave_Case{"Renamed_Shorter", 0, "Road", true, None, Renamed, -4, "Road"},
    TSave_Case{"Renamed_Same_Length", 0, "RoadMaiN", true, None, Renamed, 0, "RoadMaiN"},
    TSave_Case{"Own_Name_Kept", 0, "RoadMain", true, None, TTMF_Name_Change::None, 0, "RoadMain"},
    // The walk would take the block's name for the author of the block before it.
    TSave_Case{"Pointed_At_The_Author", 3, "Nadeo", true, Blocks_Would_Move, Pointed, 0, std::nullopt},
    TSave_Case{"Renamed_To_The_Author", 2, "nAdEo", true, Blocks_Would_Move, Renamed, -5, std::nullopt},
    TSave_Case{"Past_The_List", 5, "RoadMain", true, No_Such_Block, TTMF_Name_Change::None, 0, std::nullopt}),
  [](const auto& Info) { return std::string(Info.param.Title); });

TEST(Block_Save, A_Record_Cut_Off_By_The_Image_End_Is_Refused)
{
  TChallenge_Fixture Fixture = Road_Map();
  Fixture.End_Chunk(false);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  Image.Set_Length(List.Block_Offsets[4] + 6);
  const TFlexible_Byte_Array Before = Image;
  TTMF_Block_Save_Request Request;
  Request.Block = 4;
  EXPECT_EQ(TMF_Save_Block(Image, List, Request, Key).Refusal, Record_Outside_Image);
  EXPECT_EQ(Image, Before);
}

// A save that keeps the name writes the eight bytes alone, which the walk steps over unread: whatever
// they hold (here the bytes of an index word naming "Nadeo", of a new string, of the end-of-chunk
// mark), every block stays where it was and the list walked before is the list after.
TEST(Block_Save, Of_The_Eight_Bytes_Alone_Keeps_The_List_As_It_Was)
{
  TFlexible_Byte_Array Image = Road_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  const auto Nadeo = static_cast<std::uint8_t>(Entry_Of(List, "Nadeo"));
  for (const TTMF_Block_Bytes Bytes : {TTMF_Block_Bytes{Nadeo, 0, 0, 0x40, Nadeo, 0, 0, 0x40},
                                       TTMF_Block_Bytes{0, 0, 0, 0x40, 5, 0, 0, 0},
                                       TTMF_Block_Bytes{0x21, 0x30, 0x04, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}})
    for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    {
      TTMF_Block_Save_Request Request;
      Request.Block = Block;
      Request.Bytes = Bytes;
      const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Image, List, Request, Key);
      ASSERT_TRUE(Outcome.Kept());
      EXPECT_TRUE(Outcome.Wrote_Bytes_Only());
      const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Image, Key);
      EXPECT_TRUE(TMF_Same_Blocks(List, After)) << Block;
      EXPECT_TRUE(After.String_Table == List.String_Table) << Block;
      EXPECT_EQ(TMF_Read_Block_Bytes(Image, List, Block, Key), Bytes);
    }
}

// Pointing the first back-reference of a real map at "Nadeo" would cut its block list short; the
// save is refused and the map stays byte for byte as it was, and the name is never offered.
TEST(Block_Save, Never_Makes_A_Real_Map_Unreadable)
{
  SKIP_WITHOUT_REAL_MAPS();
  int Maps_With_A_Reference = 0;
  for (const std::string& Map : Real_Map_Paths())
  {
    SCOPED_TRACE(Map);
    const TFlexible_Byte_Array File = Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Map)), Key);
    TFlexible_Byte_Array Image;
    ASSERT_EQ(Gbx_Unpack(File, Image, Key), 0u);
    const TFlexible_Byte_Array Before = Image;
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
    std::uint32_t Block = 0;
    while (Block < List.Block_Count() && TMF_Read_Block_Name(Image, List, Block, Key).Index == 0)
      ++Block;
    if (Block == List.Block_Count())
      continue; // every block of this map holds its own name
    ASSERT_LT(Entry_Of(List, "Nadeo"), List.String_Table.Count());

    TTMF_Block_Save_Request Request;
    Request.Block = Block;
    Request.Name = "Nadeo";
    Request.Bytes = TMF_Read_Block_Bytes(Image, List, Block, Key);
    const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Image, List, Request, Key);
    EXPECT_EQ(Outcome.Refusal, Blocks_Would_Move);
    EXPECT_EQ(Image, Before);
    EXPECT_EQ(Gbx_Read_Block_Address_List(Image, Key).Block_Offsets, List.Block_Offsets);

    for (std::uint32_t Each = 0; Each < List.Block_Count(); ++Each)
      for (const std::uint32_t Entry : TMF_Offered_Name_Entries(List, Each))
        EXPECT_FALSE(TMF_Passes_Author_Test(List.String_Table[Entry])) << List.String_Table[Entry];
    ++Maps_With_A_Reference;
  }
  EXPECT_GE(Maps_With_A_Reference, 15);
}

TEST(Offered_Names, Run_From_The_First_Block_Name_To_The_Blocks_Own_Without_Authors)
{
  const TFlexible_Byte_Array Image = Road_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  const auto Texts = [&List](std::uint32_t Block) {
    std::vector<std::string> Names;
    for (const std::uint32_t Entry : TMF_Offered_Name_Entries(List, Block))
      Names.emplace_back(List.String_Table[Entry]);
    return Names;
  };
  EXPECT_EQ(Texts(1), std::vector<std::string>{"RoadMain"});
  // The author appended after block 1 lies in block 3's range but is left out.
  EXPECT_EQ(Texts(3), (std::vector<std::string>{"RoadMain", "Checkpoint"}));
  EXPECT_TRUE(TMF_Offered_Name_Entries(List, 5).empty());

  // A first block that refers to its name makes the range start at entry 0, "null".
  TChallenge_Fixture Referring;
  Referring.Add_Block(TFixture_String::Back_Reference(1)).Add_Block("RoadMain");
  const TFlexible_Byte_Array Referring_Image = Referring.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List Referring_List = Gbx_Read_Block_Address_List(Referring_Image, Key);
  ASSERT_EQ(Referring_List.First_Block_Name_Index, 0u);
  const std::vector<std::uint32_t> Offered = TMF_Offered_Name_Entries(Referring_List, 0);
  ASSERT_FALSE(Offered.empty());
  EXPECT_EQ(Referring_List.String_Table[Offered.front()], "null");
  EXPECT_TRUE(std::none_of(Offered.begin(), Offered.end(), [&](std::uint32_t Entry) {
    return TMF_Passes_Author_Test(Referring_List.String_Table[Entry]);
  }));
}
}
