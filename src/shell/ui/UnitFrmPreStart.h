#pragma once
// The developer's pre-start window, in a build with developer tools only
// (CMake option Q11_DEVELOPER_TOOLS) and shown with the option "Debug" while
// Ctrl is held: the local-servers switch, a command to run after start-up,
// a data folder list kept for the developer, and the replacement of the data
// file before it is opened. Its settings live in the section "FrmPreStart"
// of the application INI file.
#ifdef Q11_DEVELOPER_TOOLS

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace ini {
class IniFile;
}

class TFrmPreStart : public QDialog
{
    Q_OBJECT
public:
    // dataRoot: the program folder with the data file Datos/Datos.QB11.
    explicit TFrmPreStart(const QString& dataRoot, QWidget* parent = nullptr);
    ~TFrmPreStart() override;

    QCheckBox* CbxChangeDirData = nullptr;
    QComboBox* CboDirData = nullptr;
    QPushButton* BtnDirData = nullptr;
    QCheckBox* CbxPostStart = nullptr;
    QComboBox* CboPostStart = nullptr;
    QCheckBox* CbxLocalServers = nullptr;
    QLabel* LblQb11Filesize = nullptr;
    QLabel* LblChangeDataFile = nullptr;
    QPushButton* BtnClose = nullptr;

    // Reads every saved setting (`FormShow`, also run without showing);
    // appends "Sincronizar Datos" to the post-start list when missing.
    void CargarAjustes();
    // Writes every setting back (`FormClose`).
    void GuardarAjustes();
    // Copies `chosen` over the data file after the user confirms; refuses
    // the data file itself ("Es el mismo fichero!!"). True when copied.
    bool CambiarFicheroDatos(const QString& chosen);

    QString DataFile() const;

protected:
    void done(int result) override;

private:
    QString m_dataRoot;
    std::unique_ptr<ini::IniFile> m_localIni;
};

#endif
