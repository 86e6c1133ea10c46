// Undoing a rename in a 20 MiB challenge, against what any undo there must do. Runs offscreen.
#include "Bench_Fixtures.h"
#include "Bench_Support.h"
#include "Bench_Window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
// The 20 MiB challenge the renames are made in.
TChallenge_Fixture Renamed_Challenge()
{
  return Many_Blocks_Challenge_Of_Twenty_MiB(Test_Environment());
}

// Undo, then redo, of a rename near the start of the image: each replaces the image whole and rebuilds.
void Undo_Rename(benchmark::State& State)
{
  TOpen_Window Window(Renamed_Challenge());
  Window.Test.Click_Line(1);
  // The first block's name, one character longer: a rename that moves nearly the whole image.
  auto* Combo = Window.Test.Child<QComboBox>("Block_Name_ComboBox");
  Combo->setEnabled(true);
  Combo->setEditText(QStringLiteral("StadiumBlockType0X"));
  Window.Test.Child<QPushButton>("Block_Save_BitBtn")->click();
  auto* Undo = Window.Test.Child<QAction>("EditUndo_Item");
  auto* Redo = Window.Test.Child<QAction>("EditRedo_Item");
  if (!Undo->isEnabled())
    throw std::runtime_error("the rename made no step");
  bool Undoing = true;
  for (auto _ : State)
  {
    (Undoing ? Undo : Redo)->trigger();
    Undoing = !Undoing;
  }
  State.counters["image_MiB"] = Window.Test.Probe->Challenge_Data().Length() / 1048576.0;
}

// The floor: one copy of the whole image (an undo puts back another image) and a plain walk of the
// fixture's records (each index word read, the record stepped over), which every change of the
// image ends with; none of our code runs.
void Memcpy_And_Walk(benchmark::State& State)
{
  const TOpen_Window Window(Renamed_Challenge());
  const TFlexible_Byte_Array& Image = Window.Test.Probe->Challenge_Data();
  const std::uint8_t Xor_Key = Window.Test.Probe->Xor_Key();
  // Where the fixture's records begin, known as its layout is.
  const std::uint32_t First_Offset = Window.Test.Probe->Block_List()->Block_Offsets[0];
  std::vector<std::uint8_t> Copy(Image.Length());
  for (auto _ : State)
  {
    std::memcpy(Copy.data(), Image.Data(), Copy.size());
    benchmark::ClobberMemory();
    benchmark::DoNotOptimize(
        Plain_Walk_Records(Image.Data(), Image.Length(), First_Offset, Many_Blocks_Count, Xor_Key).Offsets.data());
  }
}
}

int main(int Argument_Count, char** Arguments)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(Argument_Count, Arguments);
  With_Best(benchmark::RegisterBenchmark("Undo_Rename", Undo_Rename))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Memcpy_And_Walk", Memcpy_And_Walk))->Unit(benchmark::kMillisecond);
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Undo_Rename", "Memcpy_And_Walk", 3,
                    "one memcpy of the image and a plain walk of its records: an undo puts back an image and reads it");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
