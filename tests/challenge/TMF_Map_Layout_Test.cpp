#include "challenge/TMF_Map_Layout.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Map_Turn.h"
#include "gbx/Gbx_Memory_Tools.h"

#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr std::uint8_t Key = 0x5A;

class TWalked
{
public:
  explicit TWalked(const TChallenge_Fixture& Fixture)
      : Image(Fixture.Expanded_Image(Key)), List(Gbx_Read_Block_Address_List(Image, Key))
  {
  }

  [[nodiscard]] TTMF_Map_Layout Layout() const { return TMF_Map_Layout(Image, List, Key); }

  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
};

std::vector<std::uint32_t> Block_Numbers(std::span<const TTMF_Map_Block> Stack)
{
  std::vector<std::uint32_t> Numbers;
  for (const TTMF_Map_Block& Block : Stack)
    Numbers.push_back(Block.Block);
  return Numbers;
}

// Every cell's stack, cell by cell: what a painter walking the whole grid would see.
std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> All_Stacks(const TTMF_Map_Layout& Layout)
{
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> Stacks;
  for (std::uint32_t Y = 0; Y < Layout.Height; ++Y)
    for (std::uint32_t X = 0; X < Layout.Width; ++X)
      if (!Layout.Stack(X, Y).empty())
        Stacks[{X, Y}] = Block_Numbers(Layout.Stack(X, Y));
  return Stacks;
}

// Three blocks stacked in cell (5, 9), two of them at the same height; one with direction 7 in
// the corner cell; one in the far corner of the Stadium's 32 x 32.
TChallenge_Fixture Stacked_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, 5, 1, 9})
      .Add_Block("Checkpoint", {1, 5, 3, 9})
      .With_Author()
      .Add_Block("RoadMain", {2, 5, 3, 9})
      .Add_Block("Finish", {7, 0, 2, 0})
      .With_Skin()
      .Add_Block("RoadMain", {3, 31, 1, 31});
  return Fixture;
}

TEST(Map_Layout, Places_Every_Block_In_Its_Cell_Highest_First_Later_First_At_Equal_Height)
{
  const TWalked Walked(Stacked_Map());
  const TTMF_Map_Layout Layout = Walked.Layout();

  EXPECT_EQ(Layout.Width, 32u);
  EXPECT_EQ(Layout.Height, 32u);
  ASSERT_EQ(Layout.Blocks.size(), 5u);
  ASSERT_EQ(Layout.Cell_Starts.size(), 32u * 32u + 1u);
  const std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> Expected{
      {{5, 9}, {2, 1, 0}}, {{0, 0}, {3}}, {{31, 31}, {4}}};
  EXPECT_EQ(All_Stacks(Layout), Expected);

  for (std::uint32_t Block = 0; Block < 5; ++Block)
  {
    SCOPED_TRACE(testing::Message() << "block " << Block);
    const TTMF_Map_Block* Found = Layout.Find(Block);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Block, Block);
    const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Walked.Image, Walked.List, Block, Key);
    EXPECT_EQ(Found->Direction, Bytes[0]);
    EXPECT_EQ(Found->X, Bytes[1]);
    EXPECT_EQ(Found->Z, Bytes[2]);
    EXPECT_EQ(Found->Y, Bytes[3]);
    EXPECT_EQ(Found->Colour, TMF_Name_Colour_Index(Layout.Name(*Found)));
  }
  EXPECT_EQ(Layout.Find(5), nullptr);
  EXPECT_EQ(Layout.Find(0)->Direction, 0);
  EXPECT_EQ(Layout.Find(3)->Direction, 7);

  // A name the record holds is the entry the walk appended for it; a back-reference its Index.
  const TChallenge_Fixture_Facts Facts = Stacked_Map().Facts();
  EXPECT_EQ(Layout.Find(0)->Name_Index, Facts.Block_Last_String_Index[0]);
  EXPECT_EQ(Layout.Find(2)->Name_Index, Facts.Block_Last_String_Index[0]);
  EXPECT_EQ(Layout.Find(4)->Name_Index, Facts.Block_Last_String_Index[0]);
  EXPECT_EQ(Layout.Find(3)->Name_Index, Facts.Block_Last_String_Index[3]);
  EXPECT_EQ(Layout.Name(*Layout.Find(2)), "RoadMain");
  EXPECT_EQ(Layout.Name(*Layout.Find(1)), "Checkpoint");
  EXPECT_EQ(Layout.Name(*Layout.Find(3)), "Finish");
}

class TGrid_Case
{
public:
  std::uint8_t X = 0;
  std::uint8_t Y = 0;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};

class Map_Grid_Size : public testing::TestWithParam<TGrid_Case>
{
};

TEST_P(Map_Grid_Size, Holds_Every_Cell_Up_To_The_Largest_X_And_Y_And_At_Least_32)
{
  const TGrid_Case Case = GetParam();
  const TWalked Walked(TChallenge_Fixture().Add_Block("A", {0, 1, 1, 1}).Add_Block("B", {1, Case.X, 4, Case.Y}));
  const TTMF_Map_Layout Layout = Walked.Layout();
  EXPECT_EQ(Layout.Width, Case.Width);
  EXPECT_EQ(Layout.Height, Case.Height);
  EXPECT_EQ(Block_Numbers(Layout.Stack(Case.X, Case.Y)), std::vector<std::uint32_t>{1});
  EXPECT_EQ(Layout.Cell_Starts.size(), std::size_t{Case.Width} * Case.Height + 1);
  EXPECT_TRUE(Layout.Stack(Case.Width, 1).empty());
  EXPECT_TRUE(Layout.Stack(1, Case.Height).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Map_Grid_Size,
                         testing::Values(TGrid_Case{31, 31, 32, 32}, TGrid_Case{32, 0, 33, 32},
                                         TGrid_Case{0, 40, 32, 41}, TGrid_Case{200, 3, 201, 32},
                                         TGrid_Case{255, 255, 256, 256}));

TEST(Map_Layout, Of_A_Map_Without_Blocks_Is_The_Empty_32_By_32_Grid)
{
  const TWalked Walked{TChallenge_Fixture()};
  ASSERT_EQ(Walked.List.Block_Count(), 0u);
  for (const TTMF_Map_Layout& Layout : {Walked.Layout(), TTMF_Map_Layout()})
  {
    EXPECT_EQ(Layout.Width, 32u);
    EXPECT_EQ(Layout.Height, 32u);
    EXPECT_TRUE(Layout.Blocks.empty());
    EXPECT_TRUE(All_Stacks(Layout).empty());
    EXPECT_EQ(Layout.Find(0), nullptr);
  }
  EXPECT_EQ(Walked.Layout().Cell_Starts, std::vector<std::uint32_t>(32 * 32 + 1, 0));
}

TEST(Map_Layout, Leaves_Out_A_Block_Whose_Record_No_Longer_Fits)
{
  const TChallenge_Fixture Fixture =
      TChallenge_Fixture().Add_Block("A", {0, 3, 1, 3}).Add_Block("B", {1, 4, 1, 4}).Add_Block("C", {2, 100, 1, 120});
  TWalked Walked(Fixture);
  ASSERT_EQ(Walked.List.Block_Count(), 3u);
  // The image is cut inside the last block's eight bytes, the list still naming that block.
  Walked.Image.Set_Length(Fixture.Facts().Block_Bytes_Offsets[2] + 4);
  const TTMF_Map_Layout Layout = Walked.Layout();
  EXPECT_EQ(Layout.Blocks.size(), 2u);
  EXPECT_EQ(Layout.Find(2), nullptr);
  ASSERT_EQ(Layout.Block_Places.size(), 3u);
  EXPECT_EQ(Layout.Block_Places[2], TMF_Map_No_Place);
  // The left-out block does not widen the grid.
  EXPECT_EQ(Layout.Width, 32u);
  EXPECT_EQ(Layout.Height, 32u);
  EXPECT_EQ(Block_Numbers(Layout.Stack(4, 4)), std::vector<std::uint32_t>{1});
}

TEST(Map_Layout, Keeps_The_Index_Of_A_Back_Reference_Past_The_Table_With_No_Name_And_The_Missing_Colour)
{
  const TWalked Walked(TChallenge_Fixture().Add_Block("A", {0, 1, 1, 1}).Add_Block(TFixture_String::Back_Reference(300),
                                                                                    {1, 2, 1, 2}));
  ASSERT_EQ(Walked.List.Block_Count(), 2u);
  const TTMF_Map_Layout Layout = Walked.Layout();
  const TTMF_Map_Block* Missing = Layout.Find(1);
  ASSERT_NE(Missing, nullptr);
  EXPECT_EQ(Missing->Name_Index, 300u);
  EXPECT_EQ(Layout.Name(*Missing), "");
  EXPECT_EQ(Missing->Colour, TMF_Missing_Name_Colour);
  EXPECT_EQ(Layout.Find(0)->Colour, TMF_Name_Colour_Index("A"));
}

class Map_After_Minus90 : public testing::TestWithParam<std::uint8_t>
{
};

// The layout after "-90" is the one before turned a quarter turn: X takes the old Y, Y the
// zone size less the old X (in 8 bits), the direction turns back by one, and the grid follows.
TEST_P(Map_After_Minus90, Is_The_Map_Before_Turned_A_Quarter_Turn)
{
  const std::uint8_t Zone = GetParam();
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("RoadMain", {0, 5, 1, 9})
      .Add_Block("Checkpoint", {1, 5, 3, 9})
      .Add_Block("RoadMain", {2, 5, 3, 9})
      .With_Author()
      .Add_Block("Finish", {7, 0, 2, 0})
      .Add_Block("Curve", {3, 31, 1, 2})
      .Add_Block("Curve", {1, 12, 9, 40});
  TWalked Walked(Fixture);
  const TTMF_Map_Layout Before = Walked.Layout();
  TMF_Rotate_Minus90(Walked.Image, Walked.List, Zone, Key);
  const TTMF_Map_Layout After = TMF_Map_Layout(Walked.Image, Gbx_Read_Block_Address_List(Walked.Image, Key), Key);

  ASSERT_EQ(After.Blocks.size(), Before.Blocks.size());
  std::uint32_t Largest_X = 0;
  std::uint32_t Largest_Y = 0;
  for (const TTMF_Map_Block& Old : Before.Blocks)
  {
    SCOPED_TRACE(testing::Message() << "block " << Old.Block);
    const TTMF_Map_Block* Turned = After.Find(Old.Block);
    ASSERT_NE(Turned, nullptr);
    EXPECT_EQ(Turned->X, Old.Y);
    EXPECT_EQ(Turned->Y, static_cast<std::uint8_t>(Zone - Old.X));
    EXPECT_EQ(Turned->Z, Old.Z);
    EXPECT_EQ(Turned->Direction, Old.Direction == 0 ? 3 : Old.Direction - 1);
    EXPECT_EQ(Turned->Name_Index, Old.Name_Index);
    EXPECT_EQ(Turned->Colour, Old.Colour);
    // The stack a block stands in moves with it, in the same order.
    EXPECT_EQ(Block_Numbers(After.Stack(Turned->X, Turned->Y)), Block_Numbers(Before.Stack(Old.X, Old.Y)));
    Largest_X = std::max<std::uint32_t>(Largest_X, Turned->X);
    Largest_Y = std::max<std::uint32_t>(Largest_Y, Turned->Y);
  }
  EXPECT_EQ(After.Width, std::max(32u, Largest_X + 1));
  EXPECT_EQ(After.Height, std::max(32u, Largest_Y + 1));
  EXPECT_EQ(After.Width, 41u);
}

INSTANTIATE_TEST_SUITE_P(Zones, Map_After_Minus90, testing::Values(31, 44, 20, 0));

TEST(Map_After_Minus90, In_The_Zone_Of_31_Turns_The_Stadium_Onto_Itself)
{
  TChallenge_Fixture Fixture;
  for (std::uint8_t Block = 0; Block < 60; ++Block)
    Fixture.Add_Block(Block % 3 == 0 ? "RoadMain" : "Curve",
                      {static_cast<std::uint8_t>(Block % 5), static_cast<std::uint8_t>(Block * 7 % 32),
                       static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block * 13 % 32)});
  TWalked Walked(Fixture);
  const TTMF_Map_Layout Before = Walked.Layout();
  TMF_Rotate_Minus90(Walked.Image, Walked.List, TMF_Plus90_Zone_Size, Key);
  const TTMF_Map_Layout After = Walked.Layout();
  EXPECT_EQ(After.Width, 32u);
  EXPECT_EQ(After.Height, 32u);
  for (std::uint32_t Y = 0; Y < 32; ++Y)
    for (std::uint32_t X = 0; X < 32; ++X)
      EXPECT_EQ(Block_Numbers(After.Stack(Y, 31 - X)), Block_Numbers(Before.Stack(X, Y))) << X << ", " << Y;
}

// The rule is fixed: the window, korvane-gbx preview and every later run give a name one colour.
TEST(Name_Colour, Is_Fixed_And_Sets_The_Stadium_Common_Names_Apart)
{
  EXPECT_EQ(TMF_Name_Colour_Index("StadiumRoadMain"), 19);
  EXPECT_EQ(TMF_Name_Colour_Index("StadiumDirt"), 16);
  EXPECT_EQ(TMF_Name_Colour_Index(""), 12);
  const std::vector<std::string> Common{"StadiumRoadMain",
                                        "StadiumRoadMainTurbo",
                                        "StadiumRoadMainCheckpoint",
                                        "StadiumRoadMainStartLine",
                                        "StadiumRoadMainFinishLine",
                                        "StadiumPlatform",
                                        "StadiumCircuitBase",
                                        "StadiumCircuitBorderStraight",
                                        "StadiumDirt",
                                        "StadiumDirtHill",
                                        "StadiumPool",
                                        "StadiumGrassClip",
                                        "StadiumTubeRoad",
                                        "StadiumControlRoadGlass"};
  std::set<std::uint8_t> Colours;
  for (const std::string& Name : Common)
    Colours.insert(TMF_Name_Colour_Index(Name));
  EXPECT_EQ(Colours.size(), Common.size());
  for (const std::string& Name : {std::string("A"), std::string("StadiumRoadMain\xE9"), std::string(300, 'x')})
    EXPECT_LT(TMF_Name_Colour_Index(Name), TMF_Name_Colour_Count);
}

TTMF_Map_Layout Real_Map_Layout(const std::string& Path, TTMF_Challenge_Block_Address_List& List)
{
  const TFlexible_Byte_Array File = Stored_Image(Rewrite_As_Literal_Run(Read_File_Bytes(Path)), Key);
  TFlexible_Byte_Array Image;
  if (Gbx_Unpack(File, Image, Key) != 0)
    ADD_FAILURE() << Path << " does not unpack";
  List = Gbx_Read_Block_Address_List(Image, Key);
  return TMF_Map_Layout(Image, List, Key);
}

class Map_Of_Real_Maps : public testing::TestWithParam<std::string>
{
};

TEST_P(Map_Of_Real_Maps, Holds_Every_Listed_Block_Once_In_A_Sorted_Stack)
{
  SKIP_WITHOUT_REAL_MAPS();
  TTMF_Challenge_Block_Address_List List;
  const TTMF_Map_Layout Layout = Real_Map_Layout(GetParam(), List);
  ASSERT_GT(List.Block_Count(), 0u);
  EXPECT_EQ(Layout.Blocks.size(), List.Block_Count());
  std::vector<bool> Seen(List.Block_Count(), false);
  for (std::uint32_t Y = 0; Y < Layout.Height; ++Y)
    for (std::uint32_t X = 0; X < Layout.Width; ++X)
    {
      const std::span<const TTMF_Map_Block> Stack = Layout.Stack(X, Y);
      for (std::size_t Place = 0; Place < Stack.size(); ++Place)
      {
        EXPECT_EQ(Stack[Place].X, X);
        EXPECT_EQ(Stack[Place].Y, Y);
        EXPECT_FALSE(Seen[Stack[Place].Block]);
        Seen[Stack[Place].Block] = true;
        if (Place > 0)
        {
          EXPECT_GE(Stack[Place - 1].Z, Stack[Place].Z);
        }
      }
    }
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), true), std::ptrdiff_t{List.Block_Count()});
}

INSTANTIATE_TEST_SUITE_P(Maps, Map_Of_Real_Maps, testing::ValuesIn(Real_Map_Cases()), [](const auto& Info) {
  return Real_Map_Test_Name(Info.param);
});

// Over the real maps, neighbouring cells whose top blocks have different names share a colour
// far less often than one time in TMF_Name_Colour_Count, as a random pick would.
TEST(Map_Of_Real_Maps, Gives_Different_Neighbouring_Names_Different_Colours)
{
  SKIP_WITHOUT_REAL_MAPS();
  std::uint32_t Neighbours = 0;
  std::uint32_t Same_Colour = 0;
  for (const std::string& Path : Real_Map_Paths())
  {
    TTMF_Challenge_Block_Address_List List;
    const TTMF_Map_Layout Layout = Real_Map_Layout(Path, List);
    for (std::uint32_t Y = 0; Y < Layout.Height; ++Y)
      for (std::uint32_t X = 0; X < Layout.Width; ++X)
      {
        const std::span<const TTMF_Map_Block> Here = Layout.Stack(X, Y);
        if (Here.empty())
          continue;
        for (const std::span<const TTMF_Map_Block> There : {Layout.Stack(X + 1, Y), Layout.Stack(X, Y + 1)})
          if (!There.empty() && Layout.Name(Here.front()) != Layout.Name(There.front()))
          {
            ++Neighbours;
            Same_Colour += Here.front().Colour == There.front().Colour;
          }
      }
  }
  ASSERT_GT(Neighbours, 1000u);
  EXPECT_LT(Same_Colour * 40, Neighbours) << Same_Colour << " of " << Neighbours;
}
}

namespace
{
// One block's eight bytes rewritten, as a save that keeps the record's length does it.
class TMoved_Block
{
public:
  std::string Label;
  std::uint32_t Block = 0;
  TTMF_Block_Bytes Bytes{};
};

class Map_Update : public testing::TestWithParam<TMoved_Block>
{
};

// Stacks in a few cells of a 40 x 36 grid: block k at X = k % 40 (but 39 only for block 39),
// Y = k / 40 % 36, heights 1 to 3.
TChallenge_Fixture Crowded_Map()
{
  TChallenge_Fixture Fixture;
  for (std::uint32_t Block = 0; Block < 300; ++Block)
    Fixture.Add_Block(Block % 3 == 0 ? "RoadMain" : "Checkpoint",
                      {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block == 39 ? 39 : Block % 39),
                       static_cast<std::uint8_t>(1 + Block % 3), static_cast<std::uint8_t>(Block / 40 % 8 + (Block == 77 ? 28 : 0))});
  return Fixture;
}
}

// A layout brought up to date after an edit of one block's bytes is the layout made anew, whether
// the block stays in its cell, moves before or after it, changes height, or grows or shrinks the grid.
TEST_P(Map_Update, Of_One_Block_Equals_The_Layout_Made_Anew)
{
  TWalked Map(Crowded_Map());
  TTMF_Map_Layout Layout = Map.Layout();
  ASSERT_TRUE(TMF_Write_Block_Bytes(Map.Image, Map.List, GetParam().Block, GetParam().Bytes, Key));
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Map.Image, Key);
  ASSERT_TRUE(TMF_Same_Blocks(Map.List, After));
  TMF_Update_Map_Layout(Layout, Map.Image, After, TTMF_Edited_Blocks::Only(GetParam().Block), Key);
  EXPECT_TRUE(Layout == TMF_Map_Layout(Map.Image, After, Key));
}

INSTANTIATE_TEST_SUITE_P(
    Map_Layout, Map_Update,
    testing::Values(TMoved_Block{"Same_Cell_Other_Direction", 41, {3, 1, 2, 1}},
                    TMoved_Block{"Same_Cell_Higher", 41, {1, 1, 9, 1}},
                    TMoved_Block{"Same_Cell_Lower", 121, {1, 4, 0, 3}},
                    TMoved_Block{"To_A_Later_Cell", 5, {0, 30, 1, 7}},
                    TMoved_Block{"To_An_Earlier_Cell", 250, {0, 0, 2, 0}},
                    TMoved_Block{"To_An_Empty_Cell", 100, {0, 38, 3, 20}},
                    TMoved_Block{"Growing_The_Grid", 10, {0, 60, 1, 50}},
                    TMoved_Block{"From_The_Far_Column", 39, {0, 3, 1, 3}},
                    TMoved_Block{"From_The_Far_Row", 77, {0, 3, 1, 3}}),
    [](const testing::TestParamInfo<TMoved_Block>& Info) { return Info.param.Label; });

namespace
{
// A turn of the whole map, as the window's "-90" and "+90" (and several of them) make it.
class TLayout_Turn
{
public:
  std::string Label;
  std::uint8_t Zone_Size = 0;
  long Turns = 0;
};

class Map_Turn : public testing::TestWithParam<TLayout_Turn>
{
};

// Stacks of several heights in a few cells, every direction byte from 0 to 5 and one of 200, a
// cell that wraps round a small zone, cells past the Stadium's 32 x 32 in X only and in Y only,
// and a last block cut off by the image's end, which the map leaves out.
TChallenge_Fixture Map_For_Turns()
{
  TChallenge_Fixture Fixture;
  for (std::uint32_t Block = 0; Block < 90; ++Block)
    Fixture.Add_Block(Block % 3 == 0 ? "RoadMain" : Block % 3 == 1 ? "Curve" : "Checkpoint",
                      {static_cast<std::uint8_t>(Block % 6), static_cast<std::uint8_t>(Block * 7 % 23),
                       static_cast<std::uint8_t>(1 + Block % 4), static_cast<std::uint8_t>(Block * 5 % 19)});
  Fixture.Add_Block("Curve", {200, 47, 2, 3})
      .Add_Block("RoadMain", {1, 2, 1, 60})
      .Add_Block("Curve", {3, 250, 1, 0})
      .Add_Block("RoadMain", {0, 12, 1, 12})
      .Add_Block("Checkpoint", {2, 120, 1, 140});
  return Fixture;
}
}

// The layout turned in place is the layout made anew from the turned image, whatever the zone
// and the number of turns, whether the grid grows, shrinks or keeps its size; the window's update
// after a turn takes that way.
TEST_P(Map_Turn, Of_The_Layout_Equals_The_Layout_Of_The_Turned_Image)
{
  const TChallenge_Fixture Fixture = Map_For_Turns();
  TWalked Walked(Fixture);
  Walked.Image.Set_Length(Fixture.Facts().Block_Bytes_Offsets.back() + 4);
  TTMF_Map_Layout Turned = Walked.Layout();
  TTMF_Map_Layout Updated = Turned;
  ASSERT_EQ(Turned.Blocks.size(), Walked.List.Block_Count() - 1);
  (void)TMF_Turn_Map(Walked.Image, Walked.List, GetParam().Zone_Size, GetParam().Turns, Key);
  const TTMF_Map_Layout Anew = Walked.Layout();
  TMF_Turn_Map_Layout(Turned, GetParam().Zone_Size, GetParam().Turns);
  EXPECT_TRUE(Turned == Anew);
  EXPECT_EQ(Turned.Width, Anew.Width);
  EXPECT_EQ(Turned.Height, Anew.Height);
  EXPECT_EQ(All_Stacks(Turned), All_Stacks(Anew));
  TMF_Update_Map_Layout(Updated, Walked.Image, Walked.List,
                        TTMF_Edited_Blocks::Turned(GetParam().Zone_Size, GetParam().Turns), Key);
  EXPECT_TRUE(Updated == Anew);
}

INSTANTIATE_TEST_SUITE_P(Map_Layout, Map_Turn,
                         testing::Values(TLayout_Turn{"Minus90_Zone_31", 31, 1}, TLayout_Turn{"Minus90_Zone_44", 44, 1},
                                         TLayout_Turn{"Minus90_Zone_0", 0, 1}, TLayout_Turn{"Minus90_Zone_255", 255, 1},
                                         TLayout_Turn{"Plus90", TMF_Plus90_Zone_Size, -1},
                                         TLayout_Turn{"Three_Minus90_Zone_20", 20, 3},
                                         TLayout_Turn{"Two_Plus90", TMF_Plus90_Zone_Size, -2}),
                         [](const testing::TestParamInfo<TLayout_Turn>& Info) { return Info.param.Label; });

// A default layout is the empty map of 32 x 32 cells, and stays it.
TEST(Map_Turn, Of_The_Empty_Default_Layout_Leaves_It_As_It_Is)
{
  TTMF_Map_Layout Layout;
  TMF_Turn_Map_Layout(Layout, 31, 1);
  EXPECT_TRUE(Layout == TTMF_Map_Layout());
}
