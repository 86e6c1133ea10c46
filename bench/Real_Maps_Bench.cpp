#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Lines.h"
#include "challenge/TMF_Block_Record.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Text.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Lzo_Test_Helpers.h"
#include "Plain_Block_Lines.h"

#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>
#include <malloc.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The real maps, each file read into memory once, turned into the block list's lines as
// korvane-gbx blocks shows them: expand the LZO1X body (Gbx_Lzo_Expand_File), walk, take the
// offset correction and append the lines, names escaped, with their line ends into one text.
// Measured against liblzo2's decompression of the same bodies alone, paired run by run:
// - map by map, with the cache hot for each (each map's best time, summed over the maps): target
//   1.5x, and no single map above 2.5x;
// - all maps in one loop, where liblzo2 works out of L2 and so dilutes the per-block work (paired,
//   and each side alone for the best of repetitions): no target, for comparison.
// The steps apart and the plain formatter's floor show where the time goes.

namespace
{
constexpr std::uint8_t Xor_Key = 0x3C;

class TMap
{
public:
  std::string Name;
  TFlexible_Byte_Array File; // plain bytes, as read
  TGbx_Compression_Info Info;
  std::uint32_t Block_Count = 0;
};

std::string Short_Name(const std::string& Path)
{
  std::string Name = Path.substr(Path.find_last_of('/') + 1);
  if (const std::size_t Stem = Name.find(".Challenge"); Stem != std::string::npos)
    Name.resize(Stem);
  if (const std::size_t Source = Name.find("__"); Source != std::string::npos)
    Name.erase(0, Source + 2);
  if (Name.size() > 32)
    Name.resize(32);
  for (char& Letter : Name)
    if (!std::isalnum(static_cast<unsigned char>(Letter)))
      Letter = '_';
  return Name;
}

const std::vector<TMap>& Maps()
{
  static const std::vector<TMap> All = [] {
    std::vector<TMap> Read;
    for (const std::string& Path : Real_Map_Paths())
    {
      TMap Map;
      Map.Name = Short_Name(Path);
      Map.File = TFlexible_Byte_Array(Read_File_Bytes(Path));
      Map.Info = Gbx_Get_Compression_Info(Map.File, 0);
      if (Map.Info.Data_Offset == 0)
        throw std::runtime_error(Path + " is not a GBX file of the handled layout");
      TFlexible_Byte_Array Image;
      if (!Gbx_Lzo_Expand_File(Map.File, Image, Xor_Key).Ok)
        throw std::runtime_error(Path + " does not expand");
      Map.Block_Count = Gbx_Read_Block_Address_List(Image, Xor_Key).Block_Count();
      Read.push_back(std::move(Map));
    }
    return Read;
  }();
  return All;
}

// The offset correction and the lines of a walked map as korvane-gbx blocks writes them, each name
// escaped where it needs it, appended into one text with room for lines of a usual length, as a
// command's output buffer would have; the text's length, so nothing is left out.
std::size_t Lines_Of(const TFlexible_Byte_Array& Image, const TTMF_Challenge_Block_Address_List& List)
{
  const std::int32_t Size_Delta = Gbx_Packed_Size_Delta(Image, Xor_Key);
  std::string Text;
  Text.reserve((std::size_t{List.Block_Count()} + 1) * 48);
  TMF_Append_Block_Count_Line(Text, List.Block_Count());
  Text += '\n';
  TTMF_Block_Lines(List, Size_Delta).Append_Lines(Text, Image, Xor_Key, 0, List.Block_Count());
  benchmark::DoNotOptimize(Text.data());
  return Text.size();
}

// What the command does with one map.
std::size_t Expand_Walk_Lines(const TMap& Map)
{
  TFlexible_Byte_Array Image;
  if (!Gbx_Lzo_Expand_File(Map.File, Image, Xor_Key).Ok)
    throw std::runtime_error(Map.Name + " does not expand");
  return Lines_Of(Image, Gbx_Read_Block_Address_List(Image, Xor_Key));
}

// Baseline: liblzo2 alone decompressing the body into a fresh buffer, left uninitialised; any
// expansion must at least do this, and nothing else is counted.
std::size_t Liblzo2_Decompress(const TMap& Map)
{
  const auto Body = std::make_unique_for_overwrite<std::uint8_t[]>(Map.Info.Uncompressed_Size);
  lzo_uint Length = Map.Info.Uncompressed_Size;
  if (lzo1x_decompress_safe(Map.File.Data() + Map.Info.Data_Offset, Map.Info.Compressed_Size, Body.get(), &Length,
                            nullptr) != LZO_E_OK)
    throw std::runtime_error(Map.Name + " does not decompress");
  benchmark::DoNotOptimize(Body.get());
  return Length;
}

// The three steps apart, over all maps, to show where the time goes; each from the previous
// step's result made beforehand. Step 3 is the plain formatter of bench/Plain_Block_Lines.h given
// every name beforehand, escaped: the least that writing the lines costs, whatever formats them.
void Steps(benchmark::State& State, int Step)
{
  std::vector<TFlexible_Byte_Array> Images(Maps().size());
  std::vector<TTMF_Challenge_Block_Address_List> Lists(Maps().size());
  std::vector<std::vector<TPlain_Block_Name>> Names(Maps().size());
  for (std::size_t Map = 0; Map < Maps().size(); ++Map)
  {
    static_cast<void>(Gbx_Lzo_Expand_File(Maps()[Map].File, Images[Map], Xor_Key));
    Lists[Map] = Gbx_Read_Block_Address_List(Images[Map], Xor_Key);
    for (std::uint32_t Block = 0; Block < Lists[Map].Block_Count(); ++Block)
    {
      const TGbx_Indexed_String Name = TMF_Read_Block_Name(Images[Map], Lists[Map], Block, Xor_Key);
      Names[Map].push_back(
          TPlain_Block_Name{Gbx_Escaped_Text(TMF_Shown_Name(Lists[Map], Name)), Name.Index != 0});
    }
  }
  for (auto _ : State)
    for (std::size_t Map = 0; Map < Maps().size(); ++Map)
      if (Step == 3)
      {
        std::string Text;
        Text.reserve((std::size_t{Lists[Map].Block_Count()} + 1) * 48);
        Plain_Append_Block_Lines(Text, Lists[Map].Block_Offsets, Names[Map], 0);
        benchmark::DoNotOptimize(Text.data());
      }
      else if (Step == 0)
      {
        TFlexible_Byte_Array Image;
        benchmark::DoNotOptimize(Gbx_Lzo_Expand_File(Maps()[Map].File, Image, Xor_Key).Ok);
      }
      else if (Step == 1)
        benchmark::DoNotOptimize(Gbx_Read_Block_Address_List(Images[Map], Xor_Key).Block_Count());
      else
        benchmark::DoNotOptimize(Lines_Of(Images[Map], Lists[Map]));
}

// One of the two alone over every map, for the best-of-repetitions figures.
template <std::size_t (*Work)(const TMap&)>
void All_Maps(benchmark::State& State)
{
  for (auto _ : State)
    for (const TMap& Map : Maps())
      benchmark::DoNotOptimize(Work(Map));
}

// Paired runs over one map or all of them: the ratio is the figure to read on a shared machine.
void Paired(benchmark::State& State, const std::vector<const TMap*>& Set)
{
  Run_Paired(
      State,
      [&Set] {
        for (const TMap* Map : Set)
          benchmark::DoNotOptimize(Liblzo2_Decompress(*Map));
      },
      [&Set] {
        for (const TMap* Map : Set)
          benchmark::DoNotOptimize(Expand_Walk_Lines(*Map));
      });
  std::int64_t Body_Bytes = 0;
  std::int64_t Blocks = 0;
  for (const TMap* Map : Set)
  {
    Body_Bytes += Map->Info.Uncompressed_Size;
    Blocks += Map->Block_Count;
  }
  State.counters["body_bytes"] = static_cast<double>(Body_Bytes);
  State.counters["blocks"] = static_cast<double>(Blocks);
}
}

int main(int Argument_Count, char** Arguments)
{
  if (lzo_init() != LZO_E_OK)
    return 1;
  if (Real_Map_Paths().empty())
  {
    std::cerr << Real_Maps_Missing_Note() << '\n';
    return 1;
  }
  // A warm heap for both sides, as one run of the command or an editor open for long has it:
  // glibc gives memory back to the system once 128 KiB lie free at its top, and a loop that frees
  // and takes again the same few hundred KiB then faults its pages in anew on some runs and not
  // on others, by where they fall (one map measured 2.5x or 5.6x by that alone, with 400 or
  // 120,000 page faults).
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  std::vector<const TMap*> All;
  for (const TMap& Map : Maps())
  {
    All.push_back(&Map);
    With_Best(benchmark::RegisterBenchmark(("Map/" + Map.Name).c_str(), Paired, std::vector<const TMap*>{&Map}))
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime();
  }
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Paired", Paired, All))
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Liblzo2_Decompress", All_Maps<Liblzo2_Decompress>))
      ->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Expand_Walk_Shown_Lines", All_Maps<Expand_Walk_Lines>))
      ->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Step_Expand", Steps, 0))->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Step_Walk", Steps, 1))->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Step_Lines", Steps, 2))->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("All_Maps_In_One_Loop/Plain_Lines_Floor", Steps, 3))
      ->Unit(benchmark::kMicrosecond);
  TRatio_Reporter Reporter;
  // Baseline of every pair: liblzo2 alone decompressing the same body, the least any expansion does.
  Reporter.Add_Paired_Set("Map/", "Shown lines vs liblzo2 alone, map by map", 1.5, 2.5,
                          "liblzo2 decompressing the body alone, paired: the least any expansion of the map does");
  Reporter.Add_Pair("All_Maps_In_One_Loop/Expand_Walk_Shown_Lines", "All_Maps_In_One_Loop/Liblzo2_Decompress", 0,
                    "liblzo2 alone over all maps in one loop, where it works out of L2: the older, diluted figure");
  Reporter.Add_Pair("All_Maps_In_One_Loop/Step_Expand", "All_Maps_In_One_Loop/Liblzo2_Decompress", 0,
                    "liblzo2 alone: what the expansion adds to it (header copy, scramble, allocation)");
  // Baseline: the plain formatter given every escaped name beforehand, the least writing the lines costs.
  Reporter.Add_Pair("All_Maps_In_One_Loop/Step_Lines", "All_Maps_In_One_Loop/Plain_Lines_Floor", 0,
                    "the plain formatter given every escaped name beforehand: the least writing the lines costs");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
