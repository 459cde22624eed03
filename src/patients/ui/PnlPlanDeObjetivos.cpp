/*
 * Holds an objectives plan as one typed row, m_row, and keeps the editor's record text, two
 * draggable charts and three text frames in step with it. A click on a frame goes through
 * FrameMessage and a drag on a chart through PtPdoPesoMouseMove, and both end in PostRow, which
 * recalculates the row, writes it to sReg and repaints. Painting a chart also fills Marks with the
 * marker positions and the scale, and the mouse handlers read them from there, so a chart must
 * have been painted before a drag can work. Load has to fill sReg and m_row before the first
 * refresh, as the charts are drawn from both.
 */
#include "patients/ui/PnlPlanDeObjetivos.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ui/MessageDlgChoice.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgValor.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "patients/UnitModBio.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

#include "patients/ui/PanelFit.h"
#include "patients/ui/PatientsLinks.h"
#include "patients/ui/UnitFrameBioText.h"
#include "platform/canvas/ImageCanvas.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

TPlanChartImage::TPlanChartImage(PlanChart chart, const QStringList& label, QWidget* parent)
    : QWidget(parent), Chart(chart), Label(label)
{
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change when the mouse merely passes over a marker.
    setMouseTracking(true);
}

void TPlanChartImage::Repaint()
{
    // With no callback set the old bitmap stays, and the widget is still asked to redraw.
    if (PaintBitmap)
        PaintBitmap(*this);
    update();
}

void TPlanChartImage::paintEvent(QPaintEvent*)
{
    // Exposure draws the stored bitmap and calculates nothing; as long as there is no bitmap the
    // widget is plain white.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!Bitmap.isNull())
        painter.drawImage(QPoint(0, 0), Bitmap);
}

void TPlanChartImage::resizeEvent(QResizeEvent*)
{
    // The bitmap is made for the widget's current size and is drawn unscaled, so a new size needs
    // a new bitmap.
    Repaint();
}

void TPlanChartImage::mousePressEvent(QMouseEvent* event)
{
    if (MouseDown)
        MouseDown(*this, event);
}

void TPlanChartImage::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseMove)
        MouseMove(*this, event);
}

TPnlPlanDeObjetivos::TPnlPlanDeObjetivos(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlPlanDeObjetivos"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    auto* charts = new QVBoxLayout;
    row->addLayout(charts);
    // The label lines are "key=value" settings handed to the page renderer in paintChart; the
    // "Título=" line is also read there for the plain frame.
    PtPdoPeso = new TPlanChartImage(
        PlanChart::Peso,
        {QString::fromUtf8("Tipo=Gráfico"), QString::fromUtf8("Título=Objetivo de Peso"), QStringLiteral("Clase=Termometro"),
         QStringLiteral("Escala=IMC"), QStringLiteral("Valor=Peso"), QStringLiteral("IncluirObjetivo=Si"),
         QStringLiteral("PintarZonas=Si")},
        this);
    PtPdoPeso->setObjectName(QStringLiteral("PtPdoPeso"));
    PtPdoMG = new TPlanChartImage(
        PlanChart::Grasa,
        {QString::fromUtf8("Tipo=Gráfico"), QString::fromUtf8("Título=Objetivo de % de Masa Grasa"),
         QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=%MG"), QStringLiteral("Valor=MG|MG|Masa Grasa"),
         QStringLiteral("IncluirObjetivo=Si"), QStringLiteral("PintarZonas=Si")},
        this);
    PtPdoMG->setObjectName(QStringLiteral("PtPdoMG"));
    for (TPlanChartImage* chart : {PtPdoPeso, PtPdoMG}) {
        chart->setFixedSize(430, 135);
        charts->addWidget(chart);
        chart->PaintBitmap = [this](TPlanChartImage& c) { paintChart(c); };
        // Mouse positions are widget coordinates, which match the bitmap because it is drawn at
        // (0, 0). Presses of other buttons do not touch the drag state.
        chart->MouseDown = [this](TPlanChartImage& c, QMouseEvent* e) {
            const QPoint p = e->position().toPoint();
            if (e->button() == Qt::LeftButton)
                PtPdoPesoMouseDown(c, p.x(), p.y());
        };
        chart->MouseMove = [this](TPlanChartImage& c, QMouseEvent* e) {
            const QPoint p = e->position().toPoint();
            PtPdoPesoMouseMove(c, p.x(), p.y(), e->buttons(), e->modifiers());
        };
    }
    charts->addStretch(1);

    SbxPDO = new QScrollArea(this);
    SbxPDO->setObjectName(QStringLiteral("SbxPDO"));
    SbxPDO->setWidgetResizable(true);
    SbxPDO->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SbxPDO->setFrameShape(QFrame::NoFrame);
    auto* frames = new QWidget;
    frames->setObjectName(QStringLiteral("SbxPDOContenido"));
    auto* stack = new QVBoxLayout(frames);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // The table holds the addresses of the frame members, so the loop below can both build a frame
    // and store it in its member.
    const struct
    {
        TFrameBioText** frame;
        const char* name;
        PlanFrame kind;
        int height;
    } texts[] = {{&FbtActual, "FbtActual", PlanFrame::Actual, 330},
                 {&FbtObj, "FbtObj", PlanFrame::Objetivos, 330},
                 {&FbtPlan, "FbtPlan", PlanFrame::Plan, 330}};
    for (const auto& t : texts) {
        auto* frame = new TFrameBioText(frames);
        frame->setObjectName(QString::fromLatin1(t.name));
        frame->setMinimumHeight(t.height);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, ColorMarcoPlan());
        frame->setPalette(pal);
        stack->addWidget(frame);
        *t.frame = frame;
        // Copied because t refers to an array that is gone once the constructor returns, while the
        // lambdas below run later.
        const PlanFrame kind = t.kind;
        // The handler answers through the painted pointer, so it has to run directly inside the
        // signal, not queued. It reads m_row at that moment, and therefore a plain update() of the
        // frame is enough after a change.
        connect(frame, &TFrameBioText::RepaintAsked, this, [this, frame, kind](bool* painted) {
            const PlanSummaryLook look = Look();
            switch (kind) {
            case PlanFrame::Actual: PintarActual(*frame, m_row, look); break;
            case PlanFrame::Objetivos: PintarObjetivo(*frame, m_row, look); break;
            case PlanFrame::Plan: PintarPlan(*frame, m_row, look); break;
            }
            *painted = true;
        });
        connect(frame, &TFrameBioText::Click, this, [this, kind](int id) {
            FrameMessage(kind, QStringLiteral("Click:") + QString::number(id));
        });
        // An id of 0 or less means no line under the mouse: the tooltip is cleared, and one
        // already on screen is hidden too.
        connect(frame, &TFrameBioText::Hint, this, [this, frame, kind](int id) {
            const QString hint = id > 0 ? FrameMessage(kind, QStringLiteral("Hint:") + QString::number(id)) : QString();
            frame->setToolTip(hint);
            if (hint.isEmpty())
                QToolTip::hideText();
        });
    }
    stack->addStretch(1);
    SbxPDO->setWidget(frames);
    SbxPDO->setMinimumSize(330, 420);
    row->addWidget(SbxPDO, 1);

    // The markers blink while this section shows.
    connect(editor.TimerParpadeo, &QTimer::timeout, this, [this] {
        if (m_editor.ActivePanel == this)
            Parpadeo();
    });

    // The text goes in as the proposed date and is replaced only when the dialog is accepted.
    Dialogs.askDate = [](QString& text) {
        TDlgFecha* dlg = DlgFecha();
        dlg->Txt->setText(text);
        dlg->Txt->selectAll();
        dlg->ColocaSegunRaton();
        if (dlg->exec() != QDialog::Accepted)
            return false;
        text = dlg->Txt->text();
        return true;
    };
    Dialogs.askNumber = [](const QString& caption, double min, double max, double& value) {
        return AjustaValor(min, max, value, caption, QStringLiteral("0.##"));
    };
    Dialogs.choose = [this](const QString& title, const QStringList& items) {
        QString buttons;
        for (const QString& item : items)
            buttons += item + u'|';
        // Anchored at the clicked frame's line: the mouse stands on it.
        SetDialogAnchorFrom(nullptr);
        // The choice comes back counted from 1, while the callers of choose expect an index from
        // 0: the second item gives 2 and is returned as 1. Anything below 1 becomes -1, no choice.
        const int k = CallMessageDlgChoice(title, QString(), buttons, 0, false);
        (void)this;
        return k >= 1 ? k - 1 : -1;
    };
    Dialogs.chooseWeeks = [this](const QStringList& items) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        for (const QString& item : items)
            menu->AddMenu(item, true, QString(), QString());
        menu->ColocaSegunRaton();
        return menu->ExecuteListas(this);
    };
    Dialogs.beep = [] { CallBeep(); };
}

QString TPnlPlanDeObjetivos::FrameMessage(PlanFrame frame, const QString& message)
{
    const qsizetype colon = message.indexOf(u':');
    const QString verb = message.left(colon).trimmed();
    bool ok = false;
    const int line = message.mid(colon + 1).trimmed().toInt(&ok);
    if (colon < 0 || !ok)
        return QString();
    if (verb.compare(QStringLiteral("Hint"), Qt::CaseInsensitive) == 0)
        return ComoSeObtuvoLinea(m_row, frame, line);
    if (verb.compare(QStringLiteral("Click"), Qt::CaseInsensitive) != 0)
        return QString();
    FacadePlanSources sources(m_editor.Context().facade());
    const PlanContext c = planContext(sources);
    PlanDeEjerciciosActual ejercicio;
    // The consumption and its date are taken from the same exercise plan record, so the two belong
    // together.
    const PlanSources::Hit hit = sources.buscaValor(QStringLiteral("Consumo"), QStringLiteral("PlanEjercicios"), 0, 0);
    ejercicio.consumo = hit.value;
    ejercicio.fecha = GetRegDate(hit.record, QStringLiteral("Fecha"));
    // The dialogs work on a copy, so a cancelled edit leaves m_row as it was.
    PlanDeObjetivos edited = m_row;
    if (!EditaLineaDelPlan(edited, frame, line, Dialogs, c, ejercicio, DateOf(m_editor.Now())))
        return QString();
    // The accepted copy replaces the row inside PostRow, so the dependent values are calculated
    // again before anything is shown.
    PostRow([&edited](PlanDeObjetivos& row) { row = edited; });
    return QString();
}

// Gathers what the plan rules need from the patient, the settings and the record sources. It is
// built anew for each use, so a changed setting counts from the next calculation.
PlanContext TPnlPlanDeObjetivos::planContext(FacadePlanSources& sources) const
{
    ShellContext& context = m_editor.Context();
    const SexoYNacimiento patient = SexoYNacimientoDelPacienteActual(context.facade());
    const auto& ajustes = context.settings().Live().Ajustes;
    PlanContext c;
    // Only the address is kept: the caller's sources object must live as long as the returned
    // context is used.
    c.sources = &sources;
    c.hombre = patient.esMasculino;
    c.nacimiento = patient.fechaNacimiento;
    c.criterioObesidad = context.settings().GetCriterioObesidad();
    c.usarGrasaDir = UsarGrasaDeportiva(context.appIni());
    c.diferenciaInicial = ajustes.BtnDiferenciaInicial;
    c.numeroDeSemanas = ajustes.BtnNumeroDeSemanas;
    c.tra = [this](const QString& key, const QString& def) { return m_editor.Tra(key, def); };
    return c;
}

void TPnlPlanDeObjetivos::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1033;
    RecordFacade& facade = editor.Context().facade();
    FacadePlanSources sources(facade);
    const PlanContext c = planContext(sources);
    // The id "0" stands for a record not yet saved, which gets a new plan; any other id is read
    // from the records.
    const PlanLoad plan = editor.sID == QStringLiteral("0")
                              ? NuevoPlanDeObjetivos(c, editor.Now(), QString::number(facade.IdPacienteActual()))
                              : CargaPlanDeObjetivos(facade.GetReg(editor.sID), c);
    if (!plan.ok) {
        // No current weight or height: the editor does not show and nothing is created.
        CallMessageDlgChoice(editor.Tra(QStringLiteral("Error")), plan.message, QString(), 1, false);
        // Leaves before sReg, m_row and the blink timer are touched, so a failed load does not
        // start an edit.
        editor.setResult(2);
        return;
    }
    // The text comes first because the row is parsed from it, and refresh comes last because the
    // charts read both.
    editor.sReg = plan.reg;
    m_row = PlanDeObjetivos::FromReg(editor.sReg);
    editor.TimerParpadeo->start();
    editor.GenDockDrop(EditorMode::Load);
    refresh();
    RefitPanel(this);
}

void TPnlPlanDeObjetivos::Validate(TDlgEditComun& editor) { editor.GenDockDrop(EditorMode::Validate); }

void TPnlPlanDeObjetivos::Store(TDlgEditComun& editor)
{
    // Nothing is collected from m_row here, since PostRow has already put each change into sReg.
    editor.StorePatientRecord(QStringLiteral("PlanDeObjetivos"), false);
}

// The single way to change the row. The order matters: the change, then the dependent values, then
// the record text, then the repaint, so that the text and the screen show calculated values. An
// empty function is allowed and just recalculates.
void TPnlPlanDeObjetivos::PostRow(const std::function<void(PlanDeObjetivos&)>& change)
{
    if (change)
        change(m_row);
    FacadePlanSources sources(m_editor.Context().facade());
    CalculaPlanDeObjetivos(m_row, planContext(sources));
    // The reference is set to the current patient on each post, whatever the row held before.
    m_row.Ref = QString::number(m_editor.Context().facade().IdPacienteActual());
    m_editor.sReg = m_row.ToReg();
    refresh();
}

void TPnlPlanDeObjetivos::refresh()
{
    RepaintAll();
}

PlanSummaryLook TPnlPlanDeObjetivos::Look() const
{
    PlanSummaryLook look;
    look.font = m_editor.font();
    look.fondo = ColorMarcoPlan();
    look.editable = ColorTextoEditable();
    look.tra = [this](const QString& key, const QString& def) { return m_editor.Tra(key, def); };
    return look;
}

void TPnlPlanDeObjetivos::RepaintAll()
{
    // The frames are only marked for redrawing and fetch their content later through RepaintAsked,
    // while the charts must rebuild their stored bitmaps now.
    for (TFrameBioText* frame : {FbtActual, FbtObj, FbtPlan})
        frame->update();
    PtPdoPeso->Repaint();
    PtPdoMG->Repaint();
}

void TPnlPlanDeObjetivos::Parpadeo()
{
    // A colour other than pure red turns to red. The charts have to be repainted because the
    // marker colour is part of their bitmaps.
    Pdo_ColorZonas = Pdo_ColorZonas == QColor(255, 0, 0) ? QColor(255, 255, 255) : QColor(255, 0, 0);
    PtPdoPeso->Repaint();
    PtPdoMG->Repaint();
}

void TPnlPlanDeObjetivos::paintChart(TPlanChartImage& chart)
{
    // At least one pixel each way, so that an empty image is not requested while the widget has no
    // size.
    const QSize size(std::max(1, chart.width()), std::max(1, chart.height()));
    FilePageLink* page = PatientsLinksOf(m_editor.Context()).filePage;
    PlanChartMarks marks;
    // The charts follow the weight being edited (the text saved is not changed).
    QString plan = m_editor.sReg;
    SetRegFloat(plan, QStringLiteral("PesoInicial"), m_row.PesoInicial);
    QImage image = page ? page->paintPlanChart(chart.Label, size, plan, Pdo_ColorZonas, marks) : QImage();
    if (image.isNull()) {
        // Without the file page's renderer: the element's plain frame.
        ImageCanvas canvas(size);
        canvas.setFont(m_editor.font());
        canvas.clear(Qt::white);
        // The half-pixel offset puts the one-pixel line on pixel centres, which keeps it sharp.
        canvas.strokeRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), QPen(QColor(200, 200, 200)));
        QString title;
        for (const QString& line : chart.Label)
            if (line.startsWith(QString::fromUtf8("Título=")))
                title = line.mid(7);
        // The title is what follows the seven characters of "Título=", for example "Objetivo de
        // Peso", and is translated here.
        canvas.drawText(QPointF(5, 3), m_editor.Tra(title), QColor(0x75, 0x7A, 0xBF));
        image = canvas.takeImage();
    }
    // Each chart gives its own two markers and its scale.
    const int k = chart.Chart == PlanChart::Peso ? 0 : 1;
    Marks.zona[k] = marks.zona[k];
    Marks.zona[k + 2] = marks.zona[k + 2];
    Marks.unidadesPorPixel[k] = marks.unidadesPorPixel[k];
    chart.Bitmap = image;
}

void TPnlPlanDeObjetivos::PtPdoPesoMouseDown(TPlanChartImage& chart, int x, int y)
{
    // Records where the drag starts. The marker is picked by the height of the press alone, since
    // the markers move sideways.
    IniX = x;
    LastZonaEnPdo = MarcadorEnY(chart.Chart, y, Marks);
}

void TPnlPlanDeObjetivos::PtPdoPesoMouseMove(TPlanChartImage& chart, int x, int y, Qt::MouseButtons buttons,
                                              Qt::KeyboardModifiers modifiers)
{
    // With no button held the move only sets the cursor, and that shape is also the drag's
    // permission: it does not change while a button is down, so a press away from the markers
    // cannot drag one.
    if (buttons == Qt::NoButton) {
        chart.setCursor(SobreMarcadores(chart.Chart, y, Marks) ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (!MovimientoArrastra(buttons, modifiers) || chart.cursor().shape() != Qt::SplitHCursor)
        return;
    const int marcador = LastZonaEnPdo;
    // The distance is counted from the previous handled move, not from the press, because the row
    // already contains the earlier steps. Pressed at 100 and moved to 104 and then 107, the marker
    // gets 4 and then 3.
    const int dx = x - IniX;
    PostRow([&](PlanDeObjetivos& row) { ArrastraMarcador(row, marcador, dx, Marks); });
    IniX = x;
}
