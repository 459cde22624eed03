#pragma once
// The two small definition dialogs behind grids of the record editor: a
// control-value definition (record kind 17) and a survey group or
// characteristic (record kind 21). Each only shows and checks its boxes;
// the calling grid fills them, reads them after OK and writes the record.

#include "uikit/ui/UnitPatronDlg2.h"

class QLabel;
class QLineEdit;

class TDlgEditParametroAnalitica : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditParametroAnalitica(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtFormato = nullptr;
    QLineEdit* TxtUnidad = nullptr;
    QLineEdit* TxtEscMin = nullptr;
    QLineEdit* TxtEscMax = nullptr;
    QLineEdit* TxtRefMin = nullptr;
    QLineEdit* TxtRefMax = nullptr;

    // Empties the boxes for a new definition ("#,##0.##" and "kg").
    void Nuevo();

public slots:
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    QList<QPair<QLabel*, QString>> m_labels;
};

class TDlgEditCaracteristicas : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditCaracteristicas(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QWidget* PnlValores = nullptr;
    QLineEdit* TxtValores = nullptr;

    // A group: the name in capitals and no list of values.
    void EditarGrupo(bool grupo);

public slots:
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    QLabel* m_lblNombre = nullptr;
    QLabel* m_lblValores = nullptr;
    QLabel* m_ayuda = nullptr;
};
