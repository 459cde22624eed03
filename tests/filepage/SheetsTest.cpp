// The text sheets of the file page drawn on a recording canvas: the row cut
// of the table-like sheets, the personal data of a company, the diet
// conditions' text, the survey's wrapped group headings, the objectives-plan
// sheets with "N.C.", the typology code and tint, and the compact photo's
// circle.
#include "filepage/Sheets.h"

#include "core/RecordText.h"
#include "filepage/ElementRenderer.h"
#include "filepage/PageModel.h"
#include "platform/canvas/CutTexts.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "shell/PatientPageState.h"

#include <gtest/gtest.h>

namespace {

using Kind = CanvasRecord::Kind;

// The texts come out in the order they were drawn. The plan test relies on this when it takes the
// text after a caption as that caption's value.
QStringList TextsOf(const RecordingCanvas& canvas)
{
    QStringList out;
    for (const CanvasRecord& r : canvas.recordsOf(Kind::Text))
        out << r.text;
    return out;
}

// The title travels as a "Título=" line of the label. The height of 600 is only a starting value,
// since the renderer's passes may change it.
PageElement Sheet(const QString& name, const QString& title, int width = 300)
{
    PageElement e;
    e.name = name;
    e.label = {QStringLiteral("Título=") + title};
    e.width = width;
    e.height = 600;
    return e;
}

// Passes 2, 1 and 0 of the renderer; the painted texts.
QStringList Render(PageElement& e, const SheetEnv& sheets, RecordingCanvas* out = nullptr)
{
    // The environment only points at the caller's sheets, which must outlive the passes.
    RenderEnv env;
    env.hojas = &sheets;
    // Each pass gets a canvas of its own, so nothing drawn while loading or measuring mixes with
    // the painted texts. The size is read again each time because the pass before may have changed
    // the element's height.
    for (const int pass : {2, 1}) {
        RecordingCanvas c(QSize(e.width, e.height));
        GenEndDrag(e, c, pass, env);
    }
    RecordingCanvas paint(QSize(e.width, e.height));
    GenEndDrag(e, paint, 0, env);
    // The whole canvas is handed over on request, for tests that also need colours, positions or
    // lines.
    if (out)
        *out = paint;
    return TextsOf(paint);
}

TEST(Sheets, RowCutAfterThreeOfMoreThanFour)
{
    // Up to four rows are shown in full. With five, three are shown and a line gives the rest, 5 -
    // 3 = 2, as "... y 2 mas.".
    EXPECT_EQ(FilasMostradas(5), 3);
    EXPECT_EQ(FilasMostradas(4), 4);
    PatientPageState state;
    SheetEnv env;
    env.state = &state;
    // Five debits of 50 bring the balance to -250, painted as "-250,00 €".
    CashEntries cash;
    for (int i = 0; i < 5; ++i) {
        CashRow r;
        r.Fecha = 46000 + i;
        r.Concepto = QStringLiteral("Consulta %1").arg(i + 1);
        r.Debe = ToCurrency(50);
        cash.rows.push_back(r);
        cash.saldo -= r.Debe;
    }
    int loads = 0;
    // The return type is spelled out because a lambda would otherwise deduce a plain value, and
    // the reference handed to the sheet would point at a temporary copy. Only calls that ask for a
    // reload are counted.
    env.caja = [&](bool reload) -> const CashEntries& {
        loads += reload ? 1 : 0;
        return cash;
    };
    PageElement e = Sheet(QStringLiteral("PtCaja"), QStringLiteral("Apuntes de Caja"), 400);
    RecordingCanvas painted;
    const QStringList texts = Render(e, env, &painted);
    EXPECT_EQ(loads, 1); // the load pass
    EXPECT_TRUE(texts.contains(QStringLiteral("Consulta 3")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Consulta 4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("... y 2 mas.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Saldo")));
    // The negative balance is red.
    for (const CanvasRecord& r : painted.recordsOf(Kind::Text)) {
        // This loop checks nothing if the balance was never painted; the check after it makes sure
        // that it was.
        if (r.text == QStringLiteral("-250,00 €")) {
            EXPECT_EQ(r.colour, QColor(Qt::red));
        }
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("-250,00 €")));

    // Four appointments: all four, the finished one struck through.
    std::vector<AppointmentRow> citas(4);
    for (int i = 0; i < 4; ++i) {
        citas[i].Fecha = 46010 - i;
        citas[i].TextoMixto = QStringLiteral("Cita %1").arg(i + 1);
    }
    citas[1].Terminada = true;
    env.citas = [&](bool) -> const std::vector<AppointmentRow>& { return citas; };
    PageElement c = Sheet(QStringLiteral("PtCitas"), QStringLiteral("Citas en la Agenda"));
    RecordingCanvas agenda;
    const QStringList lines = Render(c, env, &agenda);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(lines.contains(QStringLiteral("Cita %1").arg(i))) << i;
    // The strike through the single finished appointment is part of this count, so a strike
    // missing or one too many would change it.
    EXPECT_EQ(agenda.recordsOf(Kind::Line).size(), 2u);
    EXPECT_GT(c.height, 5 * 10); // title, header and four rows measured
}

TEST(Sheets, PersonalDataOfACompanyAndOfAPerson)
{
    PatientPageState state;
    // The pathology and the room are both filled in, so their absence from the first drawing comes
    // from the sheet's rules and not from missing data. The record has no item for the sex.
    state.RegFichaPaciente = QStringLiteral("|EsEmpresa:True|Altura:170|SS:Diabetes|Telefono:600 1|NIF:B123|"
                                            "Email:a@b.es|Consulta:2|Estado:3|Direccion:Calle 1<13><10>Madrid|");
    SheetEnv env;
    env.state = &state;
    env.variasConsultas = false;
    env.nombreConsulta = [](int i) { return QStringLiteral("Sala %1").arg(i); };
    PageElement e = Sheet(QStringLiteral("PtDatosPersonales"), QStringLiteral("Datos Personales"), 900);
    QStringList texts = Render(e, env);
    // A list's contains compares whole texts, so the colon and the blank at the end of each
    // caption must be there.
    EXPECT_FALSE(texts.contains(QStringLiteral("Sexo: ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Patología: ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Consulta: "))); // one room only
    for (const char* caption : {"Teléfono: ", "DNI/NIF: ", "Email: ", "Estado: ", "Dirección: "})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    // The coded line break <13><10> in the address is painted as "; ", which keeps the address in
    // one text.
    EXPECT_TRUE(texts.contains(QStringLiteral("Calle 1; Madrid")));
    EXPECT_TRUE(texts.contains(QStringLiteral("   Alerta")));

    // The same record is turned into a person's by changing one item, so the differences come from
    // that flag, the dates and the number of rooms set below.
    SetRegStr(state.RegFichaPaciente, QStringLiteral("EsEmpresa"), QStringLiteral("False"));
    state.Ficha_FechaEnQueNacio = 33000;
    // 40 years of 365.25 days are 14610 days, so today is day 47610 and the age shown is 40.
    env.hoy = 33000 + 365.25 * 40;
    env.variasConsultas = true;
    texts = Render(e, env);
    // With no sex item in the record the sheet shows "Femenino".
    EXPECT_TRUE(texts.contains(QStringLiteral("Femenino")));
    EXPECT_TRUE(texts.contains(QStringLiteral("170 cm")));
    EXPECT_TRUE(texts.contains(QStringLiteral("40 Años")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Sala 2")));
}

TEST(Sheets, DietConditionsKeepTheirTextAndDrawNothing)
{
    PatientPageState state;
    state.RegFichaPaciente = QStringLiteral("|Exclusiones:.F1.A2.|Condiciones:.N~3~0~999999.|");
    SheetEnv env;
    env.state = &state;
    int opened = 0;
    // The old text makes sure that the first drawing really hands over a new one.
    QString kept = QStringLiteral("old");
    env.abrirBancoCondiciones = [&] { ++opened; };
    // The answer joins the table's name and the row's number, so the expected text shows which
    // table each code leads to: F1 gives Fam1, A2 gives Ale2 and N~3 gives Nut3. The bounds 0 and
    // 999999 of the nutrient come out as "libre".
    env.nombreDeFila = [](const QString& t, int id) { return t + QString::number(id); };
    env.condicionesDietaStr = [&](const QString& t) { kept = t; };
    PageElement e = Sheet(QStringLiteral("PtCondicionesDieta"), QStringLiteral("Condiciones de la Dieta"));
    const QStringList texts = Render(e, env);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Condiciones de la Dieta ")});
    EXPECT_EQ(opened, 2); // passes 1 and 0
    EXPECT_EQ(kept, QStringLiteral("FAMILIAS EXCLUIDAS: Familia Fam1.\r\nALÉRGENO: Ale2.\r\n"
                                   "CONDICIONES EN NUTRIENTES: Nutriente Nut3 libre.\r\n"));
    // With no exclusions and no conditions the kept text is emptied rather than left as it was,
    // and the count of openings stays at 2, so the bank is not opened for nothing.
    state.RegFichaPaciente = QStringLiteral("|Exclusiones:.|");
    Render(e, env);
    EXPECT_EQ(kept, QString());
    EXPECT_EQ(opened, 2);
}

// A survey group heading wider than its sheet wraps at its spaces onto the
// lines below, its first answer under the last of them; only a single word
// wider than the sheet is cut, and told to the watcher of cut texts.
TEST(Sheets, SurveyHeadingWrapsInsteadOfCutting)
{
    PatientPageState state;
    SheetEnv env;
    env.state = &state;
    // The first heading has spaces to break at; the second is one long word with none. On a sheet
    // 250 px wide they take the two different paths.
    const QString heading = QStringLiteral("Frecuencia semanal de consumo de frutas y verduras frescas");
    const QString word = QStringLiteral("Autopercepciondelestadonutricionalgeneral");
    std::vector<SurveyRow> rows(2);
    rows[0].Padre = heading;
    rows[0].Nombre = QStringLiteral("Fruta");
    rows[0].Valor = QStringLiteral("3");
    rows[1].Padre = word;
    rows[1].Nombre = QStringLiteral("Estado");
    rows[1].Valor = QStringLiteral("Bueno");
    env.encuesta = [&rows](bool, bool) -> const std::vector<SurveyRow>& { return rows; };
    QStringList heard;
    // Setting a watcher returns the one before it. This one writes to a local list, so it is put
    // back straight after drawing, before an assertion can leave the test early.
    const CutTextWatcher before =
        SetCutTextWatcher([&heard](const QString& whole, const QString& shown) { heard << whole + u'>' + shown; });
    PageElement e = Sheet(QStringLiteral("PtEncuestaHabitos"), QStringLiteral("Encuesta"), 250);
    RecordingCanvas painted;
    Render(e, env, &painted);
    SetCutTextWatcher(before);

    QStringList lines;
    double lastBottom = 0, answerTop = -1;
    for (const CanvasRecord& r : painted.recordsOf(Kind::Text)) {
        // A piece of the heading is recognised by being part of it and starting at the left edge.
        if (heading.contains(r.text) && r.rect.left() < 1) {
            lines << r.text;
            EXPECT_LE(r.rect.right(), e.width) << r.text.toStdString();
            lastBottom = r.rect.bottom();
        }
        // Only the end of the text is compared, which allows for something before the answer's
        // name. No heading line matches, since the heading has "frutas" in small letters.
        if (r.text.endsWith(QStringLiteral("Fruta")))
            answerTop = r.rect.top();
    }
    // A single line would mean that the heading had not wrapped. Joined with spaces, the pieces
    // must give the heading back, so no word is lost, repeated or moved.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(u' '), heading);
    // The answer may overlap the last heading line by at most one pixel. If it was never painted,
    // its starting value of -1 fails here.
    EXPECT_GE(answerTop, lastBottom - 1);
    // One report is expected from all three passes together, about the long word; the wrapped
    // heading must cause none.
    ASSERT_EQ(heard.size(), 1) << heard.join(u'\n').toStdString();
    EXPECT_TRUE(heard[0].startsWith(word + QStringLiteral(">Autopercepcion"))) << heard[0].toStdString();
    // What follows the first '>' is the shortened text told to the watcher, and exactly that text
    // must be on the canvas.
    EXPECT_TRUE(TextsOf(painted).contains(heard[0].section(u'>', 1)));
}

TEST(Sheets, PlanSheets)
{
    PatientPageState state;
    // The figures agree with each other: from 80 to 75 kg at 500 g a week takes 10 weeks. The
    // third entry of EvolucionPlan, 78,5, is the weight at the end of week 3.
    state.RegPlanDeObjetivos = QStringLiteral("|Fecha:46000|PesoInicial:80|PesoDeseado:75|GramosPorSemana:500|"
                                              "SemanasPlan:10|EvolucionPlan:79,5~79~78,5|PorFat:30|KcBasal:0|");
    SheetEnv env;
    env.state = &state;
    PageElement plan = Sheet(QStringLiteral("PtPlan"), QStringLiteral("Plan"));
    QStringList texts = Render(plan, env);
    EXPECT_TRUE(texts.contains(QStringLiteral("Pérdida por Semana")));
    EXPECT_TRUE(texts.contains(QStringLiteral("500 g.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Número de Semanas")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Final Semana 3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("78,50 kg")));

    // A goal of 80,5 kg against a start of 80 is treated as keeping the weight, and the weekly
    // rows disappear: the whole list is the title and one line.
    SetRegStr(state.RegPlanDeObjetivos, QStringLiteral("PesoDeseado"), QStringLiteral("80,5"));
    texts = Render(plan, env);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Plan "), QStringLiteral("Mantenimiento de Peso")}));

    PageElement actual = Sheet(QStringLiteral("PtEstadoActual"), QStringLiteral("Estado Actual"));
    texts = Render(actual, env);
    const qsizetype basal = texts.indexOf(QStringLiteral("Metabolismo Basal"));
    // A caption that was not found gives -1, and the next line would then look at the first text
    // of the sheet instead.
    ASSERT_GE(basal, 0);
    EXPECT_EQ(texts.value(basal + 1), QStringLiteral("N.C."));
    EXPECT_TRUE(texts.contains(QStringLiteral("30,0 %")));
    // 100 - 30 = 70, worked out from PorFat, as the record holds no such item.
    EXPECT_TRUE(texts.contains(QStringLiteral("70,0 %"))); // the fat-free share
}

TEST(Sheets, TypologyCodeAndTint)
{
    // The first letter follows the sex, D for a woman and H for a man, and so do the limits: 0,95
    // with 1,5 gives a woman an A, while the higher 1 with 1,6 still gives a man an M. A stored
    // TipologiaImagen wins over both the indexes and the sex, and a missing index gives no code.
    const struct
    {
        const char* reg;
        bool man;
        const char* code;
    } cases[] = {
        {"|IndCC:0,95|IndCM:1,5|", false, "DAI"},
        {"|IndCC:0,8|IndCM:1,2|", false, "DGI"},
        {"|IndCC:0,95|IndCM:1,2|", false, "DMI"},
        {"|IndCC:1,1|IndCM:1,7|", true, "HAI"},
        {"|IndCC:0,9|IndCM:1,5|", true, "HGI"},
        {"|IndCC:1|IndCM:1,6|", true, "HMI"},
        {"|TipologiaImagen:HGI|IndCC:2|IndCM:2|", false, "HGI"},
        {"|IndCC:0,9|", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodigoTipologia(QString::fromLatin1(c.reg), c.man), QString::fromLatin1(c.code)) << c.reg;

    // Both pixels are set, since a new QImage starts with undefined contents.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    const QImage tinted = TineImagen(image, QColor(200, 100, 50));
    EXPECT_EQ(QColor(tinted.pixel(0, 0)), QColor(200, 100, 50)); // white takes the colour
    EXPECT_EQ(QColor(tinted.pixel(1, 0)), QColor(0, 0, 0));      // black stays black

    // The picture already fits at its own size. The 50 px of height left over are halved, so its
    // top lies at 10 + 25 = 35.
    EXPECT_EQ(EncajaImagen(QSize(100, 50), QRectF(0, 10, 100, 100)), QRectF(0, 35, 100, 50));
}

TEST(Sheets, CompactPhotoIsCutToACircle)
{
    PatientPageState state;
    SheetEnv env;
    env.state = &state;
    env.compacto = true;
    QImage photo(80, 80, QImage::Format_ARGB32);
    // One flat colour makes the samples below independent of how the photo is scaled.
    photo.fill(QColor(0, 0, 200));
    env.foto = [&photo] { return photo; };
    PageElement e = Sheet(QStringLiteral("PtFotoPaciente"), QStringLiteral("Foto"), 200);
    e.height = 100;
    RenderEnv renv;
    renv.hojas = &env;
    ImageCanvas canvas(QSize(200, 100));
    // Only the painting pass runs, straight on the 200 x 100 sheet set above.
    GenEndDrag(e, canvas, 0, renv);
    const QImage out = canvas.takeImage();
    // The other two points lie about 67 and 66 px from the centre (100, 50), beyond half the
    // sheet's height of 50 px, so they fall outside the circle.
    EXPECT_EQ(QColor(out.pixel(100, 50)), QColor(0, 0, 200)); // the centre keeps the photo
    EXPECT_EQ(QColor(out.pixel(50, 5)), QColor(Qt::white));   // outside the circle
    EXPECT_EQ(QColor(out.pixel(148, 95)), QColor(Qt::white));
}

} // namespace
