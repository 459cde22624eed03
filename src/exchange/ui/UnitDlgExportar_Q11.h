#pragma once
// TDlgExportar_Q11, the export dialog. Patient mode: the user chooses record
// items from the field list, optionally a date range, and the dialog writes
// one row per dated patient record with the patient's own fields beside it.
// Embedded mode (SetModoIncrustado): a window hands over its grid and the
// dialog exports a copy of the rows it shows. The file is CSV (with the
// separator, line end and quote chosen), ODS or XLSX.

#include "exchange/ExportTable.h"
#include "exchange/ExportWriters.h"
#include "shell/ChoiceMenus.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class ShellContext;
class SharedChoiceMenus;

class TDlgExportar_Q11 : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgExportar_Q11(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgExportar_Q11() override;

    // Formats by `BtnFormato`'s number.
    enum Formato { FormatoCSV = 0, FormatoODS = 1, FormatoXLSX = 2 };

    // Copies the grid's columns and rows (as it shows them) and switches to
    // embedded mode for good.
    void SetModoIncrustado(QTableView* grid);
    bool ModoIncrustado() const { return m_modoIncrustado; }

    // Handlers.
    void BtnVrSeleccionarCamposClick();
    void BtnVrPlantillaClick(PaintedImageButton* sender);
    void BtnFormatoClick(PaintedImageButton* sender);
    void BtnChkRangoDesdeClick();
    void BtnChkRangoHastaClick();
    void BtnChkIncluirNombresClick();
    void BtnCrearFicheroClick();
    void BtnOKClick() override;

    // Internal steps, reachable for tests.
    void ConstruirDatos();
    void EscribirCSV();
    void EscribirHojaDeCalculo(bool header);
    void LeerOpciones();
    void GrabarOpciones();
    void SetFormato(int formato);
    int Formato() const;
    const exchange::ExportTable& Tabla() const { return m_table; }

    // Seams: the save-file dialog (title, proposed file, filter; empty on
    // cancel), the field chooser (display names offered, those included;
    // the included ones on OK, nothing on cancel), the menu of format
    // entries (the 0-based entry chosen, -1 for none) and what follows a
    // written file (`PreguntarQueHacer`). Tests replace them.
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)> PedirFichero;
    std::function<std::optional<QStringList>(const QStringList& offered, const QStringList& included)> ElegirCampos;
    std::function<int(const QStringList& entries)> ElegirFormato;
    std::function<void(const QString& file)> PreguntarQueHacer;
    // The template menu (type text, mask, mode, button): the file chosen or
    // named, empty for none.
    std::function<QString(const QString& tipo, const QString& mask, tMenuPlantilla modo, QWidget* at)> ElegirPlantilla;

    // Controls.
    QStringList TxtListaCampos;  // the field list, as the hidden memo holds it
    QPlainTextEdit* TxtCamposSeleccionados = nullptr;
    QString TxtCamposSeleccionadosReales;
    PaintedImageButton* BtnVrSeleccionarCampos = nullptr;
    PaintedImageButton* BtnVrPlantillaLeer = nullptr;
    PaintedImageButton* BtnVrPlantillaGuardar = nullptr;
    PaintedImageButton* BtnVrPlantillaEliminar = nullptr;
    PaintedImageButton* BtnFormato = nullptr;
    PaintedImageButton* BtnCrearFichero = nullptr;
    PaintedImageButton* BtnChkIncluirNombres = nullptr;
    PaintedImageButton* BtnChkRangoDesde = nullptr;
    PaintedImageButton* BtnChkRangoHasta = nullptr;
    QLabel* LblDesde = nullptr;
    QLabel* LblHasta = nullptr;
    QDateEdit* DtpIni = nullptr;
    QDateEdit* DtpFin = nullptr;
    QWidget* Pnl_Opciones_CSV = nullptr;
    QLabel* LblSeparador = nullptr;
    QLabel* LblFinalDeLinea = nullptr;
    QLabel* LblEntrecomillar = nullptr;
    QComboBox* CbxCsvSeparador = nullptr;
    QComboBox* CbxCsvFinalDeLinea = nullptr;
    QComboBox* CbxCsvEntrecomillar = nullptr;
    QTableWidget* Dbg = nullptr;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;

private:
    void InitTimer();
    void RefrescarPlantillas();
    QString PlantillaMask() const;
    QString FormatoEntrada(int formato) const;
    QString LastFileKey() const;
    // Asks for the file: in the folder of the format's last file, named after
    // what is exported (the patients, or the grid's window), never after
    // whatever the last export was.
    QString Guardar(const QString& extension, const QString& key);
    void MostrarVistaPrevia();
    exchange::CsvOptions OpcionesCsv() const;

    ShellContext& m_context;
    SharedChoiceMenus* m_menus = nullptr; // a child of the dialog
    exchange::ExportTable m_table;
    bool m_modoIncrustado = false;
    bool m_incluirNombresDeCampos = true;
    // What the file is named after in embedded mode: the grid window's title.
    QString m_nombreIncrustado;
};
