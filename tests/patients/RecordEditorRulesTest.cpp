// The record editor's rules: kind resolution, captions, the delete button,
// the generic binding in load and save modes, the date check, the personal
// data rules and the one-record-per-day rule.
#include "patients/RecordEditorRules.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "shell/PatientLinks.h"
#include "shell/RecordKinds.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Tests the decisions behind the record editor with tables of cases, each run through one function
// and compared with the expected text, flag or number. Where a rule needs stored records, a lambda
// takes the place of the database, so the tests also see what is asked of it. Identity is given to
// EditorCaption as its text function and changes nothing, so the captions appear in their Spanish
// wording. Functions that refuse their input throw AppError, and the tests compare only the code
// that begins the message. The last test checks the drawing of a combo item on a recording canvas.
QString Identity(const QString& s) { return s; }

TEST(RecordEditorKinds, ResolvesKindsAndPanels)
{
    // Counts the records fetched, so the loop can tell whether a kind was settled without reading
    // one.
    int reads = 0;
    // Record texts by id. 18000001 is left out on purpose: its kind has to follow from the number
    // alone, while 18999999, from the same run of numbers, must come out as a weight check.
    QHash<qint64, QString> store{
        {18999999, QStringLiteral("|Tabla:PesoIdeal|")},
        {13000001, QStringLiteral("|Tabla:PesoIdeal|Fecha:45000|")},
        {13000002, QStringLiteral("|Tabla:Fichero;jpg|")},
        {13000003, QStringLiteral("|Tabla:Pliegues|")},
        {13000004, QStringLiteral("|Tabla:PlanDieta4|")},
        {13000005, QStringLiteral("|Tabla:BioImpedancia|")},
        {13000006, QStringLiteral("|Tabla:Perimetros|")},
        {12000001, QStringLiteral("|Tabla:Paciente|")},
    };
    auto getReg = [&](qint64 id) {
        ++reads;
        // An id not in the store gives an empty text, not an error.
        return store.value(id);
    };
    struct Case
    {
        QString s;
        qint64 id;
        QString kind, panel;
    };
    // A name given in s decides the kind and the id is not consulted. An empty panel means that
    // the kind has no panel of its own. "Fichero;jpg" shows that what follows the semicolon plays
    // no part in the kind, and the two spellings of the agenda show that spaces and capitals do
    // not affect the panel.
    const QList<Case> cases{
        {QString(), 18000001, QStringLiteral("Valores de Control"), QStringLiteral("PnlValoresdeControl")},
        {QString(), 18999999, QStringLiteral("Control de Peso"), QStringLiteral("PnlControlDePeso")},
        {QString(), 13000001, QStringLiteral("Control de Peso"), QStringLiteral("PnlControlDePeso")},
        {QString(), 13000002, QStringLiteral("Fichero Adjunto"), QStringLiteral("PnlFicherosAdjuntos")},
        {QString(), 13000003, QStringLiteral("Pliegues"), QString()},
        {QString(), 13000004, QStringLiteral("Plan de Objetivos"), QStringLiteral("PnlPlanDeObjetivos")},
        {QString(), 13000005, QStringLiteral("BioImpedancia"), QStringLiteral("PnlBioimpedancia")},
        {QString(), 13000006, QStringLiteral("Perímetros"), QString()},
        {QString(), 12000001, QStringLiteral("Ficha Paciente"), QString()},
        {QStringLiteral("Pliegues"), 0, QStringLiteral("Pliegues"), QString()},
        {QStringLiteral("Datos Personales"), 0, QStringLiteral("Datos Personales"), QStringLiteral("PnlDatosPersonales")},
        {QStringLiteral("Citas en la Agenda"), 0, QStringLiteral("Citas en la Agenda"), QStringLiteral("PnlCitasEnLaAgenda")},
        {QStringLiteral("CitasEnLaAgenda"), 0, QStringLiteral("CitasEnLaAgenda"), QStringLiteral("PnlCitasEnLaAgenda")},
        {QStringLiteral("Notas Privadas"), 0, QStringLiteral("Notas Privadas"), QStringLiteral("PnlNotas")},
        {QStringLiteral("Bioimpedancia"), 0, QStringLiteral("Bioimpedancia"), QStringLiteral("PnlBioimpedancia")},
    };
    for (const Case& c : cases) {
        const int before = reads;
        const QString kind = ResolveEditorKind(c.s, c.id, getReg, RecordKinds::CaptionOfTabla);
        EXPECT_EQ(kind, c.kind) << c.id;
        EXPECT_EQ(EditorPanelFor(kind), c.panel) << c.id;
        // With a name given, or with id 18000001, the count must stay where it was, because a
        // fetch there would be wasted.
        if (c.id == 18000001 || !c.s.isEmpty()) {
            EXPECT_EQ(reads, before) << "no read for " << c.id;
        }
    }
}

TEST(RecordEditorKinds, CaptionsAndDeleteButton)
{
    EXPECT_EQ(EditorCaption(QStringLiteral("Control de Peso"), 13000001, false, Identity),
              QStringLiteral("Editar... Control de Peso"));
    // Id 0 stands for a record not stored yet, hence "Añadir" in place of "Editar". The shown name
    // can also differ from the kind, as it does here.
    EXPECT_EQ(EditorCaption(QStringLiteral("BioImpedancia"), 0, false, Identity),
              QStringLiteral("Añadir... Composición Corporal"));
    EXPECT_EQ(EditorCaption(QStringLiteral("encuestafitness"), 5, false, Identity),
              QStringLiteral("Editar... Encuesta de Fitness"));
    // The flag set to true is what turns "Notas" into "Notas Privadas".
    EXPECT_EQ(EditorCaption(QStringLiteral("Notas"), 5, true, Identity), QStringLiteral("Editar... Notas Privadas"));

    // With id "0" there is nothing stored to delete.
    EXPECT_FALSE(EditorDeleteVisible(QStringLiteral("0"), QStringLiteral("Datos Personales"), 12000001));
    EXPECT_TRUE(EditorDeleteVisible(QStringLiteral("12000001"), QStringLiteral("Datos Personales"), 12000001));
    // The id is that of the patient's own record, which may be deleted from the personal data but
    // not from the notes that share it.
    EXPECT_FALSE(EditorDeleteVisible(QStringLiteral("12000001"), QStringLiteral("Notas"), 12000001));
    EXPECT_TRUE(EditorDeleteVisible(QStringLiteral("13000001"), QStringLiteral("Control de Peso"), 12000001));

    // Sub-kinds: every one with a section names a panel of the catalogue.
    for (const auto& k : EditorCatalogue::SubKinds())
        if (!k.panel.isEmpty()) {
            // Compares the two lists of the catalogue with each other, so a panel renamed in one
            // and not in the other fails here.
            EXPECT_NE(EditorCatalogue::FindPanel(k.panel), nullptr) << k.tabla.toStdString();
        }
}

TEST(RecordEditorBinding, LoadAndStoreByType)
{
    // The letter after the bar gives the type and no letter means text. An unknown letter gives
    // None and does not fall back to text, so a mistyped binding is not taken for a text field.
    EXPECT_EQ(FieldBinding::Parse(QStringLiteral("Peso|F")).type, FieldBinding::Number);
    EXPECT_EQ(FieldBinding::Parse(QStringLiteral("Fecha|D")).type, FieldBinding::Date);
    EXPECT_EQ(FieldBinding::Parse(QStringLiteral("Nombre")).type, FieldBinding::Text);
    EXPECT_EQ(FieldBinding::Parse(QStringLiteral("Nombre|X")).type, FieldBinding::None);
    EXPECT_EQ(FieldBinding::Parse(QString()).type, FieldBinding::None);

    const FieldBinding date = FieldBinding::Parse(QStringLiteral("Fecha|D"));
    const FieldBinding number = FieldBinding::Parse(QStringLiteral("Peso|F"));
    const FieldBinding memo = FieldBinding::Parse(QStringLiteral("Direccion"));
    struct LoadCase
    {
        QString reg;
        FieldBinding binding;
        bool multi;
        QString shown;
    };
    // A date that is 0 or missing loads as an empty box, but a missing number loads as "0". The
    // fraction of a date is the part of the day, 0,5 being noon and 0.75 18:00, and a whole number
    // shows no time. Both the comma and the point are read as decimal sign. The codes <13><10>
    // become one line break in a box of several lines.
    const QList<LoadCase> loads{
        {QStringLiteral("|Fecha:0|"), date, false, QString()},
        {QStringLiteral("|Otro:1|"), date, false, QString()},
        {QStringLiteral("|Fecha:45000|"), date, false, QStringLiteral("15/03/2023")},
        {QStringLiteral("|Fecha:45000,5|"), date, false, QStringLiteral("15/03/2023 12:00:00")},
        {QStringLiteral("|Fecha:45000.75|"), date, false, QStringLiteral("15/03/2023 18:00:00")},
        {QStringLiteral("|Peso:72,5|"), number, false, QStringLiteral("72,5")},
        {QStringLiteral("|Peso:72.5|"), number, false, QStringLiteral("72,5")},
        {QStringLiteral("|Otro:1|"), number, false, QStringLiteral("0")},
        {QStringLiteral("|Direccion:Calle 1<13><10>2º B<13><10>Madrid|"), memo, true,
         QStringLiteral("Calle 1\n2º B\nMadrid")},
    };
    for (const LoadCase& c : loads)
        EXPECT_EQ(EditorBinding::LoadText(c.reg, c.binding, c.multi), c.shown) << c.reg.toStdString();

    struct StoreCase
    {
        FieldBinding binding;
        QString typed;
        bool multi;
        QString stored;
    };
    // The way back: decimals are stored with a comma whatever was typed, spaces around a number
    // go, and an empty date is stored as 0, which loads as empty again. A typed bar becomes <124>,
    // since a plain one would end the field within the record text.
    const QList<StoreCase> stores{
        {number, QStringLiteral("72.5"), false, QStringLiteral("72,5")},
        {number, QStringLiteral("72,5"), false, QStringLiteral("72,5")},
        {number, QStringLiteral(" 80 "), false, QStringLiteral("80")},
        {date, QStringLiteral("15/03/2023"), false, QStringLiteral("45000")},
        {date, QStringLiteral("15/03/2023 18:00"), false, QStringLiteral("45000,75")},
        {date, QString(), false, QStringLiteral("0")},
        {memo, QStringLiteral("Calle 1\n2º B\nMadrid"), true, QStringLiteral("Calle 1<13><10>2º B<13><10>Madrid")},
        {memo, QStringLiteral("a|b"), false, QStringLiteral("a<124>b")},
    };
    for (const StoreCase& c : stores) {
        // Starts empty, so the expected text is the single field with the bar before it and the
        // bar after it.
        QString reg;
        EditorBinding::StoreText(reg, c.binding, c.typed, c.multi);
        EXPECT_EQ(reg, u'|' + c.binding.item + u':' + c.stored + u'|') << c.typed.toStdString();
        // And back: what was stored loads as the user would expect.
        if (c.binding.type == FieldBinding::Number) {
            // The table has just two numbers, 72.5 and 80, so looking for "72" in the typed text
            // is enough to choose the expected one.
            EXPECT_DOUBLE_EQ(GetRegFloat(reg, c.binding.item), c.typed.contains(QStringLiteral("72")) ? 72.5 : 80.0);
        }
    }
}

TEST(RecordEditorBinding, DateRangeCheck)
{
    // A fixed moment, 1 June 2026 at 10:00, takes the place of the clock.
    const TDateTime now = EncodeDateTime(2026, 6, 1, 10, 0, 0, 0);
    EXPECT_FALSE(EditorBinding::DateInRange(QString(), now));
    EXPECT_FALSE(EditorBinding::DateInRange(QStringLiteral("nada"), now));
    // The first day of 1900 is itself allowed and the day before it is not.
    EXPECT_TRUE(EditorBinding::DateInRange(QStringLiteral("01/01/1900 0:00"), now));
    EXPECT_FALSE(EditorBinding::DateInRange(QStringLiteral("31/12/1899"), now));
    EXPECT_FALSE(EditorBinding::DateInRange(QStringLiteral("02/06/2026"), now));
    // One minute before the fixed moment is accepted, while tomorrow was refused above.
    EXPECT_TRUE(EditorBinding::DateInRange(QStringLiteral("01/06/2026 9:59"), now));
}

TEST(RecordEditorPersonalData, BirthYearsAgeAndConsent)
{
    TDateTime v = 0;
    // Two-digit years are placed so that the birth is not in the future: seen from 2026, 85
    // becomes 1985 and 35 becomes 1935, while 26 is the present year and stays 2026.
    ASSERT_TRUE(PersonalData::ReadBirthDate(QStringLiteral("5/3/85"), 2026, v));
    EXPECT_EQ(FormatDateTime(Regional::ShortDateFormat, v), QStringLiteral("05/03/1985"));
    ASSERT_TRUE(PersonalData::ReadBirthDate(QStringLiteral("5/3/35"), 2026, v));
    EXPECT_EQ(FormatDateTime(Regional::ShortDateFormat, v), QStringLiteral("05/03/1935"));
    ASSERT_TRUE(PersonalData::ReadBirthDate(QStringLiteral("5/3/26"), 2026, v));
    EXPECT_EQ(YearOf(v), 2026);
    ASSERT_TRUE(PersonalData::ReadBirthDate(QStringLiteral("05/03/1985"), 2026, v));
    // February has no day 31, so this has to be refused and not moved on into March.
    EXPECT_FALSE(PersonalData::ReadBirthDate(QStringLiteral("31/02/85"), 2026, v));

    const TDateTime today = EncodeDate(2026, 3, 4);
    // Today is 4 March 2026. Born on 5 March 1985, the patient has a birthday tomorrow and is
    // still 40; born one day earlier in the month, 41.
    EXPECT_EQ(PersonalData::AgeText(QStringLiteral("05/03/1985"), today), QStringLiteral("40"));
    EXPECT_EQ(PersonalData::AgeText(QStringLiteral("04/03/1985"), today), QStringLiteral("41"));
    // An age of 136 is treated like a date that cannot be read.
    EXPECT_EQ(PersonalData::AgeText(QStringLiteral("01/01/1890"), today), QStringLiteral("???"));
    EXPECT_EQ(PersonalData::AgeText(QStringLiteral("x"), today), QStringLiteral("???"));

    // The arguments are the stored date, the tick and the present moment. A first tick takes the
    // present moment, a tick already dated keeps its date, so saving again does not renew the
    // consent, and taking the tick away sets 0.
    EXPECT_EQ(PersonalData::ConsentDate(0, true, 46000.5), 46000.5);
    EXPECT_EQ(PersonalData::ConsentDate(45000, true, 46000.5), 45000);
    EXPECT_EQ(PersonalData::ConsentDate(45000, false, 46000.5), 0);
}

TEST(RecordEditorRules, OneRecordPerKindAndDay)
{
    // Stored: a weight check of 13000001 on day 45000 at 09:00.
    auto find = [](const QString& tabla, TDateTime from, TDateTime to) -> qint64 {
        const double stored = 45000.375;
        // Answers for the range it is asked about, both ends included. The rule must therefore ask
        // for the whole day: records dated 45000,9 and 45000,1 both have to find the one stored at
        // 45000.375.
        return tabla == QStringLiteral("PesoIdeal") && stored >= from && stored <= to ? 13000001 : 0;
    };
    struct Case
    {
        QString reg, id;
        qint64 other;
    };
    // The id tells whether the record found is the one being edited. The first two cases have the
    // same text; with id 13000001 the record finds itself and gives 0, with id 0 it is new and
    // collides. A record without a date has no day to compare.
    for (const Case& c : QList<Case>{
             {QStringLiteral("|Tabla:PesoIdeal|Fecha:45000,9|"), QStringLiteral("13000001"), 0}, // itself
             {QStringLiteral("|Tabla:PesoIdeal|Fecha:45000,9|"), QStringLiteral("0"), 13000001},
             {QStringLiteral("|Tabla:PesoIdeal|Fecha:45000,1|"), QStringLiteral("13000009"), 13000001},
             {QStringLiteral("|Tabla:PesoIdeal|Fecha:45001,1|"), QStringLiteral("0"), 0},        // another day
             {QStringLiteral("|Tabla:Riesgo|Fecha:45000,5|"), QStringLiteral("0"), 0},           // another kind
             {QStringLiteral("|Tabla:PesoIdeal|"), QStringLiteral("0"), 0},                      // no date
         })
        EXPECT_EQ(OtherRecordOnSameDay(c.reg, c.id, find), c.other) << c.reg.toStdString();
}

TEST(RecordEditorRules, PatientPasswords)
{
    const QString a = PatientPassword::Generate();
    const QString b = PatientPassword::Generate();
    EXPECT_EQ(a.size(), PatientPassword::GeneratedLength);
    // Catches a generator that starts from the same point at every call.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PatientPassword::Acceptable(a));
    // Spaces around the password do not count: this one has nine characters but five real ones and
    // is refused, while the six of the next are enough.
    EXPECT_FALSE(PatientPassword::Acceptable(QStringLiteral("  abcde  ")));
    EXPECT_TRUE(PatientPassword::Acceptable(QStringLiteral(" abcdef ")));
}

TEST(RecordEditorRules, ToolbarButtonsPerPanel)
{
    struct Case
    {
        const char* panel;
        bool campos, car, carFit, link, copiar;
    };
    // Panel names match whatever their capitals. Both surveys offer the link, but each has its own
    // flag of the other kind, car or carFit. An empty name, or a panel without extra buttons,
    // leaves all five flags off.
    for (const Case& c : QList<Case>{
             {"PnlValoresdeControl", true, false, false, false, false},
             {"pnlvaloresdecontrol", true, false, false, false, false},
             {"PnlEncuesta", false, true, false, true, false},
             {"PnlEncuestaFitness", false, false, true, true, false},
             {"PnlBioimpedancia", false, false, false, false, true},
             {"PnlDatosPersonales", false, false, false, false, false},
             {"", false, false, false, false, false},
         }) {
        const EditorToolbar t = EditorToolbarFor(QString::fromLatin1(c.panel));
        EXPECT_EQ(t.campos, c.campos) << c.panel;
        EXPECT_EQ(t.car, c.car) << c.panel;
        EXPECT_EQ(t.carFit, c.carFit) << c.panel;
        EXPECT_EQ(t.surveyLink, c.link) << c.panel;
        EXPECT_EQ(t.copiar, c.copiar) << c.panel;
    }
    EXPECT_EQ(EditorRecordText(QStringLiteral("13000001"), QStringLiteral("|Peso:70|")),
              QStringLiteral("sId=13000001\n\nsReg=|Peso:70|"));
}

TEST(RecordEditorRules, SurveyLinkAndMessage)
{
    const QString web = QStringLiteral("https://portal.example/?SW=ab12");
    // Only the letters that name the page change, SW to SH or SF by panel; the code after them
    // stays. A panel that is not a survey gets an empty text.
    EXPECT_EQ(SurveyLink::ForPanel(web, QStringLiteral("PnlEncuesta")), QStringLiteral("https://portal.example/?SH=ab12"));
    EXPECT_EQ(SurveyLink::ForPanel(web, QStringLiteral("PnlEncuestaFitness")),
              QStringLiteral("https://portal.example/?SF=ab12"));
    EXPECT_TRUE(SurveyLink::ForPanel(web, QStringLiteral("PnlNotas")).isEmpty());

    // The link itself contains "%1" and "<13>", to show that inserted text is not treated as
    // template. Breaks have to be turned before the link goes in, and the link must not be
    // searched again for "%1".
    const QString link = QStringLiteral("https://portal.example/?SH=%1<13>");
    EXPECT_EQ(SurveyLink::Message(QStringLiteral("Encuesta.<13>Rellene: %1"), link),
              QStringLiteral("Encuesta.\r\nRellene: ") + link);
    // "%1" twice on separate lines: the link twice on separate lines.
    EXPECT_EQ(SurveyLink::Message(QStringLiteral("%1<13>%1"), QStringLiteral("L")), QStringLiteral("L\r\nL"));
    struct Bad
    {
        const char* tmpl;
        const char* code;
    };
    // Each missing part has its own code: the first template lacks "<13>", the second "%1". The
    // empty one lacks both and gives the code for "<13>", so that is looked for first.
    for (const Bad& b : QList<Bad>{{"Rellene: %1", "E7255UDEC"}, {"Encuesta.<13>Rellene", "E7257UDEC"}, {"", "E7255UDEC"}}) {
        try {
            SurveyLink::Message(QString::fromUtf8(b.tmpl), link);
            // Reached only if Message did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << b.tmpl;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(b.code))) << e.message().toStdString();
        }
    }
}

} // namespace

#include "core/Scramblers.h"
#include "core/TextRoutines.h"

namespace {

TEST(RecordEditorRules, PatientMessages)
{
    using namespace PatientMessages;
    // The recipient: separators and the characters that end an address
    // never reach the address list from the name.
    struct R
    {
        QString nombre, apellidos, expected;
    };
    // Both parts of the name are trimmed, and an empty surname leaves no space behind. A comma
    // would split an address list, so that name goes inside quotes. In the last case the quotes,
    // angle brackets and line break within the name are removed, which keeps "Bcc: y" as part of
    // the name and not as a mail header of its own. The address is trimmed too.
    for (const R& r : QList<R>{
             {QStringLiteral("Ana"), QStringLiteral("García"), QStringLiteral("Ana García <ana@example.com>")},
             {QStringLiteral(" Ana "), QString(), QStringLiteral("Ana <ana@example.com>")},
             {QStringLiteral("Ana"), QStringLiteral("García, Ruiz"), QStringLiteral("\"Ana García, Ruiz\" <ana@example.com>")},
             {QStringLiteral("Ana \"<x@evil>\""), QStringLiteral("Ruiz\r\nBcc: y"),
              QStringLiteral("\"Ana x@evil RuizBcc: y\" <ana@example.com>")},
         })
        EXPECT_EQ(Recipient(r.nombre, r.apellidos, QStringLiteral(" ana@example.com")), r.expected);

    // The stored password: hexadecimal text first turned back, other text unscrambled as it is.
    const QString scrambled = ScrambleLinkText(QStringLiteral("secreto9"), 0);
    // Scrambled with 0, written as hexadecimal and read back: the function has to undo both steps
    // in the opposite order.
    EXPECT_EQ(StoredPatientPassword(StrToHex(scrambled)), QStringLiteral("secreto9"));
    const QString plain = QStringLiteral("zz-not-hex");
    // "z" and "-" are not hexadecimal digits, so the first step is passed over. The result has no
    // readable meaning, and the expected value is therefore worked out with ScrambleLinkText and
    // mode 1.
    EXPECT_EQ(StoredPatientPassword(plain), ScrambleLinkText(plain, 1));
    EXPECT_TRUE(StoredPatientPassword(QString()).isEmpty());

    // Templates: each with its own codes when "<13>" or "%1" is missing.
    EXPECT_EQ(PasswordText(QStringLiteral("Clave<13>%1"), QStringLiteral("%1x")), QStringLiteral("Clave\r\n%1x"));
    struct Bad
    {
        // A function without result lets one list hold calls to three different functions; what
        // they return is of no interest, as each of them must throw.
        std::function<void()> call;
        const char* code;
    };
    // For each function the first template lacks "<13>" and the second lacks "%1", so the six
    // codes also tell which function refused.
    for (const Bad& b : QList<Bad>{
             {[] { LinkText(QStringLiteral("%1"), QString()); }, "E1577UDEC"},
             {[] { LinkText(QStringLiteral("a<13>"), QString()); }, "E1579UDEC"},
             {[] { PasswordText(QStringLiteral("%1"), QString()); }, "E1595UDEC"},
             {[] { PasswordText(QStringLiteral("a<13>"), QString()); }, "E1597UDEC"},
             {[] { LinkEmail(QStringLiteral("%1"), QString(), QString()); }, "E677UDAA"},
             {[] { LinkEmail(QStringLiteral("a<13>b"), QString(), QString()); }, "E679UDAA"},
         }) {
        try {
            b.call();
            ADD_FAILURE() << b.code;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(b.code))) << e.message().toStdString();
        }
    }
    // The first "<13>" divides subject from body, and "%1" is replaced on both sides of it. The
    // closing text follows after an empty line.
    const Email e = LinkEmail(QStringLiteral("Informe %1<13>Enlace: %1"), QStringLiteral("L"), QStringLiteral("Fin"));
    EXPECT_EQ(e.subject, QStringLiteral("Informe L"));
    EXPECT_EQ(e.body, QStringLiteral("Enlace: L\n\nFin"));
}

} // namespace

#include "patients/ComboItemPainter.h"
#include "platform/canvas/RecordingCanvas.h"

namespace {

TEST(RecordEditorRules, ComboItemDrawing)
{
    struct Case
    {
        bool selected, enabled;
        QColor fill, text;
    };
    // The fill follows selected alone, while the text colour looks at enabled first: a disabled
    // item stays gray even when selected. The last case is the one that tells the two rules apart.
    for (const Case& c : QList<Case>{{false, true, Qt::white, Qt::black},
                                     {true, true, Qt::blue, Qt::yellow},
                                     {false, false, Qt::white, Qt::gray},
                                     {true, false, Qt::blue, Qt::gray}}) {
        RecordingCanvas canvas;
        ComboItemLook look;
        // The item starts 18 pixels down, like the second of a list, so a painter that drew from
        // the top of the canvas would fail the position check.
        look.rect = QRectF(0, 18, 120, 18);
        look.text = QStringLiteral("Consulta 2");
        look.selected = c.selected;
        look.enabled = c.enabled;
        look.box = Qt::white;
        look.selection = Qt::blue;
        look.textColour = Qt::black;
        look.selectedText = Qt::yellow;
        look.disabledText = Qt::gray;
        PaintComboItem(canvas, look);
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillRect);
        // One fill in all, so a selected item is not painted first with the box colour. It is an
        // ASSERT because fills[0] is read next.
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].rect, look.rect);
        EXPECT_EQ(fills[0].colour, c.fill);
        const CanvasRecord* text = canvas.findText(QStringLiteral("Consulta 2"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->rect.topLeft(), QPointF(4, 18)); // 4 pixels in, at the item's top
        EXPECT_EQ(text->colour, c.text);
        // Clipping keeps a text longer than the item from running over what lies beside it.
        EXPECT_TRUE(text->clipped);
    }
}

} // namespace
