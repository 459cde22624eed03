// The body-composition section of the record editor on a real data file: the
// model menu, manual entry in the grid, a reading from a fake analyser on a
// pseudo-terminal through the analyser dialog, a stored InBody record, row
// moves and the copy of the grid.
#include "patients/ui/PnlBioimpedancia.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitDlgTanitaSerie.h"

#include "../FakeAnalyser.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QThread>

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// The patient's record ID, also used as the Ref value in the records that belong to him.
const QString kPatient = QStringLiteral("12000001");

QByteArray Dc240Line(const char* weight)
{
    // Only the weight Wk varies. The height Hm is 178, deliberately unlike the card's 170, so
    // tests can see whether a reading changed the card. A weight of "0.0" gives a well-formed line
    // without a usable weight.
    return QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"DC-240\",SN,\"00000001\",Bt,0,GE,1,AG,46,Hm,178,Pt,1.5,Wk,%1,"
                          "FW,18.1,fW,18.7,MW,84.8,mW,80.7,sW,22,bW,4.1,wW,50.9,ww,49.2,MI,32.7,Sw,69.7,OV,48.5,"
                          "IF,11,rb,10410,rB,2488,rJ,16,rA,39,UF,490.6,VF,-36.6,RF,392.0,XF,-68.8,CS,5B\r\n")
        .arg(QLatin1String(weight))
        .toLatin1();
}

// A DC-240 found by its probe that sends `line` a little after "G1".
void ScriptDc240(FakeSerialDevice& d, QByteArray line)
{
    // The line is captured by value and sent 200 ms after "G1", which gets no direct reply.
    // Commands without a case of their own are acknowledged by their echo.
    d.setScript([&d, line](const QByteArray& c) -> QByteArray {
        if (c == "s?")
            return "S0,1,\"DC-240\"\r\n";
        if (c == "S?")
            return "S0\r\n";
        if (c == "G1") {
            d.pushLater(line, 200);
            return {};
        }
        return c + "\r\n";
    });
}

// Holds a real editor, its body-composition section and a data file with one patient. Tests drive
// the widgets as a user would and then check the result in the grid, in the settings and in the
// data file itself.
class BioimpedanciaSectionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [this] { ++beeps; };
        editor = NewRecordEditor(*context);
        // The editor's clock is fixed at 4 March 2026, 10:00. This makes the date of a new record
        // predictable and gives a patient born on 1 January 1980 the age of 46.
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        bio = static_cast<TPnlBioimpedancia*>(editor->Section(QStringLiteral("PnlBioimpedancia")));
        ASSERT_TRUE(bio);
        // A man born on 1 January 1980 with a card height of 170 cm and a
        // weight check of 120 kg and 172 cm.
        post(kPatient, QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|FechaNacimiento:")
                           + FloatToGeneralText(EncodeDate(1980, 1, 1)) + QStringLiteral("|Altura:170|"));
        post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:")
                                             + FloatToGeneralText(EncodeDate(2026, 3, 1))
                                             + QStringLiteral("|Peso:120|Altura:172|"));
        // Loads the patient after both records are posted, so that the loaded set holds the card
        // and the weight check.
        ASSERT_TRUE(context->facade().CargarPacienteID(kPatient, false));
    }
    void TearDown() override
    {
        // The editor works on the context and must be released before the base class takes its
        // fixture apart.
        editor.reset();
        ProgramFixture::TearDown();
    }
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    QString dataFile() const { return root.path() + QStringLiteral("/Datos/Datos.QB11"); }
    // Counts in the data file itself and not through the facade, so it sees what was really
    // stored.
    int Count() { return Sqlite3(dataFile(), QStringLiteral("SELECT count(*) FROM Main WHERE Campos LIKE '%|Tabla:BioImpedancia|%'")).toInt(); }
    QString StoredBio()
    {
        // Returns the text of the body-composition record. Tests call it when they expect exactly
        // one; Count() is the check for that.
        return Sqlite3(dataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Campos LIKE '%|Tabla:BioImpedancia|%'"));
    }
    // The grid row (1: the date) of an item.
    int RowOf(const QString& item)
    {
        // Rows are numbered from 1, so 0 is free to mean that the item isn't listed. Tests use it
        // both to find a row and to prove that one is absent.
        for (int i = 0; i < bio->Rows().size(); ++i)
            if (bio->Rows()[i].key == item)
                return i + 1;
        return 0;
    }
    // The item must be in the grid: RowOf is one more than the table's own row, and 0 would ask
    // the table for row -1, for which it returns null.
    QString Shown(const QString& item) { return bio->GrdBioImpedancia->item(RowOf(item) - 1, 1)->text(); }
    // Types as a user does: the first character is pressed on the grid and opens the editor, the
    // rest goes into the field and Enter confirms. For "80.5" the grid gets 8 and the field gets
    // 0.5. The text must not be empty.
    void TypeInto(const QString& item, const QString& text)
    {
        bio->SelectGridRow(RowOf(item));
        PressKey(bio->GrdBioImpedancia, text[0].unicode(), Qt::NoModifier, text.left(1));
        ASSERT_TRUE(bio->EditorAbierto());
        TypeText(bio->TxtBioimpedancia, text.mid(1));
        PressKey(bio->TxtBioimpedancia, Qt::Key_Return);
    }
    // The reading's dialog: the fake device's port, short waits, the
    // clothes weight typed, then "Conectar"; the dialog is saved as
    // screenshot `shot` when named.
    void ReadFrom(FakeSerialDevice& device, const QString& ropa, const QString& shot = {})
    {
        // Captures the device by reference, so the device must live until the dialog is done. The
        // port list is cut down to the fake device, which keeps the scan away from real ports.
        bio->PrepararDialogo = [&device](TDlgTanitaSerie& dlg) {
            dlg.ListarPuertos = [&device] { return QStringList{device.portName()}; };
            dlg.PrepararLector = [](TanitaReader& r) {
                r.waitMs = [](int ms) { FakeDeviceBase::Settle(ms / 10); };
            };
        };
        // Registers what to do once the dialog appears, so ReadFrom has to come before Execute,
        // which opens it.
        WhenShown([this, ropa, shot] {
            TDlgTanitaSerie& dlg = bio->DlgTanitaSerie();
            // Taken before anything is typed, so it shows what the editor filled in, including the
            // clothes weight remembered from last time.
            dialogSeen = s(dlg.txtEdad->text() + u';' + dlg.CboSexo->currentText() + u';' + dlg.txtAltura->text() + u';'
                           + dlg.CboEquipos->currentText() + u';' + dlg.txtPesoDeLaRopa->text());
            dialogEnabled = dlg.txtEdad->isEnabled() || dlg.CboSexo->isEnabled();
            dlg.txtPesoDeLaRopa->setText(ropa);
            if (!shot.isEmpty())
                SaveScreenshot(&dlg, shot);
            // This click sets the reading off, whatever the button's name suggests: the tests get
            // their record with no other click.
            dlg.BtnCancelar->Click();
        });
    }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlBioimpedancia* bio = nullptr;
    QStringList messages;
    int beeps = 0;
    std::string dialogSeen;
    bool dialogEnabled = true;
};

} // namespace

TEST_F(BioimpedanciaSectionTest, ManualEntryOfOtrosSegmentalIsTypedAndStored)
{
    editor->TanitaManual = true;
    QStringList offered;
    // The action waits for the menu that Prepare opens, so it is registered before that call.
    WhenMenuShown([&offered](TDlgMenu* menu) {
        for (const MenuEntry& e : menu->Entries())
            offered << e.text;
        SaveScreenshot(menu, QStringLiteral("DlgEditComun-Bioimpedancia-model-menu"));
        menu->ClickItem(MenuItem(*menu, QStringLiteral("Otros Segmental")));
    });
    ASSERT_EQ(editor->Prepare(QStringLiteral("Bioimpedancia"), 0), -1);
    EXPECT_EQ(offered.size(), 8);
    EXPECT_EQ(s(bio->StrTipoTanita), "418");
    EXPECT_TRUE(bio->EsOtrosSegmental);
    EXPECT_EQ(editor->HelpContext, 1031);
    // The editor isn't shown yet, so isVisible() would be false for every child; isVisibleTo tells
    // whether the button would appear with it.
    EXPECT_TRUE(editor->BtnCopiar->isVisibleTo(editor.get()));
    EXPECT_GT(RowOf(QStringLiteral("Cintura")), 0);
    EXPECT_GT(RowOf(QStringLiteral("EstadoFisiologico")), 0);
    EXPECT_GT(RowOf(QStringLiteral("tRpmm")), 0);
    // The newest height of the loaded records, the date now.
    EXPECT_EQ(s(Shown(QStringLiteral("Altura"))),
              s(FloatToGeneralText(context->facade().BuscaValor(QStringLiteral("Altura"), QString(), 0, 0))));
    EXPECT_EQ(s(Shown(QStringLiteral("Fecha"))), "04/03/26 10:00");

    editor->show();
    QApplication::processEvents();
    TypeInto(QStringLiteral("Peso"), QStringLiteral("80.5"));
    EXPECT_FALSE(bio->EditorAbierto());
    EXPECT_EQ(bio->CurrentGridRow(), RowOf(QStringLiteral("Peso")) + 1); // Enter steps on
    EXPECT_EQ(s(Shown(QStringLiteral("Peso"))), "80,5");
    EXPECT_TRUE(Shown(QStringLiteral("PorFAT")).isEmpty()); // no fat mass yet
    TypeInto(QStringLiteral("MG"), QStringLiteral("20"));
    // Derived from the two typed values: 20 / 80,5 gives 24,84 per cent fat, and 80,5 - 20 leaves
    // 60,50 of fat-free mass.
    EXPECT_EQ(s(Shown(QStringLiteral("PorFAT"))), "24,84");
    EXPECT_EQ(s(Shown(QStringLiteral("MLG"))), "60,50");
    TypeInto(QStringLiteral("EstadoFisiologico"), QStringLiteral("5"));
    TypeInto(QStringLiteral("Altura"), QStringLiteral("179"));

    // A whole number refuses a decimal comma with its reason, the editor
    // staying open and nothing stored; a date must read.
    const int before = beeps;
    // The record text and the shown value are kept so that, after Escape, both can be proved
    // untouched by the refused entry.
    const QString regBefore = editor->sReg;
    const QString shownBefore = Shown(QStringLiteral("MB"));
    TypeInto(QStringLiteral("MB"), QStringLiteral("1,6"));
    EXPECT_EQ(beeps, before + 1);
    ASSERT_TRUE(bio->EditorAbierto());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("No parece ser un \"NUMERO ENTERO\" valido")));
    PressKey(bio->TxtBioimpedancia, Qt::Key_Escape);
    EXPECT_EQ(s(editor->sReg), s(regBefore));
    EXPECT_EQ(s(Shown(QStringLiteral("MB"))), s(shownBefore));
    bio->SelectGridRow(1);
    // Backspace opens the editor on the date row. Neither day 32 nor month 13 exists, so Enter
    // must leave the editor open with a message.
    PressKey(bio->GrdBioImpedancia, Qt::Key_Backspace);
    ASSERT_TRUE(bio->EditorAbierto());
    bio->TxtBioimpedancia->setText(QStringLiteral("32/13/2026"));
    PressKey(bio->TxtBioimpedancia, Qt::Key_Return);
    EXPECT_TRUE(bio->EditorAbierto());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("No parece ser una FECHA valida")));
    // Left in the open editor without Enter, so the closing click has to confirm it. It must come
    // back from the file as 03/03/2026 09:15.
    bio->TxtBioimpedancia->setText(QStringLiteral("3/3/2026 9:15"));
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Bioimpedancia-OtrosSegmental"));

    // OK takes the value still being typed.
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    const QString stored = StoredBio();
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Ref"))), "12000001");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Peso"))), "80,5");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("IndiceMuscular"))), "12");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("PorFAT"))), "24,84");
    EXPECT_EQ(s(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), GetRegFloat(stored, QStringLiteral("Fecha")))),
              "03/03/2026 09:15");
    EXPECT_TRUE(editor->sID.startsWith(QStringLiteral("13")));
    // The card takes the record's height when it differs.
    EXPECT_EQ(s(GetRegStr(context->facade().GetReg(kPatient), QStringLiteral("Altura"))), "179");
}

TEST_F(BioimpedanciaSectionTest, ACancelledModelMenuWritesNothing)
{
    // Both ways in, manual entry and a reading from the device, ask for the model first. The
    // hook's 0 means no choice, and Execute must then return 2 without showing the editor.
    for (bool manual : {true, false}) {
        editor->TanitaManual = manual;
        bio->ChooseModel = [](const QString& title, const QStringList& items) {
            EXPECT_EQ(s(title), "Elija tipo...");
            EXPECT_GE(items.size(), 8);
            return 0;
        };
        EXPECT_EQ(editor->Execute(QStringLiteral("Bioimpedancia"), 0), 2);
        EXPECT_FALSE(editor->isVisible());
    }
    EXPECT_EQ(Count(), 0);
}

TEST_F(BioimpedanciaSectionTest, ADc240ReadingBecomesOneRecord)
{
    // The remembered clothes weight, which the dialog must offer before the test types 1,5 over
    // it.
    context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("txtPesoDeLaRopa"), QStringLiteral("1"));
    FakeSerialDevice device;
    ScriptDc240(device, Dc240Line("103.5"));
    editor->TanitaManual = false;
    bio->ChooseModel = [](const QString&, const QStringList& items) {
        // The menu counts from 1 and the list from 0, hence the added 1. If the model weren't
        // offered, indexOf would give -1 and the sum 0, which counts as a cancelled menu.
        return int(items.indexOf(QStringLiteral("Tanita DC-240MA"))) + 1;
    };
    ReadFrom(device, QStringLiteral("1,5"), QStringLiteral("DlgTanitaSerie-from-editor"));
    EXPECT_EQ(editor->Execute(QStringLiteral("Bioimpedancia"), 0), 1);
    EXPECT_FALSE(editor->isVisible());
    // Age 46 follows from the birth date and the fixed clock, and the height is the card's 170
    // rather than the 172 of the weight check. The check below expects age and sex to be locked.
    EXPECT_EQ(dialogSeen, "46;Masculino;170;Tanita DC-240MA;1");
    EXPECT_FALSE(dialogEnabled);
    // The typed 1,5 reaches the device with a decimal point and padded zeros.
    EXPECT_TRUE(device.received().contains(QStringLiteral("D001.5")));

    ASSERT_EQ(Count(), 1);
    const QString stored = StoredBio();
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("TipoEquipo"))), "19");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Peso"))), "103,5");
    // The raw line is kept in the record with each comma turned into a # sign: the start
    // {0,16,~0,1, is stored as {0#16#~0#1#.
    EXPECT_TRUE(GetRegStr(stored, QStringLiteral("Serial")).startsWith(QStringLiteral("{0#16#~0#1#")));
    EXPECT_TRUE(GetRegStr(stored, QStringLiteral("Serial")).contains(QStringLiteral("#MO#\"DC-240\"#")));
    EXPECT_FALSE(GetRegStr(stored, QStringLiteral("SMMe")).isEmpty()); // derived
    EXPECT_FALSE(GetRegBool(stored, QStringLiteral("Muestra"), false));
    EXPECT_EQ(s(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("txtPesoDeLaRopa"), QString())), "1,5");
    // The card's 170 has been replaced by the 178 of the device's line.
    EXPECT_EQ(s(GetRegStr(context->facade().GetReg(kPatient), QStringLiteral("Altura"))), "178");
    // The loaded patient holds the new reading.
    EXPECT_EQ(context->facade().BuscaValor(QStringLiteral("Peso"), QStringLiteral("BioImpedancia"), 0, 0), 103.5);
}

TEST_F(BioimpedanciaSectionTest, AZeroWeightReadingWritesNothingButTheClothesWeight)
{
    FakeSerialDevice device;
    ScriptDc240(device, Dc240Line("0.0"));
    editor->TanitaManual = false;
    bio->ChooseModel = [](const QString&, const QStringList& items) {
        return int(items.indexOf(QStringLiteral("Tanita DC-240MA"))) + 1;
    };
    ReadFrom(device, QStringLiteral("2"));
    EXPECT_EQ(editor->Execute(QStringLiteral("Bioimpedancia"), 0), 2);
    EXPECT_EQ(Count(), 0);
    // The clothes weight is remembered even though the reading was dropped, while the card keeps
    // 170 and doesn't take the line's 178.
    EXPECT_EQ(s(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("txtPesoDeLaRopa"), QString())), "2");
    EXPECT_EQ(s(GetRegStr(context->facade().GetReg(kPatient), QStringLiteral("Altura"))), "170");
}

TEST_F(BioimpedanciaSectionTest, TheAnalyserDialogsListsAreDrawnByTheEditor)
{
    TDlgTanitaSerie& dlg = bio->DlgTanitaSerie();
    EXPECT_EQ(&dlg, &bio->DlgTanitaSerie()); // kept
    QComboBox* box = dlg.CboEquipos;
    // Painted on black, so a highlight colour found afterwards must come from the delegate. The
    // option marks the entry as selected and enabled, which is the state that uses that colour.
    QImage image(120, 24, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 24);
        option.state = QStyle::State_Selected | QStyle::State_Enabled;
        box->itemDelegate()->paint(&painter, option, box->model()->index(0, 0));
    }
    // The pixel lies close to the lower right corner, away from where the text starts, so it shows
    // the background of the entry.
    EXPECT_EQ(image.pixelColor(118, 22), box->palette().color(QPalette::Active, QPalette::Highlight));
    // The model numbers start at 1 and the box's entries at 0.
    dlg.CboEquipos->setCurrentIndex(ttDC240 - 1);
    dlg.show();
    SaveScreenshot(&dlg, QStringLiteral("DlgTanitaSerie-drawn-lists"));
    dlg.reject();
}

TEST_F(BioimpedanciaSectionTest, AStoredInBodyRecordIsListedEditedMovedAndCopied)
{
    QString reg = QStringLiteral("|Ref:12000001|Tabla:BioImpedancia|TipoEquipo:9|Fecha:")
                  + FloatToGeneralText(EncodeDateTime(2026, 3, 2, 9, 30, 0, 0)) + u'|';
    // Fills the record from a sample line the same way as a real reading would; the muscle mass is
    // then overwritten with a value of two decimals, which the grid can't show in full.
    ProcesaResultadoTanita(reg, Bioimpedancia::GetTanitaVirtual(ttIB570), QStringLiteral("IB570"), BioPatient{true, EncodeDate(1980, 1, 1)});
    SetRegStr(reg, QStringLiteral("MasaMuscular"), QStringLiteral("60,25"));
    post(QStringLiteral("13000002"), reg);
    // The record was posted after SetUp loaded the patient, so he is loaded again to include it.
    context->facade().CargarPacienteID(kPatient, false);

    ASSERT_EQ(editor->Prepare(QString(), 13000002), -1);
    EXPECT_EQ(s(editor->windowTitle()), "Editar... Composición Corporal");
    EXPECT_EQ(s(Shown(QStringLiteral("Fecha"))), "02/03/26 09:30");
    EXPECT_EQ(s(Shown(QStringLiteral("Peso"))), "80,5");
    // One decimal is shown, so the stored 60,25 appears as 60,3. The stored text must not be
    // replaced by this rounded one when the record is saved.
    EXPECT_EQ(s(Shown(QStringLiteral("MasaMuscular"))), "60,3");
    EXPECT_GT(RowOf(QStringLiteral("RLimp")), 0);
    EXPECT_EQ(RowOf(QStringLiteral("Cintura")), 0); // not measured
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Bioimpedancia-InBody"));

    // The copy of the grid.
    editor->BtnCopiar->Click();
    // Rows are separated by CR LF and columns by tabs, with the headings in the first row.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(s(lines.first()), "CAMPO\tVALOR\tUNIDAD");
    EXPECT_EQ(s(lines.at(1)), "Fecha\t02/03/26 09:30\tdd/mm/aa hh:mm");

    // Ctrl on the date row marks nothing; Ctrl on the weight row marks it and
    // Ctrl on row 2 moves it there; the order is kept for the next load.
    bio->SelectGridRow(1);
    PressKey(bio->GrdBioImpedancia, Qt::Key_Control, Qt::ControlModifier);
    // 0 means that no row is marked. The date therefore can't be moved from row 1.
    EXPECT_EQ(bio->DragRow, 0);
    const int peso = RowOf(QStringLiteral("Peso"));
    // The weight must start below row 2, or the move to row 2 would prove nothing.
    ASSERT_GT(peso, 2);
    bio->SelectGridRow(peso);
    PressKey(bio->GrdBioImpedancia, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(bio->DragRow, peso);
    bio->SelectGridRow(2);
    PressKey(bio->GrdBioImpedancia, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(RowOf(QStringLiteral("Peso")), 2);
    EXPECT_EQ(bio->DragRow, 2);
    // The mark follows the row to its new place and then clears by itself after a while, so the
    // test waits for it instead of pressing another key.
    EXPECT_TRUE(WaitFor([this] { return bio->DragRow == 0; }));
    EXPECT_EQ(context->appIni().ReadInteger(QStringLiteral("DlgEditComun_GrdBioImpedancia"), QStringLiteral("Peso"), 0), 2);

    // Editing one value writes that value only: the others keep their text.
    TypeInto(QStringLiteral("Altura"), QStringLiteral("180"));
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    const QString stored = StoredBio();
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Altura"))), "180");
    // Still 60,25 and not the 60,3 on display: saving writes the edited height and leaves the rest
    // of the record's text alone.
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("MasaMuscular"))), "60,25");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Serial"))), s(GetRegStr(reg, QStringLiteral("Serial"))));

    ASSERT_EQ(editor->Prepare(QString(), 13000002), -1);
    // A fresh Prepare builds the grid again, so the weight can be in row 2 just because its
    // position was read back from the settings.
    EXPECT_EQ(RowOf(QStringLiteral("Peso")), 2);
    editor->BtnCancelarClick();
}

TEST_F(BioimpedanciaSectionTest, TheSampleReadingExistsOnlyInDeveloperBuilds)
{
    // The option "Debug" with Shift held takes the sample line instead of the analyser.
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    // The option is added to the program's shared command line, which outlives this test, so it is
    // removed again right after Execute.
    options.Elementos.append({QStringLiteral("Debug"), true});
    editor->TanitaManual = false;
    bio->ShiftPulsado = [] { return true; };
    bio->ChooseModel = [](const QString&, const QStringList& items) {
        return int(items.indexOf(QStringLiteral("Tanita DC-240MA"))) + 1;
    };
    // Stays false in a developer build, where the sample line is taken without opening the dialog.
    // In the other build the dialog must appear, and cancelling it stores nothing.
    bool dialogShown = false;
#ifndef Q11_DEVELOPER_TOOLS
    // A release build shows the analyser dialog, which is cancelled here.
    WhenShown([this, &dialogShown] {
        dialogShown = true;
        bio->DlgTanitaSerie().reject();
    });
#endif
    const int result = editor->Execute(QStringLiteral("Bioimpedancia"), 0);
    options.Elementos.removeLast();
#ifdef Q11_DEVELOPER_TOOLS
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(dialogShown);
    const QString stored = StoredBio();
    // The stored record carries the sample mark, so it can be told from a real measurement, which
    // the reading from the fake device must not carry.
    EXPECT_TRUE(GetRegBool(stored, QStringLiteral("Muestra"), false));
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("TipoEquipo"))), "19");
    EXPECT_EQ(s(GetRegStr(stored, QStringLiteral("Peso"))), "103,5");
#else
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(Count(), 0);
#endif
}
