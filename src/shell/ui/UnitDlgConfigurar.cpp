// The settings dialog's frame: the bar of page buttons, the showing and the
// privileges, loading and saving the model, the translation pass and the
// controls shared by the pages. Each page lives in its own file
// (DlgConfigurar<Page>.cpp), with its controls, its part of the model and
// its handlers.

#include "shell/ui/UnitDlgConfigurar.h"

#include "shell/AccessRights.h"

#include "core/ColourScheme.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/UnitModDic.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsDialogRules.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/InPlaceEditor.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace settings;

namespace {

struct PageInfo
{
    const char* caption;
    const char* icon;
};

const PageInfo Pages[] = {
    {"Programa", "Actualizaciones"}, {"Ajustes", "Ajustes"}, {"Email", "Email"},
    {"Factura", "Gestión_de_caja"}, {"Velmora", "Velmora"}, {"Orvane Web", "Movil"},
    {"Mensajes", "WhatsApp_SI+Email_ID"}, {"Proxy", "Proxy"},
};

} // namespace

TDlgConfigurar::TDlgConfigurar(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_store(context.settings())
{
    setObjectName(QStringLiteral("DlgConfigurar"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(860, 600);

    AbrirConShell = [](const QString& target) { OpenDocument(target); };
    // Without a portal host there is no agenda link to show.
    ObtenerLinkParaAgendaWeb = [this] {
        try {
            return ::ObtenerLinkParaAgendaWeb(m_context);
        } catch (const AppError&) {
            return QString();
        }
    };
    ElegirDeMenu = &ElegirDeDlgMenu;
    MenuSelectImagenFile = [this](const QString& title, const QString& target) {
        const QString source = QFileDialog::getOpenFileName(
            this, title, QString(), QStringLiteral("All (*.png *.jpg *.jpeg *.bmp)"));
        if (source.isEmpty())
            return false;
        QDir().mkpath(QFileInfo(target).absolutePath());
        ShrinkImageFile(source, target, LogoMaxSide);
        return true;
    };

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BarraMenu = new QWidget(Client);
    BarraMenu->setObjectName(QStringLiteral("BarraMenu"));
    BarraMenu->setFixedWidth(150);
    BarraMenu->setAutoFillBackground(true);
    QPalette barPalette = BarraMenu->palette();
    barPalette.setColor(QPalette::Window, MainWindowScheme::BarraMenu());
    BarraMenu->setPalette(barPalette);
    auto* bar = new QVBoxLayout(BarraMenu);
    bar->setContentsMargins(6, 8, 6, 8);
    bar->setSpacing(4);
    PageControl = new QStackedWidget(Client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    row->addWidget(BarraMenu);
    row->addWidget(PageControl, 1);

    int index = 0;
    for (const PageInfo& info : Pages) {
        const QString caption = QString::fromUtf8(info.caption);
        m_pageCaptions.append(caption);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Tab") + QString(caption).remove(u' '));
        page->setProperty("caption", caption);
        PageControl->addWidget(page);

        auto* button = new PaintedImageButton(QStringLiteral("BtnMenu") + QString::number(index), BarraMenu);
        button->IconName = QString::fromUtf8(info.icon);
        button->IconWhiteSubstitute = MainWindowScheme::BarraMenu();
        button->Setting.parentLeftAligned = true;
        button->setFixedHeight(34);
        // The button of the page shown keeps its pressed look after the click.
        button->StaysPressed = true;
        connect(button, &PaintedImageButton::clicked, this, [this, button] { BtnMenuClick(button); });
        bar->addWidget(button);
        BtnMenu.append(button);
        ++index;
    }
    bar->addStretch(1);

    buildPrograma(PageControl->widget(0));
    buildAjustes(PageControl->widget(1));
    buildEmail(PageControl->widget(2));
    buildFactura(PageControl->widget(3));
    buildVelmora(PageControl->widget(4));
    buildOrvaneWeb(PageControl->widget(5));
    buildMensajes(PageControl->widget(6));
    buildProxy(PageControl->widget(7));

    m_init = new QTimer(this);
    m_init->setSingleShot(true);
    m_init->setInterval(100);
    connect(m_init, &QTimer::timeout, this, &TDlgConfigurar::InitTimer);

    FormCreate();
    traducir();
    // Creation: the scrolling boxes start at the top, the first page shows,
    // then every setting is loaded.
    for (QScrollArea* box : m_scrollBoxes)
        box->verticalScrollBar()->setValue(0);
    LblVersion->setText(tra(QStringLiteral("Versión")) + QStringLiteral(": ")
                        + (QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("-")
                                                                            : QCoreApplication::applicationVersion()));
    PaginaAMostrar = m_pageCaptions.first();
    MostrarPagina(PaginaAMostrar);
    modelToControls(m_store.Live());
    // The SMTP options and test and the backup window come from the shell's
    // widget library (ModuleSetup), which wires AbrirVentana.
    if (SettingsWindowsHook* windows = context.moduleHooks().settingsWindows)
        windows->attachSettingsDialog(*this);
}

TDlgConfigurar::~TDlgConfigurar() = default;

QString TDlgConfigurar::tra(const QString& text) const
{
    return Tra(text);
}

QString TDlgConfigurar::str(int number, const QString& spanish) const
{
    return m_context.dictionary().Str(number, spanish);
}

QString TDlgConfigurar::checkText(int message, const QString& spanish) const
{
    return message ? str(message, spanish) : tra(spanish);
}

// ---- Controls shared by the pages ----

PaintedImageButton* TDlgConfigurar::addButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new PaintedImageButton(name, parent);
    button->setProperty("spanish", caption);
    button->SetHint(caption);
    button->setFixedHeight(28);
    button->setMinimumWidth(40);
    return button;
}

QLineEdit* TDlgConfigurar::addEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

PaintedImageButton* TDlgConfigurar::addCheck(QWidget* page, const QString& name)
{
    auto* check = new PaintedImageButton(name, page);
    check->CheckState = QStringLiteral("Off");
    check->setFixedHeight(26);
    check->setMinimumWidth(200);
    check->Setting.parentLeftAligned = true;
    Checks[name] = check;
    return check;
}

QWidget* TDlgConfigurar::scrollingBox(QWidget* page, const QString& name)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QScrollArea(page);
    box->setObjectName(name);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBoxes.append(box);
    outer->addWidget(box);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 12, 16, 12);
    box->setWidget(inner);
    return inner;
}

// The logo buttons of the "Email", "Factura" and "Orvane Web" pages: the
// chosen picture is stored in the program's resources and registered for
// the cloud.
void TDlgConfigurar::BtnVrLogoClick(PaintedImageButton* button)
{
    if (!BtnImaEnabled(*button))
        return;
    const QString file = button == BtnVrLogoEmail ? QStringLiteral("LogoEmail.JPG")
                       : button == BtnVrLogoFactura ? QStringLiteral("LogoFactura.JPG")
                                                    : QStringLiteral("LogoOrvaneWeb.JPG");
    const QString target = LogoFilePath(m_context.dataRoot(), file);
    if (MenuSelectImagenFile && MenuSelectImagenFile(ShortHint(button->Hint()), target) && QFileInfo::exists(target))
        m_context.facade().RegistrarFicheroParaSincro(target);
}

// ---- Texts ----

void TDlgConfigurar::traducir()
{
    setWindowTitle(tra(QStringLiteral("Configurar")));
    BtnOK->SetHint(tra(QStringLiteral("Cerrar")));
    BtnOK->IconName = QStringLiteral("Salir");
    // Group boxes, labels and buttons that carry their Spanish text.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        if (!group->property("spanish").isValid())
            group->setProperty("spanish", group->title());
        group->setTitle(tra(group->property("spanish").toString()));
    }
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("spanish").isValid())
            label->setText(tra(label->property("spanish").toString()));
    for (PaintedImageButton* button : findChildren<PaintedImageButton*>())
        if (button->property("spanish").isValid() && !button->objectName().startsWith(QLatin1String("BtnVrRevertir"))) {
            button->SetHint(tra(button->property("spanish").toString()));
            if (!ValueButtons.count(button->objectName()))
                BtnVrAutoSize(button);
        }
    BtnVrAutoSize(BtnOK);
    // Then each page's own texts.
    traducirPrograma();
    traducirAjustes();
    traducirEmail();
    traducirFactura();
    traducirVelmora();
    traducirOrvaneWeb();
    traducirMensajes();
    traducirProxy();
    for (int i = 0; i < BtnMenu.size(); ++i)
        BtnMenu[i]->SetHint(tra(m_pageCaptions[i]));
    UltimoIdiomaEnEsteForm = m_context.dictionary().Idioma;
}

void TDlgConfigurar::TraducirSiCambioIdioma()
{
    traducir();
}

// ---- Model and controls ----

void TDlgConfigurar::modelToControls(const TSettings& model)
{
    const TSettings s = model;
    loadPrograma(s);
    loadAjustes(s);
    loadEmail(s);
    loadFactura(s);
    loadVelmora(s);
    loadOrvaneWeb(s);
    loadMensajes(s);
    loadProxy(s);
}

void TDlgConfigurar::controlsToModel(TSettings& s)
{
    saveAjustes(s);
    saveEmail(s);
    saveFactura(s);
    saveVelmora(s);
    saveOrvaneWeb(s);
    saveMensajes(s);
    saveProxy(s);
}

void TDlgConfigurar::Cargar()
{
    m_store.Cargar();
    modelToControls(m_store.Live());
}

void TDlgConfigurar::Grabar()
{
    controlsToModel(m_store.Live());
    m_store.Grabar();
}

void TDlgConfigurar::BtnOKClick()
{
    // A value being typed in a grid goes into its own cell first; a refused
    // one keeps its editor open and the dialog with it.
    if (!m_monedas->CommitOpenEditor())
        return;
    Grabar();
    TPatronDlg2::BtnOKClick();
}

void TDlgConfigurar::BtnCancelarClick()
{
    TPatronDlg2::BtnCancelarClick();
    Cargar();
}

// ---- Pages ----

void TDlgConfigurar::MostrarPagina(const QString& caption)
{
    PaginaAMostrar = caption;
    if (caption.isEmpty())
        return;
    int index = -1;
    for (int i = 0; i < m_pageCaptions.size() && index < 0; ++i)
        if (m_pageCaptions[i].compare(caption, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        throw AppError(QStringLiteral("No existe \"%1\"").arg(caption));
    PageControl->setCurrentIndex(index);
    BtnMenuClick(BtnMenu[index]);
}

QString TDlgConfigurar::PaginaActiva() const
{
    return m_pageCaptions.value(PageControl->currentIndex());
}

void TDlgConfigurar::BtnMenuClick(PaintedImageButton* button)
{
    if (!BtnImaEnabled(*button))
        return;
    // The button of the page left goes back to rest: left at the highest
    // fade level it would look like the selected one.
    for (PaintedImageButton* b : BtnMenu)
        if (b != button && b->BtnState == PaintedButtonState::Pressed) {
            b->BtnState = PaintedButtonState::AtRest;
            b->RepaintButton();
        }
    button->BtnState = PaintedButtonState::Pressed;
    button->RepaintButton();
    PageControl->setCurrentIndex(button->objectName().mid(int(qstrlen("BtnMenu"))).toInt());
}

void TDlgConfigurar::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // A window restored from the task bar keeps what the user typed.
    if (event->spontaneous())
        return;
    DlgMenu()->ResetMenu();
    for (int i = 0; i < BtnMenu.size(); ++i) {
        BtnMenu[i]->setVisible(i < PageControl->count());
        BtnMenu[i]->SetHint(tra(m_pageCaptions[i]));
        PageControl->widget(i)->setEnabled(true);
    }
    MostrarPagina(PaginaAMostrar);
    PaginaAMostrar.clear();
    showAgendaWeb();
    // What other parts changed in the model since the last showing.
    modelToControls(m_store.Live());
    m_init->start();
}

void TDlgConfigurar::InitTimer()
{
    m_init->stop();
    const TSES& ses = m_context.session();
    const QString refusal = RefusalReason(ses, GuardedAction::Administration);
    const bool admin = refusal.isEmpty();
    // A button greyed for the user's rights says in its hint which privilege it needs.
    const auto sayWhy = [this, &refusal](PaintedImageButton& painted) {
        if (!refusal.isEmpty())
            painted.SetHint(painted.Caption() + u'|' + tra(refusal));
    };
    for (const QString& name : AdministratorControls()) {
        QWidget* control = findChild<QWidget*>(name);
        if (auto* painted = qobject_cast<PaintedImageButton*>(control)) {
            SetBtnImaEnabled(*painted, admin);
            sayWhy(*painted);
        } else if (control) {
            control->setEnabled(admin);
        }
    }
    SetBtnImaEnabled(*BtnConsultas, admin && ses.GetNumConsultas() > 1);
    sayWhy(*BtnConsultas);
    TxtEmailPassword->setEchoMode(QLineEdit::Password);
}

bool TDlgConfigurar::eventFilter(QObject* watched, QEvent* event)
{
    // Eye buttons show the password while held down.
    if (watched == BtnVrVerPasswordEmail || watched == BtnVrVerPasswordProxy) {
        auto* button = static_cast<PaintedImageButton*>(watched);
        QLineEdit* field = watched == BtnVrVerPasswordEmail ? TxtEmailPassword : TxtProxyPassword;
        if (event->type() == QEvent::MouseButtonPress && BtnImaEnabled(*button))
            field->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease)
            field->setEchoMode(QLineEdit::Password);
    } else if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave)
               && (watched == TxtLinkAgendaWeb || watched == txtDirPlantillas)) {
        // Clickable labels are underlined while the mouse is over them.
        auto* label = static_cast<QLabel*>(watched);
        QFont f = label->font();
        f.setUnderline(event->type() == QEvent::Enter);
        label->setFont(f);
    } else if (event->type() == QEvent::MouseButtonRelease && (watched == TxtLinkAgendaWeb || watched == txtDirPlantillas)) {
        if (watched == TxtLinkAgendaWeb)
            TxtLinkAgendaWebClick();
        else
            TxtDirPlantillasClick();
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
