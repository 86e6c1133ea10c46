#pragma once

#include "challenge/TMF_Map_Layout.h"
#include "qt_shared/Map_Painter.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

// The "Map" page's view: the map seen from above, painted by Map_Paint over a TTMF_Map_Layout the
// window computes. It only paints and reports what the user picks; it never reads an image.
//
// The whole map fits the page at first and after every resize, until the user zooms (Ctrl + wheel,
// Ctrl++ / Ctrl+=, Ctrl+-, around the pointer when it is over the view, else round the centre);
// Ctrl+0 fits it again. Ctrl+Shift+= (Ctrl+Plus on a US keyboard) zooms in too. A zoomed map scrolls
// with the wheel, the scroll bars or a drag with the middle button.
// A click on a cell picks its highest block; clicking the cell again, while one of its blocks is
// the selected one, picks the next lower one, and after the lowest the highest again. Ctrl and
// the arrow keys pick the nearest occupied cell in their direction; Space or Enter steps through
// the selected cell's stack as a click does. Hovering a cell shows its blocks' list lines and bytes.
//
// A group of blocks (the window's selection) is marked on its cells. Dragging a rectangle with the
// left button selects every block in its cells, at every height (Shift+drag, and Shift+click, add
// them); Ctrl+click toggles a cell's blocks; the middle button drags the map. The arrow keys ask to
// move the group by one cell in X or Y, Page Up and Page Down by one in height. The view only
// reports these; the window makes the selection and the edits.
//
// objectName "Map_View", accessible name "Map" (on its viewport too); the accessible description
// tells the map's size and the selected block, or the text shown when there is nothing to show. A
// frame in the palette's highlight shows when it has the keyboard focus.
class TMap_View : public QAbstractScrollArea
{
  Q_OBJECT

public:
  explicit TMap_View(QWidget* Parent = nullptr);

  // The block list's line of a block (the list's line Block + 1), asked for when a tooltip shows
  // it; an empty text names the block by its number instead.
  using TBlock_Line_Source = std::function<QString(std::uint32_t Block)>;

  // Shows Layout, its blocks' lines taken from Line_Of. Keeps the zoom (fitting again when the user
  // had not zoomed), the scroll position and the selected block's number.
  void Set_Map(TTMF_Map_Layout Layout, TBlock_Line_Source Line_Of);
  // Lets Change update the shown layout in place (as TMF_Update_Map_Layout does after an edit),
  // then shows it as Set_Map does. Changed lists the blocks the change may have moved or coloured:
  // when the grid keeps its size and the names stay, only their cells, before and after, are
  // painted again; an empty list repaints the whole map. Does nothing while no map is shown.
  void Change_Map(const std::function<void(TTMF_Map_Layout&)>& Change, const std::vector<std::uint32_t>& Changed);
  // Shows no map: "Nothing to show" and Reason on the line below, centred. Back to fitting.
  void Clear(const QString& Reason);
  [[nodiscard]] bool Has_Map() const { return Showing_Map; }
  [[nodiscard]] const TTMF_Map_Layout& Layout() const { return Map; }
  // The text shown without a map; empty while a map is shown.
  [[nodiscard]] QString Empty_Text() const;

  // Outlines Block's cell and scrolls it into view; -1 (or a block not on the map) outlines
  // nothing. Emits nothing.
  void Select_Block(int Block);
  [[nodiscard]] int Selected_Block() const { return Selected; }
  // Scrolls cell (X, Y) into view, as selecting a block there would; selects nothing.
  void Show_Cell(std::uint32_t X, std::uint32_t Y);

  // Marks the cells of Blocks (block numbers, any order) as the group; emits nothing.
  void Set_Group(const std::vector<std::uint32_t>& Blocks);
  [[nodiscard]] const std::vector<std::uint32_t>& Group() const { return Group_Blocks; }
  // Every block in the cells from (X0, Y0) to (X1, Y1), corners included, in list order.
  [[nodiscard]] std::vector<std::uint32_t> Blocks_In_Cells(std::uint32_t X0, std::uint32_t Y0, std::uint32_t X1,
                                                           std::uint32_t Y1) const;

  // Fits the whole map into the page and follows later resizes again.
  void Fit_To_Page();
  // Multiplies the cell size by Factor (within the zoom's limits), keeping the map point under
  // Around (viewport pixels) where it is whenever the scroll range allows it.
  void Zoom_By(double Factor, QPointF Around);
  [[nodiscard]] bool Fitting() const { return Fit_Mode; }
  // Where the map lies in the viewport now.
  [[nodiscard]] TMap_Geometry Geometry() const;
  // The tooltip of cell (X, Y) as plain text: a heading for a stacked cell, then each block,
  // highest first, with its list line and "X x, Z z, Y y, direction d"; empty for an empty cell.
  [[nodiscard]] QString Cell_Tool_Tip(std::uint32_t X, std::uint32_t Y) const;

  // The largest cell side a zoom reaches, in pixels.
  static constexpr double Largest_Cell_Size = 160.0;
  // The zoom of one wheel notch or one zoom key.
  static constexpr double Zoom_Step = 1.25;

signals:
  // The user picked a block on the map (a click, an arrow key, Space or Enter). The view already
  // outlines it.
  void Block_Clicked(int Block);
  // The user dragged a rectangle (or Shift+clicked a cell): its blocks, in list order, to select
  // instead of the group, or with Add to add to it.
  void Cells_Selected(const std::vector<std::uint32_t>& Blocks, bool Add);
  // Ctrl+click: the cell's blocks, to leave the group when they all are in it, else to join it.
  void Cell_Toggled(const std::vector<std::uint32_t>& Blocks);
  // An arrow key, Page Up or Page Down: move the group by this step (X, height, Y).
  void Move_Requested(int X, int Z, int Y);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;

private:
  [[nodiscard]] double Fit_Cell_Size() const;
  // The selected block on the map, or none when no block is selected or it lies off the map.
  [[nodiscard]] const TTMF_Map_Block* Selected_Map_Block() const;
  void Update_Scroll_Ranges();
  void Pick_Cell(std::uint32_t X, std::uint32_t Y);
  void Pick_Block(std::uint32_t Block);
  void Move_Selection(int Step_X, int Step_Y);
  void Scroll_Into_View(std::uint32_t X, std::uint32_t Y);
  void Zoom_Around_Pointer_Or_Centre(double Factor);
  void Update_Description();
  // Group_Cells made again from Group_Blocks and the map.
  void Mark_Group_Cells();
  // The rectangle being dragged, in viewport pixels; empty when none is.
  [[nodiscard]] QRect Rubber_Band() const;
  void Paint_Group(QPainter& Painter, const QRect& Exposed) const;
  void Finish_Rectangle(QPoint End, bool Add);
  // Where the cell of Block (on the map) and the selection's outline round it may paint: nothing
  // for a block off the map.
  [[nodiscard]] QRect Block_Area(std::uint32_t Block) const;
  // The frame that shows the view has the keyboard focus.
  void Paint_Focus_Frame(QPainter& Painter);

  TTMF_Map_Layout Map;
  TBlock_Line_Source Lines;
  bool Showing_Map = false;
  QString Reason_Text;
  int Selected = -1;

  double Cell_Size = 1.0;
  bool Fit_Mode = true;

  QPoint Press_Position;
  QPoint Last_Drag_Position;
  bool Pressed = false;
  bool Dragging = false;
  // The press that started it: left (a rectangle, a click) or middle (dragging the map).
  Qt::MouseButton Pressed_Button = Qt::NoButton;
  Qt::KeyboardModifiers Pressed_Modifiers;
  QPoint Band_End;

  std::vector<std::uint32_t> Group_Blocks;
  // The cells (Y * Width + X) where a block of the group stands, in order, each once.
  std::vector<std::uint32_t> Group_Cells;
};
