// The comparison's layer painted on a QImage under a plain QCoreApplication, as the Map page paints it
// over the map. Pixels are counted inside cells and along a move's line, never compared whole.
#include "qt_shared/Map_Compare_Painter.h"

#include "challenge/Gbx_Challenge_Read.h"

#include "Challenge_Fixture.h"
#include "Pixel_Checks.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace
{
constexpr std::uint8_t Key = 0x47;
constexpr QRgb Background = 0xFFFFFFFF;

TTMF_Compare_Side Side_Of(const TChallenge_Fixture& Fixture)
{
  const TFlexible_Byte_Array Image = Fixture.Expanded_Image(Key);
  return TMF_Compare_Side(Image, Gbx_Read_Block_Address_List(Image, Key), Key);
}

// The old map: a road at (2, 2), a curve at (5, 2), a loop at (8, 2), a ramp at (2, 8) and a pole at
// (30, 30). The new one: the road added again at (2, 5), the curve removed, the ramp moved to (8, 8),
// the loop turned, the pole's flags changed.
TTMF_Map_Comparison Every_Kind()
{
  TChallenge_Fixture Old;
  Old.Add_Block("Road", {0, 2, 1, 2})
    .Add_Block("Curve", {0, 5, 1, 2})
    .Add_Block("Loop", {0, 8, 1, 2})
    .Add_Block("Ramp", {0, 2, 1, 8})
    .Add_Block("Pole", {0, 30, 1, 30});
  TChallenge_Fixture New;
  New.Add_Block("Road", {0, 2, 1, 2})
    .Add_Block("Road", {0, 2, 1, 5})
    .Add_Block("Loop", {1, 8, 1, 2})
    .Add_Block("Ramp", {0, 8, 1, 8})
    .Add_Block("Pole", {0, 30, 1, 30, 4, 0, 0, 0});
  return TMF_Compare_Maps(Side_Of(Old), Side_Of(New));
}

TMap_Geometry Geometry_Of(double Cell_Size)
{
  TMap_Geometry Geometry;
  Geometry.Origin = QPointF(0, 0);
  Geometry.Cell_Size = Cell_Size;
  return Geometry;
}

QImage Paint(const TTMF_Map_Comparison& Comparison, std::int64_t Selected, QRect Exposed = QRect(),
             double Cell_Size = 20.0, QRgb Ground = Background)
{
  QImage Picture(QSize(640, 640), QImage::Format_RGB32);
  Picture.fill(Ground);
  QPainter Painter(&Picture);
  Map_Paint_Comparison(Painter, TTMF_Map_Layout(), Geometry_Of(Cell_Size), Comparison, Selected, Exposed);
  return Picture;
}

// Pixels of Area near Colour.
int Pixels_Near(const QImage& Picture, const QRect& Area, QColor Colour)
{
  int Count = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      Count += Near(Picture.pixel(X, Y), Colour.rgb(), 40);
  return Count;
}

QRect Cell(std::uint32_t X, std::uint32_t Y)
{
  return Geometry_Of(20.0).Cell_Rect(X, Y);
}

// A cell and the band round it that its outline covers.
QRect Round(const QRect& Cell)
{
  return Cell.adjusted(-3, -3, 3, 3);
}
}

class TMap_Compare_Painter_Test : public QObject
{
  Q_OBJECT

private slots:
  void Each_Kind_Marks_Its_Cell_In_Its_Colour_data()
  {
    QTest::addColumn<int>("Change");
    QTest::addColumn<int>("X");
    QTest::addColumn<int>("Y");
    QTest::newRow("added") << int(TTMF_Block_Change::Added) << 2 << 5;
    QTest::newRow("removed") << int(TTMF_Block_Change::Removed) << 5 << 2;
    QTest::newRow("moved") << int(TTMF_Block_Change::Moved) << 8 << 8;
    QTest::newRow("turned") << int(TTMF_Block_Change::Turned) << 8 << 2;
    QTest::newRow("changed") << int(TTMF_Block_Change::Changed) << 30 << 30;
  }

  void Each_Kind_Marks_Its_Cell_In_Its_Colour()
  {
    QFETCH(int, Change);
    QFETCH(int, X);
    QFETCH(int, Y);
    const TTMF_Map_Comparison Comparison = Every_Kind();
    QCOMPARE(Comparison.Blocks.size(), 5u);
    const QImage Picture = Paint(Comparison, -1);
    const QColor Colour = Map_Compare_Colour(static_cast<TTMF_Block_Change>(Change));
    // Its outline is in its colour, round each side of the cell.
    const QRect Marked = Round(Cell(static_cast<std::uint32_t>(X), static_cast<std::uint32_t>(Y)));
    QVERIFY(Pixels_Near(Picture, Marked, Colour) >= 4 * 20);
    for (const QRect& Side : {QRect(Marked.left(), Marked.top() + 6, 2, 8), QRect(Marked.right() - 1, Marked.top() + 6, 2, 8),
                              QRect(Marked.left() + 6, Marked.top(), 8, 2), QRect(Marked.left() + 6, Marked.bottom() - 1, 8, 2)})
      QVERIFY(Pixels_Near(Picture, Side, Colour) > 0);
    // The colours of the kinds differ from each other.
    for (int Other = 0; Other <= int(TTMF_Block_Change::Added); ++Other)
      if (Other != Change)
        QVERIFY(!Near(Map_Compare_Colour(static_cast<TTMF_Block_Change>(Other)).rgb(), Colour.rgb(), 40));
  }

  // A moved block: a line from its old cell to its new one; an unchanged block's cell stays clear.
  void A_Move_Draws_A_Line_From_The_Old_Cell_And_Unchanged_Cells_Stay_Clear()
  {
    const QImage Picture = Paint(Every_Kind(), -1);
    const QColor Blue = Map_Compare_Colour(TTMF_Block_Change::Moved);
    // Between (2, 8) and (8, 8), on the cells' middle row.
    for (std::uint32_t X = 3; X < 8; ++X)
      QVERIFY2(Pixels_Near(Picture, Cell(X, 8).adjusted(0, 8, 0, -8), Blue) > 0, qPrintable(QString::number(X)));
    QCOMPARE(Pixels_Unlike(Picture, Cell(2, 2).adjusted(4, 4, -4, -4), Background), 0);
    QCOMPARE(Pixels_Unlike(Picture, Cell(15, 15), Background), 0);
  }

  void The_Selected_Difference_Stands_On_A_White_Halo_Over_The_Others()
  {
    TChallenge_Fixture Old;
    TChallenge_Fixture New;
    New.Add_Block("Road", {0, 5, 1, 5}).Add_Block("Road", {0, 6, 1, 5});
    const TTMF_Map_Comparison Comparison = TMF_Compare_Maps(Side_Of(Old), Side_Of(New));
    constexpr QRgb Grey = 0xFF808080;
    const QImage Plain = Paint(Comparison, -1, QRect(), 20.0, Grey);
    const QImage Selected = Paint(Comparison, 0, QRect(), 20.0, Grey);
    // The halo is white round the selected cell, outside it; the other cell is drawn as before, over it.
    const QRect Above(Cell(5, 5).left() + 4, Cell(5, 5).top() - 5, 12, 2);
    QVERIFY(Pixels_Near(Selected, Above, Qt::white) >= 12);
    QCOMPARE(Pixels_Near(Plain, Above, Qt::white), 0);
    QVERIFY(Pixels_Near(Selected, Round(Cell(6, 5)), Map_Compare_Colour(TTMF_Block_Change::Added)) >= 4 * 20);
    QVERIFY(Pixels_Near(Selected, Round(Cell(5, 5)), Map_Compare_Colour(TTMF_Block_Change::Added)) >= 4 * 20);
  }

  void Paints_Only_The_Exposed_Area()
  {
    const QRect Exposed(0, 0, 120, 120);
    const QImage Picture = Paint(Every_Kind(), -1, Exposed);
    QVERIFY(Pixels_Unlike(Picture, Exposed, Background) > 0);
    QCOMPARE(Pixels_Unlike(Picture, QRect(0, 130, 640, 510), Background), 0);
  }

  void Small_Cells_Are_Still_Marked()
  {
    const QImage Picture = Paint(Every_Kind(), -1, QRect(), 2.0);
    QVERIFY(Pixels_Near(Picture, QRect(50, 50, 20, 20), Map_Compare_Colour(TTMF_Block_Change::Changed)) > 0);
  }
};

QTEST_GUILESS_MAIN(TMap_Compare_Painter_Test)
#include "Map_Compare_Painter_Test.moc"
