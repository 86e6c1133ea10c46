// The main window's block list and rename, measured against the work they cannot avoid. Runs offscreen.
#include "Main_Test_Support.h"

#include "Challenge_Fixture.h"
#include "challenge/Gbx_Challenge_Lines.h"
#include "challenge/Gbx_Challenge_Read.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t Block_Count = 100000;

// 100,000 blocks over 40 block types, as a big map has them: the first of each type holds its name.
TChallenge_Fixture Many_Blocks(std::uint32_t Tail_Bytes = 0)
{
  TChallenge_Fixture Fixture;
  Fixture.Environment(Test_Environment());
  for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    Fixture.Add_Block("StadiumBlockType" + std::to_string(Block % 40),
                      {static_cast<std::uint8_t>(Block % 4), static_cast<std::uint8_t>(Block), 1,
                       static_cast<std::uint8_t>(Block >> 8)});
  if (Tail_Bytes > 0)
    Fixture.Raw_Bytes(std::vector<std::uint8_t>(Tail_Bytes, 0x5A));
  return Fixture;
}

// A window with the challenge open.
class TOpen_Window
{
public:
  explicit TOpen_Window(const TChallenge_Fixture& Fixture)
  {
    Write_Test_Name_List({QStringLiteral("StadiumBlockType0")});
    Path = Folder.filePath(QStringLiteral("Big.Challenge.Gbx"));
    Write_Challenge(Path, Fixture);
    Test.Open(Path);
  }
  ~TOpen_Window() { QFile::remove(Test_Name_List_Path()); }

  QTemporaryDir Folder;
  QString Path;
  TWindow_Under_Test Test;
};

void Window_Rebuild(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks());
  for (auto _ : State)
    Open.Test.Probe->Rebuild();
  State.counters["lines"] = static_cast<double>(Open.Test.List_Lines().size());
}

// What any rebuild must do: walk the image and format its lines as the window's texts.
void Walk_And_Format_Lines(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks());
  const TFlexible_Byte_Array& Image = Open.Test.Probe->Challenge_Data();
  const std::uint8_t Xor_Key = Open.Test.Probe->Xor_Key();
  for (auto _ : State)
  {
    const TTMF_Challenge_Block_Address_List List = Gbx_Read_Block_Address_List(Image, Xor_Key);
    const std::vector<std::string> Lines = TMF_Block_List_Lines(Image, List, Open.Test.Probe->Size_Delta(), Xor_Key);
    QStringList Shown;
    Shown.reserve(static_cast<qsizetype>(Lines.size()));
    for (const std::string& Line : Lines)
      Shown.append(QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size())));
    benchmark::DoNotOptimize(Shown);
  }
}

// The tail that makes the challenge's image 20 MiB long.
std::uint32_t Tail_For_Twenty_MiB()
{
  return (20u << 20) - static_cast<std::uint32_t>(Many_Blocks().Plain_Expanded().size());
}

// The first block renamed through the inspector, one character longer then shorter again, each
// save followed by the window's rebuild.
void Window_Rename_Near_The_Start(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks(Tail_For_Twenty_MiB()));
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

// What any rename there must do: move the rest of the image once, then rebuild. The move runs in a
// copy of the image, so that the rebuild walks the same blocks each time.
void Memmove_And_Rebuild(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks(Tail_For_Twenty_MiB()));
  std::vector<std::uint8_t> Copy = Open.Test.Probe->Challenge_Data().Stored_Bytes();
  const std::size_t From = Open.Test.Probe->Block_List()->Block_Offsets[0] + 25;
  bool Forward = true;
  for (auto _ : State)
  {
    if (Forward)
      std::memmove(Copy.data() + From + 1, Copy.data() + From, Copy.size() - From - 1);
    else
      std::memmove(Copy.data() + From, Copy.data() + From + 1, Copy.size() - From - 1);
    benchmark::ClobberMemory();
    Forward = !Forward;
    Open.Test.Probe->Rebuild();
  }
}

}

BENCHMARK(Window_Rebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk_And_Format_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_Rename_Near_The_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(Memmove_And_Rebuild)->Unit(benchmark::kMillisecond);

int main(int Argument_Count, char** Arguments)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(Argument_Count, Arguments);
  benchmark::Initialize(&Argument_Count, Arguments);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
