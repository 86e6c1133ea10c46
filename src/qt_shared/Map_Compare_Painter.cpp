/*
 * Draws the marks of a map comparison with a painter that already holds the map's picture. The
 * differences are walked once, those off the grid or out of view are passed over, and the rest get
 * a colour and shapes chosen by their kind of change; the selected one is held back and painted
 * last. Drawing and the test for what is in view take their cells from the same function, so a
 * mark that reaches further out also needs a wider margin in that test. Each shape sets the pen
 * and brush it needs, so shapes do not depend on what was drawn before them.
 */
#include "qt_shared/Map_Compare_Painter.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{
// A cell smaller than this is marked as if it were this large, so that a mark stays visible on a
// map fitted into a small page.
constexpr int Least_Marked_Side = 8;
// From this cell size on, a removed cell is crossed and a changed one flagged.
constexpr double Least_Cell_For_Details = 9.0;

const QColor Halo_Colour(255, 255, 255, 235);

// An eighth of the cell, held to 2 to 4 pixels: a cell of 10 gives 2, 24 gives 3, 40 gives 4.
int Pen_Width(const TMap_Geometry& Geometry)
{
  return std::clamp(static_cast<int>(std::lround(Geometry.Cell_Size / 8.0)), 2, 4);
}

QRect Marked_Rect(const TMap_Geometry& Geometry, const TTMF_Compared_Block& Block)
{
  QRect Cell = Geometry.Cell_Rect(Block.X, Block.Y);
  // One short side is enough to replace both. A cell covering 100 to 103 has its centre at 101 and
  // is marked from 97 to 104.
  if (Cell.width() < Least_Marked_Side || Cell.height() < Least_Marked_Side)
    Cell = QRect(Cell.center() - QPoint(Least_Marked_Side / 2, Least_Marked_Side / 2),
                 QSize(Least_Marked_Side, Least_Marked_Side));
  return Cell;
}

// Layout.Height bounds Y, the grid's second direction.
bool On_Grid(const TTMF_Map_Layout& Layout, const TTMF_Compared_Block& Block)
{
  return Block.X < Layout.Width && Block.Y < Layout.Height;
}

void Outline(QPainter& Painter, const QRect& Cell, const QColor& Colour, int Width, Qt::PenStyle Style)
{
  QPen Pen(Colour, Width, Style, Qt::SquareCap, Qt::MiterJoin);
  Painter.setPen(Pen);
  Painter.setBrush(Qt::NoBrush);
  // The pen straddles the path: inset by half its width, the outline stays inside the cell.
  const double Inset = Width / 2.0;
  // With a width of 3, a cell from 0 to 10 gets a path from 1.5 to 8.5, and the pen covers exactly
  // 0 to 10.
  Painter.drawRect(QRectF(Cell).adjusted(Inset, Inset, -Inset, -Inset));
}

void Cross(QPainter& Painter, const QRect& Cell, const QColor& Colour, int Width)
{
  Painter.setPen(QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap));
  // A quarter is left free on each side, so a 20-pixel cell is crossed over its middle 10.
  const QRectF Inner = QRectF(Cell).adjusted(Cell.width() * 0.25, Cell.height() * 0.25, -Cell.width() * 0.25,
                                              -Cell.height() * 0.25);
  Painter.drawLine(Inner.topLeft(), Inner.bottomRight());
  Painter.drawLine(Inner.topRight(), Inner.bottomLeft());
}

void Corner_Flag(QPainter& Painter, const QRect& Cell, const QColor& Colour)
{
  const double Side = std::max(4.0, Cell.width() * 0.4);
  // QRect::right() is the last pixel inside, one less than left plus width; adding 1 puts the
  // corner on the true edge.
  const QPointF Corner(Cell.right() + 1.0, Cell.top());
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Colour);
  Painter.drawPolygon(QPolygonF({Corner, Corner - QPointF(Side, 0), Corner + QPointF(0, Side)}));
}

// A line from the old cell's centre to the new one's, ending in an arrowhead at the new cell's edge.
void Move_Line(QPainter& Painter, const QRect& From, const QRect& To, const QColor& Colour, int Width)
{
  const QLineF Line(QRectF(From).center(), QRectF(To).center());
  // Cells with the same X and Y share a centre, and a line without length has no direction for an
  // arrowhead.
  if (Line.length() < 1.0)
    return;
  Painter.setPen(QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap));
  Painter.setBrush(Colour);
  const double Head = std::max(6.0, Width * 3.0);
  // The arrow ends where the line enters the new cell, so that the head never hides the cell.
  const double Inside = std::min(To.width(), To.height()) / 2.0;
  // Line length 40, a new cell 20 wide and Width 2: the head is 6 long, the tip lies at 30 and the
  // shaft stops at 24. On a short line the tip may enter the cell, so that the head keeps its full
  // length.
  const double End_Length = std::max(Head, Line.length() - Inside);
  QLineF Shaft = Line;
  Shaft.setLength(End_Length);
  QLineF Back = Shaft;
  Back.setLength(std::max(0.0, End_Length - Head));
  Painter.drawLine(Line.p1(), Back.p2());
  const QPointF Tip = Shaft.p2();
  // The head's direction turned by 90 degrees and halved, which makes the head as broad at its
  // base as it is long.
  const QPointF Normal = QPointF(-(Tip - Back.p2()).y(), (Tip - Back.p2()).x()) * 0.5;
  Painter.setPen(Qt::NoPen);
  Painter.drawPolygon(QPolygonF({Tip, Back.p2() + Normal, Back.p2() - Normal}));
  Painter.drawEllipse(Line.p1(), Width * 1.2, Width * 1.2);
}

// The area a difference's marks cover, for the exposed-area test.
QRect Mark_Area(const TMap_Geometry& Geometry, const TTMF_Block_Difference& Difference, int Margin)
{
  // For a move, the rectangle round both cells also holds the line, which runs from centre to
  // centre.
  QRect Area = Marked_Rect(Geometry, Map_Compare_Cell(Difference));
  if (Difference.Change == TTMF_Block_Change::Moved)
    Area = Area.united(Marked_Rect(Geometry, Difference.Old));
  return Area.adjusted(-Margin, -Margin, Margin, Margin);
}

void Paint_Difference(QPainter& Painter, const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry,
                      const TTMF_Block_Difference& Difference, int Width, bool Selected)
{
  const QColor Colour = Map_Compare_Colour(Difference.Change);
  const TTMF_Compared_Block& Block = Map_Compare_Cell(Difference);
  // The outline stands round the cell, over its neighbours' edges, so that the cell's own colour
  // stays whole and the mark shows against any colour round it.
  const QRect Cell = Marked_Rect(Geometry, Block).adjusted(-Width + 1, -Width + 1, Width - 1, Width - 1);
  const bool Details = Geometry.Cell_Size >= Least_Cell_For_Details;
  // The halo must come first. Its pen is three widths broad and starts one width further out, so
  // the coloured outline covers its middle and leaves a white band on both sides.
  if (Selected)
    Outline(Painter, Cell.adjusted(-Width, -Width, Width, Width), Halo_Colour, Width * 3, Qt::SolidLine);
  switch (Difference.Change)
  {
  case TTMF_Block_Change::Added:
    Outline(Painter, Cell, Colour, Width, Qt::SolidLine);
    break;
  case TTMF_Block_Change::Removed:
    // Below the detail size a removed cell differs from an added one by colour alone.
    Outline(Painter, Cell, Colour, Width, Details ? Qt::DashLine : Qt::SolidLine);
    if (Details)
      Cross(Painter, Cell, Colour, Width);
    break;
  case TTMF_Block_Change::Moved:
    // When the old cell is off the grid, only the new cell is outlined. Otherwise the line goes
    // first, so that the new cell's outline lies over it.
    if (On_Grid(Layout, Difference.Old))
    {
      const QRect From = Marked_Rect(Geometry, Difference.Old).adjusted(-Width + 1, -Width + 1, Width - 1, Width - 1);
      Outline(Painter, From, Colour, std::max(1, Width / 2), Qt::DotLine);
      Move_Line(Painter, From, Cell, Colour, Width);
    }
    Outline(Painter, Cell, Colour, Width, Qt::SolidLine);
    break;
  case TTMF_Block_Change::Turned:
  case TTMF_Block_Change::Changed:
    Outline(Painter, Cell, Colour, Width, Qt::SolidLine);
    if (Details)
      Corner_Flag(Painter, Cell, Colour);
    break;
  }
}
}

QColor Map_Compare_Colour(TTMF_Block_Change Change)
{
  switch (Change)
  {
  case TTMF_Block_Change::Added:
    return QColor(0x1E, 0xA0, 0x3C);
  case TTMF_Block_Change::Removed:
    return QColor(0xD7, 0x26, 0x1E);
  case TTMF_Block_Change::Moved:
    return QColor(0x1F, 0x5F, 0xE0);
  case TTMF_Block_Change::Turned:
    return QColor(0x9B, 0x3F, 0xD9);
  case TTMF_Block_Change::Changed:
    return QColor(0xF0, 0x9A, 0x00);
  }
  return QColor(Qt::black);
}

const TTMF_Compared_Block& Map_Compare_Cell(const TTMF_Block_Difference& Difference)
{
  // The result refers into Difference and must not outlive it.
  return Difference.Has_New() ? Difference.New : Difference.Old;
}

void Map_Paint_Comparison(QPainter& Painter, const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry,
                          const TTMF_Map_Comparison& Comparison, std::int64_t Selected_Difference, QRect Exposed)
{
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, true);
  // Replaces the painter's own clip until the restore at the end, so no path may leave the
  // function between save and restore.
  if (!Exposed.isEmpty())
    Painter.setClipRect(Exposed);
  const int Width = Pen_Width(Geometry);
  // The halo reaches furthest, 2 * Width - 1 beyond the marked cell (7 at Width 4), well within
  // this margin.
  const int Margin = Width * 4;
  for (std::size_t Index = 0; Index < Comparison.Blocks.size(); ++Index)
  {
    const TTMF_Block_Difference& Difference = Comparison.Blocks[Index];
    if (static_cast<std::int64_t>(Index) == Selected_Difference || !On_Grid(Layout, Map_Compare_Cell(Difference)))
      continue;
    // An empty rectangle meets nothing, so it has to be tested first to mean the whole device.
    if (Exposed.isEmpty() || Mark_Area(Geometry, Difference, Margin).intersects(Exposed))
      Paint_Difference(Painter, Layout, Geometry, Difference, Width, false);
  }
  // An index outside the list draws no selected mark. The area test is skipped here, as the clip
  // already confines the drawing.
  if (Selected_Difference >= 0 && static_cast<std::uint64_t>(Selected_Difference) < Comparison.Blocks.size())
  {
    const TTMF_Block_Difference& Difference = Comparison.Blocks[static_cast<std::size_t>(Selected_Difference)];
    if (On_Grid(Layout, Map_Compare_Cell(Difference)))
      Paint_Difference(Painter, Layout, Geometry, Difference, Width, true);
  }
  Painter.restore();
}
