// A patient allergic to peanut on the demo root, walked as a dietitian does:
// "Cacahuete" is excluded on her record's diet conditions page, which names
// it; her diet made before shows the exclusion alert where peanut came in;
// the generator fills her week without any food holding peanut; and the
// diet report lists the allergen among the exclusions made. The conditions
// page names every kind of condition by its bank rows.
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "foodbank/RecipeFinder.h"
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/db/Query.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Follows an exclusion from the patient's record to everything that must obey it: the conditions
// page, the alerts of an existing diet, the recipe picker, the generator and the printed report.
// The tests work through the real windows and then compare what these show with direct queries on
// the food bank. The order matters in the first test, as the exclusion has to be stored in the
// record before the diet window opens on it. The second test writes the record's codes directly
// and checks only how the page words them.
class DemoAllergenExclusionTest : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        DemoRootWindowTest::SetUp();
        window->resize(1600, 1000);
        ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
        window->ActualizaBotones();
    }

    // The recipes of the cells that hold an ingredient linked to the
    // allergen or named with the word, with the ingredient.
    static QStringList CellsWith(TVM_Q11& vm, int allergen, const QString& word)
    {
        // Joins each cell's recipe to its ingredients and keeps those linked to the allergen in
        // IngAle or whose name contains the word, in any case. The name test catches an ingredient
        // that the bank has not linked. A recipe with two such ingredients gives two entries, and
        // one used in several cells is listed for each cell.
        QStringList found;
        for (const auto& day : vm.Dieta.Platos)
            for (const tPlato& p : day) {
                // Recipe 0 marks an empty cell.
                if (p.Receta == 0)
                    continue;
                // The parameters follow the order of the question marks: the allergen belongs to
                // the inner count, which comes first in the text, and the recipe to the outer
                // condition.
                db::Query q(vm.database(),
                            QStringLiteral("SELECT i.Nombre, (SELECT COUNT(*) FROM IngAle a WHERE a.IdIngrediente = i.Id "
                                           "AND a.IdAlergenico = ?) FROM RecIng r JOIN Ing i ON i.Id = r.IdIngrediente "
                                           "WHERE r.IdReceta = ?"),
                            {allergen, p.Receta});
                while (q.next())
                    if (q.integer(1) > 0 || q.text(0).contains(word, Qt::CaseInsensitive))
                        found << vm.GetRtlName(QStringLiteral("Rec"), p.Receta) + QStringLiteral(": ") + q.text(0);
            }
        return found;
    }
};

TEST_F(DemoAllergenExclusionTest, AnExcludedAllergenStaysOutOfTheWeekAndIsListedInTheReport)
{
    // The record's "Condiciones de la Dieta": "Añadir" under the allergens,
    // "Cacahuete" chosen in the exclusions editor; the page names it.
    context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), DemoData::BankName);
    QStringList page;
    // Registered before openPatientSection is called, because the editor is modal: the callback
    // has to work it and close it before that call can return.
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor && editor->ActivePanel);
        auto* conditions = static_cast<TPnlCondicionesDieta*>(editor->ActivePanel);
        // The same again one level down: the exclusions dialog opens from ZoneClick, so its
        // callback must be waiting beforehand.
        WhenShown([&] {
            TDlgExclusiones3ABS* dlg = DlgExclusiones3ABS();
            ASSERT_TRUE(dlg->isVisible());
            const QList<QListWidgetItem*> rows = dlg->Lbx->findItems(QStringLiteral("Cacahuete"), Qt::MatchStartsWith);
            ASSERT_FALSE(rows.isEmpty());
            dlg->Lbx->setCurrentItem(rows.first());
            PressKey(dlg->Lbx, Qt::Key_Return);
            ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
        });
        conditions->ZoneClick(1001 + 2); // the allergens' "Añadir"
        // Read after the exclusions dialog has closed, so the page already holds the new allergen,
        // and before the editor itself goes.
        for (const DietConditionsPage::Item& item : conditions->Contenido())
            page << item.text;
        SaveScreenshot(editor, QStringLiteral("DemoAllergen-conditions-page"));
        ClickPaintedButton(editor, QStringLiteral("BtnOK"));
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("CondicionesDieta"),
                                                                 DemoData::PatientId.toLongLong());
    // Read back through the facade once the editor has closed with BtnOK, so this is the stored
    // record and not the page's own copy.
    const QString exclusiones = GetRegStr(context->facade().GetReg(DemoData::PatientId), QStringLiteral("Exclusiones"));
    ASSERT_TRUE(exclusiones.contains(QStringLiteral(".A"))) << exclusiones.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("EXCLUIR ALÉRGENO"))) << page.join(u'|').toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Cacahuete, "))) << page.join(u'|').toStdString();
    // Cuts the number out of the first code: in ".A7." the next dot is at index 3, so mid(2, 1)
    // gives "7". The page must show the name and never this number.
    EXPECT_FALSE(page.join(u'|').contains(exclusiones.mid(2, exclusiones.indexOf(u'.', 1) - 2)))
        << "the page shows the allergen's number: " << page.join(u'|').toStdString();

    // Her diet made before the exclusion: every cell whose recipe holds
    // peanut carries the exclusion alert.
    window->AbrirVelmora(QStringLiteral("Datos\\12000001_Dieta semanal.VM11D"), false, false);
    TFrmMainABS* diet = window->findChild<TFrmMainABS*>();
    ASSERT_NE(diet, nullptr);
    QApplication::processEvents();
    // This is the window's own model, so the cells emptied further down are the ones the generator
    // fills.
    TVM_Q11& vm = *diet->VM_Q11;
    const int cacahuete
        = vm.database().scalar(QStringLiteral("SELECT ID FROM Ale WHERE Nombre = 'Cacahuete'")).toInt();
    ASSERT_GT(cacahuete, 0);
    // Ties the stored code to the bank's row: the number after "A" is the ID in Ale.
    ASSERT_TRUE(exclusiones.contains(QStringLiteral(".A%1.").arg(cacahuete))) << exclusiones.toStdString();
    // Guards the later check: finding no peanut in the new week means something only if this
    // search can find it in the old one.
    ASSERT_FALSE(CellsWith(vm, cacahuete, QStringLiteral("cacahuete")).isEmpty()) << "the demo diet holds no peanut";
    int alerted = 0;
    for (const auto& day : vm.Dieta.Platos)
        for (const tPlato& p : day) {
            if (p.Receta == 0)
                continue;
            // Goes by the IngAle links alone, without the name match of CellsWith.
            const bool peanut = vm.database()
                                    .scalar(QStringLiteral("SELECT COUNT(*) FROM RecIng r JOIN IngAle a ON "
                                                           "a.IdIngrediente = r.IdIngrediente WHERE r.IdReceta = ? AND "
                                                           "a.IdAlergenico = ?"),
                                            {p.Receta, cacahuete})
                                    .toInt()
                                > 0;
            // Compares both ways: a cell with peanut must carry an alert, and a cell without it
            // must have none.
            EXPECT_EQ(!p.Alerta.isEmpty(), peanut) << vm.GetRtlName(QStringLiteral("Rec"), p.Receta).toStdString();
            alerted += peanut ? 1 : 0;
        }
    // Without one alerted cell the comparison above could pass on a diet that had nothing to
    // alert.
    EXPECT_GT(alerted, 0);
    SaveScreenshot(window.get(), QStringLiteral("DemoAllergen-diet-before"));

    // The recipe picker marks the recipes holding peanut as excluded, those
    // where peanut oil is a minor ingredient too.
    const std::shared_ptr<FinderSources> finder
        = FinderSources::desdeModulo(vm, *diet->Caches(), diet->Ajustes(), false);
    for (const QString& name : {QStringLiteral("Poha con patata y guisantes"), QStringLiteral("Rajma con tomate"),
                                QStringLiteral("Cacahuetes tostados")}) {
        const int id = vm.database().scalar(QStringLiteral("SELECT Id FROM Rec WHERE Nombre = ?"), {name}).toInt();
        ASSERT_GT(id, 0) << name.toStdString();
        EXPECT_FALSE(finder->admisibles.contains(id)) << name.toStdString();
    }
    // The counterpart of the loop above: a recipe without peanut stays admissible, so an empty set
    // would not pass.
    EXPECT_TRUE(finder->admisibles.contains(
        vm.database().scalar(QStringLiteral("SELECT Id FROM Rec WHERE Nombre = 'Arroz blanco'")).toInt()));

    // A new week: every cell emptied, then the generator (F5) fills it.
    for (auto& day : vm.Dieta.Platos)
        for (tPlato& p : day) {
            p.Receta = 0;
            p.Gramos = 0;
            p.Bloqueado = 0;
        }
    // A fixed seed, so that each run of the test starts the generator from the same number.
    diet->semilla = [] { return quint64(20261219); };
    PressKeyAsUser(diet, Qt::Key_F5);
    // The button being down is the sign that the generator is running. Waiting for it first keeps
    // the next wait from taking "not started yet" for "finished".
    ASSERT_TRUE(WaitFor([&] { return diet->BtnAutomataDown(); }, 30000)) << "F5 did not start the generator";
    // The generator gets three seconds to end by itself, then Escape stops it.
    if (!WaitFor([&] { return !diet->BtnAutomataDown(); }, 3000))
        PressKeyAsUser(diet, Qt::Key_Escape);
    // Waits for the timer as well as the button, so that the cells are not read while a step is
    // still due.
    ASSERT_TRUE(WaitFor([&] { return !diet->BtnAutomataDown() && !diet->TimBrain->isActive(); }, 30000));
    int filled = 0;
    for (const auto& day : vm.Dieta.Platos)
        for (const tPlato& p : day) {
            filled += p.Receta != 0 ? 1 : 0;
            EXPECT_TRUE(p.Alerta.isEmpty()) << p.Alerta.toStdString();
        }
    // A minimum and not a full week, since Escape may have stopped the generator early.
    EXPECT_GT(filled, 20);
    // Searches the ingredients again and does not rely on the alerts alone, which would also be
    // empty if they had not been worked out.
    const QStringList peanut = CellsWith(vm, cacahuete, QStringLiteral("cacahuete"));
    EXPECT_TRUE(peanut.isEmpty()) << peanut.join(u'\n').toStdString();
    SaveScreenshot(window.get(), QStringLiteral("DemoAllergen-diet-filled"));

    // The report's technical sheet lists the allergen under the exclusions made.
    TDlgImprimirDieta& report = DlgImprimirDieta(*context);
    report.SetVentana(diet);
    report.FormShow();
    // Everything is unchecked first so that the PDF holds the technical sheet only.
    for (dietreport::CheckItem& k : report.choices.kinds)
        k.checked = false;
    report.choices.kinds[dietreport::KindFicha].checked = true;
    const QString pdf = QDir(root.path()).filePath(QStringLiteral("ficha.pdf"));
    // Stands in for the question about the file name, and the next hook keeps the finished file
    // from being opened.
    report.pedirFicheroPdf = [pdf](const QString&) { return pdf; };
    report.abrirFichero = [](const QString&) {};
    ASSERT_TRUE(report.BtnAClick(report.BtnVrPDF));
    QProcess p;
    // pdftotext has to be installed where the test runs. The final "-" sends the text to standard
    // output, and -layout keeps each label on the line of its value.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program could not be started, so a missing tool fails here and not in
    // the text checks.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype block = text.indexOf(QStringLiteral("Exclusiones Realizadas:"));
    ASSERT_GE(block, 0) << text.toStdString();
    // Keeps only the text between the two headings, so that peanut named elsewhere on the sheet
    // does not count.
    const QString exclusions = text.mid(block, text.indexOf(QStringLiteral("Condiciones:"), block) - block);
    // The spaces are free because the layout pads the columns. The full stop right after the name
    // means that peanut is the only allergen listed.
    EXPECT_TRUE(exclusions.contains(QRegularExpression(QStringLiteral("Alérgenos:\\s+Cacahuete\\."))))
        << exclusions.toStdString();
}

// Every kind of condition on the page reads by the names of its bank rows;
// a row the bank lacks shows which one it is.
TEST_F(DemoAllergenExclusionTest, TheConditionsPageNamesEveryKindOfCondition)
{
    context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), DemoData::BankName);
    TVM_Q11 bank(QStringLiteral("Names"), root.path());
    bank.OpenBDA(QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName), false);
    // The table name is put into the text because SQL parameters can stand only for values; the
    // row's name is bound as usual. The ID comes back as text, ready for the codes below.
    const auto id = [&bank](const char* table, const char* name) {
        return bank.database()
            .scalar(QStringLiteral("SELECT ID FROM \"%1\" WHERE Nombre = ?").arg(QLatin1String(table)),
                    {QString::fromUtf8(name)})
            .toString();
    };
    // One code for each kind, its letter followed by the row's ID. 99 is used for the two rows
    // that the bank must lack, which the page then shows as "<Sit99>" and "<Pal99>".
    const QString exclusiones = QStringLiteral(".S99.F%1.A%2.I%3.P99.R%4.")
                                    .arg(id("Fam", "Frutas"), id("Ale", "Cacahuete"), id("Ing", "Aceite de cacahuete"),
                                         id("Rec", "Rajma con tomate"));
    bank.CloseBDA();
    QString card = context->facade().GetReg(DemoData::PatientId);
    SetRegStr(card, QStringLiteral("Exclusiones"), exclusiones);
    // The last two fields are the limits that the page words as "Energía entre 1328 y 1528".
    SetRegStr(card, QStringLiteral("Condiciones"), QStringLiteral("N~1~1328~1528."));
    // card is a local copy, so the changes reach the editor only if they are posted before it
    // opens.
    ASSERT_TRUE(context->facade().PostReg(DemoData::PatientId, card));
    QStringList page;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor && editor->ActivePanel);
        for (const DietConditionsPage::Item& item : static_cast<TPnlCondicionesDieta*>(editor->ActivePanel)->Contenido())
            if (item.zone >= 1 && item.zone < 1000)
                page << item.text;
        // Closes the editor without accepting it, which lets openPatientSection return.
        editor->reject();
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("CondicionesDieta"),
                                                                 DemoData::PatientId.toLongLong());
    // The whole list is compared, so the order of the codes and the comma after each name count
    // too.
    EXPECT_EQ(page, QStringList({QStringLiteral("<Sit99>, "), QStringLiteral("Frutas, "), QStringLiteral("Cacahuete, "),
                                 QStringLiteral("Aceite de cacahuete, "), QStringLiteral("<Pal99>, "),
                                 QStringLiteral("Rajma con tomate, "), QStringLiteral("Energía entre 1328 y 1528, ")}));
}

} // namespace
