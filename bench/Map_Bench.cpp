// The "Map" page's picture of a 100,000-block challenge on a 1,000 x 1,000 QImage, against filling one
// plain rectangle per block in the same cell geometry, the least any picture of every block costs.
// Target: the page, the whole map fitted, within 3x of that floor. The zoomed page (arrows and counts
// drawn) and the model's build are measured beside their own floors.
#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Record.h"
#include "challenge/TMF_Map_Layout.h"
#include "qt_shared/Map_Painter.h"

#include "Bench_Fixtures.h"
#include "Bench_Support.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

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

// The floor of the model's build: every block's record located and its eight bytes read once, which
// any layout of the blocks needs; it sorts and stores nothing.
void Read_Every_Block_Record(benchmark::State& State)
{
  const TBig_Map& Map = Big_Map();
  for (auto _ : State)
  {
    std::uint32_t Sum = 0;
    for (std::uint32_t Block = 0; Block < Map.List.Block_Count(); ++Block)
    {
      const TTMF_Block_Bytes Bytes = TMF_Read_Block_Bytes(Map.Image, Map.List, Block, Xor_Key);
      Sum += Bytes[TMF_Block_Byte::X] + Bytes[TMF_Block_Byte::Y];
    }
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
  TRatio_Reporter Reporter;
  Reporter.Add_Pair("Map_Page_Fitted", "Plain_Rectangles_Fitted", 3);
  Reporter.Add_Pair("Map_Page_Zoomed/10", "Plain_Rectangles_Zoomed/10", 0);
  Reporter.Add_Pair("Map_Page_Zoomed/32", "Plain_Rectangles_Zoomed/32", 0);
  Reporter.Add_Pair("Build_Map_Layout", "Read_Every_Block_Record", 0);
  return Run_Benchmarks(Argument_Count, Arguments, Reporter);
}
