// The map's picture as korvane-gbx preview draws it: a QImage painted under a plain QCoreApplication,
// with no display and no QGuiApplication. Pixels are sampled inside cells, never compared whole.
#include "qt_shared/Map_Painter.h"

#include "qt_shared/Image_Bytes.h"

#include "challenge/Gbx_Challenge_Read.h"
#include "challenge/TMF_Block_Edit.h"

#include "Challenge_Fixture.h"
#include "Pixel_Checks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <optional>

namespace
{
// Turns small fixture maps into pictures and checks chosen pixels against what the map's data
// calls for. A fixture yields an expanded image, the block address list is read from it, the
// layout is built from both, and the painter draws that layout through a geometry that places the
// cells. The same geometry then tells the tests which pixels belong to which cell, so drawing and
// checking have to share one. Each test builds its own map, and what they have in common is this
// key, which has to be the same when an image is made, read and edited.
constexpr std::uint8_t Key = 0x21;

// Keeps an image together with the list and layout derived from it, so that a test can edit the
// map and paint the result.
class TMap_Under_Test
{
public:
  explicit TMap_Under_Test(const TChallenge_Fixture& Fixture)
      : Image(Fixture.Expanded_Image(Key)), List(Gbx_Read_Block_Address_List(Image, Key)),
        Layout(TMF_Map_Layout(Image, List, Key))
  {
  }

  // The list and the layout describe the image as it was when they were made. After the edit both
  // are made again, the list first because the layout is built from it; without this the next
  // picture would still show the map unturned.
  void Rotate_Minus90(std::uint8_t Zone)
  {
    TMF_Rotate_Minus90(Image, List, Zone, Key);
    List = Gbx_Read_Block_Address_List(Image, Key);
    Layout = TMF_Map_Layout(Image, List, Key);
  }

  // The order of these three members matters: they are initialised in the order of declaration,
  // the list reads the image, and the layout reads both.
  TFlexible_Byte_Array Image;
  TTMF_Challenge_Block_Address_List List;
  TTMF_Map_Layout Layout;
};

// Selected is the index of a block in the order it was added to the fixture, and the default of -1
// selects nothing.
QImage Paint(const TTMF_Map_Layout& Layout, const TMap_Geometry& Geometry, QSize Size, std::int64_t Selected = -1)
{
  // In this format each pixel reads back with full alpha, so it can be compared directly with
  // QColor::rgb().
  QImage Picture(Size, QImage::Format_RGB32);
  // Magenta stands out wherever the painter leaves a pixel untouched.
  Picture.fill(Qt::magenta);
  QPainter Painter(&Picture);
  TMap_Paint_Options Options;
  Options.Selected_Block = Selected;
  Map_Paint(Painter, Layout, Geometry, Options);
  return Picture;
}

// The default origin leaves a strip four pixels wide above and to the left of the grid, where the
// page's colour can be sampled.
TMap_Geometry Geometry_Of(double Cell_Size, QPointF Origin = QPointF(4, 4))
{
  TMap_Geometry Geometry;
  Geometry.Origin = Origin;
  Geometry.Cell_Size = Cell_Size;
  return Geometry;
}

// The interior of a cell: clear of the grid line on its first pixel column and row.
QRect Interior(const QRect& Cell)
{
  // Only the left and top edges move: a cell of 20 by 20 pixels leaves 19 by 19, its last column
  // and row included.
  return Cell.adjusted(1, 1, 0, 0);
}

// Which way a cell's arrow points, read from the picture: the half of the cell that holds
// clearly more of the arrow is the side of its head. 0 up, 1 right, 2 down, 3 left; nothing when
// no arrow is drawn or no side wins.
std::optional<int> Arrow_Direction(const QImage& Picture, const QRect& Cell, QRgb Base)
{
  const QRect Area = Interior(Cell);
  // The middle column and row belong to the right and lower halves. In a 20-pixel cell starting at
  // 0, the left half is columns 1 to 9 and the right half 10 to 19.
  const int Middle_X = Cell.left() + Cell.width() / 2;
  const int Middle_Y = Cell.top() + Cell.height() / 2;
  const int Up = Pixels_Unlike(Picture, QRect(QPoint(Area.left(), Area.top()), QPoint(Area.right(), Middle_Y - 1)), Base);
  const int Down = Pixels_Unlike(Picture, QRect(QPoint(Area.left(), Middle_Y), Area.bottomRight()), Base);
  const int Left = Pixels_Unlike(Picture, QRect(Area.topLeft(), QPoint(Middle_X - 1, Area.bottom())), Base);
  const int Right = Pixels_Unlike(Picture, QRect(QPoint(Middle_X, Area.top()), Area.bottomRight()), Base);
  // Up and Down together count each differing pixel of the interior once. Fewer than 20 is taken
  // as no arrow.
  if (Up + Down < 20)
    return std::nullopt;
  // A side wins when it holds over one and a half times its opposite while the other axis is
  // balanced to within a quarter of its total. With Up 60, Down 30, Left 44 and Right 46, 60
  // exceeds 45 and 2 * 4 is below 90, so the answer is up. The balance test keeps a lopsided
  // shape, such as a mark in one corner, from passing as an arrow.
  if (Up > 3 * Down / 2 && std::abs(Left - Right) * 4 < Left + Right)
    return 0;
  if (Down > 3 * Up / 2 && std::abs(Left - Right) * 4 < Left + Right)
    return 2;
  if (Right > 3 * Left / 2 && std::abs(Up - Down) * 4 < Up + Down)
    return 1;
  if (Left > 3 * Right / 2 && std::abs(Up - Down) * 4 < Up + Down)
    return 3;
  return std::nullopt;
}

QRgb Colour_Of(const char* Name)
{
  // Goes from name to colour index to colour, so the tests compare against the palette without
  // writing its values down.
  return Map_Name_Colour(TMF_Name_Colour_Index(Name)).rgb();
}
}

// Qt Test runs the slots in the order declared here. A slot whose name ends in _data is not a test
// itself: it fills the table of the slot it is named after, which then runs once for each row.
class TMap_Painter_Test : public QObject
{
  Q_OBJECT

private slots:
  void Paints_A_Picture_Without_A_Gui_Application();
  void Fills_Each_Cell_With_The_Colour_Of_Its_Shown_Block();
  void Arrow_Points_Along_The_Direction_data();
  void Arrow_Points_Along_The_Direction();
  void Minus90_Turns_The_Picture_And_Its_Arrows_A_Quarter_Turn();
  void Stacked_Cell_Is_Marked_When_Cells_Are_Large_Enough_data();
  void Stacked_Cell_Is_Marked_When_Cells_Are_Large_Enough();
  void Arrow_Stays_Clear_Of_The_Count_At_Every_Size_data();
  void Arrow_Stays_Clear_Of_The_Count_At_Every_Size();
  void Selected_Cell_Is_Outlined_Black_Outside_White_Inside_data();
  void Selected_Cell_Is_Outlined_Black_Outside_White_Inside();
  void Cell_At_Finds_The_Cell_Painted_At_Each_Pixel_data();
  void Cell_At_Finds_The_Cell_Painted_At_Each_Pixel();
  void Fit_Shows_The_Whole_Grid_Centred();
  void Paints_Only_The_Exposed_Area();
  void Fast_Png_Reads_Back_As_The_Picture();
};

void TMap_Painter_Test::Paints_A_Picture_Without_A_Gui_Application()
{
  // The cast gives null because the running application object is a plain QCoreApplication. If the
  // test were started with a GUI application, the rest would prove nothing about painting without
  // one.
  QVERIFY(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr);
  // The four numbers are direction, X, level and Y. Both blocks therefore stand in cell (5, 9), at
  // levels 1 and 2, which makes it a stacked cell.
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {0, 5, 1, 9}).Add_Block("A", {1, 5, 2, 9}));
  // 600 pixels give cells of over 18 pixels: the stacked cell's count is drawn, with no font.
  const QImage Picture = Map_Render_Image(Map.Layout, QSize(600, 600), 0);
  QCOMPARE(Picture.size(), QSize(600, 600));
  const TMap_Geometry Geometry = Map_Fit_Geometry(Map.Layout, QRectF(Picture.rect()));
  // Guards the test's own premise: with a margin of 8 pixels on each side the cells are (600 - 16)
  // / 32 = 18.25 pixels wide.
  QVERIFY(Geometry.Cell_Size >= 18);
  const QRect Cell = Geometry.Cell_Rect(5, 9);
  // The lower right quarter of the cell, drawn in slightly from the centre and from the edge, is
  // where the count is looked for.
  const QRect Count_Corner(Cell.center() + QPoint(2, 2), Cell.bottomRight() - QPoint(1, 1));
  QVERIFY(Pixels_Unlike(Picture, Count_Corner, Colour_Of("A")) > 10);
  QCOMPARE(Picture.pixel(1, 1), Map_Page_Colour);
  // A size with no width gives a null image instead of a picture.
  QVERIFY(Map_Render_Image(Map.Layout, QSize(0, 10)).isNull());
}

void TMap_Painter_Test::Fills_Each_Cell_With_The_Colour_Of_Its_Shown_Block()
{
  // If the two names shared a colour, the checks below could not tell which block of the stack is
  // shown.
  QVERIFY(TMF_Name_Colour_Index("Top") != TMF_Name_Colour_Index("Low"));
  // Low and Top share cell (2, 3) at levels 1 and 3, and the higher one is expected to show. The
  // third block's name is a back reference that ends up with the missing name's colour. Direction
  // 9 draws no arrow, so the centre of each cell keeps its plain fill.
  const TMap_Under_Test Map(TChallenge_Fixture()
                                .Add_Block("Low", {9, 2, 1, 3})
                                .Add_Block("Top", {9, 2, 3, 3})
                                .Add_Block(TFixture_String::Back_Reference(500), {9, 4, 1, 3}));
  const TMap_Geometry Geometry = Geometry_Of(10);
  const QSize Size(4 + 32 * 10 + 4, 4 + 32 * 10 + 4);
  const auto Centre_Colour = [&](const QImage& Picture, std::uint32_t X, std::uint32_t Y)
  { return Picture.pixel(Geometry.Cell_Rect(X, Y).center()); };

  const QImage Plain = Paint(Map.Layout, Geometry, Size);
  QCOMPARE(Centre_Colour(Plain, 2, 3), Colour_Of("Top"));
  QCOMPARE(Centre_Colour(Plain, 4, 3), Map_Name_Colour(TMF_Missing_Name_Colour).rgb());
  QCOMPARE(Map_Name_Colour(TMF_Missing_Name_Colour).rgb(), QColor(0x9E, 0x9E, 0x9E).rgb());
  QCOMPARE(Centre_Colour(Plain, 3, 3), Map_Empty_Cell_Colour);
  QCOMPARE(Plain.pixel(1, 1), Map_Page_Colour);
  // The lower block, once selected, shows in its cell, so that stepping through a stack is seen.
  const QImage Lower_Selected = Paint(Map.Layout, Geometry, Size, 0);
  // Index 0 is Low, the first block added.
  QCOMPARE(Centre_Colour(Lower_Selected, 2, 3), Colour_Of("Low"));
}

void TMap_Painter_Test::Arrow_Points_Along_The_Direction_data()
{
  QTest::addColumn<int>("Direction");
  QTest::addColumn<int>("Shown");  // -1: no arrow
  QTest::newRow("0 up") << 0 << 0;
  QTest::newRow("1 right") << 1 << 1;
  QTest::newRow("2 down") << 2 << 2;
  QTest::newRow("3 left") << 3 << 3;
  QTest::newRow("4 none") << 4 << -1;
  QTest::newRow("7 none") << 7 << -1;
  // 255 is the largest value a direction byte can hold; the rows stay within the byte because the
  // test casts them to one.
  QTest::newRow("255 none") << 255 << -1;
}

void TMap_Painter_Test::Arrow_Points_Along_The_Direction()
{
  QFETCH(int, Direction);
  QFETCH(int, Shown);
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {static_cast<std::uint8_t>(Direction), 1, 1, 1}));
  // 61.5 brings in cells whose edges do not fall on whole pixels.
  for (const double Cell_Size : {12.0, 30.0, 61.5})
  {
    const TMap_Geometry Geometry = Geometry_Of(Cell_Size);
    // Three cells and the origin's strip are enough to hold cell (1, 1) whole: at 12 pixels the
    // picture is 40 wide and the cell starts at 16.
    const QImage Picture = Paint(Map.Layout, Geometry, QSize(4 + int(3 * Cell_Size), 4 + int(3 * Cell_Size)));
    const std::optional<int> Found = Arrow_Direction(Picture, Geometry.Cell_Rect(1, 1), Colour_Of("A"));
    // No arrow found becomes -1, the value the table uses for it.
    QCOMPARE(Found.value_or(-1), Shown);
  }
  // Below the arrows' least size the cell is plain.
  const TMap_Geometry Small = Geometry_Of(7);
  const QImage Picture = Paint(Map.Layout, Small, QSize(40, 40));
  // This asks for exactly zero differing pixels, which is stricter than Arrow_Direction, since
  // that also reports nothing for a few stray ones.
  QCOMPARE(Pixels_Unlike(Picture, Interior(Small.Cell_Rect(1, 1)), Colour_Of("A")), 0);
}

void TMap_Painter_Test::Minus90_Turns_The_Picture_And_Its_Arrows_A_Quarter_Turn()
{
  // The blocks cover all four directions, one direction without an arrow, and two opposite corners
  // of the grid, where a turn that is off by one cell would show.
  TMap_Under_Test Map(TChallenge_Fixture()
                          .Add_Block("A", {0, 3, 1, 4})
                          .Add_Block("B", {1, 10, 1, 2})
                          .Add_Block("C", {2, 20, 1, 25})
                          .Add_Block("D", {3, 7, 1, 30})
                          .Add_Block("E", {7, 15, 1, 15})
                          .Add_Block("A", {1, 31, 1, 0})
                          .Add_Block("B", {0, 0, 1, 31}));
  // Whole cells of 20 pixels and equal margins: turning the picture maps pixels onto pixels.
  const QSize Size(8 + 32 * 20 + 8, 8 + 32 * 20 + 8);
  const TMap_Geometry Geometry = Map_Fit_Geometry(Map.Layout, QRectF(QPointF(0, 0), QSizeF(Size)));
  // The picture is 656 pixels wide, and (656 - 16) / 32 is exactly 20.
  QCOMPARE(Geometry.Cell_Size, 20.0);
  const QImage Before = Paint(Map.Layout, Geometry, Size);
  // A copy, because turning the map replaces Map.Layout while the loop below still needs the old
  // positions and directions.
  const TTMF_Map_Layout Old = Map.Layout;
  Map.Rotate_Minus90(TMF_Plus90_Zone_Size);
  // The same geometry is used for both pictures, which holds only while the grid keeps its width.
  QCOMPARE(Map.Layout.Width, 32u);
  const QImage After = Paint(Map.Layout, Geometry, Size);

  // Every block's arrow turns a quarter turn anticlockwise with the map: right becomes up.
  for (const TTMF_Map_Block& Block : Old.Blocks)
  {
    const QRgb Colour = Map_Name_Colour(Block.Colour).rgb();
    const std::optional<int> Was = Arrow_Direction(Before, Geometry.Cell_Rect(Block.X, Block.Y), Colour);
    // Cell (X, Y) moves to (Y, 31 - X): the block at (3, 4) is looked for at (4, 28).
    const std::optional<int> Is = Arrow_Direction(After, Geometry.Cell_Rect(Block.Y, 31 - Block.X), Colour);
    QCOMPARE(Was.has_value(), Block.Direction <= 3);
    QCOMPARE(Is.has_value(), Was.has_value());
    if (Was)
    {
      QCOMPARE(*Was, int{Block.Direction});
      // Adding 3 modulo 4 steps one direction back without going negative: right, 1, becomes up,
      // 0, and up becomes left, 3.
      QCOMPARE(*Is, (*Was + 3) % 4);
    }
  }

  // The whole picture is the old one turned: pixel (x, y) goes to (y, width - 1 - x). Grid lines lie
  // on each cell's first column and row, and an arrow's smoothed edge may round the other way,
  // so cell interiors are sampled and nearly all must agree.
  int Samples = 0;
  int Agreeing = 0;
  for (std::uint32_t Y = 0; Y < 32; ++Y)
    for (std::uint32_t X = 0; X < 32; ++X)
    {
      const QRect Cell = Geometry.Cell_Rect(X, Y);
      // Steps 2 to 18 give 9 by 9 samples a cell, 82,944 in all. The turn takes column offset s to
      // row offset 19 - s, so the samples land on offsets 1 to 17; a step of 19 would land on
      // offset 0, the grid line.
      for (int Step_Y = 2; Step_Y < 19; Step_Y += 2)
        for (int Step_X = 2; Step_X < 19; Step_X += 2)
        {
          const QPoint Old_Pixel = Cell.topLeft() + QPoint(Step_X, Step_Y);
          ++Samples;
          // The turned picture is read at (y, width - 1 - x), and the tolerance of 24 takes up
          // small differences in smoothed edges.
          Agreeing += Near(Before.pixel(Old_Pixel), After.pixel(Old_Pixel.y(), Size.width() - 1 - Old_Pixel.x()), 24);
        }
    }
  // At least 99.8 percent have to agree, which lets at most 165 of the 82,944 samples differ. The
  // message gives both counts.
  QVERIFY2(Agreeing * 1000 >= Samples * 998, qPrintable(QStringLiteral("%1 of %2").arg(Agreeing).arg(Samples)));
}

void TMap_Painter_Test::Stacked_Cell_Is_Marked_When_Cells_Are_Large_Enough_data()
{
  QTest::addColumn<double>("Cell_Size");
  QTest::addColumn<bool>("Marked");
  QTest::newRow("count at 24") << 24.0 << true;
  QTest::newRow("count at 80") << 80.0 << true;
  QTest::newRow("corner at 12") << 12.0 << true;
  QTest::newRow("nothing at 5") << 5.0 << false;
}

void TMap_Painter_Test::Stacked_Cell_Is_Marked_When_Cells_Are_Large_Enough()
{
  QFETCH(double, Cell_Size);
  QFETCH(bool, Marked);
  // Direction 9 draws no arrow: only the stack's mark can differ from the cell's colour.
  const TMap_Under_Test Map(TChallenge_Fixture()
                                .Add_Block("A", {9, 5, 1, 9})
                                .Add_Block("A", {9, 5, 2, 9})
                                .Add_Block("A", {9, 5, 3, 9})
                                .Add_Block("A", {9, 7, 1, 9}));
  const TMap_Geometry Geometry = Geometry_Of(Cell_Size);
  // Eleven cells past the origin take in row 9 and column 7 whole: 4 + 11 * 24 = 268 pixels at the
  // size of 24.
  const int Side = 4 + static_cast<int>(11 * Cell_Size);
  const QImage Picture = Paint(Map.Layout, Geometry, QSize(Side, Side));
  const int Stacked = Pixels_Unlike(Picture, Interior(Geometry.Cell_Rect(5, 9)), Colour_Of("A"));
  QCOMPARE(Stacked > 3, Marked);
  // A cell with a single block carries no mark at any of the sizes.
  QCOMPARE(Pixels_Unlike(Picture, Interior(Geometry.Cell_Rect(7, 9)), Colour_Of("A")), 0);
  // Its centre keeps the block's colour: the mark sits in a corner.
  QCOMPARE(Picture.pixel(Geometry.Cell_Rect(5, 9).center()), Colour_Of("A"));
}

void TMap_Painter_Test::Arrow_Stays_Clear_Of_The_Count_At_Every_Size_data()
{
  QTest::addColumn<double>("Cell_Size");
  QTest::addColumn<int>("Stacked");
  // Each size is paired with a count of one digit and one of two, since the wider number takes
  // more room in the cell.
  for (const double Size : {18.0, 24.0, 36.0, 48.0, 80.0})
    for (const int Count : {2, 12})
      QTest::addRow("%d blocks at %g", Count, Size) << Size << Count;
}

// The count's badge, painted alone (direction 9 draws no arrow), and then the same cell with an
// arrow in each direction: no pixel of the arrow falls inside the badge's box.
void TMap_Painter_Test::Arrow_Stays_Clear_Of_The_Count_At_Every_Size()
{
  QFETCH(double, Cell_Size);
  QFETCH(int, Stacked);
  const TMap_Geometry Geometry = Geometry_Of(Cell_Size);
  const int Side = 4 + static_cast<int>(11 * Cell_Size);
  // Paints one cell holding Stacked blocks at levels 0 and up. All have the same direction, so it
  // does not matter to the arrow which of them is shown.
  const auto Picture_With = [&](std::uint8_t Direction) {
    TChallenge_Fixture Fixture;
    for (int Block = 0; Block < Stacked; ++Block)
      Fixture.Add_Block("A", {Direction, 5, static_cast<std::uint8_t>(Block), 9});
    // The temporary map lives until the whole expression is done, so its layout is still valid
    // while Paint reads it.
    return Paint(TMap_Under_Test(Fixture).Layout, Geometry, QSize(Side, Side));
  };
  const QImage Badge_Alone = Picture_With(9);
  const QRect Cell = Interior(Geometry.Cell_Rect(5, 9));
  // Starts as a null rectangle and grows by union with each pixel that differs clearly from the
  // block's colour, ending as the badge's bounding box.
  QRect Badge;
  for (int Y = Cell.top(); Y <= Cell.bottom(); ++Y)
    for (int X = Cell.left(); X <= Cell.right(); ++X)
      if (!Near(Badge_Alone.pixel(X, Y), Colour_Of("A"), 40))
        Badge |= QRect(X, Y, 1, 1);
  // With an empty box the loops below would compare no pixel and the test would pass without
  // checking anything.
  QVERIFY(!Badge.isEmpty());
  for (std::uint8_t Direction = 0; Direction < 4; ++Direction)
  {
    const QImage With_Arrow = Picture_With(Direction);
    // Shows that an arrow really was drawn: without one, leaving the badge's box unchanged would
    // mean nothing.
    QVERIFY(Pixels_Unlike(With_Arrow, Cell, Colour_Of("A")) > Pixels_Unlike(Badge_Alone, Cell, Colour_Of("A")));
    for (int Y = Badge.top(); Y <= Badge.bottom(); ++Y)
      for (int X = Badge.left(); X <= Badge.right(); ++X)
        QVERIFY2(Near(With_Arrow.pixel(X, Y), Badge_Alone.pixel(X, Y), 8),
                 qPrintable(QStringLiteral("direction %1 at %2, %3").arg(Direction).arg(X).arg(Y)));
  }
}

void TMap_Painter_Test::Selected_Cell_Is_Outlined_Black_Outside_White_Inside_data()
{
  QTest::addColumn<double>("Cell_Size");
  QTest::newRow("4 pixels") << 4.0;
  QTest::newRow("16 pixels") << 16.0;
  QTest::newRow("50 pixels") << 50.0;
}

void TMap_Painter_Test::Selected_Cell_Is_Outlined_Black_Outside_White_Inside()
{
  QFETCH(double, Cell_Size);
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {9, 5, 1, 9}).Add_Block("A", {9, 6, 1, 9}));
  const TMap_Geometry Geometry = Geometry_Of(Cell_Size, QPointF(20, 20));
  // Leaves 20 pixels on every side of the 32 by 32 grid, matching the origin.
  const int Side = 40 + static_cast<int>(32 * Cell_Size);
  const QImage Plain = Paint(Map.Layout, Geometry, QSize(Side, Side));
  const QImage Selected = Paint(Map.Layout, Geometry, QSize(Side, Side), 0);
  // The map has only blocks 0 and 1, so index 7 matches none, and the picture must equal the one
  // with no selection.
  const QImage Nothing_Selected = Paint(Map.Layout, Geometry, QSize(Side, Side), 7);
  QCOMPARE(Nothing_Selected, Plain);

  // The outline's square is the cell, or 12 pixels round its centre when the cell is smaller.
  QRect Outline = Geometry.Cell_Rect(5, 9);
  // At 4 pixels the cell spans 40 to 43 across, its centre rounds down to 41, and the square runs
  // from 35 to 46.
  if (Outline.width() < 12)
    Outline = QRect(Outline.center() - QPoint(6, 6), QSize(12, 12));
  // The outline changes colour at this edge: the square's own first column is white and the column
  // just outside it is black. The top edge is checked in the same way.
  const QPoint Middle_Left(Outline.left(), Outline.center().y());
  QCOMPARE(Selected.pixel(Middle_Left), QColor(Qt::white).rgb());
  QCOMPARE(Selected.pixel(Middle_Left - QPoint(1, 0)), QColor(Qt::black).rgb());
  QCOMPARE(Selected.pixel(Outline.center().x(), Outline.top()), QColor(Qt::white).rgb());
  QCOMPARE(Selected.pixel(Outline.center().x(), Outline.top() - 1), QColor(Qt::black).rgb());
  // The unselected picture must not already have these colours here, or the checks above would
  // hold without an outline.
  QVERIFY(Plain.pixel(Middle_Left) != QColor(Qt::white).rgb());
  QVERIFY(Plain.pixel(Middle_Left - QPoint(1, 0)) != QColor(Qt::black).rgb());
  // Its neighbour is left as it was, beyond the outline's black ring.
  const QRect Neighbour = Geometry.Cell_Rect(6, 9);
  // Skipped for cells of 4 pixels, where the widened outline reaches over the neighbour's centre.
  if (Cell_Size >= 16)
    QCOMPARE(Selected.pixel(Neighbour.center()), Plain.pixel(Neighbour.center()));
  if (Cell_Size >= 16)
    QCOMPARE(Selected.pixel(Geometry.Cell_Rect(5, 9).center()), Colour_Of("A"));
}

void TMap_Painter_Test::Cell_At_Finds_The_Cell_Painted_At_Each_Pixel_data()
{
  QTest::addColumn<double>("Origin_X");
  QTest::addColumn<double>("Origin_Y");
  QTest::addColumn<double>("Cell_Size");
  // The rows after this one use fractional origins and sizes, so cells differ in pixel width and
  // finding a cell has to round exactly as painting does. The last starts left of and above the
  // picture, with negative pixel positions.
  QTest::newRow("whole") << 10.0 << 10.0 << 8.0;
  QTest::newRow("fractional") << 3.3 << 7.7 << 6.37;
  QTest::newRow("small") << 0.5 << 1.49 << 1.61;
  QTest::newRow("scrolled off") << -101.6 << -40.2 << 13.9;
}

void TMap_Painter_Test::Cell_At_Finds_The_Cell_Painted_At_Each_Pixel()
{
  QFETCH(double, Origin_X);
  QFETCH(double, Origin_Y);
  QFETCH(double, Cell_Size);
  // One block at (39, 33) stretches the grid beyond 32 both ways, to 40 by 34. As the sides
  // differ, mixing up columns and rows would be noticed.
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {0, 39, 1, 33}));
  QCOMPARE(Map.Layout.Width, 40u);
  QCOMPARE(Map.Layout.Height, 34u);
  const TMap_Geometry Geometry = Geometry_Of(Cell_Size, QPointF(Origin_X, Origin_Y));
  const QRect Grid = Geometry.Map_Rect(Map.Layout);
  // Goes two pixels past each side of the grid, so that the pixels just outside are tried too and
  // must find no cell.
  for (int Y = Grid.top() - 2; Y <= Grid.bottom() + 2; ++Y)
    for (int X = Grid.left() - 2; X <= Grid.right() + 2; ++X)
    {
      std::uint32_t Column = 0;
      std::uint32_t Row = 0;
      const bool Found = Geometry.Cell_At(Map.Layout, QPoint(X, Y), Column, Row);
      QCOMPARE(Found, Grid.contains(X, Y));
      // The cell that is found must contain the pixel in the rectangle used for painting. Only a
      // mismatch is reported, with the pixel and the cell it was given.
      if (Found && !Geometry.Cell_Rect(Column, Row).contains(X, Y))
        QFAIL(qPrintable(QStringLiteral("pixel %1, %2 found in cell %3, %4").arg(X).arg(Y).arg(Column).arg(Row)));
    }
}

void TMap_Painter_Test::Fit_Shows_The_Whole_Grid_Centred()
{
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {0, 39, 1, 3}));
  const QRectF Area(10, 20, 500, 300);
  const TMap_Geometry Geometry = Map_Fit_Geometry(Map.Layout, Area);
  // The grid is 40 cells wide and 32 high. The width would allow (500 - 16) / 40 = 12.1 pixels a
  // cell and the height only (300 - 16) / 32 = 8.875, so the smaller one decides.
  QCOMPARE(Geometry.Cell_Size, (300 - 2 * Map_Margin) / 32);
  const QRect Grid = Geometry.Map_Rect(Map.Layout);
  QVERIFY(Area.toRect().contains(Grid));
  // One pixel of slack allows for rounding the grid to whole pixels. Vertically the grid fills the
  // area up to its margins, so its top is known exactly.
  QVERIFY(std::abs(Grid.center().x() - Area.center().x()) <= 1);
  QCOMPARE(Grid.top(), 20 + static_cast<int>(Map_Margin));
}

void TMap_Painter_Test::Paints_Only_The_Exposed_Area()
{
  const TMap_Under_Test Map(TChallenge_Fixture().Add_Block("A", {0, 1, 1, 1}).Add_Block("A", {0, 30, 1, 1}));
  QImage Picture(400, 400, QImage::Format_RGB32);
  Picture.fill(Qt::magenta);
  QPainter Painter(&Picture);
  TMap_Paint_Options Options;
  // Only the left half, columns 0 to 199, may be painted.
  Options.Exposed = QRect(0, 0, 200, 400);
  Map_Paint(Painter, Map.Layout, Map_Fit_Geometry(Map.Layout, QRectF(Picture.rect())), Options);
  // Ends the drawing before the picture is read.
  Painter.end();
  QCOMPARE(Picture.pixel(100, 100), Map_Empty_Cell_Colour);
  // This pixel lies inside cell (31, 31), so painting the whole map would have covered the
  // magenta.
  QCOMPARE(Picture.pixel(390, 390), QColor(Qt::magenta).rgb());
}

// Supplies a main function that creates a QCoreApplication. It needs only the class declaration,
// so a slot may be defined after it.
QTEST_GUILESS_MAIN(TMap_Painter_Test)
// The picture korvane-gbx preview writes: every pixel as drawn, whatever the picture's width (an odd
// one included) and format (one with alpha is written opaque, as drawn over its page).
void TMap_Painter_Test::Fast_Png_Reads_Back_As_The_Picture()
{
  const TMap_Under_Test Map(TChallenge_Fixture()
                                .Add_Block("A", {0, 5, 1, 9})
                                .Add_Block("B", {1, 5, 2, 9})
                                .Add_Block("C", {2, 30, 1, 2})
                                .Add_Block("D", {3, 0, 1, 31}));
  for (const QSize Size : {QSize(600, 600), QSize(333, 333), QSize(17, 17)})
  {
    const QImage Picture = Map_Render_Image(Map.Layout, Size, 1);
    const std::vector<std::uint8_t> Png = Fast_Png_Bytes(Picture);
    QImage Read;
    // Decodes the bytes with Qt's own PNG reader, so the writer is checked against an independent
    // one.
    QVERIFY(Read.loadFromData(Png.data(), static_cast<int>(Png.size()), "PNG"));
    // The reader picks its own pixel format, so its picture is brought to RGB32 before comparing.
    QCOMPARE(Read.convertToFormat(QImage::Format_RGB32), Picture);
  }
  QImage With_Alpha(40, 30, QImage::Format_ARGB32);
  With_Alpha.fill(QColor(10, 200, 30));
  // A single pixel off the diagonal, with three different channel values, would expose swapped
  // axes or colour channels that a plain fill hides.
  With_Alpha.setPixel(3, 4, qRgb(250, 1, 2));
  const std::vector<std::uint8_t> Png = Fast_Png_Bytes(With_Alpha);
  QImage Read;
  QVERIFY(Read.loadFromData(Png.data(), static_cast<int>(Png.size()), "PNG"));
  QCOMPARE(Read.convertToFormat(QImage::Format_RGB32), With_Alpha.convertToFormat(QImage::Format_RGB32));
  // A null picture gives no bytes at all, not a PNG of size zero.
  QVERIFY(Fast_Png_Bytes(QImage()).empty());
}

#include "Map_Painter_Test.moc"
