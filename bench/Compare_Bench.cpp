#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Group_Edit.h"
#include "challenge/TMF_Map_Compare.h"
#include "image/Base_Structure.h"

#include "Bench_Fixtures.h"
#include "Bench_Support.h"
#include "Challenge_Fixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

// Comparing two versions of a 1,000,000-block map as korvane-gbx diff does, from both expanded
// images to the list of differences, against walking both images, which any comparison must do
// first (target 3x). The new version has 40 blocks moved (one of each type), 101 turned, 101
// with other flags and 10 deleted from the middle of the list, which renumbers every block after them.

namespace
{
constexpr std::uint8_t Xor_Key = 0x6B;
constexpr std::uint32_t Million = 1000000;
constexpr std::uint32_t Edit_Spacing = 9973; // a prime: the edited blocks fall on every type and place
// Blocks k * Edit_Spacing for k below the number of types are of k * 13 modulo 40 types: all different.
static_assert(Edit_Spacing % Many_Blocks_Types == 13);

TTMF_Block_Bytes Old_Bytes(std::uint32_t Block)
{
  return Window_Block_Bytes(Block);
}

TTMF_Block_Bytes New_Bytes(std::uint32_t Block)
{
  TTMF_Block_Bytes Bytes = Window_Block_Bytes(Block);
  if (Block % Edit_Spacing == 0 && Block / Edit_Spacing < Many_Blocks_Types)
    Bytes[TMF_Block_Byte::Z] = 7; // moved up
  else if (Block % Edit_Spacing == 1)
    Bytes[TMF_Block_Byte::Direction] = static_cast<std::uint8_t>((Bytes[TMF_Block_Byte::Direction] + 1) % 4);
  else if (Block % Edit_Spacing == 2)
    Bytes[TMF_Block_Byte::Variation_1] = 3;
  return Bytes;
}

class TVersions
{
public:
  TVersions()
      : Old(Many_Blocks_Challenge("Stadium", Million, Old_Bytes).Expanded_Image(Xor_Key)),
        New(Many_Blocks_Challenge("Stadium", Million, New_Bytes).Expanded_Image(Xor_Key))
  {
    std::vector<std::uint32_t> Deleted;
    for (std::uint32_t Block = Million / 2; Deleted.size() < 10; Block += 3)
      Deleted.push_back(Block);
    if (!TMF_Delete_Blocks(New, Gbx_Read_Block_Address_List(New, Xor_Key), Deleted, TTMF_Group_Map(), Xor_Key).Done())
      throw std::runtime_error("the blocks could not be deleted");
    // Where each image's records begin and how many there are, known as their layout is.
    const TTMF_Challenge_Block_Address_List Old_List = Gbx_Read_Block_Address_List(Old, Xor_Key);
    const TTMF_Challenge_Block_Address_List New_List = Gbx_Read_Block_Address_List(New, Xor_Key);
    Old_First = Old_List.Block_Offsets.front();
    New_First = New_List.Block_Offsets.front();
    New_Count = New_List.Block_Count();
  }

  TFlexible_Byte_Array Old;
  TFlexible_Byte_Array New;
  std::uint32_t Old_First = 0;
  std::uint32_t New_First = 0;
  std::uint32_t New_Count = 0;
};

const TVersions& Versions()
{
  static const TVersions Made;
  return Made;
}

// Baseline: both images walked plainly, without the core's reader (the fixtures' records lie one
// after another, with no author and no skin): the least a comparison of their blocks starts from.
void Walk_Both_Once()
{
  const TVersions& Maps = Versions();
  benchmark::DoNotOptimize(
    Plain_Walk_Records(Maps.Old.Data(), Maps.Old.Length(), Maps.Old_First, Million, Xor_Key).Offsets.data());
  benchmark::DoNotOptimize(
    Plain_Walk_Records(Maps.New.Data(), Maps.New.Length(), Maps.New_First, Maps.New_Count, Xor_Key).Offsets.data());
}

// Both images walked and compared; false when the comparison did not find the edits.
bool Compare_Once()
{
  const TVersions& Maps = Versions();
  const TTMF_Challenge_Block_Address_List Old_List = Gbx_Read_Block_Address_List(Maps.Old, Xor_Key);
  const TTMF_Challenge_Block_Address_List New_List = Gbx_Read_Block_Address_List(Maps.New, Xor_Key);
  const TTMF_Map_Comparison Comparison =
    TMF_Compare_Maps({Maps.Old, Old_List, Xor_Key}, {Maps.New, New_List, Xor_Key});
  benchmark::DoNotOptimize(Comparison.Blocks.data());
  // The 10 deleted blocks are of 10 types that a moved block has too: those moved blocks have two
  // candidates, a removed and an added block each.
  return Comparison.Count(TTMF_Block_Change::Moved) == Many_Blocks_Types - 10 &&
         Comparison.Count(TTMF_Block_Change::Turned) == 101 && Comparison.Count(TTMF_Block_Change::Changed) == 101 &&
         Comparison.Count(TTMF_Block_Change::Removed) == 20 && Comparison.Count(TTMF_Block_Change::Added) == 10;
}

void Walk_Both(benchmark::State& State)
{
  for (auto _ : State)
    Walk_Both_Once();
}

void Compare_Million_Blocks(benchmark::State& State)
{
  for (auto _ : State)
    if (!Compare_Once())
      State.SkipWithError("the comparison did not find the edits");
}

// Both in every iteration, back to back, so that the load of a shared machine falls on both alike.
void Paired_Compare(benchmark::State& State)
{
  bool Found = true;
  Run_Paired(State, [] { Walk_Both_Once(); }, [&Found] { Found = Compare_Once() && Found; });
  if (!Found)
    State.SkipWithError("the comparison did not find the edits");
}
}

int main(int Argument_Count, char** Arguments)
{
  With_Best(benchmark::RegisterBenchmark("Walk_Both", Walk_Both))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Compare_Million_Blocks", Compare_Million_Blocks))
    ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Paired/Compare_Million_Blocks", Paired_Compare))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Compare_Million_Blocks", "Walk_Both", 3,
                    "both images walked plainly, without the core's reader: the least any comparison reads");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
