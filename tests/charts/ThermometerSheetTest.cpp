// Every thermometer scale painted for the demo patients of a real record
// store, in both layouts, as two PNG sheets (build/tests/screenshots/), and
// the scales every adult demo patient's reading must show.

#include "FakeChartContext.h"
#include "charts/ChartPainter.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "platform/canvas/FontMetricsSource.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "shell/FacadeFixture.h"
#include "support/Screenshot.h"

#include <QPainter>

namespace {

// Seeds a record store with demo patients, copies each one's page state out of the facade, and
// paints thermometers from those copies. Pixel output goes through paint into PNG files for people
// to look at, while the assertions read the hot zones left in the chart context or the texts kept
// by a recording canvas. Every chart gets a new context from elementFor, since painting writes its
// results back into it. Seeding and record selection share this fixed day, so the run date does
// not choose the readings.
const TDateTime Hoy = EncodeDate(2026, 12, 18);

// The order here is the row order of the sheets, whose height follows the array's size, so a new
// scale needs only its name. The names are UTF-8 and must go through QString::fromUtf8 because one
// has an accent.
const char* const kScales[] = {
    "Imc", "Peso", "%MG", "%MG4sk", "%MLG", "ACT", "AEC", "AIC", "AECACT", "Minerales", "Proteinas",
    "MasaMuscularEsquelética", "MasaCelularCorporal", "MM", "MM3", "CalidadMuscular", "MO", "GV", "TM", "EM",
    "IndSarcopenia", "AF50", "RatioECMeBCMe", "IndCC", "IndCM", "RsC", "FT", "WC", "IF", "Rcv", "Rimc", "MBC", "MB",
    "PPM",
};

constexpr int kCellW = 469;
constexpr int kCellH = 92;

class ThermometerSheetTest : public FacadeFixture
{
protected:
    // A copy of what painting needs, taken while the patient is loaded, so the charts can be drawn
    // after the facade has moved on to another one.
    struct Patient
    {
        QString name;
        PatientPageState state;
        double altura = 0;
        std::vector<ControlValueElement> controls;
    };

    std::vector<Patient> demoPatients()
    {
        DemoPatients::Seed(*facade, files.get(), Hoy);
        std::vector<Patient> out;
        for (int n = 1; n <= 5; ++n) {
            // Gives "12000001" to "12000005".
            const QString id = QStringLiteral("1200000%1").arg(n);
            // A patient that fails to load is left out without an error here. The sheet test
            // catches that by asking for exactly five; the other tests only ask for a non-empty
            // list.
            if (!facade->CargarPacienteID(id, false))
                continue;
            Patient p;
            // The date must be in the state before Rellenar receives it.
            p.state.setFechaRegistroSel(Hoy);
            const PatientPageDecisions decisions = Rellenar(*facade, p.state, RellenarOptions{});
            p.name = GetRegStr(p.state.RegFichaPaciente, QStringLiteral("Nombre"));
            // This call names no patient, so it belongs inside the loop, before the next one is
            // loaded.
            p.altura = facade->BuscaValor(QStringLiteral("Altura"), QString(), 0, 0);
            p.controls = decisions.controlValues;
            out.push_back(std::move(p));
        }
        return out;
    }

    // Paints one element as the page would: white, the title in the top band.
    static QImage paint(FakeChartContext& c, const QString& title)
    {
        ImageCanvas canvas(c.size);
        canvas.clear(Qt::white);
        QFont font = canvas.font();
        font.setPointSize(8);
        canvas.setFont(font);
        {
            // The saver's block ends before the chart is painted, so the chart starts from the 8
            // point font and not from the bold title font.
            CanvasStateSaver saver(canvas);
            QFont titleFont = font;
            titleFont.setPointSize(10);
            titleFont.setBold(true);
            canvas.setFont(titleFont);
            canvas.drawText(QPointF(4, 2), title, QColor(24, 62, 104));
            // Where the title ends: its left edge at 4 plus its width, measured while the bold
            // font is still set. The chart needs it to keep the subtitle clear of the title.
            c.pxFinalTitulo = 4 + int(canvas.textWidth(title));
        }
        PintarGrafico(c, canvas, 0);
        return canvas.takeImage();
    }

    static FakeChartContext elementFor(const Patient& p, const QString& escala, bool compact)
    {
        FakeChartContext c;
        c.size = QSize(kCellW, kCellH);
        c.topMargin = 25;
        c.compacto = compact;
        c.state = p.state;
        c.altura = p.altura;
        c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=") + escala};
        return c;
    }

    // One column per patient and one row per scale, followed by the patient's own control values.
    void saveSheet(const std::vector<Patient>& patients, bool compact)
    {
        int rows = int(std::size(kScales));
        // The longest control list sets the sheet's height; columns with fewer controls end in
        // plain background.
        size_t maxControls = 0;
        for (const Patient& p : patients)
            maxControls = std::max(maxControls, p.controls.size());
        rows += int(maxControls);
        // Cells are 6 pixels apart, below a 30 pixel band for the names. Five patients give a
        // width of 5 * 475 + 6 = 2381.
        QImage sheet(int(patients.size()) * (kCellW + 6) + 6, 30 + rows * (kCellH + 6), QImage::Format_ARGB32);
        sheet.fill(QColor(230, 234, 240));
        QPainter painter(&sheet);
        for (size_t col = 0; col < patients.size(); ++col) {
            const Patient& p = patients[col];
            const int x = 6 + int(col) * (kCellW + 6);
            painter.drawText(QPointF(x, 20), p.name);
            int row = 0;
            for (const char* escala : kScales) {
                FakeChartContext c = elementFor(p, QString::fromUtf8(escala), compact);
                painter.drawImage(QPoint(x, 30 + row++ * (kCellH + 6)), paint(c, QString::fromUtf8(escala)));
            }
            // The row counter carries on from the scales, so the first control stands at 30 + 34 *
            // 98 = 3362. A row may hold different controls in different columns.
            for (const ControlValueElement& cv : p.controls) {
                FakeChartContext c = elementFor(p, cv.paramId, compact);
                // The scale name is only the parameter's id; the help keyword goes with it to
                // describe that parameter.
                c.helpKeyword = cv.helpKeyword;
                painter.drawImage(QPoint(x, 30 + row++ * (kCellH + 6)), paint(c, cv.titulo));
            }
        }
        // Painting has to finish before the image is saved; the painter's destructor would run
        // only after that.
        painter.end();
        const QString name = compact ? QStringLiteral("ThermometerSheet-compact") : QStringLiteral("ThermometerSheet-classic");
        EXPECT_TRUE(sheet.save(ScreenshotPath(name)));
    }
};

TEST_F(ThermometerSheetTest, DemoPatientsShowTheirScalesInBothLayouts)
{
    const std::vector<Patient> patients = demoPatients();
    ASSERT_EQ(patients.size(), 5u);
    // Counts the patients really checked, as the loop passes over those without a reading and
    // would otherwise succeed with none.
    int adultsWithReading = 0;
    for (const Patient& p : patients) {
        if (p.state.RegBioimpedancia.isEmpty())
            continue;
        ++adultsWithReading;
        // A reading gives the weight and fat scales something to draw, with
        // one hot zone per hinted zone.
        for (const char* escala : {"Imc", "%MG"}) {
            for (bool compact : {true, false}) {
                FakeChartContext c = elementFor(p, QString::fromUtf8(escala), compact);
                ImageCanvas canvas(c.size);
                PintarGrafico(c, canvas, 0);
                EXPECT_FALSE(c.zones.empty()) << p.name.toStdString() << " " << escala << " compact " << compact;
            }
        }
    }
    EXPECT_GE(adultsWithReading, 3);
    saveSheet(patients, true);
    saveSheet(patients, false);
}

// The zone labels of the BMI and body-fat scales stand whole in the
// installed design font, in both layouts, at the page element's size.
TEST_F(ThermometerSheetTest, ZoneLabelsAreNotCutAtTheElementsSize)
{
    const std::vector<Patient> patients = demoPatients();
    ASSERT_FALSE(patients.empty());
    const Patient& lucia = patients.front();
    struct Case
    {
        const char* escala;
        QStringList labels;
    };
    const Case cases[] = {
        {"Imc", {QStringLiteral("Bajo Peso"), QStringLiteral("Normo"), QStringLiteral("S.P."), QStringLiteral("Ob.I")}},
        {"%MG", {QStringLiteral("Bajo"), QStringLiteral("Saludable"), QStringLiteral("Alto"), QStringLiteral("Obesidad")}},
    };
    for (const Case& k : cases)
        for (bool compact : {true, false}) {
            FakeChartContext c = elementFor(lucia, QString::fromUtf8(k.escala), compact);
            // Real font metrics, as whether a label fits depends on its true width in this font.
            RecordingCanvas canvas(c.size, std::make_shared<QtFontMetrics>());
            QFont font = canvas.font();
            font.setPointSize(8);
            canvas.setFont(font);
            PintarGrafico(c, canvas, 0);
            const QStringList drawn = canvas.texts();
            // Compares whole list entries, so a shortened label does not count. Other texts drawn
            // beside these are accepted.
            for (const QString& label : k.labels)
                EXPECT_TRUE(drawn.contains(label)) << k.escala << " compact " << compact << ": " << label.toStdString()
                                                   << " in " << drawn.join(u'|').toStdString();
        }
}

// The classic BMI tube of every demo patient, as the page paints it: no
// text cut with "...", none beyond the element, and the subtitle clear of
// the status and of the title. A strip of them is saved as a screenshot.
TEST_F(ThermometerSheetTest, ClassicBmiTubeShowsEveryTextWholeAndApart)
{
    const std::vector<Patient> patients = demoPatients();
    ASSERT_FALSE(patients.empty());
    QImage strip(kCellW + 12, 6 + int(patients.size()) * (kCellH + 6), QImage::Format_ARGB32);
    strip.fill(QColor(230, 234, 240));
    QPainter painter(&strip);
    int row = 0;
    int bothShown = 0;
    for (const Patient& p : patients) {
        FakeChartContext c = elementFor(p, QStringLiteral("Imc"), false);
        // The page's title "IMC" ends about 30 pixels in.
        c.pxFinalTitulo = 34;
        RecordingCanvas canvas(c.size, std::make_shared<QtFontMetrics>());
        QFont font = canvas.font();
        font.setPointSize(8);
        canvas.setFont(font);
        PintarGrafico(c, canvas, 0);
        const QString who = p.name;
        const QStringList drawn = canvas.texts();
        // Every patient must get some text, or the checks below would pass without testing
        // anything.
        ASSERT_FALSE(drawn.isEmpty()) << who.toStdString();
        for (const QString& text : drawn) {
            EXPECT_FALSE(text.contains(QStringLiteral("..."))) << who.toStdString() << ": " << text.toStdString();
            const CanvasRecord* r = canvas.findText(text);
            EXPECT_GE(r->rect.left(), 0) << text.toStdString();
            EXPECT_LE(r->rect.right(), kCellW + 0.5) << text.toStdString();
        }
        const CanvasRecord* status = nullptr;
        const CanvasRecord* subtitle = nullptr;
        for (const QString& text : drawn) {
            // Searched anywhere in the text, because the BMI status can begin with the weight, as
            // in "Peso: 70,0 kg  Estado: ...".
            if (text.contains(QStringLiteral("Estado")))
                status = canvas.findText(text);
            if (text.startsWith(u'(') && text.contains(QStringLiteral("Criterio")))
                subtitle = canvas.findText(text);
        }
        // Either text may be missing, as for a patient under age, so the overlap is checked only
        // when both exist. The count after the loop keeps this from being skipped for everyone.
        if (status && subtitle) {
            ++bothShown;
            EXPECT_FALSE(subtitle->rect.intersects(status->rect))
                << who.toStdString() << ": " << subtitle->text.toStdString() << " over " << status->text.toStdString();
            EXPECT_GE(subtitle->rect.left(), c.pxFinalTitulo);
        }
        // A second, fresh context for the picture: paint measures the real title and replaces the
        // fixed 34 used above.
        FakeChartContext shown = elementFor(p, QStringLiteral("Imc"), false);
        painter.drawImage(QPoint(6, 6 + row++ * (kCellH + 6)), paint(shown, QStringLiteral("IMC")));
    }
    painter.end();
    EXPECT_GE(bothShown, 3); // the adults show their status and the criterion
    EXPECT_TRUE(strip.save(ScreenshotPath(QStringLiteral("Thermometer-Imc-classic"))));
}

} // namespace
