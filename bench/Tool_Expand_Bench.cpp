#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_IO.h"

#include "gbx/Gbx_Memory_Tools.h"

#include "Bench_Support.h"
#include "Lzo_Test_Helpers.h"

#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>

// korvane-gbx expand of a game map with a 20 MiB body against the least such a command must do:
// liblzo2's own decompression of the same body, then writing the plain body to a file flushed to
// disk, as every save of the editor's core flushes it.
//
// Each pair runs twice. First with the allocator as it comes, which hands each big buffer back to
// the system when it is freed, so every run pays for fresh pages as a new korvane-gbx process
// does; then with the freed memory kept (Warm_Heap), which leaves only the work itself.

namespace
{
constexpr std::uint32_t Body_Size = 20u << 20;
constexpr std::uint8_t Xor_Key = 0x6B;

std::string Temporary(const std::string& Name)
{
  return Plain_Temporary_Path("korvane-tool-bench-", Name);
}

// A body shaped like a big map's: runs of block records that repeat with small changes, and
// stretches of noise that do not compress.
const std::vector<std::uint8_t>& Body()
{
  static const std::vector<std::uint8_t> Bytes = [] {
    std::vector<std::uint8_t> Made;
    Made.reserve(Body_Size);
    std::mt19937 Generator(20);
    const std::string Names[] = {"StadiumRoadMain", "StadiumCircuitBase", "StadiumPlatformCheckpoint"};
    while (Made.size() < Body_Size)
    {
      if (Generator() % 8 == 0)
        for (int Noise = 0; Noise < 64 && Made.size() < Body_Size; ++Noise)
          Made.push_back(static_cast<std::uint8_t>(Generator()));
      const std::string& Name = Names[Generator() % 3];
      const std::uint8_t Record[] = {3, 0, 0, 0x40, static_cast<std::uint8_t>(Generator() % 4),
                                     static_cast<std::uint8_t>(Generator() % 32), 1,
                                     static_cast<std::uint8_t>(Generator() % 32), 0, 0, 0, 0};
      for (const char Character : Name)
        if (Made.size() < Body_Size)
          Made.push_back(static_cast<std::uint8_t>(Character));
      for (const std::uint8_t Byte : Record)
        if (Made.size() < Body_Size)
          Made.push_back(Byte);
    }
    return Made;
  }();
  return Bytes;
}

const std::string& Game_Map_Path()
{
  static const std::string Path = [] {
    const std::string Name = Temporary(".Challenge.Gbx");
    Write_File_Bytes(Name, Lzo_Compress_Body_File(Body()));
    return Name;
  }();
  return Path;
}

void Keep_Freed_Memory(bool Warm_Heap)
{
  if (Warm_Heap)
  {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
  }
}

// Baseline: liblzo2's own decompression of the body into a fresh buffer, written out and flushed:
// an expand command must decompress the body and put it on disk, and can do no less.
void Liblzo2_Decompress_And_Write(benchmark::State& State, bool Warm_Heap)
{
  Keep_Freed_Memory(Warm_Heap);
  const std::vector<std::uint8_t> Game_File = Read_File_Bytes(Game_Map_Path());
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(Game_File), 0);
  const std::string Target = Temporary(".plain");
  for (auto _ : State)
  {
    // A fresh output buffer each time, as any program expanding a file it has just read needs.
    std::vector<std::uint8_t> Plain(Info.Uncompressed_Size);
    lzo_uint Length = Plain.size();
    if (lzo1x_decompress_safe(Game_File.data() + Info.Data_Offset, Info.Compressed_Size, Plain.data(), &Length,
                              nullptr) != LZO_E_OK)
      throw std::runtime_error("the benchmark's body does not decompress");
    Plain_Write_Flushed(Target, Plain.data(), Length);
  }
  std::filesystem::remove(Target);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Body_Size);
}

// What korvane-gbx expand -o does: read the file, try the editor's reader, decompress, build the
// expanded image and save it through the core.
void Tool_Expand(benchmark::State& State, bool Warm_Heap)
{
  Keep_Freed_Memory(Warm_Heap);
  const std::string Target = Temporary(".Expanded.Challenge.Gbx");
  for (auto _ : State)
  {
    const TGbx_Loaded_File File = Gbx_Load_File_Any_Body(Game_Map_Path(), Xor_Key);
    if (!File.Expanded_From_Lzo)
      throw std::runtime_error("the benchmark's map does not expand: " + File.Lzo_Refusal);
    if (Gbx_Save_File(Target, File.Image, 0, Xor_Key) != Gbx_Code::Ok)
      throw std::runtime_error("cannot save " + Target);
  }
  std::filesystem::remove(Target);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Body_Size);
}

}

int main(int Argument_Count, char** Arguments)
{
  lzo_init();
  // Registered in this order on purpose: once the heap keeps freed memory it keeps it for good.
  for (const bool Warm_Heap : {false, true})
  {
    const std::string Heap = Warm_Heap ? "/Warm_Heap" : "/Fresh_Pages";
    const std::string Baseline = "Liblzo2_Decompress_And_Write" + Heap;
    With_Best(benchmark::RegisterBenchmark(Baseline.c_str(), Liblzo2_Decompress_And_Write, Warm_Heap))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    With_Best(benchmark::RegisterBenchmark(("Tool_Expand" + Heap).c_str(), Tool_Expand, Warm_Heap))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Tool_Expand/Fresh_Pages", "Liblzo2_Decompress_And_Write/Fresh_Pages", 0,
                    "liblzo2 into a fresh buffer, written and flushed: an expand must decompress and store the body");
  Reporter.Add_Pair("Tool_Expand/Warm_Heap", "Liblzo2_Decompress_And_Write/Warm_Heap", 0,
                    "liblzo2 into a fresh buffer, written and flushed: an expand must decompress and store the body");
  const int Result = Run_Benchmarks(Argument_Count, Arguments, Reporter);
  std::filesystem::remove(Game_Map_Path());
  return Result;
}
