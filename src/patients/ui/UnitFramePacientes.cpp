#include "patients/ui/UnitFramePacientes.h"

#include "core/ColourScheme.h"
#include "core/UnitModDic.h"
#include "platform/canvas/Canvas.h"
#include "patients/ui/PatientListHooks.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {
constexpr int RightMargin = 15;
constexpr int ButtonSize = 28;
constexpr int Gap = 4;
} // namespace

TFramePacientes::TFramePacientes(ShellContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_search(context.data())
{
    setObjectName(QStringLiteral("FramePacientes"));
    // The frame is laid over other windows (the main window's patient bar).
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette().ColorDialogo);
    setPalette(background);
    TModDic& dic = context.dictionary();
    TxtFiltro = new QLineEdit(this);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setToolTip(dic.Tra(QStringLiteral("Escriba aqui una parte del nombre o DNI, email o teléfono.")));
    TxtFiltro->setPlaceholderText(dic.Tra(QStringLiteral("Filtro")));
    TxtFiltro->installEventFilter(this);
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { TxtFiltroChange(); });

    BtnConsulta = new PaintedImageButton(QStringLiteral("BtnConsulta"), this);
    // Drawn as its icon alone (its name would make it a text button).
    BtnConsulta->Kind = PaintedButtonKind::IconBar;
    BtnConsulta->IconName = QStringLiteral("Lupa2");
    BtnConsulta->SetHint(u'|' + dic.Tra(QStringLiteral("Filtros")));
    connect(BtnConsulta, &PaintedImageButton::clicked, this, [this] { BtnMenuFiltroClick(BtnConsulta); });
    BtnMenuFiltro = new PaintedImageButton(QStringLiteral("BtnMenuFiltro"), this);
    BtnMenuFiltro->IconName = QStringLiteral("Lupa2");
    BtnMenuFiltro->SetHint(u'|' + dic.Tra(QStringLiteral("Filtros")));
    BtnMenuFiltro->hide();

    FptLista = new TFramePaint32(this);
    FptLista->setObjectName(QStringLiteral("FptLista"));
    FptLista->MargenDerecho = RightMargin;
    FptLista->ModoFocoEnOtroLayer = true;
    FptLista->OnPaint = [this](FramePaint32Page&) { paintRows(); };
    FptLista->OnMouseDown = [this](TFramePaint32&, QMouseEvent* event) {
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        if (OnListMouseDown)
            OnListMouseDown(event->position().toPoint(), dbl);
        else
            FptListaImaMouseDown(event->position().toPoint());
    };
    ChooseFromMenu = [this](const QString& title, const QString& items) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        const QPoint at = BtnConsulta->mapToGlobal(QPoint(BtnConsulta->width(), 0));
        menu->move(at);
        return menu->Execute(title, items, QString(), this);
    };
    if (auto* frames = dynamic_cast<PatientListFrames*>(context.moduleHooks().patientList))
        frames->Add(this);
}

TFramePacientes::~TFramePacientes() = default;

void TFramePacientes::layoutControls()
{
    const int w = width();
    BtnConsulta->setGeometry(w - ButtonSize - Gap, Gap, ButtonSize, ButtonSize);
    BtnMenuFiltro->setGeometry(w - 2 * (ButtonSize + Gap), Gap, ButtonSize, ButtonSize);
    TxtFiltro->setGeometry(Gap, Gap, std::max(10, w - ButtonSize - 3 * Gap), ButtonSize);
    const int top = BtnConsulta->geometry().bottom() + 1 + Gap;
    FptLista->setGeometry(0, top, w, std::max(0, height() - top));
}

void TFramePacientes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    if (m_firstResize) {
        m_firstResize = false;
        const int room = m_context.session().GetConsultaInt();
        if (room > 0) {
            IntConsultaFiltrada = room;
            BtnConsulta->BtnState = BtnTag::Pressed;
            BtnConsulta->RepaintButton();
        }
        TxtFiltroChange();
    }
}

void TFramePacientes::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The record store closes the search after a patient is written: read
    // it again so that a new or renamed patient shows at once.
    if (!m_firstResize && !m_search.IsOpen())
        ResetFiltros();
    MarcaPacienteCargado();
}

void TFramePacientes::MarcaPacienteCargado()
{
    const qint64 loaded = m_context.facade().IdPacienteActual();
    const int recNo = loaded > 0 && m_search.IsOpen() ? m_search.RecNoOfId(loaded) : 0;
    if (recNo <= 0)
        return;
    SelectedRecNo = recNo;
    SelectedId = loaded;
    FptLista->Offset =
        PatientListNav::KeepVisible(FptLista->Offset, SelectedRecNo, std::max(1, PixelsYLinea), FptLista->height());
    FptLista->ImaBitmapResize();
}

void TFramePacientes::ResetFiltros()
{
    if (m_search.IsOpen())
        m_search.Reload();
    else
        m_search.Apply(TxtFiltro->text(), IntConsultaFiltrada);
    reload();
}

void TFramePacientes::ReloadKeepingSelection()
{
    const qint64 selected = SelectedId;
    ResetFiltros();
    SelectedRecNo = m_search.RecNoOfId(selected);
    SelectedId = SelectedRecNo > 0 ? selected : 0;
    if (SelectedRecNo > 0)
        FptLista->Offset =
            PatientListNav::KeepVisible(FptLista->Offset, SelectedRecNo, std::max(1, PixelsYLinea), FptLista->height());
    FptLista->ImaBitmapResize();
}

void TFramePacientes::reload()
{
    QPalette pal = TxtFiltro->palette();
    pal.setColor(QPalette::Base, Palette().ColorEdicion);
    TxtFiltro->setPalette(pal);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SelectedRecNo = 0;
    FptLista->SetOffset(0);
    FptLista->Offset = 0;
    FptLista->ImaBitmapResize();
    QApplication::restoreOverrideCursor();
}

void TFramePacientes::TxtFiltroChange()
{
    SelectedId = 0;
    BtnMenuFiltro->hide();
    FptLista->Offset = 0;
    m_search.Apply(TxtFiltro->text(), IntConsultaFiltrada);
    reload();
    if (OnFilterChanged)
        OnFilterChanged();
}

void TFramePacientes::paintRows()
{
    Canvas* canvas = FptLista->CurrentCanvas();
    if (!canvas)
        return;
    canvas->setFont(FptLista->FrameFont);
    PixelsYLinea = int(std::lround(1.5 * canvas->metrics().height(canvas->font())));
    if (PixelsYLinea < 1)
        PixelsYLinea = 1;
    FptLista->MargenDerecho = RightMargin;
    FptLista->ModoFocoEnOtroLayer = true;
    if (!m_search.IsOpen())
        return;
    const int count = m_search.RecordCount();
    if (SelectedRecNo < 1 || SelectedRecNo > count)
        SelectedRecNo = 1;
    const int imageWidth = FptLista->Width();
    const int room = imageWidth - RightMargin - int(canvas->textWidth(QStringLiteral("W")));
    const int firstTop = FptLista->CursorY;
    const int h = PixelsYLinea;
    // Only the rows within 20 pixels of the image are read and drawn; the
    // row height is fixed, so the first of them is found by arithmetic.
    int first = std::max(1, (-20 - firstTop) / h);
    const QColor text = FptLista->FontColour.isValid() ? FptLista->FontColour : Palette().ColorTexto;
    for (int i = first; i <= count; ++i) {
        const int top = firstTop + (i - 1) * h;
        FptLista->CursorY = top;
        if (top > FptLista->Height() + 20)
            break;
        if (!FptLista->CursorYDentroDeMargenes(20))
            continue;
        const tCache& row = m_search.Row(i);
        if (i == SelectedRecNo)
            canvas->fillRect(QRectF(0, top, imageWidth - RightMargin, h), Palette().ColorRelleno);
        FptLista->Focos.Append(EdgesRect(0, top, imageWidth - RightMargin, top + h), int(row.Id), QString());
        const int x = int(canvas->textWidth(QStringLiteral("  ")));
        const QString name = ShortenName(row.Nombre, room - x, [canvas](const QString& s) {
            return int(std::ceil(canvas->textWidth(s)));
        });
        canvas->drawText(QPointF(x, top + 7), name, text);
    }
    FptLista->CursorX = 0;
    FptLista->CursorY = firstTop + count * h;
}

void TFramePacientes::FptListaImaMouseDown(const QPoint& point)
{
    const int zone = FptLista->Focos.Buscar(point.x(), point.y());
    FptLista->ZonaBajoElRaton = zone;
    if (zone < 0)
        return;
    const int id = FptLista->Focos.Zonas[zone].Id;
    const int recNo = m_search.RecNoOfId(id);
    if (recNo <= 0)
        return;
    SelectedRecNo = recNo;
    SelectedId = m_search.Row(recNo).Id;
    FptLista->QuitaFoco();
    FptLista->ImaBitmapResize();
}

void TFramePacientes::TxtFiltroKeyDown(int& key, Qt::KeyboardModifiers)
{
    FptLista->QuitaFoco();
    if (!PatientListNav::IsNavigationKey(key))
        return;
    const int count = m_search.RecordCount();
    SelectedRecNo = PatientListNav::MoveSelection(key, SelectedRecNo, count);
    key = 0;
    if (count <= 0)
        return;
    SelectedId = m_search.Row(SelectedRecNo).Id;
    const int h = std::max(1, PixelsYLinea);
    FptLista->Offset = PatientListNav::KeepVisible(FptLista->Offset, SelectedRecNo, h, FptLista->height());
    FptLista->ImaBitmapResize();
}

void TFramePacientes::TxtFiltroKeyPress(QChar& key)
{
    FptLista->QuitaFoco();
    if (PatientListNav::RefuseTyping(key, m_search.RecordCount(), TxtFiltro->hasSelectedText()))
        key = QChar();
}

void TFramePacientes::BtnMenuFiltroClick(QObject* sender)
{
    if (sender != BtnConsulta)
        return;
    QStringList items{m_context.dictionary().Tra(QStringLiteral("Todas"))};
    const int rooms = m_context.session().GetNumConsultas();
    for (int r = 1; r <= rooms; ++r)
        items << m_context.facade().GetNombreConsulta(r);
    const int k = ChooseFromMenu ? ChooseFromMenu(m_context.dictionary().Tra(QStringLiteral("Consultas")),
                                                  items.join(u'|'))
                                 : 0;
    if (k > 0) {
        IntConsultaFiltrada = k - 1;
        BtnConsulta->BtnState = IntConsultaFiltrada == 0 ? BtnTag::AtRest : BtnTag::Pressed;
        BtnConsulta->RepaintButton();
    }
    layoutControls();
    TxtFiltroChange();
}

void TFramePacientes::FptListaImaMouseWheel(int delta) { FptLista->ImaMouseWheel(delta); }

bool TFramePacientes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtFiltro && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        if (OnFilterKeyDown)
            OnFilterKeyDown(key, ke->modifiers());
        else
            TxtFiltroKeyDown(key, ke->modifiers());
        if (key == 0)
            return true;
        const QString text = ke->text();
        if (!text.isEmpty()) {
            QChar c = text.at(0);
            if (OnFilterKeyPress)
                OnFilterKeyPress(c);
            else
                TxtFiltroKeyPress(c);
            if (c.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
