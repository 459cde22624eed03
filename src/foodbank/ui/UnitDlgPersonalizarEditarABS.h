#pragma once
// TDlgPersonalizarEditarABS, the element value editor of the bank editor's
// detail panels: one small window with five interchangeable panels (a
// nutrient condition, an equivalence of an ingredient, a line of grams of an
// ingredient, one line of text, a longer text). The caller prepares a panel,
// fills it, shows the window modally and reads the result: OK (1) after the
// panel's check passed, Abort (3) through "Eliminar", Cancel otherwise.

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace BankEditor {
class Motor;
enum class Tabla;
}

class TDlgPersonalizarEditarABS : public TPatronDlg2
{
    Q_OBJECT
public:
    static constexpr int ResultadoEliminar = 3;

    // motor: the bank editor's bank (`DlgPersonalizar_EnUDPE`), which the pickers read.
    explicit TDlgPersonalizarEditarABS(BankEditor::Motor& motor, QWidget* parent = nullptr);

    QWidget* PnlEditCon = nullptr;
    QWidget* PnlEditEqu = nullptr;
    QWidget* PnlEditRec = nullptr;
    QWidget* PnlEditStr = nullptr;
    QWidget* PnlEditMemo = nullptr;
    QWidget* PnlActivo = nullptr;

    QLineEdit* TxtConNut = nullptr;
    QLineEdit* TxtConDesde = nullptr;
    QLineEdit* TxtConHasta = nullptr;
    QLabel* LblDesde = nullptr;
    QLabel* LblHasta = nullptr;
    QLineEdit* TxtEqu = nullptr;
    QLineEdit* TxtGramos = nullptr;
    QLabel* LblDeIngrediente = nullptr;
    QLineEdit* TxtGramos2 = nullptr;
    QLineEdit* txtIng = nullptr;
    QLabel* LblStr = nullptr;
    QLineEdit* TxtStr = nullptr;
    QLabel* LblStrMemo = nullptr;
    QPlainTextEdit* Memo = nullptr;
    PaintedImageButton* BtnEliminar = nullptr;

    // The id a picker edit holds (its tag).
    static int Tag(const QLineEdit* edit);
    static void SetTag(QLineEdit* edit, int id);

    // Makes the panel the only one shown and sizes the window to it.
    void Preparar(QWidget* panel);
    // The caption the caller gives, kept over the translated one.
    void setCaptionDelLlamador(const QString& caption);

    // The picker of a table: the typed filter in, the chosen id and name out;
    // false when cancelled. Default: the generic bank finder.
    std::function<bool(BankEditor::Tabla tabla, const QString& filtro, int& id, QString& nombre)> buscar;
    // Opens the picker of the edit as a typed character would (no character: empty filter).
    void AbrePicker(QLineEdit* edit, const QString& caracter);

    void BtnOKClick() override;
    void BtnEliminarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    QWidget* panel(QWidget* p);
    void actualizaUnidades();
    bool compruebaPanel();

    BankEditor::Motor& m_motor;
    QString m_caption;
    QList<QLabel*> m_fijas;
};
