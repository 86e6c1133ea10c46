/*
 * Draws a grid map of stacked blocks in a scrolling viewport and turns mouse, wheel and key input
 * into zooming, scrolling, block picks and requests sent out as signals. Painting, hit tests and
 * tooltips take their placement from Geometry(), which depends on Fit_Mode, Cell_Size, the scroll
 * bars and the viewport's size. A new or edited map therefore has a fixed order of work: the
 * group's cells are marked again, the cell size is fitted, the scroll ranges follow from it, then
 * the description and the repaint. Picks by mouse or key end in Pick_Block, which changes Selected
 * and tells the listeners. The group is different: input only reports what was asked for, and the
 * marks change when Set_Group or Clear is called.
 */
#include "gui/Map_View.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <span>
#include <utility>

namespace
{
// A tooltip lists at most this many blocks of a stack; the rest are counted.
constexpr int Most_Blocks_In_Tool_Tip = 12;
// The width of the frame that shows the keyboard focus, in pixels.
constexpr int Focus_Frame_Width = 2;

// The heading shown, and told to assistive technology, in place of a map.
const QString Nothing_To_Show = QStringLiteral("Nothing to show");

// Shared by the tooltip and the accessible description, so both give a block's place in the same
// words. The height Z stands between X and Y, the same order as the arguments of Move_Requested.
QString Block_Bytes_Text(const TTMF_Map_Block& Block)
{
  return QStringLiteral("X %1, Z %2, Y %3, direction %4").arg(Block.X).arg(Block.Z).arg(Block.Y).arg(Block.Direction);
}
}

TMap_View::TMap_View(QWidget* Parent) : QAbstractScrollArea(Parent)
{
  setObjectName(QStringLiteral("Map_View"));
  // Its page's caption, on the view and on the viewport that takes the pointer and paints.
  setAccessibleName(tr("Map"));
  viewport()->setObjectName(QStringLiteral("Map_View_Viewport"));
  viewport()->setAccessibleName(tr("Map"));
  // Every paint covers the whole exposed area, so Qt need not clear it first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(120, 120);
  // Showing_Map is still false here, so both scroll ranges become 0 and the description starts as
  // the text for an empty view.
  Update_Scroll_Ranges();
  Update_Description();
}

void TMap_View::Set_Map(TTMF_Map_Layout Layout, TBlock_Line_Source Line_Of)
{
  // The map and Showing_Map must be in place before the calls below: marking looks the group's
  // blocks up in the new map, and the scroll ranges stay 0 while no map is shown. Selected is left
  // alone, so its number now stands for whatever block has it in the new layout.
  Map = std::move(Layout);
  Lines = std::move(Line_Of);
  Showing_Map = true;
  Mark_Group_Cells();
  if (Fit_Mode)
    Cell_Size = Fit_Cell_Size();
  Update_Scroll_Ranges();
  Update_Description();
  viewport()->update();
}

void TMap_View::Change_Map(const std::function<void(TTMF_Map_Layout&)>& Change,
                           const std::vector<std::uint32_t>& Changed)
{
  if (!Showing_Map)
    return;
  // The cells must be noted before Change runs, because it edits Map in place and the old
  // positions are gone afterwards. The grid's size and the names are copied for the same reason.
  QRegion Changed_Area;
  for (const std::uint32_t Block : Changed)
    Changed_Area += Block_Area(Block);
  const QSize Grid(static_cast<int>(Map.Width), static_cast<int>(Map.Height));
  const std::vector<std::string> Names = Map.Names;
  Change(Map);
  // The group's marks stand on its blocks' cells, which the edit may have moved.
  Mark_Group_Cells();
  // An unchanged grid means an unchanged Geometry(), so the rectangles taken before and after the
  // edit share the same pixel coordinates and can be joined. With another width or height the
  // whole map may shift or change scale, and those rectangles would no longer cover what has to be
  // painted.
  if (Grid == QSize(static_cast<int>(Map.Width), static_cast<int>(Map.Height)) && Names == Map.Names &&
      !Changed.empty())
  {
    // The same grid in the same place and the same names (a renamed name recolours all its
    // blocks): the cells the blocks left and those they went to, where the group's marks, which
    // stand on its blocks' cells, also changed.
    for (const std::uint32_t Block : Changed)
      Changed_Area += Block_Area(Block);
    Update_Description();
    viewport()->update(Changed_Area);
    return;
  }
  // An edit may have grown the grid.
  if (Fit_Mode)
    Cell_Size = Fit_Cell_Size();
  Update_Scroll_Ranges();
  Update_Description();
  viewport()->update();
}

QRect TMap_View::Block_Area(std::uint32_t Block) const
{
  const TTMF_Map_Block* Found = Map.Find(Block);
  if (!Found)
    return QRect();
  // The outline is at least 12 pixels wide round the cell's centre, with a frame of up to 5 outside.
  const QRect Cell = Geometry().Cell_Rect(Found->X, Found->Y);
  // On a small cell the outline is larger than the cell itself, so the cell's rectangle alone
  // would leave parts of an old outline behind. A cell of 4 by 4 pixels is widened to 12 by 12 and
  // then by 6 on each side, giving 24 by 24; a cell of 30 by 30 gives 42 by 42.
  const QRect Least_Outline(Cell.center() - QPoint(6, 6), QSize(12, 12));
  return (Cell | Least_Outline).adjusted(-6, -6, 6, 6);
}

void TMap_View::Clear(const QString& Reason)
{
  Map = TTMF_Map_Layout();
  // Dropping the function also releases whatever it captured.
  Lines = nullptr;
  Showing_Map = false;
  Reason_Text = Reason;
  // Unlike Set_Map, this forgets the selection and the group, so a map shown later starts with
  // neither.
  Selected = -1;
  Group_Blocks.clear();
  Group_Cells.clear();
  Fit_Mode = true;
  Cell_Size = Fit_Cell_Size();
  Update_Scroll_Ranges();
  Update_Description();
  viewport()->update();
}

QString TMap_View::Empty_Text() const
{
  if (Showing_Map)
    return {};
  return Reason_Text.isEmpty() ? Nothing_To_Show : Nothing_To_Show + QLatin1Char('\n') + Reason_Text;
}

void TMap_View::Select_Block(int Block)
{
  // Only the cells of the block selected before and of the one selected now change; a scroll
  // into view repaints what it scrolls.
  QRegion Changed_Area = Selected >= 0 ? QRegion(Block_Area(static_cast<std::uint32_t>(Selected))) : QRegion();
  // Every negative number becomes -1. A number that is not on the map is kept: it outlines nothing
  // now, but takes effect if a later layout holds that block. The old area is taken before this
  // line and the new one after the scrolling, when Geometry() has its final offset.
  Selected = Block < 0 ? -1 : Block;
  if (const TTMF_Map_Block* Found = Selected_Map_Block())
    Scroll_Into_View(Found->X, Found->Y);
  if (Selected >= 0)
    Changed_Area += Block_Area(static_cast<std::uint32_t>(Selected));
  Update_Description();
  viewport()->update(Changed_Area);
}

void TMap_View::Show_Cell(std::uint32_t X, std::uint32_t Y)
{
  Scroll_Into_View(X, Y);
}

void TMap_View::Set_Group(const std::vector<std::uint32_t>& Blocks)
{
  // Group() hands out a reference to Group_Blocks, so a caller may pass that very vector back; the
  // copy is skipped then and only the marks are made again.
  if (&Blocks != &Group_Blocks)
    Group_Blocks = Blocks;
  const std::vector<std::uint32_t> Marked_Before = std::move(Group_Cells);
  Mark_Group_Cells();
  // Only the cells that gained or lost their mark change; past a few of them, the whole page.
  std::vector<std::uint32_t> Changed_Cells;
  // Both lists have to be sorted and free of duplicates for this, which Mark_Group_Cells sees to.
  // Cells 3, 5, 8 before and 5, 8, 9 after leave 3 and 9 to repaint.
  std::set_symmetric_difference(Marked_Before.begin(), Marked_Before.end(), Group_Cells.begin(), Group_Cells.end(),
                                std::back_inserter(Changed_Cells));
  constexpr std::size_t Most_Cells_Repainted_Alone = 64;
  if (Changed_Cells.size() > Most_Cells_Repainted_Alone)
  {
    viewport()->update();
    return;
  }
  const TMap_Geometry Placed = Geometry();
  QRegion Changed_Area;
  // The index is taken apart with the present Map.Width. That holds for the old marks too, because
  // Set_Map and Change_Map make them again whenever they change the map.
  for (const std::uint32_t Cell : Changed_Cells)
    Changed_Area += Placed.Cell_Rect(Cell % Map.Width, Cell / Map.Width);
  viewport()->update(Changed_Area);
}

void TMap_View::Mark_Group_Cells()
{
  Group_Cells.clear();
  // Blocks of the group that are not on the map are passed over but stay in Group_Blocks, so they
  // get their mark back if a later layout has them. With a width of 32, a block at X 5, Y 2 gives
  // the index 2 * 32 + 5 = 69.
  for (const std::uint32_t Block : Group_Blocks)
    if (const TTMF_Map_Block* Found = Map.Find(Block))
      Group_Cells.push_back(std::uint32_t{Found->Y} * Map.Width + Found->X);
  std::sort(Group_Cells.begin(), Group_Cells.end());
  // Several blocks of the group may stand in one cell. Its index must remain only once, or
  // Paint_Group would lay the half-transparent wash over the cell several times and make it paler
  // than the others.
  Group_Cells.erase(std::unique(Group_Cells.begin(), Group_Cells.end()), Group_Cells.end());
}

std::vector<std::uint32_t> TMap_View::Blocks_In_Cells(std::uint32_t X0, std::uint32_t Y0, std::uint32_t X1,
                                                      std::uint32_t Y1) const
{
  std::vector<std::uint32_t> Blocks;
  // The corners may come in any order, and cells beyond the grid are cut off, so a rectangle
  // wholly outside gives an empty list.
  for (std::uint32_t Y = std::min(Y0, Y1); Y <= std::max(Y0, Y1) && Y < Map.Height; ++Y)
    for (std::uint32_t X = std::min(X0, X1); X <= std::max(X0, X1) && X < Map.Width; ++X)
      for (const TTMF_Map_Block& Block : Map.Stack(X, Y))
        Blocks.push_back(Block.Block);
  // The cells were visited row by row, which is not the order of the block numbers; sorting
  // restores the order the signals promise.
  std::sort(Blocks.begin(), Blocks.end());
  return Blocks;
}

QRect TMap_View::Rubber_Band() const
{
  // A middle-button drag also sets Dragging, so the button has to be checked too, or moving the
  // map would draw a band.
  if (!Pressed || !Dragging || Pressed_Button != Qt::LeftButton)
    return {};
  return QRect(Press_Position, Band_End).normalized();
}

void TMap_View::Paint_Group(QPainter& Painter, const QRect& Exposed) const
{
  const TMap_Geometry Placed = Geometry();
  // The group shows on any cell colour: its cells lightened, each framed in amber inside a dark line.
  const QColor Wash(255, 255, 255, 110);
  const QColor Frame(255, 176, 0);
  const QColor Edge(40, 40, 40);
  for (const std::uint32_t Cell_Index : Group_Cells)
  {
    const QRect Cell = Placed.Cell_Rect(Cell_Index % Map.Width, Cell_Index / Map.Width);
    if (!Cell.intersects(Exposed))
      continue;
    Painter.fillRect(Cell, Wash);
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(Edge, 1));
    // drawRect with a pen one pixel wide reaches one pixel past the rectangle's size to the right
    // and below. Taking one off keeps the line within this cell, and so within the area Set_Group
    // repaints for it.
    Painter.drawRect(Cell.adjusted(0, 0, -1, -1));
    // The amber frame lies just inside the dark line and needs some room. Cells of 6 pixels or
    // less get only the wash and the dark line, as the frame would cover nearly all of them.
    if (Cell.width() > 6 && Cell.height() > 6)
    {
      Painter.setPen(QPen(Frame, 2));
      Painter.drawRect(Cell.adjusted(2, 2, -2, -2));
    }
  }
  const QRect Band = Rubber_Band();
  if (!Band.isEmpty())
  {
    Painter.fillRect(Band, QColor(255, 176, 0, 50));
    Painter.setPen(QPen(Edge, 1, Qt::DashLine));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(Band.adjusted(0, 0, -1, -1));
  }
}

void TMap_View::Finish_Rectangle(QPoint End, bool Add)
{
  const TMap_Geometry Placed = Geometry();
  // Cutting the band to the map lets a drag start or end outside the grid. It also keeps the
  // corner sums off a map without cells, where Width - 1 would wrap round, because the band is
  // empty then.
  const QRect Band = QRect(Press_Position, End).normalized().intersected(Placed.Map_Rect(Map));
  std::vector<std::uint32_t> Blocks;
  if (!Band.isEmpty())
  {
    // The corners' cells, each within the grid once the band is cut to it.
    const auto Cell_Of = [&Placed](QPoint Pixel, std::uint32_t& X, std::uint32_t& Y, const TTMF_Map_Layout& Layout) {
      const double Column = std::floor((Pixel.x() - Placed.Origin.x()) / Placed.Cell_Size);
      const double Row = std::floor((Pixel.y() - Placed.Origin.y()) / Placed.Cell_Size);
      X = static_cast<std::uint32_t>(std::clamp<double>(Column, 0, Layout.Width - 1));
      Y = static_cast<std::uint32_t>(std::clamp<double>(Row, 0, Layout.Height - 1));
    };
    std::uint32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    Cell_Of(Band.topLeft(), X0, Y0, Map);
    Cell_Of(Band.bottomRight(), X1, Y1, Map);
    Blocks = Blocks_In_Cells(X0, Y0, X1, Y1);
  }
  // The signal goes out even when the band missed the map. An empty list without Add then tells
  // the listener that nothing is to be selected.
  emit Cells_Selected(Blocks, Add);
}

void TMap_View::Fit_To_Page()
{
  Fit_Mode = true;
  Cell_Size = Fit_Cell_Size();
  Update_Scroll_Ranges();
  viewport()->update();
}

void TMap_View::Zoom_By(double Factor, QPointF Around)
{
  // Written as a negation so that a factor that is not a number is turned away along with zero and
  // negative ones.
  if (!Showing_Map || !(Factor > 0))
    return;
  const TMap_Geometry Before = Geometry();
  // The point in cells, independent of the zoom. With the origin at -40, cells of 16 pixels and
  // Around at 200 it is 240 / 16 = 15; at 20 pixels a cell the origin must be 200 - 15 * 20 =
  // -100, so the bar goes from Map_Margin + 40 to Map_Margin + 100.
  const QPointF Map_Point = (Around - Before.Origin) / Before.Cell_Size;
  const double Wanted = Before.Cell_Size * Factor;
  // Zooming out past the fitted size brings the map back to fitting the page.
  if (Wanted <= Fit_Cell_Size())
  {
    Fit_To_Page();
    return;
  }
  Fit_Mode = false;
  Cell_Size = std::min(Wanted, Largest_Cell_Size);
  // The ranges must be widened before the values are set below, because a scroll bar clamps a
  // value to the range it has at that moment.
  Update_Scroll_Ranges();
  // Put the map point back under Around: the origin there is Margin - scroll value.
  const QPointF Origin = Around - Map_Point * Cell_Size;
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(Map_Margin - Origin.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(Map_Margin - Origin.y())));
  viewport()->update();
}

TMap_Geometry TMap_View::Geometry() const
{
  const QRectF Area(viewport()->rect());
  // While fitting, the placement is worked out from the viewport alone and the scroll bars are not
  // read.
  if (Fit_Mode)
    return Map_Fit_Geometry(Map, Area);
  TMap_Geometry Placed;
  Placed.Cell_Size = Cell_Size;
  const double Map_Width = Map.Width * Cell_Size;
  const double Map_Height = Map.Height * Cell_Size;
  // Along a side where the map is smaller than the page, it stays centred.
  const double X = Map_Width + 2 * Map_Margin <= Area.width() ? (Area.width() - Map_Width) / 2
                                                               : Map_Margin - horizontalScrollBar()->value();
  const double Y = Map_Height + 2 * Map_Margin <= Area.height() ? (Area.height() - Map_Height) / 2
                                                                 : Map_Margin - verticalScrollBar()->value();
  Placed.Origin = QPointF(X, Y);
  return Placed;
}

QString TMap_View::Cell_Tool_Tip(std::uint32_t X, std::uint32_t Y) const
{
  const std::span<const TTMF_Map_Block> Stack = Map.Stack(X, Y);
  if (Stack.empty())
    return {};
  QStringList Text;
  if (Stack.size() > 1)
    Text << QStringLiteral("%1 blocks at X %2, Y %3, highest first:").arg(Stack.size()).arg(X).arg(Y);
  const int Shown = std::min<int>(static_cast<int>(Stack.size()), Most_Blocks_In_Tool_Tip);
  for (int Place = 0; Place < Shown; ++Place)
  {
    const TTMF_Map_Block& Block = Stack[static_cast<std::size_t>(Place)];
    // Without a line source, or when it returns an empty text, the block is named by its number.
    // Only the blocks listed are asked for, so a tall stack costs at most Most_Blocks_In_Tool_Tip
    // calls.
    const QString Line = Lines ? Lines(Block.Block) : QString();
    Text << (Line.isEmpty() ? QStringLiteral("Block %1").arg(Block.Block) : Line);
    Text << Block_Bytes_Text(Block);
  }
  if (static_cast<int>(Stack.size()) > Shown)
    Text << QStringLiteral("and %1 more").arg(static_cast<int>(Stack.size()) - Shown);
  return Text.join(QLatin1Char('\n'));
}

void TMap_View::paintEvent(QPaintEvent* Event)
{
  QPainter Painter(viewport());
  if (!Showing_Map)
  {
    Painter.fillRect(Event->rect(), palette().color(QPalette::Window));
    const QRect Area = viewport()->rect().adjusted(16, 16, -16, -16);
    QFont Heading_Font = font();
    Heading_Font.setBold(true);
    Heading_Font.setPointSizeF(Heading_Font.pointSizeF() * 1.2);
    const QFontMetrics Heading_Metrics(Heading_Font);
    const int Heading_Height = Heading_Metrics.height();
    const QRect Reason_Box = fontMetrics().boundingRect(Area, Qt::AlignHCenter | Qt::TextWordWrap, Reason_Text);
    const int Total = Heading_Height + (Reason_Text.isEmpty() ? 0 : 6 + Reason_Box.height());
    // Heading, gap and wrapped reason are centred as one piece. When they are taller than the
    // area, the top stays at the area's edge so that the heading is not pushed out of view.
    const int Top = Area.top() + std::max(0, (Area.height() - Total) / 2);
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.setFont(Heading_Font);
    Painter.drawText(QRect(Area.left(), Top, Area.width(), Heading_Height), Qt::AlignCenter, Nothing_To_Show);
    Painter.setFont(font());
    Painter.drawText(QRect(Area.left(), Top + Heading_Height + 6, Area.width(), Reason_Box.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, Reason_Text);
    return;
  }
  TMap_Paint_Options Options;
  Options.Selected_Block = Selected;
  const TMap_Geometry Placed = Geometry();
  // Each rectangle of the exposed region on its own: the cells an edit changed may lie far apart,
  // and their bounding rectangle would paint all the cells between them.
  for (const QRect& Area : Event->region())
  {
    Options.Exposed = Area;
    Map_Paint(Painter, Map, Placed, Options);
  }
  // Painted once for the whole event and not for each rectangle: a marked cell that touches two of
  // them would otherwise get its half-transparent wash twice. It comes after the map so the marks
  // lie over the cell colours, and the focus frame comes last, over both.
  Paint_Group(Painter, Event->rect());
  Paint_Focus_Frame(Painter);
}

void TMap_View::Paint_Focus_Frame(QPainter& Painter)
{
  if (!hasFocus())
    return;
  // A frame in the palette's highlight just inside the viewport: the keys act on the map now.
  const QColor Frame = palette().color(QPalette::Highlight);
  const QRect Area = viewport()->rect();
  Painter.save();
  Painter.setClipping(false);
  Painter.setPen(QPen(Frame, Focus_Frame_Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  Painter.setBrush(Qt::NoBrush);
  // A pen paints half its width on either side of the line. Moved in by half of 2 pixels, the
  // frame fills just the outer two pixels of the viewport and none of it is cut off.
  Painter.drawRect(QRectF(Area).adjusted(Focus_Frame_Width / 2.0, Focus_Frame_Width / 2.0, -Focus_Frame_Width / 2.0,
                                         -Focus_Frame_Width / 2.0));
  Painter.restore();
}

void TMap_View::focusInEvent(QFocusEvent* Event)
{
  QAbstractScrollArea::focusInEvent(Event);
  viewport()->update();
}

void TMap_View::focusOutEvent(QFocusEvent* Event)
{
  QAbstractScrollArea::focusOutEvent(Event);
  viewport()->update();
}

void TMap_View::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton && Event->button() != Qt::MiddleButton)
  {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  // A press only records where and how it began. Whether it is a click, a rectangle or a map drag
  // is settled by the later move and release.
  Pressed = true;
  Dragging = false;
  Pressed_Button = Event->button();
  Pressed_Modifiers = Event->modifiers();
  Press_Position = Event->position().toPoint();
  Last_Drag_Position = Press_Position;
  Band_End = Press_Position;
  Event->accept();
}

void TMap_View::mouseMoveEvent(QMouseEvent* Event)
{
  if (!Pressed)
  {
    QAbstractScrollArea::mouseMoveEvent(Event);
    return;
  }
  const QPoint Position = Event->position().toPoint();
  // Small shakes of the hand below the platform's drag distance still count as a click. Once
  // crossed, Dragging stays set until the release, even if the pointer returns to its start.
  if (!Dragging && (Position - Press_Position).manhattanLength() >= QApplication::startDragDistance())
  {
    Dragging = true;
    viewport()->setCursor(Pressed_Button == Qt::MiddleButton ? Qt::ClosedHandCursor : Qt::CrossCursor);
  }
  if (Dragging && Pressed_Button == Qt::LeftButton)
  {
    Band_End = Position;
    viewport()->update();
  }
  else if (Dragging)
  {
    // Each move scrolls by the distance since the last one, against the pointer's motion, so the
    // map follows the hand. Last_Drag_Position still equals the press position on the first step,
    // so the distance used up by the drag threshold is not lost.
    const QPoint Moved = Position - Last_Drag_Position;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - Moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - Moved.y());
    Last_Drag_Position = Position;
  }
  Event->accept();
}

void TMap_View::mouseReleaseEvent(QMouseEvent* Event)
{
  if (!Pressed)
  {
    QAbstractScrollArea::mouseReleaseEvent(Event);
    return;
  }
  // What the gesture was is read before the state is reset, and the reset comes before the
  // signals, so a slot that looks at the view finds no drag under way. The modifiers are those
  // held at the press; letting go of Shift before the button does not change the result.
  const bool Left = Pressed_Button == Qt::LeftButton && Event->button() == Qt::LeftButton;
  const bool Was_Click = !Dragging && Left;
  const bool Was_Rectangle = Dragging && Left;
  const bool Add = Pressed_Modifiers & Qt::ShiftModifier;
  const bool Toggle = Pressed_Modifiers & Qt::ControlModifier;
  Pressed = false;
  Dragging = false;
  Pressed_Button = Qt::NoButton;
  viewport()->unsetCursor();
  viewport()->update();
  std::uint32_t X = 0;
  std::uint32_t Y = 0;
  if (Was_Rectangle && Showing_Map)
    Finish_Rectangle(Event->position().toPoint(), Add);
  else if (Was_Click && Showing_Map && Geometry().Cell_At(Map, Press_Position, X, Y))
  {
    // Control is tested first, so it wins when Shift is held as well. For a rectangle only Shift
    // matters.
    if (Toggle)
      emit Cell_Toggled(Blocks_In_Cells(X, Y, X, Y));
    else if (Add)
      emit Cells_Selected(Blocks_In_Cells(X, Y, X, Y), true);
    else
      Pick_Cell(X, Y);
  }
  Event->accept();
}

void TMap_View::wheelEvent(QWheelEvent* Event)
{
  if (!(Event->modifiers() & Qt::ControlModifier))
  {
    QAbstractScrollArea::wheelEvent(Event);
    return;
  }
  const int Angle = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
  if (Angle != 0)
    Zoom_By(std::pow(Zoom_Step, Angle / 120.0), Event->position());
  Event->accept();
}

void TMap_View::keyPressEvent(QKeyEvent* Event)
{
  // Keys of the numeric pad carry their own modifier. Without it being removed, the exact
  // comparisons below would fail for the pad's arrows and Enter.
  const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  const bool Control = Modifiers == Qt::ControlModifier;
  // Ctrl+= and Ctrl++ with or without Shift: on a US keyboard "+" is Shift+=, so Ctrl+Plus comes as
  // Ctrl+Shift+= (or Ctrl+Shift++).
  const bool Control_Shift_Or_Not = (Modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier;
  if (Event->matches(QKeySequence::ZoomIn) ||
      (Control_Shift_Or_Not && (Event->key() == Qt::Key_Equal || Event->key() == Qt::Key_Plus)))
    Zoom_Around_Pointer_Or_Centre(Zoom_Step);
  else if (Event->matches(QKeySequence::ZoomOut) || (Control && Event->key() == Qt::Key_Minus))
    Zoom_Around_Pointer_Or_Centre(1 / Zoom_Step);
  else if (Control && Event->key() == Qt::Key_0)
    Fit_To_Page();
  else if (Showing_Map && Control && Event->key() == Qt::Key_Left)
    Move_Selection(-1, 0);
  else if (Showing_Map && Control && Event->key() == Qt::Key_Right)
    Move_Selection(1, 0);
  else if (Showing_Map && Control && Event->key() == Qt::Key_Up)
    Move_Selection(0, -1);
  else if (Showing_Map && Control && Event->key() == Qt::Key_Down)
    Move_Selection(0, 1);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_Left)
    emit Move_Requested(-1, 0, 0);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_Right)
    emit Move_Requested(1, 0, 0);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_Up)
    emit Move_Requested(0, 0, -1);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_Down)
    emit Move_Requested(0, 0, 1);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_PageUp)
    emit Move_Requested(0, 1, 0);
  else if (Showing_Map && Modifiers == Qt::NoModifier && Event->key() == Qt::Key_PageDown)
    emit Move_Requested(0, -1, 0);
  else if (Showing_Map && Modifiers == Qt::NoModifier &&
           (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter))
  {
    // Picking the selected block's own cell steps down its stack, as a second click would. With
    // nothing selected on the map, a step of (0, 0) makes Move_Selection take its starting block.
    if (const TTMF_Map_Block* Found = Selected_Map_Block())
      Pick_Cell(Found->X, Found->Y);
    else
      Move_Selection(0, 0);
  }
  else
  {
    QAbstractScrollArea::keyPressEvent(Event);
    return;
  }
  Event->accept();
}

bool TMap_View::viewportEvent(QEvent* Event)
{
  if (Event->type() == QEvent::ToolTip)
  {
    const auto* Help = static_cast<QHelpEvent*>(Event);
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
    const TMap_Geometry Placed = Geometry();
    const QString Text =
        Showing_Map && Placed.Cell_At(Map, Help->pos(), X, Y) ? Cell_Tool_Tip(X, Y) : QString();
    // Cell_At has to succeed for the text to be non-empty, so X and Y are valid in the branch that
    // shows the tip. The cell's rectangle passed there makes Qt hide the tip once the pointer
    // leaves the cell.
    if (Text.isEmpty())
    {
      QToolTip::hideText();
      Event->ignore();
    }
    else
    {
      // Written out as rich text: a list line may hold "<entry N missing>", which is no tag.
      QToolTip::showText(Help->globalPos(), Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap), viewport(),
                         Placed.Cell_Rect(X, Y));
    }
    return true;
  }
  // The viewport's own size decides the fit: it changes with the view's and with the scroll bars.
  if (Event->type() == QEvent::Resize)
  {
    if (Fit_Mode)
      Cell_Size = Fit_Cell_Size();
    Update_Scroll_Ranges();
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

void TMap_View::scrollContentsBy(int, int)
{
  // The content is not shifted by the given distance but painted anew, because Geometry() reads
  // the scroll bars and everything drawn moves with them.
  viewport()->update();
}

double TMap_View::Fit_Cell_Size() const
{
  return Map_Fit_Geometry(Map, QRectF(viewport()->rect())).Cell_Size;
}

const TTMF_Map_Block* TMap_View::Selected_Map_Block() const
{
  return Selected >= 0 ? Map.Find(static_cast<std::uint32_t>(Selected)) : nullptr;
}

void TMap_View::Update_Scroll_Ranges()
{
  const QSize Area = viewport()->size();
  const auto Range = [&](double Map_Side, int Page_Side)
  {
    const double Content = Map_Side + 2 * Map_Margin;
    // While fitting the range is 0, so scroll bars shown on demand stay away and cannot shrink the
    // viewport the fit is measured from. Otherwise the overhang is rounded up so that the last
    // fraction of a pixel can be reached: a content of 1000.4 in a page of 600 gives 401.
    return Fit_Mode || !Showing_Map || Content <= Page_Side ? 0 : static_cast<int>(std::ceil(Content - Page_Side));
  };
  horizontalScrollBar()->setRange(0, Range(Map.Width * Cell_Size, Area.width()));
  verticalScrollBar()->setRange(0, Range(Map.Height * Cell_Size, Area.height()));
  horizontalScrollBar()->setPageStep(Area.width());
  verticalScrollBar()->setPageStep(Area.height());
  const int Step = std::max(1, static_cast<int>(std::lround(Cell_Size)));
  horizontalScrollBar()->setSingleStep(Step);
  verticalScrollBar()->setSingleStep(Step);
}

void TMap_View::Pick_Cell(std::uint32_t X, std::uint32_t Y)
{
  const std::span<const TTMF_Map_Block> Stack = Map.Stack(X, Y);
  if (Stack.empty())
    return;
  std::size_t Next = 0;
  for (std::size_t Place = 0; Place < Stack.size(); ++Place)
    if (static_cast<int>(Stack[Place].Block) == Selected)
      Next = (Place + 1) % Stack.size();
  Pick_Block(Stack[Next].Block);
}

void TMap_View::Pick_Block(std::uint32_t Block)
{
  // The selection and the description are up to date before the signal goes out, so a slot sees
  // the new state. Select_Block emits nothing, so a slot may call it from here without starting a
  // loop.
  Selected = static_cast<int>(Block);
  Update_Description();
  viewport()->update();
  emit Block_Clicked(Selected);
}

void TMap_View::Move_Selection(int Step_X, int Step_Y)
{
  // front() below needs at least one block.
  if (Map.Blocks.empty())
    return;
  const TTMF_Map_Block* From = Selected_Map_Block();
  if (!From || (Step_X == 0 && Step_Y == 0))
  {
    // Nothing selected on the map yet: any move starts at the first occupied cell, top left.
    const TTMF_Map_Block& First = Map.Blocks.front();
    Pick_Block(First.Block);
    Scroll_Into_View(First.X, First.Y);
    return;
  }
  // The nearest occupied cell ahead, within a quarter turn round the key's direction; going
  // sideways counts double, so a cell straight ahead wins over one as near but off to the side.
  std::int64_t Best_Score = std::numeric_limits<std::int64_t>::max();
  std::uint32_t Best_X = 0;
  std::uint32_t Best_Y = 0;
  for (std::uint32_t Y = 0; Y < Map.Height; ++Y)
    for (std::uint32_t X = 0; X < Map.Width; ++X)
    {
      // Widened to signed 64 bits before subtracting, since cells to the left or above give
      // negative distances.
      const std::int64_t Across = std::int64_t{X} - From->X;
      const std::int64_t Down = std::int64_t{Y} - From->Y;
      const std::int64_t Ahead = Across * Step_X + Down * Step_Y;
      const std::int64_t Aside = std::abs(Across * Step_Y - Down * Step_X);
      // Ahead below 1 rules out the starting cell and all that lies beside or behind it; Aside
      // above Ahead rules out what is more than 45 degrees off the key's direction.
      if (Ahead < 1 || Aside > Ahead || Map.Stack(X, Y).empty())
        continue;
      // The weighted distance decides, and the added Ahead settles ties between equal sums. Two
      // cells straight ahead score 2050, one ahead and one aside 3073, three straight ahead 3075,
      // so they are preferred in that order. On equal scores the strict comparison keeps the cell
      // met first, which is the upper or the left one.
      const std::int64_t Score = (Ahead + 2 * Aside) * 1024 + Ahead;
      if (Score < Best_Score)
      {
        Best_Score = Score;
        Best_X = X;
        Best_Y = Y;
      }
    }
  if (Best_Score == std::numeric_limits<std::int64_t>::max())
    return;
  Pick_Block(Map.Stack(Best_X, Best_Y).front().Block);
  Scroll_Into_View(Best_X, Best_Y);
}

void TMap_View::Scroll_Into_View(std::uint32_t X, std::uint32_t Y)
{
  // A fitted map is wholly visible, so there is nothing to scroll.
  if (Fit_Mode)
    return;
  const QRect Cell = Geometry().Cell_Rect(X, Y);
  const QRect Page = viewport()->rect();
  const int Room = static_cast<int>(std::min(Cell_Size, 40.0));
  const auto Bring = [Room](QScrollBar* Bar, int Low, int High, int Page_Low, int Page_High)
  {
    // Room keeps a strip of the neighbouring cells in view, up to 40 pixels. With a page from 0 to
    // 599 and a cell from 620 to 639, Room is 20 and the bar moves by 639 + 20 - 599 = 60. The low
    // edge is tested first, so it wins when the cell and its room do not fit the page.
    if (Low - Room < Page_Low)
      Bar->setValue(Bar->value() - (Page_Low - (Low - Room)));
    else if (High + Room > Page_High)
      Bar->setValue(Bar->value() + (High + Room - Page_High));
  };
  Bring(horizontalScrollBar(), Cell.left(), Cell.right(), Page.left(), Page.right());
  Bring(verticalScrollBar(), Cell.top(), Cell.bottom(), Page.top(), Page.bottom());
}

void TMap_View::Zoom_Around_Pointer_Or_Centre(double Factor)
{
  // A key event carries no pointer position, so the cursor's place is asked for and turned into
  // viewport pixels, as Zoom_By expects.
  const QPoint Pointer = viewport()->mapFromGlobal(QCursor::pos());
  Zoom_By(Factor, viewport()->rect().contains(Pointer) ? QPointF(Pointer) : QRectF(viewport()->rect()).center());
}

void TMap_View::Update_Description()
{
  if (!Showing_Map)
  {
    setAccessibleDescription(Empty_Text());
    return;
  }
  QString Description = QStringLiteral("Map of %1 by %2 cells, %3 blocks.")
                            .arg(Map.Width)
                            .arg(Map.Height)
                            .arg(static_cast<qulonglong>(Map.Blocks.size()));
  // A selected number that is not on the map is left out, so the description does not name a block
  // that has no outline.
  if (const TTMF_Map_Block* Found = Selected_Map_Block())
    Description += QStringLiteral(" Selected: block %1, %2.").arg(Found->Block).arg(Block_Bytes_Text(*Found));
  setAccessibleDescription(Description);
}
