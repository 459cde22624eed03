#pragma once
// The main window's shared choice menus and services that many windows call:
// the food-bank choosers (`MenuSelectBDA`, `SeleccionaUnBDA`), the picture
// menu of an image setting, the template menu, the CSV export, the
// closed-diet stamp and the DAT import. One instance belongs to the main
// window; it keeps the fitness flags of the banks for the run. The rules are
// in shell/ChoiceMenus and shell/DatImport.

#include "shell/ChoiceMenus.h"
#include "shell/DatImport.h"
#include "uikit/PatronDlgRules.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ShellContext;
class QWidget;

// The report module's part in the DAT import (a link table of the context):
// loads the patient and writes his last printed report as a PDF into the
// program folder; true when a PDF was written. The main window's menus take
// it as their `PatientReportToPdf`.
struct PatientReportPdfLink
{
    std::function<bool(const QString& patientId)> toPdf;
};

class SharedChoiceMenus : public QObject
{
    Q_OBJECT
public:
    SharedChoiceMenus(ShellContext& context, QWidget* window);

    // The bank chosen among the non-empty banks of "Bancos", fitness and
    // others as asked; the excluded bank (or the diet window's) is shown
    // disabled. Empty when nothing was chosen.
    QString MenuSelectBDA(QWidget* oPos, bool IncluirNOFitnes, bool IncluirFitness, const QString& ExcluirEste);
    // The picture menu of an image setting whose file is sFilePath; true when
    // an action was carried out, false on a cancel (of the menu or of the
    // picture dialog). Errors go to the caller.
    bool MenuSelectImagenFile(const QString& sTitulo, const QString& sFilePath, int AnchoAltoMaximo);
    // The template menu: the full path chosen or new, or empty text.
    QString MenuPlantilla(const QString& sTipoPlantilla, const QString& sFiltro, tMenuPlantilla Modo, QWidget* Ct);
    // Writes CSV content to a file the user chooses, then offers to open it.
    void ExportToCSV(const QString& fn, const QString& sContenido);
    // Stamps the closing date of the diet shown on the patient's diet record (once).
    void MarcarDietaActualComoCerradaTRV();
    // The bank file chosen (full path), beside the control or in the choice
    // dialog without one; empty when nothing was chosen. Raises message 259
    // when the folder holds no bank.
    QString SeleccionaUnBDA(QWidget* ct = nullptr, TAlign align = TAlign::alRight);
    // Imports a DAT file chosen by the user: one patient and visit per line,
    // and a PDF report per patient when the report module offers it.
    void ImportarDeDAT();

    // `CacheBancosFitness`.
    BankFitnessCache CacheBancosFitness;

    // The file dialogs (the picture to use, the CSV file to write, the DAT
    // file to read); each gives the file chosen or empty text. Tests replace them.
    std::function<QString(const QString& startFolder)> PickPicture;
    std::function<QString(const QString& proposed)> PickCsvFile;
    std::function<QString(const QString& startFolder)> PickDatFile;
    // The patient's PDF report for the DAT import (loads the patient and
    // exports its report); empty while no report module offers it.
    std::function<bool(const QString& patientId)> PatientReportToPdf;
    // The last DAT import's outcome and its error log's path (tests read them).
    DatImportResult LastDatImport;
    QString LastDatErrorLog;

private:
    QString bankListing();
    QString tra(const QString& s) const;

    ShellContext& m_context;
    QPointer<QWidget> m_window;
};
