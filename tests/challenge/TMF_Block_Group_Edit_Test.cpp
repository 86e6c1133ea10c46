/*
 * Tests moving, turning, duplicating and deleting groups of blocks inside an expanded challenge
 * image. Most tests build an image with TChallenge_Fixture, walk it into an address list, hand
 * both to an edit and compare the result with a second fixture that describes the expected map, so
 * a stray byte anywhere in the image fails them. The address list is a snapshot: after an edit
 * that adds or removes bytes the image must be walked again. Refused edits must leave the image as
 * it was. Later tests go through TMF_Edit_Block_Group, which also keeps the checkpoint list in
 * step, first on built maps and then on real ones.
 */
#include "challenge/TMF_Block_Group_Edit.h"

#include "challenge/TMF_Block_Lines.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "challenge/TMF_Map_Checks.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The images are built, walked and edited under this one key. A call given another key would not
// be reading the image the fixture wrote.
constexpr std::uint8_t Key = 0x6D;

// Gives all three axes the same limit, so Map_Of_Size(32) allows coordinates 0 to 31 in x, height
// and y. The flag defaults to false, the strict case for deletes: string and node numbers then
// have to stay as they are.
TTMF_Group_Map Map_Of_Size(std::uint32_t Size, bool Nothing_Refers_Past_List = false)
{
  TTMF_Group_Map Map;
  Map.Size = std::array<std::uint32_t, 3>{Size, Size, Size};
  Map.Nothing_Refers_Past_List = Nothing_Refers_Past_List;
  return Map;
}

// A block as the walk lists it: its shown name and its eight bytes.
class TListed_Block
{
public:
  // Together with the defaulted comparison below, this lets a test compare whole vectors of
  // blocks, names and bytes alike, in one EXPECT_EQ.
  std::string Name;
  TTMF_Block_Bytes Bytes{};
  // Compares both members, so a block that kept its place but lost its name, or the reverse,
  // counts as different.
  friend bool operator==(const TListed_Block&, const TListed_Block&) = default;
};

// GoogleTest finds this operator through the namespace of TListed_Block and uses it to print
// blocks when a comparison fails. It has to stay in the same namespace as the class.
std::ostream& operator<<(std::ostream& Out, const TListed_Block& Block)
{
  Out << Block.Name << " (";
  // The conversion to int prints each byte as a number; streamed as it is, a std::uint8_t would
  // come out as a character.
  for (const std::uint8_t Byte : Block.Bytes)
    Out << int{Byte} << ' ';
  return Out << ')';
}

// Walks the image afresh on each call, so it can be used right after an edit without an address
// list that still fits. Names are resolved through the string table, so a block that spells its
// name out and one that refers back to it compare equal.
std::vector<TListed_Block> Listed_Blocks(const TFlexible_Byte_Array& Image)
{
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // A walk that stopped early would give a short list, and the comparison that follows would then
  // blame the edit for missing blocks.
  EXPECT_FALSE(List.Walk_Cut_Short);
  std::vector<TListed_Block> Blocks;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    Blocks.push_back({TMF_Shown_Name(List, TMF_Read_Block_Name(Image, List, Block, Key)),
                      TMF_Read_Block_Bytes(Image, List, Block, Key)});
  return Blocks;
}

// Four kinds of block, a checkpoint with its own skin and a later one sharing it.
TChallenge_Fixture Skinned_Map()
{
  // In the eight bytes the first is the direction, then come x, height and y. Blocks 0 and 1
  // introduce the two shared names and block 1 the skin node; blocks 2 and 3 only refer back to
  // them, and block 4 introduces a name of its own. The delete cases rely on these roles.
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, 10, 1, 20})
      .Add_Block("StadiumCheckpoint", {1, 11, 2, 21, 0, 0x80})
      .With_Skin()
      .Add_Block("RoadMain", {2, 12, 3, 22})
      .Add_Block("StadiumCheckpoint", {3, 13, 4, 23, 0, 0x80})
      .With_Skin_Reference(1)
      .Add_Block("Finish", {0, 14, 5, 24});
  return Fixture;
}

TEST(Block_Group_Move, Moves_The_Selected_Blocks_Alone)
{
  TFlexible_Byte_Array Image = Skinned_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // The selection is out of order and names block 3 twice. The outcome must count two blocks and
  // list them as 1, 3, and block 3 must move once: from (13, 4, 23) by (-2, 1, 5) to (11, 5, 28).
  // Moved twice it would end at (9, 6, 33).
  const TTMF_Group_Outcome Outcome = TMF_Move_Blocks(Image, List, {3, 1, 3}, {-2, 1, 5}, Map_Of_Size(32), Key);
  ASSERT_TRUE(Outcome.Done());
  EXPECT_EQ(Outcome.Block_Count, 2u);
  EXPECT_EQ(Outcome.Selection, (std::vector<std::uint32_t>{1, 3}));

  TChallenge_Fixture Expected;
  Expected.Add_Block("RoadMain", {0, 10, 1, 20})
      .Add_Block("StadiumCheckpoint", {1, 9, 3, 26, 0, 0x80})
      .With_Skin()
      .Add_Block("RoadMain", {2, 12, 3, 22})
      .Add_Block("StadiumCheckpoint", {3, 11, 5, 28, 0, 0x80})
      .With_Skin_Reference(1)
      .Add_Block("Finish", {0, 14, 5, 24});
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));
}

// One step that pushes a block of the selection off the map, with the axis and coordinate the
// refusal must report. Axis 0 is x, 1 is height and 2 is y.
class TOutside_Case
{
public:
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* Name;
  // Without a size the only limit left is what a coordinate byte can hold, 0 to 255.
  std::optional<std::uint32_t> Size;
  TTMF_Block_Step Step;
  std::uint32_t Axis;
  // Signed and wider than the byte in the block, because it reports the place the block would have
  // reached, such as -1 or 256, and not a wrapped value.
  std::int64_t Coordinate;
};

// The test selects blocks 0, 2 and 4, at x 10, 12, 14, heights 1, 3, 5 and y 20, 22, 24. Each step
// puts just one of them outside: x 14 + 18 = 32, height 5 + 27 = 32, x 10 - 11 = -1, y 24 + 8 = 32
// and y 24 + 232 = 256. Changing Skinned_Map means working these steps out again.
const TOutside_Case Outside_Cases[] = {
  {"Past_The_Size_In_X", 32, {18, 0, 0}, 0, 32},
  {"Past_The_Size_In_Height", 32, {0, 27, 0}, 1, 32},
  {"Below_Zero_In_X", 32, {-11, 0, 0}, 0, -1},
  {"Past_The_Size_In_Y", 32, {0, 0, 8}, 2, 32},
  {"Past_A_Byte_Without_A_Size", std::nullopt, {0, 0, 232}, 2, 256},
};

class Block_Group_Outside_Map : public testing::TestWithParam<TOutside_Case>
{
};

// Every edit that places blocks refuses one that would leave the map, naming it, and changes nothing.
TEST_P(Block_Group_Outside_Map, Refuses_Every_Placing_Edit_With_Nothing_Changed)
{
  const TOutside_Case& Case = GetParam();
  const TFlexible_Byte_Array Original = Skinned_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Original, Key);
  TTMF_Group_Map Map;
  if (Case.Size)
    Map.Size = std::array<std::uint32_t, 3>{*Case.Size, *Case.Size, *Case.Size};
  // Move and duplicate run from the same original with the same expectations, so the two cannot
  // differ in what they refuse or how they report it.
  for (const bool Duplicate : {false, true})
  {
    TFlexible_Byte_Array Image = Original;
    const TTMF_Group_Outcome Outcome = Duplicate ? TMF_Duplicate_Blocks(Image, List, {0, 2, 4}, Case.Step, Map, Key)
                                                 : TMF_Move_Blocks(Image, List, {0, 2, 4}, Case.Step, Map, Key);
    EXPECT_EQ(Outcome.Refusal, TTMF_Group_Refusal::Outside_Map);
    // Coordinates grow with the block number in Skinned_Map, so a step down in x loses the lowest
    // block, 0, and a step up on some axis loses the highest, 4. In the cases with block 4, blocks
    // 0 and 2 still fit, which shows that the whole group is refused for one block.
    EXPECT_EQ(Outcome.Block, Case.Step.X < 0 ? 0u : 4u);
    EXPECT_EQ(Outcome.Axis, Case.Axis);
    EXPECT_EQ(Outcome.Coordinate, Case.Coordinate);
    EXPECT_EQ(Image, Original);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Block_Group_Outside_Map, testing::ValuesIn(Outside_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Block_Group_Turn, Turns_Within_The_Bounding_Box_And_Back)
{
  TChallenge_Fixture Fixture;
  // A, B and C span the box; D is left out of the selection and lies at x 0, y 0. If the box were
  // taken over all blocks instead of the selected ones, the results below would be different.
  Fixture.Add_Block("A", {0, 10, 1, 20}).Add_Block("B", {1, 14, 2, 21}).Add_Block("C", {3, 12, 3, 26})
      .Add_Block("D", {2, 0, 0, 0});
  const TFlexible_Byte_Array Original = Fixture.Expanded_Image(Key);
  TFlexible_Byte_Array Image = Original;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  ASSERT_TRUE(TMF_Turn_Blocks(Image, List, {0, 1, 2}, TTMF_Group_Turn::Minus_90, Map_Of_Size(32), Key).Done());
  // The box is x 10..14, y 20..26: (x, y) goes to (10 + (y - 20), 20 + (14 - x)).
  TChallenge_Fixture Expected;
  // B at (14, 21) goes to (10 + 1, 20 + 0) = (11, 20), and C at (12, 26) to (10 + 6, 20 + 2) =
  // (16, 22). Directions go down by one and wrap within 0 to 3, so A turns from 0 to 3. Heights
  // stay.
  Expected.Add_Block("A", {3, 10, 1, 24}).Add_Block("B", {0, 11, 2, 20}).Add_Block("C", {2, 16, 3, 22})
      .Add_Block("D", {2, 0, 0, 0});
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));

  // The turned box is x 10..16, y 20..24, and +90 within it brings every block back.
  ASSERT_TRUE(TMF_Turn_Blocks(Image, List, {0, 1, 2}, TTMF_Group_Turn::Plus_90, Map_Of_Size(32), Key).Done());
  EXPECT_EQ(Image, Original);
}

TEST(Block_Group_Turn, Refuses_A_Box_That_Would_Leave_The_Map)
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("A", {0, 30, 0, 0}).Add_Block("B", {0, 31, 0, 10});
  const TFlexible_Byte_Array Original = Fixture.Expanded_Image(Key);
  TFlexible_Byte_Array Image = Original;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // The box 30..31 by 0..10 turns into 30..40 by 0..1.
  const TTMF_Group_Outcome Outcome =
      TMF_Turn_Blocks(Image, List, {0, 1}, TTMF_Group_Turn::Minus_90, Map_Of_Size(32), Key);
  // A goes to (30, 1), which is still inside, and B to (30 + 10, 0 + 0) = (40, 0), which is past
  // 31. So the refusal names block 1, and A must not have been turned either.
  EXPECT_EQ(Outcome.Refusal, TTMF_Group_Refusal::Outside_Map);
  EXPECT_EQ(Outcome.Block, 1u);
  EXPECT_EQ(Image, Original);
}

TEST(Block_Group_Duplicate, Appends_Copies_That_Add_No_String_And_No_Node)
{
  TFlexible_Byte_Array Image = Skinned_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // The selection is given as 4, 0, 1, but the copies are appended in block order: 0, 1, 4 become
  // 5, 6, 7. Outcome.Selection holds the numbers of the copies, so a caller can go on working with
  // them.
  const TTMF_Group_Outcome Outcome = TMF_Duplicate_Blocks(Image, List, {4, 0, 1}, {1, 0, 0}, Map_Of_Size(32), Key);
  ASSERT_TRUE(Outcome.Done());
  EXPECT_EQ(Outcome.Selection, (std::vector<std::uint32_t>{5, 6, 7}));
  // A plain copy takes 12 bytes, four for the name reference and eight for the block's own bytes.
  // The skinned copy takes eight more for its references to the author and the skin node, which
  // makes 20.
  EXPECT_EQ(Outcome.Length_Change, 12 + 12 + 20);

  // The fixture writes a name met before as a back-reference, as the copies do.
  TChallenge_Fixture Expected = Skinned_Map();
  Expected.Add_Block("RoadMain", {0, 11, 1, 20})
      .Add_Block("StadiumCheckpoint", {1, 12, 2, 21, 0, 0x80})
      .With_Skin_Reference(1)
      .Add_Block("Finish", {0, 15, 5, 24});
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Image, Key);
  // The count would grow if a copy spelled a name out again, and every string numbered after the
  // list would then be off by that much.
  EXPECT_EQ(After.String_Table.Count(), List.String_Table.Count());
}

TEST(Block_Group_Duplicate, Copies_Refer_To_Names_The_Originals_Introduce)
{
  // Each block introduces its name and the skinned one its author too.
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("First", {0, 1, 1, 1}).Add_Block("Second", {0, 2, 2, 2}).With_Skin({}, TFixture_String::New_String("Nadeo"));
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  // A zero step is allowed and puts the copies exactly on their originals.
  ASSERT_TRUE(TMF_Duplicate_Blocks(Image, List, {0, 1}, {0, 0, 0}, Map_Of_Size(32), Key).Done());
  // Block 0 introduces one string, its name, so its last index is that name's number. The next two
  // strings of the walk are block 1's name and its author, hence First + 1 and First + 2 below.
  const std::uint32_t First = List.Block_Last_String_Index[0];
  TChallenge_Fixture Expected = Fixture;
  Expected.Add_Block(TFixture_String::Back_Reference(static_cast<std::uint16_t>(First)), {0, 1, 1, 1})
      .Add_Block(TFixture_String::Back_Reference(static_cast<std::uint16_t>(First + 1)), {0, 2, 2, 2})
      .With_Skin_Reference(1, TFixture_String::Back_Reference(static_cast<std::uint16_t>(First + 2)));
  EXPECT_EQ(Image, Expected.Expanded_Image(Key));
}

// One delete on a fixture: what is deleted, and the expected image, with clips after the list
// (numbers must stay) or without them (numbers may be written anew).
class TDelete_Case
{
public:
  const char* Name;
  // Held as functions so that no fixture is built while the table itself is being initialised,
  // only when the test for that case runs.
  std::function<TChallenge_Fixture()> Before;
  std::vector<std::uint32_t> Deleted;
  bool Nothing_Refers_Past_List;
  // Empty when the delete must be refused.
  std::function<std::optional<TChallenge_Fixture>()> After;
  // This and the block number are read only when After gives nothing, so cases that must succeed
  // leave them at their defaults.
  TTMF_Group_Refusal Refusal = TTMF_Group_Refusal::None;
  std::uint32_t Refused_Block = 0;
};

// Stands in the After column of refused cases; the empty optional sends the test down its refusal
// branch.
std::optional<TChallenge_Fixture> Refusal_Expected()
{
  return std::nullopt;
}

const TDelete_Case Delete_Cases[] = {
  {"Shared_Name_And_Shared_Skin", Skinned_Map, {2, 3}, false,
   [] {
     // Blocks 2 and 3 introduce neither a name nor a node, they only refer back. Removing them
     // disturbs no number, so this passes although numbers have to stay.
     return std::optional(TChallenge_Fixture()
                            .Add_Block("RoadMain", {0, 10, 1, 20})
                            .Add_Block("StadiumCheckpoint", {1, 11, 2, 21, 0, 0x80})
                            .With_Skin()
                            .Add_Block("Finish", {0, 14, 5, 24}));
   }},
  // The next string after the deleted record refers to the name it introduces: it takes the text.
  {"Introduced_Name_Passes_To_The_Next_Reference",
   [] { return TChallenge_Fixture().Add_Block("Loop", {0, 1}).Add_Block("Loop", {0, 2}).Add_Block("Other", {0, 3}); },
   {0}, false,
   [] { return std::optional(TChallenge_Fixture().Add_Block("Loop", {0, 2}).Add_Block("Other", {0, 3})); }},
  // A new string comes first: with clips the numbers must stay, so it is refused.
  {"Introduced_Name_Behind_A_New_One_With_Clips",
   [] { return TChallenge_Fixture().Add_Block("Loop", {0, 1}).Add_Block("Other", {0, 2}).Add_Block("Loop", {0, 3}); },
   {0}, false, Refusal_Expected, TTMF_Group_Refusal::Name_Still_Needed, 0},
  {"Introduced_Name_Behind_A_New_One_Without_Clips",
   [] { return TChallenge_Fixture().Add_Block("Loop", {0, 1}).Add_Block("Other", {0, 2}).Add_Block("Loop", {0, 3}); },
   {0}, true,
   [] { return std::optional(TChallenge_Fixture().Add_Block("Other", {0, 2}).Add_Block("Loop", {0, 3})); }},
  {"Name_Used_Nowhere_Else_With_Clips",
   [] { return TChallenge_Fixture().Add_Block("A", {0, 1}).Add_Block("Lonely", {0, 2}).Add_Block("A", {0, 3}); },
   {1}, false, Refusal_Expected, TTMF_Group_Refusal::Name_Still_Needed, 1},
  {"Name_Used_Nowhere_Else_Without_Clips",
   [] { return TChallenge_Fixture().Add_Block("A", {0, 1}).Add_Block("Lonely", {0, 2}).Add_Block("A", {0, 3}); },
   {1}, true, [] { return std::optional(TChallenge_Fixture().Add_Block("A", {0, 1}).Add_Block("A", {0, 3})); }},
  // The block that introduces a skin node goes; the first that shares it receives the node.
  {"Skin_Node_Passes_To_The_Block_Sharing_It", Skinned_Map, {1}, false,
   [] {
     return std::optional(TChallenge_Fixture()
                            .Add_Block("RoadMain", {0, 10, 1, 20})
                            .Add_Block("RoadMain", {2, 12, 3, 22})
                            .Add_Block("StadiumCheckpoint", {3, 13, 4, 23, 0, 0x80})
                            .With_Skin()
                            .Add_Block("Finish", {0, 14, 5, 24}));
   }},
  {"Skin_Node_Nobody_Shares_With_Clips",
   [] {
     // Each block has a skin node of its own and block 1 does not share block 0's. Dropping block
     // 0's node would move the later node from 2 to 1, and anything after the list that counts on
     // the old numbers would go wrong.
     return TChallenge_Fixture().Add_Block("A", {0, 1}).With_Skin().Add_Block("A", {0, 2}).With_Skin().Node_Count(5);
   },
   {0}, false, Refusal_Expected, TTMF_Group_Refusal::Skin_Still_Needed, 0},
  // Without clips the later node is numbered down and the header counts one node less.
  {"Skin_Node_Nobody_Shares_Without_Clips",
   [] {
     return TChallenge_Fixture().Add_Block("A", {0, 1}).With_Skin().Add_Block("A", {0, 2}).With_Skin().Node_Count(5);
   },
   {0}, true, [] { return std::optional(TChallenge_Fixture().Add_Block("A", {0, 2}).With_Skin().Node_Count(4)); }},
  // The later records refer to what is numbered anew by back-reference alone: their author
  // ("nadeo", an entry of its own) and their shared skin are numbered down where they lie.
  {"Author_References_Numbered_Down_Without_Clips",
   [] {
     // Say \"Lonely\" has number n, \"A\" n + 1 and the author n + 2. Block 2 holds references to
     // n + 1 and n + 2, which must become n and n + 1 once \"Lonely\" is gone, although block 2
     // itself is neither deleted nor given any text.
     return TChallenge_Fixture()
         .Add_Block("Lonely", {0, 1})
         .Add_Block("A", {0, 2})
         .With_Author("nadeo")
         .Add_Block("A", {0, 3})
         .With_Author("nadeo");
   },
   {0}, true,
   [] {
     return std::optional(
         TChallenge_Fixture().Add_Block("A", {0, 2}).With_Author("nadeo").Add_Block("A", {0, 3}).With_Author("nadeo"));
   }},
  {"Shared_Skin_Numbered_Down_Without_Clips",
   [] {
     // Block 0 brings node 1 and block 1 node 2, which block 2 shares. With node 1 gone, node 2
     // becomes node 1 both where it is introduced and in block 2's reference.
     return TChallenge_Fixture()
         .Add_Block("A", {0, 1})
         .With_Skin()
         .Add_Block("A", {0, 2})
         .With_Skin()
         .Add_Block("A", {0, 3})
         .With_Skin_Reference(2)
         .Node_Count(5);
   },
   {0}, true,
   [] {
     return std::optional(TChallenge_Fixture()
                              .Add_Block("A", {0, 2})
                              .With_Skin()
                              .Add_Block("A", {0, 3})
                              .With_Skin_Reference(1)
                              .Node_Count(4));
   }},
  // The one skin node goes with its blocks: the header counts one node less.
  {"Everything",
   Skinned_Map, {0, 1, 2, 3, 4}, true, [] { return std::optional(TChallenge_Fixture().Node_Count(1)); }},
};

class Block_Group_Delete : public testing::TestWithParam<TDelete_Case>
{
};

TEST_P(Block_Group_Delete, Keeps_Every_Number_Or_Refuses)
{
  const TDelete_Case& Case = GetParam();
  const TFlexible_Byte_Array Original = Case.Before().Expanded_Image(Key);
  TFlexible_Byte_Array Image = Original;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  const TTMF_Group_Outcome Outcome =
      TMF_Delete_Blocks(Image, List, Case.Deleted, Map_Of_Size(32, Case.Nothing_Refers_Past_List), Key);
  // After is called once and decides which outcome is checked: empty means a refusal with an
  // untouched image, a fixture means success with exactly these bytes.
  const std::optional<TChallenge_Fixture> After = Case.After();
  if (!After)
  {
    EXPECT_EQ(Outcome.Refusal, Case.Refusal);
    EXPECT_EQ(Outcome.Block, Case.Refused_Block);
    EXPECT_EQ(Image, Original);
    return;
  }
  ASSERT_TRUE(Outcome.Done()) << static_cast<int>(Outcome.Refusal);
  // Holds because no case in the table lists a block twice; a repeated number would make the list
  // longer than the count of blocks edited.
  EXPECT_EQ(Outcome.Block_Count, Case.Deleted.size());
  EXPECT_EQ(Image, After->Expanded_Image(Key));
  // The first length is widened to a signed 64-bit value before the subtraction. A delete shrinks
  // the image, and a subtraction in unsigned 32-bit numbers would wrap instead of going negative.
  EXPECT_EQ(Outcome.Length_Change, std::int64_t{Image.Length()} - Original.Length());
}

INSTANTIATE_TEST_SUITE_P(Cases, Block_Group_Delete, testing::ValuesIn(Delete_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Block_Group_Edits, Refuse_An_Empty_Or_Unknown_Selection)
{
  const TFlexible_Byte_Array Original = Skinned_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Original, Key);
  TFlexible_Byte_Array Image = Original;
  // An empty selection is refused and not taken as a successful edit of nothing. The map facts are
  // left at their defaults, because the selection alone decides this.
  EXPECT_EQ(TMF_Delete_Blocks(Image, List, {}, {}, Key).Refusal, TTMF_Group_Refusal::No_Blocks);
  // The map has blocks 0 to 4, so 5 is the first number past the end. Block 1 is valid and could
  // move, but the unknown block stops the whole edit.
  const TTMF_Group_Outcome Outcome = TMF_Move_Blocks(Image, List, {1, 5}, {1, 0, 0}, {}, Key);
  EXPECT_EQ(Outcome.Refusal, TTMF_Group_Refusal::No_Such_Block);
  EXPECT_EQ(Outcome.Block, 5u);
  EXPECT_EQ(Image, Original);
}

TEST(Block_Group_Selection, Names_Select_Every_Block_Of_A_Type)
{
  const TFlexible_Byte_Array Image = Skinned_Map().Expanded_Image(Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Key);
  EXPECT_EQ(TMF_Blocks_Named(Image, List, "StadiumCheckpoint", Key), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(TMF_Blocks_Named(Image, List, "RoadMain", Key), (std::vector<std::uint32_t>{0, 2}));
  // Names are matched with their case, so a different spelling selects nothing and gives an empty
  // list, not an error.
  EXPECT_TRUE(TMF_Blocks_Named(Image, List, "roadmain", Key).empty());
}

// A game-like map: a real checkpoint list, map size and the chunks after the block list.
TChallenge_Fixture Game_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
      .Add_Block("StadiumRoadMain", {0, 10, 1, 20})
      .Add_Block("StadiumRoadMainCheckpoint", {1, 11, 2, 21})
      .Add_Block("StadiumPlatform", {2, 12, 3, 22})
      .Add_Block("StadiumRoadMainCheckpoint", {3, 13, 4, 23});
  return Fixture;
}

TTMF_Checkpoint_List_State Checkpoints_Of(const TFlexible_Byte_Array& Image)
{
  // Walks the image at the time of the call, so a test can ask before and after an edit without
  // passing on a list that has gone out of date.
  return TMF_Check_Checkpoint_List(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
}

// The codes of the problems the map's check finds, in its order.
std::vector<TTMF_Check_Code> Problems_Of(const TFlexible_Byte_Array& Image)
{
  std::vector<TTMF_Check_Code> Codes;
  for (const TTMF_Map_Problem& Problem : TMF_Check_Map(Image, Gbx_Read_Block_Address_List(Image, Key), Key))
    Codes.push_back(Problem.Code);
  return Codes;
}

// The check finds no problem after an edit that it did not find before.
void Expect_No_New_Problem(const TFlexible_Byte_Array& Before, const TFlexible_Byte_Array& After)
{
  // Only the codes are compared, so a map may keep the problems it came with. This is what lets
  // real maps that already have problems take part.
  const std::vector<TTMF_Check_Code> Old = Problems_Of(Before);
  for (const TTMF_Check_Code Code : Problems_Of(After))
    EXPECT_NE(std::find(Old.begin(), Old.end(), Code), Old.end()) << TMF_Check_Code_Name(Code);
}

class TGroup_Edit_Case
{
public:
  const char* Name;
  std::vector<std::uint32_t> Blocks;
  TTMF_Group_Edit Edit;
  // The whole list after the edit, in order, so blocks outside the selection are checked as well.
  std::vector<TListed_Block> Expected;
};

// Each selection holds at least one checkpoint, since the test expects the checkpoint list to be
// rewritten. In the turn, blocks 1 and 3 span x 11..13 and y 21..23: block 1 goes to (11 + 0, 21 +
// 2) = (11, 23) and block 3 to (11 + 2, 21 + 0) = (13, 21).
const TGroup_Edit_Case Game_Map_Cases[] = {
  {"Move_A_Checkpoint", {1, 2}, {TTMF_Group_Edit_Kind::Move, {4, 1, -1}, {}},
   {{"StadiumRoadMain", {0, 10, 1, 20}}, {"StadiumRoadMainCheckpoint", {1, 15, 3, 20}},
    {"StadiumPlatform", {2, 16, 4, 21}}, {"StadiumRoadMainCheckpoint", {3, 13, 4, 23}}}},
  {"Turn_Two_Checkpoints", {1, 3}, {TTMF_Group_Edit_Kind::Turn, {}, TTMF_Group_Turn::Minus_90},
   {{"StadiumRoadMain", {0, 10, 1, 20}}, {"StadiumRoadMainCheckpoint", {0, 11, 2, 23}},
    {"StadiumPlatform", {2, 12, 3, 22}}, {"StadiumRoadMainCheckpoint", {2, 13, 4, 21}}}},
  {"Duplicate_A_Checkpoint", {1}, {TTMF_Group_Edit_Kind::Duplicate, {0, 1, 0}, {}},
   {{"StadiumRoadMain", {0, 10, 1, 20}}, {"StadiumRoadMainCheckpoint", {1, 11, 2, 21}},
    {"StadiumPlatform", {2, 12, 3, 22}}, {"StadiumRoadMainCheckpoint", {3, 13, 4, 23}},
    {"StadiumRoadMainCheckpoint", {1, 11, 3, 21}}}},
  // Without clips, the name block 1 introduces passes to block 3 although block 2's comes between.
  {"Delete_A_Checkpoint", {1}, {TTMF_Group_Edit_Kind::Delete, {}, {}},
   {{"StadiumRoadMain", {0, 10, 1, 20}}, {"StadiumPlatform", {2, 12, 3, 22}},
    {"StadiumRoadMainCheckpoint", {3, 13, 4, 23}}}},
  {"Delete_Both_Checkpoints", {3, 1}, {TTMF_Group_Edit_Kind::Delete, {}, {}},
   {{"StadiumRoadMain", {0, 10, 1, 20}}, {"StadiumPlatform", {2, 12, 3, 22}}}},
  {"Delete_A_Checkpoint_And_A_Block", {0, 3}, {TTMF_Group_Edit_Kind::Delete, {}, {}},
   {{"StadiumRoadMainCheckpoint", {1, 11, 2, 21}}, {"StadiumPlatform", {2, 12, 3, 22}}}},
};

class Block_Group_Game_Map : public testing::TestWithParam<TGroup_Edit_Case>
{
};

// Through the window's and the tool's one entry: the blocks expected, the checkpoint list still
// following its rule, and undoing the edit's change in length.
TEST_P(Block_Group_Game_Map, Keeps_The_Checkpoint_List_In_Step)
{
  const TGroup_Edit_Case& Case = GetParam();
  TFlexible_Byte_Array Image = Game_Map().Expanded_Image(Key);
  // The edit has to start from a list that follows the rule, or the check after it would say
  // nothing about the edit.
  ASSERT_TRUE(Checkpoints_Of(Image).Follows_Rule);
  const std::uint32_t Length = Image.Length();
  const TTMF_Group_Outcome Outcome =
      TMF_Edit_Block_Group(Image, Gbx_Read_Block_Address_List(Image, Key), Case.Blocks, Case.Edit, Key);
  ASSERT_TRUE(Outcome.Done()) << static_cast<int>(Outcome.Refusal);
  EXPECT_EQ(Listed_Blocks(Image), Case.Expected);
  const TTMF_Checkpoint_List_State State = Checkpoints_Of(Image);
  EXPECT_TRUE(State.Comparable) << State.Absent_Reason;
  EXPECT_TRUE(State.Follows_Rule) << State.First_Difference;
  EXPECT_EQ(std::int64_t{Image.Length()} - Length, Outcome.Length_Change);
  // Guards against a test that passes because nothing happened: in each case a checkpoint moved,
  // was copied or went away, so the list cannot have stayed the same.
  EXPECT_NE(Outcome.Checkpoints, TTMF_Checkpoint_Rewrite::Unchanged);
  // What is streamed after the macro is evaluated only on failure, so front() is not called on an
  // empty list when the check passes.
  EXPECT_TRUE(Problems_Of(Image).empty()) << TMF_Check_Code_Name(Problems_Of(Image).front());
  // The password chunk is still where the chunks after the block list lead.
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
  EXPECT_TRUE(Chunks.Password.Stepped_To) << Chunks.Password.Absent_Reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, Block_Group_Game_Map, testing::ValuesIn(Game_Map_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A game-like map of 60 blocks: names from a pool of seven, first met early on, every seventh
// block a checkpoint, authors, skins and skins shared; with a clip after the block list if asked.
TChallenge_Fixture Busy_Game_Map(bool With_Clip)
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like();
  std::uint32_t Skins = 0;
  for (std::uint32_t Block = 0; Block < 60; ++Block)
  {
    const auto Byte = [](std::uint32_t Value) { return static_cast<std::uint8_t>(Value); };
    // Checkpoints are blocks 2, 9, 16 and so on up to 58. The other names end in Block * 5 % 7,
    // which gives 0, 5, 1, 6, 4 and 2 for the remaining remainders; 3 would belong to the
    // checkpoints. That makes six names and the checkpoint's, all met within the first seven
    // blocks.
    Fixture.Add_Block(Block % 7 == 2 ? std::string("StadiumRoadMainCheckpoint")
                                     : "StadiumBlock" + std::to_string(Block * 5 % 7),
                      {Byte(Block % 4), Byte(Block % 30), Byte(1 + Block % 9), Byte(Block / 2 % 30)});
    // Blocks 4, 15, 26, 37, 48 and 59 bring a skin node, and blocks 8, 19, 30, 41 and 52 share the
    // latest one. Block 4 comes before block 8, so Skins is already 1 at the first reference and
    // never 0 there.
    if (Block % 11 == 4)
      Fixture.With_Skin(), ++Skins;
    else if (Block % 11 == 8)
      Fixture.With_Skin_Reference(Skins);
    else if (Block % 5 == 1)
      Fixture.With_Author();
  }
  // Has to be set after the loop, when the number of skins is known; the six skins make it 8.
  Fixture.Node_Count(2 + Skins);
  if (With_Clip)
    Fixture.With_Clip();
  return Fixture;
}

// A delete through the one entry takes the deleted checkpoints' entries out of the list in its own
// move of what follows: the result, its outcome or its refusal are those of the delete alone
// followed by the list's rewrite after a walk of its result, byte for byte.
void Expect_Delete_As_In_Two_Steps(const TFlexible_Byte_Array& Original, const std::vector<std::uint32_t>& Deleted)
{
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Original, Key);
  // The binary search needs Checkpoint_Blocks in ascending order. The selection itself may be in
  // any order.
  const bool Checkpoint_Deleted = std::any_of(Deleted.begin(), Deleted.end(), [&List](std::uint32_t Block) {
    return std::binary_search(List.Checkpoint_Blocks.begin(), List.Checkpoint_Blocks.end(), Block);
  });
  // The note must be taken before the delete: it records whether the list followed its rule while
  // the deleted checkpoints were still there, which the image cannot tell afterwards.
  const TTMF_Checkpoint_Note Note =
      Checkpoint_Deleted ? TMF_Note_Checkpoint_List(Original, List, Key) : TTMF_Checkpoint_Note{};
  TFlexible_Byte_Array Two_Steps = Original;
  TTMF_Group_Outcome Expected =
      TMF_Delete_Blocks(Two_Steps, List, Deleted, TMF_Group_Map_Of(Original, List, Key), Key);
  // A refused delete skips the second step, so Two_Steps is then expected to be the original, and
  // the comparison at the end also checks that the one entry changed nothing.
  if (Expected.Done() && Note.Followed)
  {
    // The delete has moved the records, so List no longer fits Two_Steps and a new walk is needed
    // here.
    const TTMF_Checkpoint_Outcome Followed =
        TMF_Follow_Checkpoint_List(Two_Steps, Gbx_Read_Block_Address_List(Two_Steps, Key), Note, Key);
    Expected.Checkpoints = Followed.Rewrite;
    // The two steps each report their own change in length. The one entry reports a single number,
    // which has to be their sum.
    Expected.Length_Change += Followed.Length_Change;
  }

  TFlexible_Byte_Array Image = Original;
  const TTMF_Group_Outcome Outcome =
      TMF_Edit_Block_Group(Image, List, Deleted, {TTMF_Group_Edit_Kind::Delete, {}, {}}, Key);
  EXPECT_EQ(Outcome.Refusal, Expected.Refusal);
  EXPECT_EQ(Outcome.Block, Expected.Block);
  EXPECT_EQ(Outcome.Checkpoints, Expected.Checkpoints);
  EXPECT_EQ(Outcome.Length_Change, Expected.Length_Change);
  EXPECT_EQ(Outcome.Entries_Renumbered, Expected.Entries_Renumbered);
  EXPECT_EQ(Outcome.Nodes_Dropped, Expected.Nodes_Dropped);
  // Compared through EXPECT_TRUE, so a failure does not print two whole images as EXPECT_EQ would.
  EXPECT_TRUE(Image == Two_Steps);
}

class TTwo_Step_Case
{
public:
  const char* Name;
  bool With_Clip;
  std::vector<std::uint32_t> Deleted;
  TTMF_Checkpoint_Rewrite Checkpoints; // what the list went through, as both ways report it
};

// A block is a checkpoint when its number leaves 2 after division by 7. \"Every_Fifth_Block\"
// therefore holds just one, block 30, while 40, 41 and 47 leave 5, 6 and 5 and hold none. If
// Busy_Game_Map changes, these selections must be chosen again.
const TTwo_Step_Case Two_Step_Cases[] = {
  {"A_Checkpoint_That_Introduces_Its_Name", false, {2}, TTMF_Checkpoint_Rewrite::Resized},
  {"Every_Fifth_Block", false, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}, TTMF_Checkpoint_Rewrite::Resized},
  {"Checkpoints_And_Skinned_Blocks", false, {2, 4, 9, 15, 16, 23, 59}, TTMF_Checkpoint_Rewrite::Resized},
  {"The_First_Ten_Blocks", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, TTMF_Checkpoint_Rewrite::Resized},
  {"Every_Checkpoint", false, {2, 9, 16, 23, 30, 37, 44, 51, 58}, TTMF_Checkpoint_Rewrite::Resized},
  {"Later_Blocks_Without_A_Checkpoint", false, {40, 41, 47}, TTMF_Checkpoint_Rewrite::Unchanged},
  // With a clip, numbers must stay: later checkpoints that introduce nothing go, the first is refused.
  {"Later_Checkpoints_With_A_Clip", true, {44, 51, 58}, TTMF_Checkpoint_Rewrite::Resized},
  {"A_Checkpoint_That_Introduces_Its_Name_With_A_Clip", true, {2}, TTMF_Checkpoint_Rewrite::Unchanged},
};

class Block_Group_Delete_Checkpoints : public testing::TestWithParam<TTwo_Step_Case>
{
};

TEST_P(Block_Group_Delete_Checkpoints, Writes_What_The_Delete_And_The_List_Rewrite_Write)
{
  const TTwo_Step_Case& Case = GetParam();
  const TFlexible_Byte_Array Original = Busy_Game_Map(Case.With_Clip).Expanded_Image(Key);
  // If the list did not follow its rule from the start, both ways could leave it alone and agree
  // without having tested the rewrite.
  ASSERT_TRUE(Checkpoints_Of(Original).Follows_Rule);
  Expect_Delete_As_In_Two_Steps(Original, Case.Deleted);
  TFlexible_Byte_Array Image = Original;
  // The helper only shows that both ways agree. This second run compares with the table, so a case
  // where both wrongly leave the list unchanged is caught too.
  EXPECT_EQ(TMF_Edit_Block_Group(Image, Gbx_Read_Block_Address_List(Image, Key), Case.Deleted,
                                 {TTMF_Group_Edit_Kind::Delete, {}, {}}, Key)
                .Checkpoints,
            Case.Checkpoints);
}

INSTANTIATE_TEST_SUITE_P(Cases, Block_Group_Delete_Checkpoints, testing::ValuesIn(Two_Step_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Block_Group_Map_Facts, Come_From_The_Map_Chunk_And_The_Chunks_After_The_List)
{
  TChallenge_Fixture Fixture = Game_Map();
  // Three different numbers, so a size read with its axes swapped would show. The order is x,
  // height, y, the same as in a step.
  Fixture.Map_Size({45, 18, 40});
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  TTMF_Group_Map Map = TMF_Group_Map_Of(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
  EXPECT_EQ(Map.Size, (std::array<std::uint32_t, 3>{45, 18, 40}));
  EXPECT_TRUE(Map.Nothing_Refers_Past_List);
  // A height of 18 is past the map's 18 levels: refused, naming the block and nothing changed.
  const TFlexible_Byte_Array Before = Image;
  // Block 3 has height 4, and 4 + 14 = 18. Valid heights are 0 to 17, so this is the smallest step
  // up that must be refused.
  const TTMF_Group_Outcome Outcome = TMF_Edit_Block_Group(Image, Gbx_Read_Block_Address_List(Image, Key), {3},
                                                          {TTMF_Group_Edit_Kind::Move, {0, 14, 0}, {}}, Key);
  EXPECT_EQ(Outcome.Refusal, TTMF_Group_Refusal::Outside_Map);
  EXPECT_EQ(Outcome.Coordinate, 18);
  EXPECT_EQ(Image, Before);

  // The fixture is used again with just a clip added, so the clip alone accounts for the flag
  // turning false and for the refusal below.
  Fixture.With_Clip();
  Image = Fixture.Expanded_Image(Key);
  Map = TMF_Group_Map_Of(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
  EXPECT_FALSE(Map.Nothing_Refers_Past_List);
  // With clips the same delete as above would renumber block 2's name: refused, byte for byte.
  const TFlexible_Byte_Array Clipped = Image;
  const TTMF_Group_Outcome Refused = TMF_Edit_Block_Group(Image, Gbx_Read_Block_Address_List(Image, Key), {1},
                                                          {TTMF_Group_Edit_Kind::Delete, {}, {}}, Key);
  EXPECT_EQ(Refused.Refusal, TTMF_Group_Refusal::Name_Still_Needed);
  EXPECT_EQ(Refused.Block, 1u);
  EXPECT_EQ(Image, Clipped);
}

// Real maps: every edit's result walks to exactly the blocks expected and packs and unpacks again.
class Block_Group_Real_Maps : public testing::TestWithParam<std::string>
{
};

void Expect_Loads_Again(const TFlexible_Byte_Array& Image)
{
  TFlexible_Byte_Array Packed;
  // Zero means success for both calls. The ASSERT macros leave only this helper when they fail;
  // the test that called it carries on.
  ASSERT_EQ(Gbx_Pack(Image, Packed, 0, Key), 0u);
  TFlexible_Byte_Array Again;
  ASSERT_EQ(Gbx_Unpack(Packed, Again, Key), 0u);
  EXPECT_EQ(Again, Image);
}

TEST_P(Block_Group_Real_Maps, Every_Edit_Lists_The_Expected_Blocks)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Original = Real_Map_Expanded_Image(GetParam(), Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Original, Key);
  ASSERT_FALSE(List.Walk_Cut_Short);
  // The expected lists below are built from this listing of the untouched map, since the contents
  // of a real map are not known beforehand.
  const std::vector<TListed_Block> Before = Listed_Blocks(Original);
  // Every third block, the skinned ones among them.
  std::vector<std::uint32_t> Selected;
  // Starts at block 0, so a map with at least one block gives a selection that is not empty.
  for (std::uint32_t Block = 0; Block < List.Block_Count(); Block += 3)
    Selected.push_back(Block);
  const TTMF_Group_Map Map = TMF_Group_Map_Of(Original, List, Key);

  // Real maps need not follow the rule. The edits are asked to keep the state they found, whether
  // true or false.
  const bool Followed = TMF_Check_Checkpoint_List(Original, List, Key).Follows_Rule;
  {
    // Each of the four parts begins with a new copy of Original, so List, which was read from it,
    // fits again at the start of each.
    TFlexible_Byte_Array Image = Original;
    const TTMF_Group_Outcome Outcome =
        TMF_Edit_Block_Group(Image, List, Selected, {TTMF_Group_Edit_Kind::Duplicate, {0, 0, 0}, {}}, Key);
    ASSERT_TRUE(Outcome.Done());
    std::vector<TListed_Block> Expected = Before;
    // Selected is ascending and the step is zero, so the copies come in this order and equal their
    // originals in name and bytes.
    for (const std::uint32_t Block : Selected)
      Expected.push_back(Before[Block]);
    EXPECT_EQ(Listed_Blocks(Image), Expected);
    EXPECT_EQ(Checkpoints_Of(Image).Follows_Rule, Followed);
    Expect_No_New_Problem(Original, Image);
    Expect_Loads_Again(Image);
  }
  {
    TFlexible_Byte_Array Image = Original;
    const TTMF_Group_Outcome Outcome =
        TMF_Edit_Block_Group(Image, List, Selected, {TTMF_Group_Edit_Kind::Delete, {}, {}}, Key);
    // Success is not demanded here: whether a real map allows this delete depends on its clips and
    // on which blocks introduce names and skins.
    if (Outcome.Done())
    {
      std::vector<TListed_Block> Expected;
      // Must leave out exactly the blocks that Selected holds, those whose number divides by 3.
      for (std::uint32_t Block = 0; Block < Before.size(); ++Block)
        if (Block % 3 != 0)
          Expected.push_back(Before[Block]);
      EXPECT_EQ(Listed_Blocks(Image), Expected);
      EXPECT_EQ(Checkpoints_Of(Image).Follows_Rule, Followed);
      Expect_No_New_Problem(Original, Image);
      Expect_Loads_Again(Image);
    }
    else
    {
      // Only clips can stop a delete: without them everything after it is numbered anew.
      EXPECT_FALSE(Map.Nothing_Refers_Past_List);
      EXPECT_TRUE(Outcome.Refusal == TTMF_Group_Refusal::Name_Still_Needed ||
                  Outcome.Refusal == TTMF_Group_Refusal::Skin_Still_Needed);
      EXPECT_EQ(Image, Original);
    }
  }
  {
    // A turn of the selection and its inverse give the map back, checkpoint list included; in
    // between the list follows the turned checkpoints. A turn that leaves the map is refused whole.
    TFlexible_Byte_Array Image = Original;
    const TTMF_Group_Outcome Turned =
        TMF_Edit_Block_Group(Image, List, Selected, {TTMF_Group_Edit_Kind::Turn, {}, TTMF_Group_Turn::Minus_90}, Key);
    if (Turned.Done())
    {
      EXPECT_EQ(Checkpoints_Of(Image).Follows_Rule, Followed);
      Expect_No_New_Problem(Original, Image);
      // List still fits here, because a turn leaves the number of blocks and checkpoints as it was
      // and so moves no record.
      ASSERT_TRUE(
          TMF_Edit_Block_Group(Image, List, Selected, {TTMF_Group_Edit_Kind::Turn, {}, TTMF_Group_Turn::Plus_90}, Key)
              .Done());
    }
    else
      EXPECT_EQ(Turned.Refusal, TTMF_Group_Refusal::Outside_Map);
    // Checked on both paths: after a turn and its inverse, and after a refused turn that must have
    // changed nothing.
    EXPECT_EQ(Image, Original);
  }
  {
    // Deleting the copies of a duplicate gives the map back byte for byte.
    TFlexible_Byte_Array Image = Original;
    const TTMF_Group_Outcome Copies =
        TMF_Edit_Block_Group(Image, List, Selected, {TTMF_Group_Edit_Kind::Duplicate, {0, 0, 0}, {}}, Key);
    ASSERT_TRUE(Copies.Done());
    // The duplicate made the image longer, so it is walked again, and Copies.Selection gives the
    // numbers of the new blocks. The copies introduce no names or nodes, so this delete must
    // succeed even on a map with clips, where numbers have to stay.
    const TTMF_Group_Outcome Deleted = TMF_Edit_Block_Group(Image, Gbx_Read_Block_Address_List(Image, Key),
                                                            Copies.Selection, {TTMF_Group_Edit_Kind::Delete, {}, {}}, Key);
    ASSERT_TRUE(Deleted.Done());
    EXPECT_EQ(Image, Original);
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, Block_Group_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

class Block_Group_Delete_Checkpoints_Real_Maps : public testing::TestWithParam<std::string>
{
};

// Every third block, the first five (whose records introduce names) and every checkpoint.
TEST_P(Block_Group_Delete_Checkpoints_Real_Maps, Writes_What_The_Delete_And_The_List_Rewrite_Write)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Original = Real_Map_Expanded_Image(GetParam(), Key);
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Original, Key);
  std::vector<std::uint32_t> Every_Third;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); Block += 3)
    Every_Third.push_back(Block);
  std::vector<std::uint32_t> First_Five;
  // The limit keeps a map with fewer than five blocks from being asked for blocks it does not
  // have.
  for (std::uint32_t Block = 0; Block < std::min<std::uint32_t>(5, List.Block_Count()); ++Block)
    First_Five.push_back(Block);
  for (const std::vector<std::uint32_t>& Deleted : {Every_Third, First_Five, List.Checkpoint_Blocks})
    if (!Deleted.empty())
      Expect_Delete_As_In_Two_Steps(Original, Deleted);
}

INSTANTIATE_TEST_SUITE_P(Maps, Block_Group_Delete_Checkpoints_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });
}
