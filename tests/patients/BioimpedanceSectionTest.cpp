// The rules of the body-composition section: model menu and model of a text,
// the muscle index of a typed state, the height that reaches the card, the
// sample lines, and the value grid's rows, placement, commit, moves and cells.
#include "patients/BioimpedanceSection.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Bioimpedancia;

namespace {

std::string s(const QString& text) { return text.toStdString(); }

QStringList Items(const QList<Row>& rows)
{
    QStringList items;
    for (const Row& r : rows)
        items << r.key;
    return items;
}

const Row* Find(const QList<Row>& rows, const char* item)
{
    for (const Row& r : rows)
        if (r.key == QLatin1String(item))
            return &r;
    return nullptr;
}

} // namespace

TEST(BioimpedanceRules, ModelOfTheMenuText)
{
    const struct
    {
        const char* text;
        tTipoTanita model;
    } cases[] = {
        {"Tanita DC-240MA", ttDC240},
        {"Tanita SC-240MA", ttSC240},
        {"Tanita MC-980 PLATAFORMA", ttMC980plataforma}, // its test comes after "980"
        {"Tanita MC-980 plataforma", ttMC980plataforma},
        {"Tanita MC-980MA", ttMC980},
        {"Tanita MC-780MA wifi", ttMC780wifi},
        {"Tanita MC-780MA", ttMC780},
        {"Tanita MC-580 wifi", ttMC580wifi},
        {"Tanita MC-580", ttMC580},
        {"Tanita TBF-300/410", ttTBF300_410},
        {"Tanita BF-350", ttBF350},
        {"Tanita BC-418", ttBC418},
        {"418", ttBC418},
        {"Tanita BC-420/SC-330", ttBC420_SC330},
        {"Tanita MC-180", ttMC190},
        {"Tanita DC-360/DC430MA", ttDC360_DC430MA},
        {"Tanita DC-13C", ttDC13C},
        {"IB570", ttIB570},
        {"IB370", ttIB370},
        {"IB230", ttIB230},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelOfText(QString::fromLatin1(c.text), ttNinguno), c.model) << c.text;
    // No match keeps the dialog's model; "240" alone ("Otros") matches nothing.
    EXPECT_EQ(ModelOfText(QStringLiteral("240"), ttMC780), ttMC780);
    EXPECT_EQ(ModelOfText(QStringLiteral("Otra"), ttBF350), ttBF350);
}

TEST(BioimpedanceRules, MenusAndTheirChoices)
{
    const auto tra = [](const QString& t) { return t == u"Otros" ? QStringLiteral("Others") : t == u"Otros Segmental" ? QStringLiteral("Others Segmental") : t; };
    const QStringList manual = ModelMenu(true, tra);
    EXPECT_EQ(s(manual.join(u';')), "Tanita SC-240MA;Tanita DC-240MA;Tanita TBF-300/410;Tanita BF-350;"
                                    "Tanita BC-420/SC-330;Tanita BC-418;Others;Others Segmental");
    const QStringList reading = ModelMenu(false, tra);
    ASSERT_EQ(reading.size(), 17);
    EXPECT_EQ(s(reading.at(6)), "Tanita DC-360/DC430MA");
    EXPECT_EQ(s(reading.last()), "Tanita DC-13C");
    EXPECT_FALSE(reading.contains(QStringLiteral("Others")));

    ModelChoice c = ChoiceOfMenuText(QStringLiteral("Others"), true, tra);
    EXPECT_EQ(s(c.StrTipoTanita), "240");
    EXPECT_FALSE(c.EsOtrosSegmental);
    c = ChoiceOfMenuText(QStringLiteral("Others Segmental"), true, tra);
    EXPECT_EQ(s(c.StrTipoTanita), "418");
    EXPECT_TRUE(c.EsOtrosSegmental);
    c = ChoiceOfMenuText(QStringLiteral("Tanita BC-418"), true, tra);
    EXPECT_EQ(s(c.StrTipoTanita), "Tanita BC-418");
    EXPECT_FALSE(c.EsOtrosSegmental);
}

TEST(BioimpedanceRules, MuscleIndexOfTheStateAndHeightForTheCard)
{
    const struct
    {
        const char* estado;
        int indice;
    } states[] = {{"1", 4}, {"4", 4}, {"7", 4}, {"5", 12}, {"9", 20}, {"3", 20}, {"5,0", 0}, {"", 0}, {"0", 0}, {"47", 4}};
    for (const auto& c : states)
        EXPECT_EQ(IndiceMuscularDeEstado(QString::fromLatin1(c.estado)), c.indice) << c.estado;

    EXPECT_FALSE(AlturaParaLaFicha(QStringLiteral("250"), QStringLiteral("170")));
    EXPECT_TRUE(AlturaParaLaFicha(QStringLiteral("179"), QStringLiteral("179,0")));
    EXPECT_FALSE(AlturaParaLaFicha(QStringLiteral("179"), QStringLiteral("179")));
    EXPECT_TRUE(AlturaParaLaFicha(QStringLiteral("100"), QString()));
    EXPECT_TRUE(AlturaParaLaFicha(QStringLiteral("230"), QString()));
    EXPECT_FALSE(AlturaParaLaFicha(QStringLiteral("99,9"), QString()));
    EXPECT_FALSE(AlturaParaLaFicha(QString(), QStringLiteral("170")));
}

TEST(BioimpedanceRules, SampleLinesHaveTheAnalysersLayoutsAndMapToAWeight)
{
    const QString tbf = GetTanitaVirtual(ttTBF300_410);
    EXPECT_TRUE(tbf.startsWith(QStringLiteral("2,2,179,")));
    EXPECT_TRUE(tbf.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(tbf.trimmed().split(u',').size(), 9);
    const QString bf = GetTanitaVirtual(ttBF350);
    EXPECT_TRUE(bf.startsWith(QStringLiteral("0,2,00179,")));
    EXPECT_EQ(bf.split(u',').size(), 12);
    const QString bc = GetTanitaVirtual(ttBC418);
    EXPECT_EQ(bc.size(), 210);
    EXPECT_EQ(bc.split(u',').size(), 39);
    EXPECT_TRUE(bc.startsWith(u'"'));
    EXPECT_TRUE(GetTanitaVirtual(ttDC240).endsWith(QStringLiteral(",CS,5B")));

    const struct
    {
        tTipoTanita model;
        const char* code;
    } keyValue[] = {{ttBC420_SC330, "SC-330"}, {ttSC240, "SC-240"}, {ttDC360_DC430MA, "DC-360"}, {ttDC240, "DC-240"},
                    {ttMC190, "MC-180"},       {ttMC980, "MC-980"},  {ttMC980plataforma, "MC-980"},
                    {ttMC780, "MC-780"},       {ttMC580, "MC-580"},  {ttDC13C, "DC-13C"}};
    for (const auto& c : keyValue) {
        const QString line = GetTanitaVirtual(c.model);
        EXPECT_TRUE(line.startsWith(QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"") + QLatin1String(c.code) + u'"')) << c.code;
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral(",CS,[0-9A-F]{2}$")))) << c.code;
    }
    EXPECT_TRUE(GetTanitaVirtual(ttDC13C).contains(QStringLiteral(",UA,")));
    EXPECT_TRUE(GetTanitaVirtual(ttMC780).contains(QStringLiteral(",RR,")));

    for (tTipoTanita ib : {ttIB570, ttIB370, ttIB230}) {
        const QStringList f = GetTanitaVirtual(ib).split(u'|');
        ASSERT_EQ(f.size(), 488);
        EXPECT_EQ(s(f.first()), ib == ttIB230 ? "$20" : "$2d0");
        EXPECT_EQ(f.at(1).size(), ib == ttIB230 ? 0 : 8);
        EXPECT_EQ(s(f.last()), "$3");
    }
    EXPECT_TRUE(GetTanitaVirtual(ttBM220).isEmpty());
    EXPECT_TRUE(GetTanitaVirtual(ttNinguno).isEmpty());

    // Every sample reads as a measurement with a weight.
    for (int m = ttTBF300_410; m <= ttDC240; ++m) {
        const auto model = static_cast<tTipoTanita>(m);
        if (GetTanitaVirtual(model).isEmpty())
            continue;
        QString reg = QStringLiteral("|TipoEquipo:") + QString::number(m) + u'|';
        ProcesaResultadoTanita(reg, GetTanitaVirtual(model), QString(), BioPatient{});
        EXPECT_GT(GetRegFloat(reg, QStringLiteral("Peso")), 0) << m;
        EXPECT_GT(GetRegFloat(reg, QStringLiteral("MG")), 0) << m;
    }
}

TEST(BioimpedanceGrid, StoredRecordListsTheAmountsOtherThanZero)
{
    const QString reg = QStringLiteral("|Fecha:46100,5|MG:20|PorFat:0|MasaMuscular:80,65|MB:2488|Cintura:abc|Peso:0,0|");
    const QList<Row> rows = FilasDeRegistro(reg, CamposTanita(), {});
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(s(rows.first().key), "Fecha");
    EXPECT_EQ(s(rows.first().value), "19/03/26 12:00");
    EXPECT_EQ(s(rows.first().unit), "dd/mm/aa hh:mm");
    EXPECT_EQ(s(Items(rows).join(u',')), "Fecha,MB,MG,MasaMuscular");
    EXPECT_EQ(s(Find(rows, "MG")->value), "20,0");
    EXPECT_EQ(s(Find(rows, "MG")->Column0()), "Masa Grasa|MG|F");
    EXPECT_EQ(s(Find(rows, "MB")->value), "2.488");
    EXPECT_EQ(s(Find(rows, "MB")->unit), "kcal");
    EXPECT_EQ(s(Find(rows, "MasaMuscular")->value), "80,7");
}

TEST(BioimpedanceGrid, ManualRowsFollowTheModel)
{
    const QString reg = QStringLiteral("|Fecha:46100|Altura:170|");
    const QList<Row> otros = FilasManuales(reg, QStringLiteral("240"), false, CamposTanita(), {});
    EXPECT_EQ(s(Items(otros).join(u',')),
              "Fecha,Altura,Peso,TipoCuerpo,MG,PorFAT,MLG,MLGRatio,ACT,ACTratio,MasaOsea,MB,EdadMetabolica,"
              "PorGrasaVisceral,IMC,PesoEstandar,GradoObesidad,MasaMuscular,IndiceMuscular,IndiceMB,Impedancia");
    EXPECT_EQ(s(Find(otros, "Altura")->value), "170");
    EXPECT_EQ(s(Find(otros, "Altura")->type), "I");
    EXPECT_EQ(s(Find(otros, "TipoCuerpo")->unit), "0=Normal, 2=Atletico");
    EXPECT_EQ(s(Find(otros, "MasaMuscular")->caption), "Masa Muscular Total");

    const QList<Row> segmental = FilasManuales(reg, QStringLiteral("418"), true, CamposTanita(), {});
    const QStringList items = Items(segmental);
    EXPECT_EQ(segmental.size(), 18 + 24 + 1);
    EXPECT_TRUE(items.contains(QStringLiteral("Cintura")));
    EXPECT_TRUE(items.contains(QStringLiteral("EstadoFisiologico")));
    EXPECT_TRUE(items.contains(QStringLiteral("MasaOsea")));
    EXPECT_FALSE(items.contains(QStringLiteral("PesoEstandar")));
    EXPECT_EQ(items.indexOf(QStringLiteral("RLimp")), items.indexOf(QStringLiteral("Impedancia")) + 1);
    EXPECT_EQ(s(items.last()), "PorGrasaVisceral");
    EXPECT_EQ(items.count(QStringLiteral("PorGrasaVisceral")), 1);
    EXPECT_EQ(s(Find(segmental, "RLimp")->caption), "Right Leg R(50kHz)");
    EXPECT_EQ(s(Find(segmental, "RLimp")->unit), "Ohms");
    EXPECT_EQ(s(Find(segmental, "TRbfp")->caption), "%MG Tronco");
    EXPECT_EQ(s(Find(segmental, "TRbfp")->unit), "%");
    EXPECT_EQ(s(Find(segmental, "tRpmm")->unit), "kg");

    const QList<Row> bc418 = FilasManuales(reg, QStringLiteral("Tanita BC-418"), false, CamposTanita(), {});
    EXPECT_FALSE(Items(bc418).contains(QStringLiteral("Cintura")));
    EXPECT_FALSE(Items(bc418).contains(QStringLiteral("MasaOsea")));
    EXPECT_TRUE(Items(bc418).contains(QStringLiteral("LAimp")));
    EXPECT_EQ(bc418.size(), 13 + 24 + 1);
}

TEST(BioimpedanceGrid, SavedPositionsPlaceRows)
{
    QList<Row> inOrder;
    for (const char* item : {"Fecha", "A", "B", "C", "D"})
        inOrder.append({QString::fromLatin1(item), QString::fromLatin1(item), QStringLiteral("F"), {}, {}});
    // D was last moved to row 2, B to row 9 (beyond the rows: added at the end).
    const QMap<QString, int> saved{{QStringLiteral("D"), 2}, {QStringLiteral("B"), 9}, {QStringLiteral("C"), 4}};
    const QList<Row> placed = ColocaFilas(inOrder, [&saved](const QString& item) { return saved.value(item); });
    // C's position 4 is the row being added itself: it stays at the end then.
    EXPECT_EQ(s(Items(placed).join(u',')), "Fecha,D,A,B,C");

    QList<Row> rows = placed;
    MueveFila(rows, 1, 3); // the date row does not move
    MueveFila(rows, 3, 1);
    EXPECT_EQ(s(Items(rows).join(u',')), "Fecha,D,A,B,C");
    EXPECT_FALSE(SePuedeMarcar(1));
    EXPECT_TRUE(SePuedeMarcar(2));
    MueveFila(rows, 5, 2);
    EXPECT_EQ(s(Items(rows).join(u',')), "Fecha,C,D,A,B");
    MueveFila(rows, 2, 4);
    EXPECT_EQ(s(Items(rows).join(u',')), "Fecha,D,A,C,B");
    const auto order = OrdenDeFilas(rows);
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(s(order.first().first), "D");
    EXPECT_EQ(order.first().second, 2);
    EXPECT_EQ(s(order.last().first), "B");
    EXPECT_EQ(order.last().second, 5);
    // A row moved up comes back in its place at the next load.
    QList<Row> fresh = inOrder;
    MueveFila(fresh, 4, 2);
    QMap<QString, int> again;
    for (const auto& [item, position] : OrdenDeFilas(fresh))
        again[item] = position;
    EXPECT_EQ(s(Items(ColocaFilas(inOrder, [&again](const QString& i) { return again.value(i); })).join(u',')),
              "Fecha,C,A,B,D");
}

TEST(BioimpedanceGrid, CommitWritesTheEditedCellAndDerives)
{
    QString reg = QStringLiteral("|Fecha:46100|MG:20|MasaMuscular:80,65|MB:2488|");
    QList<Row> rows = FilasManuales(reg, QStringLiteral("240"), false, CamposTanita(), {});
    const int peso = int(Items(rows).indexOf(QStringLiteral("Peso"))) + 1;
    CommitCell(reg, rows, peso, QStringLiteral("80,0"), BioPatient{});
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("Peso"))), "80");
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("PorFAT"))), "25,00");
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("MLG"))), "60,00");
    EXPECT_EQ(s(Find(rows, "PorFAT")->value), "25,00");
    EXPECT_EQ(s(Find(rows, "MLG")->value), "60,00");
    // The others keep their stored text.
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("MasaMuscular"))), "80,65");
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("MB"))), "2488");
    EXPECT_EQ(s(Find(rows, "MB")->value), "2488");

    // Thousands points of a typed value go; an empty text removes the item;
    // the date row takes its serial.
    const int mb = int(Items(rows).indexOf(QStringLiteral("MB"))) + 1;
    CommitCell(reg, rows, mb, QStringLiteral("1.950"), BioPatient{});
    EXPECT_EQ(s(GetRegStr(reg, QStringLiteral("MB"))), "1950");
    const int imp = int(Items(rows).indexOf(QStringLiteral("Impedancia"))) + 1;
    CommitCell(reg, rows, imp, QStringLiteral("500"), BioPatient{});
    CommitCell(reg, rows, imp, QString(), BioPatient{});
    EXPECT_TRUE(GetRegStr(reg, QStringLiteral("Impedancia")).isEmpty());
    CommitCell(reg, rows, 1, QStringLiteral("2/1/2026 10:30"), BioPatient{});
    EXPECT_EQ(s(rows.first().value), "02/01/26 10:30");
}

TEST(BioimpedanceGrid, CopiedTextIsTabSeparated)
{
    const QList<Row> rows{{QStringLiteral("Fecha"), QStringLiteral("Fecha"), QStringLiteral("DT"), QStringLiteral("02/01/26 10:30"),
                           QStringLiteral("dd/mm/aa hh:mm")},
                          {QStringLiteral("Metabolismo Basal"), QStringLiteral("MB"), QStringLiteral("I"), QStringLiteral("2488"),
                           QStringLiteral("kcal")}};
    EXPECT_EQ(s(TextoCopiado({QStringLiteral("CAMPO"), QStringLiteral("VALOR"), QStringLiteral("UNIDAD")}, rows)),
              "CAMPO\tVALOR\tUNIDAD\r\nFecha\t02/01/26 10:30\tdd/mm/aa hh:mm\r\nMetabolismo Basal\t2.488\tkcal\r\n");
}

TEST(BioimpedanceGrid, CellsPlaceTheirTexts)
{
    QFont font;
    font.setPixelSize(12); // 6 pixels a character on the recording canvas
    std::vector<CanvasRecord> last;
    const auto draw = [&](int row, int col, const QString& text, bool marked = false) {
        RecordingCanvas canvas(QSize(600, 100));
        CellLook look;
        look.rect = QRectF(100, 20, 130, 18);
        look.row = row;
        look.col = col;
        look.text = text;
        look.font = font;
        look.marked = marked;
        PaintCell(canvas, look);
        last = canvas.records();
        for (const CanvasRecord& r : last)
            if (r.kind == CanvasRecord::Kind::Text)
                return r;
        return CanvasRecord{};
    };
    // Values: the decimal comma 6 pixels plus ",00" (18) from the right edge (230).
    const CanvasRecord decimals = draw(3, 1, QStringLiteral("80,65"));
    EXPECT_EQ(s(decimals.text), "80,65");
    EXPECT_DOUBLE_EQ(decimals.rect.left() + 2 * 6, 230 - 6 - 18);
    EXPECT_DOUBLE_EQ(decimals.rect.top(), 22);
    const CanvasRecord whole = draw(3, 1, QStringLiteral("2488"));
    EXPECT_EQ(s(whole.text), "2.488");
    EXPECT_DOUBLE_EQ(whole.rect.right(), 230 - 6 - 18);
    EXPECT_EQ(s(draw(3, 1, QStringLiteral("18/03/26 12:00")).text), "18/03/26 12:00");
    // Captions right-aligned, units left, headings centred.
    const CanvasRecord caption = draw(3, 0, QStringLiteral("Peso|Peso|F"));
    EXPECT_EQ(s(caption.text), "Peso");
    EXPECT_DOUBLE_EQ(caption.rect.right(), 230 - 6);
    EXPECT_DOUBLE_EQ(draw(3, 2, QStringLiteral("kg")).rect.left(), 106);
    const CanvasRecord heading = draw(0, 1, QStringLiteral("VALOR"));
    EXPECT_DOUBLE_EQ(heading.rect.left(), 100 + (130 - 30) / 2.0);

    // The marked row lies on the grid's colour mixed a quarter toward red.
    draw(3, 1, QStringLiteral("1"), true);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.front().kind, CanvasRecord::Kind::FillRect);
    EXPECT_EQ(last.front().colour, QColor(255, 191, 191));
}
