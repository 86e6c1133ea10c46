/*
 * Checks that the checkpoint list stored in a map agrees with the map's blocks, and that it still
 * agrees after the blocks are turned, saved or renamed. The edit tests take an expanded image,
 * change it in place, walk it again and compare the list read from the checkpoint chunk with one
 * worked out from the block records. For edits that keep the list's length, a plain edit on a copy
 * shows that nothing outside the list differs. The real-map suites skip when no maps are at hand;
 * the fixture suites use a small built map and run without them.
 */
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Block_Save.h"
#include "challenge/TMF_Challenge_Chunks.h"
#include "challenge/TMF_Checkpoint_List.h"
#include "challenge/TMF_Map_Turn.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Memory_Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Image bytes are held XORed with this key, so a byte that reads as zero is stored as the key
// itself. Each library call here has to be given the same key as the image was expanded with.
constexpr std::uint8_t Xor_Key = 0x6C;

// Tests call this again after an edit instead of keeping the list, because a rename or a resized
// checkpoint list moves the bytes that follow it.
TTMF_Challenge_Block_Address_List Walk(const TFlexible_Byte_Array& Image)
{
  return Gbx_Read_Block_Address_List(Image, Xor_Key);
}

// The rule as this test reads it, from the walk alone: every block whose resolved name, lowered,
// holds "checkpoint", but a record of eight 0xFF bytes.
std::vector<TTMF_Checkpoint> Recomputed_List(const TFlexible_Byte_Array& Image)
{
  const TTMF_Challenge_Block_Address_List List = Walk(Image);
  std::vector<TTMF_Checkpoint> Entries;
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
  {
    // A copy of the resolved name, so lowering it in place leaves the name held by the walk as it
    // was.
    std::string Name(Gbx_Resolve_Indexed_String(List, TMF_Read_Block_Name(Image, List, Block, Xor_Key)));
    std::transform(Name.begin(), Name.end(), Name.begin(),
                   [](char Letter) { return static_cast<char>(std::tolower(static_cast<unsigned char>(Letter))); });
    // Bytes 1 to 3 of the record become the entry and byte 0 is left out: a block {1, 4, 2, 5}
    // gives {4, 2, 5}. Entries come out in block order, which the comparisons rely on.
    const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
    if (Name.find("checkpoint") == std::string::npos ||
        std::all_of(Bytes.begin(), Bytes.end(), [](std::uint8_t Byte) { return Byte == 0xFF; }))
      continue;
    Entries.push_back({Bytes[1], Bytes[2], Bytes[3]});
  }
  return Entries;
}

// Reads the list from the chunk itself, to set against Recomputed_List. A missing chunk is
// recorded with EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a
// value, so reading goes on after the failure.
std::vector<TTMF_Checkpoint> Stored_List(const TFlexible_Byte_Array& Image)
{
  const TTMF_Challenge_Block_Address_List List = Walk(Image);
  const TTMF_Challenge_Chunks Chunks = TMF_Read_Challenge_Chunks(Image, List, Xor_Key);
  EXPECT_TRUE(Chunks.Checkpoints.Found) << Chunks.Checkpoints.Absent_Reason;
  return TMF_Stored_Checkpoint_List(Image, Chunks.Checkpoints, Xor_Key);
}

// The image with the checkpoint list's entries (same count) set to zero: what an edit must leave
// exactly as the plain edit does.
TFlexible_Byte_Array Without_List_Entries(TFlexible_Byte_Array Image)
{
  // Image is taken by value, so the caller's image keeps its entries. Bytes of the chunk before
  // Entries_Offset are not blanked, so a difference there still shows up in a comparison.
  const TTMF_Checkpoints_Chunk Chunk = TMF_Read_Challenge_Chunks(Image, Walk(Image), Xor_Key).Checkpoints;
  for (std::uint32_t Offset = Chunk.Entries_Offset; Offset < Chunk.Data_Offset + Chunk.Data_Size; ++Offset)
    Image[Offset] = Xor_Key;
  return Image;
}

// "checkpoincheckpoint" and "ccheckpoint" need a search that starts again properly after a partial
// match. Among the refused names, 0xC3 is 'C' (0x43) with the high bit set and 0x10 is 'P' (0x50)
// with bit 6 clear, so a comparison that folds case by masking bits alone would wrongly accept
// them.
TEST(Checkpoint_Name, Holds_The_Word_In_Any_Case)
{
  for (const char* Name : {"StadiumRoadMainCheckpointUp", "AlpineTunnelCheckPoint", "StadiumCheckpointRingV",
                           "checkpoint", "XCHECKPOINTX", "chEcKpOiNt", "checkpoincheckpoint", "ccheckpoint"})
    EXPECT_TRUE(TMF_Is_Checkpoint_Name(Name)) << Name;
  // Bytes that share the low bits of the word's letters (their high bit set, or bit 6 clear) are no letters.
  for (const char* Name : {"StadiumRoadMainStartLine", "StadiumCircuitRingStart", "Checkpoin", "Check point", "",
                           "StadiumRoadMainFinishLine", "\xC3heckpoint", "checkpoin\xF4", "check\x10oint",
                           "checkpoi\x0Et"})
    EXPECT_FALSE(TMF_Is_Checkpoint_Name(Name)) << Name;
}

// The parameter is the path of one real map.
class Checkpoint_List_Real_Maps : public testing::TestWithParam<std::string>
{
};

// Sets three results side by side: the library's own verdict, the list its rule produces and the
// list in the chunk. The last two are held against Recomputed_List, so a mistake inside the
// library's rule cannot confirm itself.
TEST_P(Checkpoint_List_Real_Maps, Follows_The_Rule)
{
  // Has to come before the image is read, since without real maps the one parameter is an empty
  // case that names no map to load.
  SKIP_WITHOUT_REAL_MAPS();
  const TFlexible_Byte_Array Image = Real_Map_Expanded_Image(GetParam(), Xor_Key);
  const TTMF_Challenge_Block_Address_List List = Walk(Image);
  const TTMF_Checkpoint_List_State State = TMF_Check_Checkpoint_List(Image, List, Xor_Key);
  // Stops here when the lists cannot be compared, as the verdict and the first difference mean
  // nothing then; the reason is printed.
  ASSERT_TRUE(State.Comparable) << State.Absent_Reason;
  EXPECT_TRUE(State.Follows_Rule) << "entry " << State.First_Difference;
  EXPECT_EQ(TMF_Rule_Checkpoint_List(Image, List, Xor_Key), Recomputed_List(Image));
  EXPECT_EQ(Stored_List(Image), Recomputed_List(Image));
  EXPECT_TRUE(TMF_Note_Checkpoint_List(Image, List, Xor_Key).Followed);
}

INSTANTIATE_TEST_SUITE_P(Maps, Checkpoint_List_Real_Maps, testing::ValuesIn(Real_Map_Cases()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

// One edit of the project, applied with the checkpoint list following, and the plain edit it
// makes of the blocks.
class TEdit
{
public:
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
  // to be unique in the table.
  const char* Name;
  // Receives only the image and walks it itself, so one entry can be run on any map.
  std::function<void(TFlexible_Byte_Array&)> Edit;
  // Must change the blocks exactly as Edit does but leave the checkpoint list alone; any other
  // difference between the two fails the byte comparison.
  std::function<void(TFlexible_Byte_Array&)> Plain_Edit;
};

// Returns the lowest block index whose resolved name counts as a checkpoint. It throws when there
// is none, which fails the test at once instead of handing a made-up index to an edit.
std::uint32_t First_Checkpoint_Block(const TFlexible_Byte_Array& Image)
{
  const TTMF_Challenge_Block_Address_List List = Walk(Image);
  for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
    if (TMF_Is_Checkpoint_Name(Gbx_Resolve_Indexed_String(List, TMF_Read_Block_Name(Image, List, Block, Xor_Key))))
      return Block;
  throw std::runtime_error("no checkpoint block");
}

// Builds a save request that keeps the block's record except for X and Z. It depends only on the
// image, so Edit and Plain_Edit get the same request as long as each calls it before changing its
// own copy.
TTMF_Block_Save_Request Moved_Checkpoint(const TFlexible_Byte_Array& Image)
{
  TTMF_Block_Save_Request Request;
  Request.Block = First_Checkpoint_Block(Image);
  Request.Bytes = TMF_Read_Block_Bytes(Image, Walk(Image), Request.Block, Xor_Key);
  // Flipping the low three bits gives a different value that still fits in the byte, for example 5
  // becomes 2 and 9 becomes 14. Z is raised by one instead, and the cast lets 255 wrap to 0.
  Request.Bytes[TMF_Block_Byte::X] = static_cast<std::uint8_t>(Request.Bytes[TMF_Block_Byte::X] ^ 7);
  Request.Bytes[TMF_Block_Byte::Z] = static_cast<std::uint8_t>(Request.Bytes[TMF_Block_Byte::Z] + 1);
  return Request;
}

// Each entry pairs a library edit that carries the list along with the bare block edit. The turn
// count given to TMF_Turn_Map is matched by hand: 1 is one minus-90 turn, 3 is three of them and
// -1 is one plus-90 turn, whose plain form takes no size.
const TEdit Edits[] = {
  {"minus_90_in_31", [](TFlexible_Byte_Array& Image) { (void)TMF_Turn_Map(Image, Walk(Image), 31, 1, Xor_Key); },
   [](TFlexible_Byte_Array& Image) { TMF_Rotate_Minus90(Image, Walk(Image), 31, Xor_Key); }},
  {"minus_90_three_times_in_44",
   [](TFlexible_Byte_Array& Image) { (void)TMF_Turn_Map(Image, Walk(Image), 44, 3, Xor_Key); },
   [](TFlexible_Byte_Array& Image) {
     // One walk serves all three turns, which works only because a turn rewrites records in place
     // and leaves their positions alone.
     const TTMF_Challenge_Block_Address_List List = Walk(Image);
     for (int Turn = 0; Turn < 3; ++Turn)
       TMF_Rotate_Minus90(Image, List, 44, Xor_Key);
   }},
  {"plus_90", [](TFlexible_Byte_Array& Image) { (void)TMF_Turn_Map(Image, Walk(Image), 31, -1, Xor_Key); },
   [](TFlexible_Byte_Array& Image) { TMF_Rotate_Plus90(Image, Walk(Image), Xor_Key); }},
  {"checkpoint_saved_with_new_coordinates",
   [](TFlexible_Byte_Array& Image) {
     // The request is complete before TMF_Save_Block starts to change the image, as arguments are
     // evaluated first. A failed ASSERT in this lambda leaves only the lambda, so the calling test
     // carries on with its own checks. Rewritten, not Resized, is expected because a move keeps
     // the number of entries.
     const TTMF_Block_Save_Outcome Outcome = TMF_Save_Block(Image, Walk(Image), Moved_Checkpoint(Image), Xor_Key);
     ASSERT_TRUE(Outcome.Kept());
     EXPECT_EQ(Outcome.Checkpoints.Rewrite, TTMF_Checkpoint_Rewrite::Rewritten);
   },
   [](TFlexible_Byte_Array& Image) {
     // Writes the same record bytes straight into the block, so the stored list keeps the old
     // coordinates.
     const TTMF_Block_Save_Request Request = Moved_Checkpoint(Image);
     ASSERT_TRUE(TMF_Write_Block_Bytes(Image, Walk(Image), Request.Block, Request.Bytes, Xor_Key));
   }},
};

// The parameter pairs a map path with one entry of Edits.
class Checkpoint_List_Follows_Edits : public testing::TestWithParam<std::tuple<std::string, TEdit>>
{
};

// After each edit the list equals the one recomputed from the blocks, and every other byte is what
// the plain edit writes.
TEST_P(Checkpoint_List_Follows_Edits, On_Real_Maps)
{
  SKIP_WITHOUT_REAL_MAPS();
  const auto& [Path, Edit] = GetParam();
  TFlexible_Byte_Array Image = Real_Map_Expanded_Image(Path, Xor_Key);
  // With no entries there is nothing for an edit to carry along, and Moved_Checkpoint would throw.
  if (Recomputed_List(Image).empty())
    GTEST_SKIP() << "a map without checkpoints";
  // The copy has to be taken before the first edit, so that both edits start from the same bytes.
  TFlexible_Byte_Array Plain = Image;
  Edit.Edit(Image);
  Edit.Plain_Edit(Plain);
  EXPECT_EQ(Stored_List(Image), Recomputed_List(Image));
  // Guards the test itself: if the plain edit left the list already correct, the equality above
  // would prove nothing about the list being followed.
  EXPECT_NE(Stored_List(Image), Stored_List(Plain));
  // Both lists are blanked first because they are meant to differ; with them out of the way, any
  // other byte that differs fails the test.
  EXPECT_EQ(Without_List_Entries(Image), Without_List_Entries(Plain));
  EXPECT_TRUE(TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key).Follows_Rule);
}

// Runs while GoogleTest builds its list of cases, before any test body, and once for each suite
// that uses it. Each real map is expanded and walked to filter the paths, so the cap further down
// saves test runs and not this work.
std::vector<std::string> Maps_With_Checkpoints()
{
  std::vector<std::string> Paths;
  for (const std::string& Path : Real_Map_Paths())
    if (!Recomputed_List(Real_Map_Expanded_Image(Path, Xor_Key)).empty())
      Paths.push_back(Path);
  // At most a handful: every map shows the same, and each edit runs on each. Without real maps, the
  // one empty case of Real_Map_Cases, so that the tests are listed and skip.
  if (Paths.size() > 4)
    Paths.resize(4);
  return Paths.empty() ? Real_Map_Cases() : Paths;
}

// Combine crosses each map with each edit, so four maps and the four edits make 16 cases.
INSTANTIATE_TEST_SUITE_P(Maps, Checkpoint_List_Follows_Edits,
                         testing::Combine(testing::ValuesIn(Maps_With_Checkpoints()), testing::ValuesIn(Edits)),
                         [](const auto& Info) {
                           // Both parts are needed, since the map's name alone would repeat for
                           // each edit and GoogleTest demands unique names.
                           return Real_Map_Test_Name(std::get<0>(Info.param)) + "_" + std::get<1>(Info.param).Name;
                         });

class Checkpoint_List_Follows_Renames : public testing::TestWithParam<std::string>
{
};

// Renames a block by saving it with its own bytes read back, so any change to the list comes from
// the name alone. The image may change length, which makes walks taken before the call stale.
TTMF_Block_Save_Outcome Save_Name(TFlexible_Byte_Array& Image, std::uint32_t Block, const std::string& Name)
{
  const TTMF_Challenge_Block_Address_List List = Walk(Image);
  TTMF_Block_Save_Request Request;
  Request.Block = Block;
  Request.Name = Name;
  Request.Bytes = TMF_Read_Block_Bytes(Image, List, Block, Xor_Key);
  return TMF_Save_Block(Image, List, Request, Xor_Key);
}

// Renaming a checkpoint type out of the list and back: the count changes each time, the chunk and
// the body with it, and the map comes back byte for byte.
TEST_P(Checkpoint_List_Follows_Renames, Out_Of_And_Back_Into_The_List)
{
  SKIP_WITHOUT_REAL_MAPS();
  TFlexible_Byte_Array Image = Real_Map_Expanded_Image(GetParam(), Xor_Key);
  const TFlexible_Byte_Array Original = Image;
  const std::uint32_t Block = First_Checkpoint_Block(Image);
  // The text is kept to undo the rename later. Only a block that carries its name itself, with
  // index 0, is used; one that refers to a name held elsewhere is skipped below.
  const TGbx_Indexed_String Name = TMF_Read_Block_Name(Image, Walk(Image), Block, Xor_Key);
  if (Name.Index != 0)
    GTEST_SKIP() << "the first checkpoint block refers to its name";
  const std::size_t Count = Recomputed_List(Image).size();

  TTMF_Block_Save_Outcome Outcome = Save_Name(Image, Block, "KorvaneRenamedRoad");
  ASSERT_TRUE(Outcome.Kept());
  EXPECT_EQ(Outcome.Checkpoints.Rewrite, TTMF_Checkpoint_Rewrite::Resized);
  // Not exactly one fewer: other blocks that refer to this name are renamed with it and leave the
  // list together.
  EXPECT_LT(Recomputed_List(Image).size(), Count);
  EXPECT_EQ(Stored_List(Image), Recomputed_List(Image));
  EXPECT_EQ(Walk(Image).Block_Count(), Walk(Original).Block_Count());
  EXPECT_FALSE(Walk(Image).Walk_Cut_Short);

  Outcome = Save_Name(Image, Block, Name.Text);
  ASSERT_TRUE(Outcome.Kept());
  EXPECT_EQ(Outcome.Checkpoints.Rewrite, TTMF_Checkpoint_Rewrite::Resized);
  // Compares whole images, so the length, the chunk and the name must all return to their first
  // state, not just the list.
  EXPECT_EQ(Image, Original);
}

INSTANTIATE_TEST_SUITE_P(Maps, Checkpoint_List_Follows_Renames, testing::ValuesIn(Maps_With_Checkpoints()),
                         [](const auto& Info) { return Real_Map_Test_Name(Info.param); });

// Five blocks, of which 1 and 3 are checkpoints with the same name, so the rule gives {4, 2, 5}
// and {6, 1, 7}. Block 2 is a plain road between them, ready to be renamed into the list. The
// tests below depend on these indices and coordinates.
TChallenge_Fixture Checkpoint_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
    .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
    .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
    .Add_Block("StadiumRoadMain", {0, 5, 1, 6})
    .Add_Block("StadiumRoadMainCheckpointUp", {2, 6, 1, 7})
    .Add_Block("StadiumRoadMainFinishLine", {2, 8, 1, 7});
  return Fixture;
}

// A rename into or out of "checkpoint" changes the count: the chunk and the body grow or shrink
// with it, and the map still walks to the same blocks, packs, and follows the rule.
TEST(Checkpoint_List_Fixture, Grows_And_Shrinks_With_A_Rename)
{
  TFlexible_Byte_Array Image = Checkpoint_Map().Expanded_Image(Xor_Key);
  const std::uint32_t Length = Image.Length();

  // Turns the plain road into a checkpoint, so the list goes from two entries to three. Its entry
  // {5, 1, 6} belongs in the middle, because the list follows block order and does not append.
  TTMF_Block_Save_Outcome Outcome = Save_Name(Image, 2, "StadiumRoadMainCheckpointDown");
  ASSERT_TRUE(Outcome.Kept());
  EXPECT_EQ(Outcome.Checkpoints.Rewrite, TTMF_Checkpoint_Rewrite::Resized);
  EXPECT_EQ(Outcome.Checkpoints.Length_Change, 12);
  // The new name has 29 letters against 15, which adds 14 bytes, and the one new list entry adds
  // 12, so the image grows by 26.
  EXPECT_EQ(Image.Length(), Length + 14 + 12);
  EXPECT_EQ(Stored_List(Image), (std::vector<TTMF_Checkpoint>{{4, 2, 5}, {5, 1, 6}, {6, 1, 7}}));
  EXPECT_EQ(Walk(Image).Block_Count(), 5u);
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(Image, Xor_Key);
  // The body size noted in the image must have taken in both the longer name and the longer list,
  // or it would no longer match the bytes present.
  EXPECT_EQ(Info.Uncompressed_Size + 3, Image.Length() - Info.Data_Offset);
  TFlexible_Byte_Array Packed;
  EXPECT_EQ(Gbx_Pack(Image, Packed, 0, Xor_Key), 0u);

  // Goes the other way, from three entries to one.
  Outcome = Save_Name(Image, 1, "StadiumRoadMain");
  ASSERT_TRUE(Outcome.Kept());
  EXPECT_EQ(Outcome.Checkpoints.Rewrite, TTMF_Checkpoint_Rewrite::Resized);
  // The rename turns both blocks of the type that block 1 names into plain roads.
  EXPECT_EQ(Stored_List(Image), (std::vector<TTMF_Checkpoint>{{5, 1, 6}}));
  EXPECT_TRUE(TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key).Follows_Rule);
  EXPECT_EQ(Walk(Image).Block_Count(), 5u);
  EXPECT_FALSE(Walk(Image).Walk_Cut_Short);
}

// A list that did not follow the rule before an edit is left exactly as it was.
TEST(Checkpoint_List_Fixture, Leaves_A_List_That_Did_Not_Follow)
{
  TChallenge_Fixture Fixture = Checkpoint_Map();
  // A single entry that matches neither checkpoint, so the lists already part at entry 0.
  Fixture.Checkpoint_List({{9, 9, 9}});
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const TTMF_Checkpoint_List_State Before = TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key);
  ASSERT_TRUE(Before.Comparable);
  EXPECT_FALSE(Before.Follows_Rule);
  EXPECT_EQ(Before.First_Difference, 0u);
  EXPECT_EQ(Before.Stored, (TTMF_Checkpoint{9, 9, 9}));
  EXPECT_EQ(Before.Expected, (TTMF_Checkpoint{4, 2, 5}));

  EXPECT_EQ(TMF_Turn_Map(Image, Walk(Image), 31, 1, Xor_Key).Rewrite, TTMF_Checkpoint_Rewrite::Not_Followed);
  EXPECT_EQ(Stored_List(Image), (std::vector<TTMF_Checkpoint>{{9, 9, 9}}));
  // Had the list been followed, this rename would have given it three entries; it still holds only
  // {9, 9, 9}.
  EXPECT_EQ(Save_Name(Image, 2, "StadiumRoadMainCheckpointDown").Checkpoints.Rewrite,
            TTMF_Checkpoint_Rewrite::Not_Followed);
  EXPECT_EQ(Stored_List(Image), (std::vector<TTMF_Checkpoint>{{9, 9, 9}}));
}

// One stored list to set against the two entries of Checkpoint_Map, with the difference that
// should be reported.
class TList_Case
{
public:
  const char* Name;
  std::vector<TTMF_Checkpoint> Stored;
  // Counted from 0. When one list is the start of the other, this is the length of the shorter
  // one.
  std::uint32_t First_Difference;
  // Empty when the stored list ends before that entry; At_Expected is empty when the rule's list
  // does.
  std::optional<TTMF_Checkpoint> At_Stored;
  std::optional<TTMF_Checkpoint> At_Expected;
};

class Checkpoint_List_Differences : public testing::TestWithParam<TList_Case>
{
};

// The first entry that differs, and what each list holds there.
TEST_P(Checkpoint_List_Differences, Names_The_First_Entry_That_Differs)
{
  TChallenge_Fixture Fixture = Checkpoint_Map();
  Fixture.Checkpoint_List(GetParam().Stored);
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const TTMF_Checkpoint_List_State State = TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key);
  ASSERT_TRUE(State.Comparable);
  EXPECT_FALSE(State.Follows_Rule);
  EXPECT_EQ(State.Rule_Count, 2u);
  EXPECT_EQ(State.Stored_Count, GetParam().Stored.size());
  EXPECT_EQ(State.First_Difference, GetParam().First_Difference);
  EXPECT_EQ(State.Stored, GetParam().At_Stored);
  EXPECT_EQ(State.Expected, GetParam().At_Expected);
}

// Order counts: swapping the two right entries already differs at 0. In "one_too_many" entries 0
// and 1 agree, so the difference is at 2, where the rule has nothing to show.
INSTANTIATE_TEST_SUITE_P(
  Cases, Checkpoint_List_Differences,
  testing::Values(TList_Case{"second_differs", {{4, 2, 5}, {6, 1, 8}}, 1, TTMF_Checkpoint{6, 1, 8}, TTMF_Checkpoint{6, 1, 7}},
                  TList_Case{"one_missing", {{4, 2, 5}}, 1, std::nullopt, TTMF_Checkpoint{6, 1, 7}},
                  TList_Case{"one_too_many", {{4, 2, 5}, {6, 1, 7}, {1, 1, 1}}, 2, TTMF_Checkpoint{1, 1, 1}, std::nullopt},
                  TList_Case{"empty", {}, 0, std::nullopt, TTMF_Checkpoint{4, 2, 5}},
                  TList_Case{"in_another_order", {{6, 1, 7}, {4, 2, 5}}, 0, TTMF_Checkpoint{6, 1, 7}, TTMF_Checkpoint{4, 2, 5}}),
  [](const auto& Info) { return std::string(Info.param.Name); });

// The add-on's record, eight 0xFF bytes after a message for a name, is no block of the list.
TEST(Checkpoint_List_Fixture, Leaves_Out_An_Add_On_Record)
{
  // The added name does contain "checkpoint", so only the eight 0xFF bytes can keep the block out;
  // otherwise the list would gain a third entry of 255, 255, 255.
  TChallenge_Fixture Fixture = Checkpoint_Map();
  Fixture.Add_Block("Made with an add-on: no checkpoint", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  EXPECT_EQ(TMF_Rule_Checkpoint_List(Image, Walk(Image), Xor_Key),
            (std::vector<TTMF_Checkpoint>{{4, 2, 5}, {6, 1, 7}}));
  EXPECT_TRUE(TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key).Follows_Rule);
}

// Without a checkpoint chunk nothing can be compared, and an edit writes nothing but its own bytes.
TEST(Checkpoint_List_Fixture, Cannot_Compare_Without_The_Chunk)
{
  TChallenge_Fixture Fixture = Checkpoint_Map();
  // Gives the chunk another identifier, so the walk finds something else in its place and the
  // reason names both values.
  Fixture.Chunk_Identifier(0x03043017, 0x03043016);
  TFlexible_Byte_Array Image = Fixture.Expanded_Image(Xor_Key);
  const TTMF_Checkpoint_List_State State = TMF_Check_Checkpoint_List(Image, Walk(Image), Xor_Key);
  EXPECT_FALSE(State.Comparable);
  EXPECT_EQ(State.Absent_Reason, "the walk's place of chunk 0x03043017 holds 0x03043016");
  TFlexible_Byte_Array Plain = Image;
  // The turn itself still happens, as the comparison with the plainly rotated copy shows.
  // Not_Followed reports only that the list was left alone, while asking outright for the list to
  // be written is Refused.
  EXPECT_EQ(TMF_Turn_Map(Image, Walk(Image), 31, 1, Xor_Key).Rewrite, TTMF_Checkpoint_Rewrite::Not_Followed);
  TMF_Rotate_Minus90(Plain, Walk(Plain), 31, Xor_Key);
  EXPECT_EQ(Image, Plain);
  EXPECT_EQ(TMF_Write_Rule_Checkpoint_List(Image, Walk(Image), Xor_Key).Rewrite, TTMF_Checkpoint_Rewrite::Refused);
}
}
