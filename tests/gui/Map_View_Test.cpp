// The "Map" page's view on its own, offscreen: picking blocks with the mouse and the keys, its
// outline, tooltips, zoom and its empty state. Pixels are sampled inside cells, never compared whole.
#include "gui/Map_View.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Lines.h"

#include "Challenge_Fixture.h"
#include "Pixel_Checks.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <array>
#include <tuple>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdlib>

namespace
{
// The same value goes to the fixture when it builds the image and to each function that reads it
// back, so the two sides have to agree.
constexpr std::uint8_t Key = 0x6D;

// Blocks 1, 2 and 0 stacked in cell (5, 9), highest first; block 3 alone in (1, 1), block 4 in
// (20, 20) and block 5, whose name names no entry, in (30, 2).
TChallenge_Fixture Stacked_Map()
{
  TChallenge_Fixture Fixture;
  // The four numbers are direction, X, Z and Y, with Z the height: {1, 5, 3, 9} is the block the
  // tool tip gives as "X 5, Z 3, Y 9, direction 1". Blocks are numbered from 0 in the order they
  // are added, and the tests refer to them by that number, so a new block belongs at the end.
  Fixture.Add_Block("Road", {0, 5, 1, 9})
      .Add_Block("Check", {1, 5, 3, 9})
      .Add_Block("Road", {2, 5, 2, 9})
      .Add_Block("Finish", {3, 1, 1, 1})
      .Add_Block("Road", {1, 20, 1, 20})
      .Add_Block(TFixture_String::Back_Reference(300), {0, 30, 1, 2});
  return Fixture;
}

// Holds a map's data together with a visible view of it. The view's line source captures this
// object's address, so an instance has to stay where it was built: a copy would go on asking the
// first one for its lines.
class TShown_Map
{
public:
  explicit TShown_Map(const TChallenge_Fixture& Fixture, QSize Size = QSize(400, 400))
      : Image(Fixture.Expanded_Image(Key)), List(Gbx_Read_Block_Address_List(Image, Key))
  {
    // Latin-1 turns each byte into one character, so no byte of a name can fail to convert.
    for (const std::string& Line : Shown_Block_Lines(Image, List, 0, Key))
      Lines << QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size()));
    // The first line is a heading, not a block. With it gone, Lines[N] is the text of block N,
    // which the line source and the expected tool tips rely on.
    Lines.removeFirst();
    View.resize(Size);
    View.Set_Map(TMF_Map_Layout(Image, List, Key), Line_Source());
    View.show();
    // QVERIFY would only leave this constructor and let the test carry on with a view that was
    // never drawn, so a timeout ends the whole run instead.
    if (!QTest::qWaitForWindowExposed(&View))
      qFatal("the view is never shown");
  }

  // Worked out from the geometry of the moment. A point taken before a zoom, a scroll or a resize
  // no longer lies on the same cell afterwards, so ask again after each.
  [[nodiscard]] QPoint Centre_Of(std::uint32_t X, std::uint32_t Y) const
  {
    return View.Geometry().Cell_Rect(X, Y).center();
  }

  void Click(std::uint32_t X, std::uint32_t Y) { QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, Centre_Of(X, Y)); }

  // The map point under a viewport pixel, in cells.
  [[nodiscard]] QPointF Map_Point(QPointF Pixel) const
  {
    // Undoes the placing of a cell: take off the origin, then divide by the cell size. With the
    // origin at (8, 8) and cells of 12 pixels, pixel (68, 116) gives (60, 108) / 12, which is the
    // corner of cell (5, 9).
    const TMap_Geometry Geometry = View.Geometry();
    return (Pixel - Geometry.Origin) / Geometry.Cell_Size;
  }

  void Wheel(QPoint At, int Notches)
  {
    // Qt counts a wheel's turn in eighths of a degree and a usual notch is 15 degrees, hence 120
    // for each. Positive notches zoom in, negative ones out, and Ctrl is what makes the wheel zoom
    // instead of scroll.
    QWheelEvent Event(QPointF(At), QPointF(View.viewport()->mapToGlobal(At)), QPoint(), QPoint(0, 120 * Notches),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View.viewport(), &Event);
  }

  // RGB32 has no transparency, so pixel() gives values that compare directly with QColor::rgb() of
  // an opaque colour.
  [[nodiscard]] QImage Picture() const { return View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The constructor reads List out of Image, and members are built in the order they are declared,
  // so Image has to stay above List.
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
  QStringList Lines;

  // The lines, asked for one block at a time as the window's list gives them.
  [[nodiscard]] TMap_View::TBlock_Line_Source Line_Source() const
  {
    // A number past the end gives an empty string instead of an index out of range.
    return [this](std::uint32_t Block) { return Block < Lines.size() ? Lines[Block] : QString(); };
  }
  // Declared last so that it is destroyed first: whatever the view still does while closing, Lines
  // is there for its source to read.
  TMap_View View;
};

// Reduces the recorded signals to their first argument, the block number, in the order they were
// sent. One comparison then checks the number of picks, their order and their blocks.
QList<int> Picked(const QSignalSpy& Spy)
{
  QList<int> Blocks;
  for (const QList<QVariant>& Call : Spy)
    Blocks << Call.at(0).toInt();
  return Blocks;
}
}

// Qt Test runs each private slot as a test of its own, apart from the one ending in _data, which
// supplies the rows for the slot it is named after. The slots share no members: each builds its
// own view, so none depends on what another left selected, zoomed or scrolled.
class TMap_View_Test : public QObject
{
  Q_OBJECT

private slots:
  void Names_Itself_For_Assistive_Technology();
  void Clicks_Pick_The_Highest_Block_Then_Step_Down_And_Wrap();
  void Select_Block_Outlines_Its_Cell();
  void Select_Block_Scrolls_Its_Cell_Into_View();
  void Tool_Tip_Lists_Every_Block_Of_The_Cell();
  void Wheel_Zoom_Keeps_The_Point_Under_The_Pointer_data();
  void Wheel_Zoom_Keeps_The_Point_Under_The_Pointer();
  void Zoom_Keys_Zoom_And_Ctrl_0_Fits();
  void Fits_At_Start_And_On_Resize_Until_The_User_Zooms();
  void Drag_Scrolls_Without_Picking();
  void Arrow_Keys_Move_To_The_Nearest_Cell_And_Space_Steps();
  void Direction_Above_3_Shows_No_Arrow();
  void Empty_State_Says_There_Is_Nothing_To_Show();
  void Rectangles_And_Ctrl_Clicks_Select_Whole_Cells();
  void Arrow_And_Page_Keys_Ask_To_Move_The_Group();
  void Group_Marks_Its_Cells_Alone();
};

void TMap_View_Test::Names_Itself_For_Assistive_Technology()
{
  TShown_Map Shown(Stacked_Map());
  QCOMPARE(Shown.View.objectName(), QStringLiteral("Map_View"));
  QCOMPARE(Shown.View.accessibleName(), QStringLiteral("Map"));
  QCOMPARE(Shown.View.viewport()->accessibleName(), QStringLiteral("Map"));
  // The keyboard focus shows as a frame in the palette's highlight round the viewport.
  const QColor Highlight = Shown.View.palette().color(QPalette::Highlight);
  const auto Corner_Pixel = [&Shown] { return Shown.View.viewport()->grab().toImage().pixelColor(0, 0); };
  // A window may hand its view the focus as soon as it is shown, so the focus is taken away first.
  // The corner pixel can then be seen without the frame and again with it.
  Shown.View.clearFocus();
  QVERIFY(!Shown.View.hasFocus());
  QVERIFY(Corner_Pixel() != Highlight);
  Shown.View.setFocus();
  QVERIFY(Shown.View.hasFocus());
  QCOMPARE(Corner_Pixel(), Highlight);
  QCOMPARE(Shown.View.accessibleDescription(), QStringLiteral("Map of 32 by 32 cells, 6 blocks."));
  // The description has to follow the selection by itself, without a new Set_Map. The position
  // reads X, Z, Y, with the height in the middle.
  Shown.View.Select_Block(3);
  QCOMPARE(Shown.View.accessibleDescription(),
           QStringLiteral("Map of 32 by 32 cells, 6 blocks. Selected: block 3, X 1, Z 1, Y 1, direction 3."));
}

void TMap_View_Test::Clicks_Pick_The_Highest_Block_Then_Step_Down_And_Wrap()
{
  TShown_Map Shown(Stacked_Map());
  QSignalSpy Spy(&Shown.View, &TMap_View::Block_Clicked);
  // The stack from the top is block 1 at height 3, block 2 at height 2 and block 0 at height 1.
  // Three clicks walk down it, and the fourth wraps to block 1.
  for (int Click = 0; Click < 4; ++Click)
    Shown.Click(5, 9);
  QCOMPARE(Picked(Spy), (QList<int>{1, 2, 0, 1}));
  QCOMPARE(Shown.View.Selected_Block(), 1);

  // Another cell, then back: the stack starts again from its highest block.
  Spy.clear();
  Shown.Click(1, 1);
  Shown.Click(5, 9);
  QCOMPARE(Picked(Spy), (QList<int>{3, 1}));

  // A block selected from the list counts as the current one of its stack.
  Spy.clear();
  // Block 0 is the lowest, so the next click wraps to 1; after block 2 the next one down is 0. The
  // spy holds just those two picks, which also shows that Select_Block sends no Block_Clicked of
  // its own.
  Shown.View.Select_Block(0);
  Shown.Click(5, 9);
  Shown.View.Select_Block(2);
  Shown.Click(5, 9);
  QCOMPARE(Picked(Spy), (QList<int>{1, 0}));

  // An empty cell and the margin pick nothing and keep the selection.
  Spy.clear();
  // The last click above left block 0 selected, so that is the selection that has to survive both
  // of these clicks.
  Shown.Click(10, 10);
  QTest::mouseClick(Shown.View.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  QCOMPARE(Spy.count(), 0);
  QCOMPARE(Shown.View.Selected_Block(), 0);
}

void TMap_View_Test::Select_Block_Outlines_Its_Cell()
{
  TShown_Map Shown(Stacked_Map(), QSize(520, 520));
  const QRect Cell = Shown.View.Geometry().Cell_Rect(1, 1);
  QVERIFY(Cell.width() >= 12);
  // The outline is a white line on the cell's own edge with a black one just outside it. Inside is
  // the cell's leftmost column at half height, and Outside is its neighbour one pixel to the left.
  const QPoint Inside(Cell.left(), Cell.center().y());
  const QPoint Outside = Inside - QPoint(1, 0);
  const QImage Before = Shown.Picture();
  // Without this the white found later might have been there before anything was selected.
  QVERIFY(Before.pixel(Inside) != QColor(Qt::white).rgb());

  Shown.View.Select_Block(3);
  const QImage Selected = Shown.Picture();
  QCOMPARE(Selected.pixel(Inside), QColor(Qt::white).rgb());
  QCOMPARE(Selected.pixel(Outside), QColor(Qt::black).rgb());
  // QRect::bottom() is the last row within the rectangle, not the one after it, so the black line
  // is at bottom() + 1.
  QCOMPARE(Selected.pixel(Cell.center().x(), Cell.bottom()), QColor(Qt::white).rgb());
  QCOMPARE(Selected.pixel(Cell.center().x(), Cell.bottom() + 1), QColor(Qt::black).rgb());
  // Only that cell: the stacked one keeps its look.
  const QRect Stacked = Shown.View.Geometry().Cell_Rect(5, 9);
  QCOMPARE(Selected.pixel(Stacked.left(), Stacked.center().y()), Before.pixel(Stacked.left(), Stacked.center().y()));

  // -1 means no block, and the cell has to get its former look back.
  Shown.View.Select_Block(-1);
  QCOMPARE(Shown.Picture().pixel(Inside), Before.pixel(Inside));
}

void TMap_View_Test::Select_Block_Scrolls_Its_Cell_Into_View()
{
  TShown_Map Shown(Stacked_Map());
  // Zooming about the top left corner holds that corner still and pushes the rest right and down.
  // The check that follows makes sure the cell really is out of view, or the selection would have
  // nothing to prove.
  Shown.View.Zoom_By(8, QPointF(0, 0));
  QVERIFY(!Shown.View.viewport()->rect().contains(Shown.View.Geometry().Cell_Rect(20, 20)));
  Shown.View.Select_Block(4);
  QVERIFY(Shown.View.viewport()->rect().contains(Shown.View.Geometry().Cell_Rect(20, 20)));
  // The way back: the view now stands near (20, 20), so it has to scroll towards the top left as
  // well.
  Shown.View.Select_Block(3);
  QVERIFY(Shown.View.viewport()->rect().contains(Shown.View.Geometry().Cell_Rect(1, 1)));
}

void TMap_View_Test::Tool_Tip_Lists_Every_Block_Of_The_Cell()
{
  TShown_Map Shown(Stacked_Map());
  // Each block takes two lines, its list text and then its position, ordered by height and not by
  // number. The heading with the count appears for a stack; the single block of (1, 1) below goes
  // without it.
  const QString Expected = QStringList{QStringLiteral("3 blocks at X 5, Y 9, highest first:"),
                                       Shown.Lines[1],
                                       QStringLiteral("X 5, Z 3, Y 9, direction 1"),
                                       Shown.Lines[2],
                                       QStringLiteral("X 5, Z 2, Y 9, direction 2"),
                                       Shown.Lines[0],
                                       QStringLiteral("X 5, Z 1, Y 9, direction 0")}
                               .join(QLatin1Char('\n'));
  QCOMPARE(Shown.View.Cell_Tool_Tip(5, 9), Expected);
  // Ties the index to the block: if the heading were still at the front of Lines, entry 1 would be
  // block 0.
  QVERIFY(Shown.Lines[1].startsWith(QStringLiteral("Block 1 (")));
  QCOMPARE(Shown.View.Cell_Tool_Tip(1, 1), Shown.Lines[3] + QStringLiteral("\nX 1, Z 1, Y 1, direction 3"));
  QCOMPARE(Shown.View.Cell_Tool_Tip(10, 10), QString());

  // Hovering shows it; the missing entry's "<...>" is shown as text, not taken for a tag.
  const auto Hover = [&](std::uint32_t X, std::uint32_t Y)
  {
    // The help event is sent by hand, so the test doesn't wait for the pointer to rest. Showing
    // and hiding the tip may still take a moment, which is why the checks after it use the QTRY
    // macros.
    const QPoint At = Shown.Centre_Of(X, Y);
    QHelpEvent Help(QEvent::ToolTip, At, Shown.View.viewport()->mapToGlobal(At));
    QApplication::sendEvent(Shown.View.viewport(), &Help);
  };
  Hover(5, 9);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY(QToolTip::text().contains(Shown.Lines[2].toHtmlEscaped()));
  QVERIFY(QToolTip::text().contains(QStringLiteral("X 5, Z 2, Y 9, direction 2")));
  Hover(30, 2);
  QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("&lt;entry 300 missing&gt;")));
  Hover(10, 10);
  QTRY_VERIFY(!QToolTip::isVisible());
}

void TMap_View_Test::Wheel_Zoom_Keeps_The_Point_Under_The_Pointer_data()
{
  // The three pointers lie well apart on the 400 by 400 page. A zoom that held the middle of the
  // page still, whatever the pointer, would fail at the two near the edges.
  QTest::addColumn<QPoint>("Pointer");
  QTest::newRow("middle") << QPoint(200, 150);
  QTest::newRow("near the left") << QPoint(40, 330);
  QTest::newRow("near the right top") << QPoint(350, 30);
}

void TMap_View_Test::Wheel_Zoom_Keeps_The_Point_Under_The_Pointer()
{
  QFETCH(QPoint, Pointer);
  TShown_Map Shown(Stacked_Map());
  QVERIFY(Shown.View.Fitting());
  const double Fitted = Shown.View.Geometry().Cell_Size;
  // The steps add up, from 1 to 4 to 6 and back to 5 notches in, so the size never returns to the
  // fitted one within the loop and Fitting() has to stay false.
  for (const int Notches : {1, 3, 2, -1})
  {
    const QPointF Before = Shown.Map_Point(QPointF(Pointer));
    const double Size_Before = Shown.View.Geometry().Cell_Size;
    Shown.Wheel(Pointer, Notches);
    const double Size_After = Shown.View.Geometry().Cell_Size;
    // Several notches in one event count as that many steps: 3 notches multiply the cell size by
    // Zoom_Step three times.
    QVERIFY(std::abs(Size_After - Size_Before * std::pow(TMap_View::Zoom_Step, Notches)) < 1e-9);
    QVERIFY(!Shown.View.Fitting());
    // Within a pixel: the scroll position is a whole number of pixels.
    const QPointF Moved = (Shown.Map_Point(QPointF(Pointer)) - Before) * Size_After;
    QVERIFY2(std::abs(Moved.x()) <= 1 && std::abs(Moved.y()) <= 1,
             qPrintable(QStringLiteral("moved by %1, %2 after %3 notches").arg(Moved.x()).arg(Moved.y()).arg(Notches)));
  }
  // Out past the fitted size: the whole map fits again.
  Shown.Wheel(Pointer, -30);
  QVERIFY(Shown.View.Fitting());
  QCOMPARE(Shown.View.Geometry().Cell_Size, Fitted);
  // A wheel without Ctrl scrolls, never zooms.
  Shown.View.Zoom_By(4, QPointF(Pointer));
  const double Zoomed = Shown.View.Geometry().Cell_Size;
  // A negative turn is one notch towards the user, which scrolls down, so the vertical bar has to
  // grow.
  QWheelEvent Plain(QPointF(Pointer), QPointF(Shown.View.viewport()->mapToGlobal(Pointer)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const int Scrolled_Before = Shown.View.verticalScrollBar()->value();
  QApplication::sendEvent(Shown.View.viewport(), &Plain);
  QCOMPARE(Shown.View.Geometry().Cell_Size, Zoomed);
  QVERIFY(Shown.View.verticalScrollBar()->value() > Scrolled_Before);
}

void TMap_View_Test::Zoom_Keys_Zoom_And_Ctrl_0_Fits()
{
  TShown_Map Shown(Stacked_Map());
  const double Fitted = Shown.View.Geometry().Cell_Size;
  // Plus and the equals key both count as zooming in. The sizes below are the fitted one times
  // Zoom_Step to the power 1, 2, 1, 2 and 3, each key building on the one before.
  QTest::keyClick(&Shown.View, Qt::Key_Plus, Qt::ControlModifier);
  QVERIFY(std::abs(Shown.View.Geometry().Cell_Size - Fitted * TMap_View::Zoom_Step) < 1e-9);
  QTest::keyClick(&Shown.View, Qt::Key_Equal, Qt::ControlModifier);
  QVERIFY(std::abs(Shown.View.Geometry().Cell_Size - Fitted * TMap_View::Zoom_Step * TMap_View::Zoom_Step) < 1e-9);
  QTest::keyClick(&Shown.View, Qt::Key_Minus, Qt::ControlModifier);
  QVERIFY(std::abs(Shown.View.Geometry().Cell_Size - Fitted * TMap_View::Zoom_Step) < 1e-9);
  // Ctrl+Plus as a US keyboard types it: Ctrl+Shift+=, which arrives as Shift with = or with +.
  QTest::keyClick(&Shown.View, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(std::abs(Shown.View.Geometry().Cell_Size - Fitted * TMap_View::Zoom_Step * TMap_View::Zoom_Step) < 1e-9);
  QTest::keyClick(&Shown.View, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(std::abs(Shown.View.Geometry().Cell_Size - std::pow(TMap_View::Zoom_Step, 3) * Fitted) < 1e-9);
  // Two steps out of three leave the view one step in, so Ctrl+0 still has a zoom to undo.
  QTest::keyClick(&Shown.View, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(&Shown.View, Qt::Key_Minus, Qt::ControlModifier);
  QVERIFY(!Shown.View.Fitting());
  QTest::keyClick(&Shown.View, Qt::Key_0, Qt::ControlModifier);
  QVERIFY(Shown.View.Fitting());
  QCOMPARE(Shown.View.Geometry().Cell_Size, Fitted);
  // The zoom stops at its largest cell size.
  for (int Step = 0; Step < 40; ++Step)
    QTest::keyClick(&Shown.View, Qt::Key_Plus, Qt::ControlModifier);
  QCOMPARE(Shown.View.Geometry().Cell_Size, TMap_View::Largest_Cell_Size);
}

void TMap_View_Test::Fits_At_Start_And_On_Resize_Until_The_User_Zooms()
{
  TShown_Map Shown(Stacked_Map());
  // Worked out afresh at every call from the viewport as it is then, so the same helper gives the
  // expected size before and after a resize.
  const auto Fit_Size = [&] { return Map_Fit_Geometry(Shown.View.Layout(), QRectF(Shown.View.viewport()->rect())).Cell_Size; };
  QVERIFY(Shown.View.Fitting());
  QCOMPARE(Shown.View.Geometry().Cell_Size, Fit_Size());
  QVERIFY(Shown.View.viewport()->rect().contains(Shown.View.Geometry().Map_Rect(Shown.View.Layout())));
  Shown.View.resize(700, 500);
  QCOMPARE(Shown.View.Geometry().Cell_Size, Fit_Size());
  QVERIFY(Shown.View.viewport()->rect().contains(Shown.View.Geometry().Map_Rect(Shown.View.Layout())));

  Shown.View.Zoom_By(2, QPointF(100, 100));
  const double Zoomed = Shown.View.Geometry().Cell_Size;
  // Once zoomed, a resize leaves the cell size alone; before the zoom the same call made the map
  // fit again.
  Shown.View.resize(600, 600);
  QCOMPARE(Shown.View.Geometry().Cell_Size, Zoomed);
  // A new picture of the map (a save, a turn) keeps the zoom and the scroll position.
  const int Scrolled = Shown.View.horizontalScrollBar()->value();
  Shown.View.Set_Map(TMF_Map_Layout(Shown.Image, Shown.List, Key), Shown.Line_Source());
  QCOMPARE(Shown.View.Geometry().Cell_Size, Zoomed);
  QCOMPARE(Shown.View.horizontalScrollBar()->value(), Scrolled);
  Shown.View.Fit_To_Page();
  QVERIFY(Shown.View.Fitting());
  QCOMPARE(Shown.View.Geometry().Cell_Size, Fit_Size());
}

void TMap_View_Test::Drag_Scrolls_Without_Picking()
{
  TShown_Map Shown(Stacked_Map());
  // The drag needs room to scroll, which the fitted map doesn't have.
  Shown.View.Zoom_By(3, QPointF(200, 200));
  QSignalSpy Spy(&Shown.View, &TMap_View::Block_Clicked);
  const int Across = Shown.View.horizontalScrollBar()->value();
  const int Down = Shown.View.verticalScrollBar()->value();
  // The press lands on the stack of three, so a drag taken for a click would show up as a pick.
  const QPoint Start = Shown.Centre_Of(5, 9);
  // The middle button drags the map; the left one draws a selection rectangle.
  QTest::mousePress(Shown.View.viewport(), Qt::MiddleButton, {}, Start);
  QTest::mouseMove(Shown.View.viewport(), Start - QPoint(20, 10));
  QTest::mouseMove(Shown.View.viewport(), Start - QPoint(50, 30));
  QTest::mouseRelease(Shown.View.viewport(), Qt::MiddleButton, {}, Start - QPoint(50, 30));
  // The map follows the pointer: 50 pixels to the left and 30 up raise the bars by 50 and 30. It
  // is the whole way from the press that counts, not the sum of the two moves' offsets, 20 and 50.
  QCOMPARE(Shown.View.horizontalScrollBar()->value(), Across + 50);
  QCOMPARE(Shown.View.verticalScrollBar()->value(), Down + 30);
  QCOMPARE(Spy.count(), 0);
}

void TMap_View_Test::Arrow_Keys_Move_To_The_Nearest_Cell_And_Space_Steps()
{
  TShown_Map Shown(Stacked_Map());
  QSignalSpy Spy(&Shown.View, &TMap_View::Block_Clicked);
  // Ctrl and an arrow pick (the plain arrows move the group). Nothing selected: the first occupied
  // cell, top left, is where a move starts.
  QTest::keyClick(&Shown.View, Qt::Key_Right, Qt::ControlModifier);
  // From (1, 1) to the right, (30, 2), nearly straight ahead, wins over (20, 20); (5, 9) lies outside
  // the quarter turn round "right".
  QTest::keyClick(&Shown.View, Qt::Key_Right, Qt::ControlModifier);
  // Nothing lies to the right of (30, 2): the selection stays.
  QTest::keyClick(&Shown.View, Qt::Key_Right, Qt::ControlModifier);
  // From (30, 2) downwards, (20, 20) is 10 across and 18 down, within the quarter turn; (5, 9) is
  // 25 across and only 7 down, outside it.
  QTest::keyClick(&Shown.View, Qt::Key_Down, Qt::ControlModifier);
  // From (20, 20) to the left, (5, 9) is nearer than (1, 1); then Space and Enter step down its stack.
  QTest::keyClick(&Shown.View, Qt::Key_Left, Qt::ControlModifier);
  QTest::keyClick(&Shown.View, Qt::Key_Space);
  QTest::keyClick(&Shown.View, Qt::Key_Return);
  // From (5, 9) upwards, (1, 1) is 4 across and 8 up, so it qualifies; (30, 2) is 25 across and 7
  // up and does not.
  QTest::keyClick(&Shown.View, Qt::Key_Up, Qt::ControlModifier);
  // Eight keys give seven picks, because the third Right finds no cell and sends nothing.
  QCOMPARE(Picked(Spy), (QList<int>{3, 5, 4, 1, 2, 0, 3}));
  QCOMPARE(Shown.View.Selected_Block(), 3);
}

void TMap_View_Test::Direction_Above_3_Shows_No_Arrow()
{
  // Both blocks have the same name and so the same fill colour; only the direction differs, 7 at
  // (2, 2) and 1 at (4, 2).
  TShown_Map Shown(TChallenge_Fixture().Add_Block("A", {7, 2, 1, 2}).Add_Block("A", {1, 4, 1, 2}), QSize(700, 700));
  QVERIFY(Shown.View.Geometry().Cell_Size >= 18);
  const QImage Picture = Shown.Picture();
  const QRgb Colour = Map_Name_Colour(TMF_Name_Colour_Index("A")).rgb();
  // Leaves out the cell's top row and left column, so only the area within them has to be plain
  // fill.
  const auto Interior = [&](std::uint32_t X, std::uint32_t Y)
  { return Shown.View.Geometry().Cell_Rect(X, Y).adjusted(1, 1, 0, 0); };
  QCOMPARE(Pixels_Unlike(Picture, Interior(2, 2), Colour), 0);
  // The counterpart: an ordinary direction does draw an arrow at this size, so the 0 above means a
  // missing arrow and not a check that can't see one.
  QVERIFY(Pixels_Unlike(Picture, Interior(4, 2), Colour) > 20);
}

void TMap_View_Test::Empty_State_Says_There_Is_Nothing_To_Show()
{
  TMap_View View;
  QVERIFY(!View.Has_Map());
  QCOMPARE(View.Empty_Text(), QStringLiteral("Nothing to show"));
  const QString Reason = QStringLiteral("No block list: open a challenge with Read Challenge checked");
  // The reason goes on a line of its own under the fixed text, and the accessible description
  // repeats both.
  View.Clear(Reason);
  QCOMPARE(View.Empty_Text(), QStringLiteral("Nothing to show\n") + Reason);
  QCOMPARE(View.accessibleDescription(), View.Empty_Text());
  View.resize(500, 300);
  View.show();
  QVERIFY(QTest::qWaitForWindowExposed(&View));
  // The text is drawn in the middle of the page, on the window's colour.
  const QImage Picture = View.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb Page = View.palette().color(QPalette::Window).rgb();
  // Half the width and a third of the height, centred: in a picture of 500 by 300 it starts at
  // (125, 100) and measures 250 by 100.
  const QRect Middle(Picture.width() / 4, Picture.height() / 3, Picture.width() / 2, Picture.height() / 3);
  QVERIFY(Pixels_Unlike(Picture, Middle, Page) > 50);
  QCOMPARE(Picture.pixel(3, 3), Page);
  QCOMPARE(Picture.pixel(Picture.width() - 3, Picture.height() - 3), Page);

  // With no map there is no cell to hit or move to, so neither the mouse nor an arrow key may
  // report a block.
  QSignalSpy Spy(&View, &TMap_View::Block_Clicked);
  QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, Picture.rect().center());
  QTest::keyClick(&View, Qt::Key_Right);
  QCOMPARE(Spy.count(), 0);

  // A map shown after it, then cleared again, leaves no trace of the map behind.
  TShown_Map Shown(Stacked_Map());
  // Gives Clear a zoom, a scroll range and a selection to reset; on a fresh view the checks below
  // would pass without it doing anything.
  Shown.View.Zoom_By(3, QPointF(10, 10));
  Shown.View.Select_Block(2);
  Shown.View.Clear(Reason);
  QVERIFY(!Shown.View.Has_Map());
  QVERIFY(Shown.View.Fitting());
  QCOMPARE(Shown.View.Selected_Block(), -1);
  QCOMPARE(Shown.View.Cell_Tool_Tip(5, 9), QString());
  QCOMPARE(Shown.View.horizontalScrollBar()->maximum(), 0);
}

// The macro writes main(), which needs only the class declaration, so the slots defined after it
// run like the others.
QTEST_MAIN(TMap_View_Test)
void TMap_View_Test::Rectangles_And_Ctrl_Clicks_Select_Whole_Cells()
{
  TShown_Map Shown(Stacked_Map());
  QSignalSpy Picks(&Shown.View, &TMap_View::Block_Clicked);
  // Each entry holds a rectangle's blocks and whether they are to be added to the group. Plain
  // vectors filled by the handlers can be compared with the expected ones in a single step.
  std::vector<std::pair<std::vector<std::uint32_t>, bool>> Selected;
  std::vector<std::vector<std::uint32_t>> Toggled;
  QObject::connect(&Shown.View, &TMap_View::Cells_Selected,
                   [&Selected](const std::vector<std::uint32_t>& Blocks, bool Add) { Selected.emplace_back(Blocks, Add); });
  QObject::connect(&Shown.View, &TMap_View::Cell_Toggled,
                   [&Toggled](const std::vector<std::uint32_t>& Blocks) { Toggled.push_back(Blocks); });
  // Takes pixels and not cells, because one of the drags ends outside the grid. It stops halfway,
  // so the view sees the pointer on its way and not just a jump to the end.
  const auto Drag = [&Shown](QPoint From, QPoint To, Qt::KeyboardModifiers Modifiers) {
    QTest::mousePress(Shown.View.viewport(), Qt::LeftButton, Modifiers, From);
    QTest::mouseMove(Shown.View.viewport(), (From + To) / 2);
    QTest::mouseMove(Shown.View.viewport(), To);
    QTest::mouseRelease(Shown.View.viewport(), Qt::LeftButton, Modifiers, To);
  };
  // From (4, 8) to (21, 21): the stack of three at (5, 9), at every height, and (20, 20).
  Drag(Shown.Centre_Of(4, 8), Shown.Centre_Of(21, 21), {});
  // Dragged backwards from (2, 2) to (0, 0) with Shift: block 3 at (1, 1), added.
  Drag(Shown.Centre_Of(2, 2), Shown.Centre_Of(0, 0), Qt::ShiftModifier);
  // A rectangle that runs off the grid keeps what lies inside: (30, 2).
  Drag(Shown.Centre_Of(29, 3), QPoint(Shown.View.viewport()->width() - 1, 0), {});
  // Ctrl toggles the whole stack in one signal. A Shift click without a drag counts as a rectangle
  // of one cell, so it arrives through Cells_Selected with the flag set.
  QTest::mouseClick(Shown.View.viewport(), Qt::LeftButton, Qt::ControlModifier, Shown.Centre_Of(5, 9));
  QTest::mouseClick(Shown.View.viewport(), Qt::LeftButton, Qt::ShiftModifier, Shown.Centre_Of(20, 20));
  const std::vector<std::pair<std::vector<std::uint32_t>, bool>> Expected{
    {{0, 1, 2, 4}, false}, {{3}, true}, {{5}, false}, {{4}, true}};
  QVERIFY(Selected == Expected);
  QVERIFY(Toggled == (std::vector<std::vector<std::uint32_t>>{{0, 1, 2}}));
  // None of these gestures may pick as well: a pick is a plain click's doing.
  QCOMPARE(Picks.count(), 0);
}

void TMap_View_Test::Arrow_And_Page_Keys_Ask_To_Move_The_Group()
{
  TShown_Map Shown(Stacked_Map());
  std::vector<std::array<int, 3>> Steps;
  // The signal's arguments come as X, Z, Y, with the height second, so Page Up is {0, 1, 0}.
  QObject::connect(&Shown.View, &TMap_View::Move_Requested,
                   [&Steps](int X, int Z, int Y) { Steps.push_back({X, Z, Y}); });
  for (const Qt::Key Key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
    QTest::keyClick(&Shown.View, Key);
  // Up goes towards Y 0, as the map is drawn; Page Up one higher.
  QVERIFY(Steps == (std::vector<std::array<int, 3>>{
                     {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}}));
  // The keys only ask for a move; the view selects nothing by itself.
  QCOMPARE(Shown.View.Selected_Block(), -1);
}

void TMap_View_Test::Group_Marks_Its_Cells_Alone()
{
  TShown_Map Shown(Stacked_Map(), QSize(520, 520));
  const QImage Before = Shown.Picture();
  // Block 0 lies at the bottom of its stack, yet its cell has to be marked although two blocks
  // cover it. Group() gives the numbers back in the order they were set.
  Shown.View.Set_Group({4, 0});
  QVERIFY(Shown.View.Group() == (std::vector<std::uint32_t>{4, 0}));
  const QImage Marked = Shown.Picture();
  for (const auto& [X, Y, Marked_Cell] : {std::tuple{20u, 20u, true}, std::tuple{5u, 9u, true},
                                          std::tuple{1u, 1u, false}, std::tuple{30u, 2u, false}})
  {
    const QPoint Inside = Shown.Centre_Of(X, Y) + QPoint(1, 1);
    // Compares "did this pixel change" with "should it have", so one line checks the marked cells
    // and the untouched ones.
    QCOMPARE(Before.pixel(Inside) != Marked.pixel(Inside), Marked_Cell);
  }
  // A new picture of the map keeps the group; an empty map has none.
  Shown.View.Set_Map(TMF_Map_Layout(Shown.Image, Shown.List, Key), Shown.Line_Source());
  // Comparing whole pictures works here because both come from the same view at the same size.
  QCOMPARE(Shown.Picture(), Marked);
  Shown.View.Clear(QString());
  QVERIFY(Shown.View.Group().empty());
}

#include "Map_View_Test.moc"
