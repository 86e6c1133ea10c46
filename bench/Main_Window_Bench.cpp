// The main window's block list and rename, measured against the work they cannot avoid, done
// without the window's code: the walk (whose own floor is in challenge_bench), the plain line
// formatter of Plain_Block_Lines.h given the names beforehand, and one QString a line in a
// QStringList. Targets: the rebuild within 2x of that, the rename within 2x of that plus one move
// of the image's tail. Runs offscreen.
#include "Bench_Fixtures.h"
#include "Bench_Support.h"
#include "Bench_Window.h"
#include "Plain_Block_Lines.h"
#include "challenge/Gbx_Challenge_Read.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// The names the lines show, known from the way the fixture was built.
std::vector<TPlain_Block_Name> Known_Names()
{
  std::vector<TPlain_Block_Name> Names;
  Names.reserve(Many_Blocks_Count);
  for (std::uint32_t Block = 0; Block < Many_Blocks_Count; ++Block)
    Names.push_back(TPlain_Block_Name{Many_Blocks_Type_Name(Block), Block >= Many_Blocks_Types});
  return Names;
}

// The floor of a rebuild: the walk, the plain lines from the names given and one QString a line.
QStringList Walk_Plain_Lines_Into_List(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                                       const std::vector<TPlain_Block_Name>& Names, std::int32_t Size_Delta)
{
  const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
  const std::vector<std::string> Lines = Plain_Block_Lines(List.Block_Offsets, Names, Size_Delta);
  QStringList Shown;
  Shown.reserve(static_cast<qsizetype>(Lines.size()));
  for (const std::string& Line : Lines)
    Shown.append(QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size())));
  return Shown;
}

void Window_Rebuild(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge(Test_Environment()));
  for (auto _ : State)
    Open.Test.Probe->Rebuild();
  // The floor must show the very lines the window shows, or it would not be a floor of this work.
  const QStringList Floor = Walk_Plain_Lines_Into_List(Open.Test.Probe->Challenge_Data(), Open.Test.Probe->Xor_Key(),
                                                       Known_Names(), Open.Test.Probe->Size_Delta());
  if (Open.Test.List_Lines() != Floor)
    State.SkipWithError("the window's lines are not the plain formatter's");
  State.counters["lines"] = static_cast<double>(Floor.size());
}

// The rebuild, then every line read through the list's model, as scrolling through the whole list
// or a screen reader reading it asks for them: the rebuild itself makes no line, a view asks for
// the lines it shows, so this is the lines' whole cost.
void Window_Rebuild_And_Every_Line(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge(Test_Environment()));
  const QAbstractItemModel* Model = Open.Test.Child<QListView>("List_Block_ListBox")->model();
  for (auto _ : State)
  {
    Open.Test.Probe->Rebuild();
    for (int Row = 0; Row < Model->rowCount(); ++Row)
    {
      QVariant Line = Model->index(Row, 0).data();
      benchmark::DoNotOptimize(Line);
    }
  }
  State.counters["lines"] = static_cast<double>(Model->rowCount());
}

// Baseline: the walk, the plain formatter (to_chars, a nibble table, memcpy from names known
// beforehand: no record read) and QString::fromLatin1 into a QStringList, which a list model that
// holds its lines needs; none of the window's code runs.
void Walk_Plain_Lines_QStringList(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge(Test_Environment()));
  const TFlexible_Byte_Array& Image = Open.Test.Probe->Challenge_Data();
  const std::uint8_t Xor_Key = Open.Test.Probe->Xor_Key();
  const std::int32_t Size_Delta = Open.Test.Probe->Size_Delta();
  const std::vector<TPlain_Block_Name> Names = Known_Names();
  for (auto _ : State)
  {
    QStringList Shown = Walk_Plain_Lines_Into_List(Image, Xor_Key, Names, Size_Delta);
    benchmark::DoNotOptimize(Shown);
  }
}

// The first block renamed through the inspector, one character longer then shorter again, each
// save followed by the window's rebuild.
void Window_Rename_Near_The_Start(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge_Of_Twenty_MiB(Test_Environment()));
  Open.Test.Click_Line(1);
  auto* Combo = Open.Test.Child<QComboBox>("Block_Name_ComboBox");
  auto* Save = Open.Test.Child<QPushButton>("Block_Save_BitBtn");
  bool Longer = true;
  for (auto _ : State)
  {
    Combo->setEditText(Longer ? QStringLiteral("StadiumBlockType0X") : QStringLiteral("StadiumBlockType0"));
    Save->click();
    Longer = !Longer;
  }
  State.counters["image_MiB"] = Open.Test.Probe->Challenge_Data().Length() / 1048576.0;
}

// Baseline: one memmove of the image's tail by one byte (to and fro, in a copy of the image, so
// that the walk finds the same blocks each time), then the rebuild's floor above; a rename there
// must move that tail once and show the list again.
void Memmove_Walk_Plain_Lines_QStringList(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge_Of_Twenty_MiB(Test_Environment()));
  const TFlexible_Byte_Array& Image = Open.Test.Probe->Challenge_Data();
  std::vector<std::uint8_t> Copy = Image.Stored_Bytes();
  const std::size_t From = Open.Test.Probe->Block_List()->Block_Offsets[0] + 25;
  const std::uint8_t Xor_Key = Open.Test.Probe->Xor_Key();
  const std::int32_t Size_Delta = Open.Test.Probe->Size_Delta();
  const std::vector<TPlain_Block_Name> Names = Known_Names();
  bool Forward = true;
  for (auto _ : State)
  {
    Plain_Move_Tail(Copy, From, Forward);
    benchmark::ClobberMemory();
    Forward = !Forward;
    QStringList Shown = Walk_Plain_Lines_Into_List(Image, Xor_Key, Names, Size_Delta);
    benchmark::DoNotOptimize(Shown);
  }
}

}

int main(int Argument_Count, char** Arguments)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(Argument_Count, Arguments);
  With_Best(benchmark::RegisterBenchmark("Walk_Plain_Lines_QStringList", Walk_Plain_Lines_QStringList))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Rebuild", Window_Rebuild))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Rebuild_And_Every_Line", Window_Rebuild_And_Every_Line))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Memmove_Walk_Plain_Lines_QStringList", Memmove_Walk_Plain_Lines_QStringList))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Rename_Near_The_Start", Window_Rename_Near_The_Start))
      ->Unit(benchmark::kMillisecond);
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Window_Rebuild", "Walk_Plain_Lines_QStringList", 2);
  Reporter.Add_Pair("Window_Rebuild_And_Every_Line", "Walk_Plain_Lines_QStringList", 2);
  Reporter.Add_Pair("Window_Rename_Near_The_Start", "Memmove_Walk_Plain_Lines_QStringList", 2);
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
