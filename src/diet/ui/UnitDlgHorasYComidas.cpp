#include "diet/ui/UnitDlgHorasYComidas.h"

#include "core/ui/RunTimeWindows.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

using namespace MealSlots;

namespace {

constexpr int NameMargin = 3;
constexpr int NameRoom = 144;
constexpr TColor32 InUseColour = 0x00007F00;     // dark green
constexpr TColor32 AvailableColour = 0x007F7F7F; // grey

TColor32 withAlpha(TColor32 rgb, quint32 alpha)
{
    return (alpha << 24) | (rgb & 0x00FFFFFF);
}

QString cleanName(QString nombre)
{
    return nombre.remove(u'|').remove(u'\r').remove(u'\n');
}

} // namespace

TDlgHorasYComidas::TDlgHorasYComidas(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgHorasYComidas"));
    resize(369, 498);
    FptTop = new TFramePaint32(Client);
    FptTop->setObjectName(QStringLiteral("FptTop"));
    FptTop->setGeometry(16, 16, 338, 41);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->setGeometry(16, 56, 338, 361);
    Label1 = new QLabel(Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: grey"));
    Label1->setGeometry(16, 420, 338, 34);
    CbxIncluirHora = new QCheckBox(QStringLiteral("Incluir Hora"), Client);
    CbxIncluirHora->setObjectName(QStringLiteral("CbxIncluirHora"));
    CbxIncluirHora->hide();

    Fpt->OnPaint = [this](FramePaint32Page& page) { FptImaEndDrag(page); };
    FptTop->OnPaint = [this](FramePaint32Page& page) { FptTopImaEndDrag(page); };
    Fpt->installEventFilter(this);
    PideNombre = [this](QString& nombre) {
        return DlgEdit()->Texto(Tra(QStringLiteral("Editar nombre Comida...")),
                                Tra(QStringLiteral("218"), QStringLiteral("Escriba el nombre que desea para esta comida...")
                                                               + QStringLiteral("\r\n\r\n")
                                                               + QStringLiteral("Dejar en blanco para restablecer.")),
                                nombre);
    };
    TraducirSiCambioIdioma();
    FormCreate();
}

void TDlgHorasYComidas::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(QStringLiteral("Editor de Horas y Comidas")));
    Label1->setText(Tra(QStringLiteral("Arrastre las comidas para usarlas u ordenarlas; doble clic para renombrar.")));
    FptTop->ImaBitmapResize();
}

void TDlgHorasYComidas::Llenar(const std::array<bool, MealSlotCount>& enUso, const QString& ComidasTextos)
{
    Elemento = MealSlots::Llenar(enUso, ComidasTextos, [this](const QString& s) { return Tra(s); });
    ElementoSeleccionado = -1;
    Recolocar();
}

void TDlgHorasYComidas::Recolocar()
{
    MealSlots::Recolocar(Elemento, Fpt->width());
    repaintFrame();
}

void TDlgHorasYComidas::repaintFrame()
{
    Fpt->ImaBitmapResize();
}

void TDlgHorasYComidas::FptTopImaEndDrag(FramePaint32Page& page)
{
    Canvas& c = *page.CurrentCanvas();
    const int half = page.Width() / 2;
    c.drawTextInRect(QRectF(0, 0, half, page.Height()), Qt::AlignCenter, Tra(QStringLiteral("En Uso")), Qt::black);
    c.drawTextInRect(QRectF(half, 0, page.Width() - half, page.Height()), Qt::AlignCenter,
                     Tra(QStringLiteral("Disponibles")), Qt::black);
}

void TDlgHorasYComidas::FptImaEndDrag(FramePaint32Page& page)
{
    Canvas& c = *page.CurrentCanvas();
    const int half = page.Width() / 2;
    c.drawLine(QPointF(half, 0), QPointF(half, page.Height()), QPen(Qt::gray));
    const auto draw = [&](const tElemento& e, const QPoint& at) {
        const TColor32 rgb = e.EnUso ? InUseColour : AvailableColour;
        const TRect r{at.x(), at.y(), at.x() + EntryWidth, at.y() + EntryHeight};
        PintaRectanguloConBorde(c, r, withAlpha(rgb, 0x32), 0, withAlpha(rgb, 0x14));
        QString name = e.Nombre;
        if (c.textWidth(name) > NameRoom) {
            while (name.size() > 3 && c.textWidth(name + QStringLiteral("...")) > NameRoom)
                name.chop(1);
            name += QStringLiteral("...");
        }
        c.drawText(QPointF(at.x() + NameMargin, at.y() + (EntryHeight - c.textHeight()) / 2), name, Qt::black);
    };
    for (size_t i = 0; i < Elemento.size(); ++i) {
        const tElemento& e = Elemento[i];
        page.Focos.Append(QRect(e.Pd, QSize(EntryWidth, EntryHeight)), int(i), e.Nombre);
        if (!e.EsFinal && int(i) != ElementoSeleccionado)
            draw(e, e.Pd);
    }
    if (ElementoSeleccionado >= 0)
        draw(Elemento[size_t(ElementoSeleccionado)], CursorPos - DesPos);
}

void TDlgHorasYComidas::FptImaMouseDown(const QPoint& pos, bool doble)
{
    const int i = entryAt(Elemento, pos);
    ElementoSeleccionado = i >= 0 && !Elemento[size_t(i)].EsFinal ? i : -1;
    CursorPos = pos;
    if (ElementoSeleccionado >= 0)
        DesPos = pos - Elemento[size_t(ElementoSeleccionado)].Pd;
    repaintFrame();
    if (!doble || ElementoSeleccionado < 0)
        return;
    tElemento& e = Elemento[size_t(ElementoSeleccionado)];
    QString nombre = e.Nombre;
    if (PideNombre && PideNombre(nombre)) {
        if (AntesDeRenombrar)
            AntesDeRenombrar();
        e.Nombre = cleanName(nombre);
    }
    FptImaMouseUp();
}

void TDlgHorasYComidas::FptImaMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    if (buttons != Qt::LeftButton || ElementoSeleccionado < 0)
        return;
    CursorPos = pos;
    const int over = entryAt(Elemento, pos);
    if (over >= 0 && over != ElementoSeleccionado) {
        dragOnto(Elemento, ElementoSeleccionado, over);
        MealSlots::Recolocar(Elemento, Fpt->width());
    }
    repaintFrame();
}

void TDlgHorasYComidas::FptImaMouseUp()
{
    ElementoSeleccionado = -1;
    repaintFrame();
}

bool TDlgHorasYComidas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Fpt) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() == Qt::LeftButton)
                FptImaMouseDown(m->position().toPoint(), event->type() == QEvent::MouseButtonDblClick);
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            FptImaMouseMove(m->buttons(), m->position().toPoint());
            break; // the frame still tracks the zone under the mouse
        }
        case QEvent::MouseButtonRelease:
            FptImaMouseUp();
            return true;
        default:
            break;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgHorasYComidas::BtnOKClick()
{
    if (!hasSlotInUse(Elemento)) {
        ShowText(Tra(QStringLiteral("348"), QStringLiteral("No puede tener una dieta sin platos.")), false);
        return;
    }
    TPatronDlg2::BtnOKClick();
}

TDlgHorasYComidas* DlgHorasYComidas()
{
    return DialogOfTheRun<TDlgHorasYComidas>();
}

bool EditorDeHorasYComidas(TDieta_Q11& dieta, tArrayCCa& cca, bool modoDeportivo, const std::function<void()>& antes)
{
    TDlgHorasYComidas* dlg = DlgHorasYComidas();
    dlg->Llenar(ComidasEnUso(dieta), dieta.ComidasTextos);
    if (dlg->exec() != QDialog::Accepted)
        return false;
    if (antes)
        antes();
    applyEditor(dieta, cca, dlg->Elemento, modoDeportivo);
    return true;
}
