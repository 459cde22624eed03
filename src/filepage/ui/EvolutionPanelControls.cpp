// The evolution panel's own buttons under the file page: the saved chart
// styles, the chart type and scales, printing the chart, and panning it.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "filepage/EvolutionPanelRules.h"
#include "filepage/SectionReports.h"
#include "shell/AccessRights.h"
#include "filepage/ui/UnitChdScroll.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString MainWindowSection = QStringLiteral("FrmMDI");

// The position in these three lists is what the chart style stores, so reordering or inserting
// entries changes the meaning of styles already saved. The texts are passed through Tra when the
// menu is built.
const char* const TiposDeGrafico[] = {"Lineas", "Barras", "Barras (Diferencias)", "Lineas (Diferencias)",
                                      "Lineas Individuales", "Barras Individuales", "Barras Estrechas", "Lineas Visitas"};
const char* const EscalasDeTiempo[] = {"Automática", "Ultimo mes", "Ultimos 3 meses", "Ultimos 6 meses",
                                       "Ultimos 12 meses", "Ultimas 3 muestras", "Ultimas 6 muestras", "Ultimas 12 muestras"};
const char* const EscalasDeValores[] = {"Automática", "De Cero a Máximo", "0-120", "0-180"};

} // namespace

// Builds the narrow button column and returns it for the caller to place. The column is a child of
// PnlEvolutivo and the buttons are children of the column, so Qt deletes them with the panel. The
// order of the make calls is the order from top to bottom.
QWidget* TChdScroll::crearControlesEvolutivo()
{
    auto* column = new QWidget(PnlEvolutivo);
    column->setObjectName(QStringLiteral("PnlBotonesEvolutivo"));
    column->setFixedWidth(30);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    const auto make = [&](const char* name, const char* icon, const QString& hint) {
        auto* b = new PaintedImageButton(QString::fromUtf8(name), column);
        b->IconName = QString::fromUtf8(icon);
        if (!hint.isEmpty())
            b->SetHint(hint);
        b->setFixedSize(26, 26);
        layout->addWidget(b);
        return b;
    };
    BtnVrMasGraficos = make("BtnVrMasGraficos", "Evolutivo", Tra(QString::fromUtf8("Gráficos Evolutivos")));
    BtnVrConfigGraficos = make("BtnVrConfigGraficos", "Evolutivo+Fade+_Llave", Tra(QString::fromUtf8("Gráficos Evolutivos")));
    BtnVrRptEvo = make("BtnVrRptEvo", "Informes", Tra(QString::fromUtf8("Informe Sección")) + QStringLiteral("|"));
    // The button kinds draw these two from a drawing in their hint; the
    // panel shows their icons like its other buttons.
    for (PaintedImageButton* b : {BtnVrConfigGraficos, BtnVrRptEvo}) {
        // The painter captures the button it is stored in, so the pointer cannot outlive its
        // target. The background is filled just under the mouse or while pressed, and without the
        // icon renderer no icon is drawn.
        b->CustomPainter = [b](Canvas& canvas, const QColor&, const QColor& fill) {
            if (b->IsHovered() || b->IsPressed())
                canvas.fillRect(QRectF(QPointF(0, 0), QSizeF(b->size())), fill);
            if (TDlgVectorRenders* icons = DlgVectorRenders()) {
                const int h = b->height();
                icons->RenderIcon(canvas, b->IconName, h, h, 0, 0, !b->isEnabled(), false);
            }
        };
        // make had already built the button before the painter was set, so it is painted again
        // with it.
        b->RepaintButton();
    }
    BtnVREvoIzquierda = make("BtnVREvoIzquierda", "_FlechaIzquierda", QString());
    // The arrows have no clicked connection; their mouse events reach this object through the
    // event filter installed below.
    BtnVREvoDerecha = make("BtnVREvoDerecha", "_FlechaDerecha", QString());
    layout->addStretch(1);
    connect(BtnVrMasGraficos, &PaintedImageButton::clicked, this, [this] { BtnVrMasGraficosClick(); });
    connect(BtnVrConfigGraficos, &PaintedImageButton::clicked, this, [this] { BtnVrConfigGraficosClick(); });
    connect(BtnVrRptEvo, &PaintedImageButton::clicked, this, [this] { BtnVrRptEvoClick(); });
    // The arrows pan while they are held: five steps at once, then again
    // every tick until the button is released.
    m_panTimer.setInterval(60);
    connect(&m_panTimer, &QTimer::timeout, this, [this] {
        PaintedImageButton* b = m_panDerecha ? BtnVREvoDerecha : BtnVREvoIzquierda;
        // Each tick asks for the real mouse state, so panning also ends when the pointer slides
        // off the arrow, even if no release event arrives.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || !b->underMouse()) {
            m_panTimer.stop();
            return;
        }
        PanEvolutivo(m_panDerecha);
    });
    for (PaintedImageButton* b : {BtnVREvoIzquierda, BtnVREvoDerecha})
        b->installEventFilter(this);
    return column;
}

// Picks a saved chart style, or opens the customiser, and then draws the patient's chart with the
// result. Without the styles hook the menu is still offered, but with no saved names.
void TChdScroll::BtnVrMasGraficosClick()
{
    ChartStylesHook* estilos = m_context.moduleHooks().chartStyles;
    const QStringList nombres = estilos ? estilos->styleNames() : QStringList();
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    const QStringList items = MenuDeEstilosGuardados(nombres, g.NombreEstilo, [this](const QString& s) { return Tra(s); });
    const int choice = ElegirOpcion(Tra(QString::fromUtf8("Menú")) + QStringLiteral(": ")
                                        + Tra(QString::fromUtf8("Gráficos Evolutivos")) + QStringLiteral("..."),
                                    items, {}, BtnVrMasGraficos);
    if (choice <= 0 || choice > items.size())
        return;
    ini::IniFile& ini = m_context.appIni();
    QString nombre;
    // The last entry of the menu is the customiser; the ones before it are saved styles. With four
    // entries, choice 4 customises and choices 1 to 3 pick a style.
    if (choice == items.size()) {
        if (!estilos || !estilos->customise(BtnVrMasGraficos)) {
            avisoNoDisponible(Tra(QString::fromUtf8("El personalizador de gráficos no está disponible.")));
            return;
        }
        // The names are read again because the customiser may have changed them. The first one
        // serves when no last chart is remembered, and an empty name when there are no styles.
        const QStringList ahora = estilos->styleNames();
        nombre = ini.ReadString(MainWindowSection, QStringLiteral("UltimoGraficoEvolutivo"),
                                ahora.isEmpty() ? QString() : ahora.first());
    } else {
        // The menu text is converted to the style's name first, so that the name is what gets
        // remembered and looked up.
        nombre = NombreDeEstiloElegido(items[choice - 1]);
        ini.WriteString(MainWindowSection, QStringLiteral("UltimoGraficoEvolutivo"), nombre);
    }
    // Patient, name and style are all set before Execute, so the chart is not run with the new
    // style on the previous patient.
    g.IdPaciente = QString::number(m_context.facade().IdPacienteActual());
    g.NombreEstilo = nombre;
    g.EstiloEnString = estilos ? estilos->styleContent(nombre) : QString();
    PnlEvolutivo->show();
    g.show();
    g.Execute(true, true, true, true);
}

// Works in two menus: the first picks the setting, the second its value. Dismissing either one
// leaves the style untouched.
void TChdScroll::BtnVrConfigGraficosClick()
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    const int tipo = TipoDeGraficoDe(g.EstiloEnString);
    const QStringList items = {Tra(QString::fromUtf8("Tipo de Gráfico")) + QStringLiteral("..."),
                               Tra(QStringLiteral("Escala de Tiempo")) + QStringLiteral("..."),
                               Tra(QStringLiteral("Escala de Valores")) + QStringLiteral("...")};
    // The flags follow the order of the items, and the two scales are offered depending on the
    // present chart type.
    const int choice = ElegirOpcion(Tra(QString::fromUtf8("Gráficos Evolutivos")), items,
                                    {true, EscalaDeTiempoAplicable(tipo), EscalaDeValoresAplicable(tipo)}, BtnVrConfigGraficos);
    if (choice <= 0)
        return;
    QStringList valores;
    QString item;
    if (choice == 1) {
        item = QStringLiteral("CbxTipoDeGrafico");
        for (const char* t : TiposDeGrafico)
            valores << Tra(QString::fromUtf8(t));
    } else if (choice == 2) {
        item = QStringLiteral("CbxEscalaHorizontal");
        for (const char* t : EscalasDeTiempo)
            valores << Tra(QString::fromUtf8(t));
    } else {
        item = QStringLiteral("CbxEscalaVertical");
        for (const char* t : EscalasDeValores)
            valores << Tra(QString::fromUtf8(t));
    }
    const int valor = ElegirOpcion(items[choice - 1] + QStringLiteral("..."), valores, {}, BtnVrConfigGraficos);
    if (valor <= 0)
        return;
    // The menu counts from 1 and the style from 0: choosing "Barras", the second type, stores 1 in
    // CbxTipoDeGrafico. The change goes into the chart's own style text; nothing here writes it
    // back to the saved style.
    SetRegStr(g.EstiloEnString, item, QString::number(valor - 1));
    g.Execute(true, true, true, true);
}

void TChdScroll::BtnVrRptEvoClick()
{
    // The right to run reports is checked before anything else, so a refused user does not reach
    // the availability notice.
    if (RefuseAction(m_context, GuardedAction::Report))
        return;
    SectionReportLink& informes = m_context.moduleTable<SectionReportLink>();
    if (!informes.imprimirSeccion) {
        avisoNoDisponible(Tra(QString::fromUtf8("Los informes no están disponibles.")));
        return;
    }
    const QString estilo =
        QStringLiteral("|TxtTitulo:Evolutivo Actual|Evolutivo_<") + Tra(QStringLiteral("Actual")) + QStringLiteral(">:1|");
    // Remembered before the call, so UltimoEstiloInforme already holds this style while the report
    // runs.
    UltimoEstiloInforme = estilo;
    informes.imprimirSeccion(estilo);
}

// Moves the view by a fifth of the chart's width in five painted steps. With a width of 500 each
// step is 20 pixels; on a time chart at half a day per pixel that is 10 days.
void TChdScroll::PanEvolutivo(bool derecha)
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    double x = g.width() / 25.0;
    if (derecha)
        x = -x;
    const bool tiempo = GraficoContraTiempo(g.TipoDeGrafico);
    if (tiempo)
        x *= g.DiasPorPixel;
    for (int i = 0; i < 5; ++i) {
        // A time chart is moved through the day at its last pixel, the others through a pixel
        // offset. The two run in opposite senses, hence the subtraction: for the right arrow and a
        // step of 20 pixels, the day goes down while the offset grows by 20.
        if (tiempo)
            g.DiaEnUltimoPixel += x;
        else
            g.OffsetEnPixels -= int(std::lround(x));
        // Painted at each step without a new scale, which would bring the
        // view back to the newest day.
        g.Repintar();
    }
}
