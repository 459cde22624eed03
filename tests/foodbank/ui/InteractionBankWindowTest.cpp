// The interaction bank's window over a small bank file: linked lists, the
// search and link panel (Enter on a filled food appends a relation, a search
// without match offers the next id), "Verifica..." walking the foods without
// exclusions, saving and the close query. Leaves a screenshot.

#include "foodbank/ui/UnitDlgModuloTresmo.h"

#include "core/ProcessHooks.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The window and the tests share one `bank`: a test acts through the widgets and then reads the
// bank's data sets, or writes to the bank and watches the window. Message boxes never appear.
// Their text goes to `mensajes` and the answer comes from `respuesta`, which a test changes before
// the action that asks.
class InteractionBankWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetHooks();
        path = QDir(dir.path()).filePath(Tresmo::NombreFichero);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The ids matter to the tests: drugs end at 2 and foods at 14, so the next ones offered
        // are 3 and 15. Foods 11, 12 and 14 carry no Exclusiones, and each drug has exactly one
        // relation.
        f.write("|Tabla:CdsF|Nombre:Acenocumarol|Id:1|\r\n"
                "|Tabla:CdsF|Nombre:Levotiroxina|Id:2|\r\n"
                "|Tabla:CdsR|IdI:100|IdA:10|IdF:1|\r\n"
                "|Tabla:CdsR|IdI:101|IdA:11|IdF:2|\r\n"
                "|Tabla:CdsA|Exclusiones:.I45.|Alimento:Espinacas|Id:10|\r\n"
                "|Tabla:CdsA|Alimento:Soja|Id:11|\r\n"
                "|Tabla:CdsA|Alimento:Pomelo|Id:12|\r\n"
                "|Tabla:CdsA|Exclusiones:.I7.|Alimento:Leche|Id:13|\r\n"
                "|Tabla:CdsA|Alimento:Cafe|Id:14|\r\n"
                "|Tabla:CdsI|Interaccion:Vitamina K|Id:100|\r\n"
                "|Tabla:CdsI|Interaccion:Menor absorcion|Id:101|\r\n");
        f.close();
        bank.Cargar(path);
        // The lambda reads `respuesta` at each call, so a test can change its answer halfway
        // through.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            mensajes << title + u':' + text;
            return respuesta;
        };
        w = std::make_unique<TDlgModuloTresmo>(bank, path, nullptr);
        w->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Changes left by a test are dropped before the window goes. The hooks are reset last,
        // because the message hook captures this fixture and must not outlive it.
        bank.HayCambios = false;
        w.reset();
        ResetHooks();
    }

    // The event is delivered synchronously and straight to the target, so the handler has finished
    // when this returns. Return carries "\r" as its text, as a real key press would.
    void key(QWidget* target, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(target, &press);
    }

    // Counts a drug's relations in the whole bank. The linked list only holds the current drug's
    // rows, so the filter is lifted for the count and then put back as it was.
    int relacionesDe(int idF)
    {
        int n = 0;
        const bool filtrado = bank.CdsR.filtered();
        bank.CdsR.setFiltered(false);
        // rowAt counts from 0, unlike setRecNo, which counts from 1.
        for (int r = 0; r < bank.CdsR.recordCount(); ++r)
            n += bank.CdsR.rowAt(r).at(0).toInt() == idF;
        bank.CdsR.setFiltered(filtrado);
        return n;
    }

    QTemporaryDir dir;
    QString path;
    // Declared before the window that works on it, so it is destroyed after it.
    InteractionBank bank;
    std::unique_ptr<TDlgModuloTresmo> w;
    QStringList mensajes;
    // 1 accepts, 2 is taken as "No" and 3 as "Cancelar".
    int respuesta = 1;
};

TEST_F(InteractionBankWindowTest, TheDrugShowsItsRelationsFoodsAndInteractions)
{
    // Drugs by name: Acenocumarol first.
    EXPECT_EQ(bank.farmacoActual(), 1);
    // The file has two relations and five foods; only those linked to drug 1 are left in the
    // lists.
    EXPECT_EQ(bank.CdsR.recordCount(), 1);
    EXPECT_EQ(bank.CdsA.recordCount(), 1);
    EXPECT_EQ(bank.CdsA.fieldByName(u"Alimento").asString(), QStringLiteral("Espinacas"));
    EXPECT_EQ(bank.CdsI.recordCount(), 1);
    // A filter text searches all the foods, not just the drug's: Soja and Cafe have no relation
    // with drug 1.
    w->TxtFiltroA->setText(QStringLiteral("a"));
    EXPECT_EQ(bank.CdsA.recordCount(), 3); // Espinacas, Soja, Cafe
    w->TxtFiltroA->clear();
    SaveScreenshot(w.get(), QStringLiteral("DlgModuloTresmo"));
}

TEST_F(InteractionBankWindowTest, EnterOnAFilledFoodAppendsARelationAndANewNameOffersTheNextId)
{
    w->DbgR->setFocus();
    // Column 1 of the first relation is its food, already filled with Espinacas.
    w->DbgR->setCurrentIndex(w->DbgR->model()->index(0, 1));
    key(w->DbgR, Qt::Key_Return);
    ASSERT_TRUE(w->PnlBuscar->isVisible());
    // The panel starts with all five foods, whatever the current drug.
    EXPECT_EQ(w->LbxBuscar->count(), 5);
    w->TxtBuscar->setText(QStringLiteral("pomel"));
    ASSERT_EQ(w->LbxBuscar->count(), 1);
    key(w->TxtBuscar, Qt::Key_Return);
    EXPECT_FALSE(w->PnlBuscar->isVisible());
    // The filled relation is kept and another is added, so the count goes from 1 to 2.
    EXPECT_EQ(relacionesDe(1), 2) << "a second relation of the same drug";
    EXPECT_TRUE(bank.HayCambios);

    // A text that matches nothing: a new food with the next id.
    w->DbgR->setCurrentIndex(w->DbgR->model()->index(0, 1));
    key(w->DbgR, Qt::Key_Return);
    w->TxtBuscar->setText(QStringLiteral("Regaliz"));
    ASSERT_EQ(w->LbxBuscar->count(), 0);
    key(w->TxtBuscar, Qt::Key_Return);
    ASSERT_FALSE(mensajes.isEmpty());
    // The highest food id is 14, hence 15, and the typed name is offered in capitals.
    EXPECT_EQ(mensajes.last(),
              QStringLiteral("Añadir Elemento:Desea añadir un elemento nuevo con id 15 y nombre \"REGALIZ\""));
    EXPECT_GE(bank.filaDe(bank.CdsA, 15), 0);
    EXPECT_EQ(relacionesDe(1), 3);

    // "No" adds nothing.
    respuesta = 2;
    w->DbgR->setCurrentIndex(w->DbgR->model()->index(0, 1));
    key(w->DbgR, Qt::Key_Return);
    w->TxtBuscar->setText(QStringLiteral("Jengibre"));
    key(w->TxtBuscar, Qt::Key_Return);
    // 16 is the id the refused food would have taken; filaDe gives a negative row for an id that
    // is not there.
    EXPECT_LT(bank.filaDe(bank.CdsA, 16), 0);
    EXPECT_EQ(relacionesDe(1), 3);
}

TEST_F(InteractionBankWindowTest, InsertOnTheDrugsAddsADrugNamedInItsBox)
{
    key(w->DbgF, Qt::Key_Insert);
    // The new drug takes the id after 2 and becomes the current one, so its list of relations is
    // empty.
    EXPECT_EQ(bank.farmacoActual(), 3);
    EXPECT_EQ(bank.CdsR.recordCount(), 0);
    w->TxtNombre->setText(QStringLiteral("Warfarina"));
    // setText does not emit editingFinished, so the end of the edit is signalled by hand.
    emit w->TxtNombre->editingFinished();
    // The row is looked up by id because the drugs are sorted by name, and a new name can move it.
    EXPECT_EQ(bank.CdsF.rowAt(bank.filaDe(bank.CdsF, 3)).at(1).toString(), QStringLiteral("Warfarina"));
    EXPECT_TRUE(bank.HayCambios);
}

TEST_F(InteractionBankWindowTest, GuardarKeepsTheTextOfTheMemoBeingEdited)
{
    w->MemoMedicamentos->setFocus();
    w->MemoMedicamentos->setPlainText(QStringLiteral("Sintrom\nAldocumar"));
    // "Guardar" is a painted button: the memo keeps the focus.
    ASSERT_TRUE(w->Guardar());
    // A second bank read from the disk shows what was really written, not what the first one holds
    // in memory.
    InteractionBank otra;
    otra.Cargar(path);
    otra.CdsF.first();
    // The memo's "\n" is stored as "\r\n".
    EXPECT_EQ(otra.CdsF.fieldByName(u"Medicamentos").asString(), QStringLiteral("Sintrom\r\nAldocumar"));
    EXPECT_FALSE(bank.HayCambios);
}

TEST_F(InteractionBankWindowTest, VerificaWalksTheFoodsWithoutExclusions)
{
    QList<int> encontrados;
    for (int i = 0; i < 4; ++i) {
        w->VerificaClick();
        encontrados << bank.CdsA.fieldByName(u"Id").asInteger();
    }
    // Foods 10 and 13 have exclusions and are skipped. The fourth click also gives the message,
    // but the food it stops at is not checked.
    EXPECT_EQ(encontrados.mid(0, 3), (QList<int>{11, 12, 14}));
    EXPECT_EQ(mensajes.count(QStringLiteral("Verifica...:No tiene exclusiones!!")), 4);
}

TEST_F(InteractionBankWindowTest, SavingChecksTheRelationsAndTheCloseQueryAsks)
{
    // A duplicate food for drug 2: the save refuses it and the file stays.
    const QByteArray antes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Drug 2 already has food 11 with interaction 101; this row repeats the pair with interaction
    // 100.
    bank.CdsR.append();
    bank.CdsR.fieldByName(u"IdF").setAsInteger(2);
    bank.CdsR.fieldByName(u"IdA").setAsInteger(11);
    bank.CdsR.fieldByName(u"IdI").setAsInteger(100);
    bank.CdsR.post();
    // The row was posted straight to the data set, not through the window, so the change is
    // flagged here.
    bank.HayCambios = true;
    EXPECT_FALSE(w->Guardar());
    EXPECT_EQ(mensajes.last(), QStringLiteral("Modulo Tresmo:E123: No Corresponden las relaciones!!"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    f.close();
    // "Cancelar" keeps the window open; "No" closes and drops the changes.
    respuesta = 3;
    EXPECT_FALSE(w->PuedeCerrar());
    EXPECT_TRUE(mensajes.last().startsWith(QStringLiteral("¿Guardar Cambios?:Desea guardar los cambios en el fichero \"BANCOTRESMO_2022.TRESMO\".")));
    // Escape asks the same question; "No" closes and drops the changes.
    respuesta = 2;
    key(w->DbgF, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // The posted duplicate is gone from memory too: the bank is back to the one relation of the
    // file.
    EXPECT_EQ(relacionesDe(2), 1);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), antes) << "Escape never saves";
}

} // namespace

// The window destroyed while open, its name field being edited: nothing of
// the half-destroyed window writes into the bank.
TEST_F(InteractionBankWindowTest, DestroyedWhileEditingTheNameWritesNothing)
{
    // A widget only gets the keyboard focus in an active window, and the test means nothing
    // without it.
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    w->TxtNombre->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->TxtNombre->hasFocus());
    w->TxtNombre->setText(QStringLiteral("Nombre a medio escribir"));
    // A line edit that loses the focus emits editingFinished, the signal that stores the name, and
    // destroying the window can cause just that. TearDown's own reset then finds an empty pointer.
    w.reset();
    EXPECT_FALSE(bank.HayCambios);
    bank.CdsF.first();
    EXPECT_EQ(bank.CdsF.fieldByName(u"Nombre").asString(), QStringLiteral("Acenocumarol"));
}

// The demo root's interaction bank, drug by drug: its long food names and
// interaction texts show whole in the window's narrow lists (their rows wrap).
TEST(InteractionBankDemoWindowTest, EveryDrugOfTheDemoBankShowsItsTextsWhole)
{
    ResetHooks();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(Tresmo::NombreFichero);
    // The window works on a copy, so the demo data in the source tree cannot be changed.
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(Q11_SOURCE_DIR)).filePath(QStringLiteral("data/demo/Bancos/")
                                                                          + Tresmo::NombreFichero),
                            path));
    InteractionBank bank;
    bank.Cargar(path);
    // Without this an empty bank would skip the loop and pass.
    ASSERT_GT(bank.CdsF.recordCount(), 5);
    TDlgModuloTresmo w(bank, path, nullptr);
    w.show();
    QApplication::processEvents();
    for (int r = 1; r <= bank.CdsF.recordCount(); ++r) {
        bank.CdsF.setRecNo(r);
        // The record was moved from outside the window, so it is told to refresh; the events are
        // then processed so that the layout is settled before the texts are measured.
        w.FarmacoCambiado();
        QApplication::processEvents();
        const QString drug = bank.CdsF.fieldByName(u"Nombre").asString();
        const QStringList cut = textfit::CutControls(&w);
        EXPECT_TRUE(cut.isEmpty()) << drug.toStdString() << ":\n" << cut.join(u'\n').toStdString();
        if (drug == u"Tranilcipromina") // the longest food name of the bank
            SaveScreenshot(&w, QStringLiteral("DlgModuloTresmo-demo"));
    }
    bank.HayCambios = false;
}
