/*
 * Shows one photo, or two neighbouring ones side by side, in a frameless black dialog and steps
 * through a list of rows by key, click or wheel. Every move ends in SetPosicion, which bounds the
 * requested position, stores it in p and has muestra load and decode the file for each panel.
 * Positions count from 1, so row p is Filas[p - 1]. Filas and DosFotos have to be set before the
 * dialog is shown, because showEvent lays out the panels and loads the first position from them.
 * Closing drops the pictures, and the next show starts again from the beginning.
 */
#include "patients/ui/UnitFrmCorvistaCompara.h"

#include "patients/PhotoThumbnails.h"
#include "shell/ModuleHooks.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

TCorvistaImagen::TCorvistaImagen(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TCorvistaImagen::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void TCorvistaImagen::paintEvent(QPaintEvent*)
{
    // With no picture nothing is drawn, so the black behind the widget shows through; muestra
    // blanks a panel this way.
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize s = m_image.size();
    // Scaled down to fit, never up; centred.
    if (s.width() > width() || s.height() > height())
        s.scale(size(), Qt::KeepAspectRatio);
    // A 4000x3000 picture in a 1000x900 widget shrinks to 1000x750 and is drawn at (0, 75).
    const QRect target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    p.drawImage(target, m_image);
}

// The press stays accepted here, so it does not travel on to the panel, whose event filter would
// act on the same click again.
void TCorvistaImagen::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown)
        onMouseDown(event);
}

namespace {

QLabel* captionLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: white; background: black; font-size: 14pt;"));
    return l;
}

QLabel* loadingPanel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(QStringLiteral("Loading..."), parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: white; background: #303030; font-size: 14pt;"));
    l->setFixedSize(200, 60);
    l->hide();
    return l;
}

} // namespace

TFrmCorvistaCompara::TFrmCorvistaCompara(DataFolderFilesHook* files, QWidget* parent)
    : QDialog(parent), m_files(files)
{
    setObjectName(QStringLiteral("FrmCorvistaCompara"));
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog, QWidget#Panel1, QWidget#Panel2 { background: black; }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Builds one half of the window and hands its widgets back through the reference parameters.
    // The loading label is left out of the layout, so muestra has to centre it by hand.
    const auto panel = [this, row](const QString& n, TCorvistaImagen*& ima, QLabel*& lbl, QLabel*& loading) {
        auto* w = new QWidget(this);
        w->setObjectName(n);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        ima = new TCorvistaImagen(w);
        lbl = captionLabel(w, n == u"Panel1" ? QStringLiteral("Lbl1") : QStringLiteral("Lbl2"));
        col->addWidget(ima, 1);
        col->addWidget(lbl);
        loading = loadingPanel(w, n == u"Panel1" ? QStringLiteral("Loading1") : QStringLiteral("Loading2"));
        lbl->installEventFilter(this);
        row->addWidget(w, 1);
        return w;
    };
    Panel1 = panel(QStringLiteral("Panel1"), Ima1, Lbl1, Loading1);
    Panel2 = panel(QStringLiteral("Panel2"), Ima2, Lbl2, Loading2);
    Ima1->setObjectName(QStringLiteral("Ima1"));
    Ima2->setObjectName(QStringLiteral("Ima2"));
    Ima1->onMouseDown = [this](QMouseEvent* e) { ima1Click(e); };
    Ima2->onMouseDown = [this](QMouseEvent* e) { ima2Click(e); };
    Panel1->installEventFilter(this);
    Panel2->installEventFilter(this);
}

QString TFrmCorvistaCompara::Caption(int rn) const
{
    if (!Filas || rn < 1 || rn > Filas->size())
        return {};
    return QString::number(rn) + u'/' + QString::number(Filas->size()) + QStringLiteral(" - ") + (*Filas)[rn - 1].Nombre;
}

// Blanks the panel first, so each early return leaves it empty instead of showing the previous
// photo under a new position.
void TFrmCorvistaCompara::muestra(int rn, TCorvistaImagen* ima, QLabel* lbl, QLabel* loading)
{
    ima->setImage(QImage());
    lbl->clear();
    if (!Filas || rn < 1 || rn > Filas->size())
        return;
    const QString path = QStringLiteral("Datos/") + (*Filas)[rn - 1].FileName;
    // An empty file name would leave just the folder as the path, so it is rejected before the
    // lookup.
    if ((*Filas)[rn - 1].FileName.isEmpty() || !m_files || !m_files->fileExists(path, true))
        return;
    QByteArray bytes;
    if (!m_files->cargaFicheroBytes(path, bytes))
        return;
    QWidget* panel = ima->parentWidget();
    loading->move((panel->width() - loading->width()) / 2, (panel->height() - loading->height()) / 2);
    loading->show();
    loading->raise();
    // Decoding blocks the event loop, so the label must be painted at once; a queued update would
    // come only after it is hidden again.
    loading->repaint();
    const QImage image = Photos::ReadPhoto(bytes, 0);
    loading->hide();
    ima->setImage(image);
    // The caption depends on the bytes having been read, not on the decoding: an unreadable
    // picture still gets its number and name.
    lbl->setText(Caption(rn));
}

void TFrmCorvistaCompara::SetPosicion(int posicion)
{
    const int count = Filas ? int(Filas->size()) : 0;
    p = Photos::ClampPosition(posicion, count, DosFotos);
    muestra(p, Ima1, Lbl1, Loading1);
    if (DosFotos) {
        Ima2->setImage(QImage());
        Lbl2->clear();
        // On the last row there is no neighbour, and the right side stays blank as cleared above.
        if (p < count)
            muestra(p + 1, Ima2, Lbl2, Loading2);
    }
}

void TFrmCorvistaCompara::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Panel2->setVisible(DosFotos);
    resizeEvent(nullptr);
    // Loading waits for the event loop, so the window can appear before the first decoding blocks
    // it. Having this as context cancels the call if the dialog is destroyed first.
    QTimer::singleShot(1, this, [this] { SetPosicion(0); });
}

void TFrmCorvistaCompara::keyPressEvent(QKeyEvent* event)
{
    int next = p;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        next = p - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Moves are by one photo even with two on view: 3 and 4 are followed by 4 and 5.
        next = p + 1;
        break;
    case Qt::Key_Home:
        next = 1;
        break;
    case Qt::Key_End:
        // Just a large request; SetPosicion passes it through ClampPosition with the real count.
        next = 9999;
        break;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    SetPosicion(next);
}

void TFrmCorvistaCompara::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetPosicion(p + 1);
    else
        close();
}

// Takes presses on the panels and captions, which would otherwise not reach the dialog's own
// handler as its own clicks. The pictures are excluded because they have their own handlers.
bool TFrmCorvistaCompara::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched != Ima1 && watched != Ima2) {
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCorvistaCompara::ima1Click(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        close();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = Ima1->mapTo(this, event->position().toPoint());
    // With a single photo the window's halves act as forward and back: at a width of 1000, x = 501
    // goes forward and x = 500 goes back. With two photos the whole left picture goes back and
    // ima2Click goes forward.
    if (!DosFotos && at.x() > width() / 2)
        SetPosicion(p + 1);
    else
        SetPosicion(p - 1);
}

void TFrmCorvistaCompara::ima2Click(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        close();
    else if (event->button() == Qt::LeftButton)
        SetPosicion(p + 1);
}

void TFrmCorvistaCompara::wheelEvent(QWheelEvent* event)
{
    SetPosicion(event->angleDelta().y() <= 0 ? p + 1 : p - 1);
}

void TFrmCorvistaCompara::resizeEvent(QResizeEvent* event)
{
    // showEvent passes null to reuse only the width rule below, so the base class is skipped then.
    if (event)
        QDialog::resizeEvent(event);
    // The right panel keeps half the client width.
    Panel2->setFixedWidth(width() / 2);
}

void TFrmCorvistaCompara::closeEvent(QCloseEvent* event)
{
    // Releases the decoded pictures, which the dialog would otherwise hold while hidden.
    Ima1->setImage(QImage());
    Ima2->setImage(QImage());
    QDialog::closeEvent(event);
}
