// The history panel's rules: headings by the record's age, the rows listed,
// icons, cut and wrapped captions, zones, the record menu, fades, and the
// rename of an attached file on a real data root.

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "filepage/HistoryPanel.h"
#include "platform/canvas/CutTexts.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the history rules at three depths. Headings, icons, zones, cuts, menus and file names are
// called with plain values; painting goes to an image, for its pixels, or to a recording canvas,
// for its texts and rectangles; order and renaming run on the program fixture with stored records
// and real files. When painting, rows go in through HistoryPaintInput, the unlisted ones drop out,
// and headings and zones come back in the result. Same returns its text unchanged, so expected
// headings and messages can be written as the Spanish literals.
const TraFunction Same = [](const QString& s) { return s; };

TEST(HistoryPanelRules, HeadingsByAge)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    struct Case
    {
        double days; // negative: in the past
        const char* heading;
    };
    // Between one and two years the past names months too: 400 days are 13 whole months, so 1 year
    // and 1 month. The future gives the year alone. Three days ahead is the Monday of the next
    // calendar week but still reads as this week, so distance counts, not the calendar.
    const Case cases[] = {
        {0, "Hoy"},
        {-1, "Ayer"},
        {-3, "Esta Semana"},
        {-7, "Hace 1 semana"},
        {-30, "Hace 4 semanas"}, // less than a month of 30.4375 days
        {-31, "Hace 1 mes"},
        {-70, "Hace 2 meses"},
        {-366, "Hace 1 año"},
        {-400, "Hace 1 año y 1 mes"},
        {-460, "Hace 1 año y 3 meses"},
        {-800, "Hace unos 2 años"},
        {1, "Mañana"},
        {3, "Esta Semana"},
        {10, "Proxima semana"},
        {20, "Dentro de 2 semanas"},
        {40, "Dentro de 1 mes"},
        {70, "Dentro de 2 meses"},
        {400, "Dentro de 1 año"},
        {800, "Dentro de 2 años"},
    };
    // The two times of day differ by 0.4, so a plain subtraction would give -0.6 for yesterday;
    // the heading has to come from whole dates.
    for (const Case& c : cases)
        EXPECT_EQ(HistoryHeading(today + c.days + 0.7, today + 0.3, Same), QString::fromUtf8(c.heading)) << c.days;
    // A record without any date (1 January 1900) is "some years ago", more than a hundred.
    EXPECT_EQ(HistoryHeading(2, today, Same), QStringLiteral("Hace unos 126 años"));
}

TEST(HistoryPanelRules, RowsListedAndIcons)
{
    EXPECT_TRUE(HistoryRowListed(QStringLiteral("PesoIdeal"), 46000.5));
    EXPECT_FALSE(HistoryRowListed(QStringLiteral("Encuesta"), 46000.5));
    EXPECT_FALSE(HistoryRowListed(QStringLiteral("Ejercicios"), 46000.5));
    EXPECT_TRUE(HistoryRowListed(QStringLiteral("Ejercicio"), 46000.5)); // only whole names are left out
    EXPECT_FALSE(HistoryRowListed(QStringLiteral("PesoIdeal"), 0));
    EXPECT_FALSE(HistoryRowListed(QString(), 46000.5));
    EXPECT_FALSE(HistoryRowListed(QStringLiteral("Paciente"), DateTimeRange::Max)); // the card
    EXPECT_TRUE(HistoryRowListed(QStringLiteral("PesoIdeal"), 2));

    // The extension picks the icon whatever its case; pdf and a name without an extension both get
    // Adjuntos.
    EXPECT_EQ(HistoryIconName(QStringLiteral("Fichero"), QStringLiteral("12_foto.Jpeg")), QStringLiteral("Corvista"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("Fichero"), QStringLiteral("12_dieta.vm11d")), QStringLiteral("Dieta_Velmora"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("Fichero"), QStringLiteral("12_informe.pdf")), QStringLiteral("Adjuntos"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("Fichero"), QStringLiteral("12_sin")), QStringLiteral("Adjuntos"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("BioImpedancia"), {}), QString::fromUtf8("Composición_Corporal"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("PesoIdeal;X"), {}), QStringLiteral("Control_De_Peso"));
    EXPECT_EQ(HistoryIconName(QStringLiteral("Notas"), {}), QStringLiteral("Notas"));
}

TEST(HistoryPanelRules, CutZonesOffsetAndFades)
{
    // Seven pixels a character makes the widths easy to follow: 100 px hold 14 characters, the
    // three dots included.
    const auto measure = [](const QString& s) { return qreal(s.size() * 7); };
    EXPECT_EQ(CutToWidth(QStringLiteral("Corto"), 100, measure), QStringLiteral("Corto"));
    const QString cut = CutToWidth(QStringLiteral("Un nombre de fichero muy largo.pdf"), 100, measure);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    EXPECT_LE(measure(cut), 100);
    // The dots alone measure 21 px, more than the 5 allowed, yet they are what comes back: the
    // result may be wider than asked.
    EXPECT_EQ(CutToWidth(QStringLiteral("abc"), 5, measure), QStringLiteral("..."));

    std::vector<HistoryZone> zonas(3);
    // Both corners are inclusive in this form of QRect, so the zone covers x 7 to 100 and y 10 to
    // 30; y 27 lies in this one and in the next.
    zonas[0].Rect = QRect(QPoint(7, 10), QPoint(100, 30));
    zonas[1].Rect = QRect(QPoint(7, 25), QPoint(100, 50)); // overlaps the first
    zonas[2].Rect = QRect(QPoint(7, 60), QPoint(100, 80));
    int hovered = -1;
    EXPECT_EQ(Zonas_FindByXY(zonas, hovered, 50, 27), 1); // the last containing zone wins
    hovered = 0;
    EXPECT_EQ(Zonas_FindByXY(zonas, hovered, 50, 27), 0); // ... unless the hovered one holds it
    EXPECT_EQ(Zonas_FindByXY(zonas, hovered, 100, 80), 2); // edges are inside
    EXPECT_EQ(Zonas_FindByXY(zonas, hovered, 101, 80), -1);
    // Index 7 is past the three zones, as can be left over when a repaint yields fewer of them. It
    // must be dropped before it is used to reach into the list.
    hovered = 7;
    EXPECT_EQ(Zonas_FindByXY(zonas, hovered, 0, 0), -1);
    EXPECT_EQ(hovered, -1); // the stale index was reset
    EXPECT_EQ(Zonas_FindByXY({}, hovered, 50, 27), -1);

    EXPECT_EQ(LimitOffsetVertical(20), 0);
    EXPECT_EQ(LimitOffsetVertical(-200000), -99999);
    EXPECT_EQ(FadeOpacity(0), 255);
    EXPECT_EQ(FadeOpacity(1), 245);
    // The first step takes 10 from 255; at that rate 25 would leave 5, but the fade has already
    // ended at 0.
    EXPECT_EQ(FadeOpacity(25), 0);
}

TEST(HistoryPanelRules, PaintsHeadingsZonesAndFades)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    std::vector<HistoryRow> rows;
    rows.push_back({14000000001, QStringLiteral("Paciente"), QStringLiteral("Ficha"), DateTimeRange::Max, {}});
    rows.push_back({13000000001, QStringLiteral("Antropometria"), QStringLiteral("Antropometría"), today - 40 + 0.4, {}});
    // The survey shares its day with the row before and is left out, as the card is, so six rows
    // give four zones.
    rows.push_back({13000000002, QStringLiteral("Encuesta"), QStringLiteral("Encuesta"), today - 40 + 0.5, {}});
    rows.push_back({13000000003, QStringLiteral("PesoIdeal"), QStringLiteral("Control de Peso"), today - 1 + 0.4, {}});
    rows.push_back({13000000004, QStringLiteral("Notas"), QStringLiteral("Notas"), today + 0.4, {}});
    rows.push_back({13000000005, QStringLiteral("PesoIdeal"), QStringLiteral("Control de Peso"), today + 0.6, {}});
    HistoryPaintInput in;
    in.rows = &rows;
    in.today = today;
    in.font = QFont(QStringLiteral("Sans"), 9);
    ImageCanvas canvas(QSize(200, 400));
    const HistoryPaintResult r = PintarHistorico(canvas, in);
    EXPECT_EQ(r.headings, (QStringList{QStringLiteral("HACE 1 MES"), QStringLiteral("AYER"), QStringLiteral("HOY")}));
    ASSERT_EQ(r.zonas.size(), 4u);
    EXPECT_EQ(r.zonas[0].RegId, 13000000001);
    EXPECT_EQ(r.zonas[3].RegId, 13000000005);
    EXPECT_TRUE(r.zonas[0].Texto.startsWith(QString::fromUtf8("Antropometría\ndel ")));
    EXPECT_TRUE(r.zonas[3].Texto.endsWith(QStringLiteral("a las 14:24")));
    // Zones run downwards; the slack of 2 lets a zone begin at most one pixel above the bottom of
    // the one before.
    for (size_t i = 1; i < r.zonas.size(); ++i)
        EXPECT_GT(r.zonas[i].Rect.top(), r.zonas[i - 1].Rect.bottom() - 2);
    EXPECT_FALSE(r.fadeTop);
    EXPECT_FALSE(r.fadeBottom);

    // A short panel scrolled down: fades at both edges, the top rows opaque.
    in.offsetVertical = -20;
    in.fondo = Qt::white;
    // Sixty pixels cannot hold the three headings and four rows, so with the offset of -20 content
    // is cut off at the top and at the bottom.
    ImageCanvas small(QSize(200, 60));
    const HistoryPaintResult s = PintarHistorico(small, in);
    EXPECT_TRUE(s.fadeTop);
    EXPECT_TRUE(s.fadeBottom);
    EXPECT_GT(s.maxOffsetVertical, 0);
    // The sampled pixels lie at y 2 and 58 of 60, inside the faded bands, and must show fondo
    // alone.
    EXPECT_EQ(small.image().pixelColor(100, 2), QColor(Qt::white));
    EXPECT_EQ(small.image().pixelColor(100, 58), QColor(Qt::white));
}

// A caption wider than the panel wraps at its spaces onto the lines below,
// its zone takes them all and the next row starts under them; only a single
// word wider than the panel is cut, and told to the watcher of cut texts.
TEST(HistoryPanelRules, LongCaptionsWrapOntoTheLinesBelow)
{
    const TDateTime today = EncodeDate(2026, 12, 18);
    const QString caption = QString::fromUtf8("Informe de la analítica de control trimestral");
    const QString word = QStringLiteral("Analitica_control_trimestral_diciembre_2026.pdf");
    std::vector<HistoryRow> rows;
    rows.push_back({13000000001, QStringLiteral("Valores"), caption, today + 0.4, {}});
    rows.push_back({13000000002, QStringLiteral("Notas"), QStringLiteral("Notas"), today + 0.5, {}});
    rows.push_back({13000000003, QStringLiteral("Fichero"), word, today + 0.6, {}});
    HistoryPaintInput in;
    in.rows = &rows;
    in.today = today;
    in.font = QFont(QStringLiteral("Sans"), 9);
    QStringList heard;
    // The lambda holds a reference to heard, so the earlier watcher is kept here and put back as
    // soon as the paint ends, before an ASSERT can leave the test with this one still set.
    const CutTextWatcher before =
        SetCutTextWatcher([&heard](const QString& whole, const QString& shown) { heard << whole + u'>' + shown; });
    RecordingCanvas canvas(QSize(200, 400));
    const HistoryPaintResult r = PintarHistorico(canvas, in);
    SetCutTextWatcher(before);

    QStringList lines;
    QRectF last, notas;
    for (const CanvasRecord& t : canvas.recordsOf(CanvasRecord::Kind::Text)) {
        // An empty text is contained in every string, so short pieces are skipped to keep only the
        // caption's own lines.
        if (caption.contains(t.text) && t.text.size() > 3) {
            lines << t.text;
            EXPECT_LE(t.rect.right(), 200) << t.text.toStdString();
            last = t.rect;
        }
        if (t.text == QStringLiteral("Notas"))
            notas = t.rect;
    }
    ASSERT_GE(lines.size(), 2);
    // Lines break only at spaces, and the space at the break is dropped: joining with one space
    // must give the caption back, with no word lost or doubled.
    EXPECT_EQ(lines.join(u' '), caption);
    EXPECT_GE(notas.top(), last.bottom());
    ASSERT_EQ(r.zonas.size(), 3u);
    EXPECT_GE(r.zonas[0].Rect.bottom(), last.bottom());
    EXPECT_GT(r.zonas[1].Rect.top(), r.zonas[0].Rect.bottom() - 2);
    ASSERT_EQ(heard.size(), 1) << heard.join(u'\n').toStdString();
    EXPECT_TRUE(heard[0].startsWith(word + QStringLiteral(">Analitica_"))) << heard[0].toStdString();
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("...")));
}

TEST(HistoryPanelRules, MenuByKindAndClosingDate)
{
    const HistoryMenuState diet = HistoryMenu(QStringLiteral("|Tabla:Fichero|File:1_d.VM11D|"), false);
    EXPECT_TRUE(diet.renameVisible);
    EXPECT_TRUE(diet.renameEnabled);
    EXPECT_FALSE(diet.verVisible);
    EXPECT_FALSE(diet.abrirVisible);
    EXPECT_FALSE(diet.cambiarFechaVisible);
    EXPECT_TRUE(diet.eliminarEnabled);
    // The table name matches in lower case too. A closing date locks rename and delete but leaves
    // view and open.
    const HistoryMenuState pdf = HistoryMenu(QStringLiteral("|Tabla:fichero|File:1_a.pdf|FechaDeCierre:46000|"), true);
    EXPECT_TRUE(pdf.verVisible);
    EXPECT_TRUE(pdf.abrirVisible);
    EXPECT_FALSE(pdf.renameEnabled);
    EXPECT_FALSE(pdf.eliminarEnabled);
    EXPECT_TRUE(pdf.cambiarFechaVisible);
    const HistoryMenuState weight = HistoryMenu(QStringLiteral("|Tabla:PesoIdeal|"), false);
    EXPECT_FALSE(weight.renameVisible);
    EXPECT_FALSE(weight.verVisible);
    EXPECT_TRUE(weight.eliminarEnabled);

    // The extension, in either case, decides between opening and only showing; a name that carries
    // a folder or a drive is refused even when it ends in .pdf.
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("1_a.pdf")), AttachmentAccess::Open);
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("1_setup.EXE")), AttachmentAccess::ShowOnly);
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("1_run.sh")), AttachmentAccess::ShowOnly);
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("../../etc/passwd")), AttachmentAccess::Refused);
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("C:\\x.pdf")), AttachmentAccess::Refused);
    EXPECT_EQ(AttachmentAccessOf(QStringLiteral("Datos.QB11")), AttachmentAccess::Refused);

    // Characters such as the colon and the outer spaces are removed and the old extension is put
    // back: " a:b " gives ab.pdf. An extension typed by the user, as in the next case, is replaced
    // by the old one.
    EXPECT_EQ(NuevoNombreDeAdjunto(QStringLiteral(" a:b "), QStringLiteral("informe.pdf")), QStringLiteral("ab.pdf"));
    EXPECT_EQ(NuevoNombreDeAdjunto(QStringLiteral("x.txt"), QStringLiteral("informe.pdf")), QStringLiteral("x.pdf"));
    EXPECT_EQ(NuevoNombreDeAdjunto(QStringLiteral(" :?* "), QStringLiteral("informe.pdf")), QString());
}

using HistoryOrderTest = ProgramFixture;

// The list follows the stored records alone: by date and time, and records of
// the same date and time by their id, whatever order they were written in.
TEST_F(HistoryOrderTest, RecordsAreListedByDateAndTimeThenById)
{
    RecordFacade& f = context->facade();
    const QString patient = QStringLiteral("12000042");
    ASSERT_TRUE(f.PostReg(patient, QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
    const TDateTime day = EncodeDate(2026, 11, 3);
    // Neither ids nor hours are in order, and three records share noon, so a list that kept the
    // writing order would fail.
    const struct
    {
        const char* id;
        double hour;
    } written[] = {{"13000500", 12}, {"13000100", 12}, {"13000300", 9}, {"13000200", 12}, {"13000400", 18}};
    for (const auto& w : written) {
        QString reg = QStringLiteral("|Tabla:PesoIdeal|Ref:") + patient + u'|';
        // The hour goes in as a fraction of the day: 9 / 24 = 0.375. It is a double, so nothing is
        // lost to integer division.
        SetRegDate(reg, QStringLiteral("Fecha"), day + w.hour / 24);
        ASSERT_TRUE(f.PostReg(QString::fromLatin1(w.id), reg));
    }
    // The second load shows that the set is replaced, not extended, and that the order stays the
    // same.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(f.CargarPacienteID(patient, false));
        QStringList order;
        for (const HistoryRow& row : HistoryRowsOf(f.Registros()))
            order << QString::number(row.lineId);
        // The card comes first because HistoryRowsOf keeps it; leaving it out is up to
        // HistoryRowListed. Then follow 9:00, the three of noon by id, and 18:00.
        EXPECT_EQ(order, (QStringList{patient, "13000300", "13000100", "13000200", "13000500", "13000400"})) << load;
    }
}

// Fixture for renames: patientWith writes the files, registers them and sets patient, so it has to
// run before datos, whose name filter is built from that id.
class HistoryRenameTest : public ProgramFixture
{
protected:
    // A patient with the attached files given (name, bytes); their record ids.
    QStringList patientWith(const QStringList& names)
    {
        RecordFacade& f = context->facade();
        patient = f.GetNextId(QStringLiteral("13000000"));
        EXPECT_TRUE(f.PostReg(patient, QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
        EXPECT_TRUE(f.CargarPacienteID(patient, false));
        QStringList ids;
        for (const QString& n : names) {
            // On disk the name carries the patient's id and an underscore; the record's Nombre
            // holds the name without them.
            const QString file = QStringLiteral("Datos/") + patient + u'_' + n;
            QDir(context->dataRoot()).mkpath(QStringLiteral("Datos"));
            QFile out(QDir(context->dataRoot()).filePath(file));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("contenido de " + n.toUtf8());
            out.close();
            f.AgregarRegistroDeAdjunto(QStringLiteral("Datos\\") + patient + u'_' + n, EncodeDate(2026, 12, 1));
        }
        // The new records are already in the loaded set, so it is read without loading again. The
        // ids come back in the set's order, which need not be that of names.
        dataset::DataSet& r = f.Registros();
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(u"Tabla").asString() == QStringLiteral("Fichero"))
                ids << QString::number(r.fieldByName(u"LineId").asInteger());
        return ids;
    }
    QStringList datos() const
    {
        return QDir(QDir(context->dataRoot()).filePath(QStringLiteral("Datos"))).entryList({patient + QStringLiteral("_*")}, QDir::Files, QDir::Name);
    }
    QString patient;
};

TEST_F(HistoryRenameTest, RenamesFileAndRecordAndRefusesUsedNames)
{
    const QStringList ids = patientWith({QStringLiteral("informe.pdf"), QStringLiteral("otro.pdf")});
    ASSERT_EQ(ids.size(), 2);
    RecordFacade& f = context->facade();
    DataFolderFilesHook& files = *context->moduleHooks().dataFolderFiles;
    // Finds the record by its name, so the test does not depend on the order of the ids.
    const QString informe = GetRegStr(f.GetReg(ids[0]), QStringLiteral("Nombre")) == QStringLiteral("informe.pdf") ? ids[0] : ids[1];

    // A used name is refused: nothing changes.
    EXPECT_EQ(RenombrarAdjunto(f, files, informe, QStringLiteral("otro"), Same), RenameResult::InUse);
    EXPECT_EQ(GetRegStr(f.GetReg(informe), QStringLiteral("Nombre")), QStringLiteral("informe.pdf"));

    EXPECT_EQ(RenombrarAdjunto(f, files, informe, QStringLiteral("a:b"), Same), RenameResult::Done);
    const QString reg = f.GetReg(informe);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Nombre")), QStringLiteral("ab.pdf"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Texto")), QStringLiteral("ab.pdf"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("File")), patient + QStringLiteral("_ab.pdf"));
    EXPECT_EQ(datos(), (QStringList{patient + QStringLiteral("_ab.pdf"), patient + QStringLiteral("_otro.pdf")}));
    QFile moved(QDir(context->dataRoot()).filePath(QStringLiteral("Datos/") + patient + QStringLiteral("_ab.pdf")));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("contenido de informe.pdf"));

    // An empty name raises its message; a name with a folder is refused.
    try {
        RenombrarAdjunto(f, files, informe, QStringLiteral(" ? "), Same);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El nombre del fichero no puede estar en blanco"));
    }
    QString unsafe = f.GetReg(informe);
    // The folder sits in the stored name, not in the typed one: nuevo has nothing wrong in itself,
    // so the refusal has to come from checking the record, and both files must stay.
    SetRegStr(unsafe, QStringLiteral("Nombre"), QStringLiteral("../../fuera.pdf"));
    ASSERT_TRUE(f.PostReg(informe, unsafe));
    EXPECT_EQ(RenombrarAdjunto(f, files, informe, QStringLiteral("nuevo"), Same), RenameResult::Refused);
    EXPECT_EQ(datos().size(), 2);
}

TEST_F(HistoryRenameTest, RenamedDietEmptiesAndRegistersItsWebCopy)
{
    const QStringList ids = patientWith({QStringLiteral("dieta.VM11D")});
    ASSERT_EQ(ids.size(), 1);
    // The web copy has the same base name as the diet, with the extension VM11W, in a folder of
    // its own.
    const QString web = QStringLiteral("Menzora/") + patient + QStringLiteral("_dieta.VM11W");
    QDir(context->dataRoot()).mkpath(QStringLiteral("Menzora"));
    QFile copy(QDir(context->dataRoot()).filePath(web));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("web");
    copy.close();
    RecordFacade& f = context->facade();
    EXPECT_EQ(RenombrarAdjunto(f, *context->moduleHooks().dataFolderFiles, ids[0], QStringLiteral("semana 2"), Same),
              RenameResult::Done);
    EXPECT_EQ(datos(), QStringList{patient + QStringLiteral("_semana 2.VM11D")});
    EXPECT_EQ(QFileInfo(QDir(context->dataRoot()).filePath(web)).size(), 0);
    // Registered for synchronisation: a kind-26 record names it.
    bool registered = false;
    // GetList gives ids joined by bars, limited here to the id range of one kind; empty parts are
    // skipped. One match in any record is enough.
    for (const QString& id : f.GetList(RecordKinds::FirstIdOfKind(RecordKinds::FicherosEnLineas), RecordKinds::LastIdOfKind(RecordKinds::FicherosEnLineas), {}, {}, {})
                                 .split(u'|', Qt::SkipEmptyParts))
        registered = registered || f.GetReg(id).contains(QStringLiteral("_dieta.VM11W"));
    EXPECT_TRUE(registered);
}

} // namespace
