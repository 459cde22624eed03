#include "patients/ui/UnitDlgTanitaSerie.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/MachineInfo.h"
#include "core/ProcessHooks.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "platform/serial/SerialLink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {

const QString kAutoScan = QStringLiteral("AutoScan");

QColor colourOf(PaneColour c)
{
    switch (c) {
    case PaneColour::Grey: return QColor(128, 128, 128);
    case PaneColour::Green: return QColor(0, 128, 0);
    case PaneColour::Orange: return QColor(255, 128, 0);
    case PaneColour::Red: return QColor(255, 0, 0);
    case PaneColour::Black: break;
    }
    return QColor(0, 0, 0);
}

// The reading's requests, carried over to the dialog's thread: the pane
// queued, messages and choices waiting for the user's answer.
class DialogUi : public TanitaUi
{
public:
    explicit DialogUi(TDlgTanitaSerie* dialog) : m_dialog(dialog) {}

    void pane(const QString& text, PaneColour colour) override
    {
        QPointer<TDlgTanitaSerie> d = m_dialog;
        QMetaObject::invokeMethod(m_dialog, [d, text, colour] { if (d) d->EscribirEnRtf(text, colour); },
                                  Qt::QueuedConnection);
    }
    void status(const QString& label, const QString& text) override
    {
        QPointer<TDlgTanitaSerie> d = m_dialog;
        QMetaObject::invokeMethod(m_dialog, [d, label, text] { if (d) d->MostrarEstado(label, text); },
                                  Qt::QueuedConnection);
    }
    void message(const QString& title, const QString& text) override
    {
        choice(title, text, QString());
    }
    int choice(const QString& title, const QString& text, const QString& buttons) override
    {
        int answer = 0;
        QMetaObject::invokeMethod(
            m_dialog, [&] { answer = CallMessageDlgChoice(title, text, buttons, 1, false); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    QString tra(const QString& key, const QString& def) override
    {
        QString text;
        QMetaObject::invokeMethod(m_dialog, [&] { text = m_dialog->Tra(key, def); }, Qt::BlockingQueuedConnection);
        return text;
    }

private:
    TDlgTanitaSerie* m_dialog;
};

QLabel* newLabel(QWidget* parent, const QString& text, QList<QLabel*>& labels)
{
    auto* l = new QLabel(text, parent);
    l->setProperty("textoOriginal", text);
    labels << l;
    return l;
}

int connectTimeout()
{
    const int fromLine = TcpConnectTimeoutFromCommandLine(QCoreApplication::arguments().join(u' '));
    return fromLine > 0 ? fromLine : 50;
}

} // namespace

TDlgTanitaSerie::TDlgTanitaSerie(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgTanitaSerie"));
    setWindowTitle(QStringLiteral("Conexión a equipo Tanita..."));
    SerialLog = FindCmdLineSwitch(QStringLiteral("seriallog"));
    MostrarSerie = FindCmdLineSwitch(QStringLiteral("MostrarSerie"));

    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(10, 10, 10, 10);
    PnlDatos = new QWidget(Client);
    PnlDatos->setObjectName(QStringLiteral("PnlDatos"));
    auto* grid = new QGridLayout(PnlDatos);
    grid->setContentsMargins(0, 0, 0, 0);

    LblPuertos = newLabel(PnlDatos, QStringLiteral("Puerto Serie a usar"), m_labels);
    CboPuertos = new QComboBox(PnlDatos);
    CboPuertos->setObjectName(QStringLiteral("CboPuertos"));
    LblHostSerialWifi = newLabel(PnlDatos, QStringLiteral("IP del Serial2Wifi"), m_labels);
    TxtHostSerialWifi = new QLineEdit(PnlDatos);
    TxtHostSerialWifi->setObjectName(QStringLiteral("TxtHostSerialWifi"));
    BtnScanHostSerialWifi = new QPushButton(QStringLiteral("Scan"), PnlDatos);
    BtnScanHostSerialWifi->setObjectName(QStringLiteral("BtnScanHostSerialWifi"));
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(TxtHostSerialWifi, 1);
    hostRow->addWidget(BtnScanHostSerialWifi);
    CboEquipos = new QComboBox(PnlDatos);
    CboEquipos->setObjectName(QStringLiteral("CboEquipos"));
    CboEquipos->addItems(TanitaModelCaptions());
    CboEquipos->setCurrentIndex(-1);
    CboEquipos->setEnabled(false);
    txtEdad = new QLineEdit(PnlDatos);
    txtEdad->setObjectName(QStringLiteral("txtEdad"));
    CboSexo = new QComboBox(PnlDatos);
    CboSexo->setObjectName(QStringLiteral("CboSexo"));
    CboSexo->addItems({QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    txtAltura = new QLineEdit(PnlDatos);
    txtAltura->setObjectName(QStringLiteral("txtAltura"));
    CboEstadoFisico = new QComboBox(PnlDatos);
    CboEstadoFisico->setObjectName(QStringLiteral("CboEstadoFisico"));
    CboEstadoFisico->addItems({QStringLiteral("Normal"), QStringLiteral("Atlético")});
    txtPesoDeLaRopa = new QLineEdit(QStringLiteral("0"), PnlDatos);
    txtPesoDeLaRopa->setObjectName(QStringLiteral("txtPesoDeLaRopa"));
    TxtPorcentajeGrasaObjetivo = new QLineEdit(QStringLiteral("0"), PnlDatos);
    TxtPorcentajeGrasaObjetivo->setObjectName(QStringLiteral("TxtPorcentajeGrasaObjetivo"));
    CbxApagarDisplay = new QCheckBox(QStringLiteral("Apagar Display"), PnlDatos);
    CbxApagarDisplay->setObjectName(QStringLiteral("CbxApagarDisplay"));
    CbxImprimirTicket = new QCheckBox(QStringLiteral("Imprimir Ticket"), PnlDatos);
    CbxImprimirTicket->setObjectName(QStringLiteral("CbxImprimirTicket"));
    m_lblAltura = newLabel(PnlDatos, QStringLiteral("Altura (cm)"), m_labels);
    m_lblEstadoFisico = newLabel(PnlDatos, QStringLiteral("Estado Físico"), m_labels);
    m_lblRopa = newLabel(PnlDatos, QStringLiteral("Peso de Ropa"), m_labels);
    m_lblGrasa = newLabel(PnlDatos, QStringLiteral("% Grasa Obj."), m_labels);

    int row = 0;
    grid->addWidget(LblPuertos, row, 0);
    grid->addWidget(CboPuertos, row++, 1);
    grid->addWidget(LblHostSerialWifi, row, 0);
    grid->addLayout(hostRow, row++, 1);
    grid->addWidget(newLabel(PnlDatos, QStringLiteral("Equipo Tanita"), m_labels), row, 0);
    grid->addWidget(CboEquipos, row++, 1);
    grid->addWidget(newLabel(PnlDatos, QStringLiteral("Edad"), m_labels), row, 0);
    grid->addWidget(txtEdad, row++, 1);
    grid->addWidget(newLabel(PnlDatos, QStringLiteral("Sexo"), m_labels), row, 0);
    grid->addWidget(CboSexo, row++, 1);
    grid->addWidget(m_lblAltura, row, 0);
    grid->addWidget(txtAltura, row++, 1);
    grid->addWidget(m_lblEstadoFisico, row, 0);
    grid->addWidget(CboEstadoFisico, row++, 1);
    grid->addWidget(m_lblRopa, row, 0);
    grid->addWidget(txtPesoDeLaRopa, row++, 1);
    grid->addWidget(m_lblGrasa, row, 0);
    grid->addWidget(TxtPorcentajeGrasaObjetivo, row++, 1);
    grid->addWidget(CbxApagarDisplay, row++, 1);
    grid->addWidget(CbxImprimirTicket, row++, 1);
    grid->setRowStretch(row, 1);
    m_lblGrasa->hide();
    TxtPorcentajeGrasaObjetivo->hide();
    LblHostSerialWifi->hide();
    TxtHostSerialWifi->hide();
    BtnScanHostSerialWifi->hide();
    CbxApagarDisplay->hide();
    CbxImprimirTicket->hide();

    PnlComunicacion = new QWidget(Client);
    PnlComunicacion->setObjectName(QStringLiteral("PnlComunicacion"));
    auto* comm = new QVBoxLayout(PnlComunicacion);
    comm->setContentsMargins(0, 0, 0, 0);
    comm->addWidget(newLabel(PnlComunicacion, QStringLiteral("Comunicación Serie"), m_labels));
    Rtf = new QTextEdit(PnlComunicacion);
    Rtf->setObjectName(QStringLiteral("Rtf"));
    Rtf->setReadOnly(true);
    Rtf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comm->addWidget(Rtf, 1);
    PnlComunicacion->hide();
    column->addWidget(PnlDatos, 1);
    column->addWidget(PnlComunicacion, 1);

    BtnOK->hide();
    BtnAyuda->hide();
    for (QLineEdit* e : {txtAltura, txtPesoDeLaRopa, TxtPorcentajeGrasaObjetivo})
        Point2DecimalSeparatorKeyPress(e);
    connect(CboEquipos, &QComboBox::currentIndexChanged, this, [this] { CboEquiposChange(); });
    connect(BtnScanHostSerialWifi, &QPushButton::clicked, this, [this] { BtnScanHostSerialWifiClick(); });
    resize(420, 380);
    ListarPuertos = [] {
        QStringList names;
        for (const QString& name : SerialLink::availablePorts()) {
            SerialLink port;
            if (port.open(name))
                names << name;
        }
        return names;
    };
    FormCreate();
}

TDlgTanitaSerie::~TDlgTanitaSerie()
{
    if (m_reader)
        m_reader->Saliendo = true;
    if (m_worker) {
        // Messages of a stopping reading must not wait for this thread.
        while (!m_worker->wait(10))
            QCoreApplication::processEvents();
        delete m_worker;
    }
}

int TDlgTanitaSerie::Ejecutar()
{
    if (!Link2AppIni)
        throw AppError(QStringLiteral("Link2AppIni not assigned"));
    return exec();
}

bool TDlgTanitaSerie::Leyendo() const
{
    return m_worker && m_worker->isRunning();
}

void TDlgTanitaSerie::ponerBoton(const QString& caption)
{
    BtnCancelar->SetHint(caption);
    BtnVrAutoSize(BtnCancelar);
}

void TDlgTanitaSerie::CboEquiposChange()
{
    if (CboEquipos->currentIndex() < 0)
        return;
    TipoTanita = static_cast<tTipoTanita>(CboEquipos->currentIndex() + 1);
    const tTipoTanita t = TipoTanita;
    CbxApagarDisplay->setVisible(t == ttBC420_SC330 || t == ttSC240 || t == ttDC240);
    CbxImprimirTicket->setVisible(t == ttBC420_SC330);
    const bool inBody = IsInBodyModel(t);
    for (QWidget* w : {static_cast<QWidget*>(txtPesoDeLaRopa), static_cast<QWidget*>(m_lblRopa),
                       static_cast<QWidget*>(CboEstadoFisico), static_cast<QWidget*>(m_lblEstadoFisico)})
        w->setVisible(!inBody);
    txtAltura->setVisible(t != ttIB230);
    m_lblAltura->setVisible(t != ttIB230);
    const bool wifi = IsTanitaWifi(t);
    LblHostSerialWifi->setVisible(wifi);
    TxtHostSerialWifi->setVisible(wifi);
    BtnScanHostSerialWifi->setVisible(wifi);
    LblPuertos->setVisible(!wifi);
    CboPuertos->setVisible(!wifi);
}

void TDlgTanitaSerie::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TDlgTanitaSerie::FormShow()
{
    Resultados.clear();
    PnlComunicacion->hide();
    PnlDatos->show();
    if (!ModoComando && ListarPuertos) {
        CboPuertos->clear();
        CboPuertos->addItem(kAutoScan);
        CboPuertos->addItems(ListarPuertos());
        const QString saved =
            Link2AppIni ? Link2AppIni->ReadString(QStringLiteral("Last"), QStringLiteral("CboPuertos"), kAutoScan) : kAutoScan;
        int index = !sCom.isEmpty() ? CboPuertos->findText(sCom) : -1;
        if (index < 0)
            index = CboPuertos->findText(saved);
        CboPuertos->setCurrentIndex(index < 0 ? 0 : index);
    }
    if (Link2AppIni)
        TxtHostSerialWifi->setText(
            Link2AppIni->ReadString(QStringLiteral("DlgTanitaSerie"), QStringLiteral("TxtHostSerialWifi"), QString()));
    setWindowTitle(Tra(QStringLiteral("Conexión a equipo..."), QStringLiteral("Conexión a equipo...")));
    ponerBoton(Tra(QStringLiteral("Conectar"), QStringLiteral("Conectar")) + QStringLiteral("..."));
    if (ModoComando)
        QTimer::singleShot(100, this, [this] { if (isVisible() && PnlDatos->isVisible()) BtnCancelarClick(); });
}

void TDlgTanitaSerie::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    for (QLabel* l : m_labels) {
        const QString original = l->property("textoOriginal").toString();
        l->setText(Tra(original, original));
    }
    for (QCheckBox* c : {CbxApagarDisplay, CbxImprimirTicket})
        c->setText(Tra(c->text(), c->text()));
    const int sexo = CboSexo->currentIndex();
    CboSexo->setItemText(0, Tra(QStringLiteral("Masculino"), QStringLiteral("Masculino")));
    CboSexo->setItemText(1, Tra(QStringLiteral("Femenino"), QStringLiteral("Femenino")));
    CboSexo->setCurrentIndex(sexo);
    const int estado = CboEstadoFisico->currentIndex();
    CboEstadoFisico->setItemText(0, Tra(QStringLiteral("Normal"), QStringLiteral("Normal")));
    CboEstadoFisico->setItemText(1, Tra(QStringLiteral("Atlético"), QStringLiteral("Atlético")));
    CboEstadoFisico->setCurrentIndex(estado);
}

void TDlgTanitaSerie::mensaje(const QString& title, const QString& text)
{
    CallMessageDlgChoice(title, text, QString(), 1, false);
}

void TDlgTanitaSerie::BtnCancelarClick()
{
    if (!isVisible())
        return;
    if (Leyendo()) {
        // Cancel during a reading: the dialog closes once the reading stops.
        Saliendo = true;
        m_reader->Saliendo = true;
        m_cerrarAlTerminar = true;
        return;
    }
    if (PnlDatos->isVisible()) {
        LeerEquipo();
        return;
    }
    if (Saliendo) {
        Saliendo = false;
        FormShow();
        return;
    }
    reject();
}

bool TDlgTanitaSerie::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape) {
        Saliendo = true;
        if (Leyendo()) {
            m_reader->Saliendo = true;
            m_cerrarAlTerminar = true;
        } else {
            reject();
        }
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TDlgTanitaSerie::closeEvent(QCloseEvent* event)
{
    if (Leyendo()) {
        Saliendo = true;
        m_reader->Saliendo = true;
        m_cerrarAlTerminar = true;
        event->ignore();
        return;
    }
    TPatronDlg2::closeEvent(event);
}

void TDlgTanitaSerie::done(int result)
{
    if (Leyendo()) {
        // The dialog closes once the reading has stopped.
        Saliendo = true;
        m_reader->Saliendo = true;
        m_cerrarAlTerminar = true;
        return;
    }
    FormClose();
    TPatronDlg2::done(result);
}

void TDlgTanitaSerie::FormClose()
{
    if (Link2AppIni)
        Link2AppIni->WriteString(QStringLiteral("DlgTanitaSerie"), QStringLiteral("TxtHostSerialWifi"),
                                 TxtHostSerialWifi->text());
}

TanitaRequest TDlgTanitaSerie::peticion() const
{
    TanitaRequest r;
    r.tipo = TipoTanita;
    for (int i = 0; i < CboPuertos->count(); ++i)
        if (CboPuertos->itemText(i) != kAutoScan)
            r.ports << CboPuertos->itemText(i);
    r.selectedPort = CboPuertos->currentText().isEmpty() ? kAutoScan : CboPuertos->currentText();
    r.hombre = CboSexo->currentIndex() != 1;
    r.atletico = CboEstadoFisico->currentIndex() == 1;
    r.apagarDisplayShown = !CbxApagarDisplay->isHidden();
    r.apagarDisplay = CbxApagarDisplay->isChecked();
    r.imprimirTicketShown = !CbxImprimirTicket->isHidden();
    r.imprimirTicket = CbxImprimirTicket->isChecked();
    r.host = TxtHostSerialWifi->text().trimmed();
    r.tcpPort = BridgePort;
    r.tcpConnectTimeoutMs = connectTimeout();
    r.dirDataLocal = DirDataLocal;
    r.serialLog = SerialLog;
    r.mostrarSerie = MostrarSerie;
    r.tanitaVirtual = FindCmdLineSwitch(QStringLiteral("tanitavirtual"));
    r.silenceTimeoutMs = SilencioMs;
    return r;
}

void TDlgTanitaSerie::LeerEquipo()
{
    TanitaRequest r = peticion();
    const QString error = ValidaDatosTanita(txtEdad->text(), txtAltura->text(), txtPesoDeLaRopa->text(), r.edad,
                                            r.altura, r.ropa, [this](const QString& k, const QString& d) { return Tra(k, d); });
    if (!error.isEmpty()) {
        CallBeep();
        mensaje(windowTitle(), error);
        return;
    }
    Rtf->clear();
    PnlDatos->hide();
    PnlComunicacion->show();
    ponerBoton(Tra(QStringLiteral("Cancelar"), QStringLiteral("Cancelar")));
    SetDialogAnchor(BtnScanHostSerialWifi);
    Resultados.clear();
    EsMuestra = false;
    Saliendo = false;
    m_cerrarAlTerminar = false;
    m_ui = std::make_unique<DialogUi>(this);
    m_reader = std::make_unique<TanitaReader>(r, *m_ui);
    m_reader->EstadoPuertos = m_estadoPuertos;
    if (PrepararLector)
        PrepararLector(*m_reader);
    delete m_worker;
    TanitaReader* reader = m_reader.get();
    m_worker = QThread::create([reader] { reader->LeerEquipo(); });
    connect(m_worker, &QThread::finished, this, [this] { lecturaTerminada(); }, Qt::QueuedConnection);
    m_worker->start();
}

void TDlgTanitaSerie::lecturaTerminada()
{
    if (!m_reader)
        return;
    if (m_worker)
        m_worker->wait();
    m_estadoPuertos = m_reader->EstadoPuertos;
    Resultados = m_reader->Resultados;
    EsMuestra = m_reader->EsMuestra;
    if (!IsTanitaWifi(TipoTanita) && Link2AppIni)
        Link2AppIni->WriteString(QStringLiteral("Last"), QStringLiteral("CboPuertos"), CboPuertos->currentText());
    if (m_cerrarAlTerminar) {
        Resultados.clear();
        Saliendo = true;
        reject();
        return;
    }
    if (!Resultados.isEmpty()) {
        accept();
        return;
    }
    Saliendo = true;
    ponerBoton(Tra(QStringLiteral("Reintentar"), QStringLiteral("Reintentar")));
}

void TDlgTanitaSerie::EscribirEnRtf(const QString& text, PaneColour colour)
{
    QTextCursor cursor = Rtf->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colourOf(colour));
    cursor.insertText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), format);
    Rtf->setTextCursor(cursor);
    Rtf->ensureCursorVisible();
}

void TDlgTanitaSerie::MostrarEstado(const QString& label, const QString& text)
{
    const QString all = Rtf->toPlainText();
    const qsizetype lineStart = all.lastIndexOf(u'\n') + 1;
    const QString last = all.mid(lineStart);
    if (last.startsWith(label)) {
        if (last == label + text)
            return;
        QTextCursor cursor = Rtf->textCursor();
        cursor.setPosition(static_cast<int>(lineStart));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(label + text);
        Rtf->setTextCursor(cursor);
        return;
    }
    EscribirEnRtf(QStringLiteral("\n") + label + text, PaneColour::Black);
}

void TDlgTanitaSerie::BtnScanHostSerialWifiClick()
{
    const QString typed = TxtHostSerialWifi->text().trimmed();
    TxtHostSerialWifi->setText(typed);
    const QString error = ValidaIpSerial2Wifi(typed);
    if (!error.isEmpty()) {
        mensaje(QStringLiteral("Error"), error);
        return;
    }
    auto networkOf = [](const QString& ip) {
        if (!IsDottedQuad(ip))
            return QString();
        const QStringList f = ip.split(u'.');
        return f.mid(0, 3).join(u'.') + u'.';
    };
    const QString typedNet = networkOf(typed);
    const QString localNet = networkOf(GetLocalIp());
    QString network = typedNet.isEmpty() ? localNet : typedNet;
    if (!typedNet.isEmpty() && !localNet.isEmpty() && typedNet != localNet) {
        QString buttons = Tra(QStringLiteral("405"),
                              QStringLiteral("Red Local=Busca en la Red local en el rango de ip de %s1-254|Red "
                                             "Especificada=Busca en la Red especificada en el rango de ip de %s1-254"));
        buttons.replace(buttons.indexOf(QStringLiteral("%s")), 2, localNet);
        buttons.replace(buttons.indexOf(QStringLiteral("%s")), 2, typedNet);
        const int answer = CallMessageDlgChoice(
            Tra(QStringLiteral("403"), QStringLiteral("Localizar Equipo S2W")),
            Tra(QStringLiteral("404"), QStringLiteral("Indique en que red quiere buscar dispositivos Serial2Wifi")),
            buttons, 1, false);
        if (answer == 0)
            return;
        network = answer == 1 ? localNet : typedNet;
    }
    if (network.isEmpty())
        return;
    TanitaRequest r = peticion();
    r.tcpReadTimeoutMs = 250;
    DialogUi ui(this);
    TanitaReader reader(r, ui);
    if (PrepararLector)
        PrepararLector(reader);
    std::atomic<bool> stop{false};
    bool shown = false;
    QString found;
    QThread* worker = QThread::create([&] {
        found = reader.BuscarSerial2Wifi(network, typed, [&](const QString& text, bool addLine) {
            QMetaObject::invokeMethod(
                this,
                [&shown, text, addLine] {
                    shown = true;
                    if (addLine)
                        ShowProgressThrottled(text, ProgressAddLine);
                    else
                        ShowProgress(text, ProgressShowText);
                },
                Qt::QueuedConnection);
            return !stop.load();
        });
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer escape;
    connect(&escape, &QTimer::timeout, this, [&] {
        // Escape hides the progress panel: the search stops.
        if (shown && ShowProgress(QString(), ProgressCancelTest).isEmpty())
            stop = true;
    });
    escape.start(100);
    SetDialogAnchor(BtnScanHostSerialWifi);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    escape.stop();
    QCoreApplication::processEvents();
    ShowProgress(QString(), ProgressShowText);
    if (!found.isEmpty()) {
        TxtHostSerialWifi->setText(found);
        mensaje(QStringLiteral("OK"), QStringLiteral("Found S2W Tanita at ip:") + found);
    } else if (!stop) {
        mensaje(QStringLiteral("ERROR"), QStringLiteral("NOT Found S2W Tanita in range ip:") + network
                                             + QStringLiteral("1 to ") + network + QStringLiteral("254"));
    }
}
