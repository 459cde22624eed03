#pragma once
// One run of the diet report: the data sets filled from the diet, the pages
// chosen, the style applied to every tagged object, the logo beside the page
// titles, and the answers to every bracketed name while the pages are built.
// The same run serves the printer, the preview, PDF, e-mail and the web diet
// (which only records the answers).

#include "platform/report/PreparedReport.h"
#include "reports/DietReportCells.h"
#include "reports/DietReportLayout.h"
#include "reports/DietReportRules.h"
#include "reports/DishTexts.h"

#include <QColor>
#include <QStringList>

#include <functional>
#include <memory>

namespace dietreport {

// The report style: fonts, colours, sizes and alignments by style tag.
struct EstiloInforme
{
    QString fuentes = FuenteTitulos();  // cover and titles
    QString fuentes2 = FuenteTextos();  // all other texts
    QColor cfp = QColor(0x1F, 0x3A, 0x5F), ctp = Qt::white;
    int ap = 0, ttp = 28;
    QColor cft = QColor(0x1F, 0x3A, 0x5F), ctt = Qt::white;
    int at = 0, ttt = 14;
    QColor cfs = QColor(0xD6, 0xE4, 0xF0), cts = QColor(0x1F, 0x3A, 0x5F);
    int tts = 12;
    QColor ctn = Qt::black;
    int ttn = 10;
    QColor ctm = QColor(0x55, 0x55, 0x55);
    int ttm = 8;
    QColor ctd = QColor(0x1F, 0x3A, 0x5F);
    int ttd = 12;
};

// The texts of the cover panel.
struct TextosPortada
{
    QString lineas[8]; // TxtLinea1 .. TxtLinea8 (8: the report title)
    QString textoAlternativoAPaciente;
    QString textoAPieDePagina;
    QString linkMenzora;
};

// Answers that other parts of the report provide; each gives empty until set.
enum class Respuesta {
    PlanningVertical, NombreComidaPV, DiaPlanning, ComidaPlanning, FichaTecnica, FichaTecnicaColumna, DiaMc, RecetaSG,
    RecetaMc, AlergenosMC, RepartoMc, Alergenos, Aceite, RepartoComidas
};

struct DietReportInputs
{
    const TDieta_Q11* dieta = nullptr;
    DishBank* bank = nullptr;
    QString nombrePaciente;
    TextosPortada portada;
    EstiloInforme estilo;
    DietReportChoices choices = DietReportChoices::Defaults();
    // The advice sheets chosen ("Base 1", "Base 2" or a sheet's name).
    QStringList premisas;
    // The folder of the advice sheets that are not built in ("<name>.Premisa", rich text).
    QString carpetaPremisas;
    // The logo: the file, and the switches "Mostrar Logotipo" and "Logotipo a la derecha".
    QString logo;
    bool usarLogo = false;
    bool logoALaDerecha = false;
    double factorFamilia = 1;
    bool familia = false;
    std::optional<std::set<int>> excluidas;
    Translate traVM = [](const QString& s) { return s; };
    TranslateKey traVMKey = [](const QString&, const QString& def) { return def; };
    Translate tra = [](const QString& s) { return s; };
    std::function<QString(const QString& format, const QDate&)> traFecha;
    std::function<QString(double)> money;
    // The meal name of a dish position.
    std::function<QString(int)> nombreComida;
    // Answers of other parts, by kind.
    std::function<QString(Respuesta, const QString& name)> respuesta;
    // Fills the shopping list (CdsCompra).
    std::function<void(dataset::DataSet&)> calcularListaCompra;
    // Where a skipped logo is told.
    std::function<void(const QString&)> log;
    // The nutrient lines' source; without it they print empty.
    NutrientSource* nutrientes = nullptr;
    // The family members and their summed daily consumption.
    std::vector<MiembroFamilia> fam;
    double kCalTotal = 0;
    // The technical sheet's text ("[FichaTecnica]"); empty without it.
    std::function<QString()> fichaTecnica;
    // Its two columns, by name ("FichaTecnicaC1", "FichaTecnicaC2").
    std::function<QString(const QString& name)> fichaTecnicaColumna;
    // The photo file of a recipe in the data folder.
    std::function<QString(int recipeId)> fotoReceta;
};

// An advice sheet's file as a rich-text document; null when it is missing or empty.
std::shared_ptr<const QTextDocument> CargarPremisa(const QString& file, bool ligero);

// The vertical planning's meal column width: the columns start after the day
// column (dayRight + gap) and share the band, at most twice that start.
qreal AnchoColumnaPV(qreal bandWidth, qreal dayRight, int meals, qreal gap = 10);

class DietReportRun
{
public:
    explicit DietReportRun(DietReportInputs inputs);
    ~DietReportRun();

    bool hacerMenzora = false;
    bool pdfLigero = false;
    QStringList metadata;

    // Builds the layout afresh, fills the data sets and prepares the pages.
    report::PreparedReport Preparar();

    // The layout of the last run (built by Preparar or Construir).
    DietReportLayout& layout() { return *m_layout; }
    void Construir();

    // The handlers, public for the tests.
    void RptBeginDoc();
    void RptGetValue(const QString& name, QVariant& value);
    void RptBeforePrint(report::ReportComponent& component);

    DishTextContext& textos() { return m_ctx; }
    qreal anchoDelLogo() const { return m_anchoDelLogo; }
    bool hayDiaMenosUno() const { return m_hayDiaMenosUno; }

private:
    int dia() const;
    int hora() const;
    void fillPremisas();
    void fillSemanasYComidas();
    void aplicarEstilo();
    void ponerLogo();
    void colapsar(const ContentFlags& flags);
    QString respuesta(Respuesta which, const QString& name);
    QString respuestaPropia(Respuesta which, const QString& name);
    // Cells, allergens and nutrient lines (DietReportCells).
    QString iconoAlergeno(int position);
    QString iconosDe(const QString& ids);
    QString marcasAlergenos(int d, int p, QString& impreso);
    QString leyendaAlergenos(const QString& separator);
    QString celdaPlanning(int column, QString& impreso);
    QString celdaPlanningVertical(const QString& name, QString& impreso);
    QString lineaPlato(int d, int q, const QString& t);
    void planningVerticalFila(report::Band& band);
    void planningVerticalSemana(report::Band& band);
    bool reglasDeBanda(report::Band& band);
    void fotoReceta(report::PictureObject& picture);
    void quitarDiaMenosUno();
    void leyendasPlanning();
    bool platoVacio(int d, int p);
    bool ocultarFinDeSemana(int d) const;
    QString fecha(const QString& format, const QDate& date) const;

    DietReportInputs m_in;
    std::unique_ptr<DietReportLayout> m_layout;
    DishTextContext m_ctx;
    qreal m_anchoDelLogo = 0;
    // The unreadable logo is told once per run, not once per pass.
    bool m_logoAvisado = false;
    bool m_hayDiaMenosUno = false;
    bool m_aceite = false;
    bool m_familia = false;
    bool m_reparto = false;
    // The allergen names met by the numbered marks of this run.
    QStringList m_alergenosMC;
    // The memo being printed: inline icons take its line height.
    const report::MemoObject* m_memo = nullptr;
    // The printed form of the last answer when it differs from what the web diet records.
    std::optional<QString> m_impreso;
};

} // namespace dietreport
