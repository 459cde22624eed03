// The dictionary editor's window: the toggle, keys offered by the running
// dictionary, the cell editor, the column switches and the question on close.
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/FrmTraslate.h"
#include "core/ui/MessageDlgChoice.h"
#include "platform/ini/IniFile.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FrmTraslateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = std::make_unique<ini::IniFile>(QDir(dir.path()).filePath(QStringLiteral("Q11.INI")));
        ini->WriteString(QStringLiteral("FrmTraslate"), QStringLiteral("CarpetaMaster"), dir.path());
        ini->WriteBool(QStringLiteral("FrmTraslate"), QStringLiteral("Maximizada"), false);
        ModDic().SetCarpeta(dir.path());
        ModDic().Link2MainFormIni = ini.get();
        ModDic().SetEntries({QStringLiteral("003=Traducir")}, QStringLiteral("Castellano"));
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            asked.append(title + u'|' + text);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        TraslateMaster m;
        const char* rows[][3] = {{"001", "N", "Nuevo"},      {"002", "Z", "Q11"},     {"003", "T", "Traducir"},
                                 {"004", "B", "Borrar"},     {"005", "V", "Viejo"},   {"006", "A", "Atención"},
                                 {"007", "T", "Dos<13><10>líneas de texto largo que se parte en la celda"}};
        for (auto& r : rows) {
            QStringList row(TraslateMaster::ColumnCount);
            row[0] = QString::fromUtf8(r[0]);
            row[1] = QString::fromUtf8(r[1]);
            row[2] = QString::fromUtf8(r[2]);
            row[3] = QStringLiteral("cat ") + row[0];
            m.Rows.append(row);
        }
        m.GuardaMaster(QDir(dir.path()).filePath(QStringLiteral("MASTER.TRA")));
    }
    void TearDown() override
    {
        DestroyFrmTraslate();
        ModDic().Link2MainFormIni = nullptr;
        Hooks().messageDlgChoice = nullptr;
        ResetModDic();
    }

    QTemporaryDir dir;
    std::unique_ptr<ini::IniFile> ini;
    QList<int> answers;
    QStringList asked;
};

TEST_F(FrmTraslateTest, ToggleOffersMissingKeysAndEditsCells)
{
    ToggleFrmTraslate();
    TFrmTraslate* frm = FrmTraslate();
    ASSERT_NE(frm, nullptr);
    EXPECT_TRUE(frm->isVisible());
    frm->resize(1000, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm->grid()->rowCount(), 6); // the "B" row left on the first save

    // A key the Spanish dictionary lacks is offered; "Sí" appends it as "N".
    answers = {1};
    EXPECT_EQ(ModDic().Tra(QStringLiteral("900"), QStringLiteral("Texto nuevo"), true), QStringLiteral("Texto nuevo"));
    ASSERT_EQ(frm->grid()->rowCount(), 7);
    EXPECT_EQ(frm->Master.Rows[7][1], QStringLiteral("N"));
    EXPECT_TRUE(asked.last().contains(QStringLiteral("Desea añadir el Key \"900\"")));

    // "Detener" and a key with "=" end only the offer: the lookup returns its default.
    answers = {3};
    EXPECT_EQ(ModDic().Tra(QStringLiteral("901"), QStringLiteral("Otro"), true), QStringLiteral("Otro"));
    EXPECT_EQ(ModDic().Tra(QStringLiteral("a=b"), QStringLiteral("Igual"), true), QStringLiteral("Igual"));
    EXPECT_EQ(frm->grid()->rowCount(), 7);

    // The cell editor commits with Enter; line breaks become "<13><10>".
    frm->grid()->setCurrentCell(2, 3);
    frm->grid()->setFocus();
    QTest::keyClick(frm->grid(), Qt::Key_Return);
    ASSERT_TRUE(frm->cellEditor()->isVisible());
    frm->cellEditor()->setPlainText(QStringLiteral("traduir\nara"));
    SaveScreenshot(frm, QStringLiteral("FrmTraslate-editor"));
    QTest::keyClick(frm->cellEditor(), Qt::Key_Return);
    EXPECT_FALSE(frm->cellEditor()->isVisible());
    EXPECT_EQ(frm->Master.Rows[3][3], QStringLiteral("traduir<13><10>ara"));

    // Escape in the editor writes nothing.
    QTest::keyClick(frm->grid(), Qt::Key_Return);
    frm->cellEditor()->setPlainText(QStringLiteral("otro"));
    QTest::keyClick(frm->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(frm->Master.Rows[3][3], QStringLiteral("traduir<13><10>ara"));

    // Closing with changes asks; "Cancelar" keeps the window, "Sí" saves.
    answers = {3};
    frm->close();
    EXPECT_TRUE(frm->isVisible());
    answers = {1};
    frm->close();
    EXPECT_FALSE(frm->isVisible());
    TraslateMaster back;
    back.LoadMaster(frm->FileMaster);
    EXPECT_EQ(back.Rows[3][3], QStringLiteral("traduir<13><10>ara"));
    EXPECT_EQ(back.rowCount(), 8); // header, six rows and the new key
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("MASTER.001"))));

    // Ctrl+A again shows the same window; a second toggle hides it.
    ToggleFrmTraslate();
    EXPECT_EQ(FrmTraslate(), frm);
    EXPECT_TRUE(frm->isVisible());
    ToggleFrmTraslate();
    EXPECT_FALSE(frm->isVisible());
}

// A hidden editor offers nothing; a shown one asks with the real question,
// which stands above the editor (the editor stays on top of the program).
TEST_F(FrmTraslateTest, OffersKeysOnlyWhileShownWithTheQuestionAboveIt)
{
    ToggleFrmTraslate();
    TFrmTraslate* frm = FrmTraslate();
    ToggleFrmTraslate();
    ASSERT_FALSE(frm->isVisible());
    EXPECT_EQ(ModDic().Tra(QStringLiteral("902"), QStringLiteral("Oculto"), true), QStringLiteral("Oculto"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(frm->grid()->rowCount(), 6);

    ToggleFrmTraslate();
    ASSERT_TRUE(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Hooks().messageDlgChoice = &MessageDlgChoice;
    bool questionOnTop = false;
    QString question;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TFrmMessageDlgChoice*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        answer.stop();
        questionOnTop = dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        question = dlg->findChild<QLabel*>(QStringLiteral("LblText"))->text();
        dlg->button(1)->click();
    });
    answer.start();
    ModDic().Tra(QStringLiteral("902"), QStringLiteral("Visible"), true);
    EXPECT_TRUE(question.contains(QStringLiteral("\"902\""))) << question.toStdString();
    EXPECT_TRUE(questionOnTop);
    EXPECT_EQ(frm->grid()->rowCount(), 7);
    frm->Master.HayCambios = false;
}

TEST_F(FrmTraslateTest, AllColumnSwitchesOffGiveTheSpanishColumnTheWidth)
{
    ToggleFrmTraslate();
    TFrmTraslate* frm = FrmTraslate();
    frm->resize(900, 400);
    QCoreApplication::processEvents();
    SaveScreenshot(frm, QStringLiteral("FrmTraslate"));
    for (int c = 3; c <= 10; ++c)
        frm->columnSwitch(c)->trigger();
    QCoreApplication::processEvents();
    for (int c = 3; c <= 10; ++c)
        EXPECT_TRUE(frm->grid()->isColumnHidden(c)) << c;
    const int line = frm->grid()->showGrid() ? 1 : 0;
    EXPECT_EQ(frm->grid()->columnWidth(2), frm->grid()->viewport()->width() - 135 - 2 * line - line);
    // The switches are remembered for the next window.
    frm->Master.HayCambios = false;
    frm->close();
    DestroyFrmTraslate();
    ToggleFrmTraslate();
    EXPECT_FALSE(FrmTraslate()->columnSwitch(5)->isChecked());
}

} // namespace
