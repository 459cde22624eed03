#include "core/ProcessHooks.h"
#include "support/QStringPrinter.h"
#include "platform/ini/IniFile.h"
#include "support/WidgetDriver.h"
#include "uikit/DialogIni.h"
#include "core/ColourScheme.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog as derived dialogs are: its own name, border style and fields.
class TDlgPrueba : public TPatronDlg2
{
public:
    TDlgPrueba(const QString& name, TBorderStyle style)
    {
        setObjectName(name);
        SetBorderStyle(style);
        auto* column = new QVBoxLayout(Client);
        TxtNombre = new QLineEdit(Client);
        TxtNombre->setObjectName("TxtNombre");
        TxtPeso = new QLineEdit(Client);
        TxtPeso->setObjectName("TxtPeso");
        TxtFecha = new QLineEdit(Client);
        TxtFecha->setObjectName("TxtFecha");
        column->addWidget(TxtNombre);
        column->addWidget(TxtPeso);
        column->addWidget(TxtFecha);
        Point2DecimalSeparatorKeyPress(TxtPeso);
        Many2DateSeparatorKeyPress(TxtFecha);
    }
    QLineEdit* TxtNombre;
    QLineEdit* TxtPeso;
    QLineEdit* TxtFecha;
};

class DialogBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = std::make_unique<ini::IniFile>(dir.filePath("Q11.ini"));
        SetDialogIni(ini.get());
    }
    void TearDown() override { SetDialogIni(nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<ini::IniFile> ini;
};

} // namespace

TEST_F(DialogBase, SizeableDialogSavesAndRestoresItsBoundsUnderItsFirstName)
{
    {
        TDlgPrueba dlg("DlgAgendaAbs_1", TBorderStyle::bsSizeable);
        dlg.show();
        dlg.setGeometry(120, 90, 430, 310);
        dlg.BtnCancelar->Click();
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(ini->ReadInteger("DlgAgendaAbs", "Width", 0), 430);
    EXPECT_EQ(ini->ReadInteger("DlgAgendaAbs", "Height", 0), 310);
    EXPECT_FALSE(ini->SectionExists("DlgAgendaAbs_1"));

    TDlgPrueba again("DlgAgendaAbs", TBorderStyle::bsSizeable);
    again.show();
    EXPECT_EQ(again.size(), QSize(430, 310));
    EXPECT_EQ(again.x(), ini->ReadInteger("DlgAgendaAbs", "Left", -1));
    EXPECT_EQ(again.y(), ini->ReadInteger("DlgAgendaAbs", "Top", -1));
    again.close();
}

TEST_F(DialogBase, FixedDialogNeitherReadsNorWritesBounds)
{
    ini->WriteInteger("DlgFijo", "Width", 999);
    TDlgPrueba dlg("DlgFijo", TBorderStyle::bsDialog);
    const QSize designed = dlg.size();
    dlg.show();
    EXPECT_EQ(dlg.size(), designed);
    dlg.BtnOK->Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(ini->ValueExists("DlgFijo", "Left"));
}

TEST_F(DialogBase, SavingCanBeTurnedOff)
{
    TDlgPrueba dlg("DlgSinGuardar", TBorderStyle::bsSizeable);
    dlg.show();
    dlg.GuardarTamanoAlSalir = false;
    dlg.close();
    EXPECT_FALSE(ini->SectionExists("DlgSinGuardar"));
}

TEST_F(DialogBase, PipeIsRefusedWithItsReasonAndEnterNeverReachesTheEdit)
{
    QStringList told;
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString&, int, bool) {
        told << text;
        return 1;
    };
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    dlg.show();
    bool returnPressed = false;
    QObject::connect(dlg.TxtNombre, &QLineEdit::returnPressed, [&] { returnPressed = true; });
    TypeText(dlg.TxtNombre, "a|b");
    EXPECT_EQ(dlg.TxtNombre->text(), "ab");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("\"|\"")) << told[0].toStdString();
    PressKey(dlg.TxtNombre, Qt::Key_Return);
    EXPECT_FALSE(returnPressed);
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    Hooks().messageDlgChoice = nullptr;
}

// Enter in a multi-line field starts a new line, even in one that asked
// Enter to press OK; a single-line field keeps Enter for OK.
TEST_F(DialogBase, EnterStartsALineInAMultiLineField)
{
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    auto* memo = new QPlainTextEdit(dlg.Client);
    dlg.Client->layout()->addWidget(memo);
    dlg.Enter2ok(memo);
    dlg.Enter2ok(dlg.TxtNombre);
    WhenShown([&] {
        TypeText(memo, "Uno");
        PressKey(memo, Qt::Key_Return);
        TypeText(memo, "Dos");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(memo->toPlainText(), "Uno\nDos");
        PressKey(dlg.TxtNombre, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

// A number field that shows 0: a click selects its text, and with the caret
// after the 0 the first digit typed takes its place: 80, not 800.
TEST_F(DialogBase, TypingIntoANumberFieldThatShowsZero)
{
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.TxtPeso->setText("12");
    dlg.TxtNombre->setFocus();
    dlg.TxtPeso->setFocus(Qt::MouseFocusReason);
    dlg.TxtPeso->setCursorPosition(1);
    ASSERT_TRUE(WaitFor([&] { return dlg.TxtPeso->selectedText() == "12"; }, 5000));
    dlg.TxtPeso->setText("0");
    dlg.TxtPeso->setCursorPosition(1);
    TypeText(dlg.TxtPeso, "80");
    EXPECT_EQ(dlg.TxtPeso->text(), "80");
    dlg.close();
}

TEST_F(DialogBase, EscapeCancelsAndEnterToOkConfirms)
{
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    WhenShown([&] { PressKey(dlg.TxtNombre, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);

    dlg.Enter2ok(dlg.TxtNombre);
    WhenShown([&] { PressKey(dlg.TxtNombre, Qt::Key_Return, Qt::ShiftModifier); });
    WhenShown([&] { PressKey(dlg.TxtNombre, Qt::Key_Return); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST_F(DialogBase, NumericAndDateFieldFilters)
{
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    dlg.show();
    TypeText(dlg.TxtPeso, "7a2.5");
    EXPECT_EQ(dlg.TxtPeso->text(), "72,5");
    PressKey(dlg.TxtPeso, Qt::Key_Backspace);
    EXPECT_EQ(dlg.TxtPeso->text(), "72,");
    // Delete carries a control character in its text but types nothing: it
    // must reach the edit rather than be refused with a beep.
    dlg.TxtPeso->setCursorPosition(0);
    PressKey(dlg.TxtPeso, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    EXPECT_EQ(dlg.TxtPeso->text(), "2,");

    TypeText(dlg.TxtFecha, "12.5.2024.10.30");
    EXPECT_EQ(dlg.TxtFecha->text(), "12/5/2024 10:30");
    dlg.close();
}

// Ctrl+A selects the text of a field the user can type into; elsewhere in
// the dialog, a read-only field included, it opens the dictionary editor.
TEST_F(DialogBase, CtrlASelectsInATextFieldAndOpensTheDictionaryElsewhere)
{
    int opened = 0;
    Hooks().showDictionaryEditor = [&] { ++opened; };
    TDlgPrueba dlg("DlgTeclas", TBorderStyle::bsDialog);
    dlg.show();
    dlg.TxtNombre->setText("Ana María");
    dlg.TxtNombre->setCursorPosition(2);
    PressKey(dlg.TxtNombre, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dlg.TxtNombre->selectedText(), "Ana María");
    dlg.TxtNombre->setReadOnly(true);
    PressKey(dlg.TxtNombre, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(opened, 1);
    PressKey(dlg.Client, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(opened, 2);
    dlg.CtrlAAbreDiccionario = false;
    PressKey(dlg.Client, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(opened, 2);
    Hooks().showDictionaryEditor = nullptr;
    dlg.close();
}

TEST_F(DialogBase, PlacementNextToAControl)
{
    QWidget form;
    form.setGeometry(40, 40, 500, 400);
    auto* btn = new QWidget(&form);
    btn->setObjectName("Btn3");
    btn->setGeometry(100, 50, 80, 30);
    form.show();
    TDlgPrueba dlg("DlgSitio", TBorderStyle::bsDialog);
    dlg.resize(200, 150);
    dlg.ColocaSegunControl(btn, TAlign::alBottom);
    EXPECT_EQ(dlg.pos(), btn->mapToGlobal(QPoint(0, 30)));
    dlg.ColocaSegunBtn(&form, 3, TAlign::alRight);
    EXPECT_EQ(dlg.pos(), btn->mapToGlobal(QPoint(80, 0)));
}

TEST_F(DialogBase, AutoSizeOfPaintedButtons)
{
    TDlgPrueba dlg("DlgBotones", TBorderStyle::bsDialog);
    dlg.BtnOK->SetHint("Guardar|Guarda los cambios");
    EXPECT_EQ(dlg.BtnOK->Caption(), "Guardar");
    EXPECT_EQ(dlg.BtnOK->toolTip(), "Guarda los cambios");
    // The caption is measured in the face the button paints it in.
    QFont f(DesignFontFamily());
    f.setPointSize(10);
    const int text = QFontMetrics(f).horizontalAdvance("Guardar");
    dlg.BtnVrAutoSize(dlg.BtnOK);
    EXPECT_EQ(dlg.BtnOK->width(), text + 20);
    dlg.BtnOK->IconName = "Ok";
    dlg.BtnVrAutoSize(dlg.BtnOK);
    EXPECT_EQ(dlg.BtnOK->width(), text + 10 + 33);
    // An icon bar button always draws its icon square, a check button its
    // box, before the caption.
    PaintedImageButton bar(QStringLiteral("BtnVrExportar"), &dlg);
    PaintedImageButton check(QStringLiteral("BtnCbxSinAvisos"), &dlg);
    for (PaintedImageButton* b : {&bar, &check}) {
        b->resize(60, 33);
        b->SetHint("Guardar|");
        dlg.BtnVrAutoSize(b);
    }
    EXPECT_EQ(bar.width(), text + 10 + 33);
    EXPECT_EQ(check.width(), text + 33 + 10);
}

TEST_F(DialogBase, DisabledPaintedButtonDoesNotClick)
{
    TDlgPrueba dlg("DlgBotones", TBorderStyle::bsDialog);
    dlg.show();
    SetBtnImaEnabled(*dlg.BtnOK, false);
    dlg.BtnOK->Click();
    EXPECT_TRUE(dlg.isVisible());
    SetBtnImaEnabled(*dlg.BtnOK, true);
    dlg.BtnOK->Click();
    EXPECT_FALSE(dlg.isVisible());
}

// Bounds saved on a larger screen: the dialog comes back no larger than the
// work area, and wholly inside it once shown.
TEST_F(DialogBase, BoundsSavedOnALargerScreenFitTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ini->WriteInteger("DlgGrande", "Left", area.width() / 2);
    ini->WriteInteger("DlgGrande", "Top", area.height() / 2);
    ini->WriteInteger("DlgGrande", "Width", area.width() + 600);
    ini->WriteInteger("DlgGrande", "Height", area.height() + 400);
    TDlgPrueba dlg("DlgGrande", TBorderStyle::bsSizeable);
    dlg.show();
    EXPECT_TRUE(area.adjusted(15, 15, -15, -15).contains(dlg.frameGeometry()))
        << dlg.x() << "," << dlg.y() << " " << dlg.width() << "x" << dlg.height() << " in " << area.width() << "x"
        << area.height() << " frame " << dlg.frameGeometry().width() << "x" << dlg.frameGeometry().height();
    dlg.close();
}

// A sizeable dialog knows whether its place is remembered: not before its
// first closing without saved bounds, then always.
TEST_F(DialogBase, BoundsSavedOnceClosedOrRead)
{
    {
        TDlgPrueba dlg("DlgRecuerda", TBorderStyle::bsSizeable);
        dlg.FormCreate();
        EXPECT_FALSE(dlg.BoundsSaved());
        dlg.show();
        dlg.close();
        EXPECT_TRUE(dlg.BoundsSaved());
    }
    TDlgPrueba again("DlgRecuerda", TBorderStyle::bsSizeable);
    again.FormCreate();
    EXPECT_TRUE(again.BoundsSaved());
}
