#pragma once
// What a chart painter of the file page needs of the element it paints and
// of the page around it. The file page implements it over one element (the
// zoom dialog and the report over theirs); the painters draw through the
// canvas layer on the element's bitmap and never see the page itself.
//
// Keep this interface stable: new members get a default implementation so
// that every implementer keeps compiling.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

struct PatientPageState;

// Settings and installation values the thermometers read.
struct ChartSettings
{
    int criterioObesidad = 0;     // GetCriterioObesidad: 0 OMS/WHO, 1 SEEDO 2000, 2 NIH
    bool imcEnKg = false;         // BtnChkGraficoIMCenKG: BMI scales shown in kilograms
    bool usarGrasaDir = false;    // section "Instalacion": sport-nutrition fat cut-offs
    bool usarCriterioClub = false; // section "Instalacion": a club's own cut-offs for men
    QString nombreCriterioClub;   // the club criterion's name shown in subtitles
    bool usarColoresPorCampo = false; // section "Instalacion": the data table's difference colours by field
    bool debug = false;           // the command-line option "Debug"
};

// The drag markers of the objectives panel's thermometers, written by the
// classic layout: element 0/2 for the scale "Imc" (value/objective marker),
// 1/3 for any other scale. A marker that was never painted stays null.
struct ThermometerMarks
{
    double Pdo_UnidadesPorPixel[2] = {0, 0};
    QRect Pdo_Zona[4];
};

class ChartContext
{
public:
    virtual ~ChartContext() = default;

    // The element.
    // All the label's lines ("Clase=...", "Escala=...") as one text.
    virtual QString LabelText() const = 0;
    // The element's bitmap size in pixels.
    virtual QSize Size() const = 0;
    // The element's top margin: the band in which its title was drawn.
    virtual int TopMargin() const = 0;
    // Where the element renderer ended the title (x in pixels).
    virtual int PxFinalTitulo() const = 0;
    // The element's place in the page order (owner of its hot zones).
    virtual int LocalTabOrder() const = 0;
    // The element's name ("PtImc2") and its help keyword (a control value's
    // "id|value|parameter record").
    virtual QString ElementName() const = 0;
    virtual QString HelpKeyword() const = 0;
    // The value of a label line (text after the first "="); empty when absent.
    QString LabelValue(const QString& line) const;

    // The page.
    // A size in pixels times the chart scale factor (1 on the page, 2 in the
    // zoom dialog, the report's own).
    virtual int EscalaPixeles(int pixels) const = 0;
    virtual QColor PageColour() const = 0;
    virtual bool ColoresVivos() const = 0;
    virtual bool ModoCompacto() const = 0;
    virtual bool TermometroTipo2() const = 0;
    // The report picture being drawn; empty on the page.
    virtual QString GraficoEnInforme() const = 0;
    // The current patient state of the page.
    virtual const PatientPageState& State() const = 0;
    // A text of the page through the dictionary (missing keys are added).
    virtual QString Tra(const QString& key) = 0;
    // The hot-zone sink: hints over rectangles of the element's bitmap.
    virtual void AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& hint) = 0;
    virtual void AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id,
                                    const QString& hint) = 0;
    virtual ChartSettings Settings() const = 0;
    // The newest height (cm) among the patient's loaded records, 0 when none.
    virtual double AlturaMasReciente() const = 0;

    // With defaults.
    // Point size of the page's font (the compact status line scales it).
    virtual int PageFontSize() const { return 10; }
    virtual QColor ColorTexto() const;
    virtual QColor ColorTitulo() const;
    // The colour the objectives panel gives its drag markers.
    virtual QColor Pdo_ColorZonas() const { return QColor(0, 120, 215); }
    // Where the classic layout stores its drag markers; null: not kept.
    virtual ThermometerMarks* Marcas() { return nullptr; }
};

namespace ini {
class IniFile;
}
class TSettingsStore;

// The chart settings in force: the obesity criterion and the BMI-in-kilos
// switch of the settings, and the installation values of the application
// file's section "Instalacion": "UsarGrasaDir", "UsarCriterioClub" and
// "NombreCriterioClub" (off and empty when absent). `debug`: the
// command-line option "Debug".
ChartSettings ReadChartSettings(const TSettingsStore& settings, const ini::IniFile& appIni, bool debug);
