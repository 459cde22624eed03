/*
 * Shows one chart element enlarged in a modal dialog. Mostrar hands the element's size and a
 * renderer to Abrir, which sizes the window and stores the rendered picture with its hover zones
 * in m_picture; painting, tooltips, copying and printing all read that one picture. Timer1 runs
 * the renderer again shortly after showing and after a translation, so whatever the renderer
 * refers to must stay alive as long as the dialog can fire it. Copying and printing work on a
 * white-backed duplicate and leave m_picture untouched.
 */
#include "charts/ui/UnitDlgGrafic.h"

#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The enlarged chart: the picture drawn at the top-left corner.
class ZoomImage : public QWidget
{
public:
    ZoomImage(TDlgGrafic& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("Pt"));
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Drawn unscaled at the origin, so widget coordinates equal picture coordinates and HintAt
        // can take the mouse position as it is.
        p.drawImage(QPoint(0, 0), m_dialog.Picture().image);
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QString hint = m_dialog.HintAt(help->pos());
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, this);
            // Handled with or without a hint, so QWidget does not go on to show a tooltip of its
            // own.
            return true;
        }
        return QWidget::event(e);
    }

private:
    TDlgGrafic& m_dialog;
};

} // namespace

TDlgGrafic::TDlgGrafic(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgGrafic"));
    setWindowTitle(QStringLiteral("Zoom en Gráfico"));
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(8, 8, 8, 8);
    Panel1 = new QWidget(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    column->addWidget(Panel1, 1);
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    Pt = new ZoomImage(*this, Panel1);
    inner->addWidget(Pt, 0, Qt::AlignLeft | Qt::AlignTop);
    Lbl = new QLabel(Pt);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setText(QStringLiteral("Tipo=Gráfico\r\nTítulo=Estado de los Compartimentos Corporales\r\nClase=Compo"));
    Lbl->hide();

    BtnVrCopy = new PaintedImageButton(QStringLiteral("BtnVrCopy"), ImaBottom);
    BtnVrCopy->SetHint(QStringLiteral("Copiar|"));
    BtnVrCopy->IconName = QStringLiteral("Copiar");
    BtnVrPreview = new PaintedImageButton(QStringLiteral("BtnVrPreview"), ImaBottom);
    BtnVrPreview->SetHint(QStringLiteral("Imprimir|"));
    BtnVrPreview->IconName = QStringLiteral("Impresora");
    // Both buttons go in at position 0, so the one inserted last, copy, ends up leftmost.
    BottomLayout()->insertWidget(0, BtnVrPreview);
    BottomLayout()->insertWidget(0, BtnVrCopy);
    BtnCancelar->hide();
    BtnOK->IconName = QStringLiteral("Salir");
    connect(BtnVrCopy, &PaintedImageButton::clicked, this, [this] { BtnVrCopyClick(); });
    connect(BtnVrPreview, &PaintedImageButton::clicked, this, [this] { BtnVrPreviewClick(); });

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FormCreate();
}

TDlgGrafic::~TDlgGrafic() = default;

void TDlgGrafic::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Cerrar"));
    TraHintsAndAutoSize(BtnVrCopy, QStringLiteral("Copiar"));
    TraHintsAndAutoSize(BtnVrPreview, QStringLiteral("Imprimir"));
    setWindowTitle(Tra(QStringLiteral("Zoom en Gráfico"), QString(), true));
    // Has the chart rendered again after a change of texts; the timer defers it until the event
    // loop runs.
    Timer1->start();
}

void TDlgGrafic::Abrir(const QString& label, const QSize& elementSize, Renderer render, QWidget* element)
{
    Tag = 2;
    Lbl->setText(label);
    m_render = std::move(render);
    // With Tag 2 an element of 200 by 150 gives a picture of 400 by 300; the renderer gets the
    // same factor as its scale.
    const QSize size(elementSize.width() * Tag, elementSize.height() * Tag);
    Pt->setFixedSize(size);
    // A null renderer leaves an empty picture without zones: nothing is drawn and no hint appears.
    m_picture = m_render ? m_render(size, Tag) : ZoomPicture{};
    Pt->update();
    // Sized to hold the picture with its gaps on both sides and the button bar.
    const int gap = 8;
    // A picture 400 wide asks for 416, or more when the button bar needs it.
    resize(std::max(size.width() + 2 * gap, BottomLayout()->minimumSize().width()),
           size.height() + 2 * gap + ImaBottom->height());
    // Right of the element, inside its screen.
    if (element) {
        const QPoint corner = element->mapToGlobal(QPoint(element->width(), 0));
        move(corner);
        if (const QScreen* screen = element->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow; a dialog larger than the screen thus sits at the left or
            // top edge. On an area from 0 to 1919, a dialog 416 wide goes no further right than
            // 1503.
            move(std::clamp(x(), area.left(), std::max(area.left(), area.right() - width())),
                 std::clamp(y(), area.top(), std::max(area.top(), area.bottom() - height())));
        }
    }
}

void TDlgGrafic::Mostrar(const QString& label, const QSize& elementSize, Renderer render, QWidget* element)
{
    Abrir(label, elementSize, std::move(render), element);
    // Started before exec, which blocks until the dialog closes; the timer fires inside its event
    // loop.
    Timer1->start();
    exec();
}

void TDlgGrafic::Timer1Timer()
{
    Timer1->stop();
    if (m_render)
        m_picture = m_render(Pt->size(), Tag);
    Pt->update();
    Pt->show();
}

QImage TDlgGrafic::ImagenEnBlanco() const
{
    // This format has no alpha channel, so the white must be laid down first for transparent parts
    // of the chart to come out white.
    QImage white(m_picture.image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(QPoint(0, 0), m_picture.image);
    return white;
}

QString TDlgGrafic::HintAt(const QPoint& point) const
{
    // Where zones overlap, the first in the list wins, so their order matters to the renderer.
    for (const ZoomZone& z : m_picture.zones)
        if (z.rect.contains(point))
            return z.hint;
    return {};
}

void TDlgGrafic::BtnVrCopyClick()
{
    // The picture is painted into an image of its own: the dialog keeps its
    // colour and there is nothing to restore when copying fails.
    const QImage picture = ImagenEnBlanco();
    QGuiApplication::clipboard()->setImage(picture);
    CallMessageDlgChoice(Tra(QStringLiteral("349"), QStringLiteral("Copiar al Portapapeles"), true),
                         Tra(QStringLiteral("350"),
                             QStringLiteral("La imagen del gráfico se copió al portapapeles. Realice \"Pegar\" en la "
                                            "aplicación de destino."),
                             true),
                         QString(), 1, false);
}

void TDlgGrafic::BtnVrPreviewClick()
{
    ReportPreviewHook* preview = m_context.moduleHooks().reportPreview;
    // The preview is an optional hook; without it the user gets a message and nothing is rendered.
    if (!preview) {
        CallMessageDlgChoice(Tra(QStringLiteral("Imprimir"), QString(), true),
                             Tra(QStringLiteral("Esta función no está disponible."), QString(), true), QString(), 1,
                             false);
        return;
    }
    preview->showPicture(this, ImagenEnBlanco(), Tra(QStringLiteral("Zoom en Gráfico"), QString(), true));
}
