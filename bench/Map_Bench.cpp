// The "Map" page's picture of a 100,000-block challenge on a 1,000 x 1,000 QImage, against filling one
// plain rectangle per block in the same cell geometry, the least any picture of every block costs.
// Target: the page, the whole map fitted, within 3x of that floor. The zoomed page (arrows and counts
// drawn) and the model's build are measured beside their own floors. korvane-gbx preview's picture
// at 4096 x 4096 (drawn and encoded as PNG) within 1.5x of the plain rectangles drawn at that size
// and the same PNG encoding, paired run by run.
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Map_Layout.h"
#include "gbx/Gbx_Lzo_Expand.h"
#include "qt_shared/Image_Bytes.h"
#include "qt_shared/Map_Painter.h"

#include "Bench_Fixtures.h"
#include "Bench_Support.h"
#include "Lzo_Test_Helpers.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
constexpr std::uint8_t Xor_Key = 0x5A;
constexpr std::uint32_t Block_Count = 100000;
constexpr int Page_Side = 1000;

class TBig_Map
{
public:
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
  TTMF_Map_Layout Layout;
};

// A 256 x 256 grid: the first 65,536 blocks cover every cell, the other 34,464 stand on top of them,
// so that one cell in two holds a stack. The 40 block types of Bench_Fixtures.h, in a scattered order
// (7919 is prime to 40); directions 0 to 3, and 7 now and then.
const TBig_Map& Big_Map()
{
  static const TBig_Map Map = [] {
    TChallenge_Fixture Fixture;
    for (std::uint32_t Block = 0; Block < Block_Count; ++Block)
    {
      const std::uint32_t Cell = Block < 65536 ? Block : (Block - 65536) * 2 % 65536;
      Fixture.Add_Block(Many_Blocks_Type_Name(Block * 7919u),
                        {static_cast<std::uint8_t>(Block % 13 == 0 ? 7 : Block % 4),
                         static_cast<std::uint8_t>(Cell % 256), static_cast<std::uint8_t>(1 + Block / 65536),
                         static_cast<std::uint8_t>(Cell / 256)});
    }
    TBig_Map Built;
    Built.Image = Fixture.Expanded_Image(Xor_Key);
    Built.List = Gbx_Read_Block_Address_List(Built.Image, Xor_Key);
    Built.Layout = TMF_Map_Layout(Built.Image, Built.List, Xor_Key);
    return Built;
  }();
  return Map;
}

TMap_Geometry Fitted()
{
  return Map_Fit_Geometry(Big_Map().Layout, QRectF(0, 0, Page_Side, Page_Side));
}

// Zoomed in to cells of Cell_Size pixels, scrolled to cell (60, 60): at 10 pixels arrows and
// stack marks on 100 x 100 cells, at 32 pixels arrows and counts on 31 x 31.
TMap_Geometry Zoomed(double Cell_Size)
{
  TMap_Geometry Geometry;
  Geometry.Cell_Size = Cell_Size;
  Geometry.Origin = QPointF(-60 * Cell_Size, -60 * Cell_Size);
  return Geometry;
}

void Paint_Page(benchmark::State& State, const TMap_Geometry& Geometry)
{
  const TBig_Map& Map = Big_Map();
  if (Map.Layout.Blocks.size() != Block_Count || Map.Layout.Width != 256)
    State.SkipWithError("the map does not hold every block");
  QImage Page(Page_Side, Page_Side, QImage::Format_RGB32);
  TMap_Paint_Options Options;
  Options.Selected_Block = 12345;
  for (auto _ : State)
  {
    QPainter Painter(&Page);
    Map_Paint(Painter, Map.Layout, Geometry, Options);
    Painter.end();
    benchmark::DoNotOptimize(Page.constBits());
  }
}

// The floor: one QPainter::fillRect per block shown, in its cell's rounded rectangle, each in one of 20
// colours. It draws no grid, arrow, count or outline, and leaves out nothing a picture of the blocks
// must do (every block visits its cell, every covered pixel is written).
void Fill_Block_Rectangles(benchmark::State& State, const TMap_Geometry& Geometry)
{
  const TBig_Map& Map = Big_Map();
  QImage Page(Page_Side, Page_Side, QImage::Format_RGB32);
  std::array<QColor, 20> Colours;
  for (std::size_t Colour = 0; Colour < Colours.size(); ++Colour)
    Colours[Colour] = QColor::fromHsv(static_cast<int>(Colour * 18), 200, 220);
  const auto Edge = [](double Origin, double Cell_Size, std::uint32_t Index)
  { return static_cast<int>(std::lround(Origin + Index * Cell_Size)); };
  std::int64_t Filled = 0;
  for (auto _ : State)
  {
    QPainter Painter(&Page);
    Filled = 0;
    for (const TTMF_Map_Block& Block : Map.Layout.Blocks)
    {
      const int Left = Edge(Geometry.Origin.x(), Geometry.Cell_Size, Block.X);
      const int Top = Edge(Geometry.Origin.y(), Geometry.Cell_Size, Block.Y);
      const int Right = Edge(Geometry.Origin.x(), Geometry.Cell_Size, Block.X + 1u);
      const int Bottom = Edge(Geometry.Origin.y(), Geometry.Cell_Size, Block.Y + 1u);
      if (Right <= 0 || Bottom <= 0 || Left >= Page_Side || Top >= Page_Side)
        continue;
      Painter.fillRect(QRect(Left, Top, Right - Left, Bottom - Top), Colours[Block.Colour % Colours.size()]);
      ++Filled;
    }
    Painter.end();
    benchmark::DoNotOptimize(Page.constBits());
  }
  State.counters["rectangles"] = static_cast<double>(Filled);
}

// korvane-gbx preview --size 4096 on the map: the picture drawn at its size and encoded, against
// the baseline in the same iteration: one fillRect a block, in its fitted cell, on a fresh QImage
// of that size, then the same encoding; a picture of every block written as PNG costs that at least.
void Preview_4096(benchmark::State& State, const TTMF_Map_Layout* Layout)
{
  constexpr int Side = 4096;
  const TTMF_Map_Layout& Map_Layout = *Layout;
  const TMap_Geometry Geometry = Map_Fit_Geometry(Map_Layout, QRectF(0, 0, Side, Side));
  std::array<QColor, 20> Colours;
  for (std::size_t Colour = 0; Colour < Colours.size(); ++Colour)
    Colours[Colour] = QColor::fromHsv(static_cast<int>(Colour * 18), 200, 220);
  std::size_t Png_Bytes = 0;
  Run_Paired(
      State,
      [&] {
        QImage Page(Side, Side, QImage::Format_RGB32);
        Page.fill(Qt::white);
        QPainter Painter(&Page);
        for (const TTMF_Map_Block& Block : Map_Layout.Blocks)
        {
          const QRect Cell = Geometry.Cell_Rect(Block.X, Block.Y);
          Painter.fillRect(Cell, Colours[Block.Colour % Colours.size()]);
        }
        Painter.end();
        benchmark::DoNotOptimize(Fast_Png_Bytes(Page).size());
      },
      [&] { Png_Bytes = Fast_Png_Bytes(Map_Render_Image(Map_Layout, QSize(Side, Side))).size(); });
  State.counters["png_KiB"] = static_cast<double>(Png_Bytes) / 1024;
}

// The layout of A01-Race, a real map of 397 blocks, when the shared maps are there.
const TTMF_Map_Layout* Real_Map_Layout()
{
  static const std::optional<TTMF_Map_Layout> Layout = []() -> std::optional<TTMF_Map_Layout> {
    for (const std::string& Path : Real_Map_Paths())
      if (Path.find("A01-Race") != std::string::npos)
      {
        TFlexible_Byte_Array Image;
        if (!Gbx_Lzo_Expand_File(TFlexible_Byte_Array(Read_File_Bytes(Path)), Image, Xor_Key).Ok)
          return std::nullopt;
        return TMF_Map_Layout(Image, Gbx_Read_Block_Address_List(Image, Xor_Key), Xor_Key);
      }
    return std::nullopt;
  }();
  return Layout ? &*Layout : nullptr;
}

void Map_Page_Fitted(benchmark::State& State)
{
  Paint_Page(State, Fitted());
}

void Plain_Rectangles_Fitted(benchmark::State& State)
{
  Fill_Block_Rectangles(State, Fitted());
}

void Map_Page_Zoomed(benchmark::State& State)
{
  Paint_Page(State, Zoomed(static_cast<double>(State.range(0))));
}

void Plain_Rectangles_Zoomed(benchmark::State& State)
{
  Fill_Block_Rectangles(State, Zoomed(static_cast<double>(State.range(0))));
}

void Build_Map_Layout(benchmark::State& State)
{
  const TBig_Map& Map = Big_Map();
  for (auto _ : State)
  {
    const TTMF_Map_Layout Layout = TMF_Map_Layout(Map.Image, Map.List, Xor_Key);
    benchmark::DoNotOptimize(Layout.Blocks.data());
  }
}

// The floor of the model's build: a plain walk of the fixture's records and each block's X and Y
// read once, which any layout of the blocks needs; it sorts and stores nothing, and none of our
// code runs.
void Read_Every_Block_Record(benchmark::State& State)
{
  const TBig_Map& Map = Big_Map();
  const std::uint32_t First_Offset = Map.List.Block_Offsets[0];
  for (auto _ : State)
  {
    const TPlain_Records Records =
        Plain_Walk_Records(Map.Image.Data(), Map.Image.Length(), First_Offset, Map.List.Block_Count(), Xor_Key);
    std::uint32_t Sum = 0;
    for (const std::uint32_t Bytes : Records.Bytes_Offsets)
      Sum += static_cast<std::uint32_t>(Map.Image.Data()[Bytes + 1] ^ Xor_Key) + (Map.Image.Data()[Bytes + 3] ^ Xor_Key);
    benchmark::DoNotOptimize(Sum);
  }
}
}

int main(int Argument_Count, char** Arguments)
{
  With_Best(benchmark::RegisterBenchmark("Plain_Rectangles_Fitted", Plain_Rectangles_Fitted))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Map_Page_Fitted", Map_Page_Fitted))->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Plain_Rectangles_Zoomed", Plain_Rectangles_Zoomed))
      ->Arg(10)
      ->Arg(32)
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Map_Page_Zoomed", Map_Page_Zoomed))
      ->Arg(10)
      ->Arg(32)
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Read_Every_Block_Record", Read_Every_Block_Record))
      ->Unit(benchmark::kMillisecond);
  With_Best(benchmark::RegisterBenchmark("Build_Map_Layout", Build_Map_Layout))->Unit(benchmark::kMillisecond);
  if (const TTMF_Map_Layout* Real = Real_Map_Layout())
    With_Best(benchmark::RegisterBenchmark("Preview_4096/A01_Race", Preview_4096, Real))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  With_Best(benchmark::RegisterBenchmark("Preview_4096/Big_Map", Preview_4096, &Big_Map().Layout))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  TRatio_Reporter Reporter;
  Reporter.Add_Paired_Set("Preview_4096/A01", "korvane-gbx preview --size 4096 of a real map, drawn and encoded", 1.5, 0,
                          "one fillRect a block on a fresh 4096 x 4096 QImage and the same PNG encoding, paired");
  // 65,536 stacked cells of 16 pixels, each with its arrow and count, which the plain rectangles leave out.
  Reporter.Add_Paired_Set("Preview_4096/Big", "korvane-gbx preview --size 4096 of 100,000 blocks, drawn and encoded",
                          0, 0, "one fillRect a block on a fresh 4096 x 4096 QImage and the same PNG encoding, paired");
  Reporter.Add_Pair("Map_Page_Fitted", "Plain_Rectangles_Fitted", 3,
                    "one fillRect a block on a QImage: the least a picture of every block's cell costs");
  Reporter.Add_Pair("Map_Page_Zoomed/10", "Plain_Rectangles_Zoomed/10", 0,
                    "one fillRect a block on a QImage, without the arrows and marks the page adds when zoomed");
  Reporter.Add_Pair("Map_Page_Zoomed/32", "Plain_Rectangles_Zoomed/32", 0,
                    "one fillRect a block on a QImage, without the arrows and counts the page adds when zoomed");
  Reporter.Add_Pair("Build_Map_Layout", "Read_Every_Block_Record", 0,
                    "a plain walk reading every record's eight bytes once: any layout of the blocks needs them");
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
