#include "gui/Korvane_Start.h"

#include "Korvane_Version.h"
#include "gui/About.h"
#include "gui/Main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>

void Korvane_Describe_Application()
{
  QApplication::setApplicationName(QStringLiteral("korvane-light"));
  QApplication::setApplicationDisplayName(QStringLiteral("Korvane Light"));
  QApplication::setApplicationVersion(QString::fromLatin1(Korvane_Version));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KorvaneLight"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvane.png")));
}

void Korvane_Describe_Command_Line(QCommandLineParser& Parser)
{
  Parser.setApplicationDescription(
    QApplication::translate("Korvane", "Editor of TrackMania Nations Forever and United Forever challenge files."));
  Parser.addHelpOption();
  Parser.addVersionOption();
  Parser.addPositionalArgument(QStringLiteral("FILE"),
                               QApplication::translate("Korvane", "A challenge (*.Challenge.Gbx) to open at start."),
                               QStringLiteral("[FILE]"));
}

QString Korvane_File_Argument(const QCommandLineParser& Parser)
{
  const QStringList Files = Parser.positionalArguments();
  // One map is open at a time: a second name is ignored, as a file manager may pass several.
  return Files.isEmpty() ? QString() : QFileInfo(Files.constFirst()).absoluteFilePath();
}

void Korvane_Show_Window(TMainForm& Window, TAboutBox& About, const QCommandLineParser& Parser)
{
  MainForm = &Window;
  AboutBox = &About;
  Window.show();
  if (const QString File = Korvane_File_Argument(Parser); !File.isEmpty())
    Window.Open_Named_File(File);
}
