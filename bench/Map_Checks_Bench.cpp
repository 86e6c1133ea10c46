#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Map_Checks.h"
#include "challenge/TMF_Map_Turn.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Challenge_Fixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The checks of a map and the checkpoint list's following, on a game-like map of 1,000,000 blocks:
// - check (the walk and every check, as korvane-gbx check runs them once the file is read) against
//   a plain walk of the same map written here (target 2x);
// - "-90" with the list following, against the same turn without it (target 1.1x), both as the
//   window makes them: the image copied for the history, the turn, the walk of the result; and the
//   two turns alone, without a target.
// The map holds a checkpoint in every 50 blocks, as the real maps do (100 in 4,610 blocks).

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;
constexpr std::uint32_t Million = 1000000;

// Names from a pool of 300, one block in 50 a checkpoint of one of 4 types, one in 10 with an
// author; every block inside the map's 32 x 32 x 32.
class TChecked_Map
{
public:
  TChecked_Map()
  {
    Fixture.Game_Like();
    for (std::uint32_t Block = 0; Block < Million; ++Block)
    {
      const std::string Name = Block % 50 == 9 ? "StadiumRoadMainCheckpoint" + std::to_string(Block % 4)
                                               : "StadiumBlock" + std::to_string(Block * 7919u % 300u);
      Fixture.Add_Block(Name, {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block % 32),
                               static_cast<std::uint8_t>(1 + Block % 20), static_cast<std::uint8_t>(Block / 32 % 32)});
      if (Block % 10 == 5)
        Fixture.With_Author();
    }
    Image = Fixture.Expanded_Image(Xor_Key);
  }

  TChallenge_Fixture Fixture;
  TFlexible_Byte_Array Image;
};

const TChecked_Map& Checked_Map()
{
  static const TChecked_Map Map;
  return Map;
}

// The walk written the plainest way for this map's layout, sharing no code with the core: every
// block's offset, the table of new strings, an author ("Nadeo") and its node reference after a
// block stepped over. The floor of any walk.
class TPlain_Walk
{
public:
  TPlain_Walk(const TFlexible_Byte_Array& Image) : Bytes(Image.Data()), Pattern(0x01010101u * Xor_Key) {}

  std::vector<std::uint32_t> Walk()
  {
    std::vector<std::uint32_t> Offsets;
    Table.assign(1, "null");
    Authors.assign(1, 0);
    std::uint32_t Place = 17 + Word(13) + 8 + 8 + 4;
    const std::uint32_t Leading = Word(Place);
    Place += 4;
    for (std::uint32_t String = 0; String < Leading; ++String)
      Place = Word(Place) == 0xFFFFFFFF ? Place + 4 : Skip_String(Place);
    Place += 96;
    for (int Chunk = 0; Chunk < 4; ++Chunk)
      Place += 12 + Word(Place + 8);
    Place = Skip_String(Skip_String(Skip_String(Place + 4)));
    Place += 4 + Word(Place);
    Place = Skip_String(Skip_String(Skip_String(Place))) + 20;
    const std::uint32_t Count = Word(Place);
    Place += 4;
    Offsets.reserve(Count);
    for (std::uint32_t Block = 0; Block < Count; ++Block)
    {
      Offsets.push_back(Place);
      Place = Skip_String(Place) + 8;
      const std::uint32_t Next = Word(Place);
      const std::uint32_t Index = Next & 0xFFFF;
      const bool Author = Index == 0 ? Word(Place + 4) == 5 && Is_Nadeo(Text(Place + 8, 5))
                                     : Index < Authors.size() && Authors[Index] != 0 && Next != 0xFFFFFFFF;
      if (Author)
        Place = Skip_String(Place) + 4;
    }
    return Offsets;
  }

private:
  std::uint32_t Word(std::uint32_t Place) const
  {
    std::uint32_t Value = 0;
    std::memcpy(&Value, Bytes + Place, 4);
    return Value ^ Pattern;
  }

  std::string Text(std::uint32_t Place, std::uint32_t Length) const
  {
    std::string Plain(reinterpret_cast<const char*>(Bytes + Place), Length);
    for (char& Letter : Plain)
      Letter = static_cast<char>(Letter ^ static_cast<char>(Xor_Key));
    return Plain;
  }

  static bool Is_Nadeo(std::string_view Name)
  {
    return Name.size() == 5 && (Name[0] | 0x20) == 'n' && (Name[1] | 0x20) == 'a' && (Name[2] | 0x20) == 'd' &&
           (Name[3] | 0x20) == 'e' && (Name[4] | 0x20) == 'o';
  }

  // Past the indexed string at Place, its text put in the table when it is new.
  std::uint32_t Skip_String(std::uint32_t Place)
  {
    if ((Word(Place) & 0xFFFF) != 0)
      return Place + 4;
    const std::uint32_t Length = Word(Place + 4);
    Table.push_back(Text(Place + 8, Length));
    Authors.push_back(Is_Nadeo(Table.back()) ? 1 : 0);
    return Place + 8 + Length;
  }

  const std::uint8_t* Bytes;
  std::uint32_t Pattern;
  std::vector<std::string> Table;
  std::vector<std::uint8_t> Authors;
};

void Plain_Walk(benchmark::State& State)
{
  TPlain_Walk Walk(Checked_Map().Image);
  for (auto _ : State)
  {
    const std::vector<std::uint32_t> Offsets = Walk.Walk();
    if (Offsets.size() != Million)
      State.SkipWithError("the plain walk did not find every block");
    benchmark::DoNotOptimize(Offsets.data());
  }
}

void Check_Map(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Checked_Map().Image;
  for (auto _ : State)
  {
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    const std::vector<TTMF_Map_Problem> Problems = TMF_Check_Map(Image, List, Xor_Key);
    if (List.Block_Count() != Million || !Problems.empty())
      State.SkipWithError("the check did not find a clean map of every block");
    benchmark::DoNotOptimize(Problems.data());
  }
}

void Paired_Check(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Checked_Map().Image;
  TPlain_Walk Walk(Image);
  Run_Paired(
    State, [&] { benchmark::DoNotOptimize(Walk.Walk().data()); },
    [&] {
      const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
      benchmark::DoNotOptimize(TMF_Check_Map(Image, List, Xor_Key).data());
    });
}

// What the window's "-90" does around the turn: the copy for its history, then the walk of the result.
template <typename TTurn>
void Window_Turn(benchmark::State& State, TTurn Turn)
{
  TFlexible_Byte_Array Image = Checked_Map().Image;
  TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  for (auto _ : State)
  {
    TFlexible_Byte_Array History = Image;
    benchmark::DoNotOptimize(History.Data());
    Turn(Image, List);
    List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    benchmark::DoNotOptimize(List.Block_Offsets.data());
  }
}

void Turn_Without_Following(benchmark::State& State)
{
  Window_Turn(State, [](TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List) {
    TMF_Rotate_Minus90(Image, List, 31, Xor_Key);
  });
}

void Turn_Following_Checkpoints(benchmark::State& State)
{
  Window_Turn(State, [](TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List) {
    (void)TMF_Turn_Map(Image, List, 31, 1, Xor_Key);
  });
}

void Bare_Turn_Without_Following(benchmark::State& State)
{
  TFlexible_Byte_Array Image = Checked_Map().Image;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  for (auto _ : State)
  {
    TMF_Rotate_Minus90(Image, List, 31, Xor_Key);
    benchmark::ClobberMemory();
  }
}

void Bare_Turn_Following_Checkpoints(benchmark::State& State)
{
  TFlexible_Byte_Array Image = Checked_Map().Image;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  for (auto _ : State)
  {
    (void)TMF_Turn_Map(Image, List, 31, 1, Xor_Key);
    benchmark::ClobberMemory();
  }
}
}

namespace
{
// Both turns of each pair on images of their own, run by run (see Run_Paired).
void Paired_Window_Turn(benchmark::State& State)
{
  TFlexible_Byte_Array Plain_Image = Checked_Map().Image;
  TFlexible_Byte_Array Image = Checked_Map().Image;
  TTMF_Challenge_Block_Address_List Plain_List = Gbx_Read_Block_Address_List(Plain_Image, Xor_Key);
  TTMF_Challenge_Block_Address_List List = Plain_List;
  Run_Paired(
    State,
    [&] {
      TFlexible_Byte_Array History = Plain_Image;
      benchmark::DoNotOptimize(History.Data());
      TMF_Rotate_Minus90(Plain_Image, Plain_List, 31, Xor_Key);
      Plain_List = Gbx_Read_Block_Address_List(Plain_Image, Xor_Key);
    },
    [&] {
      TFlexible_Byte_Array History = Image;
      benchmark::DoNotOptimize(History.Data());
      (void)TMF_Turn_Map(Image, List, 31, 1, Xor_Key);
      List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    });
}

void Paired_Bare_Turn(benchmark::State& State)
{
  TFlexible_Byte_Array Plain_Image = Checked_Map().Image;
  TFlexible_Byte_Array Image = Checked_Map().Image;
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  Run_Paired(
    State, [&] { TMF_Rotate_Minus90(Plain_Image, List, 31, Xor_Key); },
    [&] { (void)TMF_Turn_Map(Image, List, 31, 1, Xor_Key); });
}
}

int main(int Argument_Count, char** Arguments)
{
  With_Best(benchmark::RegisterBenchmark("Plain_Walk", Plain_Walk))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Check_Map", Check_Map))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Paired/Check_Map", Paired_Check))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  With_Best(benchmark::RegisterBenchmark("Turn_Without_Following", Turn_Without_Following))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Turn_Following_Checkpoints", Turn_Following_Checkpoints))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Bare_Turn_Without_Following", Bare_Turn_Without_Following))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Bare_Turn_Following_Checkpoints", Bare_Turn_Following_Checkpoints))
      ->Unit(benchmark::kMillisecond);

  With_Best(benchmark::RegisterBenchmark("Paired/Window_Turn", Paired_Window_Turn))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  With_Best(benchmark::RegisterBenchmark("Paired/Bare_Turn", Paired_Bare_Turn))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();

  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Check_Map", "Plain_Walk", 2,
                    "a walk of this map's layout written here: every block's offset and the new strings");
  Reporter.Add_Pair("Turn_Following_Checkpoints", "Turn_Without_Following", 1.1,
                    "the same -90 without the checkpoint list, with the copy and the walk the window makes");
  // The turn alone, without what the window does around it: what the following costs of the turn
  // itself, told with no target.
  Reporter.Add_Pair("Bare_Turn_Following_Checkpoints", "Bare_Turn_Without_Following", 0,
                    "the turn's own loop over every block, without the checkpoint list");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
