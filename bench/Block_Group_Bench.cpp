#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Challenge_Fixture.h"
#include "Plain_Block_Walk.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Edits of 10,000 blocks of a 1,000,000-block map as the window and korvane-gbx make them (the one
// entry, TMF_Edit_Block_Group, with the map's facts read and the checkpoint list followed), each
// against one memmove of the whole image plus a plain walk of its block list (target 3x): a move by
// one level, a duplicate and two deletes. One block in ten of those edited is a checkpoint. The
// first delete takes blocks from the start of the list on, some of which introduce names that the
// blocks after them use: every later record is numbered anew. The second takes later blocks, which
// introduce no name and no skin, as most blocks of a map: the kept records move as they are. The
// walk of the result, which the window's rebuild makes, is checked after the timing, not timed.

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;
constexpr std::uint32_t Million = 1000000;
constexpr std::uint32_t Edited_Every = 100;

// A game-like map (its checkpoint list, size and the chunks after the block list as the game
// writes them) of names from a pool of 300, one block in 1,000 a checkpoint, one in 10 with an
// author and one in 40 with a skin node.
class TBig_Map
{
public:
  TBig_Map()
  {
    TChallenge_Fixture Fixture;
    Fixture.Game_Like();
    TFixture_Skin Skin;
    Skin.First_Group = {"Skins\\Any\\Advertisement\\Pack.zip", "http://example.org/Pack.zip"};
    for (std::uint32_t Block = 0; Block < Million; ++Block)
    {
      const std::string Name = Block % 1000 == 50 ? std::string("StadiumRoadMainCheckpoint")
                                                  : "StadiumBlock" + std::to_string(Block * 7919u % 300u);
      Fixture.Add_Block(Name, {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block % 32),
                               static_cast<std::uint8_t>(1 + Block % 20), static_cast<std::uint8_t>(Block / 32 % 32)});
      if (Block % 40 == 3)
        Fixture.With_Skin(Skin);
      else if (Block % 10 == 5)
        Fixture.With_Author();
      if (Block % Edited_Every == 50)
        Edited.push_back(Block);
    }
    // Past the first 300 blocks, which introduce the pool's names, and past every skinned block.
    for (std::uint32_t Block = 300; Later.size() < Edited.size(); Block += 97)
      if (Block % 40 != 3)
        Later.push_back(Block);
    Image = Fixture.Expanded_Image(Xor_Key);
    const TChallenge_Fixture_Facts Facts = Fixture.Facts();
    First_Record = Facts.Block_Offsets.front();
    for (std::uint32_t Entry = 0; Entry < Facts.String_Table.size(); ++Entry)
      if (Facts.String_Table[Entry] == "Nadeo")
        Author_Entries.push_back(Entry);
    List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  }

  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
  std::vector<std::uint32_t> Edited;
  std::vector<std::uint32_t> Later;
  std::uint32_t First_Record = 0;
  std::vector<std::uint32_t> Author_Entries;
};

const TBig_Map& Big_Map()
{
  static const TBig_Map Map;
  return Map;
}

// The floor: the whole image moved by one byte, once, and the block list walked the plain way.
class TFloor
{
public:
  TFloor() : Scratch(Big_Map().Image.Data(), Big_Map().Image.Data() + Big_Map().Image.Length())
  {
    Scratch.push_back(0);
  }

  void operator()()
  {
    const TBig_Map& Map = Big_Map();
    // To and fro, so that every move shifts the whole image's bytes.
    Plain_Move_Tail(Scratch, 0, Forward);
    Forward = !Forward;
    const TPlain_Walk Walk = Plain_Block_Walk(Map.Image.Data(), Map.Image.Length(), Map.First_Record, Million, Xor_Key,
                                              Map.Author_Entries);
    Walked = Walk.Offsets.size();
    benchmark::DoNotOptimize(Walk.Offsets.data());
  }

  std::vector<std::uint8_t> Scratch;
  bool Forward = true;
  std::size_t Walked = 0;
};

void Memmove_And_Plain_Walk(benchmark::State& State)
{
  TFloor Floor;
  for (auto _ : State)
    Floor();
  if (Floor.Walked != Million)
    State.SkipWithError("the plain walk did not find every block");
}

// The edit on a fresh copy of the map.
void Edit_Map(benchmark::State& State, const TTMF_Group_Edit& Edit, std::uint32_t Blocks_After, bool Later = false)
{
  const TBig_Map& Map = Big_Map();
  const std::vector<std::uint32_t>& Blocks = Later ? Map.Later : Map.Edited;
  TFlexible_Byte_Array Work;
  bool Done = true;
  TFloor Floor;
  Run_Paired_Prepared(
    State, [&] { Work = Map.Image; }, Floor,
    [&] {
      Done = TMF_Edit_Block_Group(Work, Map.List, Blocks, Edit, Xor_Key).Done() && Done;
      benchmark::DoNotOptimize(Work.Data());
    });
  const TTMF_Challenge_Block_Address_List After = Gbx_Read_Block_Address_List(Work, Xor_Key);
  if (!Done || After.Block_Count() != Blocks_After || After.Walk_Cut_Short)
    State.SkipWithError("the edit was refused or its result does not walk to the blocks expected");
}

void Move_10000_Blocks(benchmark::State& State)
{
  Edit_Map(State, {TTMF_Group_Edit_Kind::Move, {0, 1, 0}, {}}, Million);
}

void Duplicate_10000_Blocks(benchmark::State& State)
{
  Edit_Map(State, {TTMF_Group_Edit_Kind::Duplicate, {1, 0, 0}, {}},
                Million + static_cast<std::uint32_t>(Big_Map().Edited.size()));
}

void Delete_10000_Blocks(benchmark::State& State)
{
  Edit_Map(State, {TTMF_Group_Edit_Kind::Delete, {}, {}},
                Million - static_cast<std::uint32_t>(Big_Map().Edited.size()));
}

void Delete_10000_Later_Blocks(benchmark::State& State)
{
  Edit_Map(State, {TTMF_Group_Edit_Kind::Delete, {}, {}}, Million - static_cast<std::uint32_t>(Big_Map().Later.size()),
           true);
}
}

int main(int Argument_Count, char** Arguments)
{
  Big_Map();
  With_Best(benchmark::RegisterBenchmark("Memmove_And_Plain_Walk", Memmove_And_Plain_Walk))
    ->Unit(benchmark::kMillisecond);
  using TFunction = void (*)(benchmark::State&);
  const std::pair<const char*, TFunction> Edits[] = {{"Move_10000_Blocks", Move_10000_Blocks},
                                                     {"Duplicate_10000_Blocks", Duplicate_10000_Blocks},
                                                     {"Delete_10000_Blocks", Delete_10000_Blocks},
                                                     {"Delete_10000_Later_Blocks", Delete_10000_Later_Blocks}};
  for (const auto& [Name, Function] : Edits)
    With_Best(benchmark::RegisterBenchmark(Name, Function))->Unit(benchmark::kMillisecond)->UseManualTime();
  TRatio_Reporter Reporter;
  for (const char* Name :
       {"Move_10000_Blocks", "Duplicate_10000_Blocks", "Delete_10000_Blocks", "Delete_10000_Later_Blocks"})
    Reporter.Add_Pair(Name, "Memmove_And_Plain_Walk", 3,
                      "one memmove of the whole image and a plain walk of its block list (Plain_Block_Walk)");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
