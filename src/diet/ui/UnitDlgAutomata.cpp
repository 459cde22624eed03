#include "diet/ui/UnitDlgAutomata.h"

#include "diet/PremiseEvaluation.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/EnergyRing.h"
#include "diet/ui/DietMap.h"
#include "platform/canvas/FontMetricsSource.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>

TDlgAutomata::TDlgAutomata(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgAutomata"));
    SetBorderStyle(TBorderStyle::bsNone);
    setWindowFlag(Qt::FramelessWindowHint);
    GuardarTamanoAlSalir = false;
    resize(358, 274);
    setCursor(Qt::SizeAllCursor);
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(3, 3, 3, 3);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row, 1);
    LblAviso = new QLabel(Client);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setWordWrap(true);
    LblAviso->hide();
    column->addWidget(LblAviso);
    ImaTotal = new QWidget(Client);
    ImaTotal->setObjectName(QStringLiteral("ImaTotal"));
    ImaTotal->setFixedWidth(65);
    ImaTotal->setMinimumHeight(202);
    ImaMapa = new QWidget(Client);
    ImaMapa->setObjectName(QStringLiteral("ImaMapa"));
    ImaMapa->setMinimumSize(245, 202);
    row->addWidget(ImaTotal);
    row->addWidget(ImaMapa, 1);
    ImaTotal->installEventFilter(this);
    ImaMapa->installEventFilter(this);
    MoveDialogWith(ImaTotal);
    MoveDialogWith(ImaMapa);
    if (BtnCancelar)
        BtnCancelar->hide();
    TraducirSiCambioIdioma();
    FormCreate();
}

void TDlgAutomata::TraducirSiCambioIdioma()
{
    if (BtnOK) {
        TraHintsAndAutoSize(BtnOK, QStringLiteral("Detener Autómata"));
    }
}

void TDlgAutomata::MostrarAviso(const QString& texto)
{
    LblAviso->setText(texto);
    LblAviso->setVisible(!texto.isEmpty());
}

QString TDlgAutomata::Aviso() const
{
    return LblAviso->isVisible() ? LblAviso->text() : QString();
}

void TDlgAutomata::Repintar()
{
    ImaTotal->update();
    ImaMapa->update();
}

void TDlgAutomata::paintTotal(QWidget* w)
{
    // The totals strip's hit-rate gauge (`PintaTotal_Q11`) over the whole image.
    QImage image(w->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF4, 0xF4));
    if (vm) {
        const double score = acierto ? acierto() : Acierto(vm->UltErrorMax());
        ImageCanvas canvas(image, std::make_shared<QtFontMetrics>());
        // As in the totals strip: the figure above the gauge, the gauge below.
        EnergyRing::PintaTotal(canvas, QRectF(5, 40, 50, w->height() - 45), score, nullptr);
    }
    QPainter p(w);
    p.drawImage(0, 0, image);
}

void TDlgAutomata::paintMap(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    if (vm)
        PaintDietMap(image, vm->Dieta, ModoVertical, colorReceta);
    else
        image.fill(Qt::white);
    QPainter p(w);
    p.drawImage(0, 0, image);
}

bool TDlgAutomata::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        if (watched == ImaTotal) {
            paintTotal(ImaTotal);
            return true;
        }
        if (watched == ImaMapa) {
            paintMap(ImaMapa);
            return true;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgAutomata::stop()
{
    if (parar)
        parar();
}

void TDlgAutomata::BtnOKClick()
{
    TPatronDlg2::BtnOKClick();
    stop();
    hide();
}

void TDlgAutomata::changeEvent(QEvent* event)
{
    TPatronDlg2::changeEvent(event);
    // Clicking anywhere outside the window stops the generator.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        stop();
}

void TDlgAutomata::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
    // Escape (the base's cancel) closes the window, which stops the generator too.
    if (!event->spontaneous())
        stop();
}
