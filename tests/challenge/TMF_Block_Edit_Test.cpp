/*
 * Edits challenge images in memory and compares the whole image with one the fixture builds with
 * the edit already in it, so that a stray changed byte fails too. The edits are writing a block's
 * eight bytes, renaming the name a block holds, pointing a block at another table entry and
 * turning the map. Most tests take the block list from the fixture's facts; the reload and loader
 * tests walk the image. A rename that changes the length moves the later blocks, so the old list
 * then fits only the first one.
 */
#include "challenge/TMF_Block_Edit.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr std::uint8_t Key = 0x5A;

// The list a walk of the fixture's image finds, taken from the fixture itself so that the edits
// are tested on their own.
TTMF_Challenge_Block_Address_List List_Of(const TChallenge_Fixture& Fixture)
{
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
  TTMF_Challenge_Block_Address_List List;
  List.Sizes_Offset = Facts.Sizes_Offset;
  List.Environment = Facts.Environment;
  List.String_Table = TGbx_String_Table(Facts.String_Table);
  List.First_Block_Name_Index = Facts.First_Block_Name_Index;
  List.Block_Last_String_Index = Facts.Block_Last_String_Index;
  List.Block_Offsets = Facts.Block_Offsets;
  return List;
}

// Three kinds of blocks, the first of each holding its name, with an author and a skin between.
TChallenge_Fixture Road_Map(const std::string& First_Name = "RoadMain")
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block(First_Name, {0, 10, 1, 20, 1, 2, 3, 4})
      .Add_Block("Checkpoint", {1, 11, 2, 21, 5, 6, 7, 8})
      .With_Skin()
      .Add_Block(First_Name, {2, 12, 3, 22})
      .Add_Block("Finish", {3, 13, 4, 23})
      .Add_Block(First_Name, {0, 14, 5, 24});
  return Fixture;
}

// Offset is a copy and the read is told not to advance, so the caller's position stays as it is.
std::uint32_t Cardinal_At(const TFlexible_Byte_Array& Image, std::uint32_t Offset)
{
  return Read_Cardinal(Image, Offset, false, Key);
}

TEST(Block_Bytes, Are_Read_And_Written_Just_After_Each_Kind_Of_Name)
{
  const TChallenge_Fixture Fixture = Road_Map();
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  const TChallenge_Fixture_Facts Facts = Fixture.Facts();

  EXPECT_EQ(TMF_Read_Block_Bytes(Image, List, 1, Key), (TTMF_Block_Bytes{1, 11, 2, 21, 5, 6, 7, 8}));
  // The blocks cover names held in the record and back-references, whose bytes start at different
  // distances from the record's start.
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    EXPECT_EQ(TMF_Block_Bytes_Offset(Image, List, Block, Key), Facts.Block_Bytes_Offsets[Block]);

  // Values such as 200 and 0xFF show that the bytes are stored as given, without being limited to
  // sensible coordinates.
  const TTMF_Block_Bytes Written{3, 200, 7, 9, 0xFF, 0, 0x80, 1};
  ASSERT_TRUE(TMF_Write_Block_Bytes(Image, List, 2, Written, Key));
  EXPECT_EQ(TMF_Read_Block_Bytes(Image, List, 2, Key), Written);
  // Only block 2 differs from the original map, so the comparison also shows that its neighbours
  // were left alone.
  TChallenge_Fixture Expected;
  Expected.Add_Block("RoadMain", {0, 10, 1, 20, 1, 2, 3, 4})
      .Add_Block("Checkpoint", {1, 11, 2, 21, 5, 6, 7, 8})
      .With_Skin()
      .Add_Block("RoadMain", Written)
      .Add_Block("Finish", {3, 13, 4, 23})
      .Add_Block("RoadMain", {0, 14, 5, 24});
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));
}

// A record cut by the image's end, or a block the list does not hold, is never written.
TEST(Block_Bytes, Outside_The_Image_Are_Never_Written)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {1, 2, 3, 4}).Add_Block("Last", {1, 2, 3, 4}).End_Chunk(false);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  const std::uint32_t Record_End = Fixture.Facts().Block_Bytes_Offsets[1] + 8;
  ASSERT_LE(Record_End, Image.Length());
  // Removes the last of block 1's eight bytes: its name is still whole, but the record is not.
  Image.Set_Length(Record_End - 1);
  const TFlexible_Byte_Array Before = Image;

  EXPECT_TRUE(TMF_Block_Record_Fits(Image, List, 0, Key));
  EXPECT_FALSE(TMF_Block_Record_Fits(Image, List, 1, Key));
  // The list holds blocks 0 and 1, so 2 is outside it.
  EXPECT_FALSE(TMF_Block_Record_Fits(Image, List, 2, Key));
  // 0 stands for no offset; a block's bytes cannot lie there, as the header comes first.
  EXPECT_EQ(TMF_Block_Bytes_Offset(Image, List, 1, Key), 0u);
  EXPECT_FALSE(TMF_Write_Block_Bytes(Image, List, 1, {9, 9, 9, 9, 9, 9, 9, 9}, Key));
  EXPECT_FALSE(TMF_Write_Block_Bytes(Image, List, 2, {9, 9, 9, 9, 9, 9, 9, 9}, Key));
  EXPECT_EQ(TMF_Rename_Block_Name(Image, List, 1, "A much longer name", Key).Refusal,
            TTMF_Edit_Refusal::Record_Outside_Image);
  // Block 0 is whole and does turn. Four quarter turns bring it back to where it was, so the image
  // can be compared with the copy taken before.
  TMF_Rotate_Minus90(Image, List, 44, Key);
  TMF_Rotate_Minus90(Image, List, 44, Key);
  TMF_Rotate_Minus90(Image, List, 44, Key);
  TMF_Rotate_Minus90(Image, List, 44, Key);
  EXPECT_EQ(Image, Before);
}

// A new string's length that claims more characters than the image holds does not make the
// record reach into the next block.
TEST(Block_Bytes, A_Name_Length_Past_The_Image_Makes_The_Record_Not_Fit)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain").Add_Block("Other");
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  // The length follows the 4 bytes of index and flags.
  std::uint32_t Length_Field = List.Block_Offsets[0] + 4;
  // Added to the name's offset in 32 bits, this length would wrap to a place before the name and
  // seem to fit.
  Write_Cardinal(Image, Length_Field, 0xFFFFFFF0u, false, Key);
  const TFlexible_Byte_Array Before = Image;
  EXPECT_FALSE(TMF_Block_Record_Fits(Image, List, 0, Key));
  EXPECT_EQ(TMF_Rename_Block_Name(Image, List, 0, "X", Key).Refusal, TTMF_Edit_Refusal::Record_Outside_Image);
  EXPECT_FALSE(TMF_Write_Block_Bytes(Image, List, 0, {}, Key));
  EXPECT_EQ(Image, Before);
}

class Rename : public ::testing::TestWithParam<std::string>
{
};

// Renaming the first block's own name gives exactly the image of the same map built with the
// new name: the tail moved, every later block shifted, both size fields changed by the delta.
TEST_P(Rename, Gives_The_Image_Built_With_The_New_Name)
{
  const std::string New_Name = GetParam();
  const TChallenge_Fixture Fixture = Road_Map();
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  // The old length and sizes have to be read before the rename, which changes the image in place.
  const std::uint32_t Old_Length = Image.Length();
  const std::uint32_t Old_Uncompressed = Cardinal_At(Image, List.Sizes_Offset);
  const std::uint32_t Old_Compressed = Cardinal_At(Image, List.Sizes_Offset + 4);

  const TTMF_Rename_Outcome Renamed_Outcome = TMF_Rename_Block_Name(Image, List, 0, New_Name, Key);
  ASSERT_TRUE(Renamed_Outcome.Done());
  // Signed, because a shorter name gives a negative change.
  const std::int32_t Delta = Renamed_Outcome.Length_Change;

  // "RoadMain" has 8 letters: "RoadMainXyz" gives 3, "Road" -4, "RoadPath" 0 and the empty name
  // -8.
  EXPECT_EQ(Delta, static_cast<std::int32_t>(New_Name.size()) - 8);
  // The cast turns -4 into 0xFFFFFFFC, and adding that in 32 bits takes 4 away.
  EXPECT_EQ(Image.Length(), Old_Length + static_cast<std::uint32_t>(Delta));
  EXPECT_EQ(Cardinal_At(Image, List.Sizes_Offset), Old_Uncompressed + static_cast<std::uint32_t>(Delta));
  EXPECT_EQ(Cardinal_At(Image, List.Sizes_Offset + 4), Old_Compressed + static_cast<std::uint32_t>(Delta));
  const TChallenge_Fixture Renamed = Road_Map(New_Name);
  EXPECT_EQ(Image, Renamed.Expanded_Image(Key));
  const TChallenge_Fixture_Facts Old_Facts = Fixture.Facts();
  const TChallenge_Fixture_Facts New_Facts = Renamed.Facts();
  // Starts at 1 because block 0 begins before the changed text and keeps its offset.
  for (std::size_t Block = 1; Block < Old_Facts.Block_Offsets.size(); ++Block)
    EXPECT_EQ(New_Facts.Block_Offsets[Block], Old_Facts.Block_Offsets[Block] + static_cast<std::uint32_t>(Delta));
}

// The renamed image walks again, and survives a save and a reload unchanged.
TEST_P(Rename, Saved_And_Reloaded_Still_Walks)
{
  const std::string New_Name = GetParam();
  const TChallenge_Fixture Fixture = Road_Map();
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  (void)TMF_Rename_Block_Name(Image, List_Of(Fixture), 0, New_Name, Key);

  const std::filesystem::path Folder = std::filesystem::path(::testing::TempDir()) / "korvane_rename";
  std::filesystem::create_directories(Folder);
  // The new name can be empty or hold a NUL, so its hash goes into the file name instead. Each
  // name thus gets its own file, and tests running at once do not share one.
  const std::string File_Name = (Folder / ("Renamed" + std::to_string(std::hash<std::string>{}(New_Name)) + ".Challenge.Gbx")).string();
  ASSERT_EQ(Gbx_Save_File(File_Name, Image, 0, Key), Gbx_Code::Ok);
  TFlexible_Byte_Array Reloaded;
  ASSERT_EQ(Gbx_Load_File(File_Name, Reloaded, Key), Gbx_Code::Ok);
  EXPECT_EQ(Reloaded, Image);

  // Walks the reloaded bytes afresh, since the offsets from before the rename no longer fit.
  const TTMF_Challenge_Block_Address_List Walked = Gbx_Read_Block_Address_List(Reloaded, Key);
  const TChallenge_Fixture_Facts Expected = Road_Map(New_Name).Facts();
  EXPECT_FALSE(Walked.Walk_Cut_Short);
  EXPECT_EQ(Walked.Block_Offsets, Expected.Block_Offsets);
  EXPECT_EQ(Walked.String_Table.Texts(), Expected.String_Table);
  // Block 4 is the last one, behind everything the rename moved, so its bytes show that the tail
  // arrived whole.
  EXPECT_EQ(TMF_Read_Block_Bytes(Reloaded, Walked, 4, Key), (TTMF_Block_Bytes{0, 14, 5, 24}));
  std::filesystem::remove(File_Name);
}

// Longer, shorter, equally long and empty names, and one with a NUL and a byte above 0x7F. The
// length 4 is given because the string would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(Longer_Shorter_Same_Empty, Rename,
                         ::testing::Values("RoadMainXyz", "Road", "RoadPath", "",
                                           std::string("Rd\0\xE9", 4)));

TEST(Rename, Keeps_The_Flags_As_Read_And_Leaves_Back_References_Alone)
{
  TChallenge_Fixture Fixture;
  // Unusual flags in the first record show whether a rename keeps them or writes a default. The
  // second block is a back-reference with no text to rename.
  Fixture.Add_Block(TFixture_String::New_String("RoadMain", 0x1234)).Add_Block("RoadMain");
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);

  const TFlexible_Byte_Array Before = Image;
  EXPECT_EQ(TMF_Rename_Block_Name(Image, List, 1, "Other", Key).Refusal, TTMF_Edit_Refusal::Not_Its_Own_Name);
  EXPECT_EQ(Image, Before);

  ASSERT_EQ(TMF_Rename_Block_Name(Image, List, 0, "Road", Key).Length_Change, -4);
  std::uint32_t Cursor = List.Block_Offsets[0];
  // The flags are the record's third and fourth bytes, low byte first, so 0x1234 appears as 0x34
  // and then 0x12.
  EXPECT_EQ(Plain_Bytes(Image, Key).at(Cursor + 2), 0x34);
  EXPECT_EQ(Plain_Bytes(Image, Key).at(Cursor + 3), 0x12);
  // The whole expected name: index 0, the old flags, the new length and the letters, 12 bytes in
  // all.
  const std::vector<std::uint8_t> Name_Bytes = Join({{0x00, 0x00, 0x34, 0x12}, Cardinal_Bytes(4), Text_Bytes("Road")});
  const std::vector<std::uint8_t> Plain = Plain_Bytes(Image, Key);
  EXPECT_EQ(std::vector<std::uint8_t>(Plain.begin() + Cursor, Plain.begin() + Cursor + Name_Bytes.size()), Name_Bytes);
}

// Both size fields change in 32-bit arithmetic, whatever they held.
TEST(Rename, Adds_The_Delta_To_Both_Size_Fields_Modulo_2_To_The_32)
{
  const TChallenge_Fixture Fixture = Road_Map();
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  std::uint32_t Cursor = List.Sizes_Offset;
  // Writing with advance moves the cursor by 4, so the second write lands on the second size
  // field.
  Write_Cardinal(Image, Cursor, 1, true, Key);
  Write_Cardinal(Image, Cursor, 0xFFFFFFFEu, true, Key);
  ASSERT_EQ(TMF_Rename_Block_Name(Image, List, 0, "Road", Key).Length_Change, -4);
  // 1 - 4 wraps to 0xFFFFFFFD, and 0xFFFFFFFE - 4 is 0xFFFFFFFA.
  EXPECT_EQ(Cardinal_At(Image, List.Sizes_Offset), 0xFFFFFFFDu);
  EXPECT_EQ(Cardinal_At(Image, List.Sizes_Offset + 4), 0xFFFFFFFAu);
}

// Table: 0 "null", 1 "StadiumCar", 2 "Nadeo", 3 map uid, 4 "Stadium", 5 "fixture_author", 6 "Day",
// then the block names in reading order.
class Point_At : public ::testing::Test
{
protected:
  // The names become entries 7 "RoadMain", 8 "Dup", 9 "Dup" and 10 "OnlyLater". The second "Dup"
  // is forced to be a new string, which gives the table two equal entries. Block 2 is a
  // back-reference, the kind of record that can be pointed elsewhere.
  void SetUp() override
  {
    Fixture.Add_Block("RoadMain")
        .Add_Block("Dup")
        .Add_Block("RoadMain", {1, 2, 3, 4})
        .Add_Block(TFixture_String::New_String("Dup"))
        .Add_Block("OnlyLater");
    Image = Fixture.Expanded_Image(Key);
    List = List_Of(Fixture);
  }

  // The low 16 bits of the record's first four bytes, which hold the index without the flags.
  std::uint16_t Index_Word(std::uint32_t Block) const
  {
    std::uint32_t Cursor = List.Block_Offsets[Block];
    return Read_Word(Image, Cursor, false, Key);
  }

  TChallenge_Fixture Fixture;
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
};

TEST_F(Point_At, Rewrites_Only_The_Index_Word)
{
  const std::uint32_t Dup = TMF_Find_String_Entry(List, "Dup");
  // 0 means not found; no usable name has that index, because it marks a new string.
  ASSERT_NE(Dup, 0u);
  TFlexible_Byte_Array Expected = Image;
  std::uint32_t Cursor = List.Block_Offsets[2];
  // Two bytes are written, so the flags beside them must remain as they were.
  Write_Word(Expected, Cursor, static_cast<std::uint16_t>(Dup), false, Key);

  ASSERT_TRUE(TMF_Point_Block_Name_At(Image, List, 2, "Dup", Key));
  EXPECT_EQ(Image, Expected);
  EXPECT_EQ(TMF_Read_Block_Bytes(Image, List, 2, Key), (TTMF_Block_Bytes{1, 2, 3, 4}));
}

TEST_F(Point_At, Takes_The_Lowest_Of_Two_Equal_Entries)
{
  const std::vector<std::string> Table = List.String_Table.Texts();
  // Guards the setup: with a single "Dup" the test could not tell the lowest entry from any other.
  ASSERT_EQ(std::count(Table.begin(), Table.end(), "Dup"), 2);
  const auto First = static_cast<std::uint32_t>(std::find(Table.begin(), Table.end(), "Dup") - Table.begin());
  EXPECT_EQ(TMF_Find_String_Entry(List, "Dup"), First);
  ASSERT_TRUE(TMF_Point_Block_Name_At(Image, List, 2, "Dup", Key));
  EXPECT_EQ(Index_Word(2), First);
}

// The search covers the whole table, not only the names offered up to the block.
TEST_F(Point_At, Finds_A_Name_Only_A_Later_Block_Holds_And_Any_Other_Entry)
{
  ASSERT_TRUE(TMF_Point_Block_Name_At(Image, List, 2, "OnlyLater", Key));
  // "OnlyLater" is the last string of the table, entry 10.
  EXPECT_EQ(Index_Word(2), List.String_Table.Count() - 1);
  ASSERT_TRUE(TMF_Point_Block_Name_At(Image, List, 2, "Stadium", Key));
  // "Stadium" is no block's name but the environment's, and is accepted all the same.
  EXPECT_EQ(Index_Word(2), 4);
}

TEST_F(Point_At, Changes_Nothing_Without_A_Match_Or_For_A_Record_That_Holds_Its_Name)
{
  const TFlexible_Byte_Array Before = Image;
  // The search is exact, so a different case finds nothing.
  EXPECT_EQ(TMF_Find_String_Entry(List, "roadmain"), 0u);
  EXPECT_FALSE(TMF_Point_Block_Name_At(Image, List, 2, "roadmain", Key));
  // "null" is entry 0, and writing index 0 would make the record claim to hold a new string.
  EXPECT_FALSE(TMF_Point_Block_Name_At(Image, List, 2, "null", Key));
  EXPECT_FALSE(TMF_Point_Block_Name_At(Image, List, 2, "", Key));
  // Block 0 carries its text in the record. With only the index changed, its length and letters
  // would be read as the block's bytes.
  EXPECT_FALSE(TMF_Point_Block_Name_At(Image, List, 0, "Dup", Key));
  EXPECT_FALSE(TMF_Point_Block_Name_At(Image, List, 99, "Dup", Key));
  EXPECT_EQ(Image, Before);
}

// A block's bytes before and after one turn. Zone is used only when Minus90 is set, as the other
// turn takes no zone.
class TRotation_Case
{
public:
  bool Minus90 = true;
  std::uint8_t Zone = 44;
  TTMF_Block_Bytes Before{};
  TTMF_Block_Bytes After{};
};

class Rotation : public ::testing::TestWithParam<TRotation_Case>
{
};

TEST_P(Rotation, Turns_Direction_X_And_Y_In_8_Bits_And_Keeps_Z_And_Variations)
{
  const TRotation_Case Case = GetParam();
  TChallenge_Fixture Fixture;
  // Both blocks have the same bytes, but one holds its name and the other points back to it with
  // an author between, so both record forms are turned.
  Fixture.Add_Block("RoadMain", Case.Before).With_Author().Add_Block("RoadMain", Case.Before);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  if (Case.Minus90)
    TMF_Rotate_Minus90(Image, List, Case.Zone, Key);
  else
    TMF_Rotate_Plus90(Image, List, Key);
  TChallenge_Fixture Expected;
  Expected.Add_Block("RoadMain", Case.After).With_Author().Add_Block("RoadMain", Case.After);
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));
}

// Minus 90 takes 1 from the direction, with 0 becoming 3, and sets x to the old y and y to the
// zone minus the old x: 10, 20 in zone 44 gives 20, 34, and x 50 gives 44 - 50 = 250 in 8 bits.
// Plus 90 adds 1, with 3 becoming 0, and sets x to 31 minus the old y and y to the old x: 40, 2
// gives 29, 40.
INSTANTIATE_TEST_SUITE_P(
    Worked_Cases, Rotation,
    ::testing::Values(TRotation_Case{true, 44, {0, 10, 7, 20, 1, 2, 3, 4}, {3, 20, 7, 34, 1, 2, 3, 4}},
                      TRotation_Case{true, 44, {2, 50, 0, 5}, {1, 5, 0, 250}},
                      TRotation_Case{true, 44, {7, 0, 0, 0}, {6, 0, 0, 44}},
                      TRotation_Case{true, 0, {1, 1, 9, 255}, {0, 255, 9, 255}},
                      TRotation_Case{false, 0, {255, 40, 1, 2}, {0, 29, 1, 40}},
                      TRotation_Case{false, 0, {3, 0, 1, 0}, {0, 31, 1, 0}},
                      TRotation_Case{false, 0, {0, 200, 1, 100}, {1, 187, 1, 200}}));

class Rotation_Round_Trip : public ::testing::TestWithParam<std::uint8_t>
{
protected:
  // Forty blocks with directions 0 to 3 only, the range in which four turns come back to the
  // start. Names held and referred to are mixed, and every seventh block has a skin.
  static TChallenge_Fixture Many_Blocks()
  {
    TChallenge_Fixture Fixture;
    for (std::uint8_t Block = 0; Block < 40; ++Block)
    {
      // Multiplying by 37 and keeping 8 bits scatters the coordinates: block 6 gives 222 and block
      // 7 gives 259 - 256 = 3.
      const auto Spread = static_cast<std::uint8_t>(Block * 37);
      Fixture.Add_Block(Block % 3 == 0 ? "RoadMain" : "Curve",
                        {static_cast<std::uint8_t>(Block % 4), Spread, Block, static_cast<std::uint8_t>(255 - Spread),
                         Block, 1, 2, 3});
      if (Block % 7 == 0)
        Fixture.With_Skin();
    }
    return Fixture;
  }
};

TEST_P(Rotation_Round_Trip, Four_Minus90_Turns_Restore_The_Image)
{
  const std::uint8_t Scramble = GetParam();
  const TChallenge_Fixture Fixture = Many_Blocks();
  const TFlexible_Byte_Array Original = Fixture.Expanded_Image(Scramble);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  // With zone Z, the point x, y goes to y, Z - x, then Z - x, Z - y, then Z - y, x and back to x,
  // y. In 8-bit arithmetic this holds for every Z, even when a coordinate is larger than the zone.
  for (const std::uint8_t Zone : {std::uint8_t{0}, std::uint8_t{31}, std::uint8_t{44}, std::uint8_t{150}})
  {
    TFlexible_Byte_Array Image = Original;
    TMF_Rotate_Minus90(Image, List, Zone, Scramble);
    // Without this, a turn that did nothing would pass the test.
    EXPECT_NE(Image, Original);
    for (int Turn = 1; Turn < 4; ++Turn)
      TMF_Rotate_Minus90(Image, List, Zone, Scramble);
    EXPECT_EQ(Image, Original) << "zone " << int{Zone};
  }
}

TEST_P(Rotation_Round_Trip, Plus90_Undoes_Minus90_In_The_Zone_Of_31)
{
  const std::uint8_t Scramble = GetParam();
  const TChallenge_Fixture Fixture = Many_Blocks();
  const TFlexible_Byte_Array Original = Fixture.Expanded_Image(Scramble);
  const TTMF_Challenge_Block_Address_List List = List_Of(Fixture);
  TFlexible_Byte_Array Image = Original;
  // x, y becomes y, 31 - x; the plus turn then gives 31 - (31 - x) and y, which is the start.
  // Another zone would leave x shifted by the difference.
  TMF_Rotate_Minus90(Image, List, TMF_Plus90_Zone_Size, Scramble);
  TMF_Rotate_Plus90(Image, List, Scramble);
  EXPECT_EQ(Image, Original);
}

INSTANTIATE_TEST_SUITE_P(Scramble_Bytes, Rotation_Round_Trip, ::testing::Values(0, 0x5A, 254));

// How a challenge comes into memory: the editor's own reader of literal runs, from a file or from
// bytes, or the expansion of a body the game packed with LZO1X.
class TLoader
{
public:
  const char* Name;
  // A plain function pointer, which the lambdas below convert to because they capture nothing.
  TFlexible_Byte_Array (*Load)(const TChallenge_Fixture& Fixture);
};

// GoogleTest finds this by its name and argument type and prints the loader's name in place of its
// raw bytes.
void PrintTo(const TLoader& Loader, std::ostream* Out)
{
  *Out << Loader.Name;
}

class Rename_After_Load : public ::testing::TestWithParam<TLoader>
{
};

// A loaded image has room to grow: renames after the load, up to 32 KiB longer in all, move none
// of its bytes to new memory (the first rename used to copy the whole image), and give the image
// the same map built with the new name.
TEST_P(Rename_After_Load, Moves_No_Byte_Of_The_Image_Within_Its_Room)
{
  const TChallenge_Fixture Fixture = Road_Map();
  TFlexible_Byte_Array Image = GetParam().Load(Fixture);
  // Each loader must give the same image, or the comparisons after the renames would say nothing
  // about the room.
  ASSERT_EQ(Image, Fixture.Expanded_Image(Key));
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // Taken before the first rename; a reallocation would normally change this address.
  const std::uint8_t* const Loaded_At = Image.Data();

  // Each rename starts from the name before it. The longest, 32768 letters, is 32760 more than the
  // 8 of "RoadMain" and so within 32 KiB. The shorter ones after it show that shrinking and
  // growing again keep the memory too.
  for (const std::size_t Length : {9u, 300u, 32768u, 3u, 20000u})
  {
    SCOPED_TRACE(Length);
    const std::string New_Name(Length, 'R');
    ASSERT_TRUE(TMF_Rename_Block_Name(Image, List, 0, New_Name, Key).Done());
    EXPECT_EQ(Image.Data(), Loaded_At);
    // The list walked before still serves: the first block's offset does not change.
    EXPECT_EQ(Image, Road_Map(New_Name).Expanded_Image(Key));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, Rename_After_Load,
    ::testing::Values(
        TLoader{"unpacked_from_bytes",
                [](const TChallenge_Fixture& Fixture) {
                  TFlexible_Byte_Array Image;
                  // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda
                  // has to return an image.
                  EXPECT_EQ(Gbx_Unpack(Stored_Image(Fixture.Plain_File(), Key), Image, Key), Gbx_Code::Ok);
                  return Image;
                }},
        TLoader{"loaded_from_a_file",
                [](const TChallenge_Fixture& Fixture) {
                  const std::filesystem::path Folder = std::filesystem::path(::testing::TempDir()) / "korvane_room";
                  std::filesystem::create_directories(Folder);
                  const std::string File_Name = (Folder / "Loaded.Challenge.Gbx").string();
                  Write_File_Bytes(File_Name, Fixture.Plain_File());
                  TFlexible_Byte_Array Image;
                  EXPECT_EQ(Gbx_Load_File(File_Name, Image, Key), Gbx_Code::Ok);
                  // The image is already in memory, so the file can go before the renames start.
                  std::filesystem::remove(File_Name);
                  return Image;
                }},
        TLoader{"expanded_from_lzo1x",
                [](const TChallenge_Fixture& Fixture) {
                  // The fixture's header up to the size fields, then liblzo2's sizes and body.
                  const std::vector<std::uint8_t> Plain = Fixture.Plain_Expanded();
                  const TChallenge_Fixture_Facts Facts = Fixture.Facts();
                  // With 24 bytes of user data the body starts at 57, so the range runs from 17 to
                  // 41.
                  const std::vector<std::uint8_t> User_Data(Plain.begin() + 17, Plain.begin() + Facts.Body_Offset - 16);
                  // Leaves out the three bytes that follow the body in the expanded image.
                  const std::vector<std::uint8_t> Body(Plain.begin() + Facts.Body_Offset, Plain.end() - 3);
                  const std::vector<std::uint8_t> Packed = Lzo_Compress_Body_File(Body, true, User_Data);
                  std::vector<std::uint8_t> File(Plain.begin(), Plain.begin() + Facts.Sizes_Offset);
                  // Both parts are cut at the same offset, which fits only because the packed file
                  // was made with user data of the same length.
                  File.insert(File.end(), Packed.begin() + Facts.Sizes_Offset, Packed.end());
                  TFlexible_Byte_Array Image;
                  const TGbx_Lzo_Expand_Result Result =
                      Gbx_Lzo_Expand_File(TFlexible_Byte_Array(std::move(File)), Image, Key);
                  EXPECT_TRUE(Result.Ok) << Result.Reason;
                  return Image;
                }}),
    [](const auto& Info) { return std::string(Info.param.Name); });
}
