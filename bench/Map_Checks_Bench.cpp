#include "challenge/TMF_Block_Edit.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Map_Turn.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Challenge_Fixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

// The checks of a map and the checkpoint list's following, on a game-like map of 1,000,000 blocks:
// - "-90" with the list following, against the same turn without it (target 1.1x), both as the
//   window makes them: the image copied for the history, the turn, the walk of the result.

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
  Reporter.Add_Pair("Turn_Following_Checkpoints", "Turn_Without_Following", 1.1);
  Reporter.Add_Pair("Bare_Turn_Following_Checkpoints", "Bare_Turn_Without_Following", 1.1);
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
