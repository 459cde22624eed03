/*
 * Lets the user choose a kind of copy, a destination and a reminder frequency, scans the data
 * folder and makes the backup. Each showing loads the remembered choices and then starts the scan
 * by timer; the scan fills CdsFicheros, which the copy later takes as its list. SesionGlobal holds
 * the token of the running scan: replacing or clearing it stops that scan, and while it is set no
 * copy can start. During the copy m_copying keeps the window from closing. A finished copy is
 * recorded in the INI file, from which the labels are read again.
 */
#include "shell/ui/UnitDlgBackUp.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "core/Files.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSeccion = QStringLiteral("DlgBackUp");
const QString kLast = QStringLiteral("Last");
// Shown when there is no destination or date. destino() compares the label with this text, so it
// must not be translated or changed in one place only.
const QString kSinValor = QStringLiteral("- - -");

// Ten random capital letters. They need only differ from the token of another scan in progress.
QString RandomToken()
{
    QString s;
    for (int i = 0; i < 10; ++i)
        s += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return s;
}

} // namespace

// Builds the controls with Spanish texts, which TraducirSiCambioIdioma replaces later, and fills
// the replaceable functions with their real versions.
TDlgBackUp::TDlgBackUp(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgBackUp"));
    resize(520, 360);
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(14, 10, 14, 10);

    m_lblTipo = new QLabel(QStringLiteral("Tipo de copia"), Client);
    column->addWidget(m_lblTipo);
    RgpTipo = new QButtonGroup(this);
    RgpTipo->setObjectName(QStringLiteral("RgpTipo"));
    const QStringList items{QStringLiteral("A una nueva carpeta"), QStringLiteral("A un fichero comprimido .ZIP"),
                            QStringLiteral("Directo al directorio (Incremental)")};
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], Client);
        // The button id is the row index, 0 to 2. That number is saved in the INI file and cast to
        // TipoBackUp, so the order of the items must stay in step with both.
        RgpTipo->addButton(radio, i);
        RgpTipoItems << radio;
        column->addWidget(radio);
    }
    RgpTipoItems[0]->setChecked(true);
    // idClicked comes from a user's click and not from setChecked, so loading the saved type does
    // not start a scan of its own.
    connect(RgpTipo, &QButtonGroup::idClicked, this, [this](int) {
        if (isVisible())
            BuscarFicheros();
    });

    auto* grid = new QGridLayout;
    m_lblDestino = new QLabel(QStringLiteral("Destino de la última copia"), Client);
    TxtDirectorioUltimaCopia = new QLabel(kSinValor, Client);
    TxtDirectorioUltimaCopia->setObjectName(QStringLiteral("TxtDirectorioUltimaCopia"));
    TxtDirectorioUltimaCopia->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no click signal, so eventFilter supplies the underline and the opening of
    // the folder.
    TxtDirectorioUltimaCopia->installEventFilter(this);
    BtnCambiarDirectorioDestino = new PaintedImageButton(QStringLiteral("BtnCambiarDirectorioDestino"), Client);
    BtnCambiarDirectorioDestino->SetHint(QStringLiteral("Cambiar"));
    m_lblFecha = new QLabel(QStringLiteral("Fecha última copia"), Client);
    TxtFechaUltimaCopia = new QLabel(kSinValor, Client);
    TxtFechaUltimaCopia->setObjectName(QStringLiteral("TxtFechaUltimaCopia"));
    m_lblFicheros = new QLabel(QStringLiteral("Num. Ficheros / Bytes a copiar"), Client);
    TxtFicherosBytesACopiar = new QLabel(Client);
    TxtFicherosBytesACopiar->setObjectName(QStringLiteral("TxtFicherosBytesACopiar"));
    grid->addWidget(m_lblDestino, 0, 0, 1, 2);
    grid->addWidget(TxtDirectorioUltimaCopia, 1, 0);
    grid->addWidget(BtnCambiarDirectorioDestino, 1, 1);
    grid->addWidget(m_lblFecha, 2, 0, 1, 2);
    grid->addWidget(TxtFechaUltimaCopia, 3, 0, 1, 2);
    grid->addWidget(m_lblFicheros, 4, 0, 1, 2);
    grid->addWidget(TxtFicherosBytesACopiar, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);
    column->addStretch(1);

    BtnCrear = new PaintedImageButton(QStringLiteral("BtnCrear"), Client);
    BtnCrear->SetHint(QStringLiteral("Crear Copia ahora..."));
    BtnCrear->setMinimumHeight(34);
    column->addWidget(BtnCrear);

    BtnAvisar = new PaintedImageButton(QStringLiteral("BtnAvisar"), ImaBottom);
    BtnAvisar->IconName = QStringLiteral("Reloj");
    BottomLayout()->insertWidget(0, BtnAvisar);
    BtnCancelar->hide();
    BtnOK->SetHint(QStringLiteral("Cerrar"));
    BtnOK->IconName = QStringLiteral("Salir");

    connect(BtnCambiarDirectorioDestino, &PaintedImageButton::clicked, this, [this] { BtnCambiarDirectorioDestinoClick(); });
    connect(BtnCrear, &PaintedImageButton::clicked, this, [this] { BtnCrearClick(); });
    connect(BtnAvisar, &PaintedImageButton::clicked, this, [this] { BtnAvisarClick(true); });

    // Fires once, a millisecond after showing, so that showEvent can return and the window can be
    // drawn before the scan occupies the thread.
    TimerAfterShow = new QTimer(this);
    TimerAfterShow->setSingleShot(true);
    TimerAfterShow->setInterval(1);
    connect(TimerAfterShow, &QTimer::timeout, this, [this] {
        TimerAfterShow->stop();
        BuscarFicheros();
    });

    ElegirCarpeta = [](QString& folder, const QString& title) {
        return SelectFolderDlg(folder, title, QString());
    };
    ElegirDeMenu = &ElegirDeDlgMenu;
    AbrirConShell = [](const QString& target) { OpenDocument(target); };
    // Compares the storage devices and not the paths, so two different folders on one drive count
    // as the same unit. If either volume cannot be determined the answer is false and no warning
    // follows.
    MismaUnidadQueLosDatos = [this](const QString& destination) {
        const QStorageInfo target(destination);
        const QStorageInfo data(m_context.dataRoot());
        return target.isValid() && data.isValid() && target.device() == data.device();
    };
}

QString TDlgBackUp::str(int number, const QString& spanish) const
{
    return m_context.dictionary().Str(number, spanish);
}

void TDlgBackUp::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    m_lblTipo->setText(Tra(QStringLiteral("Tipo de copia")));
    m_lblDestino->setText(Tra(QStringLiteral("Destino de la última copia")));
    m_lblFecha->setText(Tra(QStringLiteral("Fecha última copia")));
    m_lblFicheros->setText(Tra(QStringLiteral("Num. Ficheros / Bytes a copiar")));
    RgpTipoItems[0]->setText(Tra(QStringLiteral("A una nueva carpeta")));
    RgpTipoItems[1]->setText(Tra(QStringLiteral("A un fichero comprimido .ZIP")));
    RgpTipoItems[2]->setText(Tra(QStringLiteral("Directo al directorio (Incremental)")));
    BtnCambiarDirectorioDestino->SetHint(Tra(QStringLiteral("Cambiar")));
    BtnCrear->SetHint(Tra(QStringLiteral("Crear Copia ahora...")));
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    // The reminder button's text is put together from two phrases, so it is rebuilt by its own
    // method; false keeps the menu closed.
    BtnAvisarClick(false);
    for (PaintedImageButton* b : {BtnOK, BtnCambiarDirectorioDestino})
        BtnVrAutoSize(b);
}

// checkedId gives -1 when no button is checked, which is read here as the first type.
int TDlgBackUp::Tipo() const
{
    return std::max(0, RgpTipo->checkedId());
}

// The value may come from an edited INI file, so it is brought into range: 7 selects the third
// type and -1 the first.
void TDlgBackUp::SetTipo(int tipo)
{
    RgpTipoItems[std::clamp(tipo, 0, 2)]->setChecked(true);
}

// The position is the stored value of Avisar, 0 to 3, so the order must not change.
QStringList TDlgBackUp::ItemsAvisar() const
{
    return {Tra(QStringLiteral("Cada Cierre (o 24 horas)")), Tra(QStringLiteral("Cada 7 Días")),
            Tra(QStringLiteral("Cada 30 Días")), Tra(QStringLiteral("Nunca"))};
}

// Gives bare file names without a folder, which the scan receives next to the data root.
QStringList TDlgBackUp::FicherosDeAjustes() const
{
    // Not the installation's keys file: it stays on this computer.
    const TSettingsStore& store = m_context.settings();
    return {QFileInfo(m_context.appIni().fileName()).fileName(), QFileInfo(store.proxyIniFileName()).fileName()};
}

// The options are loaded first, so the window shows the saved type and destination when the timer
// starts the scan.
void TDlgBackUp::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Copia de Seguridad")));
    CargarOpciones();
    TimerAfterShow->start();
}

// Reads the type, destination and date from the INI file into the controls, overwriting what was
// selected there. A missing or unreadable time becomes 0 and is shown as the placeholder.
void TDlgBackUp::CargarOpciones()
{
    ini::IniFile& ini = m_context.appIni();
    SetTipo(ini.ReadInteger(kSeccion, QStringLiteral("RgpTipo"), 0));
    TxtDirectorioUltimaCopia->setText(ini.ReadString(kLast, QStringLiteral("BackupDirDialog"), kSinValor));
    const TDateTime time = settings::IniToDateTime(ini.ReadString(kLast, QStringLiteral("BackUpTime"), QString()), 0);
    TxtFechaUltimaCopia->setText(time == 0 ? kSinValor : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), time));
}

void TDlgBackUp::GrabarTipo()
{
    m_context.appIni().WriteInteger(kSeccion, QStringLiteral("RgpTipo"), Tipo());
}

// Closing by OK, by Escape or from the code passes through here. While a copy runs the request is
// dropped; otherwise the type is saved even if no copy was made.
void TDlgBackUp::done(int result)
{
    if (m_copying)
        return;
    GrabarTipo();
    TPatronDlg2::done(result);
}

// Clearing the token makes a running scan stop at its next progress call, instead of working on
// for a closing window.
void TDlgBackUp::BtnOKClick()
{
    SesionGlobal.clear();
    TPatronDlg2::BtnOKClick();
}

bool TDlgBackUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtDirectorioUltimaCopia) {
        QFont font = TxtDirectorioUltimaCopia->font();
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // Entering sets the underline and leaving removes it, both from this one comparison.
            font.setUnderline(event->type() == QEvent::Enter);
            TxtDirectorioUltimaCopia->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease && QDir(destino()).exists() && AbrirConShell) {
            AbrirConShell(destino());
            return true;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

// Turns the placeholder into an empty path, so that callers do not take it for a folder name.
QString TDlgBackUp::destino() const
{
    const QString text = TxtDirectorioUltimaCopia->text();
    return text == kSinValor ? QString() : text;
}

// Counts the files and bytes to copy. It handles events while it runs, so a click can start a
// second scan inside the first; the tokens decide which one may deliver its result.
void TDlgBackUp::BuscarFicheros()
{
    const QString token = RandomToken();
    // From here an older scan finds a foreign token at its next progress call and gives up.
    SesionGlobal = token;
    DlgWaitMs(10);
    CdsFicheros.clear();
    TotalBytes = 0;
    // Disabled before events are handled, so a copy cannot be started from a list that is empty or
    // half filled.
    BtnCrear->setEnabled(false);
    qint64 lastShow = 0;
    const auto show = [this](int count, qint64 bytes) {
        TxtFicherosBytesACopiar->setText(QString::number(count) + QStringLiteral(" files / ") + SizeToText(bytes));
        TxtFicherosBytesACopiar->repaint();
    };
    bool stopped = false;
    auto files = backup::BuscarFicheros(
        m_context.dataRoot(), FicherosDeAjustes(),
        [&](int count, qint64 bytes) {
            // Redraws on the first file and then at most every half second. With updates at 0, 200
            // and 600 ms, the second is skipped and the third is shown. Events are handled at the
            // same pace.
            if (count == 1 || TickCountMs() - lastShow >= 500) {
                lastShow = TickCountMs();
                show(count, bytes);
                QCoreApplication::processEvents();
            }
            // False ends the scan: the token was replaced or cleared, or the window was hidden.
            return SesionGlobal == token && isVisible();
        },
        &stopped);
    // Leaves the token and the button alone, since they may by now belong to the newer scan.
    if (stopped)
        return; // a newer scan or the closing took over
    CdsFicheros = std::move(files);
    for (const auto& f : CdsFicheros)
        TotalBytes += f.Size;
    // The final figures are shown without the time limit, because the last progress calls may have
    // been skipped.
    show(static_cast<int>(CdsFicheros.size()), TotalBytes);
    // An empty token marks the scan as finished; BtnCrearClick requires it.
    SesionGlobal.clear();
    BtnCrear->setEnabled(true);
}

// Changes the label alone. The new folder reaches the INI file only after a successful copy, so
// the next showing brings back the old one if none is made.
void TDlgBackUp::BtnCambiarDirectorioDestinoClick()
{
    QString folder = destino();
    if (ElegirCarpeta
        && ElegirCarpeta(folder, str(119, QStringLiteral("Seleccione (o cree) un directorio donde realizar la Copia de Seguridad."))))
        TxtDirectorioUltimaCopia->setText(QDir::toNativeSeparators(folder));
}

// Serves as click handler and as plain refresh: with false it skips the menu and only rewrites the
// button's text.
void TDlgBackUp::BtnAvisarClick(bool fromClick)
{
    const QStringList items = ItemsAvisar();
    if (fromClick && BtnAvisar->isEnabled() && ElegirDeMenu) {
        const int chosen = ElegirDeMenu(items.join(u'|'), BtnAvisar);
        // The menu counts from 1 and Avisar from 0: choosing the third entry gives 2, "Cada 30
        // Días". Zero or less means nothing was chosen and keeps the value.
        if (chosen > 0)
            Avisar = chosen - 1;
    }
    // The limit applies to the text alone; an Avisar outside 0 to 3 is shown as the nearest entry
    // but not altered.
    BtnAvisar->SetHint(Tra(QStringLiteral("Avisar")) + QStringLiteral(": ") + items.value(std::clamp(Avisar, 0, 3)));
    BtnVrAutoSize(BtnAvisar);
}

// Takes the user from checking the destination through the warnings to the copy and its report.
// Nothing is written until the destination exists and the warnings are accepted.
void TDlgBackUp::BtnCrearClick()
{
    if (!SesionGlobal.isEmpty() || !BtnCrear->isEnabled())
        return;
    const backup::TipoBackUp tipo = static_cast<backup::TipoBackUp>(Tipo());
    // An empty path is tested separately in the loop below, because QDir takes it for the current
    // directory, which exists.
    QString folder = destino();
    // 1. The destination must exist.
    while (folder.isEmpty() || !QDir(folder).exists()) {
        SetDialogAnchor(BtnCambiarDirectorioDestino);
        const int answer = CallMessageDlgChoice(
            Tra(QStringLiteral("Destino no disponible")),
            Tra(QStringLiteral("La Carpeta (o Unidad) de destino no esta disponible en este momento. Si se trata de una "
                               "unidad removible conecte la unidad ahora.\r\n\r\n"))
                + folder + QStringLiteral("\r\n"),
            str(507, QStringLiteral("Asignar=Asignar una nueva carpeta (o unidad)|Conectar=Conectar la unidad y "
                                    "reintentar|Cancelar=Detiene este proceso")),
            1, false);
        // Answer 1 picks another folder, and gives up if that one is missing as well. Answer 2
        // waits a quarter of a second and tests the same folder again, so the user can plug in the
        // drive and retry as often as needed. Other answers stop.
        if (answer == 1) {
            BtnCambiarDirectorioDestinoClick();
            folder = destino();
            if (folder.isEmpty() || !QDir(folder).exists())
                return;
        } else if (answer == 2) {
            DlgWaitMs(250);
        } else {
            return;
        }
    }
    // 2 and 3. The warnings.
    QString warning;
    if (MismaUnidadQueLosDatos && MismaUnidadQueLosDatos(folder))
        warning = str(508, QStringLiteral(
            "ADVERTENCIA: La unidad de destino de la copia no parece una unidad de RED, CD-ROM, PENDRIVE o DISCO USB.\r\n"
            "Si va a realizar la copia de seguridad de sus datos en el mismo equipo en el que trabaja no podrá recuperar "
            "los mismos en caso de perdida o averia del equipo. Se recomienda ENCARECIDAMENTE no hacer copias de "
            "seguridad de este modo."));
    // Both warnings can apply; they are joined by a blank line and confirmed with one question.
    if (tipo == backup::tbIncremental) {
        if (!warning.isEmpty())
            warning += QStringLiteral("\r\n\r\n");
        warning += str(509, QStringLiteral(
            "ADVERTENCIA: El backup de tipo INCREMENTAL se realiza sobre la misma carpeta del último backup. Aunque es "
            "más rápido, al copiar solamente los ficheros modificados desde la última copia, no se recomienda su uso.\r\n"
            "Esto es debido a que este tipo de Backup no guarda un \"historico\" de copias y en caso que un fichero "
            "corrupto fuera copiado, este SUSTITUIRÁ al existente en la copia anterior. Esto imposibilitaría la "
            "restitución del mismo, al no disponer de copias anteriores del mencionado fichero.\r\nSolo es útil si Vd. "
            "dispone de varias unidades externas de backup y se va \"rotando\" el uso de los mismos. SE RESERVA A "
            "USUARIOS EXPERTOS QUE ENTIENDAN LOS RIESGOS QUE IMPLICA.\r\n"));
    }
    // With no warning the question is skipped. Otherwise only answer 1 goes on, so closing the
    // message counts as stopping.
    if (!warning.isEmpty()
        && CallMessageDlgChoice(Tra(QStringLiteral("ATENCIÓN")), warning,
                                str(510, QStringLiteral("Continuar=Continuar de todos modos, a pesar de esta "
                                                        "advertencia|Cancelar=Detiene este proceso de copia")),
                                2, false)
               != 1)
        return;

    // 5 to 7. The copy; the data file stays open and is copied through the
    // database's own backup, so it is consistent even if a worker writes.
    backup::BackUpHooks hooks;
    TData_Q11& data = m_context.data();
    if (data.IsOpen()) {
        // The path is made absolute so that it identifies the file whatever the working directory
        // is. When the database is closed both hooks stay unset and it is handled like the other
        // files.
        hooks.databases = {QFileInfo(data.FileName()).absoluteFilePath()};
        hooks.copiaDeBaseDeDatos = [&data](const QString&, const QString& target) { return data.CopiaOnline(target); };
    }
    const QString escape = Tra(QStringLiteral("Pulse \"Escape\" para cancelar"));
    // These variables outlive the step function, which captures them by reference and is called
    // from RealizarBackUp further down.
    qint64 lastTick = 0;
    bool cancelled = false;
    hooks.step = [&](int n, int count, qint64 done, qint64 total) {
        if (TickCountMs() - lastTick >= 250 || n == 1) {
            lastTick = TickCountMs();
            // Rounded to the nearest whole: 2 of 3 bytes gives 67. A total of zero gives 0 and
            // avoids the division.
            const int percent = total > 0 ? static_cast<int>(std::lround(100.0 * static_cast<double>(done) / total)) : 0;
            WaitPanelShow(WaitPanel, QStringLiteral("File: ") + QString::number(n) + QStringLiteral(" / ")
                                         + QString::number(count) + u'\n' + QString::number(percent)
                                         + QStringLiteral("%\n\n") + escape);
        }
        // Checked on every step, not just when the panel is redrawn, and remembered: once
        // cancelled, each later step also returns false.
        if (WaitPanelCancelled(WaitPanel))
            cancelled = true;
        return !cancelled;
    };
    // Set for exactly the length of the copy, so done() refuses to close the window while its file
    // list is in use.
    m_copying = true;
    const backup::ResultadoBackUp r =
        backup::RealizarBackUp(tipo, CdsFicheros, folder, QDateTime::currentDateTime(), hooks);
    m_copying = false;
    WaitPanelHide(WaitPanel);

    // Tested before r.ok, so that a stopped copy is reported as interrupted and not as failed.
    // Neither case updates the remembered destination or date.
    if (r.cancelled || cancelled) {
        CallMessageDlgChoice(Tra(QStringLiteral("Proceso Interrumpido")),
                             str(438, QStringLiteral("El proceso de copia de seguridad ha sido interrumpido")),
                             Tra(QStringLiteral("Cerrar")), 1, false);
        return;
    }
    if (!r.ok) {
        QString text = Tra(QStringLiteral("La copia de seguridad NO se ha completado."));
        if (!r.error.isEmpty())
            text += QStringLiteral("\r\n") + r.error;
        if (!r.fallidos.isEmpty())
            text += QStringLiteral("\r\n") + Tra(QStringLiteral("Ficheros que no se pudieron copiar")) + QStringLiteral(":\r\n")
                    + r.fallidos.join(QStringLiteral("\r\n"));
        CallMessageDlgChoice(Tra(QStringLiteral("Copia de seguridad fallida")), text, Tra(QStringLiteral("Cerrar")), 1,
                             false);
        return;
    }
    // 9. Done: remembered.
    ini::IniFile& ini = m_context.appIni();
    // The type must be saved before CargarOpciones below reads it back, or the selection would
    // jump to the type stored earlier.
    GrabarTipo();
    // Two paths are kept: what the copy actually wrote, and the folder the user chose. The window
    // shows the second, so the next copy starts from the chosen folder and not from inside the
    // last backup.
    ini.WriteString(kLast, QStringLiteral("BackupDir"), r.escrito);
    ini.WriteString(kLast, QStringLiteral("BackupDirDialog"), folder);
    ini.WriteString(kLast, QStringLiteral("BackUpTime"), settings::DateTimeToIni(NowLocal()));
    CargarOpciones();
    const int answer = CallMessageDlgChoice(
        Tra(QStringLiteral("Proceso Finalizado")),
        str(439, QStringLiteral("El proceso de copia de seguridad ha finalizado")),
        str(440, QStringLiteral("Ver=Muestra el fichero o carpeta del Backup|Cerrar")), 2, false);
    if (answer == 1 && AbrirConShell)
        AbrirConShell(QFileInfo(r.escrito).isDir() ? r.escrito : QFileInfo(r.escrito).absolutePath());
    // Closes the window after success; it gets through because m_copying is false again.
    done(QDialog::Accepted);
}
