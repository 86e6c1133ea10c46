#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

// The addresses the about box's links open, and the author it names.
inline const QString About_Download_Address = QStringLiteral("https://example.org/korvane-light/download");
inline const QString About_French_Forum_Address = QStringLiteral("https://example.org/forum/va-dazi/korvane-light");
inline const QString About_English_Forum_Address = QStringLiteral("https://example.org/forum/da-zevazero/korvane-light");
inline const QString About_Author_Name = QStringLiteral("the Korvane Light authors");

// The modal about box: program name, version, author and three links that open in the default browser.
// Fixed size, centred on the screen each time it is shown, the OK button focused and default.
class TAboutBox : public QDialog
{
  Q_OBJECT

public:
  explicit TAboutBox(QWidget* Parent = nullptr);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  QPushButton* OK_Button = nullptr;
};

// The one about box of the run, created hidden right after the main window by the program entry.
extern TAboutBox* AboutBox;
