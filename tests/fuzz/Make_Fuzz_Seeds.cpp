#include "Byte_Literals.h"
#include "Fuzz_Inputs.h"
#include "Challenge_Fixture.h"
#include "Header_Fixture.h"
#include "Lzo_Test_Helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Writes the fuzz targets' seeds, made by the fixture builders, into the folder given: one folder
// per target (challenge/, header/, edit/, lzo/), emptied first. The build runs it, so seeds follow
// the builders.
//
//   make_fuzz_seeds FOLDER
namespace
{
using TSeed = std::pair<const char*, std::vector<std::uint8_t>>;

void Write_Seeds(const std::filesystem::path& Folder, const std::vector<TSeed>& Seeds)
{
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  for (const auto& [Name, Bytes] : Seeds)
    Write_File_Bytes((Folder / Name).string(), Bytes);
}

TChallenge_Fixture Mixed_Blocks()
{
  TFixture_Skin Skin;
  Skin.First_Group = {"Skins\\Pack.zip", "http://x/Pack.zip"};
  return TChallenge_Fixture()
    .Add_Block("StadiumRoadMain", {0, 1, 2, 3, 4, 5, 6, 7})
    .With_Skin(Skin)
    .Add_Block("StadiumRoadMain", {1, 2, 1, 4, 0, 0, 0, 0})
    .With_Author()
    .Add_Block(TFixture_String::Empty_Entry())
    .Add_Block("StadiumCircuitBase")
    .With_Skin()
    .Add_Block(TFixture_String::Back_Reference(300), {7})
    .Add_Block("StadiumCircuitBase");
}

TChallenge_Fixture With_Game_Header()
{
  return TChallenge_Fixture().User_Data(THeader_Fixture::Game_Like().User_Data()).Add_Block("StadiumRoadMain");
}

// The environment named by a back-reference to a leading entry, an author in mixed case, and a
// block count past the blocks there are.
TChallenge_Fixture Environment_Reference()
{
  return TChallenge_Fixture()
    .Leading_Strings({"Alpine", TFixture_String::Empty_Entry()})
    .Environment(TFixture_String::Back_Reference(1))
    .Add_Block("A")
    .With_Author("nAdEo")
    .Add_Block("B")
    .Block_Count(3);
}

// A map as the game writes it, with checkpoints and every chunk the checks read.
TChallenge_Fixture Game_Like_Map()
{
  TChallenge_Fixture Fixture;
  Fixture.Game_Like()
    .Add_Block("StadiumRoadMainStartLine", {0, 3, 1, 3})
    .Add_Block("StadiumRoadMainCheckpointUp", {1, 4, 2, 5})
    .With_Author()
    .Add_Block("StadiumRoadMain", {0, 5, 1, 6})
    .Add_Block("StadiumRoadMainCheckpointUp", {2, 6, 1, 7})
    .Add_Block("StadiumRoadMainFinishLine", {2, 8, 1, 7});
  return Fixture;
}

std::vector<TSeed> Challenge_Seeds()
{
  const std::vector<std::uint8_t> Two_Runs_Body{0x01, 0x00, 0x01, 0x02, 0x03, 0x02, 0x04, 0x05,
                                                0x06, 0x07, 0x08, 0x11, 0x00, 0x00};
  return {
    {"empty_body.Challenge.Gbx", Literal_Run_File_Bytes({})},
    {"two_runs.Challenge.Gbx", Join({Gbx_Header_Bytes(9, static_cast<std::uint32_t>(Two_Runs_Body.size())),
                                     Two_Runs_Body})},
    {"no_blocks.Challenge.Gbx",
     TChallenge_Fixture().User_Data_Size(0).Leading_Strings({}).End_Chunk(false).Plain_File()},
    {"environment_reference.Challenge.Gbx",
     Environment_Reference().Plain_File()},
    {"mixed_blocks.Challenge.Gbx", Mixed_Blocks().Plain_File()},
    {"mixed_blocks_expanded", Mixed_Blocks().Plain_Expanded()},
    {"game_header.Challenge.Gbx", With_Game_Header().Plain_File()},
    {"game_like.Challenge.Gbx", Game_Like_Map().Plain_File()},
    {"game_like_expanded", Game_Like_Map().Plain_Expanded()},
  };
}

// A block of each kind: names held and referred to, an author in mixed case, skins with each path
// group form, and a reference past the table's end.
TChallenge_Fixture Road_Map()
{
  TFixture_Skin Skin;
  Skin.First_Group = {"Skins\\Any\\Road.zip", "http://x/Road.zip"};
  return TChallenge_Fixture()
    .Add_Block("StadiumRoadMain", {0, 10, 1, 20, 1, 2, 3, 4})
    .Add_Block("StadiumCheckpoint", {1, 11, 2, 21, 5, 6, 7, 8})
    .With_Skin(Skin)
    .Add_Block("StadiumRoadMain", {2, 12, 3, 22})
    .With_Author("nAdEo")
    .Add_Block("StadiumFinish", {3, 13, 4, 23})
    .Add_Block("StadiumCheckpoint", {0, 10, 5, 20})
    .Add_Block("StadiumRoadMain", {1, 10, 1, 20})
    .With_Skin()
    .Add_Block(TFixture_String::Back_Reference(999), {2, 31, 0, 31})
    .Add_Block("StadiumFinish", {3, 0, 0, 0});
}

// The first block named like the author, as the walk never takes a first block for one, and a
// later block referring to it, which the walk takes for the first block's author.
TChallenge_Fixture Author_Named_Block()
{
  return TChallenge_Fixture()
    .Add_Block(TFixture_String::New_String("NADEO"), {0, 1, 1, 1})
    .Add_Block("StadiumRoadMain", {1, 2, 1, 2})
    .Add_Block("StadiumRoadMain", {2, 3, 1, 3})
    .Add_Block("NADEO", {3, 4, 1, 4})
    .Add_Block("StadiumRoadMain", {0, 5, 1, 5});
}

// A first block that refers to its name, so that the names offered to a back-reference begin with
// entry 0, "null", which no save can name a block by.
TChallenge_Fixture First_Block_Referring_Back()
{
  return TChallenge_Fixture()
    .Add_Block(TFixture_String::Back_Reference(1), {0, 1, 1, 1})
    .Add_Block("StadiumRoadMain", {1, 2, 1, 2})
    .Add_Block("StadiumRoadMain", {2, 3, 1, 3});
}

// Two blocks and, after the last, a reference to the first block's name cut off before its node
// reference: no author while that name is not "Nadeo", an author cut short once it is.
TChallenge_Fixture Tail_Referring_To_First_Block()
{
  TChallenge_Fixture Fixture;
  Fixture.Add_Block("StadiumPillar", {0, 1, 1, 1}).Add_Block("StadiumRoadMain", {1, 2, 1, 2}).End_Chunk(false);
  const std::vector<std::string> Table = Fixture.Facts().String_Table;
  const auto Entry = static_cast<std::uint32_t>(
    std::find(Table.begin(), Table.end(), "StadiumPillar") - Table.begin());
  // Only the image's 3 final bytes follow: too few for a node reference.
  return Fixture.Raw_Bytes(Cardinal_Bytes(0x40000000 | Entry));
}

// The same block many times, the game's map as it mostly is: a body with long repeats.
TChallenge_Fixture Repeated_Blocks()
{
  TChallenge_Fixture Fixture;
  for (std::uint8_t Block = 0; Block < 120; ++Block)
    Fixture.Add_Block(Block % 7 == 0 ? "StadiumPlatform" : "StadiumRoadMain",
                      {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block % 32), 1,
                       static_cast<std::uint8_t>(Block / 4)});
  return Fixture;
}

// Control bytes for up to four edits and a free name, then the plain expanded image.
std::vector<std::uint8_t> Edit_Seed(const std::vector<TEdit_Control>& Edits, const std::string& Free_Name,
                                    const std::vector<std::uint8_t>& Image)
{
  if (Edits.empty() || Edits.size() > Edit_Input::Most_Edits || Free_Name.size() >= Edit_Input::Free_Name_Lengths)
    throw std::runtime_error("an edit seed holds 1 to 4 edits and a free name of under 64 bytes");
  std::vector<std::uint8_t> Seed{static_cast<std::uint8_t>(Edits.size() - 1),
                                 static_cast<std::uint8_t>(Free_Name.size())};
  Seed.insert(Seed.end(), Free_Name.begin(), Free_Name.end());
  for (const TEdit_Control& Edit : Edits)
  {
    Seed.insert(Seed.end(), {Edit.Kind, static_cast<std::uint8_t>(Edit.Block),
                             static_cast<std::uint8_t>(Edit.Block >> 8), Edit.Name_Source, Edit.Selector});
    Seed.insert(Seed.end(), Edit.Bytes.begin(), Edit.Bytes.end());
  }
  Seed.insert(Seed.end(), Image.begin(), Image.end());
  return Seed;
}

std::vector<TSeed> Edit_Seeds()
{
  using namespace Edit_Input;
  using namespace Edit_Input::Name_Source;
  const std::vector<std::uint8_t> Mixed = Mixed_Blocks().Plain_Expanded();
  const std::vector<std::uint8_t> Road = Road_Map().Plain_Expanded();
  const std::vector<std::uint8_t> Author_Named = Author_Named_Block().Plain_Expanded();
  std::vector<std::uint8_t> Cut_Road = Road;
  Cut_Road.resize(Road_Map().Facts().Block_Offsets[5] + 10);
  const TEdit_Control Turn_31{Minus90, 0, 0, 0, {31}};
  return {
    {"mixed_bytes_point_rename_save",
     Edit_Seed({{Write_Bytes, 1, 0, 0, {3, 9, 9, 9, 1, 2, 3, 4}},
                {Point, 4, Entry, 4},
                {Rename, 0, Longer, 0},
                {Window_Save, 5, Offered, 1, {2, 5, 5, 5}}},
               "Turbo", Mixed)},
    {"road_offered_names",
     Edit_Seed({{Window_Save, 2, Offered, 0, {1, 1, 1, 1}},
                {Tool_Save, 4, Offered, 1},
                {Window_Save, 0, Offered, 2},
                {Tool_Save, 6, Free, 0}},
               "StadiumNowhere", Road)},
    {"road_renames",
     Edit_Seed({{Rename, 0, Same_Length, 3}, {Rename, 1, Shorter, 2}, {Rename, 3, Longer, 0}, {Rename, 2, Own, 0}},
               "Ring", Road)},
    {"game_like_checkpoints",
     Edit_Seed({{Window_Save, 1, Free, 0, {1, 9, 2, 5}}, {Tool_Save, 2, Free, 0}, Turn_31, {Plus90}},
               "StadiumRoadMainCheckpointDown", Game_Like_Map().Plain_Expanded())},
    {"road_turns",
     Edit_Seed({{Four_Turns, 0, 0, 0, {31}}, {Turn_And_Back}, {Minus90, 0, 0, 0, {200}}, {Plus90}}, "", Road)},
    {"road_stale_after_rename",
     Edit_Seed({{Rename, 1, Shorter, 5},
                {Stale_List | Write_Bytes, 5, 0, 0, {7, 7, 7, 7}},
                {Stale_List | Window_Save, 6, Entry, 3},
                {Stale_List | Rename, 7, Longer, 0}},
               "LongerStillLongerName", Road)},
    // The first block pointed, through the list from before a rename, at the renamed block's entry
    // (the new name of the same length, so nothing moves): the entry then reads as the new name,
    // not as the name asked for.
    {"stale_point_at_renamed_entry",
     Edit_Seed({{Rename, 1, Same_Length, 3}, {Stale_List | Window_Save, 0, Entry, 7}}, "",
               First_Block_Referring_Back().Plain_Expanded())},
    {"stale_past_the_end",
     Edit_Seed({{Rename, 0, Shorter, 7},
                {Stale_List | Minus90, 0, 0, 0, {31}},
                {Stale_List | Write_Bytes, 7, 0, 0, {1, 1, 1, 1}},
                {Stale_List | Window_Save, 7, Entry, 2}},
               "", Road_Map().End_Chunk(false).Plain_Expanded())},
    {"road_cut_short",
     Edit_Seed({{Window_Save, 5, Own, 0}, {Tool_Save | No_Name, 4, 0, 0, {0, 31, 0, 31}}, Turn_31}, "", Cut_Road)},
    {"author_named_block",
     Edit_Seed({{Point, 1, Author, 0x15},
                {Window_Save, 2, Entry, 1},
                {Rename, 0, Free, 0},
                {Window_Save, 4, Author, 0}},
               "Nadeo", Author_Named)},
    {"environment_reference",
     Edit_Seed({{Window_Save, 1, Free, 0}, {Rename, 0, Author, 3}},
               "A",
               Environment_Reference().Plain_Expanded())},
    {"game_header", Edit_Seed({{Rename, 0, Longer, 0}, {Plus90}}, "Turbo", With_Game_Header().Plain_Expanded())},
    {"repeated_blocks",
     Edit_Seed({{Tool_Save, 50, Offered, 1}, {Four_Turns, 0, 0, 0, {40}}, {Rename, 0, Shorter, 0}}, "",
               Repeated_Blocks().Plain_Expanded())},
    {"tail_author_cut_short",
     Edit_Seed({{Window_Save, 0, Author, 1}, {Rename, 0, Author, 2}}, "",
               Tail_Referring_To_First_Block().Plain_Expanded())},
    {"first_block_referring_back",
     Edit_Seed({{Tool_Save, 0, Offered, 0, {1, 1, 1, 1}}, {Window_Save, 0, Offered, 0, {2, 2, 2, 2}},
                {Tool_Save, 2, Offered, 1}},
               "", First_Block_Referring_Back().Plain_Expanded())},
    {"no_blocks",
     Edit_Seed({{Window_Save}, {Rename}},
               "", TChallenge_Fixture().Leading_Strings({}).End_Chunk(false).Plain_Expanded())},
  };
}

// The body of a fixture's expanded image: from the data offset up to the 3 final bytes.
std::vector<std::uint8_t> Fixture_Body(const TChallenge_Fixture& Fixture)
{
  const std::vector<std::uint8_t> Image = Fixture.Plain_Expanded();
  const std::uint32_t Body_Offset = Fixture.Facts().Body_Offset;
  return std::vector<std::uint8_t>(Image.begin() + Body_Offset, Image.end() - 3);
}

// The choice byte, the user data and the mode's control bytes, then the body.
std::vector<std::uint8_t> Lzo_Seed(std::uint8_t Choice, const std::vector<std::uint8_t>& Control,
                                   const std::vector<std::uint8_t>& Body,
                                   const std::vector<std::uint8_t>& User_Data = {})
{
  return Join({{Choice, static_cast<std::uint8_t>(User_Data.size())}, User_Data, Control, Body});
}

std::vector<std::uint8_t> Lie(std::uint8_t Fields, std::uint32_t Uncompressed, std::uint32_t Compressed)
{
  return Join({{Fields}, Cardinal_Bytes(Uncompressed), Cardinal_Bytes(Compressed)});
}

std::vector<TSeed> Lzo_Seeds()
{
  using namespace Lzo_Input;
  constexpr std::uint8_t Class_240B5000 = 1 << Class_Shift, Class_03093000 = 2 << Class_Shift;
  const std::vector<std::uint8_t> Mixed = Fixture_Body(Mixed_Blocks());
  const std::vector<std::uint8_t> Road = Fixture_Body(Road_Map());
  const std::vector<std::uint8_t> Repeated = Fixture_Body(Repeated_Blocks());
  const std::vector<std::uint8_t> Game = Fixture_Body(With_Game_Header());
  const std::vector<std::uint8_t> User_Data = Counting_Bytes(24, 0x40);
  const auto Raw_File = [](const std::vector<std::uint8_t>& File) { return Join({{Raw}, File}); };
  // A lie near 4 GiB: refused before anything is allocated, since a body this small cannot hold it.
  constexpr std::uint32_t Near_4_GiB = 0xFFFFFF00;
  // The largest size the expansion believes of Mixed's lzo1x_1 body (256 bytes a body byte and
  // 4096 more): an image of that size is made before liblzo2 finds the body shorter.
  const auto Mixed_Packed_Size = static_cast<std::uint32_t>(Lzo_Compress_Body_File(Mixed).size() - 33);
  const std::uint32_t Largest_Allowed = 256 * Mixed_Packed_Size + 4096;
  return {
    {"raw_lzo1x_1", Raw_File(Lzo_Compress_Body_File(Road))},
    {"raw_lzo1x_999", Raw_File(Lzo_Compress_Body_File(Repeated, true, User_Data))},
    {"raw_literal_run", Raw_File(Mixed_Blocks().Plain_File())},
    {"raw_empty_body", Raw_File(Lzo_Compress_Body_File({}))},
    {"honest_1_mixed", Lzo_Seed(Honest, {}, Mixed)},
    {"honest_999_mixed", Lzo_Seed(Honest | Best, {}, Mixed, User_Data)},
    {"honest_1_repeated", Lzo_Seed(Honest | Class_240B5000, {}, Repeated)},
    {"honest_999_repeated", Lzo_Seed(Honest | Best | Class_03093000, {}, Repeated)},
    {"honest_1_game_header", Lzo_Seed(Honest, {}, Game)},
    {"honest_999_road", Lzo_Seed(Honest | Best, {}, Road)},
    {"honest_empty", Lzo_Seed(Honest, {}, {})},
    {"lying_uncompressed_plus_1", Lzo_Seed(Lying, Lie(Lie_Uncompressed, 1, 0), Road)},
    {"lying_uncompressed_minus_1", Lzo_Seed(Lying | Best, Lie(Lie_Uncompressed, 0xFFFFFFFF, 0), Repeated)},
    {"lying_compressed", Lzo_Seed(Lying, Lie(Lie_Compressed, 0, 5), Mixed)},
    {"lying_both", Lzo_Seed(Lying | Best, Lie(Lie_Uncompressed | Lie_Compressed, 7, 0xFFFFFFFD), Road)},
    {"lying_near_4_gib", Lzo_Seed(Lying, Lie(Lie_Uncompressed | Lie_Is_Value, Near_4_GiB, 0), Repeated)},
    {"lying_largest_allowed", Lzo_Seed(Lying, Lie(Lie_Uncompressed | Lie_Is_Value, Largest_Allowed, 0), Mixed)},
    {"lying_past_the_ratio", Lzo_Seed(Lying, Lie(Lie_Uncompressed | Lie_Is_Value, Largest_Allowed + 1, 0), Mixed)},
    {"lying_zero", Lzo_Seed(Lying | Best, Lie(Lie_Uncompressed | Lie_Compressed, 0, 0), Mixed)},
    {"tampered_flip", Lzo_Seed(Tampered, {0, Flip, 9, 0, 0x20}, Road)},
    {"tampered_cut_end", Lzo_Seed(Tampered | Best, {Size_Follows, Cut, 0xFF, 0xFF, 2}, Repeated)},
    {"tampered_put_in", Lzo_Seed(Tampered, {Size_Follows | 1, Put_In, 0xFF, 0xFF, 0x11, Put_In, 3, 0, 0}, Mixed)},
    {"tampered_overwrite", Lzo_Seed(Tampered | Best, {Size_Follows | 3, Overwrite, 0, 0, 0xFF, Flip, 40, 0, 0x80,
                                                      Cut, 20, 0, 3, Overwrite, 1, 0, 0}, Road)},
    {"tampered_size_stale", Lzo_Seed(Tampered, {0, Put_In, 0, 1, 7}, Mixed)},
  };
}

std::vector<TSeed> Header_Seeds()
{
  THeader_Fixture_Xml Coded;
  Coded.Name = "$o$fffEHEMC $000- $f00Akantor's $l[http://x]Map$l $$5 $Foo$EFX$i$s$w$n$m$t$g$z$h[a]b$h$";
  Coded.Type = "Stunts";
  THeader_Fixture_Xml Latin;
  Latin.Name = "Caf\xE9";
  Latin.Gold = "-1";
  return {
    {"game_like", THeader_Fixture::Game_Like().Plain_File()},
    {"codes_and_stunts", THeader_Fixture::Game_Like(Coded, Fixture_Jpeg_Bytes(), "$f00Red $zcomment").Plain_File()},
    {"latin1", THeader_Fixture::Game_Like(Latin, Fixture_Jpeg_Bytes(), "Tr\xE8s").Plain_File()},
    {"no_thumbnail", THeader_Fixture::Game_Like().Without(0x03043007).Plain_File()},
    {"whole_challenge", With_Game_Header().Plain_Expanded()},
  };
}
}

int main(int Argument_Count, char** Arguments)
{
  if (Argument_Count != 2)
  {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  try
  {
    const std::filesystem::path Folder(Arguments[1]);
    Write_Seeds(Folder / "challenge", Challenge_Seeds());
    Write_Seeds(Folder / "header", Header_Seeds());
    Write_Seeds(Folder / "edit", Edit_Seeds());
    Write_Seeds(Folder / "lzo", Lzo_Seeds());
  }
  catch (const std::exception& Error)
  {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", Error.what());
    return 1;
  }
  return 0;
}
