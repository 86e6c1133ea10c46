#include "gui/About.h"

#include "Korvane_Version.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>

TAboutBox* AboutBox = nullptr;

namespace
{

// The least room kept between a text's end and the panel's bevel.
constexpr int Text_Margin = 4;

QLabel* Add_Label(QFrame* Panel, const char* Name, const QString& Text, int Left, int Top)
{
  auto* Label = new QLabel(Text, Panel);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setAccessibleName(Text);
  Label->move(Left, Top);
  Label->adjustSize();
  // Where the face found is wider than the one the box was laid out for, the text is narrowed
  // just enough to end inside the bevel with a margin, rather than run under it.
  const int Room = Panel->contentsRect().right() + 1 - Text_Margin - Left;
  for (int Stretch = 100; Label->width() > Room && Stretch > 50;)
  {
    Stretch = std::min(Stretch - 1, 100 * Room / Label->width());
    QFont Font = Label->font();
    Font.setStretch(Stretch);
    Label->setFont(Font);
    Label->adjustSize();
  }
  return Label;
}

// A link reads as one, in the palette's link colour (blue in a light palette, a light blue in a dark
// one) and underlined, but the pointer keeps its usual shape over it.
class TLink_Opener : public QObject
{
public:
  TLink_Opener(QLabel* Label, QString Address) : QObject(Label), Address(std::move(Address))
  {
    QFont Font = Label->font();
    Font.setUnderline(true);
    Label->setFont(Font);
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, Palette.color(QPalette::Link));
    Label->setPalette(Palette);
    Label->setToolTip(this->Address);
    Label->adjustSize();
    Label->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::MouseButtonRelease)
    {
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      const auto* Label = static_cast<QLabel*>(Watched);
      // Like a button, the click counts where the button is let go over the link.
      if (Mouse->button() == Qt::LeftButton && Label->rect().contains(Mouse->position().toPoint()))
        QDesktopServices::openUrl(QUrl(Address));
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  QString Address;
};

}

TAboutBox::TAboutBox(QWidget* Parent)
  : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setAccessibleName(windowTitle());
  setModal(true);
  // The classic dialog face is not found on this platform: Arial's metrics (Liberation Sans or Nimbus
  // Sans, wherever fontconfig maps Arial) come nearest to its widths, else the desktop's sans. Sizes
  // are in pixels like the rest of the box, so 11 pixels stands for 8 points at 96 dots per inch.
  QFont Font = QGuiApplication::font();
  Font.setFamily(QStringLiteral("Arial"));
  Font.setPixelSize(11);
  setFont(Font);
  QPalette Palette = palette();
  // Black on the dialog's face; on a dark palette's face black cannot be read, so the palette's own
  // text colour stays.
  if (Palette.color(QPalette::Window).lightness() >= 128)
    Palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(Palette);
  // Only the client area is ours to fix; the frame around it is drawn by the window manager.
  setFixedSize(281, 183);

  auto* Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel1"));
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setGeometry(8, 8, 265, 135);

  auto* Program_Icon = new QLabel(Panel);
  Program_Icon->setObjectName(QStringLiteral("ProgramIcon"));
  Program_Icon->setAccessibleName(QStringLiteral("Korvane Light"));
  Program_Icon->setGeometry(8, 8, 74, 74);
  Program_Icon->setPixmap(QPixmap(QStringLiteral(":/about.jpg")));

  Add_Label(Panel, "ProductName_Label", QStringLiteral("Korvane Light"), 90, 10);
  Add_Label(Panel, "Version_Label", QStringLiteral("Version : ") + QString::fromLatin1(Korvane_Version), 90, 30);
  Add_Label(Panel, "Author_Label", QStringLiteral("Author : ") + About_Author_Name, 90, 50);
  Add_Label(Panel, "Help_Label", QStringLiteral("Help :"), 90, 70);
  new TLink_Opener(Add_Label(Panel, "Download_Label", QStringLiteral("Download latest version"), 125, 70),
                   About_Download_Address);
  new TLink_Opener(Add_Label(Panel, "VA_Dazi_Label", QString::fromUtf8("Français : VA-Dazi forum"), 125, 90),
                   About_French_Forum_Address);
  new TLink_Opener(Add_Label(Panel, "DA_Zevazero_Label", QStringLiteral("English : DA Zevazero forum"), 125, 110),
                   About_English_Forum_Address);

  OK_Button = new QPushButton(QStringLiteral("OK"), this);
  OK_Button->setObjectName(QStringLiteral("OKButton"));
  OK_Button->setAccessibleName(QStringLiteral("OK"));
  OK_Button->setGeometry(108, 149, 65, 26);
  OK_Button->setDefault(true);
  connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* Event)
{
  // Centred on the screen, wherever the main window stands.
  const QWidget* Anchor = parentWidget() ? parentWidget() : this;
  if (const QScreen* Screen = Anchor->screen())
  {
    QRect Placed = geometry();
    Placed.moveCenter(Screen->availableGeometry().center());
    move(Placed.topLeft());
  }
  QDialog::showEvent(Event);
  OK_Button->setFocus(Qt::OtherFocusReason);
}
