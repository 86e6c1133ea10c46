// The main window's block list, rename and in-place edits, measured against the work they cannot
// avoid, done without any of the program's code: a plain walk of the fixture's records, the plain
// line formatter of Plain_Block_Lines.h given the names beforehand, one QString a line in a
// QStringList, a plain -90 turn and plain copies. Targets: the rebuild within 2x of the plain walk
// and lines, the rename within 2x of that plus one move of the image's tail; a "-90" of a
// 1,000,000-block map, from the click to the list (or the map) painted again, within 2x of a plain
// turn, walk and image copy (with the history full, and for the first edits after the open against
// a floor that keeps its copies as the history does); a block save of one block there within 2x of
// a plain write of its eight bytes and a plain walk. Runs offscreen.
#include "Bench_Fixtures.h"
#include "Bench_Support.h"
#include "Bench_Window.h"
#include "Plain_Block_Lines.h"

#include "gui/Map_View.h"
#include "gui/Spin_Edit.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QEvent>
#include <QTabWidget>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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

// The floor of a rebuild: the plain walk, the plain lines from the names given and one QString a line.
QStringList Walk_Plain_Lines_Into_List(const TFlexible_Byte_Array& Image, std::uint8_t Xor_Key,
                                       std::uint32_t First_Offset, const std::vector<TPlain_Block_Name>& Names,
                                       std::int32_t Size_Delta)
{
  const TPlain_Records Records = Plain_Walk_Records(Image.Data(), Image.Length(), First_Offset,
                                                    static_cast<std::uint32_t>(Names.size()), Xor_Key);
  const std::vector<std::string> Lines = Plain_Block_Lines(Records.Offsets, Names, Size_Delta);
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
  const QStringList Floor =
      Walk_Plain_Lines_Into_List(Open.Test.Probe->Challenge_Data(), Open.Test.Probe->Xor_Key(),
                                 Open.Test.Probe->Block_List()->Block_Offsets[0], Known_Names(),
                                 Open.Test.Probe->Size_Delta());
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

// Baseline: the plain walk (each record's index word read, no rule of the format decided), the plain
// formatter (to_chars, a nibble table, memcpy from names known beforehand) and QString::fromLatin1
// into a QStringList: what a list model holding its lines must do at least; none of our code runs.
void Walk_Plain_Lines_QStringList(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge(Test_Environment()));
  const TFlexible_Byte_Array& Image = Open.Test.Probe->Challenge_Data();
  const std::uint8_t Xor_Key = Open.Test.Probe->Xor_Key();
  const std::int32_t Size_Delta = Open.Test.Probe->Size_Delta();
  const std::uint32_t First_Offset = Open.Test.Probe->Block_List()->Block_Offsets[0];
  const std::vector<TPlain_Block_Name> Names = Known_Names();
  for (auto _ : State)
  {
    QStringList Shown = Walk_Plain_Lines_Into_List(Image, Xor_Key, First_Offset, Names, Size_Delta);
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
// that the walk finds the same blocks each time), then the rebuild's floor above, plain walk and
// lines: a rename there must move that tail once and show the list again.
void Memmove_Walk_Plain_Lines_QStringList(benchmark::State& State)
{
  TOpen_Window Open(Many_Blocks_Challenge_Of_Twenty_MiB(Test_Environment()));
  const TFlexible_Byte_Array& Image = Open.Test.Probe->Challenge_Data();
  std::vector<std::uint8_t> Copy = Image.Stored_Bytes();
  const std::size_t From = Open.Test.Probe->Block_List()->Block_Offsets[0] + 25;
  const std::uint8_t Xor_Key = Open.Test.Probe->Xor_Key();
  const std::int32_t Size_Delta = Open.Test.Probe->Size_Delta();
  const std::uint32_t First_Offset = Open.Test.Probe->Block_List()->Block_Offsets[0];
  const std::vector<TPlain_Block_Name> Names = Known_Names();
  bool Forward = true;
  for (auto _ : State)
  {
    Plain_Move_Tail(Copy, From, Forward);
    benchmark::ClobberMemory();
    Forward = !Forward;
    QStringList Shown = Walk_Plain_Lines_Into_List(Image, Xor_Key, First_Offset, Names, Size_Delta);
    benchmark::DoNotOptimize(Shown);
  }
}

// The edits of a big map that move no byte: the 1,000,000-block challenge, watched on the page
// that shows the block list or on the Map page.
constexpr std::uint32_t Big_Map_Blocks = 1000000;

enum class TWatched_Page
{
  Block_List,
  Map
};

// Counts the paint events of the widget it watches.
class TPaint_Counter final : public QObject
{
public:
  int Count = 0;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::Paint)
      ++Count;
    return QObject::eventFilter(Watched, Event);
  }
};

class TBig_Map_Window
{
public:
  explicit TBig_Map_Window(TWatched_Page Page)
      : Open(Many_Blocks_Challenge(Test_Environment(), Big_Map_Blocks)),
        List(Open.Test.Child<QListView>("List_Block_ListBox")), Map(Open.Test.Child<TMap_View>("Map_View"))
  {
    if (Page == TWatched_Page::Map)
      Open.Test.Child<QTabWidget>("Main_PageControl")->setCurrentWidget(Open.Test.Child<QWidget>("Map_TabSheet"));
    Watched = Page == TWatched_Page::Map ? Map->viewport() : List->viewport();
    Paint_Again();
  }

  // What follows an edit until the user sees it: the events it left (a view's delayed layout
  // among them) and the watched page painted again.
  void Paint_Again() const
  {
    QCoreApplication::processEvents();
    Watched->repaint();
  }

  // Makes Edit as many times as the history keeps steps, as a session of edits does, so that the
  // edits measured find it full: each then lets the oldest image go, whose memory takes the next
  // copy, as the baseline's copy reuses the memory it freed. (The first edits of a session take
  // new memory instead, which the system hands out page by page: measured apart.)
  template <typename TEdit> void Fill_History(TEdit&& Edit) const
  {
    const auto* Stack = Open.Test.Window->findChild<QUndoStack*>();
    for (int Step = 0; Stack && Step <= Stack->undoLimit(); ++Step)
    {
      Edit();
      Paint_Again();
    }
  }

  TOpen_Window Open;
  QListView* List;
  TMap_View* Map;
  QWidget* Watched = nullptr;
  TPaint_Counter Paints;
};

enum class THistory
{
  Full,      // as after a session of edits
  Just_Open  // the first edits after the open, each copy taking new memory
};

void Window_Minus90(benchmark::State& State, TWatched_Page Page, THistory History)
{
  TBig_Map_Window Window(Page);
  auto* Turn = Window.Open.Test.Child<QPushButton>("Rotate_Minus90_BitBtn");
  if (History == THistory::Full)
    Window.Fill_History([Turn] { Turn->click(); });
  for (auto _ : State)
  {
      Turn->click();
    Window.Paint_Again();
  }
  State.counters["blocks"] = Window.Open.Test.Probe->Block_List()->Block_Count();
}

// The big map's image for the plain floors, its records found once by the plain walk (as the list
// before an edit has them), and that walk again: what reading the list after an edit costs at least.
class TPlain_Big_Map
{
public:
  static constexpr std::uint8_t Xor_Key = 0x5A;

  TPlain_Big_Map()
  {
    const TChallenge_Fixture Fixture = Many_Blocks_Challenge(Test_Environment(), Big_Map_Blocks);
    Image = Fixture.Expanded_Image(Xor_Key).Stored_Bytes();
    First_Offset = Fixture.Facts().Block_Offsets[0];
    Records = Plain_Walk_Records(Image.data(), Image.size(), First_Offset, Big_Map_Blocks, Xor_Key);
  }

  void Walk_Again() const
  {
    benchmark::DoNotOptimize(
        Plain_Walk_Records(Image.data(), Image.size(), First_Offset, Big_Map_Blocks, Xor_Key).Offsets.data());
  }

  std::vector<std::uint8_t> Image;
  std::uint32_t First_Offset = 0;
  TPlain_Records Records;
};

// Baseline: one copy of the whole image (the step the history keeps) into memory just freed, which
// the allocator hands back at once, as a full history's copy takes the memory of the image it let
// go of; the plain -90 turn of every record (found beforehand, as the list before the edit has
// them) and the plain walk of the turned image: what any -90 that keeps an undo step and reads the
// list again must do; none of our code runs.
void Copy_Plain_Minus90_Walk(benchmark::State& State)
{
  TPlain_Big_Map Map;
  for (auto _ : State)
  {
    const auto Copy = std::make_unique_for_overwrite<std::uint8_t[]>(Map.Image.size());
    std::memcpy(Copy.get(), Map.Image.data(), Map.Image.size());
    benchmark::DoNotOptimize(Copy.get());
    Plain_Rotate_Minus90(Map.Image.data(), Map.Records, 31, TPlain_Big_Map::Xor_Key);
    Map.Walk_Again();
  }
}

// Baseline of the first edits: the same, but every copy is kept, as a history not yet full keeps
// them, so that each takes memory the process never had; none of our code runs.
void Copy_Kept_Plain_Minus90_Walk(benchmark::State& State)
{
  TPlain_Big_Map Map;
  std::vector<std::unique_ptr<std::uint8_t[]>> Kept;
  for (auto _ : State)
  {
    Kept.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(Map.Image.size()));
    std::memcpy(Kept.back().get(), Map.Image.data(), Map.Image.size());
    benchmark::DoNotOptimize(Kept.back().get());
    Plain_Rotate_Minus90(Map.Image.data(), Map.Records, 31, TPlain_Big_Map::Xor_Key);
    Map.Walk_Again();
  }
}

// The block in the middle of the list saved from the inspector with another X each time (its
// length stays), until the list (or the map) is painted again.
void Window_Block_Save(benchmark::State& State, TWatched_Page Page)
{
  TBig_Map_Window Window(Page);
  constexpr int Line = Big_Map_Blocks / 2 + 1;
  Window.List->setCurrentIndex(Window.List->model()->index(Line, 0));
  // The list lays its rows out once after the open, also on a page not shown: not the save's work.
  Window.List->scrollTo(Window.List->currentIndex());
  auto* X = Window.Open.Test.Child<TSpin_Edit>("Block_X_SpinEdit");
  auto* Save = Window.Open.Test.Child<QPushButton>("Block_Save_BitBtn");
  int Value = 0;
  Window.Fill_History([&] {
    X->Set_Value(Value);
    Save->click();
    Value = (Value + 1) % 200;
  });
  for (auto _ : State)
  {
    X->Set_Value(Value);
    Save->click();
    Window.Paint_Again();
    Value = (Value + 1) % 200;
  }
  if (Window.Open.Test.Probe->Selected_Block() != Line - 1)
    State.SkipWithError("the save did not keep the block selected");
}

// Baseline: the eight bytes of one record written plainly and the plain walk of the image: what
// any save of a block that reads the list again must do; none of our code runs.
void Plain_Block_Write_Walk(benchmark::State& State)
{
  TPlain_Big_Map Map;
  constexpr std::uint8_t Xor_Key = TPlain_Big_Map::Xor_Key;
  const std::uint32_t Bytes = Map.Records.Bytes_Offsets[Big_Map_Blocks / 2];
  std::uint8_t Value = 0;
  for (auto _ : State)
  {
    for (std::uint32_t Place = 0; Place < 8; ++Place)
      Map.Image[Bytes + Place] =
          static_cast<std::uint8_t>((Place == 1 ? Value : Map.Image[Bytes + Place] ^ Xor_Key) ^ Xor_Key);
    Value = static_cast<std::uint8_t>((Value + 1) % 200);
    benchmark::ClobberMemory();
    Map.Walk_Again();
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
  With_Best(benchmark::RegisterBenchmark("Copy_Plain_Minus90_Walk", Copy_Plain_Minus90_Walk))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Minus90_List", Window_Minus90, TWatched_Page::Block_List,
                                         THistory::Full))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Minus90_Map", Window_Minus90, TWatched_Page::Map, THistory::Full))
      ->Unit(benchmark::kMillisecond);
  // Fewer edits than the history keeps for this map (about 22), each on a history not yet full.
  constexpr int First_Edits = 16;
  With_Best(benchmark::RegisterBenchmark("Copy_Kept_Plain_Minus90_Walk", Copy_Kept_Plain_Minus90_Walk))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(First_Edits);
  With_Best(benchmark::RegisterBenchmark("Window_Minus90_Map_First_Edits", Window_Minus90, TWatched_Page::Map,
                                         THistory::Just_Open))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(First_Edits);
  With_Best(benchmark::RegisterBenchmark("Plain_Block_Write_Walk", Plain_Block_Write_Walk))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Block_Save_List", Window_Block_Save, TWatched_Page::Block_List))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Window_Block_Save_Map", Window_Block_Save, TWatched_Page::Map))
      ->Unit(benchmark::kMillisecond);
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Window_Rebuild", "Walk_Plain_Lines_QStringList", 2,
                    "plain walk, plain lines from known names, a QString each: what a model holding its lines needs");
  Reporter.Add_Pair("Window_Rebuild_And_Every_Line", "Walk_Plain_Lines_QStringList", 2,
                    "plain walk, plain lines from known names, a QString each: every line made once");
  Reporter.Add_Pair("Window_Rename_Near_The_Start", "Memmove_Walk_Plain_Lines_QStringList", 2,
                    "one memmove of the tail, then the rebuild's floor: a rename must move it once and list again");
  Reporter.Add_Pair("Window_Minus90_List", "Copy_Plain_Minus90_Walk", 2,
                    "a copy of the image, a plain turn of every record and a plain walk: a -90 with an undo step");
  Reporter.Add_Pair("Window_Minus90_Map", "Copy_Plain_Minus90_Walk", 2,
                    "a copy of the image, a plain turn of every record and a plain walk: a -90 with an undo step");
  Reporter.Add_Pair("Window_Minus90_Map_First_Edits", "Copy_Kept_Plain_Minus90_Walk", 2,
                    "the same floor keeping every copy, as a history not yet full does: each takes new memory");
  Reporter.Add_Pair("Window_Block_Save_List", "Plain_Block_Write_Walk", 2,
                    "eight bytes written plainly and a plain walk: a save of a block that reads the list again");
  Reporter.Add_Pair("Window_Block_Save_Map", "Plain_Block_Write_Walk", 2,
                    "eight bytes written plainly and a plain walk: a save of a block that reads the list again");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
