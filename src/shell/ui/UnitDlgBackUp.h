#pragma once
// TDlgBackUp, the backup window: the type of copy (a new dated folder, one
// ZIP file, or incrementally into one folder), the destination, the date of
// the last copy, the files and bytes to copy, the reminder period, and the
// button that makes the copy. The rules and the copy itself live in
// shell/BackupRules.h.

#include "shell/BackupRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <vector>

class QLabel;
class QRadioButton;
class QButtonGroup;
class QTimer;
class ShellContext;

class TDlgBackUp : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgBackUp(ShellContext& context, QWidget* parent = nullptr);

    QButtonGroup* RgpTipo = nullptr;
    QList<QRadioButton*> RgpTipoItems;
    PaintedImageButton* BtnCrear = nullptr;
    PaintedImageButton* BtnCambiarDirectorioDestino = nullptr;
    PaintedImageButton* BtnAvisar = nullptr;
    QLabel* TxtDirectorioUltimaCopia = nullptr;
    QLabel* TxtFechaUltimaCopia = nullptr;
    QLabel* TxtFicherosBytesACopiar = nullptr;
    QTimer* TimerAfterShow = nullptr;

    std::vector<backup::FicheroBackUp> CdsFicheros;
    qint64 TotalBytes = 0;
    QString SesionGlobal;
    // The reminder period shown by BtnAvisar (BackUpAvisar, 0..3).
    int Avisar = 1;

    // ---- Seams ----
    // The folder chooser: true and the folder when one was chosen.
    std::function<bool(QString& folder, const QString& title)> ElegirCarpeta;
    // A menu of "|"-separated items beside a control: the 1-based item, 0 for none.
    std::function<int(const QString& items, QWidget* at)> ElegirDeMenu;
    // Opens a folder or file with the desktop.
    std::function<void(const QString&)> AbrirConShell;
    // Whether the destination lies on the same drive as the program's data
    // (the copy would be lost with the computer).
    std::function<bool(const QString& destination)> MismaUnidadQueLosDatos;

    int Tipo() const;
    void SetTipo(int tipo);
    void CargarOpciones();
    void GrabarTipo();
    void BuscarFicheros();
    void BtnCambiarDirectorioDestinoClick();
    void BtnCrearClick();
    void BtnAvisarClick(bool fromClick);
    // The translated period items: "Cada Cierre (o 24 horas)|Cada 7 Días|Cada 30 Días|Nunca".
    QStringList ItemsAvisar() const;
    // The settings files copied with the data folders.
    QStringList FicherosDeAjustes() const;

public slots:
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void TraducirSiCambioIdioma() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString destino() const;
    QString str(int number, const QString& spanish) const;

    ShellContext& m_context;
    QLabel* m_lblDestino = nullptr;
    QLabel* m_lblFecha = nullptr;
    QLabel* m_lblFicheros = nullptr;
    QLabel* m_lblTipo = nullptr;
    bool m_copying = false;
};
