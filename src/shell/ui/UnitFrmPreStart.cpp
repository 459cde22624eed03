#include "shell/ui/UnitFrmPreStart.h"

#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/UnderlineLabel.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("FrmPreStart");

const QStringList& PostStartCommands()
{
    static const QStringList list = {
        QStringLiteral("Gestión de Contactos"), QStringLiteral("Gestión de Caja"), QStringLiteral("Estadísticas"),
        QStringLiteral("DlgPacientes2"), QStringLiteral("DlgConfigurar"), QStringLiteral("Una Dieta"),
        QStringLiteral("Personalizar BDA"), QStringLiteral("Agenda"), QStringLiteral("Editar Ultimo Registro"),
        QStringLiteral("Ultimo Paciente"), QStringLiteral("Crear Dieta"), QStringLiteral("Personalizar Informe"),
        QStringLiteral("Personalizar Gráfico Evolutivo"), QStringLiteral("Corvista"), QStringLiteral("AutoStart"),
        QStringLiteral("Importar")};
    return list;
}

} // namespace

TFrmPreStart::TFrmPreStart(const QString& dataRoot, QWidget* parent)
    : QDialog(parent), m_dataRoot(dataRoot),
      m_localIni(std::make_unique<ini::IniFile>(QDir(dataRoot).filePath(QFileInfo(AppIniFileName()).fileName())))
{
    setObjectName(QStringLiteral("FrmPreStart"));
    setWindowTitle(QStringLiteral("PreStart"));
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Debug "), this);
    column->addWidget(group);
    auto* grid = new QGridLayout(group);
    CbxChangeDirData = new QCheckBox(QStringLiteral("Change DirData"), group);
    CboDirData = new QComboBox(group);
    BtnDirData = new QPushButton(QStringLiteral("Dir..."), group);
    CbxPostStart = new QCheckBox(QStringLiteral("Post AutoStart"), group);
    CboPostStart = new QComboBox(group);
    CboPostStart->addItems(PostStartCommands());
    CboPostStart->setMaxVisibleItems(98);
    CbxLocalServers = new QCheckBox(QStringLiteral("Local Servers"), group);
    auto* label10 = new QLabel(QStringLiteral("QB11 Data File :"), group);
    LblQb11Filesize = new QLabel(group);
    LblQb11Filesize->setStyleSheet(QStringLiteral("color: grey"));
    auto* change = new UnderlineLabel(QStringLiteral("Cambiar fichero datos"), group);
    change->setStyleSheet(QStringLiteral("color: rgb(193, 0, 0)"));
    LblChangeDataFile = change;
    grid->addWidget(CbxChangeDirData, 0, 0);
    grid->addWidget(CboDirData, 0, 1);
    grid->addWidget(BtnDirData, 0, 2);
    grid->addWidget(CbxPostStart, 1, 0);
    grid->addWidget(CboPostStart, 1, 1, 1, 2);
    grid->addWidget(CbxLocalServers, 2, 0);
    grid->addWidget(label10, 3, 0);
    grid->addWidget(LblQb11Filesize, 3, 1);
    grid->addWidget(LblChangeDataFile, 4, 0, 1, 2);
    BtnClose = new QPushButton(QStringLiteral("Continue..."), this);
    BtnClose->setDefault(true);
    column->addWidget(BtnClose, 0, Qt::AlignRight);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnDirData, &QPushButton::clicked, this, [this] {
        QString folder = CboDirData->currentText().isEmpty() ? m_dataRoot : CboDirData->currentText();
        if (!SelectFolderDlg(folder, QStringLiteral("DirData"), QStringLiteral("OK")))
            return;
        if (CboDirData->findText(folder) < 0)
            CboDirData->insertItem(0, folder);
        CboDirData->setCurrentText(folder);
    });
    change->clicked = [this] {
        QString chosen = m_localIni->ReadString(kSection, QStringLiteral("LastQB11File"), m_dataRoot);
        if (!SelectFileDlg(chosen, QStringLiteral("Orvane11 Data Files|*.QB11"),
                           QStringLiteral("Select QB11 file to change..."), false))
            return;
        m_localIni->WriteString(kSection, QStringLiteral("LastQB11File"), chosen);
        CambiarFicheroDatos(chosen);
    };
}

TFrmPreStart::~TFrmPreStart() = default;

QString TFrmPreStart::DataFile() const
{
    return QDir(m_dataRoot).filePath(QStringLiteral("Datos/Datos.QB11"));
}

void TFrmPreStart::CargarAjustes()
{
    if (CboPostStart->findText(QStringLiteral("Sincronizar Datos")) < 0)
        CboPostStart->addItem(QStringLiteral("Sincronizar Datos"));
    const ini::IniFile& ini = *m_localIni;
    CbxChangeDirData->setChecked(ini.ReadBool(kSection, QStringLiteral("CbxChangeDirData"), false));
    CboDirData->clear();
    CboDirData->addItems(
        ini.ReadString(kSection, QStringLiteral("CboDirData.Items"), QString()).split(u'|', Qt::SkipEmptyParts));
    CboDirData->setCurrentText(ini.ReadString(kSection, QStringLiteral("CboDirData"), QString()));
    CbxPostStart->setChecked(ini.ReadBool(kSection, QStringLiteral("CbxPostStart"), false));
    CboPostStart->setCurrentIndex(ini.ReadInteger(kSection, QStringLiteral("CboPostStart"), CboPostStart->currentIndex()));
    CbxLocalServers->setChecked(ini.ReadBool(kSection, QStringLiteral("CbxLocalServers"), false));
    LblQb11Filesize->setText(FileSizeText(DataFile()));
}

void TFrmPreStart::GuardarAjustes()
{
    ini::IniFile& ini = *m_localIni;
    ini.WriteBool(kSection, QStringLiteral("CbxChangeDirData"), CbxChangeDirData->isChecked());
    QStringList items;
    for (int i = 0; i < CboDirData->count(); ++i)
        items << CboDirData->itemText(i);
    ini.WriteString(kSection, QStringLiteral("CboDirData.Items"), items.join(u'|'));
    ini.WriteString(kSection, QStringLiteral("CboDirData"), CboDirData->currentText());
    ini.WriteBool(kSection, QStringLiteral("CbxPostStart"), CbxPostStart->isChecked());
    ini.WriteInteger(kSection, QStringLiteral("CboPostStart"), CboPostStart->currentIndex());
    ini.WriteBool(kSection, QStringLiteral("CbxLocalServers"), CbxLocalServers->isChecked());
}

bool TFrmPreStart::CambiarFicheroDatos(const QString& chosen)
{
    const QString current = DataFile();
    if (QFileInfo(chosen).absoluteFilePath().compare(QFileInfo(current).absoluteFilePath(), Qt::CaseInsensitive) == 0)
    {
        CallMessageDlgChoice(QStringLiteral("Error"), QStringLiteral("Es el mismo fichero!!"), QString(), 2, false);
        throw AbortError();
    }
    const QString text = QStringLiteral("Copiar \"") + chosen + QStringLiteral("\" sobre el fichero actual \"")
                         + current + QStringLiteral("\".\r\nSeguro?");
    if (CallMessageDlgChoice(QStringLiteral("Cambiar fichero de datos QB11 "), text, QStringLiteral("Sí|No"), 2,
                             false)
        != 1)
        return false;
    // The copy goes to a file beside the data file first and replaces it
    // only when whole, so that a failed copy leaves the data file as it was.
    const QString part = current + QStringLiteral(".part");
    QFile::remove(part);
    QDir().mkpath(QFileInfo(current).absolutePath());
    bool ok = QFile::copy(chosen, part);
    if (ok) {
        for (const char* side : {"-wal", "-shm"})
            QFile::remove(current + QLatin1String(side));
        QFile::remove(current);
        ok = QFile::rename(part, current);
    }
    QFile::remove(part);
    CargarAjustes();
    return ok;
}

void TFrmPreStart::done(int result)
{
    GuardarAjustes();
    QDialog::done(result);
}

#endif
