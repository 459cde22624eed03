/*
 * Paints the patient's records as a scrollable list and turns mouse actions on its entries into
 * page navigation, opening, renaming, redating and deleting. `Repintar` draws the rows into
 * `Bitmap` and gets back the hot zones in `Zonas`; the mouse handlers find an entry through
 * `ZonaBajoElRaton`, an index into those zones that holds only until the layout changes. A right
 * click copies the entry's record id to `PumTag`, which the menu's state and its actions read from
 * then on. Redating and deleting write through the record facade and then load the patient again.
 */
#include "filepage/ui/UnitFrameHistorico.h"

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/ColourScheme.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"
#include "core/ui/DialogSupport.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "core/UnitModDic.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgEdit.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

// A theme colour that is not set arrives as an invalid QColor; the fallback keeps the list
// readable then.
QColor OrDefault(const QColor& c, const QColor& fallback)
{
    return c.isValid() ? c : fallback;
}

// Null when there is no main window or it is of another class, so callers must test the result.
TFrmMDI* MainWindow()
{
    return qobject_cast<TFrmMDI*>(DlgMainWindow());
}

// Case plays no part: "menu.vmd" matches ".VMD".
bool EndsWithAny(const QString& s, std::initializer_list<const char*> ends)
{
    for (const char* e : ends)
        if (s.endsWith(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

TFrameHistorico::TFrameHistorico(ShellContext& context, TChdScroll& page, QWidget* parent)
    : QWidget(parent), m_context(context), m_page(page)
{
    setObjectName(QStringLiteral("FrameHistorico1"));
    Ima = new QWidget(this);
    Ima->setObjectName(QStringLiteral("Ima"));
    // Without tracking, Qt reports moves only while a button is held, and the entry under the
    // mouse would not be highlighted.
    Ima->setMouseTracking(true);
    // `Ima` is a plain QWidget with no handlers of its own: its painting and mouse events are all
    // served by `eventFilter`.
    Ima->installEventFilter(this);

    Pum = new QMenu(this);
    Pum->setObjectName(QStringLiteral("Pum"));
    MnuAbrirconelprogramaasociado = Pum->addAction(tra(QStringLiteral("Abrir con el programa asociado...")));
    MnuVerEnCarpeta = Pum->addAction(tra(QStringLiteral("Ver en carpeta...")));
    MnuCambiarNombre = Pum->addAction(tra(QStringLiteral("Cambiar Nombre...")));
    MnuCambiarFecha = Pum->addAction(tra(QStringLiteral("Cambiar Fecha...")));
    N1 = Pum->addSeparator();
    MnuEliminar = Pum->addAction(tra(QStringLiteral("Eliminar")));
    // The items are shown and enabled anew at each opening, from the record in `PumTag`; that id
    // must be set before the menu pops up.
    connect(Pum, &QMenu::aboutToShow, this, [this] { PumPopup(); });
    // This item and the next share one handler, which tells them apart by the action passed in.
    connect(MnuAbrirconelprogramaasociado, &QAction::triggered, this,
            [this] { MnuVerEnCarpetaClick(MnuAbrirconelprogramaasociado); });
    connect(MnuVerEnCarpeta, &QAction::triggered, this, [this] { MnuVerEnCarpetaClick(MnuVerEnCarpeta); });
    // The three items that change a record go through `ImaMouseDown` as a middle button press,
    // with the action as sender to name the operation.
    connect(MnuCambiarNombre, &QAction::triggered, this, [this] { ImaMouseDown(MnuCambiarNombre, Qt::MiddleButton); });
    connect(MnuCambiarFecha, &QAction::triggered, this, [this] { ImaMouseDown(MnuCambiarFecha, Qt::MiddleButton); });
    connect(MnuEliminar, &QAction::triggered, this, [this] { ImaMouseDown(MnuEliminar, Qt::MiddleButton); });

    // Both questions are replaceable functions. The argument carries the proposed text in and the
    // answer out; false means cancelled, and the callers then leave the record as it was.
    PreguntaNombre = [this](QString& nombre) {
        TDlgEdit* dlg = DlgEdit();
        dlg->ColocaSegunControl(nullptr, TAlign::alRight);
        dlg->SoloCaracteresDeFileName = true;
        return dlg->Texto(tra(QStringLiteral("Cambiar Nombre...")),
                          tra(QStringLiteral("Escriba un nuevo nombre para el fichero")), nombre);
    };
    PreguntaFecha = [this](QString& fecha) {
        TDlgEdit* dlg = DlgEdit();
        dlg->ColocaSegunCursor(QCursor::pos().x(), QCursor::pos().y());
        return dlg->Texto(tra(QStringLiteral("Cambiar Fecha...")), tra(QStringLiteral("Fecha")), fecha);
    };
    MostrarEnCarpeta = [](const QString& path) { ShowInExplorer(path); };
    AbrirFichero = [](const QString& path) { OpenDocument(path); };
}

TFrameHistorico::~TFrameHistorico() = default;

QString TFrameHistorico::tra(const QString& s) const
{
    return m_page.Tra(s);
}

void TFrameHistorico::resizeEvent(QResizeEvent*)
{
    Ima->setGeometry(rect());
    // The new size changes the layout, so the old zone index could point to another entry.
    ZonaBajoElRaton = -1;
    Repintar();
}

// Rebuilds everything derived from the records and the offset: picture, zones, scroll limit,
// headings and fades. It must run after any change to these inputs, since the mouse handlers work
// on the zones of the last paint. With an empty size it returns early and the earlier zones stay.
void TFrameHistorico::Repintar()
{
    const QSize size = Ima->size();
    if (size.isEmpty())
        return;
    if (Bitmap.size() != size)
        Bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // The rows live only for this call; `in` merely points at them, so it must not outlive the
    // function.
    const std::vector<HistoryRow> rows = HistoryRowsOf(m_context.facade().Registros());
    HistoryPaintInput in;
    // Null tells the painter that no record set is open, which differs from an open set without
    // rows.
    in.rows = m_context.facade().Registros().active() ? &rows : nullptr;
    // A nonzero `Hoy` replaces the real date, which gives a repeatable picture.
    in.today = Hoy != 0 ? Hoy : Today();
    in.offsetVertical = OffsetVertical;
    in.zonaBajoElRaton = ZonaBajoElRaton;
    in.font = font();
    in.fondo = OrDefault(Palette().ColorFondo, Qt::white);
    in.colorTitulo = OrDefault(Palette().ColorTextoEtiquetas, QColor(24, 62, 104));
    in.colorTexto = OrDefault(Palette().ColorTexto, Qt::black);
    in.colorResalte = OrDefault(Palette().ColorLinea, QColor(80, 138, 178));
    in.tra = [this](const QString& s) { return tra(s); };
    // Called by the painter for each icon it wants; with no renderer, or a name it doesn't know,
    // nothing is drawn.
    in.icon = [](Canvas& canvas, const QString& icon, const QRect& square) {
        try {
            if (TDlgVectorRenders* r = DlgVectorRenders(); r && r->HasIcon(icon))
                r->RenderIcon(canvas, icon, square.width(), square.height(), square.left(), square.top(), false, false);
        } catch (const Q11Error&) {
            // An icon that cannot be drawn leaves its place empty.
        }
    };
    ImageCanvas canvas(Bitmap);
    HistoryPaintResult r = PintarHistorico(canvas, in);
    // The zones are replaced as a whole, so references into the old vector end here; handlers that
    // repaint work on a copy of their zone.
    Zonas = std::move(r.zonas);
    MaxOffsetVertical = r.maxOffsetVertical;
    Encabezados = r.headings;
    FadeArriba = r.fadeTop;
    FadeAbajo = r.fadeBottom;
    Ima->update();
}

// The entries move under a still mouse, so the highlight is dropped until the next move or press
// finds the zone again. The offset is limited before it is stored, and callers may pass any value.
void TFrameHistorico::SetOffsetVertical(int i)
{
    ZonaBajoElRaton = -1;
    OffsetVertical = LimitOffsetVertical(i);
    Repintar();
}

int TFrameHistorico::Zonas_FindByXY(int x, int y)
{
    return ::Zonas_FindByXY(Zonas, ZonaBajoElRaton, x, y);
}

// Serves the events of `Ima`. Those answered with true stop here; leaving returns false, so the
// widget still gets its own handling of it.
bool TFrameHistorico::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Ima)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(Ima);
        p.drawImage(0, 0, Bitmap);
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        ImaMouseMove(e->position().toPoint(), e->buttons(), e->modifiers());
        return true;
    }
    case QEvent::Leave: ImaMouseLeave(); return false;
    // The zone is looked up again at the press, because a scroll or resize may have reset it
    // without a mouse move since. The click, the double click and the menu then act on the entry
    // really under the mouse.
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        ZonaBajoElRaton = Zonas_FindByXY(e->position().toPoint().x(), e->position().toPoint().y());
        if (e->button() == Qt::RightButton)
            ImaMouseDown(Ima, Qt::RightButton);
        return true;
    }
    // A click acts on release. Qt sends press, release and then the double click, so `ImaClick`
    // has already run once when `ImaDblClick` starts.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ImaClick();
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ImaDblClick();
        return true;
    // With a font 16 pixels high, one notch of 120 gives 1 * 3 * 16 * 1.7 = 81.6, rounded to 82
    // pixels. Turning the wheel forward gives a positive step, which brings the offset nearer to
    // 0, the top of the list.
    case QEvent::Wheel: {
        // Three entries a notch, within the list's length, eased by the page.
        const int step = std::lround(static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0 * 3 * fontMetrics().height() * 1.7);
        // During an eased scroll the step is added to the pending target, not to the position
        // reached so far; otherwise quick notches would lose part of their distance.
        const int from = m_page.TimHisScroll.isActive() ? m_page.NewPosHisScroll : OffsetVertical;
        m_page.ScrollHistoricoTo(from + step);
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}

// While a button or Shift is held, the highlighted entry and its hint stay as they are.
void TFrameHistorico::ImaMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (buttons != Qt::NoButton || (modifiers & Qt::ShiftModifier))
        return;
    const int before = ZonaBajoElRaton;
    ZonaBajoElRaton = Zonas_FindByXY(p.x(), p.y());
    // Painting the whole list is only worth it when the highlight moves to another entry.
    if (ZonaBajoElRaton != before)
        Repintar();
    const QString hint = hovered() ? Zonas[size_t(ZonaBajoElRaton)].Texto : QString();
    // The hint is shown at once when its text changes, without Qt's usual delay; an empty text
    // hides the previous one.
    if (hint != Ima->toolTip()) {
        Ima->setToolTip(hint);
        if (Ima->isVisible())
            QToolTip::showText(QCursor::pos(), hint, Ima);
    }
}

void TFrameHistorico::ImaMouseLeave()
{
    if (!hovered())
        return;
    ZonaBajoElRaton = -1;
    Repintar();
}

// Selects the entry's day on the page and jumps to the record's section. The order matters:
// `Rellenar` rebuilds the state for the new day, `RecolocaBandejas` lays it out, and only then is
// there a current layout to scroll in.
void TFrameHistorico::ImaClick()
{
    if (!hovered())
        return;
    // A copy, since the repaints below replace `Zonas`.
    const HistoryZone zona = Zonas[size_t(ZonaBajoElRaton)];
    const QString reg = m_context.facade().GetReg(zona.RegId);
    // The selection is set to the last second of the entry's day: a date of 45000.4 becomes
    // 45000.99999, about 23:59:59.
    m_page.state().setFechaRegistroSel(std::floor(zona.Fecha) + 0.99999);
    // The list's own offset is put back after the refill, so the entry clicked does not move away
    // from the mouse.
    const int offset = OffsetVertical;
    m_page.Rellenar(true);
    OffsetVertical = offset;
    m_page.RecolocaBandejas(true, true);
    m_page.ShowTitleDelRegistro(reg);
    if (m_page.FrameGraficoEvolutivo1)
        m_page.FrameGraficoEvolutivo1->Repintar();
    Repintar();
}

// Selects the day as a click does, but with the page back at its top, and then opens the record:
// an attached diet file in the main window, anything else in the record editor.
void TFrameHistorico::ImaDblClick()
{
    if (!hovered())
        return;
    const HistoryZone zona = Zonas[size_t(ZonaBajoElRaton)];
    // Debug runs only: the position of the entry in the list is stored, not its record id.
    if (IsDebugOption())
        m_context.appIni().WriteInteger(QStringLiteral("Last"), QStringLiteral("LastRegDblClick"), ZonaBajoElRaton);
    m_page.state().setFechaRegistroSel(std::floor(zona.Fecha) + 0.99999);
    m_page.Rellenar(false);
    m_page.RecolocaBandejas(true, true);
    if (m_page.FrameGraficoEvolutivo1)
        m_page.FrameGraficoEvolutivo1->Repintar();

    const QString reg = m_context.facade().GetReg(zona.RegId);
    const QString file = GetRegStr(reg, QStringLiteral("File"));
    // Both conditions are needed: a record of another table with such a file name still goes to
    // the editor.
    if (GetRegStr(reg, QStringLiteral("Tabla")).compare(QStringLiteral("Fichero"), Qt::CaseInsensitive) == 0
        && EndsWithAny(file, {".VM11D", ".VM8D", ".VMD"})) {
        // The name is appended to the data folder's path below, so one that is not a plain data
        // file name is refused with a beep.
        if (!RecordFacade::IsPlainDataFileName(file)) {
            CallBeep();
            return;
        }
        if (TFrmMDI* mdi = MainWindow())
            mdi->AbrirVelmora(QStringLiteral("Datos\\") + file, false, false);
        else
            CallMessageDlgChoice(tra(QString::fromUtf8("Atención")),
                                 tra(QString::fromUtf8("La ventana de dietas no está disponible.")), QString(), 1, false);
        return;
    }
    EditRecordAtPointer(m_context, this, zona.RegId);
}

// Takes both real presses and menu actions. The right button opens the menu on the entry under the
// mouse; the middle button runs the operation of the action given as sender, and with `Ima` as
// sender does nothing.
void TFrameHistorico::ImaMouseDown(QObject* sender, Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        if (!hovered())
            return;
        // The id is kept rather than the zone index, which can change while the menu or a dialog
        // is open.
        PumTag = Zonas[size_t(ZonaBajoElRaton)].RegId;
        Pum->popup(QCursor::pos());
        return;
    }
    if (button != Qt::MiddleButton)
        return;
    if (sender == MnuCambiarNombre)
        cambiarNombre();
    else if (sender == MnuCambiarFecha)
        cambiarFecha();
    else if (sender == MnuEliminar)
        eliminar();
}

// `HistoryMenu` decides from the record and the debug option which items apply; here its answer is
// only carried over to the actions.
void TFrameHistorico::PumPopup()
{
    const HistoryMenuState st = HistoryMenu(m_context.facade().GetReg(PumTag), IsDebugOption());
    MnuCambiarNombre->setVisible(st.renameVisible);
    MnuCambiarNombre->setEnabled(st.renameEnabled);
    MnuVerEnCarpeta->setVisible(st.verVisible);
    MnuAbrirconelprogramaasociado->setVisible(st.abrirVisible);
    MnuCambiarFecha->setVisible(st.cambiarFechaVisible);
    MnuEliminar->setVisible(true);
    MnuEliminar->setEnabled(st.eliminarEnabled);
}

void TFrameHistorico::MnuVerEnCarpetaClick(QAction* sender)
{
    const QString file = GetRegStr(m_context.facade().GetReg(PumTag), QStringLiteral("File"));
    // The file name alone decides the access: refused names beep, and only those classed as `Open`
    // can reach the associated program.
    const AttachmentAccess access = AttachmentAccessOf(file);
    if (access == AttachmentAccess::Refused) {
        CallBeep();
        return;
    }
    const QString path = QDir(m_context.dataRoot()).filePath(QStringLiteral("Datos/") + file);
    // A program or script is only shown in its folder, never run from here.
    if (sender == MnuAbrirconelprogramaasociado && access == AttachmentAccess::Open)
        AbrirFichero(path);
    else
        MostrarEnCarpeta(path);
}

// Renames without the menu, by the same path as its item. The question is answered before the call
// returns, so the result can be read straight away.
bool TFrameHistorico::RenombrarRegistro(qint64 id)
{
    PumTag = id;
    ImaMouseDown(MnuCambiarNombre, Qt::MiddleButton);
    return UltimoRenombrado == RenameResult::Done;
}

void TFrameHistorico::cambiarNombre()
{
    // Set first, so that a missing record, a missing file service or a cancelled question cannot
    // leave the `Done` of an earlier rename behind.
    UltimoRenombrado = RenameResult::NotFound;
    RecordFacade& facade = m_context.facade();
    const QString reg = facade.GetReg(PumTag);
    if (reg.isEmpty())
        return;
    DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles;
    if (!files) {
        CallMessageDlgChoice(tra(QString::fromUtf8("Atención")),
                             tra(QString::fromUtf8("Los ficheros de la carpeta de datos no están disponibles.")),
                             QString(), 1, false);
        return;
    }
    QString nombre = GetRegStr(reg, QStringLiteral("Nombre"));
    // Only the last extension is taken off: "informe.2.pdf" is offered as "informe.2". A name that
    // merely starts with a dot, such as ".pdf", stays whole.
    if (const int dot = nombre.lastIndexOf(u'.'); dot > 0)
        nombre = nombre.left(dot);
    if (!PreguntaNombre(nombre))
        return;
    UltimoRenombrado = RenombrarAdjunto(facade, *files, QString::number(PumTag), nombre,
                                        [this](const QString& s) { return tra(s); });
    // Only these two results are reported here; any other ends without a message.
    if (UltimoRenombrado == RenameResult::InUse)
        CallMessageDlgChoice(tra(QString::fromUtf8("Atención")), tra(QString::fromUtf8("Este nombre de fichero ya está en uso")),
                             QString(), 1, false);
    else if (UltimoRenombrado == RenameResult::Refused)
        CallBeep();
}

void TFrameHistorico::cambiarFecha()
{
    RecordFacade& facade = m_context.facade();
    QString reg = facade.GetReg(PumTag);
    // A record whose date reads 0 is left alone, without a question.
    if (GetRegFloatLib(reg, QStringLiteral("Fecha")) == 0)
        return;
    QString texto = FormatDateTime(QStringLiteral("ddddd"), GetRegFloatLib(reg, QStringLiteral("Fecha")));
    if (!PreguntaFecha(texto))
        return;
    texto = texto.trimmed();
    // -1 marks text that could not be read as a date. It has to differ from 0, which is a valid
    // answer: empty text or "0" stores a date of 0.
    double fecha = -1;
    if (texto.isEmpty() || texto == QStringLiteral("0"))
        fecha = 0;
    else if (TDateTime d = 0; TryTextToDate(texto, d))
        fecha = d;
    if (fecha == -1) {
        CallBeep();
        return;
    }
    SetRegFloatLib(reg, QStringLiteral("Fecha"), fecha);
    // The patient is loaded again only when the record was saved, so that what is shown follows
    // the stored date.
    if (facade.PostReg(QString::number(PumTag), reg))
        facade.CargarPacienteID(QString::number(facade.IdPacienteActual()), true);
}

// Asks first, with the date and file name in the question when the record is an attachment, then
// deletes the record with those related to it and loads the patient again.
void TFrameHistorico::eliminar()
{
    RecordFacade& facade = m_context.facade();
    const QString reg = facade.GetReg(PumTag);
    if (reg.isEmpty())
        return;
    int choice = 0;
    if (GetRegStr(reg, QStringLiteral("Tabla")).compare(QStringLiteral("Fichero"), Qt::CaseInsensitive) == 0) {
        const QString text = m_context.dictionary().Tra(QStringLiteral("139"),
                                                        QStringLiteral("Esta seguro que desea borrar el Fichero Adjunto siguiente"))
                             + QStringLiteral(":\r\n") + tra(QStringLiteral("Fecha")) + QStringLiteral(": ")
                             + FormatDateTime(QStringLiteral("c"), GetRegFloatLib(reg, QStringLiteral("Fecha")))
                             + QStringLiteral("\r\n") + tra(QStringLiteral("Fichero")) + QStringLiteral(": ")
                             + GetRegStr(reg, QStringLiteral("File"));
        choice = CallMessageDlgChoice(
            tra(QStringLiteral("Borrar Fichero Adjunto")), text,
            m_context.dictionary().Tra(QStringLiteral("140"), QString::fromUtf8("Sí=Borra el fichero.|No=No Borra el fichero.|")),
            2, false);
    } else {
        choice = CallMessageDlgChoice(
            m_context.dictionary().Tra(QStringLiteral("110"), QStringLiteral("Borrar Registro")),
            m_context.dictionary().Tra(QStringLiteral("172"),
                                       QStringLiteral("Se va a proceder a borrar de forma permanente el registro.")),
            m_context.dictionary().Tra(QStringLiteral("150"),
                                       QString::fromUtf8("Confirmar=Se realizará el borrado de datos.|Cancelar=Cancela el "
                                                         "proceso de borrado.|")),
            2, false);
    }
    // The choices are numbered from 1 in the order of the option text, so 1 is "Sí" or
    // "Confirmar"; any other value leaves the record untouched.
    if (choice != 1)
        return;
    facade.BorraRegistroYRelacionados(QString::number(PumTag));
    facade.CargarPacienteID(QString::number(facade.IdPacienteActual()), true);
}
