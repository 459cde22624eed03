#pragma once
// TDlgImportarDe71, the import from version 7.1: the user points it at an
// older data file ("Datos.QBD" of 7.1 or "Datos.QB8" of 8.0), the dialog
// lists one row per older patient with what importing it would do, and
// imports every row (OK) or the double-clicked one. The work is
// legacy::ImportDe71; the dialog chooses, shows and reports.

#include "exchange/legacy/ImportDe71.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class QLabel;
class QTableWidget;
class QTimer;
class ShellContext;

class TDlgImportarDe71 : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgImportarDe71(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgImportarDe71() override;

    void Timer1Timer();
    void txtdirClick();
    // Loads the older file shown in txtdir and lists its patients.
    void CargarLista();
    void BtnOkClick();
    void DBGrid1DblClick(int row);

    // The file-open dialog (tests answer it); empty when cancelled.
    std::function<QString(const QString& startPath)> ElegirFichero;
    // The last message shown (tests read it).
    QString UltimoMensaje;

    QLabel* Label1 = nullptr;
    QLabel* txtdir = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void BtnOKClick() override;
    void TraducirSiCambioIdioma() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostrarRuta(const QString& path);
    void rellenarFila(int index);
    void importar(const std::function<void()>& work);
    QString accionTexto(legacy::ImportAction action) const;
    void avisar(const QString& title, const QString& text);

    ShellContext& m_context;
    QString m_path;
    std::unique_ptr<legacy::ImportDe71> m_import;
};
