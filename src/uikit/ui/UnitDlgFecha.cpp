#include "uikit/ui/UnitDlgFecha.h"

#include "core/DateText.h"
#include "core/ui/DialogSupport.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTextCharFormat>
#include <QVBoxLayout>

TDlgFecha::TDlgFecha(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgFecha"));
    resize(300, 310);
    QVBoxLayout* column = NewClientColumn();
    Txt = new QLineEdit(Client);
    Txt->setObjectName(QStringLiteral("Txt"));
    Cal = new QCalendarWidget(Client);
    Cal->setObjectName(QStringLiteral("Cal"));
    Cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Cal->setFirstDayOfWeek(Qt::Monday);
    // Day and month names in Spanish, whatever the system's language.
    Cal->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    QPalette calPalette = Cal->palette();
    calPalette.setColor(QPalette::Base, DlgPalette().ColorEdicion);
    Cal->setPalette(calPalette);
    column->addWidget(Txt);
    column->addWidget(Cal, 1);

    BtnLibre = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnLibre->setObjectName(QStringLiteral("BtnLibre"));
    BtnLibre->SetHint(QStringLiteral("Libre|"));
    BtnLibre->setFixedSize(70, 33);
    BottomLayout()->insertWidget(0, BtnLibre);
    TraducirGuardarYCancelar();

    Many2DateSeparatorKeyPress(Txt);
    Enter2ok(Txt);
    connect(Txt, &QLineEdit::textChanged, this, &TDlgFecha::TxtChange);
    connect(Cal, &QCalendarWidget::clicked, this, &TDlgFecha::CalClick);
    connect(Cal, &QCalendarWidget::activated, this, &TDlgFecha::CalDblClick);
    connect(BtnLibre, &PaintedImageButton::clicked, this, &TDlgFecha::BtnLibreClick);
    FormCreate();
}

void TDlgFecha::TxtChange()
{
    TDateTime date = 0;
    const bool valid = TryTextToDate(Txt->text(), date);
    SetBtnImaEnabled(*BtnOK, valid);
    if (valid)
        Cal->setSelectedDate(ToQDate(date));
}

void TDlgFecha::CalClick()
{
    const QString text = FormatDateTime(Regional::ShortDateFormat, FromQDate(Cal->selectedDate()));
    if (Txt->text() != text)
        Txt->setText(text);
    Txt->setFocus();
}

void TDlgFecha::CalDblClick()
{
    CalClick();
    BtnOK->Click();
}

void TDlgFecha::BtnLibreClick()
{
    Txt->setText(QStringLiteral("0"));
    done(QDialog::Accepted);
}

void TDlgFecha::showEvent(QShowEvent* event)
{
    setWindowTitle(CaptionAlternativo.isEmpty() ? Tra(QStringLiteral("Fecha Inicial")) + QStringLiteral("...")
                                                : Tra(CaptionAlternativo));
    TxtChange();
    TPatronDlg2::showEvent(event);
    Txt->setFocus();
}

void TDlgFecha::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnLibre, QStringLiteral("Libre"));
    TraducirGuardarYCancelar();
}

TDlgFecha* DlgFecha()
{
    return DialogOfTheRun<TDlgFecha>();
}
