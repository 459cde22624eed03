#include "patients/ui/UnitFrmFerlune.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/LocalServers.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/RedrawLock.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/WhatsAppOpener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The INI key of the portal link's marker (section "Instalacion").
const QString MarcaDelPortalKey = QStringLiteral("MarcaPortalWeb");

QString Formato(double value, const char* pattern)
{
    return FormatFloat(QString::fromLatin1(pattern), value);
}

} // namespace

// ---- HomeMeasurementsModel -------------------------------------------------

const QStringList& HomeMeasurementsModel::Campos()
{
    static const QStringList campos = {QStringLiteral("Fecha"), QStringLiteral("Paciente"), QStringLiteral("Altura"),
                                       QStringLiteral("Peso"),  QStringLiteral("MG"),       QStringLiteral("MLG"),
                                       QStringLiteral("ACT"),   QStringLiteral("MasaMuscular"),
                                       QStringLiteral("Supervisado")};
    return campos;
}

int HomeMeasurementsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HomeMeasurementsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Campos().size());
}

QVariant HomeMeasurementsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const HomeMeasurementRow& r = m_rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 && index.column() <= 7 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                          : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return r.Fecha == 0 ? QString() : FormatDateTime(QStringLiteral("ddddd"), r.Fecha);
    case 1: return r.Paciente.left(99);
    case 2: return Formato(r.Altura, "0");
    case 3: return Formato(r.Peso, "0.00");
    case 4: return Formato(r.MG, "0.00");
    case 5: return Formato(r.MLG, "0.00");
    case 6: return Formato(r.ACT, "0.00");
    case 7: return Formato(r.MasaMuscular, "0.00");
    case 8: return r.Supervisado.left(2);
    }
    return QVariant();
}

QVariant HomeMeasurementsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= Campos().size())
        return QVariant();
    static const char* const titulos[] = {"Fecha", "Paciente", "Altura", "Peso",       "MG",
                                          "MLG",   "ACT",      "M.M.",   "Supervisado"};
    const QString titulo = QString::fromLatin1(titulos[section]);
    return Tra ? Tra(titulo) : titulo;
}

void HomeMeasurementsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void HomeMeasurementsModel::append(std::vector<HomeMeasurementRow>& rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    endInsertRows();
    rows.clear();
}

// ---- The invitation's e-mail -----------------------------------------------

FerluneEmail FerluneEmailFor(const QString& texto, const QString& nombre, const QString& apellidos,
                             const QString& email, const QString& remitente, const QString& cierre)
{
    FerluneEmail e;
    e.sender = remitente;
    e.recipient = u'"' + (nombre + u' ' + apellidos).trimmed() + QStringLiteral("\" <") + email + u'>';
    const qsizetype cr = texto.indexOf(u'\r');
    e.subject = cr < 0 ? texto : texto.left(cr);
    const QString resto = cr < 0 ? QString() : texto.mid(cr + 1);
    e.body = resto.trimmed() + QStringLiteral("\r\n\r\n\r\n") + cierre;
    return e;
}

// ---- TFrmFerlune -----------------------------------------------------------

TFrmFerlune::TFrmFerlune(ShellContext& context, ClientRedrawLock* redrawLock, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_redrawLock(redrawLock)
{
    setObjectName(QStringLiteral("FrmFerlune"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    LblStatus = new QLabel(Client);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setAlignment(Qt::AlignCenter);
    LblStatus->setMinimumHeight(24);
    LblStatus->hide();
    column->addWidget(LblStatus);

    Cds = new HomeMeasurementsModel(this);
    Cds->Tra = [this](const QString& s) { return Tra(s); };
    Dbg = new QTableView(Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setModel(Cds);
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->verticalHeader()->hide();
    Dbg->verticalHeader()->setDefaultSectionSize(20);
    column->addWidget(Dbg, 1);
    GenDbgAjustaColumnaAlAncho(Dbg, -2);
    // Design widths; the patient's column takes what the grid has left.
    const int anchos[] = {110, 150, 50, 60, 60, 60, 60, 60, 95};
    for (int c = 0; c < int(std::size(anchos)); ++c)
        Dbg->setColumnWidth(c, anchos[c]);
    connect(Dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { DtsDataChange(); });
    connect(Dbg, &QTableView::doubleClicked, this, [this] { DbgDblClick(); });

    // The bottom bar: Close, Mark, the check box, Delete, WhatsApp, E-mail.
    BtnOK->IconName = QStringLiteral("Salir");
    BtnCancelar->hide();
    BtnAyuda->hide();
    const auto boton = [this](const char* name, const char* icon) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), ImaBottom);
        if (icon)
            b->IconName = QString::fromLatin1(icon);
        return b;
    };
    BtnMarcar = boton("BtnMarcar", nullptr);
    CbxOcultarSupervisados = new QCheckBox(ImaBottom);
    CbxOcultarSupervisados->setObjectName(QStringLiteral("CbxOcultarSupervisados"));
    BtnEliminar = boton("BtnEliminar", nullptr);
    BtnVrWhatsApp = boton("BtnVrWhatsApp", "WhatsApp");
    BtnVrEmail = boton("BtnVrEmail", "Email");
    int at = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{BtnMarcar, CbxOcultarSupervisados, BtnEliminar, BtnVrWhatsApp,
                                                      BtnVrEmail})
        BottomLayout()->insertWidget(at++, w);
    connect(BtnMarcar, &PaintedImageButton::clicked, this, [this] { BtnMarcarClick(); });
    connect(BtnEliminar, &PaintedImageButton::clicked, this, [this] { BtnEliminarClick(); });
    connect(BtnVrWhatsApp, &PaintedImageButton::clicked, this, [this] { BtnVrEmailClick(true); });
    connect(BtnVrEmail, &PaintedImageButton::clicked, this, [this] { BtnVrEmailClick(false); });
    connect(CbxOcultarSupervisados, &QCheckBox::clicked, this, [this] { Recargar(false); });

    Init.setSingleShot(true);
    Init.setInterval(10);
    connect(&Init, &QTimer::timeout, this, [this] { Recargar(false); });
    m_paso.setInterval(0);
    connect(&m_paso, &QTimer::timeout, this, [this] { paso(); });

    // The synchronisation window, starting by itself and closing when done;
    // without it, a pass of the synchronisation service.
    Sincronizar = [this] {
        CloudSyncService* sync = m_context.moduleHooks().cloudSync;
        if (!sync)
            return;
        if (SyncDialogHook* dialog = m_context.moduleHooks().syncDialog)
            dialog->open(true, false);
        else
            sync->requestManualPass(false);
    };
    AbrirWhatsApp = [this](const QString& id, const QString& text) { ::OpenWhatsApp(m_context, id, QString(), text); };
    EnviarEmail = [this](const FerluneEmail& e) {
        TShellWindows* windows = ShellWindows(m_context);
        if (!windows) {
            error(Tra(QStringLiteral("El envío de correo no está disponible.")));
            return;
        }
        TDlgEmail& dlg = windows->DlgEmail();
        dlg.TxtRemitente->setText(e.sender);
        dlg.TxtDestinatario->setText(e.recipient);
        dlg.TxtAsunto->setText(e.subject);
        // The editor shows line breaks as "\n"; a lone carriage return would show as a mark.
        QString body = e.body;
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        dlg.TxtCuerpo->setPlainText(body);
        dlg.TextoEscondido.clear();
        dlg.ModoAutomatico = false;
        // The recipient is the patient invited: not editable while it is open.
        dlg.TxtDestinatario->setReadOnly(true);
        dlg.exec();
        dlg.TxtDestinatario->setReadOnly(false);
    };
    LetrasAleatorias = [] { return RandomCapitalLetters(); };

    resize(760, 460);
    TraducirSiCambioIdioma();
    FormCreate();
    DtsDataChange();
}

TFrmFerlune::~TFrmFerlune() = default;

void TFrmFerlune::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Cerrar"));
    TraHintsAndAutoSize(BtnEliminar, QStringLiteral("Eliminar"));
    TraHintsAndAutoSize(BtnVrWhatsApp, QStringLiteral("WhatsApp"));
    TraHintsAndAutoSize(BtnVrEmail, QStringLiteral("Email"));
    CbxOcultarSupervisados->setText(Tra(QStringLiteral("Ocultar los supervisados")));
    Cds->retitle();
    DtsDataChange();
}

void TFrmFerlune::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Ferlune")));
    // The list loads once, on the first show; afterwards F5 reloads it.
    if (m_cargasCompletas == 0 && NumProceso == 0)
        Init.start();
}

void TFrmFerlune::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    if (Dbg && Cds->columnCount() > 0)
        GenDbgAjustaColumnaAlAncho(Dbg, 1);
}

bool TFrmFerlune::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_F5) {
        Recargar(false);
        return true;
    }
    if (key->key() == Qt::Key_Escape && NumProceso != 0) {
        Saliendo = true;
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

int TFrmFerlune::filaActual() const
{
    const QModelIndex current = Dbg->currentIndex();
    return current.isValid() ? current.row() : (Cds->rowCount() > 0 ? 0 : -1);
}

void TFrmFerlune::setFilaActual(int row)
{
    if (Cds->rowCount() == 0)
        return;
    row = std::clamp(row, 0, Cds->rowCount() - 1);
    Dbg->setCurrentIndex(Cds->index(row, 0));
}

void TFrmFerlune::Recargar(bool mantenerPosicion)
{
    // A newer load supersedes the one under way: its number no longer
    // matches and its next step stops.
    m_cargaEnCurso = ++NumProceso;
    Saliendo = false;
    m_mantenerPosicion = mantenerPosicion;
    m_filaGuardada = std::max(0, filaActual());
    Cds->clear();
    LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + QStringLiteral(" 0%"));
    LblStatus->show();
    m_ids = HomeMeasurementIds(m_context.data(), CbxOcultarSupervisados->isChecked());
    m_siguiente = 0;
    m_ultimoProgreso.start();
    DtsDataChange();
    m_paso.start();
}

void TFrmFerlune::paso()
{
    if (m_cargaEnCurso != NumProceso) {
        m_paso.stop();
        return;
    }
    if (Saliendo) {
        Saliendo = false;
        m_paso.stop();
        NumProceso = 0;
        LblStatus->hide();
        DtsDataChange();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    std::vector<HomeMeasurementRow> nuevas;
    RecordFacade& facade = m_context.facade();
    int leidas = 0;
    while (m_siguiente < m_ids.size() && leidas < FilasPorPaso && slice.elapsed() < 15) {
        nuevas.push_back(ReadHomeMeasurement(facade, m_ids[m_siguiente++]));
        ++leidas;
    }
    Cds->append(nuevas);
    if (m_siguiente >= m_ids.size()) {
        terminarCarga();
        return;
    }
    if (m_ultimoProgreso.elapsed() >= 250) {
        mostrarProgreso();
        m_ultimoProgreso.restart();
    }
}

void TFrmFerlune::mostrarProgreso()
{
    const double pct = m_ids.empty() ? 100.0 : 100.0 / double(m_ids.size()) * double(m_siguiente);
    LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + u' ' + FormatFloat(QStringLiteral("0%"), pct));
    setFilaActual(0);
}

void TFrmFerlune::terminarCarga()
{
    m_paso.stop();
    NumProceso = 0;
    LblStatus->hide();
    setFilaActual(0);
    if (!m_anchosLeidos) {
        m_anchosLeidos = true;
        ajustarColumnas();
        GenDbgAjustaColumnaAlAncho(Dbg, 1);
    }
    Dbg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Dbg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (m_mantenerPosicion)
        setFilaActual(std::clamp(m_filaGuardada, 0, Cds->rowCount()));
    ++m_cargasCompletas;
    DtsDataChange();
}

void TFrmFerlune::ajustarColumnas()
{
    ini::IniFile& ini = m_context.appIni();
    const QStringList& campos = HomeMeasurementsModel::Campos();
    for (int c = 0; c < campos.size(); ++c) {
        const int actual = Dbg->columnWidth(c);
        const int ancho = ini.ReadInteger(objectName(), QStringLiteral("Column_Width_") + campos[c], actual);
        if (ancho > 0)
            Dbg->setColumnWidth(c, ancho);
    }
}

void TFrmFerlune::DtsDataChange()
{
    const bool hay = Cds->rowCount() > 0;
    for (PaintedImageButton* b : {BtnMarcar, BtnEliminar, BtnVrWhatsApp, BtnVrEmail})
        b->setEnabled(hay);
    const int fila = filaActual();
    const bool supervisado =
        fila >= 0 && fila < Cds->rowCount() && Cds->rows()[size_t(fila)].Supervisado == QLatin1String("Si");
    TraHintsAndAutoSize(BtnMarcar, supervisado ? QStringLiteral("Desmarcar") : QStringLiteral("Marcar"));
}

void TFrmFerlune::BtnMarcarClick()
{
    const int fila = filaActual();
    if (fila < 0 || fila >= Cds->rowCount())
        return;
    MarcarMedicion(m_context.facade(), Cds->rows()[size_t(fila)].Id);
    Recargar(true);
}

void TFrmFerlune::BtnEliminarClick()
{
    const int fila = filaActual();
    if (fila < 0 || fila >= Cds->rowCount())
        return;
    const HomeMeasurementRow r = Cds->rows()[size_t(fila)];
    QString texto = Tra(QStringLiteral("502"), QStringLiteral("Dia: %s\r\nPaciente: %s\r\nPeso: %s"));
    for (const QString& valor : {FormatDateTime(QStringLiteral("ddddd"), r.Fecha), r.Paciente, Formato(r.Peso, "0.00")}) {
        const qsizetype at = texto.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        texto.replace(at, 2, valor);
    }
    const int answer =
        CallMessageDlgChoice(Tra(QStringLiteral("501"), QString::fromUtf8("¿Eliminar medición?")), texto,
                             Tra(QString::fromUtf8("Sí|No")), 2, false);
    if (answer != 1)
        return;
    m_context.facade().DeleteReg(QString::number(r.Id));
    Recargar(true);
}

void TFrmFerlune::DbgDblClick()
{
    const int fila = filaActual();
    if (fila < 0 || fila >= Cds->rowCount())
        return;
    const qint64 ref = Cds->rows()[size_t(fila)].Ref;
    if (ref <= 0)
        return;
    if (m_redrawLock) {
        ClientRedrawLocker lock(*m_redrawLock);
        m_context.facade().CargarPacienteID(QString::number(ref), true);
    } else {
        m_context.facade().CargarPacienteID(QString::number(ref), true);
    }
}

void TFrmFerlune::error(const QString& text)
{
    CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, QString(), 1, false);
}

void TFrmFerlune::BtnVrEmailClick(bool whatsApp)
{
    PaintedImageButton* b = whatsApp ? BtnVrWhatsApp : BtnVrEmail;
    const int fila = filaActual();
    if (!b->isEnabled() || fila < 0 || fila >= Cds->rowCount())
        return;
    const HomeMeasurementRow r = Cds->rows()[size_t(fila)];
    RecordFacade& facade = m_context.facade();
    const QString reg = facade.GetReg(r.Ref);
    try {
        // The patient's own web password; never one derived from the id.
        const QString password = PatientWebPassword(reg);
        if (password.isEmpty()) {
            CallBeep();
            CallMessageDlgChoice(QString(),
                                 QStringLiteral("E587ufp: El paciente no tiene Password. Asígnele uno en sus Datos "
                                                "Personales para enviarle el link."),
                                 QString(), 2, false);
            return;
        }
        const QString marca =
            m_context.appIni().ReadString(QStringLiteral("Instalacion"), MarcaDelPortalKey, QString()).trimmed();
        if (marca.size() != 9) {
            error(Tra(QString::fromUtf8("La invitación al portal no está configurada (falta la marca del enlace).")));
            return;
        }
        const settings::TSettings& live = m_context.settings().Live();
        const QString host = PortalHost(live.Instalacion.PortalWeb, LocalServers());
        if (host.isEmpty()) {
            error(Tra(QString::fromUtf8("El portal web no está configurado.")));
            return;
        }
        FerluneInvitation inv;
        inv.account = m_context.session().Numero();
        inv.patientId = r.Ref;
        inv.password = password;
        inv.today = Today();
        inv.marker = marca;
        inv.letters = LetrasAleatorias();
        const QString link = FerluneInvitationLink(host, FerluneInvitationPayload(inv));
        // The portal shows the patient's current data only after a synchronisation.
        if (Sincronizar)
            Sincronizar();
        const QString fecha = FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.Fecha);
        const QString texto = FillFerluneTemplate(live.Mensajes.TxtTextoWhatsAppFerlune, fecha, link, whatsApp);
        if (whatsApp) {
            AbrirWhatsApp(QString::number(r.Ref), texto);
            return;
        }
        EnviarEmail(FerluneEmailFor(texto, GetRegStr(reg, QStringLiteral("Nombre")),
                                    GetRegStr(reg, QStringLiteral("Apellidos")), GetRegStr(reg, QStringLiteral("Email")),
                                    live.Email.TxtEmailRemitente, live.Email.TxtFinalDeTexto));
    } catch (const AbortError&) {
    } catch (const AppError& e) {
        error(e.message());
    }
}
