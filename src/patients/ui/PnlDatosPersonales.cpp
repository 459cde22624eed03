/*
 * Edits a patient's or company's personal card: names, birth date, contact data, sex, state,
 * practice, consents and web password. The working copy is the editor's record text, sReg: Load
 * fills it and the widgets, Validate checks the widgets, and Store gathers them back into it and
 * posts it. Buttons with a stored value write it to sReg or keep it in their own state until
 * Store, while a password goes straight to a stored card or waits in m_pendingPassword for a new
 * one. The message buttons work before the first save too, so they reserve an id and settle the
 * password first. Menus, the password prompt and sending go through replaceable functions.
 */
#include "patients/ui/PnlDatosPersonales.h"

#include "core/ColourScheme.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/EmailAddress.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "core/ui/MessageDlgChoice.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/MenuRules.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "shell/PatientLinks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>

namespace {

// The binding property ties a field to its record entry, with an optional type after the bar, as
// in Altura|F. A field created with an empty binding, like the computed age, gets no such
// property.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& binding)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!binding.isEmpty())
        e->setProperty("binding", binding);
    return e;
}

} // namespace

TPnlDatosPersonales::TPnlDatosPersonales(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlDatosPersonales"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    int row = 0;
    // The row counter is captured by reference and moves on with each call, so the order of the
    // calls is the order on screen. The button lines further down continue the same count.
    auto addRow = [&](QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    LblNombre = label("LblNombre");
    TxtNombre = Edit(this, "TxtNombre", QStringLiteral("Nombre"));
    addRow(LblNombre, TxtNombre);
    LblApellidos = label("LblApellidos");
    TxtApellidos = Edit(this, "TxtApellidos", QStringLiteral("Apellidos"));
    addRow(LblApellidos, TxtApellidos);
    LblFechaNacimiento = label("LblFechaNacimiento");
    TxtFechaNacimiento = Edit(this, "TxtFechaNacimiento", QStringLiteral("FechaNacimiento|D"));
    LblFormatoFecha = label("LblFormatoFecha");
    addRow(LblFechaNacimiento, TxtFechaNacimiento, LblFormatoFecha);
    LblEdad = label("LblEdad");
    // The age is computed, not stored: refreshAge writes it, and Validate reads it back from here
    // to check its range.
    TxtEdad = Edit(this, "TxtEdad", QString());
    TxtEdad->setReadOnly(true);
    addRow(LblEdad, TxtEdad);
    LblAltura = label("LblAltura");
    TxtAltura = Edit(this, "TxtAltura", QStringLiteral("Altura|F"));
    LblCm = label("LblCm");
    addRow(LblAltura, TxtAltura, LblCm);
    // This label has no member; Load finds it again by its object name and uses the result without
    // a test, so the name here and the one there must stay equal. The same holds for the labels of
    // the NIF, the telephone and the address.
    QLabel* lblEmail = label("LblEmail");
    txtEmail = Edit(this, "txtEmail", QStringLiteral("Email"));
    // The two contact buttons draw only their icon.
    BtnEnviar = new PaintedImageButton(QStringLiteral("BtnEnviar"), this);
    BtnEnviar->Kind = PaintedButtonKind::IconBar;
    BtnEnviar->IconName = QStringLiteral("Email");
    BtnEnviar->setFixedSize(28, 28);
    addRow(lblEmail, txtEmail, BtnEnviar);
    QLabel* lblNif = label("LblNIF");
    TxtNIF = Edit(this, "TxtNIF", QStringLiteral("NIF"));
    addRow(lblNif, TxtNIF);
    LblDiagnostico = label("LblDiagnostico");
    TxtDiagnostico = Edit(this, "TxtDiagnostico", QStringLiteral("SS"));
    addRow(LblDiagnostico, TxtDiagnostico);
    QLabel* lblTelefono = label("LblTelefono");
    txtTelefono = Edit(this, "txtTelefono", QStringLiteral("Telefono"));
    BtnWhatsApp = new PaintedImageButton(QStringLiteral("BtnWhatsApp"), this);
    BtnWhatsApp->Kind = PaintedButtonKind::IconBar;
    BtnWhatsApp->IconName = QStringLiteral("WhatsApp");
    BtnWhatsApp->setFixedSize(28, 28);
    addRow(lblTelefono, txtTelefono, BtnWhatsApp);
    QLabel* lblDireccion = label("LblDireccion");
    MmoDireccion = new QPlainTextEdit(this);
    MmoDireccion->setObjectName(QStringLiteral("MmoDireccion"));
    MmoDireccion->setProperty("binding", QStringLiteral("Direccion"));
    MmoDireccion->setFixedHeight(64);
    addRow(lblDireccion, MmoDireccion);

    auto* buttons = new QWidget(this);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* name) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), buttons);
        line->addWidget(b);
        return b;
    };
    BtnVrSexoMasculino = button("BtnVrSexoMasculino");
    BtnVrSexoFemenino = button("BtnVrSexoFemenino");
    line->addStretch(1);
    grid->addWidget(buttons, row++, 0, 1, 3);
    auto* buttons2 = new QWidget(this);
    auto* line2 = new QHBoxLayout(buttons2);
    line2->setContentsMargins(0, 0, 0, 0);
    auto button2 = [&](const char* name) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), buttons2);
        line2->addWidget(b);
        return b;
    };
    BtnVrEstado = button2("BtnVrEstado");
    BtnConsulta = button2("BtnConsulta");
    BtnVrPassword = button2("BtnVrPassword");
    line2->addStretch(1);
    grid->addWidget(buttons2, row++, 0, 1, 3);
    auto* buttons3 = new QWidget(this);
    auto* line3 = new QHBoxLayout(buttons3);
    line3->setContentsMargins(0, 0, 0, 0);
    BtnCbxFirmaRGPD = new PaintedImageButton(QStringLiteral("BtnCbxFirmaRGPD"), buttons3);
    BtnCbxSinAvisos = new PaintedImageButton(QStringLiteral("BtnCbxSinAvisos"), buttons3);
    line3->addWidget(BtnCbxFirmaRGPD);
    line3->addWidget(BtnCbxSinAvisos);
    line3->addStretch(1);
    grid->addWidget(buttons3, row++, 0, 1, 3);

    // textChanged also fires when the program sets the text, so the age follows a loaded,
    // filled-in or reformatted date as well as typing.
    connect(TxtFechaNacimiento, &QLineEdit::textChanged, this, [this] { refreshAge(); });
    connect(BtnVrSexoMasculino, &PaintedImageButton::clicked, this, [this] { BtnVrSexoClick(BtnVrSexoMasculino); });
    connect(BtnVrSexoFemenino, &PaintedImageButton::clicked, this, [this] { BtnVrSexoClick(BtnVrSexoFemenino); });
    // The argument tells a real click, which offers the menu, from Load's call with false, which
    // just shows the stored value.
    connect(BtnConsulta, &PaintedImageButton::clicked, this, [this] { BtnConsultaClick(true); });
    connect(BtnVrEstado, &PaintedImageButton::clicked, this, [this] { BtnVrEstadoClick(true); });
    connect(BtnVrPassword, &PaintedImageButton::clicked, this, [this] { BtnVrPasswordClick(); });
    connect(BtnWhatsApp, &PaintedImageButton::clicked, this, [this] { BtnWhatsAppClick(); });
    connect(BtnEnviar, &PaintedImageButton::clicked, this, [this] { BtnEnviarClick(true); });

    // Returns the chosen position counted from 1, and callers take 0 as cancelled. Entries past
    // the end of the flags are enabled and those past the icons get no icon, so shorter lists may
    // be passed. An empty string still splits into one blank piece, so without flags the first
    // entry goes through MenuEnableFlag and the later ones are enabled outright.
    ChooseFromMenu = [this](const QString& title, const QString& items, const QString& enables,
                            const QString& icons, QWidget* anchor) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        const QStringList texts = items.split(u'|');
        const QStringList flags = enables.split(u'|');
        const QStringList names = icons.split(u'|');
        for (qsizetype i = 0; i < texts.size(); ++i)
            menu->AddMenu(texts[i], i >= flags.size() || MenuEnableFlag(flags[i]), names.value(i), QString());
        // The menu opens at the right edge of the button that asked for it.
        if (anchor)
            menu->move(anchor->mapToGlobal(QPoint(anchor->width(), 0)));
        Q_UNUSED(title);
        return menu->ExecuteListas(this);
    };
    AskNewPassword = [this](QString& typed) {
        TDlgEdit* dlg = DlgEdit();
        dlg->SoloCaracteresDePassword = true;
        dlg->TxtEdit->setEchoMode(QLineEdit::Password);
        dlg->ColocaSegunControl(BtnVrPassword, TAlign::alRight);
        const bool ok = dlg->Texto(m_editor.Tra(QStringLiteral("Editar Password")),
                                   m_editor.Tra(QStringLiteral("Escriba el nuevo Password (>5 carácteres)")) + u'\n'
                                       + m_editor.Tra(QStringLiteral("Deje el campo vacío para generar uno al azar.")),
                                   typed);
        // The dialog is not created here but obtained from DlgEdit, so the echo mode is put back
        // whatever the answer; otherwise its next user would type hidden text.
        dlg->TxtEdit->setEchoMode(QLineEdit::Normal);
        return ok;
    };
    // Test data is filled in only by developer builds run with "debug".
#ifdef Q11_DEVELOPER_TOOLS
    DebugFill = [] { return IsDebugOption(); };
#else
    DebugFill = [] { return false; };
#endif
}

// CheckState is a plain member, so the button has to be told to draw itself again.
void TPnlDatosPersonales::setCheck(PaintedImageButton* b, bool on)
{
    b->CheckState = on ? QStringLiteral("On") : QStringLiteral("Off");
    b->RepaintButton();
}

// Any state other than On counts as unticked, including one that was never set.
bool TPnlDatosPersonales::isChecked(const PaintedImageButton* b) { return b->CheckState == QStringLiteral("On"); }

void TPnlDatosPersonales::refreshAge()
{
    const QString age = PersonalData::AgeText(TxtFechaNacimiento->text(), DateOf(m_editor.Now()));
    TxtEdad->setText(age);
    // An age that cannot be told shows in the accent colour.
    QPalette pal = TxtEdad->palette();
    // The normal colour comes from this panel's own palette. Taking it from the age field would
    // give back the accent colour once it had been set, and a corrected date would stay
    // highlighted.
    pal.setColor(QPalette::Text, age == QStringLiteral("???") ? Palette().ColorAviso : palette().color(QPalette::Text));
    TxtEdad->setPalette(pal);
}

// Visibility is set in both directions because the panel serves one card after another, and a
// person opened after a company needs the fields back. The name label changes too, and Validate
// quotes its text in the message for a missing name.
void TPnlDatosPersonales::setCompany(bool company)
{
    for (QWidget* w : std::initializer_list<QWidget*>{LblApellidos, TxtApellidos, BtnVrSexoMasculino, BtnVrSexoFemenino,
                                                      LblFechaNacimiento, TxtFechaNacimiento, LblFormatoFecha, LblEdad,
                                                      TxtEdad, LblAltura, TxtAltura, LblCm, LblDiagnostico,
                                                      TxtDiagnostico})
        w->setVisible(!company);
    LblNombre->setText(m_editor.Tra(company ? QStringLiteral("Razón Social") : QStringLiteral("Nombre")));
}

void TPnlDatosPersonales::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1021;
    ShellContext& context = editor.Context();
    // When links already carry the password, it cannot be changed from here; BtnVrPasswordClick
    // tests this state again.
    const bool passwordInLinks = context.settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks;
    BtnVrPassword->BtnState = passwordInLinks ? BtnTag::Disabled : BtnTag::AtRest;
    LblFormatoFecha->setText(Regional::ShortDateFormat);
    LblCm->setText(editor.Tra(QStringLiteral("cm")));
    for (auto [l, t] : std::initializer_list<std::pair<QLabel*, const char*>>{
             {LblApellidos, "Apellidos"}, {LblFechaNacimiento, "Fecha de Nacimiento"}, {LblEdad, "Edad"},
             {LblAltura, "Altura"}, {LblDiagnostico, "Diagnóstico"}})
        l->setText(editor.Tra(QString::fromUtf8(t)));
    findChild<QLabel*>(QStringLiteral("LblEmail"))->setText(editor.Tra(QStringLiteral("Email")));
    findChild<QLabel*>(QStringLiteral("LblNIF"))->setText(editor.Tra(QStringLiteral("DNI/NIF")));
    findChild<QLabel*>(QStringLiteral("LblTelefono"))->setText(editor.Tra(QStringLiteral("Teléfono")));
    findChild<QLabel*>(QStringLiteral("LblDireccion"))->setText(editor.Tra(QStringLiteral("Dirección")));
    MmoDireccion->setToolTip(editor.Tra(QStringLiteral("Use Ctrl+Enter para saltar de linea")));
    BtnVrSexoMasculino->SetHint(editor.Tra(QStringLiteral("Masculino")));
    BtnVrSexoFemenino->SetHint(editor.Tra(QStringLiteral("Femenino")));
    BtnCbxFirmaRGPD->SetHint(editor.Tra(QStringLiteral("Firma R.G.P.D.")));
    BtnCbxSinAvisos->SetHint(editor.Tra(QStringLiteral("Sin Avisos")));
    BtnVrPassword->SetHint(editor.Tra(QStringLiteral("Nuevo Password...")));
    BtnWhatsApp->SetHint(u'|' + editor.Tra(QStringLiteral("WhatsApp")));
    BtnEnviar->SetHint(u'|' + editor.Tra(QStringLiteral("Enviar Email")));
    // A password waiting from an earlier card that was cancelled must not reach this one.
    m_pendingPassword.clear();

    // The id 0 stands for a card not created yet. It starts from an empty text, and the defaults
    // below are written into that text before the widgets are filled from it.
    const bool isNew = editor.sID == QStringLiteral("0");
    editor.sReg = isNew ? QString() : context.facade().GetReg(editor.sID);
    // The request for a company counts for one new card: it is cleared once used, so the next new
    // card is a person again. The birth date is set to today for a company, whose date field is
    // hidden.
    if (isNew && editor.ElProximoSeraEmpresa) {
        SetRegStr(editor.sReg, QStringLiteral("EsEmpresa"), QStringLiteral("True"));
        SetRegFloat(editor.sReg, QStringLiteral("FechaNacimiento"), DateOf(editor.Now()));
        editor.ElProximoSeraEmpresa = false;
    }
    // Read from the record text, so a stored company and one just marked above take the same path.
    editor.EsEmpresa = GetRegBool(editor.sReg, QStringLiteral("EsEmpresa"), false);
    setCompany(editor.EsEmpresa);
    // A new card starts in the user's own practice and with sex 2, the same value assumed below
    // when the field is missing.
    if (isNew) {
        SetRegStr(editor.sReg, QStringLiteral("Consulta"), context.session().GetConsultaStrDelUsuario());
        SetRegStr(editor.sReg, QStringLiteral("Sexo"), QStringLiteral("2"));
    }
    const bool male = GetRegInt(editor.sReg, QStringLiteral("Sexo"), 2) == 1;
    // The click handlers double as the drawing of the stored value: this one presses the right
    // button, and the two below with false show the record's state and practice without a menu.
    BtnVrSexoClick(male ? BtnVrSexoMasculino : BtnVrSexoFemenino);
    BtnVrEstadoClick(false);
    BtnConsultaClick(false);
    // A user who belongs to a practice cannot move the card to another; with practice number 0 the
    // choice stays open. The state is set after the caption, hence the second repaint.
    BtnConsulta->BtnState = context.session().GetConsultaInt() > 0 ? BtnTag::Disabled : BtnTag::AtRest;
    BtnConsulta->RepaintButton();
    // The consent is kept as a date, and any date above 0 shows as ticked. Store turns the tick
    // back into a date.
    setCheck(BtnCbxFirmaRGPD, GetRegFloat(editor.sReg, QStringLiteral("FechaRGPD")) > 0);
    setCheck(BtnCbxSinAvisos, GetRegBool(editor.sReg, QStringLiteral("SinAvisos"), false));
    // The width depends on the caption, so this runs after the hints, the state and the practice
    // are set.
    for (PaintedImageButton* b : {BtnVrSexoMasculino, BtnVrSexoFemenino, BtnVrEstado, BtnConsulta, BtnCbxFirmaRGPD,
                                  BtnCbxSinAvisos, BtnVrPassword})
    {
        editor.BtnVrAutoSize(b);
        // Room for the box or icon these buttons draw before their caption.
        if (b->IconName.isEmpty())
            b->setFixedWidth(b->width() + b->height());
    }
    // The bound fields are filled last, when the record text has all its defaults.
    editor.GenDockDrop(EditorMode::Load);
    // Called directly as well, because a field that receives the text it already holds sends no
    // change signal.
    refreshAge();
}

void TPnlDatosPersonales::Validate(TDlgEditComun& editor)
{
    if (DebugFill && DebugFill()) {
        // Developer builds only: test data for the empty fields.
        auto* random = QRandomGenerator::global();
        static const QStringList names{QStringLiteral("Ana"), QStringLiteral("Luis"), QStringLiteral("Marta"),
                                       QStringLiteral("Pablo"), QStringLiteral("Lucía")};
        static const QStringList surnames{QStringLiteral("García"), QStringLiteral("López"), QStringLiteral("Ruiz"),
                                          QStringLiteral("Sanz"), QStringLiteral("Vidal")};
        // Only blank fields are filled, so anything typed for a test is kept.
        if (TxtNombre->text().trimmed().isEmpty())
            TxtNombre->setText(names[random->bounded(int(names.size()))]);
        if (TxtApellidos->text().trimmed().isEmpty())
            TxtApellidos->setText(surnames[random->bounded(int(surnames.size()))] + u' '
                                  + surnames[random->bounded(int(surnames.size()))]);
        // Adds 0 to 18249 days to 1 January 1950, which reaches at most 19 December 1999.
        if (TxtFechaNacimiento->text().trimmed().isEmpty())
            TxtFechaNacimiento->setText(
                FormatDateTime(QStringLiteral("dd/mm/yyyy"), EncodeDate(1950, 1, 1) + random->bounded(18250)));
        // A height of 0 is taken as not filled in; the replacement lies between 160 and 199.
        if (TxtAltura->text().trimmed() == QStringLiteral("0"))
            TxtAltura->setText(QString::number(160 + random->bounded(40)));
    }
    editor.CheckRequiredField(TxtNombre, LblNombre->text());
    // A company has no birth date, age or height on screen, so asking for them would report errors
    // in hidden fields.
    if (!editor.EsEmpresa) {
        TDateTime birth = 0;
        const int year = YearOf(editor.Now());
        if (!PersonalData::ReadBirthDate(TxtFechaNacimiento->text(), year, birth))
            editor.FieldError(editor.Tra(QStringLiteral("Error. El campo \"%s\" no parece correcto."))
                                      .replace(QStringLiteral("%s"), LblFechaNacimiento->text())
                                  + u'\n'
                                  + editor.Tra(QStringLiteral("El formato de fecha debe ser %s"))
                                        .replace(QStringLiteral("%s"), Regional::ShortDateFormat),
                              TxtFechaNacimiento);
        bool ok = false;
        const int age = TxtEdad->text().toInt(&ok);
        if (!ok || age < 0 || age > 130)
            editor.FieldError(editor.Tra(QStringLiteral("Error. La edad no está dentro del rango.")), TxtFechaNacimiento);
        // The date is written back in the regional format, whatever form was typed, before the
        // bound fields are processed below. A birth value of 0 leaves the text alone.
        if (birth != 0)
            TxtFechaNacimiento->setText(FormatDateTime(Regional::ShortDateFormat, birth));
        editor.CheckNumberField(TxtAltura, LblAltura->text());
    }
    editor.GenDockDrop(EditorMode::Validate);
}

void TPnlDatosPersonales::Store(TDlgEditComun& editor)
{
    RecordFacade& facade = editor.Context().facade();
    // The bound fields go into the record text first; the values that live in buttons are added
    // after them by hand.
    editor.GenDockDrop(EditorMode::Store);
    // An id is taken here unless a message button already reserved one, in which case sID is no
    // longer 0 and that id is kept, so a link sent earlier still matches the card.
    if (editor.sID == QStringLiteral("0"))
        editor.sID = facade.GetNextId(QStringLiteral("12000000"));
    // The pair is exclusive, so one button's state is enough: if the female one is not pressed, 1
    // is stored.
    SetRegStr(editor.sReg, QStringLiteral("Sexo"), BtnVrSexoFemenino->StaysPressed ? QStringLiteral("2") : QStringLiteral("1"));
    SetRegStr(editor.sReg, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    // The previous date goes in together with the tick and the present time, because the tick
    // alone does not tell when consent was given.
    SetRegFloat(editor.sReg, QStringLiteral("FechaRGPD"),
                PersonalData::ConsentDate(GetRegFloat(editor.sReg, QStringLiteral("FechaRGPD")),
                                          isChecked(BtnCbxFirmaRGPD), editor.Now()));
    SetRegStr(editor.sReg, QStringLiteral("SinAvisos"),
              isChecked(BtnCbxSinAvisos) ? QStringLiteral("True") : QStringLiteral("False"));
    // A patient without a web password gets a random one (the one set with
    // the password button while the card was new, when there is one).
    if (!m_pendingPassword.isEmpty())
        setPassword(m_pendingPassword);
    else if (GetRegStr(editor.sReg, QStringLiteral("Clave")).isEmpty())
        setPassword(PatientPassword::Generate());
    facade.PostReg(editor.sID, editor.sReg, false);
    // Cleared after posting, so if posting throws, the password is still there for another
    // attempt.
    m_pendingPassword.clear();
    facade.CargarPacienteID(editor.sID, true);
}

// Writes both password fields into the editor's record text and posts nothing; the caller decides
// when it is saved. The two must be set together, since the check value has to belong to the
// stored password.
void TPnlDatosPersonales::setPassword(const QString& password)
{
    // The portal reads the password in this reversible form; only its
    // six-digit check value is a one-way value.
    SetRegStr(m_editor.sReg, QStringLiteral("Clave"), StrToHex(ScrambleLinkText(password, 0)));
    SetRegStr(m_editor.sReg, QStringLiteral("HashClave"), ChecksumText6(password));
}

// This chooses a button and does not toggle it: clicking the pressed one again leaves it chosen.
// Store reads the result from StaysPressed.
void TPnlDatosPersonales::BtnVrSexoClick(PaintedImageButton* sender)
{
    // An exclusive pair: the chosen button stays pressed (also after its
    // click's release) and its box is ticked, the other one is released.
    PaintedImageButton* other = sender == BtnVrSexoMasculino ? BtnVrSexoFemenino : BtnVrSexoMasculino;
    other->StaysPressed = false;
    other->BtnState = BtnTag::AtRest;
    other->IconName = QStringLiteral("Off");
    other->RepaintButton();
    sender->StaysPressed = true;
    sender->BtnState = BtnTag::Pressed;
    sender->IconName = QStringLiteral("On");
    sender->RepaintButton();
}

void TPnlDatosPersonales::BtnConsultaClick(bool clicked)
{
    ShellContext& context = m_editor.Context();
    if (clicked && BtnConsulta->BtnState != BtnTag::Disabled) {
        // Entry 0 comes first and the numbered practices follow, so the menu has one entry more
        // than there are practices. The menu counts from 1: choosing entry 1 stores 0 and entry 4
        // stores 3.
        QStringList items{context.facade().GetNombreConsulta(0)};
        for (int r = 1; r <= context.session().GetNumConsultas(); ++r)
            items << context.facade().GetNombreConsulta(r);
        const int k = ChooseFromMenu ? ChooseFromMenu(m_editor.Tra(QStringLiteral("Consulta")), items.join(u'|'), QString(), QString(), BtnConsulta) : 0;
        if (k > 0)
            SetRegStr(m_editor.sReg, QStringLiteral("Consulta"), QString::number(k - 1));
    }
    // The caption is read back from the record text, so it is right after a choice, a cancelled
    // menu or a load.
    BtnConsulta->SetHint(context.facade().GetNombreConsulta(GetRegInt(m_editor.sReg, QStringLiteral("Consulta"), 0)));
    BtnConsulta->RepaintButton();
}

void TPnlDatosPersonales::BtnVrEstadoClick(bool clicked)
{
    RecordFacade& facade = m_editor.Context().facade();
    // The position in this list is the state number, and it must follow the order of the state
    // names in the menu. Choosing entry 3, for example, stores 2 and shows BolaGris.
    static const QStringList icons{QStringLiteral("BolaVerde"), QStringLiteral("BolaNaranja"),
                                   QStringLiteral("BolaGris"), QStringLiteral("BolaRoja")};
    if (clicked && BtnVrEstado->BtnState != BtnTag::Disabled) {
        QStringList items;
        for (int i = 0; i < 4; ++i)
            items << m_editor.Tra(facade.GetNombreEstado(i));
        const int k = ChooseFromMenu ? ChooseFromMenu(m_editor.Tra(QStringLiteral("Estado")), items.join(u'|'),
                                                      QString(), icons.join(u'|'), BtnVrEstado)
                                     : 0;
        if (k > 0)
            SetRegStr(m_editor.sReg, QStringLiteral("Estado"), QString::number(k - 1));
    }
    const int estado = GetRegInt(m_editor.sReg, QStringLiteral("Estado"), 0);
    // value() gives an empty name for a number outside 0 to 3, so an unexpected stored state
    // leaves the button without a ball instead of failing.
    BtnVrEstado->IconName = icons.value(estado);
    BtnVrEstado->SetHint(m_editor.Tra(facade.GetNombreEstado(estado)));
    BtnVrEstado->RepaintButton();
}

void TPnlDatosPersonales::BtnVrPasswordClick()
{
    if (BtnVrPassword->BtnState == BtnTag::Disabled)
        return;
    QString typed;
    if (!AskNewPassword || !AskNewPassword(typed))
        return;
    // Trimming comes first, so an answer of blanks counts as empty and leads to a random password,
    // and the length check sees the text that would be stored.
    typed = typed.trimmed();
    if (typed.isEmpty())
        typed = PatientPassword::Generate();
    if (!PatientPassword::Acceptable(typed)) {
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Error")),
                             m_editor.Tra(QStringLiteral("El Password no puede ser de menos de 6 caracteres")), QString(),
                             1, false);
        return;
    }
    // Stored altered, the password given to the patient would not open the web area.
    if (!PatientPassword::Storable(typed)) {
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Error")),
                             m_editor.Tra(QStringLiteral("El Password contiene caracteres no admitidos")), QString(), 1,
                             false);
        return;
    }
    // The new password is shown this once, to be given to the patient.
    SetDialogAnchor(BtnVrPassword);
    // Nothing has been stored yet at this point, so any answer other than the first drops the
    // password, typed or generated.
    if (CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Confirmar Password")), typed,
                             m_editor.Tra(QStringLiteral("Sí|No")), 2, false)
        != 1)
        return;
    storeNewPassword(typed);
}

// An id alone does not prove a saved card, because ensureId can reserve one before the first save;
// the record behind it must exist too.
bool TPnlDatosPersonales::cardStored() const
{
    return m_editor.sID != QStringLiteral("0") && !m_editor.Context().facade().GetReg(m_editor.sID).isEmpty();
}

// Links and messages need a final id before the card is saved. Once it is set, Store keeps it
// instead of taking another.
void TPnlDatosPersonales::ensureId()
{
    if (m_editor.sID == QStringLiteral("0"))
        m_editor.sID = m_editor.Context().facade().GetNextId(QStringLiteral("12000000"));
}

void TPnlDatosPersonales::storeNewPassword(const QString& password)
{
    if (!cardStored()) {
        // A card not saved yet: the password is written with it, and not at
        // all when the editor is cancelled.
        m_pendingPassword = password;
        return;
    }
    RecordFacade& facade = m_editor.Context().facade();
    // setPassword works on the editor's record text, so the stored card takes its place for a
    // moment and is posted with nothing but the password changed. Posting the edited text instead
    // would save changes the user may still cancel.
    const QString edited = m_editor.sReg;
    m_editor.sReg = facade.GetReg(m_editor.sID);
    setPassword(password);
    facade.PostReg(m_editor.sID, m_editor.sReg, false);
    // The card being edited keeps its other changes and takes the new password.
    const QString clave = GetRegStr(m_editor.sReg, QStringLiteral("Clave"));
    const QString hash = GetRegStr(m_editor.sReg, QStringLiteral("HashClave"));
    // The edited text returns with both new fields copied in; without them a later Store would
    // write the old password back over the new one.
    m_editor.sReg = edited;
    SetRegStr(m_editor.sReg, QStringLiteral("Clave"), clave);
    SetRegStr(m_editor.sReg, QStringLiteral("HashClave"), hash);
}

// Gives the password the patient should receive: the one waiting for a new card, then the stored
// one, then a fresh one. A fresh password is kept before it is returned, so further calls give the
// same one and the message agrees with the card.
QString TPnlDatosPersonales::passwordToSend()
{
    if (!m_pendingPassword.isEmpty())
        return m_pendingPassword;
    const QString stored = StoredPatientPassword(GetRegStr(m_editor.sReg, QStringLiteral("Clave")));
    if (!stored.isEmpty())
        return stored;
    // A card without a password of its own gets a random one rather than
    // the one derivable from its id.
    const QString password = PatientPassword::Generate();
    storeNewPassword(password);
    return password;
}

// The hook is optional; without it there is nothing to synchronise and the callers carry on.
void TPnlDatosPersonales::sync()
{
    if (m_editor.SincronizaNube)
        m_editor.SincronizaNube();
}

// The link contains the card's id, so ensureId has to run first, as both message buttons do.
// Asking for the link can also give the card a password. Unlike the optional hooks, a missing link
// function raises an error, because the message would be useless without it.
QString TPnlDatosPersonales::webAreaLink()
{
    if (!m_editor.WebAreaLink)
        throw AppError(m_editor.Tra(QStringLiteral("El link del área web del paciente no está disponible.")));
    // The link carries the check value of the password the card will have
    // once saved, so a link sent before the first save works too.
    return m_editor.WebAreaLink(m_editor.sID, passwordToSend());
}

void TPnlDatosPersonales::BtnWhatsAppClick()
{
    if (BtnWhatsApp->BtnState == BtnTag::Disabled)
        return;
    ShellContext& context = m_editor.Context();
    ensureId();
    // The number comes from the field as it stands, so a corrected telephone works before it is
    // saved.
    const QString telefono = txtTelefono->text().trimmed();
    QString text;
    // With a local server there is no menu, and the chat opens with an empty text.
    if (!context.session().ConServidorLocal()) {
        const settings::TMensajes& mensajes = context.settings().Live().Mensajes;
        const bool passwordInLinks = context.settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks;
        const QStringList items{m_editor.Tra(QStringLiteral("Link para Orvane en la Web")),
                                m_editor.Tra(QStringLiteral("Link para Encuesta en la Web")),
                                m_editor.Tra(QStringLiteral("Texto Libre")),
                                m_editor.Tra(QStringLiteral("Enviar Password por WhatsApp"))};
        // The password entry is disabled when links already include it. The case below tests the
        // same setting again, since the menu function can be replaced by one that ignores the
        // flags.
        const QString enables = passwordInLinks ? QStringLiteral("T|T|T|F|") : QStringLiteral("T|T|T|T|");
        const int k = ChooseFromMenu ? ChooseFromMenu(QString(), items.join(u'|'), enables, QString(), BtnWhatsApp) : 0;
        switch (k) {
        case 1:
        case 2: {
            // The web area shows the patient's data only after a synchronisation.
            sync();
            QString link = webAreaLink();
            // The survey uses the same link with another parameter name: /?SW= becomes /?SH= and
            // the rest stays.
            if (k == 2)
                link.replace(QStringLiteral("/?SW="), QStringLiteral("/?SH="));
            text = PatientMessages::LinkText(k == 1 ? mensajes.TxtTextoWhatsAppInformes
                                                    : mensajes.TxtTextoWhatsAppEncuesta,
                                             link);
            break;
        }
        // Free text leaves the message empty for the user to write, while the default case, a
        // cancelled menu included, ends without opening anything.
        case 3: break;
        case 4:
            if (passwordInLinks)
                return;
            text = PatientMessages::PasswordText(mensajes.TxtTextoWhatsAppPassword, passwordToSend());
            break;
        default: return;
        }
    }
    if (m_editor.OpenWhatsApp)
        m_editor.OpenWhatsApp(QString(), telefono, text);
}

void TPnlDatosPersonales::BtnEnviarClick(bool clicked)
{
    ShellContext& context = m_editor.Context();
    const QString address = txtEmail->text().trimmed();
    QString reason;
    // The address is checked before the menu and before an id is reserved, so a wrong one ends
    // here without side effects.
    if (!CheckEmailAddress(address, &reason)) {
        SetDialogAnchor(BtnEnviar);
        CallMessageDlgChoice(QStringLiteral("Invalid Email"), reason, QString(), 1, false);
        return;
    }
    // Without a real click no menu is offered, no id is reserved and the ordinary message is
    // prepared.
    bool withLink = false;
    if (clicked) {
        ensureId();
        const QString items = m_editor.Tra(QStringLiteral("Link para Orvane en la Web")) + u'|'
                              + m_editor.Tra(QStringLiteral("Email Normal"));
        const int k = ChooseFromMenu ? ChooseFromMenu(QString(), items, QString(), QString(), BtnEnviar) : 0;
        if (k <= 0)
            return;
        withLink = k == 1;
    }
    const QString closing = context.settings().Live().Email.TxtFinalDeTexto;
    TDlgEditComun::EmailRequest request;
    request.caption = m_editor.Tra(QStringLiteral("Enviar Email a...")) + u' '
                      + (TxtNombre->text().trimmed() + u' ' + TxtApellidos->text().trimmed()).trimmed();
    request.recipient = PatientMessages::Recipient(TxtNombre->text(), TxtApellidos->text(), address);
    // The ordinary message starts with two line breaks, leaving room to write above the closing
    // text. The link message replaces this body and sets a subject as well.
    request.body = QStringLiteral("\n\n") + closing;
    if (withLink) {
        const PatientMessages::Email e = PatientMessages::LinkEmail(
            context.settings().Live().Mensajes.TxtTextoWhatsAppInformes, webAreaLink(), closing);
        request.subject = e.subject;
        request.body = e.body;
    }
    const bool sent = m_editor.SendEmail && m_editor.SendEmail(request);
    // The link path here does not synchronise as the WhatsApp one does, so a sent link leaves a
    // mark in the editor for a later reminder. An unsent message, or a missing send function, sets
    // no mark.
    if (sent && withLink)
        m_editor.RecordarSincroNube = true;
}
