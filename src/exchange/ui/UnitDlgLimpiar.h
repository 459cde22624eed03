#pragma once
// TDlgLimpiar, the purge of old data: patients without recent visits, old
// records of any patient and old appointments, each chosen with its age in
// years. "Procesar" counts what the chosen purges would delete, asks for a
// confirmation with those counts, deletes and reports what was deleted.

#include "exchange/Purge.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class ShellContext;

class TDlgLimpiar : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgLimpiar(ShellContext& context, QWidget* parent = nullptr);

    void BtnProcesarClick();
    exchange::PurgeChoice Eleccion() const;
    void LeerOpciones();
    void GrabarOpciones();

    // The date taken as today (tests fix it).
    std::function<TDateTime()> Hoy;
    // The last report shown (tests read it).
    QString UltimoInforme;

    QCheckBox* ChkPacientes = nullptr;
    QCheckBox* ChkVisitas = nullptr;
    QCheckBox* ChkCitasAgenda = nullptr;
    QComboBox* CbxPacientes = nullptr;
    QComboBox* CbxVisitas = nullptr;
    QComboBox* CbxCitasAgenda = nullptr;
    PaintedImageButton* BtnProcesar = nullptr;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int ask(const QString& text, const QString& buttons);
    exchange::PurgeProgress progressPanel();

    ShellContext& m_context;
    QList<QLabel*> m_explanations;
};
