#include "gbx/Gbx_IO.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Byte_Literals.h"
#include "Lzo_Test_Helpers.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

// Load and save of a 20 MiB literal-run challenge against the least any load or save must do:
// read the file, unscramble it and copy it once (load); scramble a copy and write it out,
// flushed to disk like a save (save). Every heap allocation of the process is counted, so a
// load's peak memory can be set against the file's size.

namespace
{
std::atomic<std::size_t> Heap_In_Use{0};
std::atomic<std::size_t> Heap_Peak{0};

void Count_Allocation(void* Block)
{
  const std::size_t In_Use = Heap_In_Use += malloc_usable_size(Block);
  std::size_t Peak = Heap_Peak.load();
  while (In_Use > Peak && !Heap_Peak.compare_exchange_weak(Peak, In_Use))
  {
  }
}
}

void* operator new(std::size_t Size)
{
  void* Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr)
    throw std::bad_alloc();
  Count_Allocation(Block);
  return Block;
}

void operator delete(void* Block) noexcept
{
  if (Block == nullptr)
    return;
  Heap_In_Use -= malloc_usable_size(Block);
  std::free(Block);
}

void operator delete(void* Block, std::size_t) noexcept
{
  operator delete(Block);
}

namespace
{
constexpr std::uint32_t File_Size = 20u << 20;
constexpr std::uint8_t Xor_Key = 0xA7;

const std::string& Challenge_Path()
{
  static const std::string Path = [] {
    const std::string Name = Plain_Temporary_Path("korvane-bench-", ".Challenge.Gbx");
    // The body size that, with its run instruction, header and final bytes, fills 20 MiB.
    std::uint32_t Body_Size = File_Size - 36;
    for (int Step = 0; Step < 4; ++Step)
      Body_Size = File_Size - 36 - static_cast<std::uint32_t>(Literal_Run_Instruction(Body_Size).size());
    // Random bytes, so that nothing in the way can make the body smaller.
    std::mt19937 Generator(42);
    std::vector<std::uint8_t> Body(Body_Size);
    for (std::uint8_t& Byte : Body)
      Byte = static_cast<std::uint8_t>(Generator());
    Write_File_Bytes(Name, Literal_Run_File_Bytes(Body));
    std::atexit([] { std::filesystem::remove(Path); });
    return Name;
  }();
  return Path;
}

// Reads the whole file into Bytes, which is sized to it.
void Plain_Read_Into(const std::string& Path, std::vector<std::uint8_t>& Bytes)
{
  const int File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  Bytes.resize(static_cast<std::size_t>(::lseek(File, 0, SEEK_END)));
  ::lseek(File, 0, SEEK_SET);
  std::size_t Arrived = 0;
  while (Arrived < Bytes.size())
  {
    const ssize_t Result = ::read(File, Bytes.data() + Arrived, Bytes.size() - Arrived);
    if (Result <= 0)
      break;
    Arrived += static_cast<std::size_t>(Result);
  }
  ::close(File);
}

std::vector<std::uint8_t> Plain_Read(const std::string& Path)
{
  std::vector<std::uint8_t> Bytes;
  Plain_Read_Into(Path, Bytes);
  return Bytes;
}

void Set_Throughput(benchmark::State& State, std::size_t Bytes)
{
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(Bytes));
}

// Baseline: read the file with plain read(2), unscramble it word by word and copy it once, into
// buffers kept from run to run (no fresh pages): a load must read, unscramble and hold the image.
void BM_Baseline_Read_Xor_Copy(benchmark::State& State)
{
  const std::string& Path = Challenge_Path();
  std::vector<std::uint8_t> Bytes;
  std::vector<std::uint8_t> Copy;
  for (auto _ : State)
  {
    Plain_Read_Into(Path, Bytes);
    Plain_Xor_Bytes(Bytes.data(), Bytes.size(), Xor_Key);
    Copy.resize(Bytes.size());
    std::memcpy(Copy.data(), Bytes.data(), Bytes.size());
    benchmark::DoNotOptimize(Copy.data());
  }
  Set_Throughput(State, File_Size);
}

void BM_Gbx_Load_File(benchmark::State& State)
{
  const std::string& Path = Challenge_Path();
  std::size_t Peak_Above_Start = 0;
  for (auto _ : State)
  {
    const std::size_t Start = Heap_In_Use.load();
    Heap_Peak = Start;
    TFlexible_Byte_Array Image;
    const std::uint32_t Code = Gbx_Load_File(Path, Image, Xor_Key);
    if (Code != 0)
      State.SkipWithError("the challenge did not load");
    Peak_Above_Start = std::max(Peak_Above_Start, Heap_Peak.load() - Start);
    benchmark::DoNotOptimize(Image.Data());
  }
  Set_Throughput(State, File_Size);
  State.counters["peak_heap_per_file_byte"] = static_cast<double>(Peak_Above_Start) / File_Size;
}

// Baseline: copy the image into a buffer kept from run to run, scramble the copy word by word and
// write it with write(2) and fsync, as a save must at least produce and flush the file's bytes once.
void BM_Baseline_Copy_Xor_Write(benchmark::State& State)
{
  const std::vector<std::uint8_t> Stored = Plain_Read(Challenge_Path());
  const std::string Target = Challenge_Path() + ".baseline";
  std::vector<std::uint8_t> Copy(Stored.size());
  for (auto _ : State)
  {
    std::memcpy(Copy.data(), Stored.data(), Stored.size());
    Plain_Xor_Bytes(Copy.data(), Copy.size(), Xor_Key);
    Plain_Write_Flushed(Target, Copy.data(), Copy.size());
  }
  std::filesystem::remove(Target);
  Set_Throughput(State, File_Size);
}

void BM_Gbx_Save_File(benchmark::State& State)
{
  TFlexible_Byte_Array Image;
  if (Gbx_Load_File(Challenge_Path(), Image, Xor_Key) != 0)
    State.SkipWithError("the challenge did not load");
  const std::string Target = Challenge_Path() + ".saved";
  for (auto _ : State)
    if (Gbx_Save_File(Target, Image, 0, Xor_Key) != 0)
      State.SkipWithError("the challenge did not save");
  std::filesystem::remove(Target);
  Set_Throughput(State, File_Size);
}

}

int main(int Argument_Count, char** Arguments)
{
  With_Best(benchmark::RegisterBenchmark("BM_Baseline_Read_Xor_Copy", BM_Baseline_Read_Xor_Copy))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  With_Best(benchmark::RegisterBenchmark("BM_Gbx_Load_File", BM_Gbx_Load_File))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  With_Best(benchmark::RegisterBenchmark("BM_Baseline_Copy_Xor_Write", BM_Baseline_Copy_Xor_Write))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  With_Best(benchmark::RegisterBenchmark("BM_Gbx_Save_File", BM_Gbx_Save_File))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("BM_Gbx_Load_File", "BM_Baseline_Read_Xor_Copy", 0,
                    "read(2), unscramble word by word and one copy: a load must read, unscramble and hold the image");
  Reporter.Add_Pair("BM_Gbx_Save_File", "BM_Baseline_Copy_Xor_Write", 0,
                    "one copy scrambled word by word, write(2) and fsync: a save must produce and flush the bytes");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
