#include "gui/User_Dialogs.h"

#include "qt_shared/File_Text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QUrl>

namespace
{

QMessageBox::Icon Box_Icon(TUser_Box_Icon Icon)
{
  switch (Icon)
  {
  case TUser_Box_Icon::Error:
    return QMessageBox::Critical;
  case TUser_Box_Icon::Warning:
    return QMessageBox::Warning;
  case TUser_Box_Icon::Question:
    return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// A message box that stands in the middle of the screen, not over its parent. It is placed once its
// final size is known, which is just before it appears.
class TCentred_Message_Box final : public QMessageBox
{
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* Event) override
  {
    QMessageBox::showEvent(Event);
    const QScreen* Shown_On = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (Shown_On)
      move(Shown_On->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
};

QMessageBox::StandardButton Run_Box(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                                    const QString& Text, QMessageBox::StandardButtons Buttons,
                                    QMessageBox::StandardButton Default_Button)
{
  TCentred_Message_Box Box(Box_Icon(Icon), Caption, Text, Buttons, Parent);
  Box.setDefaultButton(Default_Button);
  Box.setWindowModality(Qt::ApplicationModal);
  return static_cast<QMessageBox::StandardButton>(Box.exec());
}

// The file a dialog was accepted with, empty when it was cancelled. A platform's dialog passes a
// name that is not UTF-8 as a URL of its bytes, which its file name, decoded by Qt, has lost (U+FFFD
// in their place): the URL's bytes are taken then. Otherwise the file name is the name, as typed or
// chosen, its escaped bytes (File_Text) included.
QString Chosen_Path(QFileDialog& Dialog)
{
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty() || Dialog.selectedUrls().isEmpty())
    return QString();
  const QString File = Dialog.selectedFiles().constFirst();
  const QUrl Url = Dialog.selectedUrls().constFirst();
  return Url == QUrl::fromLocalFile(File) ? File : From_Local_Url(Url);
}

class TQt_User_Dialogs final : public TUser_Dialogs
{
public:
  QString Ask_Open_File_Name(QWidget* Parent, const QString& Start_Folder, const QString& Filter) override
  {
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("Challenge_OpenDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is returned too: loading it reports the missing file.
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilter(Filter);
    Dialog.setDirectory(Start_Folder);
    Dialog.setSizeGripEnabled(true);
    return Chosen_Path(Dialog);
  }

  QString Ask_Save_File_Name(QWidget* Parent, const QString& File_Name, const QString& Filter) override
  {
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("Challenge_SaveAsDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    Dialog.setNameFilter(Filter);
    // A name typed without any extension gets the challenge extension, so the file shows in the
    // filtered list later; a name with an extension is used as typed.
    Dialog.setDefaultSuffix(QStringLiteral("Challenge.Gbx"));
    Dialog.selectFile(File_Name);
    Dialog.setSizeGripEnabled(true);
    return Chosen_Path(Dialog);
  }

  QString Ask_Compare_File_Name(QWidget* Parent, const QString& Offered_File, const QString& Start_Folder,
                                const QString& Filter) override
  {
    QFileDialog Dialog(Parent, QFileDialog::tr("Compare With"));
    Dialog.setObjectName(QStringLiteral("Challenge_CompareDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters({Filter, QFileDialog::tr("All files (*)")});
    if (Offered_File.isEmpty())
      Dialog.setDirectory(Start_Folder);
    else
    {
      Dialog.setDirectory(QFileInfo(Offered_File).absolutePath());
      Dialog.selectFile(QFileInfo(Offered_File).fileName());
    }
    Dialog.setSizeGripEnabled(true);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
      return QString();
    return Chosen_Path(Dialog);
  }

  void Show_Message(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    Run_Box(Parent, Icon, Caption, Text, QMessageBox::Ok, QMessageBox::Ok);
  }

  bool Ask_Yes_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    return Run_Box(Parent, Icon, Caption, Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
  }

  bool Ask_Yes_No_Default_No(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption,
                             const QString& Text) override
  {
    return Run_Box(Parent, Icon, Caption, Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }

  bool Ask_Ok_Cancel(QWidget* Parent, TUser_Box_Icon Icon, const QString& Caption, const QString& Text) override
  {
    return Run_Box(Parent, Icon, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
  }

  std::optional<TTMF_Block_Step> Ask_Block_Step(QWidget* Parent, const QString& Caption,
                                                TTMF_Block_Step Start) override
  {
    QDialog Dialog(Parent);
    Dialog.setObjectName(QStringLiteral("Block_Step_Dialog"));
    Dialog.setWindowTitle(Caption);
    auto* Form = new QFormLayout(&Dialog);
    const auto Add_Step = [&Dialog, Form](const char* Name, const QString& Label, int Value) {
      auto* Edit = new QSpinBox(&Dialog);
      Edit->setObjectName(QString::fromLatin1(Name));
      Edit->setRange(-TMF_Largest_Block_Step, TMF_Largest_Block_Step);
      Edit->setValue(Value);
      Form->addRow(Label, Edit);
      return Edit;
    };
    QSpinBox* X = Add_Step("Step_X_SpinBox", QObject::tr("&X:"), Start.X);
    QSpinBox* Z = Add_Step("Step_Z_SpinBox", QObject::tr("&Height (Z):"), Start.Z);
    QSpinBox* Y = Add_Step("Step_Y_SpinBox", QObject::tr("&Y:"), Start.Y);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Form->addRow(Buttons);
    for (QSpinBox* Edit : {X, Z, Y})
      Edit->setAccessibleName(static_cast<QLabel*>(Form->labelForField(Edit))->text().remove(QLatin1Char('&')));
    if (Dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return TTMF_Block_Step{X->value(), Z->value(), Y->value()};
  }

  void Show_Modal(QDialog* Dialog) override
  {
    if (Dialog)
      Dialog->exec();
  }
};

}

QString TUser_Dialogs::Ask_Compare_File_Name(QWidget* Parent, const QString& Offered_File,
                                             const QString& Start_Folder, const QString& Filter)
{
  return Ask_Open_File_Name(Parent, Offered_File.isEmpty() ? Start_Folder : QFileInfo(Offered_File).absolutePath(),
                            Filter);
}

std::unique_ptr<TUser_Dialogs> Make_Qt_User_Dialogs()
{
  return std::make_unique<TQt_User_Dialogs>();
}
