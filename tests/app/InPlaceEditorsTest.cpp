// Every in-place editor of the program on the demo root, typed into as a
// user does: a value typed into one row, a mouse press on another row, a
// second value typed there, then Guardar with that editor still open. Each
// value must be stored under the row it was typed into.
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/ui/UnitDlgNutrientesABS.h"
#include "patients/DemoPatients.h"
#include "patients/ExerciseEditing.h"
#include "patients/ui/PnlValoresdeControl.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitDlgEditEjercicio.h"
#include "practice/CashEntry.h"
#include "practice/ui/UnitDlgEditApunte2.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "support/ProgramWalk.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kAdult = QStringLiteral("12000001");

// What a case hands over while its window is open: the grid, the column
// edited and the two rows, and how the window saves.
struct OpenGrid
{
    QTableWidget* grid = nullptr;
    int column = 1;
    int rowA = -1;
    int rowB = -1;
    std::function<void()> save;
};

class InPlaceEditors : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        DemoRootWindowTest::SetUp();
        DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, Today());
        ASSERT_TRUE(context->facade().CargarPacienteID(kAdult, true));
        window->ActualizaBotones();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            refusals << text;
            return 1;
        };
    }

public:
    // What the cases below reach of the fixture.
    RecordFacade& Facade() { return context->facade(); }
    ShellContext& Context() { return *context; }
    QString DataRoot() const { return context->dataRoot(); }
    void OpenAddEntry(const QString& entry, const std::function<void(QWidget*)>& whileOpen)
    {
        const OpenedWindow opened = OpenModuleWindow(QString::fromUtf8("BtnMenuAñadir"), {entry}, whileOpen);
        EXPECT_TRUE(opened.modal) << opened.notice.toStdString();
    }

    static QLineEdit* OpenEditor(QTableWidget* grid)
    {
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // The row's cell made current, its first character typed on the grid (as
    // a user starts typing over a cell), the rest into the editor it opened.
    static void TypeIntoRow(const OpenGrid& g, int row, const QString& text)
    {
        g.grid->setCurrentCell(row, g.column);
        PressKey(g.grid, text[0].toUpper().unicode(), Qt::NoModifier, text.left(1));
        QLineEdit* edit = OpenEditor(g.grid);
        ASSERT_NE(edit, nullptr) << "no editor opened";
        TypeText(edit, text.mid(1));
    }
    static void PressOnRow(const OpenGrid& g, int row)
    {
        const QPoint at = g.grid->visualItemRect(g.grid->item(row, g.column)).center();
        QTest::mousePress(g.grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(g.grid->viewport(), Qt::LeftButton, {}, at);
    }
    static int RowOf(QTableWidget* grid, const QString& caption)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text().section(u'|', 0, 0) == caption)
                return r;
        return -1;
    }

    QStringList refusals;
};

struct EditorCase
{
    const char* name;
    QString typedA, typedB;   // typed into the two rows
    QString storedA, storedB; // what must be stored under them
    // Opens the window, hands its grid over while it shows, closes it; then
    // gives what is stored under the two rows.
    std::function<std::pair<QString, QString>(InPlaceEditors&, const std::function<void(OpenGrid&)>&)> run;
};

// Hands the grid over with its two rows found by their names, `save`
// accepting the window; nothing is typed when a row is missing.
void UseNamedRows(QTableWidget* grid, const QString& nameA, const QString& nameB, std::function<void()> save,
                  const std::function<void(OpenGrid&)>& use)
{
    OpenGrid g;
    g.grid = grid;
    g.rowA = InPlaceEditors::RowOf(grid, nameA);
    g.rowB = InPlaceEditors::RowOf(grid, nameB);
    EXPECT_GE(g.rowA, 0);
    EXPECT_GE(g.rowB, 0);
    g.save = std::move(save);
    if (g.rowA >= 0 && g.rowB >= 0)
        use(g);
}

std::pair<QString, QString> ControlValues(InPlaceEditors& t, const std::function<void(OpenGrid&)>& use)
{
    QString keyA, keyB, storedId;
    t.OpenAddEntry(QStringLiteral("Valores de Control"), [&](QWidget* w) {
        auto* editor = qobject_cast<TDlgEditComun*>(w);
        ASSERT_TRUE(editor && editor->ActivePanel);
        auto* panel = static_cast<TPnlValoresdeControl*>(editor->ActivePanel);
        OpenGrid g;
        g.grid = panel->GrdVDA;
        g.rowA = InPlaceEditors::RowOf(g.grid, QStringLiteral("Glucosa"));
        g.rowB = InPlaceEditors::RowOf(g.grid, QStringLiteral("Colesterol Total"));
        ASSERT_GE(g.rowA, 0);
        ASSERT_GE(g.rowB, 0);
        keyA = panel->Rows()[g.rowA].key;
        keyB = panel->Rows()[g.rowB].key;
        g.save = [editor] { ClickPaintedButton(editor, QStringLiteral("BtnOK")); };
        use(g);
        storedId = editor->sID;
    });
    const QString stored = t.Facade().GetReg(storedId);
    return {GetRegStr(stored, keyA), GetRegStr(stored, keyB)};
}

std::pair<QString, QString> NutrientValues(InPlaceEditors& t, const std::function<void(OpenGrid&)>& use)
{
    // A copy of the demo bank, as the bank editor opens a bank of its own.
    const QString bancos = QDir(t.DataRoot()).filePath(QStringLiteral("Bancos"));
    const QString bank = QDir(bancos).filePath(QStringLiteral("Prueba.VM11B"));
    EXPECT_TRUE(QFile::copy(QDir(bancos).filePath(DemoData::BankName), bank));
    BankEditor::Motor motor(t.DataRoot());
    motor.CargarBanco(bank);
    const int ingrediente = 1100001;
    {
        TDlgNutrientesABS d(motor);
        d.Prepara(BankEditor::Tabla::Ing, ingrediente);
        d.show();
        UseNamedRows(d.Grd, QStringLiteral("Grasas"), QStringLiteral("Hidratos de carbono"), [&d] { d.BtnOKClick(); },
                     use);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    const auto value = [&](const char* field) {
        return QString::number(motor.Valor(BankEditor::Tabla::Ing, ingrediente, QString::fromLatin1(field)).toDouble());
    };
    return {value("Lipidos"), value("Glucidos")};
}

std::pair<QString, QString> ExerciseCatalogue(InPlaceEditors& t, const std::function<void(OpenGrid&)>& use)
{
    std::vector<UserExerciseRow> seed{{0, QStringLiteral("Bicicleta"), 6}, {0, QStringLiteral("Remo"), 5}};
    GuardaEjerciciosDeUsuario(t.Facade(), seed);
    {
        TDlgEditEjercicios d(t.Facade());
        d.show();
        UseNamedRows(d.Grd, QStringLiteral("Bicicleta"), QStringLiteral("Remo"), [&d] { d.BtnOKClick(); }, use);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    QString a, b;
    for (const UserExerciseRow& r : LeeEjerciciosDeUsuario(t.Facade()))
        (r.Nombre == QStringLiteral("Bicicleta") ? a : b) = QString::number(r.Consumo);
    return {a, b};
}

std::pair<QString, QString> CashEntryLines(InPlaceEditors& t, const std::function<void(OpenGrid&)>& use)
{
    TDlgEditApunte2 d(t.Context());
    SetRegStr(d.StrReg, QStringLiteral("Ref"), kAdult);
    SetRegStr(d.StrReg, QStringLiteral("Fecha"), QString::number(int(Today())));
    d.show();
    d.SetLines({{QStringLiteral("Consulta"), QString()}, {QStringLiteral("Báscula"), QString()}});
    OpenGrid g;
    g.grid = d.Grid;
    g.rowA = 0;
    g.rowB = 1;
    g.save = [&d] { d.BtnOKClick(); };
    use(g);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    const QList<cash::ConceptLine> lines = cash::ParseConcepto(GetRegStr(d.StrReg, QStringLiteral("Concepto")), QString());
    return {lines.value(0).amount, lines.value(1).amount};
}

std::pair<QString, QString> SettingsCurrencies(InPlaceEditors& t, const std::function<void(OpenGrid&)>& use)
{
    settings::TSettings& live = t.Context().settings().Live();
    live.Factura.BtnChkMonedasAlternativas = true;
    live.Factura.CdsMonedas = {{QStringLiteral("USD"), QStringLiteral("#,##0.00 $"), QStringLiteral("1,1")},
                               {QStringLiteral("GBP"), QStringLiteral("#,##0.00 £"), QStringLiteral("0,85")}};
    {
        TDlgConfigurar d(t.Context());
        d.show();
        d.MostrarPagina(QStringLiteral("Factura"));
        OpenGrid g;
        g.grid = d.DbgMonedas;
        g.column = 2;
        g.rowA = 0;
        g.rowB = 1;
        g.save = [&d] { d.BtnOKClick(); };
        use(g);
    }
    const auto& monedas = t.Context().settings().Live().Factura.CdsMonedas;
    return {monedas.size() > 0 ? monedas[0].Cambio : QString(), monedas.size() > 1 ? monedas[1].Cambio : QString()};
}

TEST_F(InPlaceEditors, EachValueIsStoredUnderTheRowItWasTypedInto)
{
    const EditorCase cases[] = {
        {"control values", "95", "180", "95", "180", ControlValues},
        {"nutrient editor", "11", "7", "11", "7", NutrientValues},
        {"exercise catalogue", "8,5", "9", "8.5", "9", ExerciseCatalogue},
        {"cash entry", "40", "5,5", "40", "5,5", CashEntryLines},
        {"settings currencies", "1,2", "0,9", "1,2", "0,9", SettingsCurrencies},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        refusals.clear();
        const auto [a, b] = c.run(*this, [&](OpenGrid& g) {
            TypeIntoRow(g, g.rowA, c.typedA);
            // The press on the other row takes the value into its own row first.
            PressOnRow(g, g.rowB);
            EXPECT_EQ(OpenEditor(g.grid), nullptr) << "the editor is still open after the press";
            EXPECT_EQ(g.grid->currentRow(), g.rowB);
            // The second value, and Guardar with its editor still open.
            TypeIntoRow(g, g.rowB, c.typedB);
            g.save();
        });
        EXPECT_EQ(a, c.storedA);
        EXPECT_EQ(b, c.storedB);
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'\n').toStdString();
    }
}

// What a cell refuses is told and not stored: a consumption that is no
// number stays in its editor (a press elsewhere and Guardar included), and a
// "|" typed into a cash entry's concept is refused with its reason.
TEST_F(InPlaceEditors, ATextACellRefusesIsToldAndNotStored)
{
    std::vector<UserExerciseRow> seed{{0, QStringLiteral("Bicicleta"), 6}, {0, QStringLiteral("Remo"), 5}};
    GuardaEjerciciosDeUsuario(Facade(), seed);
    {
        TDlgEditEjercicios d(Facade());
        d.show();
        OpenGrid g{d.Grd, 1, RowOf(d.Grd, QStringLiteral("Bicicleta")), RowOf(d.Grd, QStringLiteral("Remo")), {}};
        ASSERT_GE(g.rowA, 0);
        // The cell's keys are a number's, yet "1,5-2" is none.
        TypeIntoRow(g, g.rowA, QStringLiteral("1,5-2"));
        PressOnRow(g, g.rowB);
        ASSERT_TRUE(WaitFor([&] { return OpenEditor(d.Grd) != nullptr; }, 5000)) << "the editor is open again";
        EXPECT_EQ(OpenEditor(d.Grd)->text(), QStringLiteral("1,5-2"));
        EXPECT_EQ(d.Grd->currentRow(), g.rowA);
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals[0], QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"));
        d.BtnOKClick();
        EXPECT_TRUE(d.isVisible()) << "Guardar with a refused value";
        d.reject();
    }
    for (const UserExerciseRow& r : LeeEjerciciosDeUsuario(Facade())) {
        if (r.Nombre == QStringLiteral("Bicicleta")) {
            EXPECT_EQ(r.Consumo, 6);
        }
    }

    refusals.clear();
    TDlgEditApunte2 cash(Context());
    cash.show();
    OpenGrid g{cash.Grid, 0, 0, 0, {}};
    TypeIntoRow(g, 0, QStringLiteral("Consulta|2"));
    ASSERT_NE(OpenEditor(cash.Grid), nullptr);
    EXPECT_EQ(OpenEditor(cash.Grid)->text(), QStringLiteral("Consulta2"));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("\"|\""))) << refusals[0].toStdString();
    cash.reject();
}

} // namespace
