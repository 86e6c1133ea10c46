#include "challenge/Gbx_Challenge_Read.h"
#include "image/Base_Structure.h"

#include "Challenge_Fixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The walk over a challenge of 1,000,000 blocks against a plain linear pass that unscrambles
// every byte of the same image once. The walk should cost no more than ten such passes.

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;
constexpr std::uint32_t Block_Count = 1000000;

// Names from a pool of 300 (new the first time, back-references after), one block in 100 with
// a name of its own, one in 10 with an author and one in 40 with a skin node.
const TFlexible_Byte_Array& Million_Block_Image()
{
  static const TFlexible_Byte_Array Image = [] {
    TChallenge_Fixture Fixture;
    TFixture_Skin Skin;
    Skin.First_Group = {"Skins\\Any\\Advertisement\\Pack.zip", "http://example.org/Pack.zip"};
    for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    {
      const std::string Name = Block % 100 == 7 ? "StadiumUnique" + std::to_string(Block)
                                                : "StadiumBlock" + std::to_string(Block * 7919u % 300u);
      Fixture.Add_Block(Name, {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block % 32),
                               static_cast<std::uint8_t>(1 + Block % 20), static_cast<std::uint8_t>(Block / 32 % 32)});
      if (Block % 40 == 3)
        Fixture.With_Skin(Skin);
      else if (Block % 10 == 5)
        Fixture.With_Author();
    }
    return Fixture.Expanded_Image(Xor_Key);
  }();
  return Image;
}

void Walk_Million_Blocks(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Million_Block_Image();
  for (auto _ : State)
  {
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    if (List.Block_Count() != Block_Count || List.Walk_Cut_Short)
      State.SkipWithError("the walk did not find every block");
    benchmark::DoNotOptimize(List.Block_Offsets.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Image.Length());
}

void Linear_Pass(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Million_Block_Image();
  for (auto _ : State)
  {
    std::uint32_t Sum = 0;
    const std::uint8_t* Bytes = Image.Data();
    for (std::uint32_t Offset = 0; Offset < Image.Length(); ++Offset)
      Sum += static_cast<std::uint8_t>(Bytes[Offset] ^ Xor_Key);
    benchmark::DoNotOptimize(Sum);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Image.Length());
}
}

BENCHMARK(Linear_Pass)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk_Million_Blocks)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
