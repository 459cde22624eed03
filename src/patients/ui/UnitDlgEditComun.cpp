#include "patients/ui/UnitDlgEditComun.h"

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/RunTimeWindows.h"
#include "patients/ComboItemPainter.h"
#include "patients/ui/PnlAntropometria.h"
#include "patients/ui/PnlBioimpedancia.h"
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/PnlDatosPersonales.h"
#include "patients/ui/PnlEncuesta.h"
#include "patients/ui/PnlListasPaciente.h"
#include "patients/ui/PnlMedidas.h"
#include "patients/ui/PnlPlanDeEjercicios.h"
#include "patients/ui/PnlMedicamentos.h"
#include "patients/ui/PnlNotas.h"
#include "patients/ui/PnlViscan.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/PnlValoresdeControl.h"
#include "platform/canvas/ImageCanvas.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/WhatsAppOpener.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int MinPanelWidth = 297;

// The items of a combo box's list drawn through the canvas layer.
class CbxConsultaItemDelegate : public QStyledItemDelegate
{
public:
    explicit CbxConsultaItemDelegate(QComboBox* box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = m_box->palette();
        ComboItemLook look;
        look.rect = option.rect;
        look.text = index.data(Qt::DisplayRole).toString();
        look.font = m_box->font();
        look.selected = option.state & QStyle::State_Selected;
        look.enabled = m_box->isEnabled();
        look.box = pal.color(QPalette::Active, QPalette::Base);
        look.selection = pal.color(QPalette::Active, QPalette::Highlight);
        look.textColour = pal.color(QPalette::Active, QPalette::Text);
        look.selectedText = pal.color(QPalette::Active, QPalette::HighlightedText);
        look.disabledText = pal.color(QPalette::Disabled, QPalette::Text);
        painter->save();
        PainterCanvas canvas(*painter, QSize(painter->device()->width(), painter->device()->height()));
        PaintComboItem(canvas, look);
        painter->restore();
    }

private:
    QComboBox* m_box;
};
} // namespace

void TDlgEditComun::CbxConsultaDrawItem(QComboBox* control)
{
    if (control)
        control->setItemDelegate(new CbxConsultaItemDelegate(control));
}

TDlgEditComun::TDlgEditComun(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgEditComun"));
    Now = [] { return NowLocal(); };
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(0, 0, 0, 0);
    Sbx = new QWidget(Client);
    Sbx->setObjectName(QStringLiteral("Sbx"));
    new QVBoxLayout(Sbx);
    Sbx->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Sbx);
    BtnEliminar = new PaintedImageButton(QStringLiteral("BtnEliminar"), ImaBottom);
    BottomLayout()->insertWidget(0, BtnEliminar);
    connect(BtnEliminar, &PaintedImageButton::clicked, this, [this] { BtnEliminarClick(); });
    const auto call = [this](std::function<void(TDlgEditComun&)> TDlgEditComun::*hook) {
        return [this, hook] {
            if (this->*hook)
                (this->*hook)(*this);
        };
    };
    BtnCampos = addToolButton("BtnCampos", call(&TDlgEditComun::OnCampos));
    BtnCAR = addToolButton("BtnCAR", call(&TDlgEditComun::OnCAR));
    BtnCarFit = addToolButton("BtnCarFit", call(&TDlgEditComun::OnCarFit));
    BtnCopiar = addToolButton("BtnCopiar", call(&TDlgEditComun::OnCopiar));
    BtnVrWhatsAppEncuesta = addToolButton("BtnVrWhatsAppEncuesta", [this] { BtnVrWhatsAppEncuestaClick(); });
    BtnVerRegistro = addToolButton("BtnVerRegistro", [this] { BtnVerRegistroClick(); });

    TimerParpadeo = new QTimer(this);
    TimerParpadeo->setObjectName(QStringLiteral("TimerParpadeo"));
    TimerParpadeo->setInterval(500);
    TimerAfterShow = new QTimer(this);
    TimerAfterShow->setObjectName(QStringLiteral("TimerAfterShow"));
    TimerAfterShow->setSingleShot(true);
    TimerAfterShow->setInterval(1);

    SincronizaNube = [this] {
        if (CloudSyncService* sync = m_context.moduleHooks().cloudSync)
            sync->requestManualPass(false);
    };
    OpenWhatsApp = [this](const QString& id, const QString& telefono, const QString& text) {
        ::OpenWhatsApp(m_context, id, telefono, text);
    };
    SendEmail = [this](const EmailRequest& request) {
        TShellWindows* windows = ShellWindows(m_context);
        if (!windows)
            return false;
        TDlgEmail& dlg = windows->DlgEmail();
        dlg.ModoAutomatico = false; // shown to the user, who sends it
        // The window sets its own caption as it shows; this one replaces it.
        QTimer::singleShot(0, &dlg, [&dlg, caption = request.caption] { dlg.setWindowTitle(caption); });
        dlg.TxtDestinatario->setText(request.recipient);
        dlg.TxtAsunto->setText(request.subject);
        dlg.TxtCuerpo->setPlainText(request.body);
        dlg.exec();
        return dlg.aSidoEnviado;
    };
    TraducirSiCambioIdioma();
}

TDlgEditComun::~TDlgEditComun() = default;

void TDlgEditComun::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnEliminar, QStringLiteral("Eliminar"));
    TraHintsAndAutoSize(BtnCampos, QStringLiteral("Campos..."));
    TraHintsAndAutoSize(BtnCAR, QStringLiteral("Preguntas..."));
    TraHintsAndAutoSize(BtnCarFit, QStringLiteral("Preguntas..."));
    TraHintsAndAutoSize(BtnCopiar, QStringLiteral("Copiar"));
    TraHintsAndAutoSize(BtnVrWhatsAppEncuesta, QStringLiteral("WhatsApp"));
    TraHintsAndAutoSize(BtnVerRegistro, QStringLiteral("sReg"));
    BtnVrWhatsAppEncuesta->setToolTip(Tra(QStringLiteral("Encuesta por WhatsApp")));
}

void TDlgEditComun::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // The panel itself takes no typing: its first control does.
    if (ActivePanel && focusWidget() == ActivePanel->Panel())
        focusNextChild();
    TimerAfterShow->start();
}

bool TDlgEditComun::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (ActivePanel && ActivePanel->KeyDown(receiver, key))
        return true;
    auto* memo = qobject_cast<QPlainTextEdit*>(receiver);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (memo && !memo->isReadOnly() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && mods == Qt::ControlModifier) {
        memo->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

PaintedImageButton* TDlgEditComun::addToolButton(const char* name, std::function<void()> click)
{
    auto* button = new PaintedImageButton(QString::fromLatin1(name), ImaBottom);
    BottomLayout()->insertWidget(1, button);
    button->hide();
    connect(button, &PaintedImageButton::clicked, this, std::move(click));
    return button;
}

void TDlgEditComun::AddSection(std::unique_ptr<EditorSection> section)
{
    QWidget* panel = section->Panel();
    panel->setParent(Sbx);
    Sbx->layout()->addWidget(panel);
    panel->hide();
    m_sections.push_back(std::move(section));
}

EditorSection* TDlgEditComun::Section(const QString& panelName) const
{
    for (const auto& s : m_sections)
        if (s->Panel()->objectName().compare(panelName, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

int TDlgEditComun::Prepare(const QString& s, qint64 id)
{
    HelpContext = 1028;
    for (const auto& section : m_sections)
        section->Panel()->hide();
    ActivePanel = nullptr;
    sID = QString::number(id);
    sReg.clear();
    RecordFacade& facade = m_context.facade();
    Kind = ResolveEditorKind(s, id, [&facade](qint64 i) { return facade.GetReg(i); }, RecordKinds::CaptionOfTabla);

    BtnEliminar->setVisible(EditorDeleteVisible(sID, Kind, facade.IdPacienteActual()));
    setWindowTitle(EditorCaption(Kind, id, EditandoNotasPrivadas, [this](const QString& t) { return Tra(t); }));

    const QString panelName = EditorPanelFor(Kind);
    EditorSection* section = panelName.isEmpty() ? nullptr : Section(panelName);
    if (!section)
        return 0;
    // Every way into the editor (the Add menu, the page, the history, the
    // charts) is refused alike for a section the user has no right to; no
    // value of the record is loaded.
    if (const std::optional<GuardedAction> action = EditorPanelAction(panelName);
        action && RefuseAction(m_context, *action))
        return 2;
    ActivePanel = section;
    const EditorToolbar toolbar = EditorToolbarFor(panelName);
    BtnCampos->setVisible(toolbar.campos);
    BtnCAR->setVisible(toolbar.car);
    BtnCarFit->setVisible(toolbar.carFit);
    BtnCopiar->setVisible(toolbar.copiar);
    BtnVrWhatsAppEncuesta->setVisible(toolbar.surveyLink);
    BtnVerRegistro->setVisible(IsDebugOption());
    const EditorPanelInfo* info = EditorCatalogue::FindPanel(panelName);
    const bool closeOnly = info && info->closeOnly;
    TraHintsAndAutoSize(BtnOK, closeOnly ? QStringLiteral("Cerrar") : QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
    BtnCancelar->setVisible(!closeOnly);

    QWidget* panel = section->Panel();
    panel->setMinimumWidth(MinPanelWidth);
    // The section lies on white, whatever the dialog's own colour.
    for (QWidget* w : {Sbx, panel}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::white);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    const bool resizable = info && info->resizable;
    const TBorderStyle style = resizable ? TBorderStyle::bsSizeable : TBorderStyle::bsDialog;
    if (BorderStyle() != style)
        SetBorderStyle(style);
    // The size is kept per panel below, not for the dialog as a whole.
    GuardarTamanoAlSalir = false;
    setMinimumWidth(resizable ? std::max(500, info->minWidth) : 200);
    panel->show();
    panel->setFocus();
    // As the user types, a point in a number field becomes the decimal
    // separator and date fields take the date separator. A date field is
    // wide enough for a date with its time, so that the record's moment
    // shows whole and not scrolled off its first digits.
    for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
        const FieldBinding binding = FieldBinding::Parse(edit->property("binding").toString());
        if (binding.type == FieldBinding::Number) {
            Point2DecimalSeparatorKeyPress(edit);
        } else if (binding.type == FieldBinding::Date) {
            Many2DateSeparatorKeyPress(edit);
            edit->setMinimumWidth(std::max(
                edit->minimumWidth(), edit->fontMetrics().horizontalAdvance(QStringLiteral("88/88/8888 88:88:88")) + 16));
        }
    }
    setResult(0);
    section->Load(*this);
    // A section that finished while loading (a body-composition reading is
    // stored or dropped at once) closed the dialog: 1 when it stored.
    if (result() == 1 || result() == 2)
        return result();
    // The dialog takes the size its section asks for. (adjustSize alone
    // caps a window at two thirds of the screen, which cut the personal
    // data's buttons and covered the objectives plan's charts.) A resizable
    // section opens at the size last left for its kind, never below its
    // minimum; either stays within the screen.
    // The layouts of the hidden dialog still hold the sizes of the section
    // shown last: they are measured again for this one.
    for (QWidget* w = panel; w && w != this; w = w->parentWidget())
        w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    adjustSize();
    QSize wanted = sizeHint();
    const QString key = sizeKey();
    if (!key.isEmpty()) {
        ini::IniFile& ini = m_context.appIni();
        const QSize minimum = sizeHint() - panel->sizeHint() + panel->minimumSizeHint();
        wanted = QSize(ini.ReadInteger(objectName(), key + QStringLiteral("_Width"), 600),
                       ini.ReadInteger(objectName(), key + QStringLiteral("_Height"), 400))
                     .expandedTo(minimum);
    }
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        wanted = wanted.boundedTo(screen->availableGeometry().size() - (frameGeometry().size() - size()));
    resize(wanted);
    KeepFormOnScreen(this, true);
    return -1;
}

QString TDlgEditComun::sizeKey() const
{
    if (!ActivePanel)
        return {};
    const EditorPanelInfo* info = EditorCatalogue::FindPanel(ActivePanel->Panel()->objectName());
    return info && info->resizable ? info->name : QString();
}

void TDlgEditComun::done(int r)
{
    const QString key = sizeKey();
    if (!key.isEmpty()) {
        try {
            m_context.appIni().WriteInteger(objectName(), key + QStringLiteral("_Width"), width());
            m_context.appIni().WriteInteger(objectName(), key + QStringLiteral("_Height"), height());
        } catch (const Q11Error&) {
            // An INI file that cannot be written only loses the size.
        }
    }
    offerSync();
    TPatronDlg2::done(r);
    TimerParpadeo->stop();
}

void TDlgEditComun::offerSync()
{
    if (!RecordarSincroNube)
        return;
    RecordarSincroNube = false;
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("409"), QStringLiteral("Sincronizar Datos ahora")),
        Tra(QStringLiteral("410"), QStringLiteral("Recuerde que los cambios realizados no serán visibles en la "
                                                  "aplicación web hasta que se haya procedido a la sincronización "
                                                  "de datos. ¿Desea realizar ahora dicha sincronización?")),
        Tra(QStringLiteral("Sí|No")), 2, false);
    if (answer == 1 && SincronizaNube)
        SincronizaNube();
}

void TDlgEditComun::BtnVerRegistroClick()
{
    if (Hooks().showText)
        Hooks().showText(windowTitle(), EditorRecordText(sID, sReg));
}

void TDlgEditComun::BtnVrWhatsAppEncuestaClick()
{
    const QString panel = ActivePanel ? ActivePanel->Panel()->objectName() : QString();
    if (!EditorToolbarFor(panel).surveyLink) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), QStringLiteral("E7501: Invalid Panel"), QString(), 1, false);
        return;
    }
    if (!WebAreaLink || !OpenWhatsApp) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")),
                             Tra(QStringLiteral("El link del área web del paciente no está disponible.")), QString(), 1,
                             false);
        return;
    }
    const QString patient = QString::number(m_context.facade().IdPacienteActual());
    const QString link = SurveyLink::ForPanel(WebAreaLink(patient, QString()), panel);
    const QString text = SurveyLink::Message(m_context.settings().Live().Mensajes.TxtTextoWhatsAppEncuesta, link);
    // The web area shows the patient's data only after a synchronisation.
    if (SincronizaNube)
        SincronizaNube();
    // To the patient's own telephone, which the opener reads from the card.
    OpenWhatsApp(patient, QString(), text);
}

int TDlgEditComun::Execute(const QString& s, qint64 id)
{
    const int early = Prepare(s, id);
    if (early >= 0)
        return early;
    exec();
    return result() == 1 ? 1 : 2;
}

void TDlgEditComun::runMode(EditorMode mode)
{
    if (!ActivePanel)
        return;
    switch (mode) {
    case EditorMode::Load: ActivePanel->Load(*this); break;
    case EditorMode::Validate: ActivePanel->Validate(*this); break;
    case EditorMode::Store: ActivePanel->Store(*this); break;
    case EditorMode::Cancel: ActivePanel->Cancel(*this); break;
    }
}

void TDlgEditComun::BtnOKClick()
{
    BtnOK->BtnState = BtnTag::Pressed;
    BtnOK->RepaintButton();
    TimerParpadeo->stop();
    try {
        runMode(EditorMode::Validate);
        runMode(EditorMode::Store);
    } catch (const AbortError&) {
        BtnOK->BtnState = BtnTag::AtRest;
        BtnOK->RepaintButton();
        return;
    } catch (...) {
        BtnOK->BtnState = BtnTag::AtRest;
        BtnOK->RepaintButton();
        throw;
    }
    BtnOK->BtnState = BtnTag::AtRest;
    BtnOK->RepaintButton();
    done(1);
}

void TDlgEditComun::BtnCancelarClick()
{
    TimerParpadeo->stop();
    try {
        runMode(EditorMode::Cancel);
    } catch (const AbortError&) {
        return;
    }
    done(2);
    BtnCancelar->BtnState = BtnTag::AtRest;
    BtnCancelar->RepaintButton();
}

void TDlgEditComun::BtnEliminarClick()
{
    SetDialogAnchor(BtnEliminar);
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("¿Esta seguro?")),
        Tra(QStringLiteral("Se va a proceder a borrar de forma permanente el registro actual")),
        Tra(QStringLiteral("150"), QStringLiteral("Confirmar=Se realizará el borrado de datos.|Cancelar=Cancela el "
                                                  "proceso de borrado.|")),
        2, false);
    if (answer != 1)
        return;
    RecordFacade& facade = m_context.facade();
    const QString patient = QString::number(facade.IdPacienteActual());
    facade.BorraRegistroYRelacionados(sID);
    if (sID.startsWith(QStringLiteral("12"))) {
        // The deleted patient's windows close too: no page stays in front
        // holding its card for other windows to read.
        if (auto* mdi = qobject_cast<TFrmMDI*>(DlgMainWindow()))
            mdi->CierraVentanas();
        else
            facade.CerrarPaciente();
    } else if (facade.IdPacienteActual() > 0)
        facade.CargarPacienteID(patient, true);
    BtnCancelarClick();
}

void TDlgEditComun::FieldError(const QString& text, QWidget* control)
{
    // As ShowFieldErrorAndAbort, through the program's message seam.
    CallBeep();
    if (control) {
        if (control->isVisible() && control->isEnabled())
            control->setFocus(Qt::OtherFocusReason);
        SetDialogAnchor(control);
    }
    CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, QString(), 2, false);
    throw AbortError();
}

TDateTime TDlgEditComun::CheckDateField(QLineEdit* edit)
{
    const TDateTime value = TextToDateTimeDef(edit->text().trimmed(), 0);
    if (value == 0)
        FieldError(Tra(QStringLiteral("No parece que la \"FECHA\" sea válida")) + u'\n'
                       + Tra(QStringLiteral("El formato de fecha debe ser \"d/m/aaaa hh:mm\"")),
                   edit);
    return value;
}

double TDlgEditComun::CheckNumberField(QLineEdit* edit, const QString& caption)
{
    const QString text = edit->text().trimmed();
    double value = 0;
    if (!(TryTextToFloat(text, value) || TryTextToFloat(text, value, u'.')) || value == 0)
        FieldError(Tra(QStringLiteral("Error. El campo \"%s\" no parece correcto.")).replace(QStringLiteral("%s"), caption),
                   edit);
    return value;
}

QString TDlgEditComun::CheckRequiredField(QLineEdit* edit, const QString& caption)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        FieldError(Tra(QStringLiteral("Error. El campo \"%s\" no puede estar vacio.")).replace(QStringLiteral("%s"), caption),
                   edit);
    return text;
}

void TDlgEditComun::GenDockDrop(EditorMode mode)
{
    if (!ActivePanel)
        return;
    const QList<QWidget*> controls = ActivePanel->Panel()->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const FieldBinding binding = FieldBinding::Parse(control->property("binding").toString());
        if (binding.type == FieldBinding::None)
            continue;
        auto* edit = qobject_cast<QLineEdit*>(control);
        auto* memo = qobject_cast<QPlainTextEdit*>(control);
        if (!edit && !memo)
            continue;
        switch (mode) {
        case EditorMode::Load:
            if (edit)
                edit->setText(EditorBinding::LoadText(sReg, binding, false));
            else
                memo->setPlainText(EditorBinding::LoadText(sReg, binding, true));
            break;
        case EditorMode::Store:
            if (edit)
                EditorBinding::StoreText(sReg, binding, edit->text(), false);
            else
                EditorBinding::StoreText(sReg, binding, memo->toPlainText(), true);
            break;
        case EditorMode::Validate:
            if (edit && binding.type == FieldBinding::Date && !EsEmpresa
                && !EditorBinding::DateInRange(edit->text(), Now())) {
                CallBeep();
                edit->setFocus();
                throw AbortError();
            }
            // A number field holds a number or nothing: any other text is
            // refused with the field named, never stored as typed.
            if (edit && binding.type == FieldBinding::Number && !EditorBinding::NumberTextReads(edit->text())) {
                QString caption = binding.item;
                for (QLabel* label : ActivePanel->Panel()->findChildren<QLabel*>())
                    if (label->buddy() == edit && !label->text().isEmpty())
                        caption = label->text().remove(u'&');
                FieldError(Tra(QStringLiteral("Error. El campo \"%s\" no parece correcto.")).replace(QStringLiteral("%s"), caption),
                           edit);
            }
            break;
        case EditorMode::Cancel:
            break;
        }
    }
}

void TDlgEditComun::LoadPatientRecord(const QStringList& carriedOver)
{
    RecordFacade& facade = m_context.facade();
    if (sID != QStringLiteral("0")) {
        sReg = facade.GetReg(sID);
        return;
    }
    SetRegFloat(sReg, QStringLiteral("Fecha"), Now());
    for (const QString& item : carriedOver) {
        const QString value = facade.BuscaValorStr(item, QString());
        if (!value.isEmpty())
            SetRegStr(sReg, item, value);
    }
}

void TDlgEditComun::StorePatientRecord(const QString& tabla, bool onePerDay)
{
    GenDockDrop(EditorMode::Store);
    RecordFacade& facade = m_context.facade();
    if (sID == QStringLiteral("0"))
        sID = facade.GetNextId(QStringLiteral("13000000"));
    const QString patient = QString::number(facade.IdPacienteActual());
    SetRegStr(sReg, QStringLiteral("Ref"), patient);
    SetRegStr(sReg, QStringLiteral("Tabla"), tabla);
    if (onePerDay)
        CompruebaUnicoPorFecha(sReg, sID);
    facade.PostReg(sID, sReg, false);
    facade.CargarPacienteID(patient, true);
}

void TDlgEditComun::CompruebaUnicoPorFecha(const QString& reg, const QString& id)
{
    RecordFacade& facade = m_context.facade();
    const qint64 other = OtherRecordOnSameDay(reg, id, [&facade](const QString& tabla, TDateTime from, TDateTime to) {
        facade.BuscaValorRegistroId = 0;
        if (facade.BuscaValor(QStringLiteral("Fecha"), tabla, from, to) == 0 && facade.BuscaValorRegistroId == 0)
            return qint64(0);
        return facade.BuscaValorRegistroId;
    });
    if (other > 0) {
        CallBeep();
        CallMessageDlgChoice(Tra(QStringLiteral("Error")),
                             Tra(QStringLiteral("Error. Ya existe un registro de este tipo para esta fecha.")),
                             QString(), 1, false);
        throw AbortError();
    }
}

qint64 CreatePatientWithEditor(TDlgEditComun& editor)
{
    if (editor.Execute(QStringLiteral("Datos Personales"), 0) != 1)
        return 0;
    bool ok = false;
    const qint64 id = editor.sID.toLongLong(&ok);
    return ok ? id : 0;
}

std::unique_ptr<TDlgEditComun> NewRecordEditor(ShellContext& context, QWidget* parent)
{
    auto editor = std::make_unique<TDlgEditComun>(context, parent);
    editor->AddSection(std::make_unique<TPnlDatosPersonales>(*editor));
    editor->AddSection(std::make_unique<TPnlAntropometria>(*editor));
    editor->AddSection(std::make_unique<TPnlPlanDeObjetivos>(*editor));
    editor->AddSection(std::make_unique<TPnlEncuesta>(*editor, SurveyKind::Habitos));
    editor->AddSection(std::make_unique<TPnlEncuesta>(*editor, SurveyKind::Fitness));
    editor->AddSection(std::make_unique<TPnlCondicionesDieta>(*editor));
    editor->AddSection(std::make_unique<TPnlValoresdeControl>(*editor));
    editor->AddSection(std::make_unique<TPnlFicherosAdjuntos>(*editor));
    editor->AddSection(std::make_unique<TPnlApuntesDeCaja>(*editor));
    editor->AddSection(std::make_unique<TPnlCitasEnLaAgenda>(*editor));
    for (MeasurementKind kind : {MeasurementKind::ControlDePeso, MeasurementKind::Calorimetria,
                                 MeasurementKind::Percentiles, MeasurementKind::Riesgo})
        editor->AddSection(std::make_unique<TPnlMedidas>(*editor, kind));
    editor->AddSection(std::make_unique<TPnlPlanDeEjercicios>(*editor));
    editor->AddSection(std::make_unique<TPnlBioimpedancia>(*editor));
    editor->AddSection(std::make_unique<TPnlNotas>(*editor));
    editor->AddSection(std::make_unique<TPnlViscan>(*editor));
    editor->AddSection(std::make_unique<TPnlMedicamentos>(*editor));
    return editor;
}
