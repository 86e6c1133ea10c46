#include "gui/Summary_Page.h"

#include "qt_shared/Map_Thumbnail.h"

#include <QEvent>
#include <QFont>
#include <QHelpEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStringList>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The thumbnail, as wide as the page up to twice its own size (larger, a 256-pixel picture only
// blurs) and as tall as its aspect makes it (height for width), centred, drawn from one copy scaled
// smoothly at each new size. It keeps the upright picture as its pixmap, so assistive technology
// knows it as a picture.
class TSummary_Thumbnail_Label : public QLabel
{
public:
  explicit TSummary_Thumbnail_Label(QWidget* Parent) : QLabel(Parent)
  {
    QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Policy.setHeightForWidth(true);
    setSizePolicy(Policy);
  }

  void Set_Picture(const QImage& Upright)
  {
    Picture = Upright;
    Scaled = QPixmap();
    if (Picture.isNull())
      clear();
    else
      setPixmap(QPixmap::fromImage(Picture));
    updateGeometry();
    update();
  }

  [[nodiscard]] bool hasHeightForWidth() const override { return !Picture.isNull(); }
  [[nodiscard]] int heightForWidth(int Width) const override
  {
    if (Picture.isNull())
      return 0;
    const int Shown_Width = std::min(Width, Largest_Scale * Picture.width());
    return static_cast<int>(std::lround(double(Shown_Width) * Picture.height() / Picture.width()));
  }
  [[nodiscard]] QSize sizeHint() const override { return Picture.isNull() ? QSize(0, 0) : Picture.size(); }
  // It shrinks and grows with the page; the page's own width decides its size.
  [[nodiscard]] QSize minimumSizeHint() const override
  {
    return Picture.isNull() ? QSize(0, 0) : QSize(16, heightForWidth(16));
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    if (Picture.isNull())
      return;
    const QSize Room = contentsRect().size().boundedTo(Picture.size() * Largest_Scale);
    const QSize Wanted = Picture.size().scaled(Room, Qt::KeepAspectRatio);
    if (Scaled.size() != Wanted)
      Scaled = QPixmap::fromImage(Picture.scaled(Wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter Painter(this);
    const QRect Area = contentsRect();
    Painter.drawPixmap(Area.x() + (Area.width() - Scaled.width()) / 2, Area.y() + (Area.height() - Scaled.height()) / 2,
                       Scaled);
  }

  // The most the picture is enlarged.
  static constexpr int Largest_Scale = 2;

private:
  QImage Picture;
  QPixmap Scaled;
};

namespace
{
// A value that wraps to whatever width the page gives it: its own minimum width never holds the page
// wider than the window, so the page never scrolls sideways. A word wider than the page is cut at its
// edge, which an ellipsis marks; the whole value is then its tooltip.
class TWrapping_Value_Label : public QLabel
{
public:
  explicit TWrapping_Value_Label(QWidget* Parent) : QLabel(Parent) {}

  [[nodiscard]] QSize minimumSizeHint() const override
  {
    QSize Hint = QLabel::minimumSizeHint();
    Hint.setWidth(std::min(Hint.width(), Least_Value_Width));
    return Hint;
  }

  // Whether a word of the value is wider than the label.
  [[nodiscard]] bool Cut() const { return QLabel::minimumSizeHint().width() > width(); }

  // The colours of the ellipsis' box, when the label is drawn in other colours than its palette's.
  void Set_Mark_Colours(QColor Background, QColor Text)
  {
    Mark_Background = Background;
    Mark_Text = Text;
  }

protected:
  void paintEvent(QPaintEvent* Event) override
  {
    QLabel::paintEvent(Event);
    if (!Cut())
      return;
    QPainter Painter(this);
    const QString Ellipsis = QStringLiteral("\u2026");
    const int Width = fontMetrics().horizontalAdvance(Ellipsis) + 4;
    const QRect Mark(contentsRect().right() + 1 - Width, contentsRect().top(), Width, contentsRect().height());
    Painter.fillRect(Mark, Mark_Background.isValid() ? Mark_Background : palette().color(backgroundRole()));
    Painter.setPen(Mark_Text.isValid() ? Mark_Text : palette().color(foregroundRole()));
    Painter.drawText(Mark, Qt::AlignHCenter | Qt::AlignTop, Ellipsis);
  }

  bool event(QEvent* Event) override
  {
    // What the ellipsis hides, whole.
    if (Event->type() == QEvent::ToolTip && Cut())
    {
      QTextDocument Document;
      Document.setHtml(text());
      const QString Whole = textFormat() == Qt::RichText ? Document.toPlainText() : text();
      QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), Whole, this);
      return true;
    }
    return QLabel::event(Event);
  }

private:
  static constexpr int Least_Value_Width = 40;
  QColor Mark_Background;
  QColor Mark_Text;
};

constexpr int Medal_Disc_Size = 10;
constexpr int Medal_Margin = Medal_Disc_Size + 6;

// A medal's caption with the medal's colour in a disc before it, as the game marks medals.
class TMedal_Caption_Label : public QLabel
{
public:
  TMedal_Caption_Label(const QString& Text, QColor Medal, QWidget* Parent) : QLabel(Text, Parent), Medal(Medal)
  {
    // A margin, not an indent: a top-aligned label's indent would push its text down as well.
    setContentsMargins(Medal_Margin, 0, 0, 0);
  }

protected:
  void paintEvent(QPaintEvent* Event) override
  {
    QLabel::paintEvent(Event);
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Medal.darker(160), 1));
    Painter.setBrush(Medal);
    const int Line_Middle = contentsRect().top() + fontMetrics().height() / 2;
    Painter.drawEllipse(
      QRectF(1.5, Line_Middle - Medal_Disc_Size / 2.0 + 0.5, Medal_Disc_Size - 1, Medal_Disc_Size - 1));
  }

private:
  QColor Medal;
};

QString From_Utf8(const std::string& Text)
{
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

QString Optional_Number(const std::optional<std::uint32_t>& Number)
{
  return Number ? QString::number(*Number) : QString();
}

QString Optional_Time(const std::optional<std::uint32_t>& Milliseconds)
{
  return Milliseconds ? From_Utf8(TMF_Time_Text(*Milliseconds)) : QString();
}

// The core's problems are sentences without their capital and full stop, to fit any place.
QString Note_Sentence(const std::string& Text)
{
  QString Sentence = From_Utf8(Text);
  if (!Sentence.isEmpty())
    Sentence[0] = Sentence[0].toUpper();
  return Sentence + QLatin1Char('.');
}

// The relative luminance of the WCAG contrast measure.
double Luminance(const QColor& Colour)
{
  const auto Channel = [](double Value) {
    return Value <= 0.03928 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Channel(Colour.redF()) + 0.7152 * Channel(Colour.greenF()) + 0.0722 * Channel(Colour.blueF());
}

double Contrast(const QColor& First, const QColor& Second)
{
  const double A = Luminance(First);
  const double B = Luminance(Second);
  return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

QColor Game_Colour(const TTMF_Text_Colour& Colour)
{
  // One hex digit stands for the byte that repeats it: f is ff, 8 is 88.
  return QColor(Colour.Red * 17, Colour.Green * 17, Colour.Blue * 17);
}
}

QColor Summary_Readable_Colour(QColor Colour, QColor Background)
{
  constexpr double Wanted = 4.5;
  if (Contrast(Colour, Background) >= Wanted)
    return Colour;
  const bool Lighten = Luminance(Background) < 0.5;
  float Hue = 0;
  float Saturation = 0;
  float Lightness = 0;
  Colour.getHslF(&Hue, &Saturation, &Lightness);
  QColor Adjusted = Colour;
  // Small steps keep the hue and come as near to the original as the contrast allows.
  for (int Step = 0; Step < 100 && Contrast(Adjusted, Background) < Wanted; ++Step)
  {
    Lightness = std::clamp(Lightness + (Lighten ? 0.01f : -0.01f), 0.0f, 1.0f);
    Adjusted = QColor::fromHslF(Hue, Saturation, Lightness);
  }
  return Adjusted.toRgb();
}

QString Summary_Name_Html(const std::vector<TTMF_Text_Run>& Runs)
{
  // Spaces are kept as the game keeps them, a name's leading ones included.
  QString Html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
  for (const TTMF_Text_Run& Run : Runs)
  {
    const QColor Colour = Summary_Readable_Colour(
      Run.Style.Colour ? Game_Colour(*Run.Style.Colour) : Summary_Name_Default_Colour, Summary_Name_Background);
    QString Style = QStringLiteral("color:%1;").arg(Colour.name());
    if (Run.Style.Bold)
      Style += QStringLiteral("font-weight:bold;");
    if (Run.Style.Italic)
      Style += QStringLiteral("font-style:italic;");
    // The game's wide and narrow texts differ in their spacing, which is what Qt's rich text has.
    if (Run.Style.Width == TTMF_Text_Width::Wide)
      Style += QStringLiteral("letter-spacing:3px;");
    else if (Run.Style.Width == TTMF_Text_Width::Narrow)
      Style += QStringLiteral("letter-spacing:-1px;");
    Html += QStringLiteral("<span style=\"%1\">%2</span>").arg(Style, From_Utf8(Run.Text).toHtmlEscaped());
  }
  return Html + QStringLiteral("</div>");
}

TSummary_Page::TSummary_Page(QWidget* Parent) : QWidget(Parent)
{
  setObjectName(QStringLiteral("Summary_Page"));
  setAccessibleName(tr("Summary"));

  auto* Page_Layout = new QVBoxLayout(this);
  Page_Layout->setContentsMargins(0, 0, 0, 0);
  Scroll_Area = new QScrollArea(this);
  Scroll_Area->setObjectName(QStringLiteral("Summary_ScrollArea"));
  Scroll_Area->setAccessibleName(tr("Summary"));
  Scroll_Area->setFrameShape(QFrame::NoFrame);
  Scroll_Area->setWidgetResizable(true);
  // The page scrolls down only: every value wraps to the page's width.
  Scroll_Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Page_Layout->addWidget(Scroll_Area);

  Contents = new QWidget;
  Contents->setObjectName(QStringLiteral("Summary_Contents"));
  Grid = new QGridLayout(Contents);
  Grid->setContentsMargins(8, 8, 8, 8);
  Grid->setHorizontalSpacing(10);
  Grid->setVerticalSpacing(5);
  Grid->setColumnStretch(1, 1);

  Empty_Label = new QLabel(tr("No challenge is open."), Contents);
  Empty_Label->setObjectName(QStringLiteral("Summary_Empty_Label"));
  Empty_Label->setAlignment(Qt::AlignCenter);
  Empty_Label->setWordWrap(true);
  Empty_Label->setEnabled(false);
  Grid->addWidget(Empty_Label, 0, 0, 1, 2);

  Thumbnail_Label = new TSummary_Thumbnail_Label(Contents);
  Thumbnail_Label->setObjectName(QStringLiteral("Summary_Thumbnail_Label"));
  Grid->addWidget(Thumbnail_Label, 1, 0, 1, 2);

  Name = Add_Row("Summary_Name_Label", tr("Name"));
  Name.Value->setTextFormat(Qt::RichText);
  QFont Name_Font = Name.Value->font();
  Name_Font.setPointSizeF(Name_Font.pointSizeF() * 1.2);
  Name.Value->setFont(Name_Font);
  Name.Value->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; padding: 3px 6px; }")
                              .arg(Summary_Name_Background.name(), Summary_Name_Default_Colour.name()));
  Name.Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  static_cast<TWrapping_Value_Label*>(Name.Value)->Set_Mark_Colours(Summary_Name_Background, Summary_Name_Default_Colour);
  Author = Add_Row("Summary_Author_Label", tr("Author"));
  Environment = Add_Row("Summary_Environment_Label", tr("Environment"));
  Mood = Add_Row("Summary_Mood_Label", tr("Mood"));
  Type = Add_Row("Summary_Type_Label", tr("Type"));
  Laps = Add_Row("Summary_Laps_Label", tr("Laps"));
  Price = Add_Row("Summary_Price_Label", tr("Coppers"));
  Add_Gap();
  // The game's medal colours: its author medal is green.
  const auto Medal_Caption = [this](const QString& Text, QColor Colour) {
    return new TMedal_Caption_Label(Text, Colour, Contents);
  };
  Author_Time = Add_Row("Summary_Author_Time_Label", QString(),
                        Medal_Caption(tr("Author medal"), QColor(0x2E, 0xA0, 0x4E)));
  Gold = Add_Row("Summary_Gold_Label", QString(), Medal_Caption(tr("Gold medal"), QColor(0xE8, 0xB9, 0x2A)));
  Silver = Add_Row("Summary_Silver_Label", QString(), Medal_Caption(tr("Silver medal"), QColor(0xB4, 0xBC, 0xC6)));
  Bronze = Add_Row("Summary_Bronze_Label", QString(), Medal_Caption(tr("Bronze medal"), QColor(0xC0, 0x7A, 0x3E)));
  Author_Score = Add_Row("Summary_Author_Score_Label", tr("Author score"));
  Add_Gap();
  Comments = Add_Row("Summary_Comments_Label", tr("Comments"));
  Blocks = Add_Row("Summary_Blocks_Label", tr("Blocks"));
  Body = Add_Row("Summary_Body_Label", tr("Body"));
  Uid = Add_Row("Summary_Uid_Label", tr("UID"));
  Notes = Add_Row("Summary_Notes_Label", tr("Header notes"));
  Add_Gap();
  Checks = Add_Row("Summary_Checks_Label", tr("Checks"));
  Grid->setRowStretch(Grid->rowCount(), 1);

  Scroll_Area->setWidget(Contents);
  Clear();
}

TSummary_Page::TRow TSummary_Page::Add_Row(const char* Value_Name, const QString& Caption, QLabel* Caption_Label)
{
  TRow Row;
  const QString Name = QString::fromLatin1(Value_Name);
  Row.Caption = Caption_Label ? Caption_Label : new QLabel(Caption, Contents);
  Row.Caption->setObjectName(QString(Name).replace(QStringLiteral("_Label"), QStringLiteral("_Caption_Label")));
  Row.Caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Row.Value = new TWrapping_Value_Label(Contents);
  Row.Value->setObjectName(Name);
  Row.Value->setTextFormat(Qt::PlainText);
  Row.Value->setWordWrap(true);
  Row.Value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Selectable, so that a value can be copied and reached with the keyboard.
  Row.Value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Row.Caption->setBuddy(Row.Value);
  const int Line = Grid->rowCount();
  Grid->addWidget(Row.Caption, Line, 0);
  Grid->addWidget(Row.Value, Line, 1);
  return Row;
}

void TSummary_Page::Add_Gap()
{
  Grid->setRowMinimumHeight(Grid->rowCount(), 6);
}

void TSummary_Page::Set_Row(const TRow& Row, const QString& Text)
{
  Row.Value->setText(Text);
  Row.Caption->setVisible(!Text.isEmpty());
  Row.Value->setVisible(!Text.isEmpty());
}

void TSummary_Page::Show_Challenge(const TTMF_Challenge_Header& Header, std::optional<std::uint32_t> Block_Count,
                                   TSummary_Body_Form Form)
{
  Showing = true;
  Empty_Label->hide();

  const std::vector<TTMF_Text_Run> Name_Runs = TMF_Formatted_Runs(Header.Name);
  const QString Plain_Name = From_Utf8(TMF_Plain_Text(Header.Name));
  Set_Row(Name, Name_Runs.empty() ? QString() : Summary_Name_Html(Name_Runs));

  QStringList Notes_Lines;
  for (const TTMF_Header_Problem& Problem : Header.Problems)
    Notes_Lines << Note_Sentence(Problem.Text);
  const QImage Upright = TMF_Upright_Thumbnail(Header.Thumbnail_Jpeg);
  if (Upright.isNull() && !Header.Thumbnail_Jpeg.empty())
    Notes_Lines << tr("The thumbnail does not decode as a JPEG picture.");
  Thumbnail_Label->Set_Picture(Upright);
  Thumbnail_Label->setVisible(!Upright.isNull());
  Thumbnail_Label->setAccessibleName(Plain_Name.isEmpty() ? tr("Thumbnail")
                                                          : tr("Thumbnail of %1").arg(Plain_Name.trimmed()));

  Set_Row(Author, From_Utf8(Header.Author));
  Set_Row(Environment, From_Utf8(Header.Environment));
  Set_Row(Mood, From_Utf8(Header.Mood));
  Set_Row(Type, From_Utf8(Header.Type));
  // A count of 0 is the game's mark of a map not run in laps.
  Set_Row(Laps, Header.Laps.value_or(0) > 0 ? QString::number(*Header.Laps) : QString());
  Set_Row(Price, Optional_Number(Header.Price));
  Set_Row(Author_Time, Optional_Time(Header.Author_Time));
  Set_Row(Gold, Optional_Time(Header.Gold_Time));
  Set_Row(Silver, Optional_Time(Header.Silver_Time));
  Set_Row(Bronze, Optional_Time(Header.Bronze_Time));
  Set_Row(Author_Score, TMF_Author_Score_Counts(Header) ? tr("%1 points").arg(*Header.Author_Score) : QString());
  // Comments are shown plain: their colours were chosen for the game's dark screens.
  Set_Row(Comments, From_Utf8(TMF_Plain_Text(Header.Comments)).trimmed());
  Set_Block_Count(Block_Count);
  Set_Row(Body, Form == TSummary_Body_Form::Literal_Runs ? tr("Literal runs, as the editor saves it")
                                                         : tr("Compressed by the game, opened expanded"));
  Set_Row(Uid, From_Utf8(Header.Uid));
  Set_Row(Notes, Notes_Lines.join(QLatin1Char('\n')));
  Set_Row(Checks, Checks_Text);
  Scroll_Area->ensureVisible(0, 0);
}

void TSummary_Page::Set_Checks(const std::optional<std::vector<TTMF_Map_Problem>>& Problems)
{
  QStringList Lines;
  if (Problems && Problems->empty())
    Lines << tr("No problems found");
  for (std::size_t Problem = 0; Problems && Problem < Problems->size(); ++Problem)
  {
    if (Problem == static_cast<std::size_t>(Summary_Shown_Problems))
    {
      Lines << tr("... and %1 more").arg(Problems->size() - Problem);
      break;
    }
    const TTMF_Map_Problem& Each = (*Problems)[Problem];
    // The words hold names from the file, UTF-8 as the game writes them.
    Lines << QString::fromLatin1(TMF_Check_Code_Name(Each.Code)) + QStringLiteral(": ") +
               QString::fromUtf8(Each.Text.data(), static_cast<qsizetype>(Each.Text.size()));
  }
  Checks_Text = Lines.join(QLatin1Char('\n'));
  Set_Row(Checks, Showing ? Checks_Text : QString());
}

void TSummary_Page::Set_Block_Count(std::optional<std::uint32_t> Block_Count)
{
  Set_Row(Blocks, Showing && Block_Count ? QString::number(*Block_Count) : QString());
}

void TSummary_Page::Clear()
{
  Showing = false;
  Empty_Label->show();
  Thumbnail_Label->Set_Picture(QImage());
  Thumbnail_Label->hide();
  Thumbnail_Label->setAccessibleName(QString());
  for (const TRow* Row : {&Name, &Author, &Environment, &Mood, &Type, &Laps, &Price, &Author_Time, &Gold, &Silver,
                          &Bronze, &Author_Score, &Comments, &Blocks, &Body, &Uid, &Notes, &Checks})
    Set_Row(*Row, QString());
  Checks_Text.clear();
}
