// The "Programa" page of the settings dialog: the version, the web-agenda
// link and its QR code, the templates folder and the buttons that open the
// windows of other parts.

#include "shell/ui/UnitDlgConfigurar.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsDialogRules.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace settings;

// ---- QR paint box ----

TQrPaintBox::TQrPaintBox(QWidget* parent) : QWidget(parent)
{
    // The hand cursor marks the whole box as a link, including the white area around a code that
    // doesn't fill it.
    setCursor(Qt::PointingHandCursor);
}

// The code is rendered once per link and kept in m_code, so a repaint only scales the stored
// image. The link itself stays readable through Link(), which is where TxtLinkAgendaWebClick gets
// it.
void TQrPaintBox::SetLink(const QString& link)
{
    m_link = link;
    setToolTip(link);
    m_code = QrCodeImage(link);
    update();
}

void TQrPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The white background comes first, so a null code leaves a blank white box instead of stale
    // pixels.
    p.fillRect(rect(), Qt::white);
    if (m_code.isNull())
        return;
    const QSize size = QrScaledSize(m_code.size(), this->size());
    // Smoothing stays off so that the modules keep hard edges when enlarged; blurred edges make a
    // code harder to scan.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(QPoint(0, 0), size), m_code);
}

// Counts as a click when the left button is released inside the box, so dragging off it before
// releasing cancels.
void TQrPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- The page ----

void TDlgConfigurar::buildPrograma(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    LblVersion = new QLabel(page);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    column->addWidget(LblVersion);

    auto* agenda = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    LblAgendaWeb = new QLabel(page);
    LblAgendaWeb->setObjectName(QStringLiteral("LblAgendaWeb"));
    TxtLinkAgendaWeb = new QLabel(page);
    TxtLinkAgendaWeb->setObjectName(QStringLiteral("TxtLinkAgendaWeb"));
    // A QLabel has no clicked signal, so the dialog watches this label's events through its event
    // filter.
    TxtLinkAgendaWeb->setCursor(Qt::PointingHandCursor);
    TxtLinkAgendaWeb->installEventFilter(this);
    LbAyudaQrAgendaWeb = new QLabel(page);
    LbAyudaQrAgendaWeb->setObjectName(QStringLiteral("LbAyudaQrAgendaWeb"));
    LbAyudaQrAgendaWeb->setWordWrap(true);
    texts->addWidget(LblAgendaWeb);
    texts->addWidget(TxtLinkAgendaWeb);
    texts->addWidget(LbAyudaQrAgendaWeb);
    texts->addStretch(1);
    PbxQR_Agenda = new TQrPaintBox(page);
    PbxQR_Agenda->setObjectName(QStringLiteral("PbxQR_Agenda"));
    PbxQR_Agenda->setFixedSize(150, 150);
    // The QR box and the link label lead to the same handler, so both apply the same permission
    // check.
    connect(PbxQR_Agenda, &TQrPaintBox::clicked, this, &TDlgConfigurar::TxtLinkAgendaWebClick);
    agenda->addLayout(texts, 1);
    agenda->addWidget(PbxQR_Agenda);
    column->addLayout(agenda);
    // The whole web-agenda block starts hidden; showAgendaWeb fills in its texts and link and then
    // shows it.
    for (QWidget* w : {static_cast<QWidget*>(LblAgendaWeb), static_cast<QWidget*>(TxtLinkAgendaWeb),
                       static_cast<QWidget*>(PbxQR_Agenda), static_cast<QWidget*>(LbAyudaQrAgendaWeb)})
        w->setVisible(false);

    auto* distribuidor = new QLabel(page);
    // No member keeps this label: traducirPrograma looks it up by this object name, so the name
    // must stay the same in both places.
    distribuidor->setObjectName(QStringLiteral("LblDistribuidor"));
    column->addWidget(distribuidor);
    txtDirPlantillas = new QLabel(page);
    txtDirPlantillas->setObjectName(QStringLiteral("txtDirPlantillas"));
    txtDirPlantillas->setCursor(Qt::PointingHandCursor);
    txtDirPlantillas->installEventFilter(this);
    column->addWidget(txtDirPlantillas);

    auto* buttons = new QHBoxLayout;
    // BtnVentanaClick passes these object names to the AbrirVentana hook to say which window is
    // wanted, so renaming a button also changes what that hook receives.
    BtnUsuarios = addButton(page, QStringLiteral("BtnUsuarios"), QStringLiteral("Usuarios"));
    BtnConsultas = addButton(page, QStringLiteral("BtnConsultas"), QStringLiteral("Consultas"));
    BtnExportar = addButton(page, QStringLiteral("BtnExportar"), QStringLiteral("Exportar"));
    BtnImportar = addButton(page, QStringLiteral("BtnImportar"), QStringLiteral("Importar"));
    BtnImportar71 = addButton(page, QStringLiteral("BtnImportar71"), QStringLiteral("Importar de 7.1..."));
    BtnImportarOtros =
        addButton(page, QStringLiteral("BtnImportarOtros"), QStringLiteral("Importar de otros programas..."));
    BtnCopiaDeSeguridad = addButton(page, QStringLiteral("BtnCopiaDeSeguridad"), QStringLiteral("Copia de Seguridad"));
    BtnAccessLog = addButton(page, QStringLiteral("BtnAccessLog"), QStringLiteral("Registro de accesos"));
    BtnExportarApuntes = addButton(page, QStringLiteral("BtnExportarApuntes"), QStringLiteral("Exportar apuntes"));
    BtnLimpiar = addButton(page, QStringLiteral("BtnLimpiar"), QStringLiteral("Limpiar..."));
    for (PaintedImageButton* b : {BtnUsuarios, BtnConsultas, BtnExportar, BtnImportar, BtnImportar71, BtnImportarOtros,
                                  BtnCopiaDeSeguridad, BtnAccessLog, BtnExportarApuntes, BtnLimpiar}) {
        buttons->addWidget(b);
        // The lambda captures b by value, so each button reports itself and not the last one of
        // the loop.
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnVentanaClick(b); });
    }
    // The access log is reached from the main window; the cash-entry export
    // is for administrators.
    BtnAccessLog->setVisible(false);
    // The "A" privilege is read once, while the page is being built. The hidden buttons still
    // exist, so other code can use their pointers without a null check.
    BtnExportarApuntes->setVisible(m_context.session().TienePrivilegios(QStringLiteral("A")));
    BtnImportar71->setVisible(m_context.session().TienePrivilegios(QStringLiteral("A")));
    BtnImportarOtros->setVisible(m_context.session().TienePrivilegios(QStringLiteral("A")));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

// No setting is shown here, hence the unnamed parameter. The label displays the templates folder
// under the data root: for a root of /datos it ends in "/datos/Recursos/Plantillas/", written with
// the separators of the platform.
void TDlgConfigurar::loadPrograma(const settings::TSettings&)
{
    txtDirPlantillas->setText(tra(QStringLiteral("Directorio de Plantillas")) + QStringLiteral(": ")
                              + QDir::toNativeSeparators(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/Plantillas/"))));
}

// Sets the texts of this page that don't depend on the session or on a path. The folder label gets
// its translated text in loadPrograma and the "Nube" label in showAgendaWeb, so a change of
// language reaches those two when they run again.
void TDlgConfigurar::traducirPrograma()
{
    TxtLinkAgendaWeb->setText(str(520, QStringLiteral("Clique aqui para acceder a su agenda en la web")));
    LbAyudaQrAgendaWeb->setText(str(
        521, QStringLiteral("Utilice este link o este QR para aceder a la agenda de citas (AgendaWeb) desde un navegador, "
                            "tableta o teléfono móvil. Necesitará haber creado previamente un usuario con la autorización "
                            "para acceder a la agenda web activada y haber sincronizado los datos.")));
    findChild<QLabel*>(QStringLiteral("LblDistribuidor"))->setText(tra(QStringLiteral("Distribuido por")) + QStringLiteral(": -"));
}

// At each showing: the web-agenda block with the practice's link.
void TDlgConfigurar::showAgendaWeb()
{
    LblAgendaWeb->setText(tra(QStringLiteral("Nube")) + QStringLiteral(": ") + m_context.session().Numero());
    // The hook may be unset; the link is then empty and the block is shown all the same.
    const QString link = ObtenerLinkParaAgendaWeb ? ObtenerLinkParaAgendaWeb() : QString();
    TxtLinkAgendaWeb->setToolTip(link);
    // This also stores the link that a click will open, so it has to be set before the block
    // becomes visible.
    PbxQR_Agenda->SetLink(link);
    for (QWidget* w : {static_cast<QWidget*>(LblAgendaWeb), static_cast<QWidget*>(TxtLinkAgendaWeb),
                       static_cast<QWidget*>(PbxQR_Agenda), static_cast<QWidget*>(LbAyudaQrAgendaWeb)})
        w->setVisible(true);
}

// Opens the web agenda at once for a user with the "W" privilege. For anyone else it first
// collects the names of the users who have it: with none, it shows a notice and stops; with some,
// it lists them and lets the user continue anyway.
void TDlgConfigurar::TxtLinkAgendaWebClick()
{
    const QString link = PbxQR_Agenda->Link();
    const TSES& ses = m_context.session();
    if (ses.TienePrivilegios(QStringLiteral("W"))) {
        AbrirConShell(link);
        return;
    }
    QStringList names;
    RecordFacade& facade = m_context.facade();
    // The list arrives as ids separated by pipes, and PipeItem counts them from 1. Each id needs
    // its own GetReg to read the privileges.
    const QString ids = facade.GetList(11, 0, QString(), QString(), QString());
    for (int i = 1; i <= PipeCount(ids); ++i) {
        const QString reg = facade.GetReg(PipeItem(ids, i));
        // The letter may stand anywhere in the field and in either case: "AW" and "w" both match,
        // "A" doesn't.
        if (GetRegStr(reg, QStringLiteral("Privilegios")).contains(u'W', Qt::CaseInsensitive))
            names.append(GetRegStr(reg, QStringLiteral("Nombre")));
    }
    // Shared by both notices below. It is appended to the Spanish text handed to str, so it is
    // part of that text and not a separate message.
    const QString advice = QStringLiteral(
        "Acceda a CONFIGURACION > PROGRAMA > USUARIOS para dar de alta o modificar un usuario con los permisos de acceso a "
        "la Agenda Web, recuerde sincronizar datos posteriormente. (Requiere usar el usuario \"MasterKey\" o un usuario "
        "administrador para realizar dicha operación)");
    if (names.isEmpty()) {
        CallMessageDlgChoice(tra(QStringLiteral("Aviso")),
                             str(461, QStringLiteral("Parece que no existe ningún usuario con permisos de acceso a la "
                                                     "agenda web.\r\n\r\n") + advice),
                             tra(QStringLiteral("Cerrar")), 1, false);
        return;
    }
    // The text carries two "%s": the first takes the current user, the second the list of
    // authorised users. A translation has to keep them in that order.
    QString text = str(462, QStringLiteral("El usuario actual %s no tiene permisos de acceso a la agenda web.\r\n\r\n"
                                           "Los usuarios autorizados son: %s\r\n\r\n") + advice);
    text.replace(text.indexOf(QStringLiteral("%s")), 2, ses.NombreUsuario.toUpper());
    // The second search starts from the beginning again, which works because the first placeholder
    // is gone. A "%s" inside the user's name can't be taken for it either, since upper-casing has
    // turned it into "%S".
    const qsizetype second = text.indexOf(QStringLiteral("%s"));
    if (second >= 0)
        text.replace(second, 2, names.join(QStringLiteral(", ")).toUpper());
    // The button captions go in one string separated by "|". An answer of 1 stops here; any other
    // opens the link.
    const int answer = CallMessageDlgChoice(tra(QStringLiteral("Aviso")), text,
                                            tra(QStringLiteral("Cerrar")) + u'|' + tra(QStringLiteral("Continuar")), 1, false);
    if (answer != 1)
        AbrirConShell(link);
}

void TDlgConfigurar::TxtDirPlantillasClick()
{
    const QString folder = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/Plantillas"));
    // mkpath creates the folder with its missing parents and does nothing if it exists, so the
    // desktop has a folder to open even before any template has been stored.
    QDir().mkpath(folder);
    AbrirConShell(folder);
}

void TDlgConfigurar::BtnVentanaClick(PaintedImageButton* button)
{
    // The enabled state of a painted button is asked through BtnImaEnabled, so a click that
    // arrives while it is off is dropped here.
    if (!BtnImaEnabled(*button))
        return;
    // With no hook set the click does nothing. The button goes along with its name so that the
    // receiver knows which control asked.
    if (AbrirVentana)
        AbrirVentana(button->objectName(), button);
}
