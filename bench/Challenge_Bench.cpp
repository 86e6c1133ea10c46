#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Edit.h"
#include "challenge/TMF_Block_Lines.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include "Bench_Support.h"
#include "Byte_Literals.h"
#include "Challenge_Fixture.h"
#include "Plain_Block_Lines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The core's work on big challenges, each against the least that work must do:
// - the walk over 1,000,000 blocks against one linear pass that unscrambles every byte (target 10x);
// - the lines of 100,000 blocks against a plain formatter given the names beforehand (target 1.5x),
//   as one string a line (each made alone, as the window's list does) and appended into one text
//   (as korvane-gbx blocks does);
// - a rename on a 20 MiB image, the first after a fresh load and a later one, against moving the
//   image's tail once (target 1.5x).

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;
constexpr std::uint32_t Million = 1000000;
constexpr std::uint32_t Lines_Block_Count = 100000;

// A challenge of Block_Count blocks with its names as they are shown. Names come from a pool of
// 300 (new the first time, back-references after), one block in 100 with a name of its own, one in
// 10 with an author and one in 40 with a skin node.
class TBig_Challenge
{
public:
  explicit TBig_Challenge(std::uint32_t Block_Count, std::uint32_t Tail_Bytes = 0)
  {
    TFixture_Skin Skin;
    Skin.First_Group = {"Skins\\Any\\Advertisement\\Pack.zip", "http://example.org/Pack.zip"};
    std::set<std::string> Met;
    for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    {
      std::string Name = Block % 100 == 7 ? "StadiumUnique" + std::to_string(Block)
                                          : "StadiumBlock" + std::to_string(Block * 7919u % 300u);
      Fixture.Add_Block(Name, {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block % 32),
                               static_cast<std::uint8_t>(1 + Block % 20), static_cast<std::uint8_t>(Block / 32 % 32)});
      if (Block % 40 == 3)
        Fixture.With_Skin(Skin);
      else if (Block % 10 == 5)
        Fixture.With_Author();
      const bool Back_Reference = !Met.insert(Name).second;
      Names.push_back(TPlain_Block_Name{std::move(Name), Back_Reference});
    }
    if (Tail_Bytes > 0)
      Fixture.Raw_Bytes(std::vector<std::uint8_t>(Tail_Bytes, 0x5A));
    Image = Fixture.Expanded_Image(Xor_Key);
    Offsets = Fixture.Facts().Block_Offsets;
  }

  TChallenge_Fixture Fixture;
  TFlexible_Byte_Array Image;
  std::vector<std::uint32_t> Offsets;
  std::vector<TPlain_Block_Name> Names;
};

const TBig_Challenge& Million_Blocks()
{
  static const TBig_Challenge Challenge(Million);
  return Challenge;
}

const TBig_Challenge& Lines_Challenge()
{
  static const TBig_Challenge Challenge(Lines_Block_Count);
  return Challenge;
}

void Walk_Million_Blocks(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Million_Blocks().Image;
  for (auto _ : State)
  {
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    if (List.Block_Count() != Million || List.Walk_Cut_Short)
      State.SkipWithError("the walk did not find every block");
    benchmark::DoNotOptimize(List.Block_Offsets.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Image.Length());
}

// Baseline: one pass that reads and unscrambles every byte, word by word; a walk must at least
// look at each byte once.
void Linear_Pass(benchmark::State& State)
{
  const TFlexible_Byte_Array& Image = Million_Blocks().Image;
  for (auto _ : State)
    benchmark::DoNotOptimize(Plain_Xor_Fold(Image.Data(), Image.Length(), Xor_Key));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Image.Length());
}

// The walk's list, made once: the lines are measured on their own.
const TTMF_Challenge_Block_Address_List& Lines_List()
{
  static const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Lines_Challenge().Image, Xor_Key);
  return List;
}

constexpr std::int32_t Lines_Size_Delta = 2;

// The four ways of making the 100,000 blocks' lines, one run each: the stand-alone benchmarks and
// the paired runs run these same steps. What a step makes stays in the work, for the checks.
class TLines_Work
{
public:
  // The lines, one string a line, each made alone as the window's list asks for a line.
  void One_String_A_Line()
  {
    Lines.clear();
    Lines.reserve(std::size_t{List.Block_Count()} + 1);
    TMF_Append_Block_Count_Line(Lines.emplace_back(), List.Block_Count());
    for (std::uint32_t Block = 0; Block < List.Block_Count(); ++Block)
      Block_Lines.Append_Line(Lines.emplace_back(), Challenge.Image, Xor_Key, Block);
    benchmark::DoNotOptimize(Lines.data());
  }

  // Baseline: the same texts, one string a line, from names and kinds known beforehand (no record
  // is read): to_chars, a nibble table and memcpy, and one allocation a line, as the lines need.
  void Plain_Strings()
  {
    Lines = Plain_Block_Lines(Challenge.Offsets, Challenge.Names, Lines_Size_Delta);
    benchmark::DoNotOptimize(Lines.data());
  }

  // The lines as korvane-gbx blocks writes them: the count line, then every block's line appended
  // with its line end into one reused text (the ready texts of the names made once for the list).
  void Appended()
  {
    Text.clear();
    TMF_Append_Block_Count_Line(Text, List.Block_Count());
    Text += '\n';
    TTMF_Block_Lines(List, Lines_Size_Delta).Append_Lines(Text, Challenge.Image, Xor_Key, 0, List.Block_Count());
    benchmark::DoNotOptimize(Text.data());
  }

  // Baseline: the appended text from names and kinds known beforehand, into one reused text.
  void Plain_One_Text()
  {
    Text.clear();
    Plain_Append_Block_Lines(Text, Challenge.Offsets, Challenge.Names, Lines_Size_Delta);
    benchmark::DoNotOptimize(Text.data());
  }

  const TBig_Challenge& Challenge = Lines_Challenge();
  const TTMF_Challenge_Block_Address_List& List = Lines_List();
  // Made once for the list, as the window's list makes them when it shows a new list.
  const TTMF_Block_Lines Block_Lines{List, Lines_Size_Delta};
  std::vector<std::string> Lines;
  std::string Text;
};

// The text of every line, each with its line end, as the plain formatter writes it: what the
// appended lines must come to.
const std::string& Plain_Reference_Text()
{
  static const std::string Text = [] {
    TLines_Work Work;
    Work.Plain_One_Text();
    return Work.Text;
  }();
  return Text;
}

template <void (TLines_Work::*Step)()>
void Run_Lines(benchmark::State& State)
{
  TLines_Work Work;
  for (auto _ : State)
    (Work.*Step)();
  State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()) * Lines_Block_Count);
}

void Block_List_Lines(benchmark::State& State)
{
  Run_Lines<&TLines_Work::One_String_A_Line>(State);
  TLines_Work Work;
  Work.One_String_A_Line();
  if (Work.Lines != Plain_Block_Lines(Work.Challenge.Offsets, Work.Challenge.Names, Lines_Size_Delta))
    State.SkipWithError("the lines are not the plain formatter's texts");
}

void Appended_Lines(benchmark::State& State)
{
  Run_Lines<&TLines_Work::Appended>(State);
  TLines_Work Work;
  Work.Appended();
  if (Work.Text != Plain_Reference_Text())
    State.SkipWithError("the appended text is not the plain formatter's");
}

// The two forms of lines, each paired with its plain baseline run by run (see Run_Paired).
template <void (TLines_Work::*Baseline)(), void (TLines_Work::*Measured)()>
void Paired_Lines(benchmark::State& State)
{
  TLines_Work Work;
  Run_Paired(State, [&Work] { (Work.*Baseline)(); }, [&Work] { (Work.*Measured)(); });
}

// The 20 MiB challenge of the rename benchmarks as a file holds it, and the list its walk finds.
class TRename_Challenge
{
public:
  TRename_Challenge()
  {
    constexpr std::uint32_t Image_Length = 20u << 20;
    const std::uint32_t Blocks_Length = Lines_Challenge().Image.Length();
    const TBig_Challenge Challenge(Lines_Block_Count, Image_Length - Blocks_Length);
    File = Stored_Image(Challenge.Fixture.Plain_File(), Xor_Key);
    Image = Challenge.Image;
    List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    Name = Challenge.Names.front().Text;
  }

  TFlexible_Byte_Array File;
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
  std::string Name;
};

const TRename_Challenge& Rename_Challenge()
{
  static const TRename_Challenge Challenge;
  return Challenge;
}

// The first block renamed one character longer right after a fresh load of the file: the load is
// not timed. The counter tells in how many runs the rename moved the image to new memory.
void First_Rename_After_Load(benchmark::State& State)
{
  const TRename_Challenge& Challenge = Rename_Challenge();
  TFlexible_Byte_Array Image;
  std::int64_t Moved = 0;
  for (auto _ : State)
  {
    State.PauseTiming();
    if (Gbx_Unpack(Challenge.File, Image, Xor_Key) != 0)
      State.SkipWithError("the challenge did not load");
    const std::uint8_t* Loaded_At = Image.Data();
    State.ResumeTiming();
    if (TMF_Rename_Block_Name(Image, Challenge.List, 0, Challenge.Name + "X", Xor_Key).Length_Change != 1)
      State.SkipWithError("the rename did not take");
    Moved += Image.Data() != Loaded_At;
  }
  State.counters["image_moved"] = benchmark::Counter(static_cast<double>(Moved), benchmark::Counter::kAvgIterations);
}

// Later renames on the same image, one character longer then shorter again.
void Later_Rename(benchmark::State& State)
{
  const TRename_Challenge& Challenge = Rename_Challenge();
  TFlexible_Byte_Array Image;
  if (Gbx_Unpack(Challenge.File, Image, Xor_Key) != 0)
    State.SkipWithError("the challenge did not load");
  TTMF_Challenge_Block_Address_List List = Challenge.List;
  bool Longer = true;
  for (auto _ : State)
  {
    if (!TMF_Rename_Block_Name(Image, List, 0, Longer ? Challenge.Name + "X" : Challenge.Name, Xor_Key).Done())
      State.SkipWithError("the rename did not take");
    Longer = !Longer;
  }
}

// Baseline: one memmove of the tail behind the first name by one byte, to and fro, in a copy of
// the image; every rename there must move that tail once.
void Memmove_Tail(benchmark::State& State)
{
  const TRename_Challenge& Challenge = Rename_Challenge();
  std::vector<std::uint8_t> Copy(Challenge.Image.Length() + 1);
  std::memcpy(Copy.data(), Challenge.Image.Data(), Challenge.Image.Length());
  const std::size_t From = Challenge.List.Block_Offsets[0] + 8 + Challenge.Name.size();
  bool Forward = true;
  for (auto _ : State)
  {
    Plain_Move_Tail(Copy, From, Forward);
    benchmark::ClobberMemory();
    Forward = !Forward;
  }
}
}

int main(int Argument_Count, char** Arguments)
{
  With_Best(benchmark::RegisterBenchmark("Linear_Pass", Linear_Pass))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Walk_Million_Blocks", Walk_Million_Blocks))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Plain_Lines", Run_Lines<&TLines_Work::Plain_Strings>))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Block_List_Lines", Block_List_Lines))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Plain_Text", Run_Lines<&TLines_Work::Plain_One_Text>))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Appended_Lines", Appended_Lines))->Unit(benchmark::kMillisecond);
  for (const auto& [Name, Paired] :
       {std::pair{"Paired/Block_List_Lines", &Paired_Lines<&TLines_Work::Plain_Strings, &TLines_Work::One_String_A_Line>},
        {"Paired/Appended_Lines", &Paired_Lines<&TLines_Work::Plain_One_Text, &TLines_Work::Appended>}})
    With_Best(benchmark::RegisterBenchmark(Name, Paired))->Unit(benchmark::kMillisecond)->UseManualTime();
  With_Best(benchmark::RegisterBenchmark("Memmove_Tail", Memmove_Tail))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("First_Rename_After_Load", First_Rename_After_Load))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Later_Rename", Later_Rename))->Unit(benchmark::kMillisecond);

  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Walk_Million_Blocks", "Linear_Pass", 10,
                    "one plain pass unscrambling every byte of the image once: any walk reads them all");
  Reporter.Add_Pair("Block_List_Lines", "Plain_Lines", 1.5,
                    "plain formatter (to_chars, nibble table, memcpy) from names known beforehand, a string a line");
  Reporter.Add_Pair("Appended_Lines", "Plain_Text", 1.5,
                    "the same plain formatter appending into one text: the least writing those lines costs");
  Reporter.Add_Pair("First_Rename_After_Load", "Memmove_Tail", 1.5,
                    "one memmove of the tail behind the name by a byte: every rename there moves it once");
  Reporter.Add_Pair("Later_Rename", "Memmove_Tail", 1.5,
                    "one memmove of the tail behind the name by a byte: every rename there moves it once");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
