#include "qt_shared/Map_Painter.h"

#include <QLine>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
// Twenty colours told apart at a glance, in the order of TMF_Name_Colour_Index. The order is ours
// to choose, so the Stadium's commonest names read naturally: StadiumRoadMain (19) slate,
// StadiumDirt (16) brown, StadiumPool (6) cyan, StadiumGrassClip (2) green.
constexpr std::array<QRgb, TMF_Name_Colour_Count> Palette{
    0xFFE6194B,  // 0 red
    0xFFF58231,  // 1 orange
    0xFF3CB44B,  // 2 green
    0xFFDCBEFF,  // 3 lavender
    0xFFFABED4,  // 4 pink
    0xFF469990,  // 5 teal
    0xFF42D4F4,  // 6 cyan
    0xFFFFE119,  // 7 yellow
    0xFF4363D8,  // 8 blue
    0xFF808000,  // 9 olive
    0xFFF032E6,  // 10 magenta
    0xFFAAFFC3,  // 11 mint
    0xFFFFD8B1,  // 12 apricot
    0xFF911EB4,  // 13 purple
    0xFFBFEF45,  // 14 lime
    0xFF800000,  // 15 maroon
    0xFF9A6324,  // 16 brown
    0xFF000075,  // 17 navy
    0xFF1B7837,  // 18 dark green
    0xFF5F7A8A,  // 19 slate
};
constexpr QRgb Missing_Name_Colour = 0xFF9E9E9E;
constexpr std::size_t Colour_Slots = TMF_Name_Colour_Count + 1;

// Sizes, in pixels of a cell's side, from which each detail is drawn: below them it would only
// be noise.
constexpr double Least_Cell_For_Light_Lines = 5.0;
constexpr double Least_Block_Of_8_For_Strong_Lines = 10.0;
constexpr double Least_Cell_For_Arrows = 9.0;
constexpr double Least_Cell_For_Stack_Marks = 7.0;
constexpr double Least_Cell_For_Counts = 18.0;
// A selected cell smaller than this is outlined as if it were this large, so it stays visible.
constexpr int Least_Outline_Side = 12;

const QColor Light_Line_Colour(0, 0, 0, 26);
const QColor Strong_Line_Colour(0, 0, 0, 96);
const QColor Border_Colour(0, 0, 0, 150);
const QColor Count_Badge_Colour(255, 255, 255, 220);
const QColor Count_Digit_Colour(26, 26, 26);

QRgb Slot_Colour(std::size_t Slot)
{
  return Slot < Palette.size() ? Palette[Slot] : Missing_Name_Colour;
}

// The palette slot a block's cell is filled from.
std::size_t Slot_Of(const TTMF_Map_Block& Block)
{
  return std::min<std::size_t>(Block.Colour, Colour_Slots - 1);
}

// Black marks on light cells, white ones on dark cells.
bool Dark_Marks(std::size_t Slot)
{
  const QRgb Colour = Slot_Colour(Slot);
  return (299 * qRed(Colour) + 587 * qGreen(Colour) + 114 * qBlue(Colour)) / 1000 > 150;
}

QColor Mark_Colour(bool Dark)
{
  return Dark ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 230);
}

// The arrow of direction 0 in a cell of side 1 centred on 0: a head and a shaft, the head the
// heavier part, pointing up.
constexpr std::array<QPointF, 7> Arrow_Up{QPointF(0.0, -0.38),  QPointF(0.27, -0.02),  QPointF(0.065, -0.02),
                                          QPointF(0.065, 0.32), QPointF(-0.065, 0.32), QPointF(-0.065, -0.02),
                                          QPointF(-0.27, -0.02)};

// A quarter turn clockwise on the screen (Y down) per direction step.
QPointF Turned(QPointF Point, std::uint8_t Direction)
{
  switch (Direction)
  {
  case 1:
    return {-Point.y(), Point.x()};
  case 2:
    return {-Point.x(), -Point.y()};
  case 3:
    return {Point.y(), -Point.x()};
  default:
    return Point;
  }
}

// Digits as strokes in a box 4 wide and 6 high: at most two polylines of at most six points each.
class TDigit_Stroke
{
public:
  int Length = 0;
  std::array<QPointF, 6> Points{};
};
using TDigit_Strokes = std::array<TDigit_Stroke, 2>;

TDigit_Stroke Stroke(std::initializer_list<QPointF> Points)
{
  TDigit_Stroke Made;
  for (const QPointF& Point : Points)
    Made.Points[static_cast<std::size_t>(Made.Length++)] = Point;
  return Made;
}

const std::array<TDigit_Strokes, 10>& Digits()
{
  static const std::array<TDigit_Strokes, 10> Table{
      TDigit_Strokes{Stroke({{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}})},
      TDigit_Strokes{Stroke({{0.8, 1.4}, {2.4, 0}, {2.4, 6}})},
      TDigit_Strokes{Stroke({{0, 0}, {4, 0}, {4, 2.6}, {0, 6}, {4, 6}})},
      TDigit_Strokes{Stroke({{0, 0}, {4, 0}, {4, 6}, {0, 6}}), Stroke({{1, 3}, {4, 3}})},
      TDigit_Strokes{Stroke({{3, 6}, {3, 0}, {0, 4}, {4, 4}})},
      TDigit_Strokes{Stroke({{4, 0}, {0, 0}, {0, 3}, {4, 3}, {4, 6}, {0, 6}})},
      TDigit_Strokes{Stroke({{4, 0}, {0, 0}, {0, 6}, {4, 6}, {4, 3}, {0, 3}})},
      TDigit_Strokes{Stroke({{0, 0}, {4, 0}, {1.4, 6}})},
      TDigit_Strokes{Stroke({{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}), Stroke({{0, 3}, {4, 3}})},
      TDigit_Strokes{Stroke({{0, 6}, {4, 6}, {4, 0}, {0, 0}, {0, 3}, {4, 3}})},
  };
  return Table;
}
constexpr double Digit_Advance = 6.0;  // a digit's 4 units and a gap of 2

// How many decimal digits a count has.
int Digit_Count(std::uint32_t Count)
{
  int Length = 1;
  for (std::uint32_t Rest = Count / 10; Rest > 0; Rest /= 10)
    ++Length;
  return Length;
}

// Where a stacked cell's count of Digits digits stands: a badge at the cell's bottom-right corner,
// its digits Unit high sixths apart, inside Padding.
class TCount_Badge
{
public:
  TCount_Badge(const QRect& Cell, int Digits)
  {
    const double Height = std::clamp(Cell.height() * 0.26, 6.0, 14.0);
    Unit = Height / 6.0;
    const double Width = (Digits * Digit_Advance - 2.0) * Unit;
    Padding = std::max(1.5, 1.2 * Unit);
    Rect = QRectF(Cell.right() + 1 - 2.0 - Width - 2 * Padding, Cell.bottom() + 1 - 2.0 - Height - 2 * Padding,
                  Width + 2 * Padding, Height + 2 * Padding);
  }

  QRectF Rect;
  double Unit = 1.0;
  double Padding = 1.5;
};

// The number of a stacked cell in a small white badge at the cell's bottom-right corner.
void Draw_Count(QPainter& Painter, const QRect& Cell, std::uint32_t Count)
{
  char Text[12];
  int Length = 0;
  for (std::uint32_t Rest = Count; Rest > 0 || Length == 0; Rest /= 10)
    Text[Length++] = static_cast<char>('0' + Rest % 10);
  const TCount_Badge Place(Cell, Length);
  const QRectF& Badge = Place.Rect;
  const double Unit = Place.Unit;
  const double Padding = Place.Padding;
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Count_Badge_Colour);
  Painter.drawRoundedRect(Badge, Padding, Padding);

  QPen Stroke(Count_Digit_Colour, std::max(1.0, Unit * 1.05), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  Painter.setPen(Stroke);
  Painter.setBrush(Qt::NoBrush);
  const QPointF Start = Badge.topLeft() + QPointF(Padding, Padding);
  for (int Place = 0; Place < Length; ++Place)
  {
    const TDigit_Strokes& Digit = Digits()[static_cast<std::size_t>(Text[Length - 1 - Place] - '0')];
    const QPointF Corner = Start + QPointF(Place * Digit_Advance * Unit, 0);
    for (const TDigit_Stroke& Line : Digit)
    {
      if (Line.Length == 0)
        continue;
      std::array<QPointF, 6> Points;
      for (std::size_t Point = 0; Point < static_cast<std::size_t>(Line.Length); ++Point)
        Points[Point] = Corner + Line.Points[Point] * Unit;
      Painter.drawPolyline(Points.data(), Line.Length);
    }
  }
}

// A frame of Thickness pixels just inside Outer.
void Fill_Frame(QPainter& Painter, const QRect& Outer, int Thickness, const QColor& Colour)
{
  Painter.fillRect(QRect(Outer.left(), Outer.top(), Outer.width(), Thickness), Colour);
  Painter.fillRect(QRect(Outer.left(), Outer.bottom() + 1 - Thickness, Outer.width(), Thickness), Colour);
  Painter.fillRect(QRect(Outer.left(), Outer.top() + Thickness, Thickness, Outer.height() - 2 * Thickness), Colour);
  Painter.fillRect(QRect(Outer.right() + 1 - Thickness, Outer.top() + Thickness, Thickness,
                         Outer.height() - 2 * Thickness),
                   Colour);
}

// The arrow of a cell of Size whose top-left corner is at 0, 0. Beside a count of Count_Digits
// digits (0: none) it takes the largest square clear of the count's badge, above it or left of it,
// so that the two never meet at any cell size.
void Draw_Arrow(QPainter& Painter, QSize Size, std::uint8_t Direction, int Count_Digits, const QColor& Mark)
{
  QRectF Room(QPointF(0, 0), QSizeF(Size));
  if (Count_Digits > 0)
  {
    const QRectF Badge = TCount_Badge(QRect(QPoint(0, 0), Size), Count_Digits).Rect;
    const QRectF Above(0, 0, Size.width(), Badge.top());
    const QRectF Left(0, 0, Badge.left(), Size.height());
    const auto Side_Of = [](const QRectF& Area) { return std::min(Area.width(), Area.height()); };
    Room = Side_Of(Above) >= Side_Of(Left) ? Above : Left;
  }
  const double Side = std::min(Room.width(), Room.height());
  const QPointF Centre = Room.center();
  std::array<QPointF, Arrow_Up.size()> Points;
  for (std::size_t Point = 0; Point < Points.size(); ++Point)
    Points[Point] = Centre + Turned(Arrow_Up[Point], Direction) * Side;
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Mark);
  Painter.drawPolygon(Points.data(), static_cast<int>(Points.size()));
}

// Too small for digits: a corner cut off the top right says "more than one".
void Draw_Corner(QPainter& Painter, QSize Size, const QColor& Mark)
{
  const double Cut = Size.width() * 0.4;
  const QPointF Corner(Size.width(), 0);
  const std::array<QPointF, 3> Points{Corner - QPointF(Cut, 0), Corner, Corner + QPointF(0, Cut)};
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Mark);
  Painter.drawPolygon(Points.data(), static_cast<int>(Points.size()));
}

// The marks of one paint, each drawn once per kind and cell size and then copied into every cell
// that shows it: cells come in at most two widths and two heights, and a map shows few kinds.
class TMark_Pictures
{
public:
  explicit TMark_Pictures(double Pixel_Ratio) : Pixel_Ratio(Pixel_Ratio) {}

  const QImage& Arrow(std::uint8_t Direction, int Count_Digits, bool Dark, QSize Size)
  {
    return Picture(std::uint64_t{1} << 40 | std::uint64_t(Count_Digits) << 16 | std::uint64_t{Direction} << 1 | Dark,
                   Size, [&](QPainter& Painter) { Draw_Arrow(Painter, Size, Direction, Count_Digits, Mark_Colour(Dark)); });
  }

  const QImage& Corner(bool Dark, QSize Size)
  {
    return Picture(std::uint64_t{2} << 40 | Dark, Size,
                   [&](QPainter& Painter) { Draw_Corner(Painter, Size, Mark_Colour(Dark)); });
  }

  const QImage& Count(std::uint32_t Count, QSize Size)
  {
    return Picture(std::uint64_t{3} << 40 | Count, Size,
                   [&](QPainter& Painter) { Draw_Count(Painter, QRect(QPoint(0, 0), Size), Count); });
  }

private:
  class TEntry
  {
  public:
    std::uint64_t Kind = 0;
    QSize Size;
    QImage Picture;
  };

  template <typename TDraw> const QImage& Picture(std::uint64_t Kind, QSize Size, TDraw&& Draw)
  {
    for (const TEntry& Entry : Entries)
      if (Entry.Kind == Kind && Entry.Size == Size)
        return Entry.Picture;
    // Drawn at the device's own pixel ratio, so that marks stay sharp on a high-density screen.
    QImage Made(QSize(static_cast<int>(std::ceil(Size.width() * Pixel_Ratio)),
                      static_cast<int>(std::ceil(Size.height() * Pixel_Ratio))),
                QImage::Format_ARGB32_Premultiplied);
    Made.setDevicePixelRatio(Pixel_Ratio);
    Made.fill(Qt::transparent);
    QPainter Painter(&Made);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Draw(Painter);
    Painter.end();
    Entries.push_back(TEntry{Kind, Size, std::move(Made)});
    return Entries.back().Picture;
  }

  double Pixel_Ratio;
  // Never more than a few dozen: a linear search beats any map here. A deque keeps references stable.
  std::deque<TEntry> Entries;
};

// The half-open range of columns (or rows) whose cells meet the pixels From to To, inclusive.
void Visible_Range(double Origin, double Cell_Size, int From, int To, std::uint32_t Count, std::uint32_t& First,
                   std::uint32_t& Last)
{
  const double Low = std::floor((From - Origin) / Cell_Size) - 1.0;
  const double High = std::ceil((To + 1 - Origin) / Cell_Size) + 1.0;
  First = static_cast<std::uint32_t>(std::clamp(Low, 0.0, double(Count)));
  Last = static_cast<std::uint32_t>(std::clamp(High, 0.0, double(Count)));
}
}

int TMap_Geometry::Column_Edge(std::uint32_t Column) const
{
  return static_cast<int>(std::lround(Origin.x() + Column * Cell_Size));
}

int TMap_Geometry::Row_Edge(std::uint32_t Row) const
{
  return static_cast<int>(std::lround(Origin.y() + Row * Cell_Size));
}

QRect TMap_Geometry::Cell_Rect(std::uint32_t X, std::uint32_t Y) const
{
  return QRect(QPoint(Column_Edge(X), Row_Edge(Y)), QPoint(Column_Edge(X + 1) - 1, Row_Edge(Y + 1) - 1));
}

QRect TMap_Geometry::Map_Rect(const TTMF_Map_Layout& Layout) const
{
  return QRect(QPoint(Column_Edge(0), Row_Edge(0)),
               QPoint(Column_Edge(Layout.Width) - 1, Row_Edge(Layout.Height) - 1));
}

bool TMap_Geometry::Cell_At(const TTMF_Map_Layout& Layout, QPoint Pixel, std::uint32_t& X, std::uint32_t& Y) const
{
  if (!Map_Rect(Layout).contains(Pixel))
    return false;
  // A first guess from the pixel's centre, then the rounded edges decide, as the painting does.
  const auto Locate = [this](double Origin_Part, int Pixel_Part, std::uint32_t Count, auto Edge)
  {
    double Guess = std::floor((Pixel_Part + 0.5 - Origin_Part) / Cell_Size);
    auto Index = static_cast<std::uint32_t>(std::clamp(Guess, 0.0, double(Count - 1)));
    while (Index > 0 && (this->*Edge)(Index) > Pixel_Part)
      --Index;
    while (Index + 1 < Count && (this->*Edge)(Index + 1) <= Pixel_Part)
      ++Index;
    return Index;
  };
  X = Locate(Origin.x(), Pixel.x(), Layout.Width, &TMap_Geometry::Column_Edge);
  Y = Locate(Origin.y(), Pixel.y(), Layout.Height, &TMap_Geometry::Row_Edge);
  return true;
}

TMap_Geometry Map_Fit_Geometry(const TTMF_Map_Layout& Layout, const QRectF& Area, double Margin)
{
  // The two margins never take more than a quarter of the area's smaller side.
  const double Used_Margin = std::min(Margin, std::min(Area.width(), Area.height()) / 8.0);
  const double Across = (Area.width() - 2 * Used_Margin) / Layout.Width;
  const double Down = (Area.height() - 2 * Used_Margin) / Layout.Height;
  TMap_Geometry Geometry;
  Geometry.Cell_Size = std::max(std::min(Across, Down), 0.01);
  Geometry.Origin = Area.center() - QPointF(Layout.Width * Geometry.Cell_Size, Layout.Height * Geometry.Cell_Size) / 2;
  return Geometry;
}

QColor Map_Name_Colour(std::uint8_t Colour_Index)
{
  return QColor::fromRgb(Slot_Colour(Colour_Index));
}

namespace
{
// The part of the grid one paint shows: the columns and rows that meet the exposed area, the pixel
// edges of each, and the block each cell shows. Every layer of the picture draws from it.
class TShown_Cells
{
public:
  TShown_Cells(const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry, const QRect& Exposed,
               std::int64_t Selected_Block)
      : Layout(Layout), Geometry(Geometry)
  {
    Visible_Range(Geometry.Origin.x(), Geometry.Cell_Size, Exposed.left(), Exposed.right(), Layout.Width,
                  First_Column, Last_Column);
    Visible_Range(Geometry.Origin.y(), Geometry.Cell_Size, Exposed.top(), Exposed.bottom(), Layout.Height,
                  First_Row, Last_Row);
    if (Empty())
      return;
    Column_Edges.resize(Last_Column - First_Column + 1);
    for (std::uint32_t Column = First_Column; Column <= Last_Column; ++Column)
      Column_Edges[Column - First_Column] = Geometry.Column_Edge(Column);
    Row_Edges.resize(Last_Row - First_Row + 1);
    for (std::uint32_t Row = First_Row; Row <= Last_Row; ++Row)
      Row_Edges[Row - First_Row] = Geometry.Row_Edge(Row);
    Selected = Selected_Block >= 0 && Selected_Block <= 0xFFFFFFFF
                   ? Layout.Find(static_cast<std::uint32_t>(Selected_Block))
                   : nullptr;
    Selected_Cell = Selected ? std::size_t{Selected->Y} * Layout.Width + Selected->X : Layout.Cells.size();
  }

  [[nodiscard]] bool Empty() const { return First_Column >= Last_Column || First_Row >= Last_Row; }

  [[nodiscard]] QRect Cell_Rect(std::uint32_t X, std::uint32_t Y) const
  {
    const int Left = Column_Edges[X - First_Column];
    const int Top = Row_Edges[Y - First_Row];
    return QRect(Left, Top, Column_Edges[X - First_Column + 1] - Left, Row_Edges[Y - First_Row + 1] - Top);
  }

  [[nodiscard]] QRect Grid_Rect() const
  {
    return QRect(QPoint(Column_Edges.front(), Row_Edges.front()),
                 QPoint(Column_Edges.back() - 1, Row_Edges.back() - 1));
  }

  // The block a cell shows: its highest, or the selected block in the selected cell, so that
  // stepping through a stack shows each block in turn. Nothing for an empty cell.
  [[nodiscard]] const TTMF_Map_Block* Shown_Block(std::size_t Cell) const
  {
    if (Layout.Cells.empty() || Layout.Cells[Cell].Count == 0)
      return nullptr;
    return Cell == Selected_Cell ? Selected : &Layout.Blocks[Layout.Cells[Cell].First];
  }

  // Calls Each(X, Y, Cell, Block) for every shown cell that holds a block, row by row.
  template <typename TEach> void For_Each_Block_Cell(TEach&& Each) const
  {
    for (std::uint32_t Y = First_Row; Y < Last_Row; ++Y)
      for (std::uint32_t X = First_Column; X < Last_Column; ++X)
      {
        const std::size_t Cell = std::size_t{Y} * Layout.Width + X;
        if (const TTMF_Map_Block* Block = Shown_Block(Cell))
          Each(X, Y, Cell, *Block);
      }
  }

  const TTMF_Map_Layout& Layout;
  const TMap_Geometry& Geometry;
  std::uint32_t First_Column = 0;
  std::uint32_t Last_Column = 0;
  std::uint32_t First_Row = 0;
  std::uint32_t Last_Row = 0;
  std::vector<int> Column_Edges;
  std::vector<int> Row_Edges;
  const TTMF_Map_Block* Selected = nullptr;
  std::size_t Selected_Cell = 0;
};

void Paint_Background(QPainter& Painter, const QRect& Exposed)
{
  Painter.fillRect(Exposed, QColor::fromRgb(Map_Page_Colour));
}

// Whether the painter puts an opaque picture's pixels on its device one for one, exactly as it fills
// whole-pixel rectangles: a raster device at a pixel ratio of 1, moved by whole pixels only,
// painting over at full opacity.
bool Copies_Pixels_One_For_One(const QPainter& Painter)
{
  const QPaintDevice* Device = Painter.device();
  const QPaintEngine* Engine = Painter.paintEngine();
  const QTransform Transform = Painter.deviceTransform();
  return Device && Engine && Engine->type() == QPaintEngine::Raster && Device->devicePixelRatioF() == 1.0 &&
         Transform.type() <= QTransform::TxTranslate && Transform.dx() == std::round(Transform.dx()) &&
         Transform.dy() == std::round(Transform.dy()) && Painter.opacity() == 1.0 &&
         Painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The cells as Paint_Cells fills them, written pixel by pixel into one picture of the exposed part
// of the grid and copied onto the device at once: a fitted big map has cells of a pixel or two,
// where one rectangle per cell would cost a call each.
void Paint_Cell_Pixels(QPainter& Painter, const TShown_Cells& Shown, const QRect& Exposed)
{
  // Cells ahead whose block is asked for while this one is painted: after a turn the stacks stand
  // in another order than the rows of cells, so a row reads blocks far apart, each a miss.
  constexpr std::size_t Fetch_Distance = 16;
  const QRect Area = Shown.Grid_Rect().intersected(Exposed);
  if (Area.isEmpty())
    return;
  QImage Pixels(Area.size(), QImage::Format_RGB32);
  const auto Line_Of = [&](int Y) { return reinterpret_cast<QRgb*>(Pixels.scanLine(Y - Area.top())); };
  for (std::uint32_t Row = Shown.First_Row; Row < Shown.Last_Row; ++Row)
  {
    const int Top = std::max(Shown.Row_Edges[Row - Shown.First_Row], Area.top());
    const int Bottom = std::min(Shown.Row_Edges[Row - Shown.First_Row + 1], Area.bottom() + 1);
    if (Top >= Bottom)
      continue;
    // The row's first pixel line, cell by cell, then copied into the row's other lines.
    QRgb* const First_Line = Line_Of(Top);
    for (std::uint32_t Column = Shown.First_Column; Column < Shown.Last_Column; ++Column)
    {
      const int Left = std::max(Shown.Column_Edges[Column - Shown.First_Column], Area.left());
      const int Right = std::min(Shown.Column_Edges[Column - Shown.First_Column + 1], Area.right() + 1);
      if (Left >= Right)
        continue;
      const std::size_t Cell = std::size_t{Row} * Shown.Layout.Width + Column;
      // Written out here: the compiler drops a prefetch made in a function of its own, which it
      // takes for one without effects.
      if (const std::size_t Ahead = Cell + Fetch_Distance;
          Ahead < Shown.Layout.Cells.size() && Shown.Layout.Cells[Ahead].Count != 0)
        __builtin_prefetch(Shown.Layout.Blocks.data() + Shown.Layout.Cells[Ahead].First);
      const TTMF_Map_Block* Block = Shown.Shown_Block(Cell);
      const QRgb Colour = Block ? Slot_Colour(Slot_Of(*Block)) : Map_Empty_Cell_Colour;
      std::fill(First_Line + (Left - Area.left()), First_Line + (Right - Area.left()), Colour);
    }
    for (int Y = Top + 1; Y < Bottom; ++Y)
      std::copy(First_Line, First_Line + Area.width(), Line_Of(Y));
  }
  Painter.drawImage(Area.topLeft(), Pixels);
}

// The cells: as pixels where the painter copies them one for one, else filled a colour at a time,
// one brush change per colour and one batched call, which any device and transform take.
void Paint_Cells(QPainter& Painter, const TShown_Cells& Shown, const QRect& Exposed)
{
  if (Copies_Pixels_One_For_One(Painter))
    return Paint_Cell_Pixels(Painter, Shown, Exposed);
  Painter.fillRect(Shown.Grid_Rect(), QColor::fromRgb(Map_Empty_Cell_Colour));
  std::array<std::uint32_t, Colour_Slots + 1> Slot_Starts{};
  Shown.For_Each_Block_Cell([&](std::uint32_t, std::uint32_t, std::size_t, const TTMF_Map_Block& Block) {
    ++Slot_Starts[Slot_Of(Block) + 1];
  });
  for (std::size_t Slot = 0; Slot < Colour_Slots; ++Slot)
    Slot_Starts[Slot + 1] += Slot_Starts[Slot];
  std::vector<QRect> Rects(Slot_Starts.back());
  std::array<std::uint32_t, Colour_Slots> Slot_Next{};
  std::copy(Slot_Starts.begin(), Slot_Starts.end() - 1, Slot_Next.begin());
  Shown.For_Each_Block_Cell([&](std::uint32_t X, std::uint32_t Y, std::size_t, const TTMF_Map_Block& Block) {
    Rects[Slot_Next[Slot_Of(Block)]++] = Shown.Cell_Rect(X, Y);
  });
  Painter.setPen(Qt::NoPen);
  for (std::size_t Slot = 0; Slot < Colour_Slots; ++Slot)
  {
    const std::uint32_t Count = Slot_Starts[Slot + 1] - Slot_Starts[Slot];
    if (Count == 0)
      continue;
    Painter.setBrush(QColor::fromRgb(Slot_Colour(Slot)));
    Painter.drawRects(Rects.data() + Slot_Starts[Slot], static_cast<int>(Count));
  }
}

// Light lines between cells, strong ones every 8, each on a cell's first pixel column and row, and the
// border just past the grid.
void Paint_Grid(QPainter& Painter, const TShown_Cells& Shown)
{
  std::vector<QLine> Light_Lines;
  std::vector<QLine> Strong_Lines;
  const double Cell_Size = Shown.Geometry.Cell_Size;
  const bool Light = Cell_Size >= Least_Cell_For_Light_Lines;
  const bool Strong = Cell_Size * 8 >= Least_Block_Of_8_For_Strong_Lines;
  const QRect Grid = Shown.Grid_Rect();
  const auto Add_Line = [&](std::uint32_t Place, std::uint32_t Count, QLine Line) {
    if (Place == 0 || Place == Count)
      return;
    if (Place % 8 == 0 ? Strong : Light)
      (Place % 8 == 0 ? Strong_Lines : Light_Lines).push_back(Line);
  };
  for (std::uint32_t Column = Shown.First_Column; Column <= Shown.Last_Column; ++Column)
  {
    const int X = Shown.Column_Edges[Column - Shown.First_Column];
    Add_Line(Column, Shown.Layout.Width, QLine(X, Grid.top(), X, Grid.bottom()));
  }
  for (std::uint32_t Row = Shown.First_Row; Row <= Shown.Last_Row; ++Row)
  {
    const int Y = Shown.Row_Edges[Row - Shown.First_Row];
    Add_Line(Row, Shown.Layout.Height, QLine(Grid.left(), Y, Grid.right(), Y));
  }
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(Light_Line_Colour, 0));
  Painter.drawLines(Light_Lines.data(), static_cast<int>(Light_Lines.size()));
  Painter.setPen(QPen(Strong_Line_Colour, 0));
  Painter.drawLines(Strong_Lines.data(), static_cast<int>(Strong_Lines.size()));
  Painter.setPen(QPen(Border_Colour, 0));
  Painter.drawRect(Shown.Geometry.Map_Rect(Shown.Layout).adjusted(-1, -1, 0, 0));
}

// The direction arrows and the marks of stacked cells, once cells are large enough for them.
void Paint_Marks(QPainter& Painter, const TShown_Cells& Shown)
{
  const double Cell_Size = Shown.Geometry.Cell_Size;
  const bool Arrows = Cell_Size >= Least_Cell_For_Arrows;
  const bool Marks = Cell_Size >= Least_Cell_For_Stack_Marks;
  if (!Arrows && !Marks)
    return;
  TMark_Pictures Pictures(Painter.device() ? Painter.device()->devicePixelRatioF() : 1.0);
  const TTMF_Map_Layout& Layout = Shown.Layout;
  Shown.For_Each_Block_Cell([&](std::uint32_t X, std::uint32_t Y, std::size_t Cell, const TTMF_Map_Block& Block) {
    const QRect Rect = Shown.Cell_Rect(X, Y);
    const bool Dark = Dark_Marks(Block.Colour);
    const std::uint32_t Count = Layout.Cells[Cell].Count;
    const bool Counted = Count >= 2 && Cell_Size >= Least_Cell_For_Counts;
    // A direction above 3 is no direction the game knows: no arrow rather than a guess.
    if (Arrows && Block.Direction <= 3)
      Painter.drawImage(Rect.topLeft(),
                        Pictures.Arrow(Block.Direction, Counted ? Digit_Count(Count) : 0, Dark, Rect.size()));
    if (Marks && Count >= 2)
      Painter.drawImage(Rect.topLeft(), Counted ? Pictures.Count(Count, Rect.size()) : Pictures.Corner(Dark, Rect.size()));
  });
}

// The outline round the selected block's cell, never smaller than Least_Outline_Side.
void Paint_Selection(QPainter& Painter, const TShown_Cells& Shown)
{
  if (!Shown.Selected)
    return;
  QRect Outline = Shown.Geometry.Cell_Rect(Shown.Selected->X, Shown.Selected->Y);
  if (Outline.width() < Least_Outline_Side || Outline.height() < Least_Outline_Side)
    Outline = QRect(Outline.center() - QPoint(Least_Outline_Side / 2, Least_Outline_Side / 2),
                    QSize(Least_Outline_Side, Least_Outline_Side));
  const int Thickness = std::clamp(static_cast<int>(std::lround(Shown.Geometry.Cell_Size * 0.1)), 2, 5);
  // Black round the outside, white inside: one of the two stands out on any colour.
  Fill_Frame(Painter, Outline.adjusted(-Thickness, -Thickness, Thickness, Thickness), Thickness, Qt::black);
  Fill_Frame(Painter, Outline, Thickness, Qt::white);
}
}

void Map_Paint(QPainter& Painter, const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry,
               const TMap_Paint_Options& Options)
{
  const QSize Device_Size = Painter.device() ? QSize(Painter.device()->width(), Painter.device()->height()) : QSize();
  const QRect Exposed = Options.Exposed.isEmpty() ? QRect(QPoint(0, 0), Device_Size) : Options.Exposed;
  Painter.save();
  Painter.setClipRect(Exposed, Qt::IntersectClip);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Paint_Background(Painter, Exposed);
  const TShown_Cells Shown(Layout, Geometry, Exposed, Options.Selected_Block);
  if (!Shown.Empty())
  {
    Paint_Cells(Painter, Shown, Exposed);
    Paint_Grid(Painter, Shown);
    Paint_Marks(Painter, Shown);
    Paint_Selection(Painter, Shown);
  }
  Painter.restore();
}

QImage Map_Render_Image(const TTMF_Map_Layout& Layout, QSize Size, std::int64_t Selected_Block)
{
  if (Size.isEmpty())
    return {};
  QImage Image(Size, QImage::Format_RGB32);
  TMap_Paint_Options Options;
  Options.Selected_Block = Selected_Block;
  Options.Exposed = Image.rect();
  QPainter Painter(&Image);
  Map_Paint(Painter, Layout, Map_Fit_Geometry(Layout, QRectF(Image.rect())), Options);
  Painter.end();
  return Image;
}
