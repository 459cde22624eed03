#pragma once
// One run of the patient report over its layout: the selection applied to
// the pages and bands, then the report's events: the begin of each pass
// (`RptBeginDoc`: the data-table copy, the control-value pictures, the
// percentile slots, the explanation bands, the logos and the header bar,
// the cash entries hidden from users without billing), every object before
// it prints (`RptBeforePrint`) and the bracketed names (`RptGetValue`).
// Pictures of the file page and evolution charts come from the caller's
// painters, on the final pass only.

#include "filepage/DataTable.h"
#include "platform/report/PreparedReport.h"
#include "reports/PatientReportContent.h"
#include "reports/PatientReportLayout.h"
#include "reports/PatientReportSelection.h"
#include "reports/PatientReportValues.h"

#include <QHash>
#include <QImage>

#include <functional>

namespace dataset {
class DataSet;
}

namespace patientreport {

struct RunOptions
{
    bool ocultarBarraSuperior = false;
    bool usarLogo = false;
    bool logoDerecha = false;
    bool incluirExplicaciones = true;
    bool evolutivosVertical = false;
    int calidad = 0; // 0 Baja, 1 Media, 2 Alta
    QImage logo;     // null: no logo file
    bool privilegioF = false;
};

struct RunEnv
{
    ValueEnv values;
    const ContentTree* tree = nullptr;
    ElementIndex page;
    Selection selection;
    RunOptions options;
    QString regAntropometria;
    // The latest record texts of the dated sections: "ControlDePeso",
    // "Calorimetria", "Bio", "Percentiles", "Objetivos", "Antropometria",
    // "Riesgo", "Ejercicios", "Valores".
    QHash<QString, QString> registros;
    bool esModoTarvex = false;
    // The file page's data table; null or empty leaves the copy empty.
    const DataTable* tabla = nullptr;
    // Rows hidden on the file page (INI "TDD", "Ocultar_" + name).
    std::function<bool(const QString& fila)> filaOculta;
    // The file page's data sets (null: empty ones).
    dataset::DataSet* caja = nullptr;
    dataset::DataSet* citas = nullptr;
    dataset::DataSet* adjuntos = nullptr;
    dataset::DataSet* caracteristicas = nullptr;
    dataset::DataSet* carFitness = nullptr;
    // Painters: a file page element at a size with a chart scale, for the
    // named report picture (`GraficoEnInforme`); an evolution chart style at
    // a size with a drawing scale, with values along its value axis or not.
    std::function<QImage(const QString& element, const QSize& size, int escala, const QString& grafico)> elemento;
    std::function<QImage(const QString& estilo, const QSize& size, int escala, bool valores)> evolutivo;
    // A saved chart style's content by name; the page's current chart for "<Actual>".
    std::function<QString(const QString& nombre)> estiloGrafico;
    QString estiloActual;
    std::function<QImage()> foto;
    std::function<QImage(const QString& nombre)> tipologia;
    // Translation of a key with a default (message numbers, "HTML_" keys).
    std::function<QString(const QString& key, const QString& def)> traDef;
    // `BuscaValor` of the shell: the patient's latest value of an item.
    std::function<double(const QString& item)> buscaValor;
    // The interface colours of the survey rows.
    QColor colorFondo = QColor(0xF0, 0xF4, 0xFA);
    QColor colorLinea = QColor(0x9D, 0xB4, 0xD6);
};

class PatientReportRun
{
public:
    PatientReportRun(PatientReportLayout& layout, RunEnv env);

    // Applies the selection (pages, bands, orientation, new sheets) and
    // installs the events.
    void Aplicar();
    report::PreparedReport Preparar();

    // The group of the data table's last printed row (cleared each pass).
    QString LastGrupo;

    // Handlers, public for the tests.
    void RptBeginDoc();
    void RptBeforePrint(report::ReportComponent& c);
    void RptGetValue(const QString& name, QVariant& value);

    // The pixel size a report picture is drawn at for the quality.
    static QSize TamanoCopia(const QSizeF& units, int calidad);
    // The pixel size a file-page element is drawn at for a picture: the
    // element's own size on the page for the quality.
    static QSize TamanoElemento(const PageElement& element, const QSizeF& units, int calidad);
    // Where the body figure is drawn on a picture of that pixel size, and at
    // what scale: the scale asked for, smaller when the whole figure would
    // not fit, its outline centred.
    struct ColocacionFigura
    {
        QPointF centro;
        double escala = 1;
    };
    static ColocacionFigura ColocarMonigote(const QSize& size, double escala);
    // The drawing scale of a built-in chart drawn on 3100 pixels for a picture so many units wide.
    static int EscalaIncorporado(qreal unitsWide);

    RunEnv& env() { return m_env; }

private:
    bool parteVisible(const QString& parte) const;
    void copiarTablaDeDatos();
    void valores();
    void percentiles();
    void logos();
    void dibujarImagen(report::PictureObject& p);

    PatientReportLayout& m_l;
    RunEnv m_env;
    int m_evoFila = 0;
};

} // namespace patientreport
