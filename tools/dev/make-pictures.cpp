// Draws the editor's pictures into src/gui/resources: the about box's emblem (JPEG), the window icon,
// the three padlock states of the block name toggle and the tool bar's four 16 x 16 pictures, each also
// at twice its size (NAME@2x.png); and the same emblem into packaging/icons as the desktop's icon: one
// PNG for each size of the hicolor theme and a scalable SVG. Run it again after changing a drawing:
//   g++ -std=c++20 -fPIC tools/dev/make-pictures.cpp $(pkg-config --cflags --libs Qt6Svg Qt6Gui) -o /tmp/make-pictures
//   QT_QPA_PLATFORM=offscreen /tmp/make-pictures src/gui/resources packaging/icons

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <cstdio>

namespace
{

constexpr double Emblem_Size = 74;

// Raster: every detail, the letters in the font. Small_Raster: without the centre line and the
// finish line, which blur into noise below 32 pixels. Scalable: the letters as shapes, so that the
// picture looks the same where the font is missing.
enum class TEmblem_Form { Raster, Small_Raster, Scalable };

// The track's dashed centre line and the chequered finish line across it.
void Paint_Emblem_Markings(QPainter& Painter, const QPainterPath& Track)
{
  QPen Centre_Line(QColor(0xF4, 0xF4, 0xF4), 1.2, Qt::CustomDashLine, Qt::FlatCap);
  Centre_Line.setDashPattern({3, 3});
  Painter.setPen(Centre_Line);
  Painter.drawPath(Track);

  Painter.setPen(Qt::NoPen);
  for (int Column = 0; Column < 5; ++Column)
  {
    for (int Row = 0; Row < 2; ++Row)
    {
      Painter.setBrush((Row + Column) % 2 ? QColor(Qt::black) : QColor(Qt::white));
      Painter.drawRect(QRectF(10.8 + Column * 2, 45.5 + Row * 2, 2, 2));
    }
  }
}

// A racing circuit seen from above on a dark blue plate, with a chequered finish line and "KL", in a
// square of Emblem_Size units.
void Paint_Emblem(QPainter& Painter, TEmblem_Form Form)
{
  QLinearGradient Plate(0, 0, 0, 74);
  Plate.setColorAt(0, QColor(0x2B, 0x5C, 0xB8));
  Plate.setColorAt(1, QColor(0x10, 0x24, 0x5A));
  Painter.setPen(QPen(QColor(0x0A, 0x16, 0x38), 1.5));
  Painter.setBrush(Plate);
  Painter.drawRoundedRect(QRectF(1.5, 1.5, 71, 71), 12, 12);

  QPainterPath Track;
  Track.moveTo(16, 48);
  Track.cubicTo(8, 30, 18, 12, 36, 14);
  Track.cubicTo(52, 15, 50, 30, 60, 34);
  Track.cubicTo(70, 40, 66, 60, 50, 60);
  Track.cubicTo(36, 60, 34, 52, 26, 58);
  Track.cubicTo(20, 62, 18, 54, 16, 48);
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(QPen(QColor(0xD8, 0x2A, 0x2A), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  Painter.drawPath(Track);
  Painter.setPen(QPen(QColor(0x4A, 0x4D, 0x55), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  Painter.drawPath(Track);
  if (Form != TEmblem_Form::Small_Raster)
    Paint_Emblem_Markings(Painter, Track);

  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(24);
  Font.setBold(true);
  Font.setItalic(true);
  const QString Letters = QStringLiteral("KL");
  const QRectF Shadow_Box(23, 24, 36, 28);
  const QRectF Letters_Box(22, 23, 36, 28);
  if (Form != TEmblem_Form::Scalable)
  {
    Painter.setFont(Font);
    Painter.setPen(QColor(0x0A, 0x16, 0x38));
    Painter.drawText(Shadow_Box, Qt::AlignCenter, Letters);
    Painter.setPen(QColor(0xFF, 0xD2, 0x3C));
    Painter.drawText(Letters_Box, Qt::AlignCenter, Letters);
    return;
  }
  // Placed as drawText centres one line: by its advance across, by ascent plus descent down.
  const QFontMetricsF Metrics(Font);
  QPainterPath Outline;
  Outline.addText(QPointF((Letters_Box.width() - Metrics.horizontalAdvance(Letters)) / 2,
                          (Letters_Box.height() - Metrics.ascent() - Metrics.descent()) / 2 + Metrics.ascent()),
                  Font, Letters);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(QColor(0x0A, 0x16, 0x38));
  Painter.drawPath(Outline.translated(Shadow_Box.topLeft()));
  Painter.setBrush(QColor(0xFF, 0xD2, 0x3C));
  Painter.drawPath(Outline.translated(Letters_Box.topLeft()));
}

QImage Draw_Emblem(int Size, bool Opaque)
{
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Opaque ? QColor(0xEC, 0xE9, 0xD8) : QColor(Qt::transparent));
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.scale(Size / Emblem_Size, Size / Emblem_Size);
  Paint_Emblem(Painter, Size < 32 ? TEmblem_Form::Small_Raster : TEmblem_Form::Raster);
  return Image;
}

bool Save_Scalable_Emblem(const QString& Path)
{
  QSvgGenerator Generator;
  Generator.setFileName(Path);
  Generator.setTitle(QStringLiteral("Korvane Light"));
  Generator.setDescription(QStringLiteral("A racing circuit seen from above on a dark blue plate, marked KL"));
  Generator.setSize(QSize(Emblem_Size, Emblem_Size));
  Generator.setViewBox(QRectF(0, 0, Emblem_Size, Emblem_Size));
  // Written in millimetres from this resolution: at the 96 dots per inch of CSS the picture is 74 px wide.
  Generator.setResolution(96);
  QPainter Painter;
  if (!Painter.begin(&Generator))
  {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
  }
  Painter.setRenderHint(QPainter::Antialiasing);
  Paint_Emblem(Painter, TEmblem_Form::Scalable);
  return Painter.end();
}

enum class TPadlock { Closed, Open, Disabled };

// A transparent picture of 16 x 16 points at Scale pixels a point, and a painter drawing on it in points.
QImage Blank_Picture(int Scale)
{
  QImage Image(16 * Scale, 16 * Scale, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  return Image;
}

// A 16 x 16 padlock drawn on the pixel grid so that it stays crisp at its own size, and at twice it
// (Scale 2, for screens of twice the density).
QImage Draw_Padlock(TPadlock Kind, int Scale)
{
  QImage Image = Blank_Picture(Scale);
  QPainter Painter(&Image);
  Painter.scale(Scale, Scale);
  Painter.setRenderHint(QPainter::Antialiasing);
  const bool Grey = Kind == TPadlock::Disabled;
  const QColor Shackle = Grey ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x5E, 0x63, 0x6B);
  const QColor Body_Top = Grey ? QColor(0xD0, 0xD0, 0xD0) : QColor(0xFF, 0xD8, 0x4D);
  const QColor Body_Bottom = Grey ? QColor(0xA8, 0xA8, 0xA8) : QColor(0xD9, 0x9A, 0x12);
  const QColor Outline = Grey ? QColor(0x80, 0x80, 0x80) : QColor(0x8A, 0x5A, 0x00);

  QPainterPath Bow;
  if (Kind == TPadlock::Open)
  {
    Bow.moveTo(10.5, 7.5);
    Bow.lineTo(10.5, 4.5);
    Bow.arcTo(QRectF(10.5, 1.5, 5, 6), 180, -180);
    Bow.lineTo(15.5, 5.5);
  }
  else
  {
    Bow.moveTo(4.5, 7.5);
    Bow.lineTo(4.5, 4.5);
    Bow.arcTo(QRectF(4.5, 1.5, 7, 6), 180, -180);
    Bow.lineTo(11.5, 7.5);
  }
  Painter.setPen(QPen(Shackle, 2, Qt::SolidLine, Qt::FlatCap));
  Painter.drawPath(Bow);

  QLinearGradient Body(0, 7, 0, 15);
  Body.setColorAt(0, Body_Top);
  Body.setColorAt(1, Body_Bottom);
  Painter.setPen(QPen(Outline, 1));
  Painter.setBrush(Body);
  Painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.2, 1.2);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Outline);
  Painter.drawRect(QRectF(7.5, 9.5, 1, 3));

  if (Grey)
  {
    Painter.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(2, 14), QPointF(14, 2));
  }
  return Image;
}

enum class TTool_Picture { New, Open, Reload, Save };

// A tool bar picture at its own 16 x 16 (or twice it, Scale 2), its lines on the pixel grid
// (half-pixel centres) so that it stays sharp: a blank page, an open folder, an arrow curving to the
// right, a floppy disk.
QImage Draw_Tool_Picture(TTool_Picture Kind, int Scale)
{
  QImage Image = Blank_Picture(Scale);
  QPainter Painter(&Image);
  Painter.scale(Scale, Scale);
  Painter.setRenderHint(QPainter::Antialiasing);
  switch (Kind)
  {
  case TTool_Picture::New:
  {
    QPainterPath Page;
    Page.moveTo(3.5, 1.5);
    Page.lineTo(9.5, 1.5);
    Page.lineTo(13.5, 5.5);
    Page.lineTo(13.5, 14.5);
    Page.lineTo(3.5, 14.5);
    Page.closeSubpath();
    Painter.setPen(QPen(QColor(0x6B, 0x6F, 0x78), 1));
    Painter.setBrush(QColor(Qt::white));
    Painter.drawPath(Page);
    QPainterPath Fold;
    Fold.moveTo(9.5, 1.5);
    Fold.lineTo(9.5, 5.5);
    Fold.lineTo(13.5, 5.5);
    Painter.setBrush(QColor(0xDD, 0xE1, 0xE8));
    Painter.drawPath(Fold);
    break;
  }
  case TTool_Picture::Open:
  {
    Painter.setPen(QPen(QColor(0x9A, 0x6A, 0x08), 1));
    Painter.setBrush(QColor(0xE8, 0xB4, 0x2C));
    QPainterPath Back;
    Back.moveTo(1.5, 13.5);
    Back.lineTo(1.5, 3.5);
    Back.lineTo(5.5, 3.5);
    Back.lineTo(6.5, 4.5);
    Back.lineTo(12.5, 4.5);
    Back.lineTo(12.5, 6.5);
    Painter.drawPath(Back);
    QPainterPath Flap;
    Flap.moveTo(1.5, 13.5);
    Flap.lineTo(4.5, 7.5);
    Flap.lineTo(15.5, 7.5);
    Flap.lineTo(12.5, 13.5);
    Flap.closeSubpath();
    Painter.setBrush(QColor(0xFF, 0xD8, 0x5E));
    Painter.drawPath(Flap);
    break;
  }
  case TTool_Picture::Reload:
  {
    Painter.setPen(QPen(QColor(0x1F, 0x8A, 0x2E), 2, Qt::SolidLine, Qt::FlatCap));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawArc(QRectF(3, 3, 10, 10), 120 * 16, 260 * 16);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x1F, 0x8A, 0x2E));
    QPainterPath Head;
    Head.moveTo(7.0, 0.5);
    Head.lineTo(11.5, 3.8);
    Head.lineTo(7.0, 7.0);
    Head.closeSubpath();
    Painter.drawPath(Head);
    break;
  }
  case TTool_Picture::Save:
  {
    Painter.setPen(QPen(QColor(0x1B, 0x35, 0x6E), 1));
    Painter.setBrush(QColor(0x3A, 0x6E, 0xC8));
    QPainterPath Disk;
    Disk.moveTo(1.5, 1.5);
    Disk.lineTo(12.5, 1.5);
    Disk.lineTo(14.5, 3.5);
    Disk.lineTo(14.5, 14.5);
    Disk.lineTo(1.5, 14.5);
    Disk.closeSubpath();
    Painter.drawPath(Disk);
    Painter.setBrush(QColor(Qt::white));
    Painter.drawRect(QRectF(3.5, 1.5, 8, 5));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x1B, 0x35, 0x6E));
    Painter.drawRect(QRectF(8, 2, 2, 4));
    Painter.setBrush(QColor(0xDD, 0xE1, 0xE8));
    Painter.drawRect(QRectF(4, 9, 8, 5));
    break;
  }
  }
  return Image;
}

bool Save(const QImage& Image, const QString& Path, const char* Format, int Quality = -1)
{
  if (Image.save(Path, Format, Quality))
    return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
  return false;
}

}

int main(int Argument_Count, char** Arguments)
{
  QGuiApplication Application(Argument_Count, Arguments);
  if (Argument_Count != 3)
  {
    std::fprintf(stderr, "usage: make-pictures <resources folder> <icons folder>\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(Arguments[1]) + u'/';
  const QString Icons = QString::fromLocal8Bit(Arguments[2]) + u'/';
  bool Saved = Save(Draw_Emblem(74, true).convertToFormat(QImage::Format_RGB32), Folder + QStringLiteral("about.jpg"), "JPEG", 95)
            && Save(Draw_Emblem(64, false), Folder + QStringLiteral("korvane.png"), "PNG");
  // Each small picture at its own size and, as NAME@2x.png, at twice it: Qt picks the one that
  // suits the screen.
  const std::pair<TPadlock, const char*> Padlocks[] = {
    {TPadlock::Closed, "padlock_closed"}, {TPadlock::Open, "padlock_open"}, {TPadlock::Disabled, "padlock_disabled"}};
  const std::pair<TTool_Picture, const char*> Tool_Pictures[] = {{TTool_Picture::New, "challenge_new"},
                                                                  {TTool_Picture::Open, "challenge_open"},
                                                                  {TTool_Picture::Reload, "challenge_reload"},
                                                                  {TTool_Picture::Save, "challenge_save"}};
  for (const int Scale : {1, 2})
  {
    const QString Ending = Scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
    for (const auto& [Kind, Name] : Padlocks)
      Saved = Saved && Save(Draw_Padlock(Kind, Scale), Folder + QString::fromLatin1(Name) + Ending, "PNG");
    for (const auto& [Kind, Name] : Tool_Pictures)
      Saved = Saved && Save(Draw_Tool_Picture(Kind, Scale), Folder + QString::fromLatin1(Name) + Ending, "PNG");
  }
  // The sizes of the hicolor theme that desktops look up for an application's icon; the build
  // installs each under the application's id.
  for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
    Saved = Saved && Save(Draw_Emblem(Size, false), Icons + QStringLiteral("korvane-%1.png").arg(Size), "PNG");
  Saved = Saved && Save_Scalable_Emblem(Icons + QStringLiteral("korvane.svg"));
  return Saved ? 0 : 1;
}
