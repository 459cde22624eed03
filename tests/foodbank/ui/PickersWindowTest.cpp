// The finder, the group picker and the two-list selector driven as a user
// drives them: typing, the movement keys, Enter, double clicks, the OK rule.
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "foodbank/ui/UnitFrmFFGrupos.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"

#include "core/ProcessHooks.h"
#include "diet/SmallBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

class PickersWindowTest : public ProgramFixture
{
};

QString foodList()
{
    QStringList names;
    for (const char* n : {"Acelgas", "Aceite de oliva", "Albaricoque", "Alcachofa", "Almendras", "Arroz blanco",
                          "Arroz integral", "Atún en lata", "Avena", "Berenjena", "Boniato", "Brócoli",
                          "Calabacín", "Calabaza", "Caldo de pollo", "Camión de helados", "Canela", "Cebolla",
                          "Cerezas", "Champiñones", "Chocolate negro", "Ciruelas", "Coliflor", "Dátiles",
                          "Espárragos", "Espinacas", "Fresas", "Garbanzos", "Guisantes", "Higos"})
        names << QString::fromUtf8(n);
    return names.join(u'|');
}

void doubleClick(QAbstractItemView* grid, int row)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    const QPoint global = grid->viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool release = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, global, Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
}

TEST_F(PickersWindowTest, FinderFiltersAsTheUserTypesAndMovesWithTheKeys)
{
    TFrmFF_ABS* dlg = FrmFF_ABS();
    dlg->LlenarTablaDesdeString(foodList());
    dlg->setWindowTitle(QStringLiteral("Ingredientes"));
    dlg->TxtFiltro->setText(QStringLiteral("a"));
    int result = -1;
    WhenShown([&] {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dlg->TxtFiltro; }));
        EXPECT_EQ(dlg->TxtFiltro->cursorPosition(), 1);
        EXPECT_EQ(dlg->Label1->text(), "27 de 30");
        TypeText(nullptr, QStringLiteral("r"));
        EXPECT_EQ(dlg->Label1->text(), "5 de 30");  // "ar" in the names without accents
        SaveScreenshot(dlg, "FrmFF_ABS-filtered");
        EXPECT_EQ(dlg->TbNombre(), "Albaricoque");
        PressKey(nullptr, Qt::Key_Down);
        EXPECT_EQ(dlg->TbNombre(), "Arroz blanco");
        EXPECT_EQ(dlg->Dbg->currentIndex().row(), 1);
        PressKey(nullptr, Qt::Key_PageDown);
        EXPECT_EQ(dlg->Tb().recNo(), 5);  // six rows down, stopped at the last
        PressKey(nullptr, Qt::Key_PageUp);
        EXPECT_EQ(dlg->Tb().recNo(), 1);
        PressKey(nullptr, Qt::Key_Down);
        PressKey(nullptr, Qt::Key_Down);
        PressKey(nullptr, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), dlg->TxtFiltro);  // the keys never left the box
        // With Shift held the arrows are the filter box's own.
        PressKey(nullptr, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(dlg->Tb().recNo(), 2);
        PressKey(nullptr, Qt::Key_Return);
    });
    result = dlg->exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg->TbNombre(), "Arroz blanco");
    EXPECT_EQ(dlg->TbID(), 6);
}

TEST_F(PickersWindowTest, FinderDoubleClickChoosesAndAFillClearsTheOldFilter)
{
    TFrmFF_ABS* dlg = FrmFF_ABS();
    dlg->LlenarTablaDesdeString(foodList());
    dlg->TxtFiltro->setText(QStringLiteral("camion"));
    EXPECT_EQ(dlg->Label1->text(), "1 de 30");
    WhenShown([&] { doubleClick(dlg->Dbg, 0); });
    EXPECT_EQ(dlg->exec(), QDialog::Accepted);
    EXPECT_EQ(dlg->TbNombre(), "Camión de helados");

    // The next caller fills again and sets the same text: the new rows are filtered.
    dlg->LlenarTablaDesdeString(QStringLiteral("Camión|Tren|Camioneta"));
    EXPECT_TRUE(dlg->TxtFiltro->text().isEmpty());
    EXPECT_EQ(dlg->Label1->text(), "3 de 3");
    dlg->TxtFiltro->setText(QStringLiteral("camion"));
    EXPECT_EQ(dlg->Label1->text(), "2 de 3");
    dlg->TxtFiltro->clear();
    SaveScreenshot(dlg, "FrmFF_ABS-unfiltered");
    dlg->close();
}

TEST_F(PickersWindowTest, GroupPickerTakesTheTypedCharacterAndTheGridsKeys)
{
    SmallBank bank;
    int id = 100;
    for (const char* name : {"Lácteos", "Legumbres", "Pescados azules", "Platos únicos", "Verduras de hoja",
                             "Frutas", "Cereales", "Carnes blancas", "Aceites", "Bebidas"})
        bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), id++},
                                          {QStringLiteral("Nombre"), QString::fromUtf8(name)},
                                          {QStringLiteral("IdActivo"), 1}});
    TFrmFFGrupos dlg(*bank.vm);
    dlg.TxtFiltro->setText(QStringLiteral("l"));
    WhenShown([&] {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == dlg.TxtFiltro; }));
        EXPECT_EQ(dlg.TxtFiltro->cursorPosition(), 1);
        EXPECT_EQ(dlg.Label1->text(), "7 de 11");
        SaveScreenshot(&dlg, "FrmFFGrupos-filtered");
        // A letter typed on the grid goes to the filter box.
        dlg.Dbg->setFocus();
        TypeText(dlg.Dbg, QStringLiteral("a"));
        EXPECT_EQ(dlg.TxtFiltro->text(), "la");
        EXPECT_EQ(QApplication::focusWidget(), dlg.TxtFiltro);
        EXPECT_EQ(dlg.Label1->text(), "3 de 11");  // Carnes blancas, Lácteos, Platos únicos
        PressKey(nullptr, Qt::Key_Down);
        PressKey(nullptr, Qt::Key_Down);
        EXPECT_EQ(dlg.TbGruNombre(), "Platos únicos");
        PressKey(nullptr, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.TbGruID(), 103);
}

TEST_F(PickersWindowTest, TwoListSelectorMovesFiltersAndAsksForASecondOk)
{
    int beeps = 0;
    Hooks().beep = [&beeps] { ++beeps; };
    TDlgSelectCds* dlg = DlgSelectCds();
    dlg->ResetDlgSelectCds();
    for (auto [id, name] : std::initializer_list<std::pair<int, const char*>>{
             {1, "Fecha"}, {2, "Nombre"}, {3, "Apellidos"}, {0, "(Código interno)"}})
        TwoListSelection::AppendRow(dlg->CdsI(), id, QString::fromUtf8(name));
    for (auto [id, name] : std::initializer_list<std::pair<int, const char*>>{
             {4, "Teléfono"}, {5, "Correo electrónico"}, {6, "Dirección"}, {7, "Población"}, {8, "Notas"}})
        TwoListSelection::AppendRow(dlg->CdsE(), id, QString::fromUtf8(name),
                                    QStringLiteral("Campo %1 de la ficha").arg(id));
    dlg->setWindowTitle(QStringLiteral("Seleccionar Columnas..."));
    dlg->LblSI->setText(QStringLiteral("Campos Visibles"));
    dlg->LblNO->setText(QStringLiteral("Campos Ocultos"));
    int result = -1;
    WhenShown([&] {
        EXPECT_EQ(dlg->LblRecCountI->text(), "4");
        EXPECT_EQ(dlg->LblRecCountE->text(), "5");
        SaveScreenshot(dlg, "DlgSelectCds-filled");
        // Enter moves the current row; a row with Id 0 stays.
        dlg->DbgI->setFocus();
        dlg->CdsI().first();
        PressKey(dlg->DbgI, Qt::Key_Return);
        EXPECT_EQ(dlg->CdsI().recordCount(), 4);
        dlg->CdsI().setRecNo(2);  // Apellidos
        PressKey(dlg->DbgI, Qt::Key_Return);
        EXPECT_EQ(dlg->LblRecCountI->text(), "3");
        EXPECT_EQ(dlg->LblRecCountE->text(), "6");
        doubleClick(dlg->DbgE, 0);  // Apellidos back again
        EXPECT_EQ(dlg->LblRecCountI->text(), "4");

        // Typing filters both lists; ">>" moves only what passes.
        TypeText(dlg->DbgE, QStringLiteral("ci"));
        EXPECT_EQ(dlg->Filtro(), "ci");
        EXPECT_EQ(dlg->LblFiltro->text(), "  Filtrando el texto \"CI\"");
        EXPECT_EQ(dlg->LblRecCountE->text(), "2");  // Dirección, Población
        SaveScreenshot(dlg, "DlgSelectCds-filtered");
        dlg->BtnTodo->Click();  // "<<"
        EXPECT_EQ(dlg->LblRecCountE->text(), "0");
        PressKey(dlg->DbgI, Qt::Key_Backspace);
        EXPECT_EQ(dlg->Filtro(), "c");
        PressKey(dlg->DbgI, Qt::Key_Delete);
        EXPECT_TRUE(dlg->Filtro().isEmpty());
        EXPECT_EQ(dlg->LblRecCountI->text(), "6");

        // OK with a filter set beeps and clears it; the second OK closes.
        TypeText(dlg->DbgI, QStringLiteral("n"));
        dlg->BtnOK->Click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(dlg->Filtro().isEmpty());
        EXPECT_EQ(dlg->LblFiltro->text(), "  Use el teclado para filtrar");
        dlg->BtnOK->Click();
    });
    result = dlg->exec();
    EXPECT_EQ(result, QDialog::Accepted);
    QList<int> ids;
    for (int i = 0; i < dlg->CdsI().recordCount(); ++i)
        ids << dlg->CdsI().rowAt(i).at(0).toInt();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<int>({0, 1, 2, 3, 6, 7}));
}

TEST_F(PickersWindowTest, TwoListSelectorBeepsOnALetterWithBothListsEmptyAndShowsHints)
{
    int beeps = 0;
    Hooks().beep = [&beeps] { ++beeps; };
    TDlgSelectCds* dlg = DlgSelectCds();
    dlg->ResetDlgSelectCds();
    dlg->show();
    PressKey(dlg->DbgI, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dlg->Filtro().isEmpty());

    const QString longName = QStringLiteral("Porcentaje de grasa corporal estimado por bioimpedancia segmentaria");
    TwoListSelection::AppendRow(dlg->CdsE(), 9, longName, QStringLiteral("Del último análisis"));
    TwoListSelection::AppendRow(dlg->CdsE(), 10, QStringLiteral("Peso"), QStringLiteral("kg"));
    QCoreApplication::processEvents();
    auto hover = [dlg](int row) {
        const QPoint at = dlg->DbgE->visualRect(dlg->DbgE->model()->index(row, 0)).center();
        QMouseEvent move(QEvent::MouseMove, at, dlg->DbgE->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dlg->DbgE->viewport(), &move);
    };
    hover(1);
    EXPECT_EQ(dlg->DbgE->toolTip(), longName + "\nDel último análisis");
    hover(0);
    EXPECT_EQ(dlg->DbgE->toolTip(), "kg");  // a short name: the hint alone
    EXPECT_EQ(TDlgSelectCds::RowHint("Peso", "", true), "Peso");
    dlg->close();
}

} // namespace
