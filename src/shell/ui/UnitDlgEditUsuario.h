#pragma once
// TDlgEditUsuario, the editor of one user: name, password (written only as
// its Argon2id hash), privilege check boxes and their exclusivity, the
// consulting room, the blocked flag and the period of use. The caller stores
// `sReg` under `Id` after OK.

#include "shell/UserAccounts.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class ShellContext;

class TDlgEditUsuario : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditUsuario(ShellContext& context, QWidget* parent = nullptr);

    QString Id;
    QString sReg;
    int Consulta = 0; // 0: any room

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtPassword = nullptr;
    QLineEdit* TxtFechaInicial = nullptr;
    QLineEdit* TxtFechaFinal = nullptr;
    QCheckBox* Cbx[users::PrivilegeCount] = {};
    QCheckBox* CbxBloqueado = nullptr;
    PaintedImageButton* BtnConsulta = nullptr;
    PaintedImageButton* BtnVrFechaInicial = nullptr;
    PaintedImageButton* BtnVrFechaFinal = nullptr;
    PaintedImageButton* BtnVrVerPasswordEmail = nullptr;
    QLabel* LbAviso1 = nullptr;
    QLabel* LbAviso2 = nullptr;

    // The check box of a privilege letter.
    QCheckBox* CbxOf(QChar letter) const;

    void Cargar_sReg(const QString& vId);
    void BtnConsultaClick(QWidget* sender);
    void CbxClick(QChar letter);
    void BtnVrFechaClick(bool inicial);
    void BtnOKClick() override;

    // Seams: the pop-up menu (1-based item, 0 none), the date dialog ("0" =
    // Libre; false = cancelled) and the clock's day.
    std::function<int(const QString& items, QWidget* at)> ElegirDeMenu;
    std::function<bool(QString& text)> PedirFecha;
    std::function<TDateTime()> Hoy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool fechaOk(QLineEdit* box, TDateTime& value);
    void error(const QString& text);
    ShellContext& m_context;
    bool m_loading = false;
};
