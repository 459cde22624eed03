// The weight-check, calorimetry, percentile and risk sections of the record
// editor on a real data file with a loaded patient.
#include "patients/MeasurementRecords.h"
#include "patients/UnitLibBio.h"
#include "patients/ui/PnlMedidas.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Keeps one editor for the whole test and a list of the messages it raised. A test stores a card
// and any earlier records, reloads the patient so that the editor sees them, opens a section by
// its kind, types into the fields and presses the button. What was saved is then read back from
// the data file.
class MeasurementRecordSectionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Answers 1 to every dialog, so a message never holds up the test; its title and text are
        // kept for checking.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [] {};
        editor = NewRecordEditor(*context);
        // A fixed clock makes the date proposed for new records, and the ages worked out from it,
        // the same on every run.
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
    }
    void TearDown() override
    {
        // The editor was built on the context, so it is released before the base class takes that
        // down.
        editor.reset();
        ProgramFixture::TearDown();
    }

    // A man born on 1 January 1986 (40 on the records' dates) whose card
    // holds a height of 172; `birth` false: no birth date.
    void LoadPatient(bool birth = true)
    {
        QString card = QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|Altura:172|");
        if (birth)
            SetRegFloat(card, QStringLiteral("FechaNacimiento"), EncodeDate(1986, 1, 1));
        // Posting changes only the stored card. The reload after it brings the new values into the
        // loaded patient, from which the sections take height, sex and birth date.
        post(QStringLiteral("12000001"), card);
        reload();
    }
    void reload() { ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false)); }
    // As in reload, the assertion is fatal only inside the helper: the test is marked as failed
    // but carries on.
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    // Opens a section without waiting for the user, so the test can press the buttons itself. A
    // kind with id 0 starts a new record; an empty kind with an id edits that record, whose own
    // kind picks the panel. The cast holds only for the measurement sections, so do not open other
    // kinds through this helper.
    TPnlMedidas* Open(const QString& kind, qint64 id = 0)
    {
        // Cleared on each opening, so a count of one message refers to this opening alone.
        messages.clear();
        // -1 means the section was prepared and can be shown.
        EXPECT_EQ(editor->Prepare(kind, id), -1) << kind.toStdString();
        editor->show();
        return static_cast<TPnlMedidas*>(editor->ActivePanel);
    }
    // Counts by searching the packed text of each record. The closing bar is part of the pattern,
    // so a table whose name merely begins with the given one is not counted.
    int Count(const QString& tabla)
    {
        return context->data()
            .Db()
            .scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Campos LIKE '%|Tabla:") + tabla + QStringLiteral("|%'"))
            .toInt();
    }
    // Follows the editor's current id, so it is useful after a successful save; a new record that
    // was refused or cancelled still has the id "0".
    QString Saved() { return context->facade().GetReg(editor->sID); }

    std::unique_ptr<TDlgEditComun> editor;
    QStringList messages;
};

// Works on record texts alone, with no window or data file. It shows how the three kinds differ:
// rounding, the source of the basal figure, and what happens to a derived item when its
// measurements are missing.
TEST(MeasurementRecordsTest, DerivedItemsOfTheThreeRecords)
{
    const TDateTime fecha = EncodeDate(2026, 3, 4);
    const TDateTime nacido = EncodeDate(1986, 1, 1);
    // The index and basal energy start with wrong values to prove that they are replaced: 80 /
    // 1.8² = 24.69 gives 24,7, and 66.4 + 13.7 x 80 + 5 x 180 - 6.8 x 40 = 1790.4 gives 1790.
    QString peso = QStringLiteral("|Peso:80|Altura:180|IMC:1|MB:1|");
    SetRegFloat(peso, QStringLiteral("Fecha"), fecha);
    DerivaRegistroDeMedidas(MeasurementKind::ControlDePeso, peso, true, nacido);
    EXPECT_EQ(GetRegStr(peso, QStringLiteral("IMC")), QStringLiteral("24,7"));
    EXPECT_EQ(GetRegStr(peso, QStringLiteral("MB")), QStringLiteral("1790"));
    // A measurement that is no longer there takes its derived items with it.
    SetRegStr(peso, QStringLiteral("Altura"), QStringLiteral("0"));
    DerivaRegistroDeMedidas(MeasurementKind::ControlDePeso, peso, true, nacido);
    EXPECT_FALSE(peso.contains(QStringLiteral("|IMC:")));
    EXPECT_FALSE(peso.contains(QStringLiteral("|MB:")));

    // For calorimetry the basal energy is the measured MBC, copied as it is. The record has no
    // date, and none is needed for this.
    QString calor = QStringLiteral("|Peso:80|Altura:180|MBC:1650|");
    DerivaRegistroDeMedidas(MeasurementKind::Calorimetria, calor, true, nacido);
    EXPECT_EQ(GetRegStr(calor, QStringLiteral("MB")), QStringLiteral("1650"));
    EXPECT_EQ(GetRegStr(calor, QStringLiteral("IMC")), QStringLiteral("24,7"));

    QString perc = QStringLiteral("|Peso:27|Altura:120|");
    // This kind stores its index as BMI and does not round it to one decimal: 27 / 1.2² is exactly
    // 18.75.
    DerivaRegistroDeMedidas(MeasurementKind::Percentiles, perc, false, nacido);
    EXPECT_EQ(GetRegStr(perc, QStringLiteral("BMI")), QStringLiteral("18,75"));
    perc = QStringLiteral("|Peso:27,3|Altura:121|");
    DerivaRegistroDeMedidas(MeasurementKind::Percentiles, perc, false, nacido);
    // 27.3 / 1.21² has no short decimal form, so the comparison is within a tolerance and shows
    // that the full precision is kept.
    EXPECT_NEAR(GetRegFloat(perc, QStringLiteral("BMI")), 27.3 / (1.21 * 1.21), 1e-12);
    perc = QStringLiteral("|Peso:27|");
    DerivaRegistroDeMedidas(MeasurementKind::Percentiles, perc, false, nacido);
    // Unlike the index of a weight check, which is removed, this one stays in the record as "0"
    // when the height is missing.
    EXPECT_EQ(GetRegStr(perc, QStringLiteral("BMI")), QStringLiteral("0"));

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Either decimal mark and surrounding spaces are accepted. Zero, negatives, empty text, two
    // marks and letters are refused, and after a refusal the value must be 0.
    for (const Case& c : {Case{"72.5", true, 72.5}, Case{"72,5", true, 72.5}, Case{" 80 ", true, 80},
                          Case{"-3", false, 0}, Case{"0", false, 0}, Case{"", false, 0}, Case{"7,2,5", false, 0},
                          Case{"abc", false, 0}}) {
        double v = 0;
        EXPECT_EQ(LeeMedidaPositiva(QString::fromUtf8(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Starts with an outdated risk of 99 so that the first call, which cannot work one out, must also
// take the old one away.
TEST(MeasurementRecordsTest, RiskNeedsTheBirthDateAndWritesTheIndexOnlyWithWeightAndHeight)
{
    // Day 46085 and the birth date used below make the patient 56. In the two coded items 1 means
    // yes and 2 means no, so this is a smoker without diabetes.
    QString reg = QStringLiteral("|Fecha:46085|Cintura:94|Sistolica:140|Diastolica:90|ColesterolTotal:240|"
                                 "ColesterolHdl:35|TabaquismoId:1|IdDiabetes:2|Riesgo:99|");
    // A birth date of 0 stands for none: no age, so the function returns false and leaves no risk
    // in the record.
    EXPECT_FALSE(DerivaRegistroDeRiesgo(reg, true, 0));
    EXPECT_FALSE(reg.contains(QStringLiteral("|Riesgo:")));
    EXPECT_FALSE(reg.contains(QStringLiteral("|IMC:")));
    ASSERT_TRUE(DerivaRegistroDeRiesgo(reg, true, EncodeDate(1970, 1, 1)));
    // The HDL is read under its other spelling.
    EXPECT_EQ(GetRegInt(reg, QStringLiteral("Riesgo"), -1),
              RiesgoFramingham(true, false, true, 56, 240, 35, 140, 90));
    SetRegStr(reg, QStringLiteral("Peso"), QStringLiteral("90"));
    DerivaRegistroDeRiesgo(reg, true, EncodeDate(1970, 1, 1));
    // Weight alone is not enough for the index, and no placeholder is written.
    EXPECT_FALSE(reg.contains(QStringLiteral("|IMC:")));
    SetRegStr(reg, QStringLiteral("Altura"), QStringLiteral("180"));
    DerivaRegistroDeRiesgo(reg, true, EncodeDate(1970, 1, 1));
    // 90 / 1.8² = 27.78, rounded to one decimal.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("IMC")), QStringLiteral("27,8"));
}

// Covers a new record through the real modal call, then a cancelled one and an edit through Open,
// and ends by counting the stored records.
TEST_F(MeasurementRecordSectionsTest, WeightCheckCarriesTheCardHeightAndStoresWhatWasTyped)
{
    LoadPatient();
    TPnlMedidas* pnl = nullptr;
    // Has to be arranged before Execute, which does not return until the editor closes; the steps
    // run from inside that call and their last click ends it.
    WhenShown([&] {
        pnl = static_cast<TPnlMedidas*>(editor->ActivePanel);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Añadir... Control de Peso"));
        EXPECT_EQ(editor->HelpContext, 1032);
        // No measurement exists yet, so the height comes from the card.
        EXPECT_EQ(pnl->Edit(QStringLiteral("Altura"))->text(), QStringLiteral("172"));
        EXPECT_EQ(pnl->Edit(QStringLiteral("Fecha"))->text(), QStringLiteral("04/03/2026 10:00:00"));
        EXPECT_EQ(editor->focusWidget(), pnl->Edit(QStringLiteral("Altura")));
        EXPECT_EQ(pnl->Label(QStringLiteral("Peso"))->text(), QStringLiteral("Peso (kg)"));
        // Typed with a point, set as text: read with either mark.
        pnl->Edit(QStringLiteral("Peso"))->setText(QStringLiteral("72.5"));
        pnl->Edit(QStringLiteral("Altura"))->setText(QStringLiteral("180"));
        SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-ControlDePeso-new"));
        editor->BtnOKClick();
    });
    // Returns 1 because the click on OK passed its checks and saved.
    ASSERT_EQ(editor->Execute(QStringLiteral("Control de Peso"), 0), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QString reg = Saved();
    // The kind shown to the user and the table name stored differ: a weight check is kept under
    // "PesoIdeal".
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("PesoIdeal"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    // Typed with a point, stored with a comma. The index is 72.5 / 1.8² = 22.38, so 22,4.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Peso")), QStringLiteral("72,5"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("IMC")), QStringLiteral("22,4"));
    // 66.4 + 13.7 x 72.5 + 5 x 180 - 6.8 x 40 = 1687.65
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("MB")), QStringLiteral("1688"));

    // Kept now because opening another record changes the editor's id.
    const QString id = editor->sID;
    // The next weight check starts from the newest height, not the card's.
    pnl = Open(QStringLiteral("Control de Peso"));
    EXPECT_EQ(pnl->Edit(QStringLiteral("Altura"))->text(), QStringLiteral("180"));
    editor->BtnCancelarClick();

    // Edited: a new weight gives a new index and basal energy.
    pnl = Open(QString(), id.toLongLong());
    // The kind was passed empty, so the panel was chosen from the stored record.
    ASSERT_EQ(pnl->objectName(), QStringLiteral("PnlControlDePeso"));
    pnl->Edit(QStringLiteral("Peso"))->setText(QStringLiteral("80"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    // Both derived items are worked out again on saving, from the new weight and the stored height
    // of 180.
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("IMC")), QStringLiteral("24,7"));
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("MB")), QStringLiteral("1790"));
    // One record: the edit replaced the first and the cancelled one was never stored.
    EXPECT_EQ(Count(QStringLiteral("PesoIdeal")), 1);
}

// Each case leaves one or two fields wrong and expects one message, about the field checked first.
TEST_F(MeasurementRecordSectionsTest, ChecksRefuseInTheirOrderAndStoreNothing)
{
    LoadPatient();
    // Fields not listed in typed keep what the section proposes, such as the card's height of 172,
    // so a case names only what it needs.
    struct Case
    {
        QString kind;
        QList<QPair<QString, QString>> typed;
        QString item;    // the field refused
        QString message; // a part of its message
    };
    const QString pct = QString::fromUtf8("Percentiles Pediátricos");
    // Two cases have two faults each, to fix the order: the date is checked before the height, and
    // the height before the weight. The calorimetry case fails on a field left empty, the
    // percentiles one on a negative fold, and the risk one on a zero.
    for (const Case& c : QList<Case>{
             // The height is checked before the weight.
             {QStringLiteral("Control de Peso"), {{QStringLiteral("Altura"), QStringLiteral("0")}, {QStringLiteral("Peso"), QStringLiteral("x")}},
              QStringLiteral("Altura"), QStringLiteral("\"Altura (cm)\" no parece correcto")},
             {QStringLiteral("Control de Peso"), {{QStringLiteral("Peso"), QStringLiteral("-70")}},
              QStringLiteral("Peso"), QStringLiteral("\"Peso (kg)\"")},
             {QStringLiteral("Control de Peso"), {{QStringLiteral("Fecha"), QStringLiteral("nada")}, {QStringLiteral("Altura"), QStringLiteral("0")}},
              QStringLiteral("Fecha"), QStringLiteral("FECHA")},
             {QString::fromUtf8("Calorimetría"), {{QStringLiteral("Peso"), QStringLiteral("70")}},
              QStringLiteral("MBC"), QString::fromUtf8("\"Metabolismo Basal por Calorimetría\"")},
             {pct, {{QStringLiteral("Peso"), QStringLiteral("27")}, {QStringLiteral("Altura"), QStringLiteral("120")},
                    {QStringLiteral("PerimetroBrazo"), QStringLiteral("18")}, {QStringLiteral("PliegueTriceps"), QStringLiteral("-1")}},
              QStringLiteral("PliegueTriceps"), QStringLiteral("\"Pliegue Triceps (mm.)\"")},
             {QStringLiteral("Riesgo"), {{QStringLiteral("Cintura"), QStringLiteral("94")}, {QStringLiteral("Sistolica"), QStringLiteral("120")},
                    {QStringLiteral("Diastolica"), QStringLiteral("80")}, {QStringLiteral("ColesterolTotal"), QStringLiteral("200")},
                    {QStringLiteral("ColesterolHdl"), QStringLiteral("0")}},
              QStringLiteral("ColesterolHdl"), QStringLiteral("\"Colesterol HDL\" no parece correcto")},
         }) {
        TPnlMedidas* pnl = Open(c.kind);
        for (const auto& [item, text] : c.typed)
            pnl->Edit(item)->setText(text);
        editor->BtnOKClick();
        EXPECT_TRUE(editor->isVisible()) << c.item.toStdString();
        ASSERT_EQ(messages.size(), 1) << c.item.toStdString();
        EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
        // The focus goes to the refused field, so the user can correct it at once.
        EXPECT_EQ(editor->focusWidget(), pnl->Edit(c.item)) << c.item.toStdString();
        // The id is still that of a record not yet stored.
        EXPECT_EQ(editor->sID, QStringLiteral("0"));
        // Closes the refused section so that the next case starts from a new one.
        editor->BtnCancelarClick();
    }
    // The only record this test posts is the patient, whose id begins with 12, so a single row
    // here would mean that a refused section was saved.
    EXPECT_EQ(context->data().Db().scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Id LIKE '13%'")).toInt(), 0);
}

// The sections share one patient and one day on purpose: what the first stores is what the next
// ones find.
TEST_F(MeasurementRecordSectionsTest, CalorimetryAndPercentilesCarryOverAndOnePerDay)
{
    LoadPatient();
    // Measurements in another kind of record also carry over. Its height of 181 differs from the
    // card's 172, so the proposed value shows where it came from.
    post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46000|Peso:81,5|Altura:181|Cintura:94|"));
    reload();
    TPnlMedidas* pnl = Open(QString::fromUtf8("Calorimetría"));
    EXPECT_EQ(editor->focusWidget(), pnl->Edit(QStringLiteral("Fecha")));
    EXPECT_EQ(pnl->Edit(QStringLiteral("Peso"))->text(), QStringLiteral("81,5"));
    EXPECT_EQ(pnl->Edit(QStringLiteral("Altura"))->text(), QStringLiteral("181"));
    pnl->Edit(QStringLiteral("MBC"))->setText(QStringLiteral("1650"));
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Calorimetria-new"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("MB")), QStringLiteral("1650"));
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("Tabla")), QString::fromUtf8("Calorimetría"));

    // A second one the same day, at another time, is refused.
    pnl = Open(QString::fromUtf8("Calorimetría"));
    // Two hours before the first record but on the same day: the rule compares days, not times.
    pnl->Edit(QStringLiteral("Fecha"))->setText(QStringLiteral("04/03/2026 08:00"));
    pnl->Edit(QStringLiteral("MBC"))->setText(QStringLiteral("1700"));
    editor->BtnOKClick();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Ya existe un registro de este tipo")));
    editor->BtnCancelarClick();
    // The refused second record left the first as the only one.
    EXPECT_EQ(Count(QString::fromUtf8("Calorimetría")), 1);

    // Percentiles: the newest texts as written, the focus on the weight.
    pnl = Open(QString::fromUtf8("Percentiles Pediátricos"));
    EXPECT_EQ(editor->focusWidget(), pnl->Edit(QStringLiteral("Peso")));
    // The proposed weight is the text as it was written, comma included, not a number formatted
    // again.
    EXPECT_EQ(pnl->Edit(QStringLiteral("Peso"))->text(), QStringLiteral("81,5"));
    pnl->Edit(QStringLiteral("Peso"))->setText(QStringLiteral("27"));
    pnl->Edit(QStringLiteral("Altura"))->setText(QStringLiteral("120"));
    pnl->Edit(QStringLiteral("PerimetroBrazo"))->setText(QStringLiteral("18.5"));
    pnl->Edit(QStringLiteral("PliegueTriceps"))->setText(QStringLiteral("9"));
    pnl->Edit(QStringLiteral("PliegueSubEscapular"))->setText(QStringLiteral("6"));
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Percentiles-new"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    // 27 / 1.2² = 18.75 from the typed values, not from the proposed 81,5 and 181.
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("BMI")), QStringLiteral("18,75"));
    EXPECT_EQ(GetRegStr(Saved(), QStringLiteral("PerimetroBrazo")), QStringLiteral("18,5"));
}

// Takes one risk record through saving, loading and saving again after the patient's birth date
// has gone.
TEST_F(MeasurementRecordSectionsTest, RiskSection)
{
    LoadPatient();
    // Holds a waist but no weight, so the risk record saved below can have neither a weight nor an
    // index.
    post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46000|Cintura:94|"));
    reload();
    TPnlMedidas* pnl = Open(QStringLiteral("Riesgo"));
    EXPECT_EQ(pnl->Edit(QStringLiteral("Cintura"))->text(), QStringLiteral("94"));
    EXPECT_EQ(editor->focusWidget(), pnl->Edit(QStringLiteral("Cintura")));
    EXPECT_FALSE(pnl->ChkFumador->isChecked());
    EXPECT_EQ(pnl->ChkFumador->text(), QStringLiteral("Fumador"));
    pnl->Edit(QStringLiteral("Sistolica"))->setText(QStringLiteral("140"));
    pnl->Edit(QStringLiteral("Diastolica"))->setText(QStringLiteral("90"));
    pnl->Edit(QStringLiteral("ColesterolTotal"))->setText(QStringLiteral("240"));
    pnl->Edit(QStringLiteral("ColesterolHdl"))->setText(QStringLiteral("35"));
    pnl->ChkDiabetes->setChecked(true);
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-Riesgo-new"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    QString reg = Saved();
    // An unticked box is stored as 2 and a ticked one as 1; neither item is left out.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("TabaquismoId")), QStringLiteral("2"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("IdDiabetes")), QStringLiteral("1"));
    // The arguments follow the boxes: a man, diabetic, not a smoker, and 40 by the fixed clock.
    EXPECT_EQ(GetRegInt(reg, QStringLiteral("Riesgo"), -1), RiesgoFramingham(true, true, false, 40, 240, 35, 140, 90));
    EXPECT_FALSE(reg.contains(QStringLiteral("|IMC:")));
    EXPECT_FALSE(reg.contains(QStringLiteral("|Peso:")));

    // Loaded again: the boxes follow the items.
    const qint64 id = editor->sID.toLongLong();
    // The id was read before this call because Open changes the editor's current record.
    pnl = Open(QString(), id);
    EXPECT_FALSE(pnl->ChkFumador->isChecked());
    EXPECT_TRUE(pnl->ChkDiabetes->isChecked());
    editor->BtnCancelarClick();

    // Without a birth date: saved, said once, and no risk stored.
    post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|"));
    // The new card replaces the whole of the old one, birth date and height included; the reload
    // makes the editor see it.
    reload();
    pnl = Open(QString(), id);
    // The record still holds the risk saved earlier, so this save must remove it and not just skip
    // the calculation.
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    // The message informs but does not refuse: the result is 1 and the section closes.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("fecha de nacimiento"))) << messages.first().toStdString();
    reg = Saved();
    EXPECT_FALSE(reg.contains(QStringLiteral("|Riesgo:")));
    // Only the derived risk was lost; the measurements typed earlier are kept.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Cintura")), QStringLiteral("94"));
}

} // namespace
