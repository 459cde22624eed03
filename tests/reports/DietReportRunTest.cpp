// A diet report run without windows: every name the handlers look up is in
// the layout, the style reaches the tagged objects, the logo sits beside the
// page titles (or is skipped when unreadable), the shopping list starts each
// week on a new page, and a web-diet run records its answers.

#include "platform/report/ReportRenderer.h"
#include "reports/DietReportRun.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dietreport;

namespace {

class OneRecipeBank : public DishBank
{
public:
    std::optional<RecetaBanco> receta(int id) override
    {
        if (id != 1)
            return std::nullopt;
        return RecetaBanco{1, "Tortilla", "Batir y cuajar", 0, 0, 100, 0, {}};
    }
    std::optional<QString> grupo(int) override { return QStringLiteral("Huevos"); }
    std::vector<IngredienteReceta> ingredientes(int) override { return {{5, 100, "Huevo"}}; }
    std::vector<Medida> medidas(int) override { return {}; }
    std::optional<NombreMedida> medida(int) override { return std::nullopt; }
    std::vector<int> recetasDelGrupo(int) override { return {1}; }
};

// One recipe whose name takes two lines or more in a monthly-grid cell.
class LongNameBank : public OneRecipeBank
{
public:
    std::optional<RecetaBanco> receta(int id) override
    {
        std::optional<RecetaBanco> r = OneRecipeBank::receta(id);
        if (r)
            r->nombre = QStringLiteral("Tortilla de patatas con cebolla y pimientos");
        return r;
    }
};

class DietReportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dieta.Comidas = {cDesayuno_Q11, cCena_Q11};
        for (int d = 0; d < 10; ++d) {
            tPlato p;
            p.Receta = 1;
            p.Gramos = 120;
            p.Grupo = 3;
            dieta.Platos.push_back({p, p});
        }
        in.dieta = &dieta;
        in.bank = &bank;
        in.nombrePaciente = QStringLiteral("Ana");
        in.portada.lineas[7] = QStringLiteral("Plan<13>de verano");
        in.nombreComida = [](int slot) { return slot == 0 ? QStringLiteral("Desayuno") : QStringLiteral("Cena"); };
        for (CheckItem& k : in.choices.kinds)
            k.checked = false;
    }
    static QString allText(const report::PreparedReport& r)
    {
        QStringList out;
        for (const report::PreparedPage& page : r.pages)
            out << page.texts();
        return out.join(u'|');
    }

    TDieta_Q11 dieta;
    OneRecipeBank bank;
    DietReportInputs in;
};

} // namespace

TEST_F(DietReportRunTest, EveryNameTheHandlersLookUpIsInTheLayout)
{
    std::unique_ptr<DietReportLayout> layout = BuildDietReportLayout();
    const report::Report& rpt = layout->rpt;
    ASSERT_EQ(int(rpt.pages().size()), KindCount);
    for (int i = 0; i < KindCount; ++i)
        EXPECT_EQ(rpt.pages()[size_t(i)]->name(), QString::fromUtf8(Kinds()[size_t(i)].page)) << "page " << i;
    for (const QString& name : NombresUsados())
        EXPECT_TRUE(rpt.findPage(name) || rpt.findBand(name) || rpt.findObject(name)) << name.toStdString();
    // Every day and monthly-grid cell name is there too.
    for (int n = 1; n <= 49; ++n)
        for (const char* prefix : {"[DiaMc", "[RecetaMc", "[RepartoMc"}) {
            bool found = false;
            for (const auto& page : rpt.pages())
                for (const auto& band : page->bands())
                    for (const auto& object : band->objects())
                        if (object->kind() == report::ReportComponent::Kind::Memo
                            && static_cast<const report::MemoObject&>(*object).text
                                   == QString::fromLatin1(prefix) + QString::number(n) + u']')
                            found = true;
            EXPECT_TRUE(found) << prefix << n;
        }
}

TEST_F(DietReportRunTest, StyleTitlesAndPagesFollowTheChoices)
{
    in.choices.kinds[KindPortada].checked = true;
    in.choices.kinds[KindMenuDiario].checked = true;
    in.estilo.ctt = QColor(0x12, 0x34, 0x56);
    in.estilo.ttt = 18;
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    report::Report& rpt = run.layout().rpt;
    auto* cover = static_cast<report::MemoObject*>(rpt.findObject("Memo1"));
    EXPECT_EQ(cover->text, "Plan\nde verano");
    auto* title = static_cast<report::MemoObject*>(rpt.findObject("MenuDiarioTitulo"));
    EXPECT_EQ(title->text, "Plan de verano");
    EXPECT_EQ(title->colour, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(title->font.pointSize(), 18);
    auto* check = static_cast<report::MemoObject*>(rpt.findObject("Memo127"));
    EXPECT_EQ(check->font.pointSize(), in.estilo.ttn + 2);
    EXPECT_FALSE(rpt.findPage("ListaCompra")->visible);
    const QString text = allText(prepared);
    EXPECT_TRUE(text.contains("Tortilla")) << text.toStdString();
    EXPECT_TRUE(text.contains("Día 10"));
    EXPECT_TRUE(text.contains("Página"));
}

TEST_F(DietReportRunTest, LogoBesideTheTitlesOrSkippedWhenUnreadable)
{
    QTemporaryDir dir;
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    in.logo = dir.filePath("LogoDietas.JPG");
    ASSERT_TRUE(logo.save(in.logo, "JPG"));
    in.usarLogo = true;
    in.choices.kinds[KindMenuDiario].checked = true;
    DietReportRun run(in);
    run.Preparar();
    EXPECT_DOUBLE_EQ(run.anchoDelLogo(), 80);
    auto* title = run.layout().rpt.findObject("MenuDiarioTitulo");
    EXPECT_DOUBLE_EQ(title->rect.left(), 90);
    auto* picture = run.layout().rpt.findObject("MenuDiarioLogo");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect, QRectF(0, 0, 80, 40));

    QFile broken(in.logo);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    QStringList logged;
    in.log = [&](const QString& line) { logged << line; };
    DietReportRun skipped(in);
    const report::PreparedReport prepared = skipped.Preparar();
    EXPECT_GT(prepared.pageCount(), 0);
    EXPECT_EQ(skipped.anchoDelLogo(), 0);
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(DietReportRunTest, ShoppingListWeeksAndWebDietEntries)
{
    in.choices.kinds[KindCompra].checked = true;
    in.choices.kinds[KindMenuDiario].checked = true;
    in.calcularListaCompra = [](dataset::DataSet& compra) {
        auto add = [&](int week, int id, const char* name, double grams, const char* family) {
            compra.append();
            compra.fieldByName(u"Semana").setAsInteger(week);
            compra.fieldByName(u"ID").setAsInteger(id);
            compra.fieldByName(u"Nombre").setAsString(QString::fromUtf8(name));
            compra.fieldByName(u"Gramos").setAsFloat(grams);
            compra.fieldByName(u"Familia").setAsString(QString::fromUtf8(family));
            compra.post();
        };
        add(1, 5, "Huevo", 840, "Huevos");
        add(2, 5, "Huevo", 360, "Huevos");
        add(1, 7, "Arroz", 12500, "Cereales");
    };
    DietReportRun run(in);
    run.hacerMenzora = true;
    const report::PreparedReport prepared = run.Preparar();
    std::vector<QString> weekPages;
    for (const report::PreparedPage& page : prepared.pages)
        if (page.templateName == QLatin1String("ListaCompra"))
            weekPages.push_back(page.texts().join(u'|'));
    ASSERT_EQ(weekPages.size(), 2u);
    EXPECT_TRUE(weekPages[0].contains("Semana 1"));
    EXPECT_TRUE(weekPages[0].contains("12,5 kg de Arroz"));
    EXPECT_LT(weekPages[0].indexOf("Cereales"), weekPages[0].indexOf("Huevos")) << "families in name order";
    EXPECT_TRUE(weekPages[1].contains("Semana 2"));
    EXPECT_TRUE(weekPages[1].contains("360 g de Huevo"));

    const QStringList& m = run.metadata;
    EXPECT_TRUE(m.contains("Titulo=Plan<13>de verano"));
    EXPECT_TRUE(m.contains("NumeroDias=10"));
    EXPECT_TRUE(m.contains("Dia:0=Día 1: Lunes"));
    EXPECT_TRUE(m.contains("Receta:0:1=Tortilla"));
    EXPECT_TRUE(m.contains("IngCompra:1:5=840 g de Huevo"));
    EXPECT_TRUE(m.contains("IngCompra:2:5=360 g de Huevo")) << "the second week keeps its own entry";
    EXPECT_TRUE(m.contains("SemanaCompra:2:Familia:Huevos=Huevos"));
}

TEST_F(DietReportRunTest, DispatchByPrefixOrWholeNameAndUnknownNames)
{
    std::vector<std::pair<Respuesta, QString>> asked;
    in.respuesta = [&](Respuesta which, const QString& name) {
        asked.emplace_back(which, name);
        return QStringLiteral("respuesta");
    };
    in.choices.options[OptRepetidas].checked = true;
    DietReportRun run(in);
    run.RptBeginDoc();
    auto value = [&](const QString& name) {
        QVariant v;
        run.RptGetValue(name, v);
        return v;
    };
    EXPECT_EQ(value("numdias"), QVariant(11)) << "ten days and the day of repeated dishes";
    EXPECT_EQ(value("NUMDIAS").typeId(), QMetaType::Int);
    EXPECT_EQ(value("Desconocido").toString(), "[Desconocido]");
    EXPECT_EQ(value("DiaP3").toString(), "respuesta");
    EXPECT_EQ(value("DiaMc15").toString(), "respuesta");
    EXPECT_EQ(value("NC2").toString(), "respuesta");
    EXPECT_EQ(value("RecetaMc49").toString(), "respuesta");
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].first, Respuesta::DiaPlanning);
    EXPECT_EQ(asked[1].first, Respuesta::DiaMc);
    EXPECT_EQ(asked[2].first, Respuesta::NombreComidaPV);
    EXPECT_EQ(asked[3].first, Respuesta::RecetaMc);
    // "Dia" is a whole name, not a prefix: the day heading of the first row (the repeated dishes).
    EXPECT_EQ(value("dia").toString(), "Recetas a repetir todos los días");
    EXPECT_EQ(value("PortadaLinea6").toString(), "[PortadaLinea6]");
    in.portada.lineas[4] = QStringLiteral("Quinta");
    DietReportRun withCover(in);
    withCover.RptBeginDoc();
    QVariant v;
    withCover.RptGetValue("PortadaLinea5", v);
    EXPECT_EQ(v.toString(), "Quinta");
    withCover.pdfLigero = true;
    withCover.RptGetValue("NombrePaciente", v);
    EXPECT_EQ(v.toString(), "Paciente: Ana");
    withCover.RptGetValue("Elaboracion", v);
    EXPECT_EQ(v.toString(), "Elaboración: Batir y cuajar");
    withCover.pdfLigero = false;
    withCover.RptGetValue("NombrePaciente", v);
    EXPECT_EQ(v.toString(), "Paciente: <b>Ana") << "the bold tag is left open";
    withCover.RptGetValue("Elaboracion", v);
    EXPECT_EQ(v.toString(), "<i>Elaboración: Batir y cuajar</i>");
}

TEST_F(DietReportRunTest, MonthlyGridWithoutWeekendsHasFiveColumnsAndItsRowsFollowTheDays)
{
    in.choices.kinds[KindColectividades].checked = true;
    in.choices.options[OptOcultarFinDeSemana].checked = true;
    dieta.FechaInicio = 45354; // Sunday 3 March 2024
    dieta.Platos.resize(30, dieta.Platos.front());
    DietReportRun run(in);
    run.RptBeginDoc();
    report::Report& rpt = run.layout().rpt;
    const qreal w = rpt.findPage("MesColectividades")->printableRect().width() / 5;
    auto cell = [&](const QString& text) -> report::MemoObject* {
        for (const auto& page : rpt.pages())
            for (const auto& band : page->bands())
                for (const auto& object : band->objects())
                    if (object->kind() == report::ReportComponent::Kind::Memo
                        && static_cast<report::MemoObject&>(*object).text == text)
                        return static_cast<report::MemoObject*>(object.get());
        return nullptr;
    };
    EXPECT_DOUBLE_EQ(cell("[RecetaMc1]")->rect.left(), 0);
    EXPECT_NEAR(cell("[RecetaMc5]")->rect.left(), 4 * w, 0.01);
    EXPECT_FALSE(cell("[DiaMc6]")->visible);
    EXPECT_FALSE(cell("[RepartoMc14]")->visible);
    EXPECT_TRUE(cell("[DiaMc36]")->visible);
    EXPECT_TRUE(rpt.findBand("MdMc6")->visible) << "30 days from a Sunday";
    EXPECT_FALSE(rpt.findBand("MdMc7")->visible);
}

TEST_F(DietReportRunTest, MonthlyGridCellsShowEveryDishAndTheRowsBelowMoveDown)
{
    // Eight dishes a day: more lines than a cell's box holds at its first
    // height; four weeks of them make a grid taller than its page.
    LongNameBank longNames;
    in.bank = &longNames;
    in.choices.kinds[KindColectividades].checked = true;
    dieta.Comidas.assign(8, cAlmuerzo_Q11);
    dieta.Platos.resize(28, dieta.Platos.front());
    for (auto& day : dieta.Platos)
        day.resize(8, day.front());
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    int pages = 0, cells = 0;
    for (const report::PreparedPage& page : prepared.pages) {
        if (page.templateName != "MesColectividades")
            continue;
        ++pages;
        {
            const QDir shots(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots")));
            QDir().mkpath(shots.path());
            report::renderPageImage(page, 1400).save(shots.filePath(QStringLiteral("MonthlyGridLongDishes-%1.png").arg(pages)));
        }
        // Each object's text and its frame lines, by the object they come from.
        QMap<QString, QRectF> boxes, texts;
        QMap<QString, QString> words;
        for (const report::DisplayItem& item : page.items) {
            if (item.kind == report::DisplayItem::Kind::Line)
                boxes[item.source] |= item.rect;
            if (item.kind == report::DisplayItem::Kind::Text) {
                texts[item.source] |= item.rect;
                words[item.source] += item.text + u' ';
            }
        }
        for (auto box = boxes.cbegin(); box != boxes.cend(); ++box) {
            if (!words.value(box.key()).contains("pimientos"))
                continue;
            ++cells;
            EXPECT_EQ(words[box.key()].count("pimientos"), 8) << "every dish of the day shows";
            EXPECT_TRUE(box->adjusted(-0.5, -0.5, 0.5, 0.5).contains(texts[box.key()])) << box.key().toStdString();
            // Its day heading right above it, on the same page: the grid breaks between weeks.
            bool heading = false;
            for (auto other = texts.cbegin(); other != texts.cend(); ++other)
                heading = heading
                          || (other->bottom() <= box->top() + 0.5 && other->bottom() >= box->top() - 25
                              && other->center().x() > box->left() && other->center().x() < box->right());
            EXPECT_TRUE(heading) << box.key().toStdString();
            // No other text (a day heading or total of the row below) reaches into the cell.
            for (auto other = texts.cbegin(); other != texts.cend(); ++other) {
                if (other.key() != box.key()) {
                    EXPECT_FALSE(box->adjusted(0.5, 0.5, -0.5, -0.5).intersects(*other))
                        << words[other.key()].toStdString() << " over " << box.key().toStdString();
                }
            }
        }
    }
    EXPECT_EQ(pages, 2) << "the weeks that do not fit go on over the next page";
    EXPECT_EQ(cells, 28) << "one cell per day of the diet, each whole on one page";
}
