/*
 * Tests the comparison of two maps: blocks moved, turned, changed, removed or added, and header
 * facts that differ. Small maps are built from lists of blocks, real ones are loaded and edited;
 * both become an image with a walked block list, then a compare side, then a comparison whose text
 * lines are matched. Two helpers go further: one replays the differences on the old blocks to
 * reach the new ones, the other repeats the comparison from the images. An edit works in place, so
 * the old side has to be taken before it.
 */
#include "challenge/TMF_Map_Compare.h"

#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "challenge/TMF_Block_Save.h"
#include "gbx/Gbx_IO.h"

#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Building, loading, walking, comparing and editing all have to use the same key, or one step
// misreads the bytes of another.
constexpr std::uint8_t Key = 0x3C;

class TFixture_Block
{
public:
  TFixture_String Name;
  // The order is direction, X, Z, Y, then four flag bytes, lowest first: {2, 6, 1, 9, 3, 0x10, 0,
  // 0} is direction 2 at (6, 1, 9) with flags 0x00001003. Bytes left out of a shorter list are
  // zero.
  TTMF_Block_Bytes Bytes{};
};

TChallenge_Fixture Map_Of(const std::vector<TFixture_Block>& Blocks)
{
  TChallenge_Fixture Fixture;
  for (const TFixture_Block& Block : Blocks)
    Fixture.Add_Block(Block.Name, Block.Bytes);
  return Fixture;
}

// The image ends with this function while the side is compared later, so the side has to carry its
// own names and blocks.
TTMF_Compare_Side Side_Of(const TChallenge_Fixture& Fixture)
{
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  return TMF_Compare_Side(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
}

using TTuple_Set = std::multiset<std::tuple<std::string, int, int, int, int, std::uint32_t>>;

// A multiset, because a map can hold the same block twice at one place and both copies count.
// Names go in as text, since a name's number has meaning just within its own side.
TTuple_Set Tuples_Of(const TTMF_Compare_Side& Side)
{
  TTuple_Set Tuples;
  for (const TTMF_Compared_Block& Block : Side.Blocks)
    Tuples.insert({Side.Names[Block.Name], Block.Direction, Block.X, Block.Z, Block.Y, Block.Flags});
  return Tuples;
}

// The differences lead from the old map to the new one: the old blocks less the removed and the
// paired ones' old forms, plus the added and the paired ones' new forms, are the new blocks. Every
// pairing keeps what its kind says it keeps.
void Expect_Leads_From_Old_To_New(const TTMF_Compare_Side& Old, const TTMF_Compare_Side& New,
                                  const TTMF_Map_Comparison& Comparison)
{
  // Starts as the old blocks and is edited until it should equal the new ones. For a block moved
  // from (12, 1, 8) to (13, 1, 8), the old tuple goes out, the new one comes in, and the unchanged
  // count falls by one.
  TTuple_Set Tuples = Tuples_Of(Old);
  // A difference's name number points into the comparison's own table, not into that of either
  // side.
  const auto Tuple = [&Comparison](const TTMF_Compared_Block& Block) {
    return std::make_tuple(Comparison.Names[Block.Name], int{Block.Direction}, int{Block.X}, int{Block.Z},
                           int{Block.Y}, Block.Flags);
  };
  std::size_t Unchanged = Old.Blocks.size();
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
  {
    if (Difference.Has_Old())
    {
      // The old form has to be among the blocks still left. The ASSERT returns from this helper at
      // once, as erasing the end iterator is undefined. Erasing by iterator takes one copy, where
      // erasing by value would take all equal ones.
      const auto Found = Tuples.find(Tuple(Difference.Old));
      ASSERT_NE(Found, Tuples.end()) << TMF_Block_Difference_Line(Comparison, Difference);
      Tuples.erase(Found);
      --Unchanged;
    }
    if (Difference.Has_New())
      Tuples.insert(Tuple(Difference.New));
    const TTMF_Compared_Block& Was = Difference.Old;
    const TTMF_Compared_Block& Is = Difference.New;
    // Direction is not part of the place. A moved or changed block may have turned as well and is
    // still one difference, while a Turned one must keep both its place and its flags.
    const bool Same_Place = Was.X == Is.X && Was.Z == Is.Z && Was.Y == Is.Y;
    switch (Difference.Change)
    {
    case TTMF_Block_Change::Moved:
      EXPECT_TRUE(Was.Name == Is.Name && Was.Flags == Is.Flags && !Same_Place);
      break;
    case TTMF_Block_Change::Turned:
      EXPECT_TRUE(Was.Name == Is.Name && Was.Flags == Is.Flags && Same_Place && Was.Direction != Is.Direction);
      break;
    case TTMF_Block_Change::Changed:
      EXPECT_TRUE(Was.Name == Is.Name && Was.Flags != Is.Flags && Same_Place);
      break;
    // The remaining kinds have one form, old or new, so there is no pair to test.
    default:
      break;
    }
  }
  EXPECT_EQ(Tuples, Tuples_Of(New));
  EXPECT_EQ(Comparison.Unchanged_Blocks, Unchanged);
}

// Header lines come first, then the block lines in the comparison's order. The tests match the
// whole vector, so that order is part of what they fix.
std::vector<std::string> Lines_Of(const TTMF_Map_Comparison& Comparison)
{
  std::vector<std::string> Lines;
  for (const TTMF_Header_Difference& Difference : Comparison.Header)
    Lines.push_back(TMF_Header_Difference_Line(Difference));
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
    Lines.push_back(TMF_Block_Difference_Line(Comparison, Difference));
  return Lines;
}

// The comparison of both sides is the one the window makes (the old side against the open image)
// and the one korvane-gbx diff makes (both images), to every block number and name.
void Expect_Same_From_The_Images(const TTMF_Map_Comparison& Of_Sides, const TTMF_Compare_Side& Old,
                                 const TTMF_Walked_Map& Old_Map, const TTMF_Walked_Map& New_Map)
{
  // The == decides, and the lines are printed to help. It can fail although the lines read the
  // same, because block numbers do not appear in them.
  const TTMF_Map_Comparison Of_One_Image = TMF_Compare_Maps(Old, New_Map);
  EXPECT_TRUE(Of_One_Image == Of_Sides) << testing::PrintToString(Lines_Of(Of_One_Image));
  const TTMF_Map_Comparison Of_Images = TMF_Compare_Maps(Old_Map, New_Map);
  EXPECT_TRUE(Of_Images == Of_Sides) << testing::PrintToString(Lines_Of(Of_Images));
}

// A fixture's image and the list walked from it.
class TWalked_Fixture
{
public:
  explicit TWalked_Fixture(const TChallenge_Fixture& Fixture)
      : Image(Fixture.Expanded_Image(Key)), List(Gbx_Read_Block_Address_List(Image, Key))
  {
  }

  [[nodiscard]] TTMF_Compare_Side Side() const { return TMF_Compare_Side(Image, List, Key); }
  [[nodiscard]] TTMF_Walked_Map Walked() const { return {Image, List, Key}; }

  // Has to stay declared before List: members are initialized in order of declaration, and the
  // list is walked from this image.
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
};

// A small map: a road stack of three in cell (5, 9), a turn, a checkpoint with flags, a finish.
std::vector<TFixture_Block> Base_Blocks()
{
  // The cases pick these blocks by index: 0 to 2 are the stack with Z 1 to 3, 3 is the turn, 4 the
  // checkpoint, 5 the finish. Blocks 3 to 5 each have a name of their own and so one candidate
  // when moved; the three roads share name and flags.
  return {{"StadiumRoadMain", {0, 5, 1, 9, 0, 0, 0, 0}},          {"StadiumRoadMain", {0, 5, 2, 9, 0, 0, 0, 0}},
          {"StadiumRoadMain", {0, 5, 3, 9, 0, 0, 0, 0}},          {"StadiumRoadMainTurn", {1, 12, 1, 8, 0, 0, 0, 0}},
          {"StadiumRoadMainCheckpoint", {2, 6, 1, 9, 3, 0x10, 0, 0}}, {"StadiumRoadMainFinish", {3, 7, 1, 9, 0, 0, 0, 0}}};
}

// Lines must match in full and in order. Unchanged counts the old blocks that take part in no
// difference, so it falls by one for a moved block and stays for an added one.
class TCompare_Case
{
public:
  const char* Test_Name;
  std::vector<TFixture_Block> Old;
  std::vector<TFixture_Block> New;
  std::vector<std::string> Lines;
  std::uint32_t Unchanged = 0;
};

// Taking the list by value leaves the caller's untouched and lets calls nest. All eight bytes are
// replaced, so a short list such as {1, 13, 1, 8} also sets the flags to 0; the checkpoint's cases
// therefore spell out their flags.
std::vector<TFixture_Block> With(std::vector<TFixture_Block> Blocks, std::size_t Index, TTMF_Block_Bytes Bytes)
{
  Blocks[Index].Bytes = Bytes;
  return Blocks;
}

// Index must lie inside the list, since erasing at end() is undefined.
std::vector<TFixture_Block> Without(std::vector<TFixture_Block> Blocks, std::size_t Index)
{
  Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(Index));
  return Blocks;
}

std::vector<TFixture_Block> Plus(std::vector<TFixture_Block> Blocks, const TFixture_Block& Block)
{
  Blocks.push_back(Block);
  return Blocks;
}

// Together the cases pin the order of pairing. Equal blocks pair first, wherever they stand in the
// list; then blocks of one name at one place pair as turned or changed; what is left pairs as
// moved if name and flags leave one candidate each way. The rest is removed or added.
std::vector<TCompare_Case> Compare_Cases()
{
  const std::vector<TFixture_Block> Base = Base_Blocks();
  std::vector<TFixture_Block> Reversed = Base;
  std::reverse(Reversed.begin(), Reversed.end());
  // Roads 0 and 1 leave while road 2 stays, so 6 - 2 = 4 blocks are unchanged and nothing tells
  // which road went where.
  std::vector<TFixture_Block> Both_Roads_Moved = With(With(Base, 0, {0, 20, 1, 20}), 1, {0, 21, 1, 20});
  return {
    {"Same_Map", Base, Base, {}, 6},
    {"Order_Alone_Is_No_Difference", Base, Reversed, {}, 6},
    {"Empty_Maps", {}, {}, {}, 0},
    {"Everything_Added_To_An_Empty_Map",
     {},
     {Base[3], Base[4]},
     {"added StadiumRoadMainTurn (12, 1, 8) direction 1 flags 0x00000000",
      "added StadiumRoadMainCheckpoint (6, 1, 9) direction 2 flags 0x00001003"},
     0},
    {"Everything_Removed", {Base[3], Base[4]}, {}, {"removed StadiumRoadMainTurn (12, 1, 8) direction 1 flags 0x00000000",
      "removed StadiumRoadMainCheckpoint (6, 1, 9) direction 2 flags 0x00001003"}, 0},
    {"Moved", Base, With(Base, 3, {1, 13, 1, 8}), {"moved StadiumRoadMainTurn (12, 1, 8) -> (13, 1, 8)"}, 5},
    {"Moved_And_Turned", Base, With(Base, 3, {2, 13, 1, 8}),
     {"moved StadiumRoadMainTurn (12, 1, 8) -> (13, 1, 8), direction 1 -> 2"}, 5},
    {"Turned", Base, With(Base, 5, {0, 7, 1, 9}), {"turned StadiumRoadMainFinish (7, 1, 9) direction 3 -> 0"}, 5},
    {"Changed", Base, With(Base, 4, {2, 6, 1, 9, 3, 0, 0, 0}),
     {"changed StadiumRoadMainCheckpoint (6, 1, 9) flags 0x00001003 -> 0x00000003"}, 5},
    {"Changed_And_Turned", Base, With(Base, 4, {0, 6, 1, 9, 0, 0x10, 0, 0}),
     {"changed StadiumRoadMainCheckpoint (6, 1, 9) flags 0x00001003 -> 0x00001000, direction 2 -> 0"}, 5},
    // A deletion renumbers every later block: only the deleted one differs.
    {"Removed_From_The_Middle", Base, Without(Base, 3),
     {"removed StadiumRoadMainTurn (12, 1, 8) direction 1 flags 0x00000000"}, 5},
    {"Duplicated_In_Place", Base, Plus(Base, Base[5]),
     {"added StadiumRoadMainFinish (7, 1, 9) direction 3 flags 0x00000000"}, 6},
    {"Duplicated_Elsewhere", Base, Plus(Base, {"StadiumRoadMainFinish", {3, 8, 1, 9}}),
     {"added StadiumRoadMainFinish (8, 1, 9) direction 3 flags 0x00000000"}, 6},
    // Two roads of the same name and flags moved: each old one has two candidates, so nothing pairs.
    {"Ambiguous_Pairing",
     Base,
     Both_Roads_Moved,
     {"removed StadiumRoadMain (5, 1, 9) direction 0 flags 0x00000000",
      "removed StadiumRoadMain (5, 2, 9) direction 0 flags 0x00000000",
      "added StadiumRoadMain (20, 1, 20) direction 0 flags 0x00000000",
      "added StadiumRoadMain (21, 1, 20) direction 0 flags 0x00000000"},
     4},
    // The top of a stack lifted: the two below stand as they were, the third is the one candidate.
    {"Stacked_Block_Lifted", Base, With(Base, 2, {0, 5, 4, 9}), {"moved StadiumRoadMain (5, 3, 9) -> (5, 4, 9)"}, 5},
    // The bottom of a stack taken away renumbers nothing that matters: the stack's other two stay.
    {"Stacked_Block_Removed", Base, Without(Base, 0),
     {"removed StadiumRoadMain (5, 1, 9) direction 0 flags 0x00000000"}, 5},
    // One changed and one moved road at once: two roads of the old flags are left, so only once the
    // changed one has paired by its place is the moved one the one candidate each way.
    {"Moved_And_Changed_Of_One_Name", Base, With(With(Base, 0, {0, 5, 1, 9, 1, 0, 0, 0}), 2, {0, 30, 3, 9}),
     {"changed StadiumRoadMain (5, 1, 9) flags 0x00000000 -> 0x00000001",
      "moved StadiumRoadMain (5, 3, 9) -> (30, 3, 9)"},
     4},
    // Two roads turned in one stack: by name and flags each has two candidates, by place one.
    {"Turned_In_A_Stack", Base, With(With(Base, 0, {1, 5, 1, 9}), 1, {2, 5, 2, 9}),
     {"turned StadiumRoadMain (5, 1, 9) direction 0 -> 1", "turned StadiumRoadMain (5, 2, 9) direction 0 -> 2"},
     4},
    // Twelve blocks inserted after the second and the first one moved to the end: further than the
    // walk in step looks ahead, so the table pairs what stayed.
    {"Many_Inserted_And_One_Moved_To_The_End", Base, [&] {
       // Takes Base[1] alone. The twelve finishes, Base[2] to Base[5] and then Base[0] follow, 18
       // blocks in all, and Base[0] has to be recognized at the far end as unchanged.
       std::vector<TFixture_Block> Changed(Base.begin() + 1, Base.begin() + 2);
       // Y runs from 20 to 31. These share name and flags with Base[5], but that block stands at Y
       // 9 in both maps and pairs with itself, so all twelve count as added and none as moved.
       for (std::uint8_t Extra = 0; Extra < 12; ++Extra)
         Changed.push_back({"StadiumRoadMainFinish", {3, 7, 1, static_cast<std::uint8_t>(20 + Extra)}});
       Changed.insert(Changed.end(), Base.begin() + 2, Base.end());
       Changed.push_back(Base[0]);
       return Changed;
     }(),
     [] {
       std::vector<std::string> Lines;
       for (int Extra = 0; Extra < 12; ++Extra)
         Lines.push_back("added StadiumRoadMainFinish (7, 1, " + std::to_string(20 + Extra) +
                         ") direction 3 flags 0x00000000");
       return Lines;
     }(),
     6},
    // Where the walk in step parts from the lists and takes them up again: a block put first
    // shifts every later one by a place, two neighbours swapped each stand a place off.
    {"Inserted_First", Base, [&] {
       std::vector<TFixture_Block> Changed = Base;
       Changed.insert(Changed.begin(), {"StadiumRoadMainTurn", {0, 30, 1, 30}});
       return Changed;
     }(),
     {"added StadiumRoadMainTurn (30, 1, 30) direction 0 flags 0x00000000"},
     6},
    {"Neighbours_Swapped", Base, [&] {
       std::vector<TFixture_Block> Changed = Base;
       // Swaps the top road with the turn; neither changes its place in the map, so no line is
       // expected.
       std::swap(Changed[2], Changed[3]);
       return Changed;
     }(),
     {},
     6},
    {"Renamed_Type", Base, [&] {
       std::vector<TFixture_Block> Renamed = Base;
       // The name is part of every pairing, so a new name at the same place, direction and flags
       // gives one removed and one added block, not a changed one.
       Renamed[3].Name = "StadiumRoadMainTurnBig";
       return Renamed;
     }(),
     {"removed StadiumRoadMainTurn (12, 1, 8) direction 1 flags 0x00000000",
      "added StadiumRoadMainTurnBig (12, 1, 8) direction 1 flags 0x00000000"},
     5},
  };
}

class Map_Compare_Fixtures : public testing::TestWithParam<TCompare_Case>
{
};

// Tests each case by its lines, by replaying the differences on the old blocks, and by comparing
// again from the images. Same() must be true exactly for the cases without lines.
TEST_P(Map_Compare_Fixtures, Lists_Exactly_The_Differences)
{
  const TCompare_Case& Case = GetParam();
  const TWalked_Fixture Old_Map(Map_Of(Case.Old));
  const TWalked_Fixture New_Map(Map_Of(Case.New));
  const TTMF_Compare_Side Old = Old_Map.Side();
  const TTMF_Compare_Side New = New_Map.Side();
  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, New);
  EXPECT_EQ(Lines_Of(Comparison), Case.Lines);
  EXPECT_EQ(Comparison.Unchanged_Blocks, Case.Unchanged);
  EXPECT_EQ(Comparison.Same(), Case.Lines.empty());
  Expect_Leads_From_Old_To_New(Old, New, Comparison);
  Expect_Same_From_The_Images(Comparison, Old, Old_Map.Walked(), New_Map.Walked());
}

INSTANTIATE_TEST_SUITE_P(Each_Kind, Map_Compare_Fixtures, testing::ValuesIn(Compare_Cases()),
                         [](const testing::TestParamInfo<TCompare_Case>& Info) { return Info.param.Test_Name; });

TEST(Map_Compare, Names_Are_Compared_By_Text_Whether_Held_Or_Referred_To)
{
  // The same names, held by the first block of each type in one map and by every block in the other.
  TChallenge_Fixture Referring = Map_Of(Base_Blocks());
  TChallenge_Fixture Holding;
  // New_String makes each block carry the name text itself: the three roads hold theirs three
  // times here and once in the referring map. That difference in storage must not show.
  for (const TFixture_Block& Block : Base_Blocks())
    Holding.Add_Block(TFixture_String::New_String(Block.Name.Text), Block.Bytes);
  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Side_Of(Referring), Side_Of(Holding));
  EXPECT_TRUE(Comparison.Same()) << testing::PrintToString(Lines_Of(Comparison));
  EXPECT_EQ(Comparison.Unchanged_Blocks, 6u);
}

TEST(Map_Compare, A_Reference_Past_The_Table_Shows_As_The_Block_List_Shows_It_And_Control_Bytes_Are_Escaped)
{
  // Entry 700 lies far past the names of this small map, and the block must still be listed, with
  // a text in place of its name. The second name holds a real newline, which has to come out as a
  // backslash and an n, or one difference would take two lines.
  const TTMF_Map_Comparison Comparison =
    TMF_Compare_Maps(Side_Of(Map_Of({})), Side_Of(Map_Of({{TFixture_String::Back_Reference(700), {0, 1, 1, 1}},
                                                          {"Line\nBreak", {0, 2, 1, 1}}})));
  EXPECT_EQ(Lines_Of(Comparison), (std::vector<std::string>{
                                    "added <entry 700 missing> (1, 1, 1) direction 0 flags 0x00000000",
                                    "added Line\\nBreak (2, 1, 1) direction 0 flags 0x00000000"}));
}

TEST(Map_Compare, A_List_Walked_From_A_Longer_Image_Compares_As_The_Side_Of_The_Records_That_Fit)
{
  const TWalked_Fixture Whole(Map_Of(Base_Blocks()));
  // Cut inside the fourth block's record: only the first three lie inside.
  TFlexible_Byte_Array Cut = Whole.Image;
  // The image ends six bytes into record 3 while the list still names all six blocks. Records 0 to
  // 2 stay whole, so against the full map three blocks are added, or three removed the other way
  // round.
  Cut.Set_Length(Whole.List.Block_Offsets[3] + 6);
  const TTMF_Walked_Map Cut_Map{Cut, Whole.List, Key};
  const TTMF_Compare_Side Cut_Side = TMF_Compare_Side(Cut, Whole.List, Key);
  ASSERT_EQ(Cut_Side.Blocks.size(), 3u);

  const TTMF_Map_Comparison Grown = TMF_Compare_Maps(Cut_Side, Whole.Side());
  EXPECT_EQ(Grown.Count(TTMF_Block_Change::Added), 3u);
  // Every form of the call has to leave out the records that do not fit: here the cut map is the
  // old image, below it is the new one, against a side and against an image.
  EXPECT_TRUE(TMF_Compare_Maps(Cut_Map, Whole.Walked()) == Grown);
  const TTMF_Map_Comparison Shrunk = TMF_Compare_Maps(Whole.Side(), Cut_Side);
  EXPECT_EQ(Shrunk.Count(TTMF_Block_Change::Removed), 3u);
  EXPECT_TRUE(TMF_Compare_Maps(Whole.Side(), Cut_Map) == Shrunk);
  EXPECT_TRUE(TMF_Compare_Maps(Whole.Walked(), Cut_Map) == Shrunk);
}

TEST(Map_Compare, Header_Facts_Each_Differ_On_Their_Own_Line)
{
  THeader_Fixture_Xml Old_Xml;
  // Starting from a copy keeps every fact not set below equal, so the six lines belong to the six
  // changed fields. They come in the comparison's order: author_time before gold, though gold is
  // set first.
  THeader_Fixture_Xml New_Xml = Old_Xml;
  New_Xml.Name = "$o$0f0Greener Map";
  New_Xml.Author = "other_author";
  New_Xml.Uid = "OtherUid000000000000000000b";
  New_Xml.Mood = "Night";
  New_Xml.Gold = "36000";
  // A time of -1 must read as none, while 36000 is in milliseconds and reads as 0:36.00.
  New_Xml.Author_Time = "-1";
  TChallenge_Fixture Old_Map = Map_Of(Base_Blocks());
  Old_Map.User_Data(THeader_Fixture::Game_Like(Old_Xml).User_Data());
  TChallenge_Fixture New_Map = Map_Of(Base_Blocks());
  New_Map.User_Data(THeader_Fixture::Game_Like(New_Xml).User_Data());

  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Side_Of(Old_Map), Side_Of(New_Map));
  EXPECT_EQ(Lines_Of(Comparison), (std::vector<std::string>{
                                    "name \"$o$f00Fixture $fffMap\" -> \"$o$0f0Greener Map\"",
                                    "author \"fixture_author\" -> \"other_author\"",
                                    "uid \"FixtureUid0000000000000000a\" -> \"OtherUid000000000000000000b\"",
                                    "mood \"Sunset\" -> \"Night\"",
                                    "author_time 0:24.54 -> none",
                                    "gold 0:25.87 -> 0:36.00",
                                  }));
  // The count line names each kind even at zero. Both maps hold the same blocks, so all six are
  // unchanged.
  EXPECT_EQ(TMF_Comparison_Count_Line(Comparison),
            "6 differences: 6 in the header, 0 moved, 0 turned, 0 changed, 0 removed, 0 added; 6 blocks unchanged");
  EXPECT_TRUE(TMF_Compare_Maps(Side_Of(Old_Map), Side_Of(Old_Map)).Same());
}

TEST(Map_Compare, Count_Line_Counts_Each_Kind)
{
  // A single difference is written in the singular, and moving the turn leaves 6 - 1 = 5 blocks
  // unchanged.
  const TTMF_Map_Comparison Comparison =
    TMF_Compare_Maps(Side_Of(Map_Of(Base_Blocks())), Side_Of(Map_Of(With(Base_Blocks(), 3, {1, 13, 1, 8}))));
  EXPECT_EQ(TMF_Comparison_Count_Line(Comparison),
            "1 difference: 0 in the header, 1 moved, 0 turned, 0 changed, 0 removed, 0 added; 5 blocks unchanged");
}

// A real map against itself after each edit the editor makes.
class TReal_Map
{
public:
  // Each object loads the file anew, so an edit to one never reaches another. A map that does not
  // open throws, which GoogleTest reports as a failure of the running test.
  explicit TReal_Map(const std::string& Path)
  {
    TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Path, Key);
    if (!Loaded.Opened())
      throw std::runtime_error("the map does not load: " + Path);
    Image = std::move(Loaded.Image);
    List = Gbx_Read_Block_Address_List(Image, Key);
  }

  [[nodiscard]] TTMF_Compare_Side Side() const { return TMF_Compare_Side(Image, List, Key); }
  [[nodiscard]] TTMF_Walked_Map Walked() const { return {Image, List, Key}; }
  // Needed after an edit that renames, adds or deletes blocks: List holds offsets into the image
  // as it was when walked, and later records may have shifted.
  void Walk_Again() { List = Gbx_Read_Block_Address_List(Image, Key); }

  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
};

// The block of the map that stands alone at its place (no other block there, whatever its name), and
// a free place beside it: the edits below then have one expected line each.
std::uint32_t Lone_Block(const TTMF_Compare_Side& Side)
{
  // The first pass counts the blocks at each place; the second returns the first block that is
  // alone at its place with nothing at X + 1. A block at (10, 1, 5) thus needs (11, 1, 5) to be
  // free. X below 254 keeps the neighbour at 254 or less, so raising the byte cannot wrap.
  std::map<std::tuple<int, int, int>, int> At_Place;
  for (const TTMF_Compared_Block& Block : Side.Blocks)
    ++At_Place[{Block.X, Block.Z, Block.Y}];
  for (const TTMF_Compared_Block& Block : Side.Blocks)
    if (At_Place[{Block.X, Block.Z, Block.Y}] == 1 && !At_Place.count({Block.X + 1, Block.Z, Block.Y}) &&
        Block.X < 254)
      return Block.Block;
  throw std::runtime_error("no lone block");
}

class Map_Compare_Real_Maps : public testing::TestWithParam<std::string>
{
};

TEST_P(Map_Compare_Real_Maps, Against_Itself_Is_The_Same)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TReal_Map Map(GetParam());
  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Map.Side(), Map.Side());
  EXPECT_TRUE(Comparison.Same()) << testing::PrintToString(Lines_Of(Comparison));
  // Every block has to be counted, several copies at one place included.
  EXPECT_EQ(Comparison.Unchanged_Blocks, Map.List.Block_Count());
}

TEST_P(Map_Compare_Real_Maps, After_A_Block_Save_Finds_The_One_Block_Moved_Turned_Or_Changed)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TReal_Map Original(GetParam());
  const TTMF_Compare_Side Old = Original.Side();
  const std::uint32_t Block = Lone_Block(Old);
  // Searches by block number, not by position. The number came from this same side, so the result
  // can be dereferenced without a test.
  const TTMF_Compared_Block& Was = *std::find_if(Old.Blocks.begin(), Old.Blocks.end(),
                                                 [Block](const TTMF_Compared_Block& It) { return It.Block == Block; });
  const std::string Name = Old.Names[Was.Name];
  const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Original.Image, Original.List, Block, Key);
  const std::string Place = TMF_Block_Place_Text(Was);

  class TEdit
  {
  public:
    TTMF_Block_Bytes Bytes;
    std::string Line;
  };
  TTMF_Block_Bytes Moved = Bytes;
  ++Moved[TMF_Block_Byte::X];
  TTMF_Block_Bytes Turned = Bytes;
  // Direction 3 wraps round to 0.
  Turned[TMF_Block_Byte::Direction] = static_cast<std::uint8_t>((Bytes[TMF_Block_Byte::Direction] + 1) % 4);
  TTMF_Block_Bytes Changed = Bytes;
  // The third flag byte holds bits 16 to 23, so flipping its lowest bit equals the Flags ^
  // 0x00010000 of the expected line: 0x00001003 would become 0x00011003.
  Changed[TMF_Block_Byte::Variation_1 + 2] ^= 0x01;
  TTMF_Compared_Block Moved_To = Was;
  ++Moved_To.X;
  const TEdit Edits[] = {
    {Moved, "moved " + Name + ' ' + Place + " -> " + TMF_Block_Place_Text(Moved_To)},
    {Turned, "turned " + Name + ' ' + Place + " direction " + std::to_string(Was.Direction) + " -> " +
               std::to_string(Turned[TMF_Block_Byte::Direction])},
    {Changed, "changed " + Name + ' ' + Place + " flags " + TMF_Flags_Text(Was.Flags) + " -> " +
                TMF_Flags_Text(Was.Flags ^ 0x00010000)},
  };
  for (const TEdit& Edit : Edits)
  {
    SCOPED_TRACE(Edit.Line);
    // A new load for each edit keeps the edit before it from showing as a second difference. The
    // request sets no name, just the eight bytes, and the list walked at loading is used on
    // without Walk_Again.
    TReal_Map Edited(GetParam());
    TTMF_Block_Save_Request Request;
    Request.Block = Block;
    Request.Bytes = Edit.Bytes;
    ASSERT_TRUE(TMF_Save_Block(Edited.Image, Edited.List, Request, Key).Kept());
    const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, Edited.Side());
    // Other blocks of the same name pair with their equals first, so the edited one is the single
    // candidate left, however many of its type the map holds.
    EXPECT_EQ(Lines_Of(Comparison), std::vector<std::string>{Edit.Line});
    EXPECT_EQ(Comparison.Unchanged_Blocks, Original.List.Block_Count() - 1);
    Expect_Same_From_The_Images(Comparison, Old, Original.Walked(), Edited.Walked());
  }
}

TEST_P(Map_Compare_Real_Maps, After_A_Rename_Every_Block_Of_The_Type_Is_Removed_And_Added_Under_Its_New_Name)
{
  SKIP_WITHOUT_REAL_MAPS();
  TReal_Map Edited(GetParam());
  const TTMF_Compare_Side Old = Edited.Side();
  // The first block that holds its name: renaming it renames its whole type.
  std::uint32_t Block = 0;
  // Index 0 marks a block that holds its name text itself; another value means it refers to a name
  // entry.
  while (Block < Edited.List.Block_Count() && TMF_Read_Block_Name(Edited.Image, Edited.List, Block, Key).Index != 0)
    ++Block;
  // Stops the test if no block holds its name, before Block is used as a number past the end.
  ASSERT_LT(Block, Edited.List.Block_Count());
  const std::string Old_Name = TMF_Read_Block_Name(Edited.Image, Edited.List, Block, Key).Text;
  TTMF_Block_Save_Request Request;
  Request.Block = Block;
  Request.Name = Old_Name + "Renamed";
  // The bytes go back as they were, so the name is the whole change.
  Request.Bytes = TMF_Read_Block_Bytes(Edited.Image, Edited.List, Block, Key);
  ASSERT_TRUE(TMF_Save_Block(Edited.Image, Edited.List, Request, Key).Kept());
  // The name has grown by seven letters and pushed back what follows it, so the offsets have to be
  // read again.
  Edited.Walk_Again();

  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, Edited.Side());
  // Edited no longer holds the old image, which the comparison from two images needs, so it is
  // loaded once more.
  const TReal_Map Original(GetParam());
  Expect_Same_From_The_Images(Comparison, Old, Original.Walked(), Edited.Walked());
  // Counts the blocks of the renamed type by text. If there were 40, the comparison would have to
  // hold 40 removed and 40 added, 80 in all, with none paired, because pairing needs equal names.
  std::uint32_t Of_Type = 0;
  for (const TTMF_Compared_Block& Was : Old.Blocks)
    Of_Type += Old.Names[Was.Name] == Old_Name;
  EXPECT_EQ(Comparison.Count(TTMF_Block_Change::Removed), Of_Type);
  EXPECT_EQ(Comparison.Count(TTMF_Block_Change::Added), Of_Type);
  EXPECT_EQ(Comparison.Blocks.size(), 2u * Of_Type);
  for (const TTMF_Block_Difference& Difference : Comparison.Blocks)
    EXPECT_EQ(Comparison.Name(Difference), Difference.Has_Old() ? Old_Name : Old_Name + "Renamed");
  EXPECT_EQ(Comparison.Unchanged_Blocks, Edited.List.Block_Count() - Of_Type);
}

TEST_P(Map_Compare_Real_Maps, After_A_Turn_The_Differences_Lead_To_The_Turned_Map)
{
  SKIP_WITHOUT_REAL_MAPS();
  constexpr std::uint8_t Zone = 44;
  TReal_Map Edited(GetParam());
  const TTMF_Compare_Side Old = Edited.Side();
  TMF_Rotate_Minus90(Edited.Image, Edited.List, Zone, Key);
  const TTMF_Compare_Side Turned = Edited.Side();
  const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, Turned);
  EXPECT_FALSE(Comparison.Same());
  // The lines depend on the map, so none are spelled out; the replay checks the differences
  // whatever they are.
  Expect_Leads_From_Old_To_New(Old, Turned, Comparison);
  const TReal_Map Original(GetParam());
  Expect_Same_From_The_Images(Comparison, Old, Original.Walked(), Edited.Walked());
  // The other way round as well: the same blocks pair.
  const TTMF_Map_Comparison Back = TMF_Compare_Maps(Turned, Old);
  Expect_Leads_From_Old_To_New(Turned, Old, Back);
  // Pairing must not depend on which map is the old one: what is added one way is removed the
  // other.
  EXPECT_EQ(Back.Unchanged_Blocks, Comparison.Unchanged_Blocks);
  EXPECT_EQ(Back.Count(TTMF_Block_Change::Removed), Comparison.Count(TTMF_Block_Change::Added));

  // Three more turns bring the map back.
  for (int More = 0; More < 3; ++More)
    TMF_Rotate_Minus90(Edited.Image, Edited.List, Zone, Key);
  // Four quarter turns with the same Zone make a full circle, so each block has to be back at its
  // place, with its direction and flags.
  EXPECT_TRUE(TMF_Compare_Maps(Old, Edited.Side()).Same());
}

// A lone block (as Lone_Block) that refers to its name and carries no author: deleting it needs
// no string entry or node numbered anew. Nothing for a map without one (a single block).
std::optional<std::uint32_t> Lone_Plain_Block(const TReal_Map& Map, const TTMF_Compare_Side& Side)
{
  // The same search as in Lone_Block with two more conditions: flag bit 0x8000, which marks a
  // block with an author, must be clear, and the name Index must not be 0. If nothing fits, the
  // result is empty where Lone_Block throws, so the caller can skip the test.
  std::map<std::tuple<int, int, int>, int> At_Place;
  for (const TTMF_Compared_Block& Block : Side.Blocks)
    ++At_Place[{Block.X, Block.Z, Block.Y}];
  for (const TTMF_Compared_Block& Block : Side.Blocks)
    if (At_Place[{Block.X, Block.Z, Block.Y}] == 1 && !At_Place.count({Block.X + 1, Block.Z, Block.Y}) &&
        Block.X < 254 && (Block.Flags & 0x8000) == 0 &&
        TMF_Read_Block_Name(Map.Image, Map.List, Block.Block, Key).Index != 0)
      return Block.Block;
  return std::nullopt;
}

TEST_P(Map_Compare_Real_Maps, After_A_Group_Move_Duplicate_Or_Delete_Finds_That_One_Difference)
{
  SKIP_WITHOUT_REAL_MAPS();
  const TReal_Map Original(GetParam());
  const TTMF_Compare_Side Old = Original.Side();
  const std::optional<std::uint32_t> Found = Lone_Plain_Block(Original, Old);
  if (!Found)
    GTEST_SKIP() << "no lone block that refers to its name";
  const std::uint32_t Lone = *Found;
  // Uses the block number as an index, which holds as long as the side lists every block in order;
  // the assertion after it checks this.
  const TTMF_Compared_Block Was = Old.Blocks[Lone];
  ASSERT_EQ(Was.Block, Lone);
  const std::string Name = Old.Names[Was.Name];
  const std::string Tail = " direction " + std::to_string(Was.Direction) + " flags " + TMF_Flags_Text(Was.Flags);
  // Lone_Plain_Block has made sure that X + 1 is free and fits the byte.
  TTMF_Compared_Block Beside = Was;
  ++Beside.X;
  const TTMF_Group_Map Map;

  class TEdit
  {
  public:
    const char* What;
    std::function<TTMF_Group_Outcome(TReal_Map&)> Make;
    std::string Line;
  };
  // The first number of each shift is X, so {1, 0, 0} leads to Beside. Duplicating in place leaves
  // two equal blocks, of which one pairs with the old block and the other counts as added. The
  // lambdas refer to Lone and Map, which outlive the table.
  const TEdit Edits[] = {
    {"move",
     [&](TReal_Map& Edited) { return TMF_Move_Blocks(Edited.Image, Edited.List, {Lone}, {1, 0, 0}, Map, Key); },
     "moved " + Name + ' ' + TMF_Block_Place_Text(Was) + " -> " + TMF_Block_Place_Text(Beside)},
    {"duplicate beside",
     [&](TReal_Map& Edited) { return TMF_Duplicate_Blocks(Edited.Image, Edited.List, {Lone}, {1, 0, 0}, Map, Key); },
     "added " + Name + ' ' + TMF_Block_Place_Text(Beside) + Tail},
    {"duplicate in place",
     [&](TReal_Map& Edited) { return TMF_Duplicate_Blocks(Edited.Image, Edited.List, {Lone}, {0, 0, 0}, Map, Key); },
     "added " + Name + ' ' + TMF_Block_Place_Text(Was) + Tail},
    // Every later block is numbered one lower: only the deleted one differs.
    {"delete", [&](TReal_Map& Edited) { return TMF_Delete_Blocks(Edited.Image, Edited.List, {Lone}, Map, Key); },
     "removed " + Name + ' ' + TMF_Block_Place_Text(Was) + Tail},
  };
  for (const TEdit& Edit : Edits)
  {
    SCOPED_TRACE(Edit.What);
    TReal_Map Edited(GetParam());
    ASSERT_TRUE(Edit.Make(Edited).Done());
    Edited.Walk_Again();
    const TTMF_Compare_Side New = Edited.Side();
    const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Old, New);
    EXPECT_EQ(Lines_Of(Comparison), std::vector<std::string>{Edit.Line});
    Expect_Leads_From_Old_To_New(Old, New, Comparison);
    Expect_Same_From_The_Images(Comparison, Old, Original.Walked(), Edited.Walked());
  }
}

// Maps without blocks are left out, since Lone_Block throws on them and a turn would make no
// difference. Each map is loaded here once just to count its blocks, before the tests load it
// again.
std::vector<std::string> Maps_With_Blocks()
{
  std::vector<std::string> Paths;
  for (const std::string& Path : Real_Map_Paths())
  {
    TGbx_Loaded_File Loaded = Gbx_Load_File_Any_Body(Path, Key);
    // Opened() is tested first, so that && keeps the walk from running on a map that did not load.
    if (Loaded.Opened() && Gbx_Read_Block_Address_List(Loaded.Image, Key).Block_Count() > 0)
      Paths.push_back(Path);
  }
  // Without real maps, one case that skips, naming the folder looked in.
  return Real_Map_Paths().empty() ? Real_Map_Cases() : Paths;
}

INSTANTIATE_TEST_SUITE_P(Shared, Map_Compare_Real_Maps, testing::ValuesIn(Maps_With_Blocks()),
                         [](const testing::TestParamInfo<std::string>& Info) {
                           return Real_Map_Test_Name(Info.param);
                         });
// Covers the case of real maps of which none has blocks: the suite then gets no cases, which
// GoogleTest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Map_Compare_Real_Maps);
}
