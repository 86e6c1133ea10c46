// Opening the largest of the game's own maps in the window, answering Yes to opening it expanded,
// against the work no open can avoid. Runs offscreen.
#include "Main_Test_Support.h"

#include "Bench_Support.h"
#include "Lzo_Test_Helpers.h"
#include "challenge/Gbx_Challenge_Read.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "gbx/Gbx_Memory_Tools.h"
#include "image/Base_Structure.h"

#include <QApplication>
#include <QFile>
#include <QListView>

#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string Largest_Real_Map()
{
  const std::vector<std::string> Maps = Real_Map_Paths();
  return *std::max_element(Maps.begin(), Maps.end(), [](const std::string& Left, const std::string& Right) {
    return std::filesystem::file_size(Left) < std::filesystem::file_size(Right);
  });
}

// Open through the window: load, expand the LZO1X body, walk, rebuild the list's model, and the
// lines of the first screenful, which the list's first paint asks for (the model makes a line when
// a view asks for it).
void Window_Opens_Game_Map(benchmark::State& State)
{
  const QString Path = QString::fromStdString(Largest_Real_Map());
  TWindow_Under_Test Test;
  const auto* List = Test.Child<QListView>("List_Block_ListBox");
  constexpr int Screenful = 40;
  for (auto _ : State)
  {
    Test.Dialogs->Answers.push_back(true);
    Test.Window->Open_Named_File(Path);
    for (int Row = 0; Row < std::min(Screenful, List->model()->rowCount()); ++Row)
    {
      QVariant Line = List->model()->index(Row, 0).data();
      benchmark::DoNotOptimize(Line);
    }
  }
  if (Test.List_Lines().size() < 2)
    throw std::runtime_error("the map did not open");
  State.counters["lines"] = static_cast<double>(Test.List_Lines().size());
}

// The floor: liblzo2 decompressing the same body (already in memory) into a fresh buffer, a plain
// scramble of it (as every image in memory is scrambled) and a plain read of every block record's
// index word at the offsets known beforehand (as a walk must read each record), with no rule of the
// format decided; any open has to do at least this, and none of our code runs in the loop.
void Liblzo2_Decompress_And_Walk(benchmark::State& State)
{
  const std::vector<std::uint8_t> File = Read_File_Bytes(Largest_Real_Map());
  const TGbx_Compression_Info Info = Gbx_Get_Compression_Info(TFlexible_Byte_Array(File), 0);
  constexpr std::uint8_t Xor_Key = 0x5A;
  // The records' offsets, as the map's layout is known: found once, before the loop.
  TFlexible_Byte_Array Expanded_Once;
  if (!Gbx_Lzo_Expand_File(TFlexible_Byte_Array(File), Expanded_Once, Xor_Key).Ok)
    throw std::runtime_error("the map does not expand");
  const std::vector<std::uint32_t> Offsets = Gbx_Read_Block_Address_List(Expanded_Once, Xor_Key).Block_Offsets;
  for (auto _ : State)
  {
    std::vector<std::uint8_t> Image(Info.Data_Offset + Info.Uncompressed_Size + 3);
    std::copy(File.begin(), File.begin() + Info.Data_Offset, Image.begin());
    lzo_uint Length = Info.Uncompressed_Size;
    if (lzo1x_decompress_safe(File.data() + Info.Data_Offset, Info.Compressed_Size, Image.data() + Info.Data_Offset,
                              &Length, nullptr) != LZO_E_OK)
      throw std::runtime_error("the map's body does not decompress");
    Plain_Xor_Bytes(Image.data(), Image.size(), Xor_Key);
    std::uint32_t Words = 0;
    for (const std::uint32_t Offset : Offsets)
      Words += static_cast<std::uint32_t>(Image[Offset] ^ Xor_Key) |
               static_cast<std::uint32_t>(Image[Offset + 3] ^ Xor_Key) << 24;
    benchmark::DoNotOptimize(Words);
  }
}
}

int main(int Argument_Count, char** Arguments)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (Real_Map_Paths().empty())
  {
    std::cerr << Real_Maps_Missing_Note() << '\n';
    return 1;
  }
  QApplication Application(Argument_Count, Arguments);
  lzo_init();
  With_Best(benchmark::RegisterBenchmark("Window_Opens_Game_Map", Window_Opens_Game_Map))
      ->Unit(benchmark::kMicrosecond);
  With_Best(benchmark::RegisterBenchmark("Liblzo2_Decompress_And_Walk", Liblzo2_Decompress_And_Walk))
      ->Unit(benchmark::kMicrosecond);
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Window_Opens_Game_Map", "Liblzo2_Decompress_And_Walk", 2,
                    "liblzo2, a plain scramble and a plain read of each record's index word: what any open must do");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
